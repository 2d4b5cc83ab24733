// What the system's frame gives a window, for a window drawn without it: a drag area
// over the app bar that moves the window (a double click maximises), the minimise,
// maximise or restore and close buttons at the bar's right end, and invisible resize
// edges along the window's border. Each piece sends its window command through the
// context's window port at once and reports what it did.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "zorl/gui/context.hpp"
#include "zorl/gui/window_port.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::window_chrome {

using gui::Rect;
using gui::ResizeDirection;

// Who draws the title bar. Inset is the frame whose system buttons sit inside the app
// bar's left end (a Mac-style frame); Linux uses Custom and System.
enum class TitleBar : std::uint8_t { Inset = 0, Custom = 1, System = 2 };

// The room the app bar keeps free: for the system's own buttons (Inset) or the caption
// buttons (Custom).
struct KeptFree {
  float left = 0;
  float right = 0;
  friend bool operator==(const KeptFree&, const KeptFree&) = default;
};
KeptFree kept_free(TitleBar mode);

// The window's decorations for a mode: Custom turns them off, System on, Inset leaves
// them. Called once when the mode changes, not every frame.
void apply(TitleBar mode, gui::Context& ctx);

// A command to the platform window, by the toolkit's names.
struct WindowCommand {
  enum class Kind : std::uint8_t { Close, StartDrag, BeginResize, Minimized, Maximized, Decorations };
  Kind kind = Kind::Close;
  bool on = true;                                      // Minimized, Maximized, Decorations
  ResizeDirection direction = ResizeDirection::North;  // BeginResize
  friend bool operator==(const WindowCommand&, const WindowCommand&) = default;
};

// Carries the command out through the context's window port; nothing without one.
// Minimized off and Maximized off both restore the window.
void send(gui::Context& ctx, const WindowCommand& command);

// Whether the context's window is maximised now; false when no port tells.
bool is_maximized(const gui::Context& ctx);

// What a piece of the title bar did this frame.
struct WindowAction {
  enum class Kind : std::uint8_t { Minimize, ToggleMaximize, Close, StartDrag, Resize, TitleDoubleClick };
  Kind kind = Kind::Minimize;
  ResizeDirection direction = ResizeDirection::North;  // Resize only

  static WindowAction of(Kind kind) { return {kind, ResizeDirection::North}; }
  static WindowAction resize(ResizeDirection direction) { return {Kind::Resize, direction}; }

  // The window command that carries the action out; ToggleMaximize reads the window's
  // state now. TitleDoubleClick has none.
  std::optional<WindowCommand> command(const gui::Context& ctx) const;
  friend bool operator==(const WindowAction&, const WindowAction&) = default;
};

// Published under "window:drag"; a double click toggles maximise (Custom) or is only
// reported (Inset); a drag started with the primary button moves the window. Nothing
// under System. The app bar calls it with its whole rectangle before its contents.
std::optional<WindowAction> drag_area(Region& ui, const Rect& rect, TitleBar mode);

// The three buttons in the last 138 points of the rectangle, 46 each: "window:minimize",
// "window:maximize" (labelled "Restore" while maximised) and "window:close". Custom only.
std::optional<WindowAction> caption_buttons(Region& ui, const Rect& rect, TitleBar mode);

// One invisible zone along the window's border.
struct ResizeZone {
  Rect rect;
  ResizeDirection direction = ResizeDirection::North;
  gui::CursorIcon cursor = gui::CursorIcon::ResizeVertical;
  friend bool operator==(const ResizeZone&, const ResizeZone&) = default;
};
// The eight zones of a content rectangle, strips first (top, bottom, left, right, 5 deep),
// then the 10-point corner squares (top-left, top-right, bottom-left, bottom-right): a
// later zone lies above an earlier one.
std::array<ResizeZone, 8> resize_zones(const Rect& content);

// The zones over the whole window, each a foreground area of its own; a drag started on
// one resizes the window in its direction. Custom only, and not while maximised. The app
// bar calls it last.
std::optional<WindowAction> resize_edges(gui::Context& ctx, TitleBar mode);

}  // namespace zorl::ui::window_chrome
