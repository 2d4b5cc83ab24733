// Points and boxes in 64-bit floats, shared by the world side of a canvas (millimetres)
// and its screen side (the toolkit's points converted up). The toolkit's own rectangles
// are 32-bit; a world of metres seen at the finest zoom needs the extra digits.
#pragma once

#include <cmath>

namespace zorl::canvas {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// From `min` to `max`; a box with max below min on either axis is empty.
struct Box {
  Point min;
  Point max;
  double width() const { return max.x - min.x; }
  double height() const { return max.y - min.y; }
  Point centre() const { return {(min.x + max.x) * 0.5, (min.y + max.y) * 0.5}; }
  friend bool operator==(const Box&, const Box&) = default;
};

inline bool is_finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool is_finite(const Box& b) { return is_finite(b.min) && is_finite(b.max); }

// The box spanned by two corners in any order.
inline Box spanned(Point a, Point b) {
  return {{std::fmin(a.x, b.x), std::fmin(a.y, b.y)}, {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}};
}

}  // namespace zorl::canvas
