/*
 * Publishes a guide's knob to the accessibility tree and folds the frame's key events and
 * primary-button state into plain values, keeping nothing between calls.
 */
#include "zorl/canvas_gui/guide_knob.hpp"

#include <array>
#include <charconv>
#include <variant>

#include "zorl/gui/access.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/input.hpp"

namespace zorl::canvas_gui {

void describe_guide_knob(gui::Context& ctx, gui::WidgetId id, const gui::Rect& rect, double at_mm, std::string name,
                         bool runs_down) {
  gui::AccessNode& node = ctx.publish_node(id, gui::Role::Slider);
  node.label = std::move(name);
  node.numeric_value = at_mm;
  std::array<char, 32> buf{};
  // to_chars ignores the locale and writes the shortest text that reads back exactly, so 12.5
  // gives "12.5 mm"; a failed conversion gives "0 mm".
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), at_mm);
  node.value = (ec == std::errc{} ? std::string(buf.data(), end) : std::string("0")) + " mm";
  node.orientation = runs_down ? gui::Orientation::Horizontal : gui::Orientation::Vertical;
  node.bounds = rect;
  node.disabled = false;
  node.focusable = true;
}

GuideKeys guide_keys(const gui::Context& ctx, gui::WidgetId id, bool runs_down) {
  GuideKeys keys;
  if (!ctx.has_focus(id)) return keys;
  const gui::Key less = runs_down ? gui::Key::Left : gui::Key::Up;
  const gui::Key more = runs_down ? gui::Key::Right : gui::Key::Down;
  for (const gui::InputEvent& e : ctx.events()) {
    const auto* k = std::get_if<gui::event::Key>(&e);
    // Releases are skipped. The flags below are or-ed, so several keys pressed in one frame all
    // register.
    if (k == nullptr || !k->pressed) continue;
    keys.decrease = keys.decrease || k->key == less;
    keys.increase = keys.increase || k->key == more;
    keys.remove = keys.remove || k->key == gui::Key::Delete || k->key == gui::Key::Backspace;
    keys.enter = keys.enter || k->key == gui::Key::Enter;
  }
  // Read from the current modifiers, not from an event, so Shift can be true while the other flags
  // are false.
  keys.shift = ctx.modifiers().shift;
  return keys;
}

bool guide_drag_held(const gui::Context& ctx) { return ctx.pointer_down(gui::PointerButton::Primary); }

}  // namespace zorl::canvas_gui
