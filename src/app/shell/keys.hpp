// The shell's side of the keys: the presses and their collection live with the state
// (app/state/key_dispatch.hpp); the window's port answers the two key questions the
// state asks of the toolkit (a label's selected text, taking Enter presses).
#pragma once

#include "app/state/commands/key_dispatch.hpp"

namespace tavelo::app::shell::commands {

using app::commands::chord_of;
using app::commands::collect_presses;
using app::commands::Press;

}  // namespace tavelo::app::shell::commands
