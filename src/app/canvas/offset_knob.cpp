// The linked offset's knob.
#include <string>

#include "app/canvas/layers.hpp"
#include "app/canvas/paint.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/offset_knob_rules.hpp"
#include "zorl/gui/painter.hpp"

namespace tavelo::app::canvas {

// Runs in two halves: place the knob and handle its input, then ask for the place again and paint.
// The painted knob thus follows a drag within the same frame.
void offset_knob(const LayerFrame& f) {
  App& app = f.app;
  const auto before = offset_knob_place(app);
  if (!before) return;
  const ScreenPt at = f.view.s(before->knob);
  const std::string label = offset_label(before->distance, app.library.units);
  const KnobInput k =
      f.surface.knob(KnobRequest{offset_knob_id, 0, at, offset_knob_size, offset_knob_name, label, std::nullopt, KnobSense::Knob});
  canvas_state(app).canvas_knobs.push_back(k.id);
  if (const auto cursor = offset_knob_input(app, *before, k, f.view)) f.surface.set_cursor(*cursor);

  // offset_knob_input may have changed the offset, so `before` can be out of date; everything
  // painted below uses the fresh place, and nothing is painted if there no longer is one.
  const auto place = offset_knob_place(app);
  if (!place) return;
  const design::EmbObject* offset = app.front.design.get(place->id);
  if (offset == nullptr) return;
  const Color accent = f.tokens.accent;
  stroke_object(f.painter, f.view, *offset, {1.5f, faded(accent, 0.6)});
  const ScreenPt ref = f.view.s(place->reference);
  const ScreenPt knob = f.view.s(place->knob);
  f.painter.dashed({{ref.x, ref.y}, {knob.x, knob.y}}, {1.0f, faded(accent, 0.8)}, 3.0f, 3.0f);
  // Focus counts as active too, so the distance label also shows when the pointer is elsewhere.
  const bool active = k.hovered || k.dragged || k.focused;
  f.painter.add(gui::shape::Circle{{knob.x, knob.y}, active ? 7.0f : 6.0f, accent, {1.5f, outline_ink}});
  if (k.focused) f.painter.circle_stroke({knob.x, knob.y}, 10.0f, {2.0f, accent});
  if (active) {
    widget_label(f.surface.context(), f.painter, knob.x + 12.0f, knob.y - 8.0f,
                 offset_label(place->distance, app.library.units), f.tokens);
  }
}

}  // namespace tavelo::app::canvas
