// The rungs of a two-edged satin column: their ends along the rails, rungs added at a
// picked point and removed.
#include <cmath>
#include <variant>
#include <vector>

#include "app/state/app.hpp"
#include "app/state/points_tool.hpp"
#include "design/edit/edit.hpp"
#include "design/paths/node_path.hpp"

namespace tavelo::app {

namespace {
namespace rung_edits_detail {

using design::Node;

// The length of a rail's segments, in order.
std::vector<design::edit::ArcLength> arcs_of(std::span<const Node> rail) {
  std::vector<design::edit::ArcLength> out;
  for (std::size_t i = 0; i + 1 < rail.size(); ++i)
    out.push_back(design::edit::measure(design::paths::segment(rail, i, false)));
  return out;
}

// The length of a cubic from its start to t, as `rung_end_along` measures it.
double length_to(const design::paths::Cubic& c, double t) {
  if (t <= 0.0) return 0.0;
  return design::edit::measure(design::paths::split_cubic(c, t)[0]).length;
}

// The parameter at arc length `s` along the cubic, found by halving so that the length
// measured back to it is the one asked for: the table's straight pieces alone would miss
// by up to a few micrometres on an unevenly parametrised curve.
double t_at_length(const design::paths::Cubic& c, double s) {
  double lo = 0.0;
  double hi = 1.0;
  for (int i = 0; i < 48; ++i) {
    const double mid = (lo + hi) / 2.0;
    (length_to(c, mid) < s ? lo : hi) = mid;
  }
  return (lo + hi) / 2.0;
}

const design::Column* column_of(const design::EmbObject* object) {
  return object != nullptr ? std::get_if<design::Column>(&object->shape) : nullptr;
}

}  // namespace rung_edits_detail
}  // namespace

namespace sed = rung_edits_detail;

std::optional<double> App::rung_end_along(std::span<const design::EmbObject> objects, ObjectId id, std::size_t rung,
                                          std::uint8_t end) {
  const auto object = std::ranges::find(objects, id, &design::EmbObject::id);
  if (object == objects.end() || end > 1) return std::nullopt;
  const design::Column* column = sed::column_of(&*object);
  if (column == nullptr || rung >= column->rungs.size()) return std::nullopt;
  const std::vector<design::Node>& rail = end == 0 ? column->left : column->right;
  const geom::Pt at = end == 0 ? column->rungs[rung].first : column->rungs[rung].second;
  const auto near = canvas::nearest_on_rail(rail, at);
  if (!near) return std::nullopt;
  const std::vector<design::edit::ArcLength> arcs = sed::arcs_of(rail);
  double along = 0.0;
  for (std::size_t i = 0; i < near->first && i < arcs.size(); ++i) along += arcs[i].length;
  const design::paths::Cubic seg = design::paths::segment(rail, near->first, false);
  along += sed::length_to(seg, near->second);
  if (!std::isfinite(along)) return std::nullopt;
  return along;
}

void App::set_rung_end_along(ObjectId id, std::size_t rung, std::uint8_t end, double distance) {
  const design::Column* column = sed::column_of(front.design.get(id));
  if (column == nullptr || rung >= column->rungs.size() || end > 1) return;
  const std::vector<design::Node>& rail = end == 0 ? column->left : column->right;
  if (rail.size() < 2) return;
  const std::vector<design::edit::ArcLength> arcs = sed::arcs_of(rail);
  // Negative and undefined distances count as the start; past the end, the rail's end.
  double left = distance > 0.0 ? distance : 0.0;
  std::size_t seg = arcs.size() - 1;
  double t = 1.0;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    if (left <= arcs[i].length) {
      seg = i;
      t = sed::t_at_length(design::paths::segment(rail, i, false), left);
      break;
    }
    left -= arcs[i].length;
  }
  const geom::Pt p = design::paths::point_at(rail, seg, t, false);
  slide_rung(id, rung, end == 1, p.x, p.y);
}

void App::delete_rung() {
  if (front.selection.empty() || !front.picked_rung) return;
  design::EmbObject* o = front.design.get(front.selection.front());
  auto* column = o != nullptr ? std::get_if<design::Column>(&o->shape) : nullptr;
  if (column == nullptr || *front.picked_rung >= column->rungs.size()) return;
  column->rungs.erase(column->rungs.begin() + static_cast<std::ptrdiff_t>(*front.picked_rung));
  front.picked_rung.reset();
  o->invalidate();
  mark_changed();
  toast("Rung removed");
}

void App::add_rung_at_point() {
  if (front.selection.empty() || !front.primary_point) return;
  const ObjectId id = front.selection.front();
  const design::EmbObject* o = front.design.get(id);
  if (sed::column_of(o) == nullptr) return;
  const std::vector<geom::Pt> points = o->edit_points();
  if (*front.primary_point >= points.size()) return;
  const geom::Pt at = points[*front.primary_point];
  if (!add_rung(id, at.x, at.y)) return;
  front.primary_point.reset();
  front.picked_points.clear();
  toast("Rung added: drag its ends along the edges to turn the stitches there");
}

}  // namespace tavelo::app
