#include "zorl/workflow/text.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <limits>
#include <system_error>

#include "zorl/core/utf8.hpp"

namespace zorl::workflow::text {

namespace {
namespace text_detail {

// The code point at `pos` and its length in bytes; an ill-formed byte is one unit of its
// own, reported as no code point.
struct Unit {
  std::optional<char32_t> c;
  std::size_t length = 1;
};

Unit unit_at(std::string_view s, std::size_t pos) {
  const std::size_t n = core::utf8::sequence_length(s, pos);
  if (n == 0) return {std::nullopt, 1};
  std::size_t at = pos;
  const char32_t c = core::utf8::next(s.substr(0, pos + n), at);
  return {c, n};
}

bool blank_at(std::string_view s, std::size_t pos, std::size_t& length) {
  const Unit u = unit_at(s, pos);
  length = u.length;
  return u.c && white_space(*u.c);
}

// Whether a number that the reader found out of range is too large (rather than too
// small): the power of ten of its first significant digit decides.
bool too_large(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::int64_t lead = 0;  // the power of ten of the first non-zero digit, before the exponent
  bool seen = false, point = false;
  std::int64_t fraction_digits = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.') {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (point) ++fraction_digits;
    if (!seen && c != '0') {
      seen = true;
      lead = point ? -fraction_digits : 0;
    } else if (seen && !point) {
      ++lead;
    }
  }
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return lead + exponent > 0;
}

}  // namespace text_detail
}  // namespace

std::string fixed(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals < 0 ? 0 : decimals); }

std::string shortest(double value) {
  // The longest fixed form is a denormal's: "-0." and 324 more digits.
  std::array<char, 400> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (ec != std::errc{}) return fmt::format("{}", value);
  return std::string(buffer.data(), end);
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    const text_detail::Unit u = text_detail::unit_at(text, pos);
    const char32_t c = u.c.value_or(U'\uFFFD');
    pos += u.length;
    switch (c) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        } else {
          core::utf8::append(out, c);
        }
    }
  }
  out += '"';
  return out;
}

std::string rjust(std::string_view text, std::size_t width) {
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += text_detail::unit_at(text, pos).length) ++chars;
  std::string out;
  if (chars < width) out.assign(width - chars, ' ');
  out += text;
  return out;
}

std::optional<std::uint64_t> read_unsigned(std::string_view word) {
  // The reader refuses a sign, so the one "+" allowed is taken off first.
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty() || word.front() < '0' || word.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::optional<double> read_float(std::string_view word) {
  if (!word.empty() && word.front() == '+') {
    word.remove_prefix(1);
    if (!word.empty() && (word.front() == '-' || word.front() == '+')) return std::nullopt;
  }
  if (word.empty()) return std::nullopt;
  // The reader takes "nan(chars)" too; only the bare spelling is a number here.
  if (word.find('(') != std::string_view::npos) return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
  if (end != word.data() + word.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    const bool negative = word.front() == '-';
    const double magnitude = text_detail::too_large(word) ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
  }
  if (ec != std::errc{}) return std::nullopt;
  return value;
}

bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool private_use(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

std::string_view trim_start(std::string_view text) {
  std::size_t pos = 0, length = 0;
  while (pos < text.size() && text_detail::blank_at(text, pos, length)) pos += length;
  return text.substr(pos);
}

std::string_view trim(std::string_view text) {
  text = trim_start(text);
  std::size_t pos = 0, length = 0, end = 0;
  while (pos < text.size()) {
    const bool blank = text_detail::blank_at(text, pos, length);
    pos += length;
    if (!blank) end = pos;
  }
  return text.substr(0, end);
}

}  // namespace zorl::workflow::text
