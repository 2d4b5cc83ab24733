// Tavelo's own widget kit and look, as the window's screens include it: the icon set and
// the look's installation, the colour functions, the painted icons by style.
#pragma once

#include "ui/icons.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"

namespace tavelo::ui::kit::look {
// The registration under the name the window has always called it by.
using theme::register_hooks;
}  // namespace tavelo::ui::kit::look
