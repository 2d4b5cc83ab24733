// Tooltips after the style's rest delay, eased animation of flags and values, and the
// payload a drag carries.
#pragma once

#include <functional>
#include <string_view>

#include "zorl/gui/context.hpp"

namespace zorl::gui {

// Shows the text in the tooltip layer near the pointer once the widget has been hovered
// for the style's tooltip delay (with the pointer still, unless the style lets it move);
// asks for a repaint when the rest of the delay is over. Answers whether it showed.
bool tooltip(Region& region, const Response& response, std::string_view text);

// Seconds after a tooltip was last shown in which another widget's shows at once.
inline constexpr double tooltip_grace = 0.2;

// Whether the widget's tooltip is due this frame: hovered for the style's tooltip delay
// (with the pointer still, unless the style lets it move), or at once within the grace
// after another tooltip showed. Asks for a repaint when the rest of the delay is over.
// Enabled or not, a hovered widget counts: callers decide whom a tooltip is for.
bool tooltip_due(Region& region, const Response& response);
// Shows `contents` in the widget's tooltip area near the pointer, on the tooltip layer,
// and notes the time for the grace. Answers the rect the contents placed.
Rect show_tooltip(Region& region, const Response& response, const std::function<void(Region&)>& contents);

// The cubic ease-out 1 − (1 − t)³ of t held to 0…1.
float ease_out_cubic(float t);
// 0 to 1 as `on` turns true, 1 to 0 as it turns false, over the style's animation time;
// a first call starts where `on` says. Repaints until it settles.
float animate_bool(Context& ctx, WidgetId id, bool on);
// Moves toward `target` from where it was when the target changed, over `duration`
// seconds; a first call starts at the target.
float animate_value(Context& ctx, WidgetId id, float target, float duration);

}  // namespace zorl::gui
