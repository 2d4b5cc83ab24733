// The card in the middle of an empty hoop: how to begin, and the four ways in (import
// artwork, draw a fill, add text, open the samples).
#pragma once

#include "app/state/core/app.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app::shell {

void empty_state(zorl::gui::Region& ui, App& app);

}  // namespace tavelo::app::shell
