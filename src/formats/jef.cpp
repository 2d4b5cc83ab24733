#include "formats/jef.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>

#include "formats/charts.hpp"

namespace tavelo::formats::jef {

namespace {

constexpr std::size_t header_size = 116;
constexpr std::int32_t thread_type = 13;
// A file without colours names the chart's placeholder thread, position 0 like every
// other stored code.
constexpr std::uint32_t no_colour_code = 0;

void put_i32(Bytes& out, std::int64_t v) { put32(out, static_cast<std::uint32_t>(saturate32(v))); }

// The distance from the start point (the hoop centre) to each side of the design, in
// the header's order: left, top, right, bottom.
struct Extents {
  std::int64_t left, top, right, bottom;
};

// A hoop's margin on each side around the design, or all -1 when any side does not fit.
void put_hoop(Bytes& out, const Extents& e, std::int64_t half_w, std::int64_t half_h) {
  const std::int64_t m[] = {half_w - e.left, half_h - e.top, half_w - e.right, half_h - e.bottom};
  const bool fits = std::all_of(std::begin(m), std::end(m), [](std::int64_t v) { return v >= 0; });
  for (const std::int64_t v : m) put_i32(out, fits ? v : -1);
}

std::string stamp(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(now);
  const auto day = floor<days>(seconds);
  const year_month_day ymd{day};
  const hh_mm_ss<std::chrono::seconds> hms{seconds - day};
  char text[32];
  // Four year digits always: the field is fixed-width.
  const int year = (static_cast<int>(ymd.year()) % 10000 + 10000) % 10000;
  std::snprintf(text, sizeof text, "%04d%02u%02u%02d%02d%02d", year, static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return std::string(text, 14);
}

}  // namespace

std::uint32_t hoop_code(std::int64_t w, std::int64_t h) {
  if (h < 500 && w < 500) return 1;
  if (h < 1100 && w < 1260) return 3;
  if (h < 2000 && w < 1400) return 2;
  if (h < 2000 && w < 2000) return 4;
  return 0;
}

std::vector<std::uint32_t> thread_codes(std::span<const pattern::Colour> colours) {
  // A chart scan costs 79 CIEDE2000 distances, and a design read from a machine file
  // repeats a few chart colours over many blocks: each distinct colour is matched once.
  // When the block before took a colour's nearest thread for a colour of its own, the
  // nearest of the others is that colour's second choice, so it is kept beside the first.
  struct Match {
    std::uint32_t nearest = 0;
    std::optional<std::uint32_t> other;
  };
  std::unordered_map<std::uint32_t, Match> matched;
  std::vector<std::uint32_t> out;
  out.reserve(colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb rgb = colours[i].rgb;
    // The same thread again (a pause, or a file that repeats a colour) keeps its code.
    if (i > 0 && rgb == colours[i - 1].rgb) {
      out.push_back(out.back());
      continue;
    }
    const std::uint32_t key = std::uint32_t{rgb.r} << 16 | std::uint32_t{rgb.g} << 8 | rgb.b;
    auto [at, fresh] = matched.try_emplace(key);
    Match& m = at->second;
    if (fresh) m.nearest = static_cast<std::uint32_t>(nearest_chart(charts::JANOME, rgb));
    std::uint32_t code = m.nearest;
    // Two colours that meet the same thread get two, so the machine shows the change.
    if (!out.empty() && code == out.back()) {
      if (!m.other) {
        const std::uint32_t taken = code;
        m.other = static_cast<std::uint32_t>(
            nearest_chart_where(charts::JANOME, rgb, [&](std::size_t k) { return k != taken; }).value_or(taken));
      }
      code = *m.other;
    }
    out.push_back(code);
  }
  return out;
}

Bytes write(const Pattern& pattern, std::chrono::system_clock::time_point now) {
  return write(encoding_of(pattern, jef_limit), now);
}

Bytes write(const Encoding& e, std::chrono::system_clock::time_point now) {
  const Summary& s = e.fitted;
  // Records after the End are not written; the count is of 2-byte units with the end mark.
  const std::uint64_t units = 1 + s.count_before_end(Cmd::Stitch) +
                              2 * (s.count_before_end(Cmd::Jump) + s.count_before_end(Cmd::Stop) +
                                   s.count_before_end(Cmd::ColorChange));

  std::vector<std::uint32_t> codes = thread_codes(e.colours);
  if (codes.empty()) codes.push_back(no_colour_code);
  const std::uint64_t n = codes.size();
  const auto& b = s.bounds;
  const std::int64_t w = std::int64_t{b.max_x} - b.min_x;
  const std::int64_t h = std::int64_t{b.max_y} - b.min_y;
  const Extents extents{-std::int64_t{b.min_x}, -std::int64_t{b.min_y}, b.max_x, b.max_y};

  Bytes out;
  out.reserve(header_size + 8 * n + 2 * units);
  put32(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(header_size + 8 * n, 0xFFFFFFFFu)));
  put32(out, 20);
  const std::string when = stamp(now);
  out.insert(out.end(), when.begin(), when.end());
  out.insert(out.end(), {0x00, 0x00});
  put32(out, static_cast<std::uint32_t>(n));
  put32(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(units, 0xFFFFFFFFu)));
  put32(out, hoop_code(w, h));
  for (const std::int64_t v : {extents.left, extents.top, extents.right, extents.bottom}) put_i32(out, v);
  put_hoop(out, extents, 550, 550);    // 110 x 110 mm
  put_hoop(out, extents, 250, 250);    // 50 x 50 mm
  put_hoop(out, extents, 700, 1000);   // 140 x 200 mm
  put_hoop(out, extents, 700, 1000);

