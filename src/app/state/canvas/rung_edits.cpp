// The rungs of a two-edged satin column: their ends along the rails, rungs added at a
// picked point and removed. Distances along a rail are measured on the rail flattened to
// a polyline, so the fields read the same length the stitches follow.
#include "app/state/canvas/rung_edits.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "app/state/core/app.hpp"
#include "design/design.hpp"
#include "design/paths/node_path.hpp"
#include "app/state/canvas/points_tool.hpp"

namespace tavelo::app {

namespace curves {

using geom::Pt;

namespace {

// Segments shorter than this have no direction: a point projects to their start.
constexpr double tiny_segment = 1e-12;

}  // namespace

double along(std::span<const Pt> polyline, Pt p) {
  if (polyline.size() < 2) return 0.0;
  double walked = 0.0;
  double best_gap = std::numeric_limits<double>::infinity();
  double best_along = 0.0;
  for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
    const Pt a = polyline[i];
    const Pt s = polyline[i + 1] - a;
    const double len = s.len();
    double t = 0.0;
    if (len >= tiny_segment) t = std::clamp(geom::dot(p - a, s) / (len * len), 0.0, 1.0);
    const double gap = Pt::dist(a + s * t, p);
    // Strictly nearer only: a point between two segments belongs to the earlier one.
    if (gap < best_gap) {
      best_gap = gap;
      best_along = walked + len * t;
    }
    walked += len;
  }
  return best_along;
}

Pt point_along(std::span<const Pt> polyline, double distance) {
  if (polyline.empty()) return {};
  if (polyline.size() < 2) return polyline.back();
  // Negative and undefined distances start at the first point.
  double left = distance > 0.0 ? distance : 0.0;
  for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
    const Pt a = polyline[i];
    const Pt s = polyline[i + 1] - a;
    const double len = s.len();
    if (left <= len) return len < tiny_segment ? a : a + s * (left / len);
    left -= len;
  }
  return polyline.back();
}

std::optional<Pt> rail_crossing(std::span<const design::paths::Node> rail, Pt a, Pt b) {
  const std::vector<Pt> line = design::paths::flatten(rail, false);
  const Pt r = b - a;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Pt p = line[i];
    const Pt s = line[i + 1] - p;
    const double det = geom::cross(r, s);
    if (std::fabs(det) < 1e-12) continue;
    const double u = geom::cross(p - a, s) / det;  // along a→b
    const double v = geom::cross(p - a, r) / det;  // along the rail's segment
    if (u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0) return a + r * u;
  }
  return std::nullopt;
}

}  // namespace curves

namespace {
namespace rung_edits_detail {

design::Column* column_of(design::EmbObject* object) {
  return object != nullptr ? std::get_if<design::Column>(&object->shape) : nullptr;
}

}  // namespace rung_edits_detail
}  // namespace

namespace red = rung_edits_detail;

std::optional<double> rung_end_along(std::span<const design::EmbObject> objects, ObjectId id, std::size_t rung,
                                          std::uint8_t end) {
  const auto object = std::ranges::find(objects, id, &design::EmbObject::id);
  if (object == objects.end() || end > 1) return std::nullopt;
  const auto* column = std::get_if<design::Column>(&object->shape);
  if (column == nullptr || rung >= column->rungs.size()) return std::nullopt;
  const std::vector<design::Node>& rail = end == 0 ? column->left : column->right;
  const geom::Pt at = end == 0 ? column->rungs[rung].first : column->rungs[rung].second;
  return curves::along(design::paths::flatten(rail, false), at);
}

void set_rung_end_along(App& app, ObjectId id, std::size_t rung, std::uint8_t end, double distance) {
  const design::Column* column = red::column_of(app.front.design.get(id));
  if (column == nullptr || end > 1) return;
  const std::vector<design::Node>& rail = end == 0 ? column->left : column->right;
  const geom::Pt p = curves::point_along(design::paths::flatten(rail, false), distance);
  slide_rung(app, id, rung, end == 1, p.x, p.y);
}

void delete_rung(App& app) {
  if (app.front.selection.empty() || !app.front.picked_rung) return;
  design::EmbObject* o = app.front.design.get(app.front.selection.front());
  design::Column* column = red::column_of(o);
  if (column == nullptr || *app.front.picked_rung >= column->rungs.size()) return;
  column->rungs.erase(column->rungs.begin() + static_cast<std::ptrdiff_t>(*app.front.picked_rung));
  app.front.picked_rung.reset();
  o->invalidate();
  app.mark_changed();
  app.toast("Rung removed");
}

void add_rung_at_point(App& app) {
  if (app.front.selection.empty() || !app.front.primary_point) return;
  const ObjectId id = app.front.selection.front();
  const design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr) return;
  const std::vector<design::Node> nodes = o->edit_nodes();
  if (*app.front.primary_point >= nodes.size()) return;
  const geom::Pt at = nodes[*app.front.primary_point].p;
  if (!add_rung(app, id, at.x, at.y)) return;
  // The further picks stay: only the point the rung came from is let go.
  app.front.primary_point.reset();
  app.toast("Rung added: drag its ends along the edges to turn the stitches there");
}

}  // namespace tavelo::app
