/*
 * Places the knob of a linked offset and turns its drags and arrow keys into new link distances.
 * offset_knob_place finds the spot from the source's and the offset's outlines, and
 * offset_knob_input takes that place for one frame of input. Both ways of editing go through
 * set_offset_distance, and the drag itself lives in the front document between frames.
 */
#include "app/state/canvas/offset_knob_rules.hpp"

#include <cmath>

#include "app/state/core/app.hpp"
#include "app/state/canvas/outline_lines.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {

std::optional<OffsetKnobPlace> offset_knob_place(const App& app) {
  const Doc& d = app.front;
  if (app.tool != Tool::Select || d.selection.size() != 1) return std::nullopt;
  const design::EmbObject* o = d.design.get(d.selection.front());
  if (o == nullptr || !o->link) return std::nullopt;
  const design::EmbObject* source = d.design.get(o->link->source);
  if (source == nullptr) return std::nullopt;
  const auto reference = topmost_point(source->paths());
  if (!reference) return std::nullopt;
  const auto knob = nearest_point(o->paths(), *reference);
  if (!knob) return std::nullopt;
  return OffsetKnobPlace{o->id, source->id, *reference, *knob, o->link->distance};
}

// Stepping down from 0.1 would give 0, so it lands on -0.1, and stepping up from there returns to
// 0.1.
double offset_after_key(double distance, bool increase, bool shift) {
  const double step = (increase ? 1.0 : -1.0) * (shift ? 1.0 : 0.1);
  const double next = distance + step;
  if (std::fabs(next) < 0.05) return std::copysign(0.1, step);
  return next;
}

std::string offset_label(double distance, production::Units units) {
  // A negative zero counts as zero: "+".
  return (distance >= 0.0 ? std::string("+") : std::string("\u2212")) + production::fmt(units, std::fabs(distance));
}

std::optional<Cursor> offset_knob_input(App& app, const OffsetKnobPlace& place, const KnobInput& k,
                                        const View& view) {
  Doc& d = app.front;
  std::optional<Cursor> cursor;
  if (k.hovered || k.dragged) {
    cursor = k.dragged ? Cursor::Grabbing : Cursor::Grab;
    app.canvas_hint = std::string(offset_knob_hint);
  }
  // The objects are copied before this frame's first distance change, so the drag holds them as
  // they were.
  if (k.drag_started) d.drag = Drag{Drag::OffsetKnob{d.design.objects, d.history.changed}};
  // Read after the start above, so the first frame can already move, and a drag of another kind is
  // left alone.
  const bool held = d.drag && d.drag->as<Drag::OffsetKnob>() != nullptr;
  if (k.dragged && k.pointer && held) {
    if (const design::EmbObject* source = d.design.get(place.source)) {
      // The distance comes from the pointer's position, not from summed movements, so errors
      // cannot build up.
      if (const auto at = offset_distance_at(*source, view.w(*k.pointer))) set_offset_distance(app, place.id, *at);
    }
  }
  if (k.drag_stopped && held) d.drag.reset();
  if (k.focused && (k.left || k.right || k.up || k.down)) {
    // Looked up afresh because the drag above may have changed the distance since `place` was
    // made.
    if (const design::EmbObject* o = d.design.get(place.id); o != nullptr && o->link) {
      set_offset_distance(app, place.id, offset_after_key(o->link->distance, k.right || k.up, k.shift()));
    }
  }
  return cursor;
}

}  // namespace canvas
}  // namespace tavelo::app
