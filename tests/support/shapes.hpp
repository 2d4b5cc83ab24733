// The plain shapes tests draw: rectangles by two corners, squares by a corner and a side,
// circles of n points from angle 0 counter-clockwise. `rings` gives them as point rings,
// `nodes` as corner nodes of a design path, in the same order.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "design/shape.hpp"
#include "geom/geom.hpp"

namespace test_support {

namespace rings {

inline tavelo::geom::Ring rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline tavelo::geom::Ring square(double x, double y, double side) { return rect(x, y, x + side, y + side); }

inline tavelo::geom::Ring circle(tavelo::geom::Pt c, double r, int n) {
  tavelo::geom::Ring out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

}  // namespace rings

namespace nodes {

inline std::vector<tavelo::design::Node> corners(const tavelo::geom::Ring& ring) {
  std::vector<tavelo::design::Node> out;
  out.reserve(ring.size());
  for (const tavelo::geom::Pt p : ring) out.push_back(tavelo::design::Node::corner(p));
  return out;
}

inline std::vector<tavelo::design::Node> rect(double x0, double y0, double x1, double y1) {
  return corners(rings::rect(x0, y0, x1, y1));
}

inline std::vector<tavelo::design::Node> square(double x, double y, double side) {
  return corners(rings::square(x, y, side));
}

inline std::vector<tavelo::design::Node> circle(tavelo::geom::Pt c, double r, int n) {
  return corners(rings::circle(c, r, n));
}

}  // namespace nodes

}  // namespace test_support
