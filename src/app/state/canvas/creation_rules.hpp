// The rules of the tools that make objects by clicking on the canvas (Run, Satin, Fill,
// Shape and Text): where a point goes, when a click closes the shape or is too close to
// count, the box a Shape drag spans, the words of the click-to-stitch hover, and each
// tool's frame of pointer input. Pure over the application state and one frame's
// pointer facts, so a test drives them as the canvas does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/state/core/app.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/canvas_view.hpp"
#include "geom/geom.hpp"
#include "production/units.hpp"

namespace tavelo::app {
namespace canvas {

// A press that moves the pointer this far (points) from the placed point pulls a handle.
inline constexpr double pull_points = 4.0;
// Screen reach (points) and the least spacing (mm) of two draft points in a row.
inline constexpr double spacing_points = 3.0;
inline constexpr double spacing_mm = 0.3;
// The least width and height of a dragged-out shape, and a clicked shape's size (mm).
inline constexpr double least_shape_mm = 0.3;
inline constexpr double clicked_shape_mm = 10.0;
// Two points this close (mm) are the same point.
inline constexpr double same_point_mm = 1e-9;

// `p` at its own distance from `last`, turned to the nearest multiple of 15°.
geom::Pt angle_locked(geom::Pt last, geom::Pt p);

// A point at `p` is too close to `last` to be placed after it: within (not beyond) the
// smaller of 3 points at `zoom` and 0.3 mm.
bool too_close(geom::Pt last, geom::Pt p, double zoom);

// The two corners of a Shape drag from `start` to `end`, in their drawn order: Shift
// makes it square (each side the longer one, signs kept), Alt draws it from its centre.
struct ShapeBox {
  geom::Pt a;
  geom::Pt b;
  friend bool operator==(const ShapeBox&, const ShapeBox&) = default;
};
ShapeBox shape_box(geom::Pt start, geom::Pt end, bool shift, bool alt);

// The Satin tool's width for new columns (mm).
double satin_default_width(const App& app);

// What a click over a region would make, by tool: "Satin", "Run round its outline",
// "Run along its middle", "Fill" or "Fill, 2 holes".
std::string stitch_kind(Tool tool, bool round_outline, bool ignore_holes, std::size_t holes);
// The hover's words: "Fill, 12.0 × 8.0 mm, 2 holes · Red" or "Satin, 3.0 × 20.0 mm · Red".
std::string stitch_label(std::string_view kind, production::Units units, double width, double height,
                         std::string_view swatch);
// Keeps `app.hovered` for the pointer at `at` (mm; none off the canvas): built when
// the pointer enters a region, kept inside it, cleared when click-to-stitch cannot run.
void update_stitch_hover(App& app, std::optional<geom::Pt> at);

// One frame of each creation tool; each answers the cursor to show over the canvas.
Cursor drawing_input(App& app, const CanvasInput& input, const View& view);
Cursor shape_input(App& app, const CanvasInput& input, const View& view);
Cursor text_input(App& app, const CanvasInput& input, const View& view);

}  // namespace canvas
// Where a new draft point goes and whether it snapped to a point: Shift locks the
// direction from the last point to 15° steps at the pointer's distance; otherwise
// snapping, where a curve point takes points but never guides or the grid.
std::pair<geom::Pt, bool> placed_point(const App& app, geom::Pt p, float zoom, bool curve);
// A click at `p` closes the draft: more than two points, not continuing a line, a
// closable tool, and `p` on the first point.
bool closes_draft(const App& app, geom::Pt p);

}  // namespace tavelo::app
