// The window's layout: five edge panels and the canvas, each a framed container of the
// framework with its own size and margins, shown in a fixed order so that the strips
// they take stay the same from frame to frame.
#pragma once

#include <functional>

#include "zorl/gui/geometry.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app::shell {

// What runs inside each panel; an empty function leaves the panel empty.
struct PanelContents {
  std::function<void(zorl::gui::Region&)> title, options, timeline, rail, order, props, canvas;
};

// Where the panels were drawn this frame.
struct PanelsShown {
  zorl::gui::Rect title = zorl::gui::nothing_rect();
  zorl::gui::Rect options = zorl::gui::nothing_rect();
  zorl::gui::Rect timeline = zorl::gui::nothing_rect();
  zorl::gui::Rect canvas = zorl::gui::nothing_rect();
  float order_width = 0;
  float props_width = 0;
};

// The ids of the panels, as the toolkit keeps their state ("order" and "props" their widths).
zorl::gui::WidgetId panel_id(const char* name);

// The width inside the rail's frame: a roomy rail button and 3 points either side.
inline constexpr float rail_content_width = 52.0f;

// Shows "title" (34 points high), "options", "timeline" (their contents, at least 20
// high), "rail" (its content `rail_content_width` wide), "order" and "props" (resizable,
// within their widths) and the canvas, in the layout mode published for this frame.
// With `reset_widths` the remembered widths of "order" and "props" are forgotten first.
PanelsShown show_panels(zorl::gui::Region& root, const PanelContents& contents, bool reset_widths);

}  // namespace tavelo::app::shell
