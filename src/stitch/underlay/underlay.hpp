// Underlay: the passes sewn before an object's top stitching, one layer after another
// from the parameters' underlay list, along a column's rails or inside an area.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "block/block.hpp"

namespace tavelo::stitch::underlay {

using design::params::Params;
using geom::Pt;

// The column underlay along the underlay rails and the centre line, chained.
std::vector<Block> column(std::span<const Pt> left, std::span<const Pt> right, std::span<const Pt> centre,
                          const Params& params);
// The area underlay inside the rings, chained.
std::vector<Block> area(const geom::Rings& rings, const Params& params);
// Both ends of a rung moved `inset` towards each other, never past its middle.
std::pair<Pt, Pt> inset_pair(Pt a, Pt b, double inset);

}  // namespace tavelo::stitch::underlay
