// Curve upkeep of existing objects: simplifying node lists, evening out curvature,
// upgrading curves drawn under the classic handle rule, and refitting polygon rings
// into smooth node rings. An object's guide counts as one more open node list.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"

namespace tavelo::ops {

// Node counts summed over every node list of the simplified objects.
struct NodeCounts {
  std::size_t before = 0;
  std::size_t after = 0;

  friend bool operator==(const NodeCounts&, const NodeCounts&) = default;
};

// Simplifies every node list of the listed objects within `tolerance` mm, keeping a list
// that would not lose nodes or would fall below 2 (open) or 3 (closed). Linked offsets
// are skipped, since they follow their source.
Result<NodeCounts> simplify_curves(design::Design& design, std::span<const ObjectId> ids, double tolerance);

// Evens out the handles at the picked nodes (indexes over the shape's node lists, the
// guide not included), or at every node of every list, the guide too, when none are
// picked. Returns the largest distance the curve moved, in mm.
Result<double> harmonize(design::Design& design, ObjectId id, std::span<const std::size_t> picks);

// Whether any listed object has a Smooth node with no stored handle.
bool has_classic_curves(const design::Design& design, std::span<const ObjectId> ids);

struct Upgraded {
  design::EmbObject object;  // every Smooth node made Curve, caches dropped
  double moved = 0.0;        // the largest change of any node list, mm
};
Upgraded upgraded(const design::EmbObject& object);
// Replaces each listed object by its upgraded copy; returns the largest move in mm.
double upgrade_curves(design::Design& design, std::span<const ObjectId> ids);

// Closed node rings fitted to polygon rings; rings of 2 points or fewer, and fits of a
// single node, are dropped.
std::vector<std::vector<design::Node>> refit(std::span<const std::vector<geom::Pt>> rings);

}  // namespace tavelo::ops
