// Splitting a stitch that is longer than the longest allowed stitch, shared by the
// satins and the fills: the split points shift with the row, so the needle holes of
// neighbouring rows do not line up.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/geom.hpp"

namespace tavelo::stitch::split {

// The points that split the stitch a → b into pieces no longer than `max`, ends
// excluded, staggered by `row` mod 3; none when the stitch is short enough.
std::vector<geom::Pt> split_points(geom::Pt a, geom::Pt b, double max, std::uint64_t row);

}  // namespace tavelo::stitch::split
