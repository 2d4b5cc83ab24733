// A canvas's navigation on the toolkit: the wheel, the zoom modifier and pinches zoom or
// pan the camera, and middle, secondary or held-Space drags pan it. The step itself is a
// pure function of the frame's input; `navigate` only reads that input from the toolkit.
#pragma once

#include <optional>

#include "zorl/canvas/camera.hpp"
#include "zorl/canvas/navigation.hpp"
#include "zorl/gui/geometry.hpp"

namespace zorl::gui {
class Context;
class Region;
struct Response;
}  // namespace zorl::gui

namespace zorl::canvas_gui {

// Wheel zoom rates per point of plain and of command-modifier turning (the window host
// reports one notch as 50 points).
inline constexpr double plain_zoom_rate = 0.0018;
inline constexpr double command_zoom_rate = 0.005;

// The navigation input of one frame.
struct Frame {
  gui::Vec2 scroll;           // wheel turns without the command modifier, in points
  float pinch = 1;            // product of the frame's pinch zooms (none on this platform's toolkit)
  gui::Vec2 command_wheel;    // wheel turns with the command modifier, in points
  float command_zoom = 0;     // the same turns' vertical amount, as the zoom reads them
  bool space = false;         // Space held, and no text edit has the keyboard
};

// What the canvas passes each frame.
struct NavOptions {
  canvas::nav::Navigation navigation;
  bool pan_tool = false;        // the active tool pans with the primary button
  bool secondary_pans = true;   // a secondary-button drag pans
  bool zoom_enabled = true;     // wheel and pinch may zoom
};

struct NavOutcome {
  bool grabbed = false;  // navigation owns the pointer this frame: tools leave presses alone
  bool panning = false;  // a pan drag continues after this frame
  bool changed = false;  // the camera's zoom or pan moved
  friend bool operator==(const NavOutcome&, const NavOutcome&) = default;
};

// The canvas's response as the step reads it: a plain record, so the step is testable
// without a toolkit.
struct PanInput {
  gui::Rect rect;
  bool hovered = false;                 // the canvas is under the pointer and on top
  std::optional<gui::Vec2> hover_pos;   // where the pointer is, when known
  bool drag_started = false;            // a drag of the canvas starts this frame
  bool dragged = false;                 // the canvas is being dragged this frame
  bool drag_stopped = false;            // that drag ends this frame
  bool primary_down = false;
  bool secondary_down = false;
  bool middle_down = false;
  std::optional<gui::Vec2> press_pos;   // where the dragging button went down
  gui::Vec2 delta;                      // the pointer's movement this frame
};

enum class HandCursor : unsigned char { None, Open, Closed };

struct StepResult {
  NavOutcome outcome;
  HandCursor cursor = HandCursor::None;
  bool pan_flag = false;  // a pan drag is under way, kept for the next frame
};

// One frame of navigation: changes the camera in place and answers what the canvas and
// the pointer tools need, with the pan flag for the next frame.
StepResult step(const Frame& frame, const PanInput& input, canvas::Camera2d& camera, const NavOptions& options,
                bool pan_flag);

// The frame's navigation input from the toolkit's events.
Frame read_frame(const gui::Context& ctx);
// The step's reading of the canvas response, with drags of the middle and secondary
// buttons (which responses do not report) worked out from the buttons' states.
PanInput read_pan_input(const gui::Context& ctx, const gui::Response& response, bool pan_flag);

// Runs the step on the canvas `response` of `area`: reads the frame, keeps the pan flag
// in the toolkit's temporary memory under the canvas identity with "zorl_canvas_pan" and
// shows the open or closed hand.
NavOutcome navigate(gui::Region& area, const gui::Response& response, canvas::Camera2d& camera,
                    const NavOptions& options);

}  // namespace zorl::canvas_gui
