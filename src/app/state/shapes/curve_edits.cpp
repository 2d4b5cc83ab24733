// The Points tool's edits of whole curves: evening out curvature, closing a line and picking
// a line up again to draw on from its end.
#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <variant>

#include "app/state/core/app.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/properties/properties.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "ops/curves.hpp"
#include "ops/path_edit.hpp"

namespace tavelo::app {

void close_path(App& app) {
  if (app.front.selection.empty()) return;
  const ObjectId id = app.front.selection.front();
  const auto closed = app.op(
      "Closed", [id](Design& design, const std::vector<ObjectId>&) { return ops::close_path(design, id); });
  if (!closed) return;
  // The points were counted over the open line; after the merge they would name others.
  app.front.primary_point.reset();
  app.front.picked_points.clear();
  app.front.picked_segment.reset();
  app.front.picked_rung.reset();
}

void harmonize(App& app) {
  // Outside the Points tool no points are picked, which means every point.
  const std::vector<std::size_t> points = app.tool == Tool::Points ? picked_points(app) : std::vector<std::size_t>{};
  const std::vector<ObjectId> ids = app.front.selection;
  std::size_t evened = 0;
  double moved = 0.0;
  for (const ObjectId id : ids) {
    const Result<double> result = ops::harmonize(app.front.design, id, points);
    if (!result) {
      app.toast_err(op_detail::sentence_of(result.error()));
      continue;
    }
    ++evened;
    moved = std::max(moved, *result);
  }
  if (evened == 0) return;
  prune_selection(app.front.design, app.front.selection);
  app.mark_changed();
  app.toast(fmt::format("Curvature evened out: the curve moved up to {}",
                        properties::length_text(moved, app.library.units == production::Units::Inches)));
}

void continue_drawing(App& app) {
  if (app.front.selection.empty()) return;
  const design::EmbObject* o = app.front.design.get(app.front.selection.front());
  if (o == nullptr) return;
  const auto* line = std::get_if<design::Path>(&o->shape);
  if (line == nullptr || line->closed) {
    app.toast_err("Continue drawing picks up an open line or a centre-line satin from its end");
    return;
  }
  const ObjectId id = o->id;
  // Choosing the tool empties the draft, so the line is loaded after it.
  set_tool(app, o->style == Style::Satin ? Tool::Satin : Tool::Run);
  drawing::DraftPoints loaded = drawing::draft_points(line->nodes);
  app.front.draft.points = std::move(loaded.points);
  app.front.draft.curves = std::move(loaded.curves);
  app.front.draft.handles = std::move(loaded.handles);
  app.continuing = id;
  // A continued satin is drawn by its centre line, whatever way the tool drew last.
  app.satin_two_edges = false;
  app.satin_outline = false;
  app.toast("Click on from the end; Return finishes it");
}

std::vector<design::Node>* snapshot_curves(design::EmbObject& object) {
  std::vector<design::NodeListMut> lists = object.edit_lists_mut();
  if (lists.empty()) return nullptr;
  return lists.front().nodes;
}

}  // namespace tavelo::app
