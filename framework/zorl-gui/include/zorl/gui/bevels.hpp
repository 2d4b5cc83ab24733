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
