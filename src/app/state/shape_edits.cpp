// The point edits of the Points tool's fields: bending a segment, point kinds and their
// handles, rung ends along the rails, rungs added and removed, and the spoken pick.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "app/state/app.hpp"
#include "app/state/point_fields.hpp"
#include "app/state/points_tool.hpp"
#include "design/edit/edit.hpp"
#include "design/paths/node_path.hpp"

namespace tavelo::app {

namespace {
namespace shape_edits_detail {

using design::Node;
using design::NodeKind;

// The picked node lists of an object by flat index: each pick's list and place in it.
// Picks outside the lists are left out.
std::vector<design::EditLocation> located(const design::EmbObject& object, std::span<const std::size_t> points) {
  std::vector<design::EditLocation> out;
  for (const std::size_t p : points) {
    if (const auto at = object.locate(p)) out.push_back(*at);
  }
  return out;
}

// Both handles the mirror image of each other, of their mean length, along the line from
// the incoming control point to the outgoing one. A node with one handle or none, or
// with both at its point, keeps what it has.
void mirror_handles(Node& node) {
  if (!node.h_in || !node.h_out) return;
  const geom::Pt along = *node.h_out - *node.h_in;
  const double span = std::hypot(along.x, along.y);
  if (!(span > 1e-12)) return;
  const double mean = (std::hypot(node.h_in->x, node.h_in->y) + std::hypot(node.h_out->x, node.h_out->y)) / 2.0;
  const geom::Pt unit = along / span;
  node.h_out = unit * mean;
  node.h_in = unit * -mean;
}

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

std::string_view kind_word(NodeKind kind) {
  switch (kind) {
    case NodeKind::Corner: return "corner";
    case NodeKind::Smooth:
    case NodeKind::Curve: return "smooth";
    case NodeKind::Symmetric: return "symmetric";
    case NodeKind::Tangent: return "tangent";
  }
  return "corner";
}

}  // namespace shape_edits_detail
}  // namespace

namespace sed = shape_edits_detail;

void App::set_bulge(ObjectId id, std::size_t list, std::size_t segment, double bulge) {
  design::EmbObject* o = front.design.get(id);
  if (o == nullptr || o->link || !std::isfinite(bulge)) return;
  std::vector<design::NodeListMut> lists = o->edit_lists_mut();
  if (list >= lists.size()) return;
  std::vector<design::Node>& nodes = *lists[list].nodes;
  const std::vector<design::Node> before = nodes;
  if (!design::edit::set_bulge(nodes, segment, lists[list].closed, bulge, false) || nodes == before) return;
  o->invalidate();
  mark_changed();
}

void App::set_point_kind(ObjectId id, std::span<const std::size_t> points, std::uint8_t choice) {
  design::EmbObject* o = front.design.get(id);
  if (o == nullptr || o->link || choice > 3) return;
  bool changed = false;
  for (const design::EditLocation& at : sed::located(*o, points)) {
    std::vector<design::Node>& nodes = *o->edit_lists_mut()[at.list].nodes;
    design::Node& node = nodes[at.index];
    const design::Node before = node;
    switch (choice) {
      case 0: node.kind = design::NodeKind::Corner; break;
      case 1:
        // A smooth node keeps its rule; any other joins the rule its list follows.
        if (node.kind != design::NodeKind::Smooth && node.kind != design::NodeKind::Curve) {
          node.kind = design::paths::smooth_kind(nodes);
        }
        break;
      case 2:
        node.kind = design::NodeKind::Symmetric;
        sed::mirror_handles(node);
        break;
      default: node.kind = design::NodeKind::Tangent; break;
    }
    changed = changed || !(node == before);
  }
  if (!changed) return;
  o->invalidate();
  mark_changed();
}

void App::set_own_handles(ObjectId id, std::span<const std::size_t> points, bool on) {
  design::EmbObject* o = front.design.get(id);
  if (o == nullptr || o->link) return;
  bool changed = false;
  for (const design::EditLocation& at : sed::located(*o, points)) {
    std::vector<design::Node>& nodes = *o->edit_lists_mut()[at.list].nodes;
    const design::Node before = nodes[at.index];
    if (on) {
      // The handles the node has now become its own, so the curve does not move.
      design::paths::freeze_handles(nodes, at.index, at.closed);
    } else {
      nodes[at.index].h_in.reset();
      nodes[at.index].h_out.reset();
    }
    changed = changed || !(nodes[at.index] == before);
  }
  if (!changed) return;
  o->invalidate();
  mark_changed();
}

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

std::optional<std::string> App::stop_description() const {
  const Doc& d = front;
  if (d.selection.empty()) return std::nullopt;
  const design::EmbObject* o = d.design.get(d.selection.front());
  if (o == nullptr) return std::nullopt;
  switch (point_fields::choose(d)) {
    case point_fields::State::Segment: {
      const auto [list, segment] = *d.picked_segment;
      const std::vector<design::NodeListView> lists = o->edit_lists();
      if (list >= lists.size()) return std::nullopt;
      const std::size_t count = point_fields::segment_count(lists[list].nodes.size(), lists[list].closed);
      if (segment >= count) return std::nullopt;
      const bool curved = std::fabs(design::edit::bulge(lists[list].nodes, segment, lists[list].closed)) > 1e-9;
      return fmt::format("Segment {} of {}, {}", segment + 1, count, curved ? "curved" : "straight");
    }
    case point_fields::State::Rung: {
      const auto* column = std::get_if<design::Column>(&o->shape);
      return fmt::format("Rung {} of {}", *d.picked_rung + 1, column != nullptr ? column->rungs.size() : 0);
    }
    case point_fields::State::Point: {
      const std::vector<design::Node> nodes = o->edit_nodes();
      const std::size_t i = *d.primary_point;
      const design::Node& node = nodes[i];
      std::string handles;
      if (node.kind == design::NodeKind::Smooth || node.kind == design::NodeKind::Curve ||
          node.kind == design::NodeKind::Symmetric) {
        handles = node.h_in || node.h_out ? ", own handles" : ", automatic";
      }
      return fmt::format("Point {} of {}{}, {}{}", i + 1, nodes.size(), o->on_guide(i) ? " of the guide" : "",
                         sed::kind_word(node.kind), handles);
    }
    default: return std::nullopt;
  }
}

}  // namespace tavelo::app
