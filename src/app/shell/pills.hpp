// The two pills in the canvas's bottom corners: the zoom pill (zoom out, the percentage
// that resets to 100 %, zoom in, the fits and the previous view) and the view pill (eight
// stitch-display toggles, or one "View" button with their menu when the canvas is narrow).
#pragma once

#include "app/state/core/app.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app::shell {

void zoom_pill(zorl::gui::Region& ui, App& app);
// `compact` folds the eight toggles into the "View" menu.
void view_pill(zorl::gui::Region& ui, App& app, bool compact);

}  // namespace tavelo::app::shell
