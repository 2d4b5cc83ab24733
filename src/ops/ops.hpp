// Object operations the stitch-out checks call: the rounding of a path's corners.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::ops {

// Rounds the corners of the path object with that id to `radius` mm, and gives the same
// nodes to its look-alikes in its group when the path is closed: closed paths with the
// very same nodes and single-ring areas whose ring is those nodes. Every receiver loses
// its parametric shape and its caches. Returns the ids changed, in object order; none
// for an unknown id, a shape that is not a path, or a radius that changes nothing.
std::vector<ObjectId> round_corners(design::Design& design, ObjectId id, double radius);

}  // namespace tavelo::ops
