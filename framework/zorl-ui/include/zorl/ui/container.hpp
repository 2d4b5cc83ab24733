// Framed surfaces that float over the window: the layout mode the application
// publishes each frame and the popovers that controls open from a button (the colour
// well's picker, the anchor picker). A popover is open by its id in the toolkit's
// popup memory, toggled by clicks on its opener and closed by a press outside it.
// Everything here runs on the window's thread while a frame is drawn.
#pragma once

#include <functional>
#include <optional>

#include "zorl/gui/context.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::container {

using gui::Rect;

// Whether the window is laid out compactly (edge panels tiled, square) or with floating
// cards. Kept in the toolkit's temporary memory under "zorl_container_layout"; nothing
// stored reads as the regular mode.
struct LayoutMode {
  bool compact = false;
  static LayoutMode current(const gui::Context& ctx);
  static void publish(gui::Context& ctx, LayoutMode mode);
  friend bool operator==(const LayoutMode&, const LayoutMode&) = default;
};

// A popover prepared for one frame; `show` consumes it.
struct BackingPopup {
  WidgetId id;                 // the open state lives under it; a caller may replace it before show
  Rect anchor;                 // the opener's rectangle
  bool toggle = false;         // the opener was clicked this frame (synthesised/keyboard clicks too)
  std::optional<float> width;  // none: the container's own sizing
  bool compact = false;

  // While open: the popover frame on a layered surface below/next to the anchor,
  // "kit:popup" published with the popup region's rect, content run in
  // layout::scope_inner; answers the inner response, none while closed. A click outside
  // closes it; a click on the opener toggles it.
  std::optional<Response> show(Region& ui, const std::function<void(Region&)>& content);
};

struct Container {
  bool compact = false;
  // The preset popups use: the layout mode in force when it is built.
  static Container popover_preset(const gui::Context& ctx);
  // A popover below the opener, open under an id made from the opener's.
  BackingPopup popover(const Response& opener) const;
};

bool is_open(const gui::Context& ctx, WidgetId popup);
void close(gui::Context& ctx, WidgetId popup);

// ---- the pieces, over plain inputs ----

// The gap between the opener and its popover.
inline constexpr float popover_gap = 4;

// Where a popover of `size` goes: `gap` below the anchor, left edges aligned; above it
// when it does not fit below and fits above; moved left (never past the screen's left
// edge) when it would leave the screen on the right.
gui::Vec2 popover_position(const Rect& anchor, gui::Vec2 size, const Rect& screen, float gap);

}  // namespace zorl::ui::container
