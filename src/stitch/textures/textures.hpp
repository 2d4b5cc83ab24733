// Textured area fills: motif rows, copies of a guide line, contour rings following the
// outline inwards, and the stipple meander, with the routines they share. Every fill
// returns its runs in sewing order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "design/params/params.hpp"
#include "geom/geom.hpp"

namespace tavelo::stitch::textures {

using design::params::Params;
using geom::Pt;
using geom::Rings;

// A polyline of at least two needle points sewn without a jump.
using Run = std::vector<Pt>;
// The pieces one line across the shape leaves inside it, in their order along the line.
using Row = std::vector<std::vector<Pt>>;

std::vector<Run> motif(const Rings& rings, const Params& params);
// `guide` is the object's guide flattened as an open polyline; none gives the default arch.
std::vector<Run> guided(const Rings& rings, const std::optional<std::vector<Pt>>& guide, const Params& params);
std::vector<Run> contour(const Rings& rings, const Params& params);
// One closed run per connected region of a maze chosen by the parameters' seed.
std::vector<Run> stipple(const Rings& rings, const Params& params);
// The stipple's meander before stitching: per region the traced maze outline, smoothed
// twice and closed on its first point, in the order the stipple sews them.
std::vector<std::vector<Pt>> stipple_outlines(const Rings& rings, const Params& params);

// The stipple's random source, xorshift64*: the same seed gives the same meander on
// every run and every machine, so the state is never taken from the clock.
class StippleRandom {
 public:
  explicit StippleRandom(std::uint64_t seed);
  // The next 64-bit output; the state moves on by one step.
  std::uint64_t next();
  // One of n choices (n > 0), next() modulo n.
  std::size_t draw(std::size_t n);

 private:
  std::uint64_t state_;
};

// Needle points every `step` mm along the polyline, the first `shift` mm in (a whole
// step in when the shift is 0.3 step or less), none within 0.3 step of the end, which
// is always the last point; a one-point polyline gives its point twice.
std::vector<Pt> run_shifted(std::span<const Pt> polyline, double step, double shift);
// The polyline moved `d` mm sideways point for point, along (−u.y, u.x) of the direction
// from the point before to the point after (the ends use their one neighbour).
std::vector<Pt> offset_polyline(std::span<const Pt> polyline, double d);
// The pieces of the rows stitched, odd rows reversed, needle points staggered by row.
std::vector<std::vector<Pt>> serpentine(const std::vector<Row>& rows, double step);
// Consecutive pieces joined into one run while the gap between them is at most `gap`;
// pieces of fewer than two points are dropped.
std::vector<Run> join(std::vector<std::vector<Pt>> pieces, double gap);

}  // namespace tavelo::stitch::textures