  Cursor c = extend(out, 8 * n + 2 * units);
  for (const std::uint32_t code : codes) c.put32(code);
  for (std::uint64_t k = 0; k < n; ++k) c.put32(static_cast<std::uint32_t>(thread_type));
  bool ended = false;
  each_record(e, jef_limit, [&](const pattern::Stitch&, const Delta& d) {
    if (ended || d.cmd == Cmd::End) {
      ended = true;
      return;
    }
    switch (d.cmd) {
      case Cmd::Stitch: c.put(byte_of(d.dx), byte_of(-d.dy)); break;
      case Cmd::Jump: c.put(0x80, 0x02, byte_of(d.dx), byte_of(-d.dy)); break;
      case Cmd::Stop:
      case Cmd::ColorChange: c.put(0x80, 0x01, byte_of(d.dx), byte_of(-d.dy)); break;
      default: break;
    }
  });
  c.put(0x80, 0x10);
  return out;
}

Bytes write(const Pattern& pattern) { return write(pattern, std::chrono::system_clock::now()); }

Result<Pattern> read(std::span<const std::uint8_t> bytes) { return pattern_of(decode(bytes)); }

Result<Decoded> decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 28) return fail_with("truncated JEF header");
  const std::int32_t offset = get_i32(bytes, 0);
  const std::int64_t count = std::max<std::int32_t>(get_i32(bytes, 24), 0);
  // Checked before anything is read or allocated: a hostile count cannot make work.
  if (static_cast<std::int64_t>(header_size) + 4 * count > static_cast<std::int64_t>(bytes.size())) {
    return fail_with("truncated JEF header");
  }
  // A table of more threads than blocks a file may have would be per-block colours too.
  if (static_cast<std::uint64_t>(count) > max_colour_changes + 1) return fail_with(too_many_colour_changes());
  if (offset < 0 || static_cast<std::uint64_t>(offset) > bytes.size()) return fail_with("not a JEF file");
  Reader r;
  r.pattern.colours.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t c = get_i32(bytes, header_size + 4 * static_cast<std::size_t>(i));
    // Files store the chart position itself; the sign is ignored and large values wrap.
    const auto& thread = charts::JANOME[static_cast<std::size_t>(c < 0 ? -c : c) % charts::JANOME.size()];
    r.pattern.colours.push_back({thread.rgb, std::string(thread.name)});
  }
  std::size_t i = static_cast<std::size_t>(offset);
  r.pattern.stitches.reserve((bytes.size() - i) / 2 + 1);  // bounded by the file
  while (i + 2 <= bytes.size()) {
    if (bytes[i] != 0x80) {
      r.push(signed_of(bytes[i]), -signed_of(bytes[i + 1]), Cmd::Stitch);
      i += 2;
      continue;
    }
    const std::uint8_t kind = bytes[i + 1];
    if (kind == 0x10 || i + 4 > bytes.size()) break;
    const std::int32_t a = signed_of(bytes[i + 2]);
    const std::int32_t b = signed_of(bytes[i + 3]);
    if (kind == 0x02) {
      r.push(a, -b, Cmd::Jump);
    } else if (kind == 0x01) {
      r.push(a, -b, Cmd::ColorChange);
      if (r.changes > max_colour_changes) return fail_with(too_many_colour_changes());
    } else {
      break;
    }
    i += 4;
  }
  return std::move(r).decoded();
}

}  // namespace tavelo::formats::jef
