// The separator between groups of pill buttons over the canvas. It takes space in the
// row it is drawn in, which is why it lives with the screens and not the canvas core.
#pragma once

namespace zorl::gui {
class Region;
}

namespace tavelo::app::shell::canvas {

// The space a separator takes in its row.
inline constexpr float sep_width = 9.0f;
inline constexpr float sep_height = 22.0f;

// Takes 9 by 22 points in the current row and draws a 1-point vertical line in the
// theme's "border" through their middle, top to bottom.
void sep(zorl::gui::Region& area);

}  // namespace tavelo::app::shell::canvas
