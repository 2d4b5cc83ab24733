// What the shape operations share: the selection in sewing order, short-step
// densifying, curve refitting of polygon results, and the object edits that take an
// id from the design's counter.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"

namespace tavelo::ops {

// A node ring: a Bezier node list read as a closed path.
using NodeRing = std::vector<design::Node>;
using NodeRings = std::vector<NodeRing>;

namespace detail {

// The positions of the first objects with these ids, ascending, each once; ids that
// name no object are dropped.
std::vector<std::size_t> ordered(const design::Design& design, std::span<const ObjectId> ids);

// The points with extra points between them so that no step is longer than 0.2 mm; a
// closed list also fills its closing segment and does not repeat its first point.
std::vector<geom::Pt> densify(std::span<const geom::Pt> points, bool closed);

// Polygon rings as fitted closed node rings; rings of two points or fewer, and fits of
// fewer than two nodes, are dropped.
NodeRings refit(const geom::Rings& rings);

// Takes the design's next id (object ids, group numbers, array and stage-group ids
// share the one counter) and advances it.
ObjectId take_id(design::Design& design);

// Removes the positions from the design's object list, highest first.
void remove_at(design::Design& design, std::vector<std::size_t> positions);

// Whether the style sews a line (Run, Bean, Zigzag, Satin) rather than filling.
bool line_style(design::params::Style style);

}  // namespace detail
}  // namespace tavelo::ops
