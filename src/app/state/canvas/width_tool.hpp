// The width tool's pointer handling: the stops of one centre-line satin's width profile
// added, dragged along the centre line or across it, picked and removed, and the width
// brush painted over satins. The profile arithmetic is the satin operations'; this is
// only what the pointer means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/canvas_view.hpp"
#include "base/ids.hpp"
#include "design/object.hpp"

namespace tavelo::app {
class App;

namespace canvas {

// Width knobs are in reach up to 8 points away, inclusive.
inline constexpr double knob_points = 8.0;

enum class GrabKind : std::uint8_t { None, Width, Position };
struct StopGrab {
  std::size_t index = 0;
  GrabKind kind = GrabKind::None;
  friend bool operator==(const StopGrab&, const StopGrab&) = default;
};

// The stops mode edits this object: a Satin-style path without the faux-merrow look.
bool stops_target(const design::EmbObject& object);
// The brush takes Satin-style paths without the faux-merrow look, and columns.
bool brush_accepts(const design::EmbObject& object);

// The knob of `target`'s stops under the screen point: for each stop its two edge knobs,
// then its centre knob; the nearest in reach wins, an earlier one keeps a tie.
StopGrab stop_grab(const design::EmbObject& target, ScreenPt at, const View& view);

// One frame of the tool on the front document; answers the cursor to show.
Cursor width_tool_input(App& app, const CanvasInput& input, const View& view, double tolerance);

}  // namespace canvas
}  // namespace tavelo::app
