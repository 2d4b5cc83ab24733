#include "stitch/follow/follow.hpp"

#include <utility>

namespace tavelo::stitch::follow {

Line Line::make(std::vector<Pt> points) { return Line{std::move(points), {}}; }

Pt Line::point(double d) const {
  (void)d;
  return points.empty() ? Pt{} : points.front();
}

std::vector<Pt> stitches(std::span<const Pt> points, double len, double tolerance, double shortest) {
  (void)len;
  (void)tolerance;
  (void)shortest;
  return {points.begin(), points.end()};
}

}  // namespace tavelo::stitch::follow
