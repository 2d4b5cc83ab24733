// The stitch direction tool and its handle.
#include <array>
#include <string>

#include "app/canvas/layers.hpp"
#include "app/canvas/paint.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/direction_rules.hpp"
#include "app/state/canvas/points_rules.hpp"
#include "app/state/documents/edit_ops.hpp"

namespace tavelo::app::canvas {

void direction_tool_input(const LayerFrame& f, double tolerance) {
  f.surface.set_cursor(direction_tool_input(f.app, f.input, f.view, tolerance));
}

void direction_handle(const LayerFrame& f) {
  App& app = f.app;
  // The handle runs first of the canvas's knobs: the list starts afresh each frame.
  canvas_state(app).canvas_knobs.clear();
  const auto shown = direction_handle_state(app);
  if (!shown) {
    // The targets went (deleted, or their boxes emptied): the turn ends where it is.
    if (app.front.drag && app.front.drag->as<Drag::Direction>() != nullptr) finish_direction_drag(app);
    return;
  }
  const std::string value = angle_text(shown->angle) + "\u00b0";
  bool active = false;
  bool dragging = false;
  bool shift = false;
  for (const int grip : {1, -1}) {
    const ScreenPt at = grip_centre(f.view, shown->centre, shown->angle, grip);
    const KnobInput k = f.surface.knob(KnobRequest{"stitch-direction", grip, at, grip_size,
                                                grip > 0 ? direction_tip_label : direction_tail_label, value, std::nullopt,
                                                KnobSense::Knob});
    canvas_state(app).canvas_knobs.push_back(k.id);
    const GripEffect e = direction_grip_input(app, *shown, grip, k, f.view, f.input.time);
    if (e.cursor) f.surface.set_cursor(*e.cursor);
    if (e.repaint_after) f.surface.request_repaint_after(*e.repaint_after);
    active = active || k.hovered || k.dragged || k.focused;
    dragging = dragging || k.dragged;
    shift = shift || k.shift();
  }
  finish_direction_without_button(app, f.input);

  // Painted as it stands after this frame's turn.
  const auto now = direction_handle_state(app);
  if (!now) return;
  DirectionHandle h;
  h.pivot = {f.view.s(now->centre).x, f.view.s(now->centre).y};
  const ScreenPt tip = grip_centre(f.view, now->centre, now->angle, 1);
  const ScreenPt tail = grip_centre(f.view, now->centre, now->angle, -1);
  h.tip = {tip.x, tip.y};
  h.tail = {tail.x, tail.y};
  h.angle = now->angle;
  h.mixed = now->mixed;
  paint_direction_handle(f.surface.context(), f.painter, h, active, dragging, dragging && shift, f.tokens);
}

}  // namespace tavelo::app::canvas
