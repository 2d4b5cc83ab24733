#include "entry.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::ui::entry {
namespace {

bool digit(char c) noexcept { return c >= '0' && c <= '9'; }

// After a range error: whether the decimal text's magnitude is large (infinity) rather
// than tiny (0). `text` is what the float reader matched: sign, digits, point, exponent.
bool overflows(std::string_view text) noexcept {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  long long integer_digits = 0;
  long long leading_fraction_zeros = 0;
  bool significant = false;
  for (; i < text.size() && digit(text[i]); ++i) {
    if (text[i] != '0') significant = true;
    if (significant) ++integer_digits;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && digit(text[i]); ++i) {
      if (significant) continue;
      if (text[i] != '0') {
        significant = true;
      } else {
        ++leading_fraction_zeros;
      }
    }
  }
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size() && digit(text[i]); ++i) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  const long long magnitude = integer_digits > 0 ? integer_digits - 1 + exponent : exponent - leading_fraction_zeros - 1;
  return magnitude >= 0;
}

// Reads the longest float at the start of `text`; answers the bytes read (0 for none).
std::size_t read_float(std::string_view text, double& value) noexcept {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  const auto used = static_cast<std::size_t>(end - text.data());
  if (ec == std::errc::result_out_of_range) {
    const bool negative = !text.empty() && text[0] == '-';
    const double big = overflows(text.substr(0, used)) ? std::numeric_limits<double>::infinity() : 0.0;
    value = negative ? -big : big;
  } else if (ec != std::errc{}) {
    return 0;
  }
  return used;
}

}  // namespace

bool is_white_space(char32_t c) noexcept { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

std::string_view trim(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(core::utf8::next(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Back to the lead byte of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t next = start;
    if (!is_white_space(core::utf8::next(text, next))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string without_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    if (!is_white_space(core::utf8::next(text, pos))) out.append(text.substr(start, pos - start));
  }
  return out;
}

std::string lower(std::string_view text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return core::ascii_lower(text);
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  wide.toLower(icu::Locale::getRoot());
  std::string out;
  wide.toUTF8String(out);
  return out;
}

std::optional<double> decimal_run(std::string_view run) noexcept {
  // Entries are capped well below this; a longer run is read from its first bytes only
  // when a caller forgot the cap, never past the buffer.
  char buffer[2048];
  if (run.size() > sizeof buffer) return std::nullopt;
  std::size_t points = 0;
  std::size_t digits = 0;
  for (std::size_t i = 0; i < run.size(); ++i) {
    const char c = run[i] == ',' ? '.' : run[i];
    if (c == '.') {
      ++points;
    } else if (digit(c)) {
      ++digits;
    } else {
      return std::nullopt;
    }
    buffer[i] = c;
  }
  if (points > 1 || digits == 0) return std::nullopt;
  double value = 0;
  const std::string_view text(buffer, run.size());
  if (read_float(text, value) != text.size()) return std::nullopt;
  return value;
}

std::optional<double> decimal(std::string_view text) noexcept {
  // The float reader takes a "-" but not a "+"; one "+" is stripped here, never a
  // second sign after it.
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  if (read_float(text, value) != text.size()) return std::nullopt;
  return value;
}

}  // namespace zorl::ui::entry
