// The options bar above the canvas: the active tool's title, its settings and the fields
// of the tools that edit the selection, in one wrapping row.
#include <algorithm>

#include "app/panels/panels.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;

void options_bar(gui::Region& ui, App& app) {
  const bool inches = app.library.units == production::Units::Inches;
  // The row's items are centred in a band one bar high, not in the panel's whole height.
  const gui::Rect free = ui.available();
  auto row_region = ui.child_at({free.min, {free.max.x, free.min.y + 26.0f}}, gui::Layout::wrapping().centred());
  gui::Region& row = *row_region;
  {
    switch (app.tool) {
      case Tool::Select:
        if (!app.front.selection.empty()) geometry_fields(row, app, inches);
        break;
      case Tool::Points: node_fields(row, app, inches); break;
      case Tool::Stitches: stitches_section(row, app, inches); break;
      case Tool::Width: width_section(row, app, inches); break;
      case Tool::Angle: direction_fields(row, app, inches); break;
      default: break;
    }
  }
  const gui::Rect used = row.used_rect();
  ui.allocate({free.width(), std::max(26.0f, used.height())}, gui::Sense::hover());
}

void area_style_picker(gui::Region&, App&) {}

}  // namespace tavelo::app::panels
