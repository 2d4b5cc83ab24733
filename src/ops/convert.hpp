// Shape conversions: closed outlines, columns and lettering into fills, fills into
// outlines, any object into hand-placed stitches, and traced rings into corner nodes.
#pragma once

#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"
#include "lettering/lettering.hpp"
#include "ops/ring_nodes.hpp"

namespace tavelo::ops {

// Makes the object an area of these rings in place. A line style (Run, Bean, Zigzag,
// Satin) becomes Tatami with Tatami's defaults; a fill style keeps its parameters. The
// parametric shape and hand-placed stitches go and the caches are dropped; id, name,
// thread, group, guide, offset link and the rest stay.
void set_area(design::EmbObject& object, NodeRings rings);

// Turns a closed path or a column into a fill in place (the id alone), or lettering
// into one object per letter (see text_to_objects).
Result<std::vector<ObjectId>> to_area(design::Design& design, ObjectId id, lettering::FontCache& fonts);

// Replaces an area by one closed outline per ring, in its place in the sewing order:
// running stitch, or satin borders when `satin`. An area without rings is removed and
// gives no ids.
Result<std::vector<ObjectId>> to_outlines(design::Design& design, ObjectId id, bool satin);

// Freezes the object's stitches as generated now into hand-placed stitches.
Result<ObjectId> to_stitches(design::Design& design, ObjectId id, lettering::FontCache& fonts);

// Rings simplified within 0.01 mm as corner nodes; rings left with fewer than three
// points are dropped.
NodeRings to_nodes(const geom::Rings& rings);

}  // namespace tavelo::ops
