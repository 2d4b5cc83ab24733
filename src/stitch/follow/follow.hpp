// Follow-curve running stitches: stitches of the aimed length that shorten wherever
// their chord would stray from the drawn line by more than a tolerance, land on sharp
// corners and kinks, and stay no shorter than a shortest length where they can.
#pragma once

#include <span>
#include <vector>

#include "geom/geom.hpp"

namespace tavelo::stitch::follow {

using geom::Pt;

// The line being followed, addressed by arc position (mm from its first point).
struct Line {
  std::vector<Pt> points;
  std::vector<double> lengths;  // cumulative arc length at every point; the first is 0

  // The line through the points with their arc lengths.
  static Line make(std::vector<Pt> points);
  // The point at arc position d, on the segment after the last point at or before d
  // (the first segment before the line, the last beyond it), the fraction clamped to
  // 0 … 1; a segment shorter than 1e-12 gives its first point.
  Pt point(double d) const;
};

// The needle points, starting with the line's first point. `len` below 0.3 counts as
// 0.3 and `shortest` above the stitch length as the stitch length.
std::vector<Pt> stitches(std::span<const Pt> points, double len, double tolerance, double shortest);

}  // namespace tavelo::stitch::follow
