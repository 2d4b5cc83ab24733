// What the shape operations share: node rings, and the object edits that take an id
// from the design's counter or remove objects.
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

// Takes the design's next id (object ids, group numbers, array and stage-group ids
// share the one counter) and advances it.
ObjectId take_id(design::Design& design);

// Removes the positions from the design's object list, highest first.
void remove_at(design::Design& design, std::vector<std::size_t> positions);

// Whether the style sews a line (Run, Bean, Zigzag, Satin) rather than filling.
bool line_style(design::params::Style style);

}  // namespace detail
}  // namespace tavelo::ops
