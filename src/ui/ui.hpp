// The least of Tavelo's own widget kit the window needs so far: the style function and the
// theme catalogue the framework's look reads, and their registration at start.
#pragma once

#include "zorl/gui/style.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::ui::theme {

// Adjusts the toolkit's style from the design tokens: the framework's own adjustment,
// which Tavelo keeps as it is.
void style(zorl::gui::Style& style, const zorl::theme::Tokens& tokens);

}  // namespace tavelo::ui::theme

namespace tavelo::ui::kit::look {

// Tavelo's theme catalogue: the Classic pair (Tavelo Denim by night, Tavelo Chambray by
// day), the light and dark mode themes and the framework's shared themes. Made once and
// kept until the process ends.
const zorl::ui::look::Themes& themes();

// Hands the catalogue and the style function to the framework's look; the first
// registration of the process wins, so calling it again does nothing.
void register_hooks();

}  // namespace tavelo::ui::kit::look
