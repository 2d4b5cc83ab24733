// A colour as sRGB gives it: red, green and blue, each 0 to 255, gamma-encoded. Design
// threads, the fabric, the colour blocks of a stitch list, the makers' thread charts and
// colour science all use this one type. Files store it as the list [red, green, blue].
#pragma once

#include <compare>
#include <cstdint>

namespace tavelo {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  // Red first, then green, then blue.
  friend constexpr auto operator<=>(const Rgb&, const Rgb&) = default;
};

}  // namespace tavelo
