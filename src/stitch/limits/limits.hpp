// Measurements of finished stitching that the person should hear about: satin needle
// points piling up on the inside of turns, wobbling rungs, and stitches longer or
// shorter than their object allows. Reads a planned stitch list; changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "design/design.hpp"
#include "geom/geom.hpp"
#include "block/block.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::stitch::limits {

struct SatinShape {
  std::uint32_t stacked = 0;  // most needle points within 0.3 mm of one another on one side, away from the ends
  double twist = 0.0;         // largest rung wobble of the column, degrees; 0 when nothing was measured

  friend bool operator==(const SatinShape&, const SatinShape&) = default;
};

// A stitch longer or shorter than its object allows.
struct Breach {
  std::size_t stitch = 0;       // index in the stitch list
  double length = 0.0;          // mm
  std::uint32_t object = 0;     // position in the design's object list
  StitchKind kind = StitchKind::Top;
  bool too_short = false;

  friend bool operator==(const Breach&, const Breach&) = default;
};

// The stacked count of one satin's top needle points in sewing order, mm.
std::uint32_t satin_shape(std::span<const geom::Pt> points);
// One entry per satin column object with top stitches in the list, in order of first appearance.
std::vector<std::pair<std::uint32_t, SatinShape>> satin_shapes(const design::Design& design,
                                                               const pattern::Pattern& pattern);
std::vector<Breach> breaches(const design::Design& design, const pattern::Pattern& pattern);

}  // namespace tavelo::stitch::limits
