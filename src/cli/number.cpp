/*
 * Walks the text once by hand to check its form and hands it to std::from_chars only when the
 * whole of it fits, so what the library would accept does not widen what is allowed here. The
 * second function turns a double into a 32-bit count by saturating instead of wrapping.
 */
#include "cli/number.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "zorl/core/numeric.hpp"

namespace tavelo {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t body = i;
  std::size_t digits = 0;
  while (i < n && digit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && digit(text[i])) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass this check while
  // "." and "-" stop here.
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < n && digit(text[i])) ++i, ++exponent;
    if (exponent == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  // from_chars takes no leading '+', so the sign is applied here.
  double value = 0.0;
  const char* first = text.data() + body;
  const char* last = text.data() + n;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error != std::errc{} || end != last || !std::isfinite(value)) return std::nullopt;
  // At least one digit was found above, so the text is not empty and text[0] can be read.
  return text[0] == '-' ? -value : value;
}

std::uint32_t to_whole_u32(double value) {
  if (std::isnan(value) || value <= 0.0) return 0;
  return zorl::core::saturate_cast<std::uint32_t>(value);
}

}  // namespace tavelo
