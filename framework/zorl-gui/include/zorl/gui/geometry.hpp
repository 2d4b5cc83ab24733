// The layer's geometry is zorl-theme's: points and rectangles in points (y grows down),
// closed ranges and per-corner radii. A few helpers the layer needs on top.
#pragma once

#include <algorithm>
#include <cmath>

#include "zorl/theme/bevel.hpp"

namespace zorl::gui {

using theme::CornerRadii;
using theme::Range;
using theme::Rect;
using theme::Vec2;

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float f) { return {a.x * f, a.y * f}; }
inline float length(Vec2 v) { return std::hypot(v.x, v.y); }

inline Rect rect_from_size(Vec2 min, Vec2 size) { return {min, {min.x + size.x, min.y + size.y}}; }
inline Vec2 size_of(const Rect& r) { return {r.width(), r.height()}; }
inline Vec2 centre_of(const Rect& r) { return {(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f}; }
// Half-open on the far edges, so neighbouring rects never both hold a point.
inline bool contains(const Rect& r, Vec2 p) { return p.x >= r.min.x && p.y >= r.min.y && p.x < r.max.x && p.y < r.max.y; }
inline Rect intersect(const Rect& a, const Rect& b) {
  Rect r{{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)}, {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
  r.max.x = std::max(r.max.x, r.min.x);
  r.max.y = std::max(r.max.y, r.min.y);
  return r;
}
inline Rect union_of(const Rect& a, const Rect& b) {
  return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)}, {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}
inline Rect expanded(const Rect& r, float by) { return {{r.min.x - by, r.min.y - by}, {r.max.x + by, r.max.y + by}}; }
// A rect that holds nothing and leaves any rect it is joined with as it was.
inline Rect nothing_rect() { return {{INFINITY, INFINITY}, {-INFINITY, -INFINITY}}; }
inline bool is_positive(const Rect& r) { return r.max.x > r.min.x && r.max.y > r.min.y; }

}  // namespace zorl::gui
