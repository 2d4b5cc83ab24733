// Edits of the node paths inside objects: closing a line, joining two lines, splitting
// at a node, reversing the sewing direction, and densifying a polyline. A refused edit
// answers one sentence for the person and leaves the design as it was.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"

namespace tavelo::ops {

// Closes an open line. Ends that coincide (closer than 1e-6 mm) become one node, which
// keeps the last node's incoming handle. Returns the id.
Result<ObjectId> close_path(design::Design& design, ObjectId id);
// Joins two open lines at their nearest ends into `first` (reversing either as needed)
// and deletes `second`. Returns `first`.
Result<ObjectId> join_paths(design::Design& design, ObjectId first, ObjectId second);
// Splits a path at node `k`: an outline opens there (node k at both ends), a line is cut
// in two and the second part becomes a new object named "<name> (2)" right after it.
// Returns the ids of the resulting objects.
Result<std::vector<ObjectId>> split_path(design::Design& design, ObjectId id, std::size_t k);
// Reverses the sewing direction of a path, area, column or hand-placed stitches.
Status reverse(design::Design& design, ObjectId id);

// The polyline with extra points on every segment so that no step exceeds 0.2 mm; a
// closed list includes the closing segment and does not repeat its first point.
std::vector<geom::Pt> densify(std::span<const geom::Pt> points, bool closed);

}  // namespace tavelo::ops
