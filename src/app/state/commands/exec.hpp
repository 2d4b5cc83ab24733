// The command executor: one menu action performed on the window's state.
#pragma once

#include "app/state/core/menu_action.hpp"

namespace tavelo::app {

class App;

// Performs one menu action (menu_action.hpp) on the front document and the window's
// state. Never fails: what a person or an agent must learn of is a toast, a sheet
// that opens or a change of state; an unmet precondition does nothing.
void exec(App& app, const MenuAction& action);

}  // namespace tavelo::app
