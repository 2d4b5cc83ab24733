// Parametric shapes (rectangle, ellipse, regular polygon, star): the ShapeSpec record stored on an
// object or a patch template, and the closed Bezier outline it gives in a box.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "design/paths/node_path.hpp"
#include "geom/geom.hpp"

namespace tavelo::design::paths {

using geom::Pt;

enum class ShapeKind : std::uint8_t { Rect = 0, Ellipse = 1, Polygon = 2, Star = 3 };

// Fields a kind does not use are kept as they are.
struct ShapeSpec {
  ShapeKind kind = ShapeKind::Rect;
  std::uint8_t sides = 6;   // Polygon; below 3 acts as 3
  std::uint8_t points = 5;  // Star; below 3 acts as 3
  double inner = 0.5;       // Star: inner radius over outer, clamped at use to [min_inner, 0.95]
  bool curved = false;      // Star: the inner points are smooth

  // 0.05, or cos(pi / n) / 3 + 0.04 for a curved star, so its smooth inner nodes cannot cross.
  static double min_inner(const ShapeSpec& shape);
  friend bool operator==(const ShapeSpec&, const ShapeSpec&) = default;
};

struct UnitPoint {
  Pt p;
  bool smooth = false;
  friend bool operator==(const UnitPoint&, const UnitPoint&) = default;
};

// The shape in [-1, 1] x [-1, 1], clockwise on screen.
std::vector<UnitPoint> unit_shape(const ShapeSpec& shape);
// The closed outline stretched to touch all four sides of the box with corners (x0, y0)
// and (x1, y1), given in either order.
std::vector<Node> outline(const ShapeSpec& shape, double x0, double y0, double x1, double y1);
// The same under the earlier rule: one handle-less node per unit point (12 for an ellipse).
std::vector<Node> outline_classic(const ShapeSpec& shape, double x0, double y0, double x1, double y1);
// Whether the nodes still equal the outline of `shape` at their own box, under either
// rule, within 1e-6 mm.
bool is_pristine(const ShapeSpec& shape, std::span<const Node> nodes);

}  // namespace tavelo::design::paths
