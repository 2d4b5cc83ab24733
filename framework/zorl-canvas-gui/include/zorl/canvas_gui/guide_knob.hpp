// The small readers behind a ruler guide's knob: how the knob is described to assistive
// technology and automation, which of this frame's keys move or remove the guide while
// the knob has the focus, and whether a drag of it goes on.
#pragma once

#include <string>

#include "zorl/gui/geometry.hpp"
#include "zorl/gui/id.hpp"

namespace zorl::gui {
class Context;
}

namespace zorl::canvas_gui {

// Publishes the knob as an enabled slider whose value is the guide's place in
// millimetres and whose label is its spoken name; horizontal for a guide that runs down
// the canvas (it marks an x), vertical for one that runs across.
void describe_guide_knob(gui::Context& ctx, gui::WidgetId id, const gui::Rect& rect, double at_mm, std::string name,
                         bool runs_down);

// This frame's key presses for a focused knob; all clear while it has no focus. The knob
// senses drags only: a widget that senses clicks gets Enter as its click instead.
struct GuideKeys {
  bool decrease = false;  // Left for a guide that runs down, Up for one that runs across
  bool increase = false;  // Right, respectively Down
  bool shift = false;     // Shift held: a bigger step
  bool remove = false;    // Delete or Backspace
  bool enter = false;
  friend bool operator==(const GuideKeys&, const GuideKeys&) = default;
};
GuideKeys guide_keys(const gui::Context& ctx, gui::WidgetId id, bool runs_down);

// Whether the primary button is still down, so a drag of the guide goes on.
bool guide_drag_held(const gui::Context& ctx);

}  // namespace zorl::canvas_gui
