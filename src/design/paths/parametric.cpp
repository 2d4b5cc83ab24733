/*
 * Builds the closed outline of a simple shape in stages: points in the unit square, automatic
 * handles fixed on them, then a stretch onto the caller's box. The ellipse skips the first stages
 * in `outline` and gets four nodes with computed handles. `outline_classic` maps the unit points
 * but stores no handles. `is_pristine` rebuilds both forms at the nodes' own box and compares, so
 * a change to the geometry here also changes which existing paths still count as untouched.
 */
#include "design/paths/parametric.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavelo::design::paths {


namespace {

constexpr double kKappa = 0.5522847498307935;  // cubic handle of a quarter circle

// The box normalised (NaN corners ignored) and the unit shape's own box mapped onto it.
struct Mapping {
  Pt lo, hi;
  Pt umin;
  double sx = 1.0, sy = 1.0;

  Pt map(Pt u) const { return lo + Pt{(u.x - umin.x) * sx, (u.y - umin.y) * sy}; }
  // Handles are offsets from their node, so they take the stretch but not the shift that `map`
  // adds.
  Pt scale(Pt h) const { return {h.x * sx, h.y * sy}; }
};

// Stretches the points' own box rather than the whole unit square, so a shape that does not fill
// the square still reaches the sides. A triangle runs from y = -1 to 0.5, so a box 30 high gives
// sy = 30 / 1.5 = 20. The 1e-9 floor avoids dividing by zero.
Mapping mapping(const std::vector<UnitPoint>& unit, double x0, double y0, double x1, double y1) {
  Mapping m;
  m.lo = {std::fmin(x0, x1), std::fmin(y0, y1)};
  m.hi = {std::fmax(x0, x1), std::fmax(y0, y1)};
  geom::BBox ub;
  for (const UnitPoint& u : unit) ub.include(u.p);
  m.umin = ub.min;
  m.sx = (m.hi.x - m.lo.x) / std::fmax(ub.max.x - ub.min.x, 1e-9);
  m.sy = (m.hi.y - m.lo.y) / std::fmax(ub.max.y - ub.min.y, 1e-9);
  return m;
}

Pt on_circle(double angle, double r) { return {std::cos(angle) * r, std::sin(angle) * r}; }

bool close(Pt a, Pt b) { return Pt::dist(a, b) < 1e-6; }

// Compares index by index, so the same shape started at another node or traced backwards does not
// match. A handle stored on one side only is a mismatch, and a NaN coordinate fails `close`.
bool matches(std::span<const Node> a, std::span<const Node> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Node& x = a[i];
    const Node& y = b[i];
    if (!close(x.p, y.p) || x.kind != y.kind) return false;
    if (x.h_in.has_value() != y.h_in.has_value() || x.h_out.has_value() != y.h_out.has_value()) return false;
    if (x.h_in && !close(*x.h_in, *y.h_in)) return false;
    if (x.h_out && !close(*x.h_out, *y.h_out)) return false;
  }
  return true;
}

}  // namespace

// Five curved points give 0.809 / 3 + 0.04, about 0.31. Even 255 points stay below 0.38, so the
// lower limit never passes the upper one of 0.95.
double ShapeSpec::min_inner(const ShapeSpec& shape) {
  if (!shape.curved) return 0.05;
  const int n = std::max<int>(shape.points, 3);
  return std::cos(std::numbers::pi / n) / 3.0 + 0.04;
}

