// The contents of the canvas's floating areas: the selection bar, the view and zoom
// pills and the empty-state card. The canvas places the areas; these fill them.
#pragma once

#include "app/canvas/frame.hpp"
#include "app/state/app.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app::shell {

// Draws one area's contents into its region; `compact` asks the view pill's narrow form.
void area_content(::tavelo::app::canvas::FloatArea area, zorl::gui::Region& ui, App& app, bool compact);

}  // namespace tavelo::app::shell
