// The application's doors to the canvas rules: each answers from the front document
// and the person's settings, so the commands and the canvas ask the same questions.
#include <algorithm>

#include "app/state/core/app.hpp"
#include "app/state/auto/art_map.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/hit_snap.hpp"
#include "app/state/canvas/outline_lines.hpp"
#include "app/state/canvas/width_tool.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {

CanvasState& canvas_state(App& app) { return app.slots.get<CanvasState>(); }
const CanvasState& canvas_state(const App& app) { return app.slots.get<CanvasState>(); }

namespace {

canvas::SnapScene snap_scene(const App& app) {
  canvas::SnapScene scene;
  scene.design = &app.front.design;
  scene.switches = canvas::SnapSwitches::of(app.library, app.snap);
  scene.suspended = canvas_state(app).free_move;
  scene.art_tool = app.tool == Tool::Run || app.tool == Tool::Satin || app.tool == Tool::Fill;
  scene.draft = app.front.draft.points;
  if (clickstitch::SharedMap map = app.art()) {
    scene.art = [map = std::move(map)](geom::Pt p, double radius) { return map->nearest_edge(p, radius); };
  }
  return scene;
}

}  // namespace

std::optional<ObjectId> hit_test(App& app, std::span<const design::EmbObject> objects, double x, double y,
                                      double tolerance) {
  if (const auto at = canvas::hit_test(objects, {x, y}, tolerance, &canvas_boxes(app))) return objects[*at].id;
  return std::nullopt;
}

std::pair<geom::Pt, bool> snap_to(const App& app, double x, double y, float zoom,
                                       std::optional<std::pair<ObjectId, std::size_t>> excluded, bool axes) {
  const canvas::Snap s = canvas::snap_to(snap_scene(app), {x, y}, zoom, excluded, axes);
  return {s.p, s.snapped};
}

geom::Pt measure_snap(const App& app, double x, double y, float zoom) {
  // A measurement may start or end on the selected objects' own edges: every unit counts.
  return canvas::measure_snap(snap_scene(app), {x, y}, zoom, {});
}

canvas::MarkerHit marker_at(const App& app, float x, float y, const canvas::View& view) {
  return canvas::marker_at(app.front.design, app.front.selection, {x, y}, view);
}

bool width_target(const App& app) {
  if (app.front.selection.size() != 1) return false;
  const design::EmbObject* o = app.front.design.get(app.front.selection[0]);
  return o != nullptr && canvas::stops_target(*o);
}

void set_offset_distance(App& app, ObjectId id, double distance) {
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr || !o->link || o->link->distance == distance) return;
  o->link->distance = distance;
  app.mark_changed();
}

std::optional<double> offset_distance_at(const design::EmbObject& source, geom::Pt point) {
  return canvas::offset_distance_at(source, point);
}

void restore_objects(App& app, std::span<const design::EmbObject> originals, double tx, double ty, const design::Matrix& m) {
  for (const design::EmbObject& original : originals) {
    design::EmbObject* now = app.front.design.get(original.id);
    if (now == nullptr) continue;
    // p ↦ M·p + t. An identity part or a zero move leaves the copy (and its shared
    // stitch caches) as it was, so undoing a drag to its start regenerates nothing.
    design::EmbObject moved = original.clone();
    if (m != design::Matrix{{{1.0, 0.0}, {0.0, 1.0}}}) moved.transform(0.0, 0.0, m);
    if (tx != 0.0 || ty != 0.0) moved.translate(tx, ty);
    *now = std::move(moved);
  }
  app.front.edited = true;
  app.front.history.changed = true;
  app.front.replan = true;
}

}  // namespace tavelo::app
