// The stitch direction on the canvas: the Angle tool's line (a fill's angle, a satin's
// rung, a fill's angle line) and the diamond handle's two grips, turned by the pointer
// or the arrow keys. Rules over the state and one frame's input; the canvas paints.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/canvas_view.hpp"
#include "base/ids.hpp"
#include "design/object.hpp"
#include "design/shape.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
class App;
namespace canvas {

inline constexpr std::string_view direction_line_untargeted =
    "Start the line on a fill or a satin, or select fills first. Contours follow their outline.";
inline constexpr std::string_view rung_missed = "Drag the line right across the column, from one edge past the other";
inline constexpr std::string_view rung_set_on_column = "Stitch angle set there: the stitches turn to meet it";
inline constexpr std::string_view rung_set_on_new_column =
    "Made a satin between two edges so its stitches can turn, and set the angle there";
inline constexpr std::string_view angle_line_added =
    "Angle line added: the fill turns between its lines (Shift+D shows them)";
inline constexpr std::string_view angle_line_refused =
    "Only a filled shape can turn between angle lines: drag them across it";

// A line shorter than this on screen (points) changes nothing.
inline constexpr double direction_line_points = 6.0;
// The grips stand this far from the handle's centre; their squares are this wide.
inline constexpr float grip_reach = 46.0f;
inline constexpr float grip_size = 24.0f;
// While the handle turns, stitches regenerate at most this often (seconds of the frame clock).
inline constexpr double direction_regen_interval = 0.06;

// What the Angle tool can turn: no hand-edited stitches, not hand-placed stitches, a
// satin (Zigzag, Satin) or a fill whose rows run one way (Tatami, SatinFill, Motif,
// Guided without its guide curve).
bool directional(const design::EmbObject& object);
// Zigzag or Satin.
bool satin_like(const design::EmbObject& object);

// The line's end with Shift: as long as the pointer's, its direction rounded to 15°.
geom::Pt line_end(geom::Pt start, geom::Pt pointer, bool shift);

// Where the line, lengthened by half its length at each end, crosses each rail (the first
// of the rail's segments, in order, that it crosses):
// (left rail point, right rail point); none when it misses either.
std::optional<design::Rung> rung_from_line(const design::Column& rails, geom::Pt start, geom::Pt end);
// Puts the rung into the column: over the first rung with an end within 1.0 mm of the
// new one's (first to first, second to second), else before the first rung farther
// along the left rail, else at the end. Answers its index.
std::size_t place_rung(design::Column& column, const design::Rung& rung);

// One frame of the Angle tool; answers the cursor.
Cursor direction_tool_input(App& app, const CanvasInput& input, const View& view, double tolerance);

// ---- the handle ----

// The handle as it shows this frame: its targets, centre (mm), the first target's angle
// and whether the targets disagree (never while it is being turned).
struct DirectionHandleState {
  std::vector<ObjectId> targets;
  geom::Pt centre;
  double angle = 0.0;
  bool mixed = false;
};
// Shown in the Select and Angle tools with no entry/exit pick pending and the sew-out
// view off, over the direction targets (the drag's while it turns) with outline boxes.
std::optional<DirectionHandleState> direction_handle_state(const App& app);

// The screen centre of the grip (+1 ahead along the stitch direction, −1 behind).
ScreenPt grip_centre(const View& view, geom::Pt centre, double angle, int grip);
// The angle the grip turned to by a pointer at `pointer` (screen), rounded to a degree
// or with Shift to 15°, into (−180, 180]; none within 4 points of the centre.
std::optional<double> grip_angle(ScreenPt centre, ScreenPt pointer, int grip, bool shift);

// "Stitch direction 30°: drag to turn …" or with "mixed".
std::string direction_hint(const DirectionHandleState& handle);

// What one grip did this frame, applied to the state; answers the cursor it asks for
// (none when the pointer is elsewhere) and whether another frame is wanted soon.
struct GripEffect {
  std::optional<Cursor> cursor;
  std::optional<double> repaint_after;
};
GripEffect direction_grip_input(App& app, const DirectionHandleState& handle, int grip, const KnobInput& knob,
                                const View& view, double time);

// A handle drag still held when no pointer button is down is finished.
void finish_direction_without_button(App& app, const CanvasInput& input);

}  // namespace canvas
// The Angle tool's edits until the shape tools have their own: where a line dragged
// across a column crosses its rails (lengthened by half at each end), and a line the
// fill's rows turn between; false when the object is not a filled shape.
std::optional<design::Rung> rung_from_line(const design::Column& rails, geom::Pt start, geom::Pt end);
bool fill_angle_line(App& app, ObjectId id, geom::Pt start, geom::Pt end);

}  // namespace tavelo::app
