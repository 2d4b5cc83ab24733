// The point edits of the Points tool's fields: bending a segment, point kinds and their
// handles, and the spoken pick.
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
