// Object operations the stitch plan and the stitch-out checks call: the fill rings of
// an object and the rounding of a path's corners.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::ops {

// The rings a fill of the object would cover: a closed path of at least three nodes
// flattened; an area's, column's or laid-out text's paths; none for open or short
// paths, hand-placed stitches and text whose outlines are not generated yet.
std::optional<geom::Rings> area_rings(const design::EmbObject& object);

// Rounds the corners of the path object with that id to `radius` mm, and gives the same
// nodes to its look-alikes in its group when the path is closed: closed paths with the
// very same nodes and single-ring areas whose ring is those nodes. Every receiver loses
// its parametric shape and its caches. Returns the ids changed, in object order; none
// for an unknown id, a shape that is not a path, or a radius that changes nothing.
std::vector<ObjectId> round_corners(design::Design& design, ObjectId id, double radius);

}  // namespace tavelo::ops
