// Scroll areas: a view onto contents larger than it, vertical, horizontal or both. The
// wheel scrolls the innermost area under the pointer that can still move that way.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "zorl/gui/region.hpp"

namespace zorl::gui {

struct ScrollArea {
  bool vertical = true;
  bool horizontal = false;
  std::string_view id_salt = "zorl_scroll";
  // The view is as tall as last frame's contents up to this height; infinity fills
  // the height the region has left.
  float max_height = std::numeric_limits<float>::infinity();
  // Sets the offset for this frame.
  std::optional<Vec2> offset = std::nullopt;
};

struct ScrollOutput {
  WidgetId id;
  Rect view;          // the part of the screen the contents show in
  Vec2 offset;        // how far the contents are scrolled
  Vec2 content_size;  // what the contents took this frame
};

ScrollOutput scroll_area(Region& region, const ScrollArea& area, const std::function<void(Region&)>& contents);

// Inside a scroll area's contents: scrolls so that `rect` shows, placed at `align` (0 top
// or left, 0.5 centred, 1 bottom or right) on each axis given; from the next frame on.
// The toolkit snaps a target near an edge to that edge.
void scroll_to_rect(Context& ctx, const Rect& rect, std::optional<float> align_x, std::optional<float> align_y);

}  // namespace zorl::gui
