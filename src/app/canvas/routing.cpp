// The pointer's routing on the canvas: once per frame, after the previews, the modifier
// snapshot, the hover the overlay paints, the two pick modes that come before any tool,
// and then the active tool's handler.
#include <optional>

#include "app/canvas/layers.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/creation_rules.hpp"
#include "app/state/canvas/hit_snap.hpp"
#include "app/state/canvas/routing_rules.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/canvas/array_copies.hpp"
#include "app/state/canvas/canvas_rules.hpp"
#include "app/state/canvas/outline_lines.hpp"
#include "app/state/canvas/width_tool.hpp"

namespace tavelo::app::canvas {

void route_pointer(const LayerFrame& f) {
  App& app = f.app;
  Doc& d = app.front;
  const CanvasInput& in = f.input;
  const View& view = f.view;

  // 1-2. A fresh hint and the modifiers every handler, `placed_point` and snapping read.
  app.canvas_hint.reset();
  app.modifiers = App::Modifiers{in.shift(), in.alt(), in.command()};
  canvas_state(app).free_move = app.modifiers.command;

  // 3. The pointer over the canvas, in mm. The canvas layer has no transform of its own.
  const std::optional<ScreenPt> hover = in.hovered && in.pointer ? in.pointer : std::nullopt;
  const std::optional<geom::Pt> hover_mm = hover ? std::optional<geom::Pt>(view.w(*hover)) : std::nullopt;
  const std::optional<geom::Pt> pointer_mm =
      in.pointer ? std::optional<geom::Pt>(view.w(*in.pointer)) : std::nullopt;
  const double tolerance = pick_points / view.zoom;
  const auto show = [&](Cursor c) {
    if (hover) f.surface.set_cursor(c);
  };

  // 4. Navigation owns the pointer: nobody acts, the hover stays as it was.
  if (canvas_state(app).nav_flags.pointer_taken) return;

  // 5. The entry or exit pick takes the click at its snapped place.
  if (d.point_pick) {
    show(Cursor::Crosshair);
    if (in.primary().clicked && pointer_mm) set_picked_point(app, *pointer_mm, view.zoom_f32);
    return;
  }

  // 6. What the overlay highlights.
  update_hover(app, hover_mm, tolerance, [&](geom::Pt p, double t) { return copy_at(app, p, t); });

  // 7. Taking settings from the object clicked, hit or miss.
  if (app.taking_settings) {
    show(Cursor::PointingHand);
    if (in.primary().clicked && pointer_mm) take_settings_at(app, *pointer_mm, tolerance);
    return;
  }

  // 8. The active tool.
  switch (app.tool) {
    case Tool::Select: select_input(f, tolerance, app.modifiers.shift); break;
    case Tool::Points: points_input(f, tolerance); break;
    case Tool::Stitches: stitches_input(f, tolerance, app.modifiers.shift); break;
    case Tool::Run:
    case Tool::Fill: show(drawing_input(app, in, view)); break;
    case Tool::Satin:
      show(d.satin_outline ? outline_lines_input(app, in, view) : drawing_input(app, in, view));
      break;
    case Tool::Width: show(width_tool_input(app, in, view, tolerance)); break;
    case Tool::Shape: show(shape_input(app, in, view)); break;
    case Tool::Text: show(text_input(app, in, view)); break;
    case Tool::Angle: direction_tool_input(f, tolerance); break;
    case Tool::Measure: measure_input(f); break;
    case Tool::Pan: break;
  }
}

}  // namespace tavelo::app::canvas
