/*
 * Places guides on screen and turns pointer and key input into guide positions. A drag out of a
 * ruler begins in pull_guide, which adds the guide and puts its index in the app's drag slot. From
 * then on guide_drag runs once a frame: it reads the slot, converts the pointer to mm through the
 * view, passes the result through guide_snap and clears the slot when the drag ends. A guide's
 * `down` picks the axis throughout: x for a line down, y for a line across.
 */
#include "app/state/canvas/guide_rules.hpp"

#include <fmt/format.h>

#include <cmath>
#include <variant>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/canvas/hit_snap.hpp"
#include "ops/snapping.hpp"
#include "ops/units.hpp"

namespace tavelo::app {
namespace canvas {

namespace {
namespace guide_detail {

bool inside(const Rect& r, ScreenPt p) { return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y; }

// The result points into the drag slot itself, so it dangles as soon as the slot is reset. Null
// when no drag is under way or the drag is of another kind.
Drag::MoveGuide* guide_in_slot(App& app) {
  if (!app.front.drag) return nullptr;
  return std::get_if<Drag::MoveGuide>(&app.front.drag->what);
}

}  // namespace guide_detail
}  // namespace

Rect top_band(const Rect& c) { return {c.min_x, c.min_y, c.max_x, c.min_y + ruler_band}; }
Rect left_band(const Rect& c) { return {c.min_x, c.min_y, c.min_x + ruler_band, c.max_y}; }

GuidePlace guide_place(const design::Guide& g, const View& view, const Rect& c, bool rulers) {
  // Shortens the line and its hit band by the ruler's depth. The knob ignores it and keeps its
  // place at the canvas edge even without rulers.
  const float inset = rulers ? ruler_band : 0.0f;
  GuidePlace p;
  if (g.down) {
    const float x = view.s({g.at, 0.0}).x;
    const float mid = c.min_y + ruler_band * 0.5f;
    // With c.min_y = 0 the middle is 9, so the knob spans 0 to 18, the full depth of the ruler
    // band, and is 14 points wide.
    p.knob = {x - 7.0f, mid - ruler_band * 0.5f, x + 7.0f, mid + ruler_band * 0.5f};
    p.band = {x - 3.0f, c.min_y + inset, x + 3.0f, c.max_y};
    p.from = {x, c.min_y + inset};
    p.to = {x, c.max_y};
  } else {
    const float y = view.s({0.0, g.at}).y;
    const float mid = c.min_x + ruler_band * 0.5f;
    p.knob = {mid - ruler_band * 0.5f, y - 7.0f, mid + ruler_band * 0.5f, y + 7.0f};
    p.band = {c.min_x + inset, y - 3.0f, c.max_x, y + 3.0f};
    p.from = {c.min_x + inset, y};
    p.to = {c.max_x, y};
  }
  return p;
}

bool off_canvas(const GuidePlace& p, const Rect& c) {
  // A band that just touches the canvas edge still counts as on it. Writing the test as a negated
  // overlap also makes a NaN coordinate come out as off the canvas.
  return !(p.band.max_x >= c.min_x && p.band.min_x <= c.max_x && p.band.max_y >= c.min_y && p.band.min_y <= c.max_y);
}

std::string ruler_hint(bool top) {
  return fmt::format("Drag a guide out of the ruler (a line {}). Drag it back to remove it.",
                     top ? "across the hoop" : "down the hoop");
}

std::string guide_hint(const std::string& name, bool locked) {
  if (locked) return fmt::format("{}. Guides are locked (View ▸ Guides).", name);
  return fmt::format("{}. Drag to move it, back onto its ruler to remove it; double-click to type its place.", name);
}

std::string place_text(production::Units units, double at) {
  if (units == production::Units::Inches) return fmt::format("{:.2f} in", at / 25.4);
  return fmt::format("{:.1f} mm", at);
}

std::optional<double> nudged(const design::Guide& g, const ArrowKeys& k) {
  const double step = k.shift ? 1.0 : 0.1;
  double by = 0.0;
  if (g.down) {
    by = (k.right ? step : 0.0) - (k.left ? step : 0.0);
    // The keys are tested rather than `by`, because Left and Right together cancel to 0 yet still
    // count as a press and return the rounded place.
    if (!k.left && !k.right) return std::nullopt;
  } else {
    by = (k.down ? step : 0.0) - (k.up ? step : 0.0);
    if (!k.up && !k.down) return std::nullopt;
  }
  return arranging::to_tenth(g.at + by);
}

double guide_snap(const App& app, double f, bool vertical, float zoom, bool command) {
  if (!app.snap || command) return arranging::to_tenth(f);
  const std::vector<ops::Unit> units = ops::other_units(app.front.design, {});
  ops::arrange::Scene scene;
  scene.units = units;
  scene.hoop = app.front.design.hoop;
  scene.grid_step = snap_step(zoom);
  scene.to_grid = app.library.snap_grid.value;
  scene.to_objects = app.library.snap_objects.value;
  scene.to_hoop = app.library.snap_hoop.value;
  scene.to_guides = false;  // a guide never snaps to another guide
  geom::BBox at;
  // A box holding a single point, so the guide snaps as an object of no width would.
  at.include(vertical ? geom::Pt{f, 0.0} : geom::Pt{0.0, f});
  const auto snapped = scene.snap_axis(at, vertical, arranging::snap_range(zoom));
  // Rounding comes after the snap: from 10.3 with a delta of -0.26 the line is at 10.04, and the
  // guide lands on 10.0.
  return arranging::to_tenth(snapped ? f + snapped->delta : f);
}

bool pull_guide(App& app, bool top, ScreenPt at, const View& view) {
  const geom::Pt w = view.w(at);
  const bool vertical = !top;  // the top ruler gives a line across, the left one a line down
  const double position = vertical ? w.x : w.y;
  // Checked before anything is added, so a false return leaves the design and the drag slot as
  // they were.
  if (!std::isfinite(position)) return false;
  add_guide(app, vertical, position);
  // Relies on add_guide appending: the last index must be the new guide.
  app.front.drag = Drag{Drag::MoveGuide{app.front.design.guides.size() - 1, std::nullopt}};
  return true;
}

void guide_drag(App& app, const GuidePointer& p, const View& view, const Rect& top, const Rect& left,
                std::optional<ScreenPt> latest) {
  Drag::MoveGuide* drag = guide_detail::guide_in_slot(app);
  if (drag == nullptr || drag->index >= app.front.design.guides.size()) return;
  // Copied out because resetting the slot below destroys what `drag` points to.
  const std::size_t index = drag->index;
  design::Guide& g = app.front.design.guides[index];
  if (p.dragged && p.pointer) {
    const geom::Pt w = view.w(*p.pointer);
    const double f = g.down ? w.x : w.y;
    if (std::isfinite(f)) {
      const double place = guide_snap(app, f, g.down, view.zoom_f32, p.command);
      // Small pointer moves often round to the same tenth; those do not mark the document changed.
      if (place != g.at) {
        g.at = place;
        app.mark_changed();
      }
    }
  }
  // A released button ends the drag too, even if the widget did not report the stop.
  if (!p.drag_stopped && p.button_down) return;
  app.front.drag.reset();
  // The widget may have no pointer on the closing frame; the frame's last known position then
  // decides where the guide was dropped.
  const std::optional<ScreenPt> end = p.pointer ? p.pointer : latest;
  const design::Guide now = app.front.design.guides[index];
  // Only its own ruler takes a guide back: a line down dropped on the top ruler stays.
  if (end && guide_detail::inside(now.down ? left : top, *end)) {
    remove_guide(app, index);
    return;
  }
  canvas_state(app).flash_note = std::pair{guide_name(app.library.units == production::Units::Inches, now.at, now.down),
                             std::optional<double>{}};
}

}  // namespace canvas
}  // namespace tavelo::app
