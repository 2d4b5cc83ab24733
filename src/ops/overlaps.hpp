// Cutting from stacked fills what the fills sewn after them cover, leaving a chosen
// overlap under the upper edges.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"
#include "ops/ring_nodes.hpp"

namespace tavelo::ops {

// Turns cut polygon rings back into node rings.
using NodeBuilder = std::function<NodeRings(const geom::Rings&)>;

// Cuts from each selected fill the union of the later selected fills as they were at the
// start, shrunk by `overlap` mm so that a band stays underneath. An object whose area
// changes by 0.05 mm² or less, or that would vanish, is left as it is; the last one is
// never cut. Returns how many objects changed.
std::size_t remove_overlaps_as(design::Design& design, std::span<const ObjectId> ids, double overlap,
                               const NodeBuilder& builder);
// With refitted curves.
std::size_t remove_overlaps(design::Design& design, std::span<const ObjectId> ids, double overlap);
// With corner nodes only.
std::size_t remove_overlaps_classic(design::Design& design, std::span<const ObjectId> ids, double overlap);

}  // namespace tavelo::ops
