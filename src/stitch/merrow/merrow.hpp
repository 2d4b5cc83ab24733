// The faux merrow border: a dense zigzag that wraps over the border line of a closed
// shape, slanted like a rope or straight like a wrapped cord, over an edge run and
// padding passes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "block/block.hpp"

namespace tavelo::stitch::merrow {

using design::params::Merrow;
using design::params::Params;
using geom::Pt;

// The cleaned border line addressed by arc position.
struct Ring {
  std::vector<Pt> points;       // at least 3, the first not repeated
  std::vector<double> lengths;  // n + 1 values: 0, then the length up to each next point; the last is the perimeter
  double sign = 1.0;            // −1 when the line's signed area is positive, so +offsets point outwards

  // The border line cleaned (points within 1e-6 mm of the one before dropped, and a
  // repeated first point at the end) and oriented; none for fewer than three points or
  // a line that encloses no area.
  static std::optional<Ring> of(std::span<const Pt> line);

  double perimeter() const { return lengths.empty() ? 0.0 : lengths.back(); }
  // The point at s taken modulo the perimeter.
  Pt point(double s) const;
  // The point at s moved d along the outward normal.
  Pt off(double s, double d) const;
};

// The border's blocks in sewing order, starting nearest the entry point when there is
// one; none when the line encloses no area.
std::vector<Block> border(std::span<const Pt> line, const Params& params, const Merrow& merrow,
                          std::optional<Pt> entry);
// The n + 1 values a + i·(b − a)/n.
std::vector<double> steps(double a, double b, std::size_t n);
// The polyline with points inserted so that no step is longer than max(limit, 2.0).
std::vector<Pt> split_long(std::span<const Pt> polyline, double limit);

}  // namespace tavelo::stitch::merrow
