/*
 * Carries out the canvas's one-shot pick modes and works out what the pointer hovers over. Both
 * pick modes end on the click that serves them, even when it changes nothing. Taking settings goes
 * from a hit test to a paste over the rest of the selection, while hovering uses the same hit test
 * and then tries array copies.
 */
#include "app/state/canvas/routing_rules.hpp"
#include "app/state/canvas/array_copies.hpp"
#include "app/state/canvas/canvas_rules.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/state/canvas/canvas_state.hpp"
#include "ops/copy_settings.hpp"

namespace tavelo::app {

void set_picked_point(App& app, geom::Pt at, float zoom) {
  if (!app.front.point_pick) return;
  // The pick is taken out of the document before anything can return early, so one click ends the
  // mode.
  const auto [id, exit] = *std::exchange(app.front.point_pick, std::nullopt);
  const geom::Pt p = snap_to(app, at.x, at.y, zoom, std::nullopt, true).first;
  design::EmbObject* o = app.front.design.get(id);
  // The object went while the pick waited (undone or deleted): nothing was set, so
  // nothing is announced.
  if (o == nullptr) return;
  (exit ? o->seq.exit : o->seq.entry) = p;
  o->invalidate();
  app.mark_changed();
  app.toast(exit ? "Exit point set" : "Entry point set");
}

void take_settings_of(App& app, ObjectId source) {
  const design::EmbObject* from = app.front.design.get(source);
  if (from == nullptr) return;
  // Settings and name are copied out first, so nothing reads `from` once the operation below
  // starts changing the design.
  const ops::satin_ops::Settings settings = ops::satin_ops::Settings::of(*from);
  const std::string name = from->name;
  std::vector<ObjectId> targets;
  // The source may itself be selected; leaving it out keeps it from being counted as a target.
  std::ranges::copy_if(app.front.selection, std::back_inserter(targets), [&](ObjectId id) { return id != source; });
  const auto pasted = app.op("", [&](design::Design& d, const std::vector<ObjectId>&) {
    return ops::satin_ops::paste_settings(d, targets, settings);
  });
  if (!pasted) return;
  // With 5 targets found and 3 pasted, the toast ends in "; 2 kept theirs".
  const std::size_t kept = pasted->found - pasted->pasted;
  app.toast(fmt::format("Settings taken from {} for {}{}", name, pasted->pasted,
                    kept > 0 ? fmt::format("; {} kept theirs", kept) : std::string()));
}

void take_settings_at(App& app, geom::Pt at, double tolerance) {
  app.taking_settings = false;
  Doc& d = app.front;
  const std::optional<ObjectId> hit = hit_test(app, d.design.objects, at.x, at.y, tolerance);
  const design::EmbObject* source = hit ? d.design.get(*hit) : nullptr;
  if (source == nullptr) {
    app.toast("Nothing there: Take settings from… is off");
    return;
  }
  take_settings_of(app, *hit);
}

namespace canvas {

void update_hover(App& app, std::optional<geom::Pt> at, double tolerance, const CopyLookup& copy_at) {
  // Both are cleared before the early return, so a drag, another tool or a pointer off the canvas
  // leaves no stale highlight.
  canvas_state(app).hover_copy.reset();
  canvas_state(app).hover_object.reset();
  const bool picks = app.tool == Tool::Select || app.tool == Tool::Points || app.tool == Tool::Stitches;
  if (!at || !picks || app.front.drag) return;
  canvas_state(app).hover_object = hit_test(app, app.front.design.objects, at->x, at->y, tolerance);
  // A directly hit object wins over a copy, and `hover_copy` then stays empty; it is set only
  // together with the copy's object.
  if (canvas_state(app).hover_object || !copy_at) return;
  if (const auto copy = copy_at(*at, tolerance); copy && app.tool == Tool::Select) {
    canvas_state(app).hover_object = std::get<2>(*copy);
    canvas_state(app).hover_copy = std::get<1>(*copy);
  }
}

}  // namespace canvas
}  // namespace tavelo::app
