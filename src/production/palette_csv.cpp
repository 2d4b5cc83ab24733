#include "production/palette_csv.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::production {

namespace {

namespace utf8 = zorl::core::utf8;

constexpr std::string_view bom = "\xEF\xBB\xBF";

// Unicode's White_Space property, all of it: spreadsheets pad with no-break spaces.
bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_space(std::string_view s) {
  std::size_t begin = s.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t at = pos;
    if (!white_space(utf8::next(s, pos))) {
      begin = std::min(begin, at);
      end = pos;
    }
  }
  return begin < end ? s.substr(begin, end - begin) : std::string_view{};
}

// White space off both ends, then every double quote off both ends, and again until
// neither is left: a code written as " 1B " is 1B, as the writer's unquoted text of it
// reads back, and a code of nothing but blanks in quotes counts as empty.
std::string_view field_text(std::string_view s) {
  for (;;) {
    const std::size_t before = s.size();
    s = trim_space(s);
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    if (s.size() == before) return s;
  }
}

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t comma = line.find(',');
    out.push_back(field_text(line.substr(0, comma)));
    if (comma == std::string_view::npos) return out;
    line.remove_prefix(comma + 1);
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits after an optional plus sign, read into at most `limit`; none for anything
// else, for no digits, or for a value above the limit.
std::optional<std::uint64_t> unsigned_number(std::string_view s, unsigned base, std::uint64_t limit) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : s) {
    const int d = base == 16 ? hex_digit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    v = v * base + static_cast<unsigned>(d);
    if (v > limit) return std::nullopt;
  }
  return v;
}

struct Line {
  std::size_t number = 0;
  std::string_view text;
};

Error at_line(std::size_t line, std::string_view what) { return Error{fmt::format("line {}: {}", line, what)}; }

// One thread line: three or five fields, the colour checked before the code.
Result<PaletteThread> read_thread(const std::vector<std::string_view>& f, std::size_t line) {
  Rgb rgb{};
  if (f.size() == 3) {
    std::string_view digits = f[2];
    while (digits.starts_with('#')) digits.remove_prefix(1);
    const auto v = unsigned_number(digits, 16, 0xFFFFFFFFu);
    if (!v) return std::unexpected(at_line(line, fmt::format("\"{}\" isn't a colour like #A01020", f[2])));
    if (digits.size() != 6) return std::unexpected(at_line(line, "colours need six hex digits"));
    rgb = Rgb{static_cast<std::uint8_t>(*v >> 16), static_cast<std::uint8_t>(*v >> 8), static_cast<std::uint8_t>(*v)};
  } else if (f.size() == 5) {
    std::uint8_t channels[3]{};
    for (std::size_t i = 0; i < 3; ++i) {
      const auto v = unsigned_number(f[2 + i], 10, 255);
      if (!v) return std::unexpected(at_line(line, fmt::format("\"{}\" isn't 0\u2013255", f[2 + i])));
      channels[i] = static_cast<std::uint8_t>(*v);
    }
    rgb = Rgb{channels[0], channels[1], channels[2]};
  } else {
    return std::unexpected(at_line(line, "expected code,name,#rrggbb or code,name,r,g,b"));
  }
  if (f[0].empty()) return std::unexpected(at_line(line, "the thread code is empty"));
  return PaletteThread{std::string(f[0]), std::string(f[1]), rgb, {}, "user supplied"};
}

std::string_view without_zeros(std::string_view code) {
  const std::size_t first = code.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view{} : code.substr(first);
}

// A comma or a line feed would cut the line the writer makes: they become spaces. So
// does a carriage return, which other CSV readers (spreadsheets, Python's csv module)
// take for a line end anywhere. Leading double quotes are dropped: those readers take
// one for the start of a quoted field and lose it, and this reader strips them anyway,
// so the field reads back here as it did before and elsewhere as it is written.
std::string plain_field(std::string_view s) {
  while (s.starts_with('"')) s.remove_prefix(1);
  std::string out(s);
  std::ranges::replace_if(out, [](char c) { return c == ',' || c == '\n' || c == '\r'; }, ' ');
  return out;
}

}  // namespace

Result<Palette> palette_from_csv(std::string_view name, std::string_view brand, std::string_view text) {
  if (!utf8::valid(text)) return fail_with("the CSV is not UTF-8 text");
  // Spreadsheets start their UTF-8 exports with a byte-order mark.
  if (text.starts_with(bom)) text.remove_prefix(bom.size());
  Palette out{std::string(name), std::string(brand), {}, "Imported from CSV.", 0};
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (trim_space(line).empty()) continue;
    const auto fields = split_fields(line);
    if (number == 1 && zorl::core::ascii_iequals(fields.front(), "code")) continue;
    auto thread = read_thread(fields, number);
    if (!thread) return std::unexpected(thread.error());
    out.threads.push_back(std::move(*thread));
  }
  if (out.threads.empty()) return fail_with("no threads found in the CSV");
  return out;
}

Result<PaletteFixes> palette_fixes_from_csv(const Palette& base, std::string_view text) {
  auto read = palette_from_csv(base.name, base.brand, text);
  if (!read) return std::unexpected(read.error());
  const auto on_chart = [&](const PaletteThread& t) -> const PaletteThread* {
    const std::string_view code = without_zeros(t.code);
    const auto it = std::ranges::find_if(base.threads, [&](const PaletteThread& b) { return without_zeros(b.code) == code; });
    return it == base.threads.end() ? nullptr : &*it;
  };
  std::vector<std::string_view> unknown;
  for (const PaletteThread& t : read->threads) {
    if (on_chart(t) == nullptr) unknown.push_back(t.code);
  }
  if (!unknown.empty()) {
    return fail_with(fmt::format("{} isn't on the {} chart: {}", unknown.size() == 1 ? "this code" : "these codes",
                                 base.name, fmt::join(unknown, ", ")));
  }
  PaletteFixes out;
  for (PaletteThread& t : read->threads) {
    const PaletteThread* chart = on_chart(t);
    if (chart->name == t.name && chart->rgb == t.rgb) {
      ++out.matching;
    } else {
      out.fixes.push_back({base.name, chart->code, std::move(t.name), t.rgb});
    }
  }
  return out;
}

std::string palette_to_csv(const Palette& palette) {
  std::string out = "code,name,hex\n";
  for (const PaletteThread& t : palette.threads) {
    out += fmt::format("{},{},#{:02x}{:02x}{:02x}\n", plain_field(t.code), plain_field(t.name), t.rgb.r, t.rgb.g,
                       t.rgb.b);
  }
  return out;
}

}  // namespace tavelo::production
