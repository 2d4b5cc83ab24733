// The pointer shapes GLFW 3.3 has no standard cursor for (the diagonal resizes, the
// hands, the all-way move, the alias arrow and the busy arrow), drawn as small RGBA
// images white with a black outline, so the window can make them with glfwCreateCursor.
#pragma once

#include <optional>
#include <vector>

#include "zorl/gui/context.hpp"

namespace zorl::gui {

struct CursorArt {
  int side = 0;  // the image is side × side pixels
  int hot_x = 0;
  int hot_y = 0;
  std::vector<unsigned char> rgba;  // side × side × 4, rows top down
};

// The drawn image for `icon`; none for the shapes GLFW has.
std::optional<CursorArt> cursor_art(CursorIcon icon);

}  // namespace zorl::gui
