#include "app/state/canvas/bar_place.hpp"

#include <algorithm>

#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"

namespace tavelo::app {
namespace canvas {

BarPlace selection_bar_place(const BarFacts& f) {
  BarPlace out;
  if (!f.bar_on || !f.select_tool || !f.selected || f.dragging || f.sheet_open || f.sewout_held || f.picking ||
      f.box.is_empty() || f.canvas.is_empty()) {
    return out;
  }
  const float left = f.box.min_x - 4.0f;
  const float right = f.box.max_x + 4.0f;
  const float top = f.box.min_y - 4.0f;
  const float bottom = f.box.max_y + 4.0f;
  const float lift = f.direction_handle ? std::max(handle_reach - (bottom - top) * 0.5f, 0.0f) : 0.0f;

  // A canvas under 400 points keeps the centre 200 points from its left edge.
  const float low = f.canvas.min_x + 200.0f;
  const float high = std::max(low, f.canvas.max_x - 200.0f);
  float x = std::clamp((left + right) * 0.5f, low, high);
  // Where that would carry the bar over the panel beside the canvas (a canvas under 400
  // points, the window at its smallest), it gives way inwards; the left edge wins when
  // it cannot fit at all.
  if (f.width > 0.0f) {
    const float half = f.width * 0.5f;
    x = std::max(std::min(x, f.canvas.max_x - edge_room - half), f.canvas.min_x + edge_room + half);
  }

  const float gap = std::max(lift + 12.0f, 40.0f);
  const float limit = f.canvas.min_y + (f.rulers ? 18.0f : 0.0f);
  out.shown = true;
  out.lift = lift;
  if (top - gap - bar_height > limit) {
    out.above = true;
    out.at = {x, top - gap};
    out.pivot = {0.5f, 1.0f};
  } else {
    out.at = {x, bottom + 14.0f + lift};
    out.pivot = {0.5f, 0.0f};
  }
  return out;
}

BarFacts bar_facts(const App& app, const View& view) {
  const Doc& d = app.front;
  BarFacts f;
  f.bar_on = app.show_floating_bar;
  f.select_tool = app.tool == Tool::Select;
  f.selected = !d.selection.empty();
  f.dragging = d.drag.has_value();
  f.sheet_open = app.sheet != SheetKind::None;
  f.sewout_held = d.sewout.held;
  f.picking = d.point_pick.has_value();
  if (f.bar_on && f.select_tool && f.selected) {
    const geom::BBox box = selection_bbox(app);
    if (!box.is_empty()) f.box = view.rect(box);
    f.direction_handle = !direction_targets(app).empty();
  }
  f.canvas = app.canvas_rect;
  f.rulers = app.show_rulers;
  return f;
}

}  // namespace canvas
}  // namespace tavelo::app
