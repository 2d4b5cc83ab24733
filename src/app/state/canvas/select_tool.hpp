// The Select tool's pointer handling: clicks and rubber bands that select, the selection
// moved (a copy of it with Alt), scaled by its eight box handles and turned by its knob,
// the one selected object's entry and exit pins dragged, and a double click that opens
// an object in the Points tool. The box's geometry and the factors are pure functions,
// so the reaches and limits the person feels are tested on plain values.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/canvas_view.hpp"
#include "app/state/core/host.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
class App;

namespace canvas {

// Screen reaches, in points. A press reaches one point further than the hover that
// announces it, so a pointer that showed the rotate hint never misses the knob because
// the hand shook while pressing.
inline constexpr double knob_hover_points = 10.0;
inline constexpr double knob_press_points = 11.0;
inline constexpr double box_handle_hover_points = 8.0;
inline constexpr double box_handle_press_points = 9.0;
inline constexpr float box_margin_points = 4.0f;   // the box stands this far off the selection
inline constexpr float knob_rise_points = 26.0f;   // the knob above the box's top middle
// A grown box narrower or lower than this has its handles' reaches crowding the selection
// itself: there a press on the selection moves it, and the handles are reached from
// outside it.
inline constexpr float crowded_box_points = 36.0f;
// A scale factor never comes nearer to 0 than this, so a shrink never collapses the
// selection into a line that no later drag can grow back.
inline constexpr double least_scale = 0.02;

// One of the box's eight handles: the side it stands on in x and y (−1, 0, +1) and the
// pointer it shows.
struct BoxHandle {
  int sx = 0;
  int sy = 0;
  Cursor cursor = Cursor::Default;
};
// In the order they are tried: clockwise from the top left.
inline constexpr std::array<BoxHandle, 8> box_handles{{
    {-1, -1, Cursor::ResizeNwSe},
    {0, -1, Cursor::ResizeUpDown},
    {1, -1, Cursor::ResizeNeSw},
    {1, 0, Cursor::ResizeLeftRight},
    {1, 1, Cursor::ResizeNwSe},
    {0, 1, Cursor::ResizeUpDown},
    {-1, 1, Cursor::ResizeNeSw},
    {-1, 0, Cursor::ResizeLeftRight},
}};

inline constexpr std::string_view rotate_hint = "Rotate the shape: drag round. Shift snaps to 15°, Esc cancels.";
inline constexpr std::string_view reference_held = "A reference is held in place. Unlock it to move it.";

// The selection's box on the screen, grown by the margin; none for an empty selection
// or an empty box.
std::optional<Rect> selection_box(const geom::BBox& selection, const View& view);
// Where handle `h` (of `box_handles`) and the knob stand on the grown box.
ScreenPt handle_point(const Rect& box, const BoxHandle& h);
ScreenPt knob_point(const Rect& box);

enum class BoxPart : std::uint8_t { None, Knob, Handle, Inside };
struct BoxHit {
  BoxPart part = BoxPart::None;
  std::size_t handle = 0;  // into `box_handles`, for a handle
  friend bool operator==(const BoxHit&, const BoxHit&) = default;
};
// What of the grown box is under the point: the knob, then the first handle in reach,
// then the inside (edges included). On a crowded box the selection itself (the box less
// its margin) comes before the handles, as the inside. `press` takes the press reaches,
// else the hover ones.
BoxHit box_hit(const Rect& box, ScreenPt at, bool press);

// A scale drag's fixed point: the side opposite the handle (the middle for a middle
// handle's other axis), and the edge the handle moves; mm.
geom::Pt scale_anchor(const geom::BBox& box, int sx, int sy);
geom::Pt scale_edge(const geom::BBox& box, int sx, int sy);
// The factor held at least `least_scale` from 0, its sign kept (+0.02 for 0).
double held_factor(double f);
// The two factors of a scale drag with the pointer at `p`: a middle handle scales its
// own axis only; a corner scales the axes apart when `independent`, else by one factor
// (the pointer's projection on the box diagonal). Each held off 0.
geom::Pt scale_factors(geom::Pt anchor, geom::Pt edge, int sx, int sy, geom::Pt p, bool independent);
// A rotate drag's turn in radians from `start_angle` with the pointer at `p`; `snap`
// rounds it to a multiple of 15 degrees.
double rotation(geom::Pt centre, double start_angle, geom::Pt p, bool snap);

// What a rubber band adds to `selected`: the objects it wholly encloses that take part
// in picking (visible without a role, or a role not hidden), each with its whole group,
// without the ids already selected, in design order.
std::vector<ObjectId> band_pick(const design::Design& design, const geom::BBox& band,
                                std::span<const ObjectId> selected);

// One frame of the tool on the front document; answers the cursor to show. `tolerance`
// is the pick reach in mm.
Cursor select_tool_input(App& app, const CanvasInput& input, const View& view, double tolerance, bool shift);

}  // namespace canvas
}  // namespace tavelo::app
