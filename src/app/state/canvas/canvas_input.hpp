// One frame's pointer facts over the canvas as one plain record, so the pointer tools'
// rules read the same thing whether a person, a script or a test drives the canvas. The
// shell fills it from its canvas widget each frame; tests build it by hand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/core/canvas_view.hpp"
#include "app/state/core/host.hpp"

namespace tavelo::app {
namespace canvas {

// What one button did this frame. A click is a release that ended no drag.
struct ButtonFacts {
  bool down = false;            // held now
  bool pressed = false;         // went down this frame
  bool released = false;        // came up this frame
  bool clicked = false;         // came up this frame without having dragged
  bool double_clicked = false;  // a click that ends a double-click (with `clicked`)
  bool drag_started = false;    // moved far enough since its press to count as a drag
  bool dragged = false;         // a drag of this button is under way (also its first frame)
  bool drag_stopped = false;    // the drag ended with this frame's release
  friend bool operator==(const ButtonFacts&, const ButtonFacts&) = default;
};

struct CanvasInput {
  bool hovered = false;                 // the pointer is over the canvas and nothing covers it
  std::optional<ScreenPt> pointer;      // none when the pointer is outside the window
  std::optional<ScreenPt> press_origin; // where the current press began
  std::array<ButtonFacts, 3> buttons{};  // primary, secondary, middle
  std::uint8_t modifiers = 0;           // `modifier::` bits held this frame
  double time = 0.0;                    // the frame clock, seconds
  bool focused = false;                 // the canvas has keyboard focus

  const ButtonFacts& primary() const { return buttons[0]; }
  const ButtonFacts& secondary() const { return buttons[1]; }
  const ButtonFacts& middle() const { return buttons[2]; }
  bool shift() const { return (modifiers & modifier::shift) != 0; }
  bool alt() const { return (modifiers & modifier::alt) != 0; }
  // The command modifier (Ctrl), which suspends snapping while held.
  bool command() const { return (modifiers & (modifier::command | modifier::ctrl)) != 0; }
  friend bool operator==(const CanvasInput&, const CanvasInput&) = default;
};

// The pointer shapes the tools ask the shell to show. `OpenHand` and `Grab` are one
// shape (the hand); `Alias` is the copy-arrow an Alt-drag duplicate shows.
enum class Cursor : std::uint8_t {
  Default, Crosshair, ResizeLeftRight, OpenHand, Grab, Grabbing,
  Text, PointingHand, Move, NotAllowed, ResizeUpDown, ResizeNwSe, ResizeNeSw, Alias, Progress,
};

// How a control over the canvas senses the pointer: a knob (clicks and drags, Tab
// reaches it and it keeps the arrow keys), a band (drags; Tab reaches it), a line (clicks
// and drags, no keyboard, not published) or a label (no sense; published with its name).
enum class KnobSense : std::uint8_t { Knob, Band, Line, Label };

// A small focusable control over the canvas (a knob, a grip): a square the person can
// press, drag and reach with Tab, named for assistive tools and scripts.
struct KnobRequest {
  std::string_view id;      // the control's id text ("offset knob", "stitch-direction" ...)
  std::int64_t index = 0;   // told apart from its siblings by this (a grip's ±1, a guide's index)
  ScreenPt centre;
  float size = 20.0f;       // the square's side, points
  std::string_view name;    // its accessible name
  std::optional<std::string> value;  // its accessible value
  // A control that is not a square: this rect instead of `size` about `centre`.
  std::optional<Rect> area;
  KnobSense sense = KnobSense::Knob;
};

// What a knob did this frame.
struct KnobInput {
  WidgetId id = 0;
  bool hovered = false;
  bool pressed = false;
  bool clicked = false;
  bool drag_started = false;
  bool dragged = false;
  bool drag_stopped = false;
  bool double_clicked = false;
  bool focused = false;            // it holds the keyboard (and keeps the arrows)
  std::optional<ScreenPt> pointer;  // none when the pointer is outside the window
  // Keys pressed this frame while it held the keyboard.
  bool left = false, right = false, up = false, down = false;
  bool delete_key = false;  // Delete or Backspace
  bool enter = false;
  std::uint8_t modifiers = 0;
  bool shift() const { return (modifiers & modifier::shift) != 0; }
  friend bool operator==(const KnobInput&, const KnobInput&) = default;
};

}  // namespace canvas
}  // namespace tavelo::app
