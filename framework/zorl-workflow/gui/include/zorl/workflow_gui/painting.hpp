// Keeps a script-driven window painting while it is minimised or hidden, so a run goes on
// with nobody looking at it.
#pragma once

#include "zorl/gui/context.hpp"

namespace zorl::workflow {

// Once a script drives the run, asks the window to paint this frame even while hidden;
// otherwise nothing. Called once a frame.
void keep_painting(gui::Context& ctx);

}  // namespace zorl::workflow