std::vector<UnitPoint> unit_shape(const ShapeSpec& shape) {
  using std::numbers::pi;
  std::vector<UnitPoint> out;
  switch (shape.kind) {
    case ShapeKind::Rect:
      out = {{{-1.0, -1.0}, false}, {{1.0, -1.0}, false}, {{1.0, 1.0}, false}, {{-1.0, 1.0}, false}};
      break;
    case ShapeKind::Ellipse:
      for (int k = 0; k < 12; ++k) out.push_back({on_circle(pi * k / 6.0, 1.0), true});
      break;
    case ShapeKind::Polygon: {
      const int n = std::max<int>(shape.sides, 3);
      // The quarter turn back puts the first vertex at the top, as y grows downwards: three sides
      // give -90, 30 and 150 degrees.
      for (int i = 0; i < n; ++i) out.push_back({on_circle(2.0 * pi * i / n - pi / 2.0, 1.0), false});
      break;
    }
    case ShapeKind::Star: {
      const int n = std::max<int>(shape.points, 3);
      // fmax/fmin: a NaN ratio falls back to the smallest allowed.
      const double r = std::fmin(std::fmax(shape.inner, ShapeSpec::min_inner(shape)), 0.95);
      // Outer and inner points alternate half a step apart: five points give ten vertices, one
      // every 36 degrees.
      for (int i = 0; i < 2 * n; ++i) {
        const double angle = pi * i / n - pi / 2.0;
        if (i % 2 == 0) {
          out.push_back({on_circle(angle, 1.0), false});
        } else {
          out.push_back({on_circle(angle, r), shape.curved});
        }
      }
      break;
    }
  }
  return out;
}

std::vector<Node> outline(const ShapeSpec& shape, double x0, double y0, double x1, double y1) {
  if (shape.kind == ShapeKind::Ellipse) {
    const Pt lo{std::fmin(x0, x1), std::fmin(y0, y1)};
    const Pt hi{std::fmax(x0, x1), std::fmax(y0, y1)};
    const Pt c = (lo + hi) / 2.0;
    const double rx = (hi.x - lo.x) / 2.0;
    const double ry = (hi.y - lo.y) / 2.0;
    // Each axis scales the circle's handle by its own radius: a box 20 by 10 has rx = 10 and ry =
    // 5, so kx is about 5.52 and ky about 2.76.
    const double kx = kKappa * rx;
    const double ky = kKappa * ry;
    return {
        Node{{c.x + rx, c.y}, NodeKind::Smooth, Pt{0.0, -ky}, Pt{0.0, ky}},
        Node{{c.x, c.y + ry}, NodeKind::Smooth, Pt{kx, 0.0}, Pt{-kx, 0.0}},
        Node{{c.x - rx, c.y}, NodeKind::Smooth, Pt{0.0, ky}, Pt{0.0, -ky}},
        Node{{c.x, c.y - ry}, NodeKind::Smooth, Pt{-kx, 0.0}, Pt{kx, 0.0}},
    };
  }
  const std::vector<UnitPoint> unit = unit_shape(shape);
  std::vector<Node> nodes;
  nodes.reserve(unit.size());
  for (const UnitPoint& u : unit) nodes.push_back(Node{u.p, u.smooth ? NodeKind::Smooth : NodeKind::Corner, {}, {}});
  // Handles are computed in unit space and then stretched with the points, so a smooth
  // node keeps the same shape whatever the box's aspect ratio.
  for (std::size_t i = 0; i < nodes.size(); ++i) design::paths::freeze_handles(nodes, i, true);
  const Mapping m = mapping(unit, x0, y0, x1, y1);
  for (Node& n : nodes) {
    n.p = m.map(n.p);
    if (n.h_in) n.h_in = m.scale(*n.h_in);
    if (n.h_out) n.h_out = m.scale(*n.h_out);
  }
  return nodes;
}

// With no handles stored, the curve is derived from the stretched positions on each use, so in a
// box that is not square it can differ from `outline`.
std::vector<Node> outline_classic(const ShapeSpec& shape, double x0, double y0, double x1, double y1) {
  const std::vector<UnitPoint> unit = unit_shape(shape);
  const Mapping m = mapping(unit, x0, y0, x1, y1);
  std::vector<Node> nodes;
  nodes.reserve(unit.size());
  for (const UnitPoint& u : unit) {
    nodes.push_back(Node{m.map(u.p), u.smooth ? NodeKind::Smooth : NodeKind::Corner, {}, {}});
  }
  return nodes;
}

bool is_pristine(const ShapeSpec& shape, std::span<const Node> nodes) {
  const geom::BBox box = geom::BBox::of(nodes);
  if (matches(nodes, outline(shape, box.min.x, box.min.y, box.max.x, box.max.y))) return true;
  // Shapes made of corners only come out the same from both builders, so this second comparison
  // matters for ellipses and curved stars.
  return matches(nodes, outline_classic(shape, box.min.x, box.min.y, box.max.x, box.max.y));
}

}  // namespace tavelo::design::paths
