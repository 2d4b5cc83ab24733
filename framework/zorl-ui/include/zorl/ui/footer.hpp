// Dialog footers: the band along a dialog panel's bottom edge with the dialog's buttons,
// the window keyboard rule (Escape is Cancel, Enter is OK) and the footers' keyboard
// order. Footers lay their buttons out from the right
// edge inwards, so the order they are drawn in is not the order a person reads them in;
// `tabs_in_reading_order` makes Tab and Shift+Tab walk a footer's controls left to right
// by their place on screen. A key has to be answered before this frame's controls exist,
// so each footer keeps the order it found in its last frame and answers with that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::panel {

using gui::Rect;

// The footer button pressed in a frame. The values are fixed: callers keep and compare them.
enum class Action : std::uint8_t { None = 0, Ok = 1, Cancel = 2, Apply = 3 };

// The window keyboard rule: Escape this frame → Cancel; else Enter without modifiers, OK
// enabled, no widget focused → Ok; else None. A widget that gave the focus up earlier in
// the frame (a text edit that Enter ends) counts as focused: that Enter was its own.
Action keyboard(gui::Context& ctx, bool ok_enabled);

// The extras of `footer_with_left`.
struct FooterOptions {
  std::optional<std::string_view> third;  // the third button's label (Apply); none: no third button
  std::optional<std::string_view> note;   // a dim note in the left part
  bool danger = false;                    // the primary button takes the danger style
  bool third_disabled = false;            // the third button is drawn but does not respond
  bool third_on_left = false;             // the third button sits at the footer's left end
};

// Draws the footer band at the layout cursor and answers its inner rectangle.
Rect footer_band(Region& ui);
// The side padding of a footer button whose label is `text_width` wide: a primary button's
// label and padding span at least 72 points (16 a side at least), a plain one gets 12; a
// width that cannot be measured gives the least padding.
float action_padding(const theme::Tokens& tokens, bool primary, float text_width);
// One footer button, published under the action's control name.
Response action_button(Region& ui, std::string_view label, Action action, bool primary, bool danger, bool enabled);
// A sheet's footer: the band, with `footer` run in it laid out from the right.
void sheet_footer_ui(Region& ui, const std::function<void(Region&)>& footer);
// The footer with OK, an optional third button and Cancel on the right, and the caller's
// `left` content at the left; answers the action of this frame.
Action footer_with_left(Region& ui, std::string_view ok, std::string_view cancel, bool ok_enabled,
                        const FooterOptions& options, const std::function<void(Region&)>& left);

// A footer's order of the last frame it was drawn, kept in the toolkit's temporary memory.
struct FooterTabs {
  // The footer's enabled, focusable controls in the order they were drawn.
  std::vector<WidgetId> drawn_order;
  // The same by the left edge of their rect, ascending; equal edges keep the drawn order.
  std::vector<WidgetId> reading_order;
  // Nothing else on the footer's layer could take the focus: Tab wraps inside the footer.
  bool whole_layer = false;
  friend bool operator==(const FooterTabs&, const FooterTabs&) = default;
};

// The footer's record id: the id the region gives its next unnamed widget, salted.
WidgetId footer_tabs_id(const Region& ui);

// The ids sorted by their rect's left edge under a total order of floats (-0 before +0,
// NaNs at the ends), stably.
std::vector<WidgetId> reading_order(std::span<const std::pair<WidgetId, Rect>> stops);

// Tab: a press with no modifier at all. Shift+Tab: Shift held, neither Alt nor Ctrl
// (the command modifier).
struct TabKeys {
  bool forward = false;
  bool backward = false;
  friend bool operator==(const TabKeys&, const TabKeys&) = default;
};
TabKeys tab_keys(std::span<const gui::event::Key> presses);

namespace footer_detail {
// What one footer call carries from before its content to after it.
struct Pass {
  WidgetId key;
  gui::LayerId layer;
  bool active = false;
  bool forward = false;  // the direction of the footer's own move, when it made one
  std::optional<std::vector<WidgetId>> candidates;
  std::size_t before = 0;  // widgets on the layer before the content
};
Pass before_contents(Region& ui);
void after_contents(Region& ui, const Pass& pass);
}  // namespace footer_detail

// Draws the footer's contents with `add_contents(ui)` and gives its controls their order
// in reading order; answers what the contents answered. Once a frame per footer shown.
template <class F>
decltype(auto) tabs_in_reading_order(Region& ui, F&& add_contents) {
  const footer_detail::Pass pass = footer_detail::before_contents(ui);
  if constexpr (std::is_void_v<std::invoke_result_t<F&, Region&>>) {
    add_contents(ui);
    footer_detail::after_contents(ui, pass);
  } else {
    auto result = add_contents(ui);
    footer_detail::after_contents(ui, pass);
    return result;
  }
}

}  // namespace zorl::ui::panel
