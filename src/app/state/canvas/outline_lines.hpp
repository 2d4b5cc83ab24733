// Two small pointer interactions that edit shape-derived objects: the straight lines an
// outline satin's columns cross its outline along, and the distance of a linked offset
// set by where its knob is dragged. The outline helpers are shared with the knob's
// painting, which places the knob on the offset nearest its source's topmost point.
#pragma once

#include <optional>
#include <span>

#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/canvas_view.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
class App;

namespace canvas {

// A cross line is kept from this length on screen, in points.
inline constexpr double cross_line_points = 6.0;

// One frame of drawing cross lines over the outline waiting for them; answers the cursor.
Cursor outline_lines_input(App& app, const CanvasInput& input, const View& view);

// The point with the smallest y of all the outlines; the first on equal y.
std::optional<geom::Pt> topmost_point(std::span<const design::Polyline> paths);
// The outline point nearest to `to`; a later point replaces only when strictly nearer.
std::optional<geom::Pt> nearest_point(std::span<const design::Polyline> paths, geom::Pt to);

// The signed distance an offset of `source` needs to pass through `point`: negative
// inside a closed source, on the right of an open one's nearest segment positive,
// rounded to 0.1 mm (halves away from zero) and never smaller than 0.1 in size. None
// when the source has no outline to measure from.
std::optional<double> offset_distance_at(const design::EmbObject& source, geom::Pt point);

}  // namespace canvas
}  // namespace tavelo::app
