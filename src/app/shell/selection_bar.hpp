// The bar of actions next to the selection: the thread swatch with its menu of the
// design's threads, Duplicate, Group or Ungroup, the point and stitch editors, Delete.
#pragma once

#include "app/state/core/app.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app::shell {

// The bar's contents in its area; its buttons run their command rows at once, so a
// command that changes the selection already shapes the rest of the bar.
void selection_bar(zorl::gui::Region& ui, App& app);

}  // namespace tavelo::app::shell
