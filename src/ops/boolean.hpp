// Reshaping fills as a group: the boolean of several objects kept in the first, the
// rings of several fills combined into one, and one fill broken into its islands.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"
#include "ops/ring_nodes.hpp"
#include "polyops/polyops.hpp"

namespace tavelo::ops {

// Folds the fill rings of the selected objects, in sewing order, into the first of
// them (refitted curves) and removes the other objects that took part; objects without
// fill rings are left alone. Difference subtracts the union of all the others at once.
Result<ObjectId> boolean(design::Design& design, std::span<const ObjectId> ids, polyops::BoolOp op);

// Puts the node rings of every selected closed path and area, unchanged and in sewing
// order, into the first selected object as one area; every other selected object is
// removed, whatever its kind. No boolean is computed.
Result<ObjectId> combine(design::Design& design, std::span<const ObjectId> ids);

// Splits a fill into one object per island, named "<name> part k", standing where it
// stood. An area keeps its own curves when its rings group cleanly into the islands.
Result<std::vector<ObjectId>> break_apart(design::Design& design, ObjectId id);

// Groups node rings into islands (outer ring, then its holes) by the even-odd nesting
// of each ring's first point; nothing when they do not group cleanly or the islands'
// areas do not add up to the whole.
std::optional<std::vector<NodeRings>> islands_of_nodes(std::span<const NodeRing> rings);

}  // namespace tavelo::ops
