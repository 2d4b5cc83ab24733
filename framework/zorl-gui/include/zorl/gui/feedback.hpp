// Tooltips after the style's rest delay, eased animation of flags and values, and the
// payload a drag carries.
#pragma once

#include <string_view>

#include "zorl/gui/context.hpp"

namespace zorl::gui {

// Shows the text in the tooltip layer near the pointer once the widget has been hovered
// for the style's tooltip delay (with the pointer still, unless the style lets it move);
// asks for a repaint when the rest of the delay is over. Answers whether it showed.
bool tooltip(Region& region, const Response& response, std::string_view text);

// The cubic ease-out 1 − (1 − t)³ of t held to 0…1.
float ease_out_cubic(float t);
// 0 to 1 as `on` turns true, 1 to 0 as it turns false, over the style's animation time;
// a first call starts where `on` says. Repaints until it settles.
float animate_bool(Context& ctx, WidgetId id, bool on);
// Moves toward `target` from where it was when the target changed, over `duration`
// seconds; a first call starts at the target.
float animate_value(Context& ctx, WidgetId id, float target, float duration);

}  // namespace zorl::gui
