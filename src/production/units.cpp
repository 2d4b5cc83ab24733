#include "production/units.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tavelo::production {

namespace {

// printf rounds from the exact binary value, which is what a person expects to see
// (and not what floor(x * 10 + 0.5) gives at ties such as 0.15).
std::string fixed(double value, int decimals) {
  std::array<char, 512> buf{};  // the widest double in %.2f takes 312 characters
  const int n = std::snprintf(buf.data(), buf.size(), "%.*f", decimals, value);
  std::string out(buf.data(), n > 0 ? std::min(static_cast<std::size_t>(n), buf.size() - 1) : 0);
  // "-0.0" for a tiny negative length only confuses: it is the same place as 0.
  if (out.starts_with('-') && out.find_first_not_of("0.", 1) == std::string::npos) out.erase(0, 1);
  return out;
}

constexpr std::array<std::string_view, 9> anchor_names{
    "top left", "top", "top right", "left", "centre", "right", "bottom left", "bottom", "bottom right",
};

}  // namespace

std::string fmt(Units units, double mm) {
  if (units == Units::Inches) return fixed(mm / 25.4, 2) + " in";
  return fixed(mm, 1) + " mm";
}

std::string_view Anchor::name() const { return anchor_names[std::min<std::size_t>(value, 8)]; }

std::pair<double, double> Anchor::fractions() const {
  const unsigned v = std::min<unsigned>(value, 8);
  const unsigned row = v / 3;
  const unsigned column = v - 3 * row;
  return {column * 0.5, row * 0.5};
}

}  // namespace tavelo::production
