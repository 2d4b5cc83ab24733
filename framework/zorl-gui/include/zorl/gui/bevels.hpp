// The theme's bevels painted from a widget's response: held, focused and the
// activation keys come from the frame.
#pragma once

#include "zorl/gui/region.hpp"
#include "zorl/theme/bevel.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::gui {

// What a bevel needs of the widget this frame.
theme::WidgetState widget_state(const Context& ctx, const Response& response);
void button_bevel(Region& region, const theme::Tokens& tokens, const Response& response, bool pressed);
void input_bevel(Region& region, const theme::Tokens& tokens, const Response& response);

}  // namespace zorl::gui

#include "zorl/theme/tab_accent.hpp"

namespace zorl::gui {

// The tab accent of what is drawn now: the one stored under "zorl_tab_accent", else the
// accent ramp's of the tokens in force.
theme::TabAccent tab_accent_current(const Context& ctx);
// The accent of the ramp stored under "zorl_focus_ramp", else the current tab accent's.
theme::Color number_accent_color(const Context& ctx);
// A number field's focus outline in that colour: only with "zorl_tool_accent" true, the
// field focused and the colour not the tokens' accent.
void number_focus(Region& region, const Response& response);

}  // namespace zorl::gui
