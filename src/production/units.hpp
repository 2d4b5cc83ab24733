// Small values the library stores and the screens read: the units lengths are shown in,
// the reference point of a box that X and Y fields stand for, and switches that are on
// until the person turns them off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "zorl/core/json.hpp"

namespace tavelo::production {

// Lengths are always held in millimetres; this only changes how they are shown.
enum class Units : std::uint8_t { Millimetres, Inches };

// "12.3 mm" or "0.49 in": one decimal for millimetres, two for inches, each correctly
// rounded from the binary value (0.15 mm shows "0.1 mm"). A value that rounds to zero
// shows without a minus sign.
std::string fmt(Units units, double mm);

// One of nine points of a box, 3 × row + column from the top left. Values above 8 act
// as 8 but are kept as they are, so a stored value is written back unchanged.
struct Anchor {
  std::uint8_t value = 4;

  // "top left" … "bottom right".
  std::string_view name() const;
  // Where the point lies in a box as fractions (x, y) of its width and height; y grows
  // downwards, so row 0 is the top edge.
  std::pair<double, double> fractions() const;

  friend bool operator==(const Anchor&, const Anchor&) = default;
};

// A stored switch: a plain boolean that is on unless it was turned off.
struct On {
  bool value = true;

  constexpr On() = default;
  constexpr On(bool v) : value(v) {}  // NOLINT: used as a plain boolean
  constexpr operator bool() const { return value; }  // NOLINT

  friend constexpr bool operator==(On a, On b) { return a.value == b.value; }
};

}  // namespace tavelo::production
