// The Measure tool: a line dragged between two snapped points, which stays on the canvas
// after the button comes up; the marks draw it.
#include "app/canvas/layers.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/measure_rules.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app::canvas {

void measure_input(const LayerFrame& f) {
  App& app = f.app;
  Doc& d = app.front;
  if (f.input.hovered) f.surface.set_cursor(Cursor::Crosshair);
  // The snap doors read whether Ctrl suspends snapping this frame.
  canvas_state(app).free_move = f.input.command();
  const float zoom = f.view.zoom_f32;
  const ButtonFacts& primary = f.input.primary();
  if (primary.drag_started && primary.down && f.input.press_origin) {
    const geom::Pt origin = f.view.w(*f.input.press_origin);
    d.drag = Drag{Drag::Measure{measure_snap(app, origin.x, origin.y, zoom)}};
  }
  if (const auto* m = d.drag ? d.drag->as<Drag::Measure>() : nullptr; m && f.input.pointer) {
    const geom::Pt p = f.view.w(*f.input.pointer);
    const geom::Pt end = measure_end(m->start, measure_snap(app, p.x, p.y, zoom), f.input.shift());
    d.measure = std::pair{m->start, end};
  }
  if (primary.drag_stopped) d.drag.reset();
}

}  // namespace tavelo::app::canvas
