// What the objects overlay reads off the design before it paints: which copies of an
// array light up, the handles and stitch points a tool shows, where an object's stitching
// starts and ends, how large markers are on dense content, and the size label's text.
// Pure functions over the design, its stitch list and the frame's zoom.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/state/canvas/points_rules.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"
#include "pattern/pattern.hpp"
#include "production/units.hpp"

namespace tavelo::app {
namespace canvas {

// A copy's offset in mm; zero for a copy number the offsets list does not reach.
geom::Pt copy_offset(const design::ArrayRec& array, std::size_t copy);

// The union of the members' boxes, empty boxes left out; empty when none has one.
geom::BBox array_frame(const design::Design& design, const design::ArrayRec& array);

// The side of a node marker: 5 points when there are more than 120 nodes, or more than
// one node below 4 points a mm; 8 otherwise.
float node_marker_size(std::size_t nodes, double zoom);
// The look a node is painted with: smooth and symmetric nodes show whether they carry a
// stored handle (Curve's look) or not (Smooth's); other kinds as they are.
design::NodeKind node_marker_look(const design::Node& node);

// The hand-placed stitches the Stitches tool shows: the shape's own, else the object's
// manual list, else its generated blocks turned into points; empty otherwise.
std::vector<design::ManualStitch> shown_stitches(const design::EmbObject& object);
// 3.5 points above 3000 points; otherwise 6 at 3 points a mm or more, 3.5 below.
float stitch_marker_size(std::size_t points, double zoom);

// The first and the last plain stitch of the stitch list that belongs to the object at
// `position` in the design's list and is not travel; none when it has none (or the list
// carries no metadata).
std::optional<std::pair<std::size_t, std::size_t>> entry_and_exit(const pattern::Pattern& plan, std::size_t position);

// "12.5 × 8.0 mm": the width without its unit, then the height with it.
std::string size_label(production::Units units, double width, double height);

// A fill's direction line: through the centre of its paths' box at its fill angle,
// reaching max(0.3 × the smaller side, 2) mm each way; none for an empty box.
std::optional<std::pair<geom::Pt, geom::Pt>> fill_direction_line(const design::EmbObject& object);
// Whether a fill shows that line when angles are shown: a Tatami, satin fill, guided or
// motif fill of a drawn shape without hand-placed stitches, and a guided one only
// without its guide curve.
bool shows_direction_line(const design::EmbObject& object);

}  // namespace canvas
}  // namespace tavelo::app
