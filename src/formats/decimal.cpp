#include "formats/decimal.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace tavelo::formats::decimal {

namespace {

// A double in fixed notation needs at most 309 integer digits, the sign and the
// shortest fraction (under 30 digits) or the asked-for decimals.
constexpr std::size_t buffer_size = 400;

}  // namespace

std::string shortest(double v) {
  if (!std::isfinite(v)) v = 0.0;
  if (v == 0.0) v = 0.0;  // no "-0"
  std::array<char, buffer_size> buf;
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
  return std::string(buf.data(), r.ptr);
}

std::string fixed(double v, int decimals) {
  if (!std::isfinite(v)) v = 0.0;
  std::array<char, buffer_size + 64> buf;
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc{}) return "0";
  return std::string(buf.data(), r.ptr);
}

}  // namespace tavelo::formats::decimal
