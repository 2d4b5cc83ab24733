// The point edits of the Points tool's fields: bending a segment, point kinds and their
// handles, and the spoken pick.
#include <fmt/format.h>

#include <cmath>
#include <variant>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/properties/point_fields.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "design/edit/edit.hpp"
#include "design/paths/node_path.hpp"

namespace tavelo::app {

namespace {
namespace shape_edits_detail {

using design::Node;
using design::NodeKind;

double length(geom::Pt v) { return std::hypot(v.x, v.y); }

// Both handles the mirror image of each other, of their mean length, along the line from
// the incoming control point to the outgoing one; handles that point the same way leave
// no line to follow and shrink onto the point.
void mirror_handles(Node& node) {
  if (!node.h_in || !node.h_out) return;
  const geom::Pt along = *node.h_out - *node.h_in;
  const double span = length(along);
  const geom::Pt unit = span < 1e-12 ? geom::Pt{} : along / span;
  const double mean = (length(*node.h_in) + length(*node.h_out)) / 2.0;
  node.h_in = unit * -mean;
  node.h_out = unit * mean;
}

// Which side of a node made Tangent goes straight: true for the incoming one. A single
// handle keeps its side curved; otherwise the neighbours decide.
bool tangent_in_side_straight(const std::vector<Node>& nodes, std::size_t i, bool closed) {
  const Node& node = nodes[i];
  if (node.h_in && !node.h_out) return false;
  if (!node.h_in && node.h_out) return true;
  const std::size_t n = nodes.size();
  const bool has_previous = closed || i > 0;
  const Node* previous = has_previous ? &nodes[(i + n - 1) % n] : nullptr;
  bool in_straight = previous != nullptr && previous->kind == NodeKind::Corner && !previous->h_out;
  // The last point of an open line has no outgoing side to straighten.
  if (!closed && i + 1 == n) return true;
  const Node& next = nodes[(i + 1) % n];
  if (next.kind != NodeKind::Corner || next.h_in) in_straight = true;
  return in_straight;
}

void set_kind(std::vector<Node>& nodes, std::size_t i, bool closed, std::uint8_t choice) {
  // The list's automatic kind, so a list still drawn under the classic rule stays on it.
  const NodeKind automatic = design::paths::smooth_kind(nodes);
  Node& node = nodes[i];
  switch (choice) {
    case 0: node.kind = NodeKind::Corner; break;
    case 1:
      if (node.kind != NodeKind::Smooth && node.kind != NodeKind::Curve) node.kind = automatic;
      if (node.h_in && node.h_out) {
        const double out = length(*node.h_out);
        if (out > 1e-9) node.h_in = *node.h_out * (-length(*node.h_in) / out);
      }
      break;
    case 2:
      if (node.kind == NodeKind::Corner) node.kind = automatic;
      design::paths::freeze_handles(nodes, i, closed);
      mirror_handles(nodes[i]);
      nodes[i].kind = NodeKind::Symmetric;
      break;
    default: {
      const bool in_straight = tangent_in_side_straight(nodes, i, closed);
      design::paths::freeze_handles(nodes, i, closed);
      (in_straight ? nodes[i].h_in : nodes[i].h_out).reset();
      nodes[i].kind = NodeKind::Tangent;
      break;
    }
  }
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

void set_bulge(App& app, ObjectId id, std::size_t list, std::size_t segment, double bulge) {
  design::EmbObject* o = app.front.design.get(id);
  // A linked offset's shape follows its source.
  if (o == nullptr || o->link) return;
  std::vector<design::NodeListMut> lists = o->edit_lists_mut();
  if (list >= lists.size()) return;
  std::vector<design::Node>& nodes = *lists[list].nodes;
  if (segment >= point_fields::segment_count(nodes.size(), lists[list].closed)) return;
  if (!design::edit::set_bulge(nodes, segment, lists[list].closed, bulge, app.modifiers.alt)) return;
  o->invalidate();
  app.mark_changed();
}

void set_point_kind(App& app, ObjectId id, std::span<const std::size_t> points, std::uint8_t choice) {
  design::EmbObject* o = app.front.design.get(id);
  // A linked offset's points are remade from its source; it keeps them until detached.
  if (o == nullptr || o->link || choice > 3) return;
  for (const std::size_t p : points) {
    const std::optional<design::EditLocation> at = o->locate(p);
    if (!at) continue;
    sed::set_kind(*o->edit_lists_mut()[at->list].nodes, at->index, at->closed, choice);
  }
  o->invalidate();
  app.mark_changed();
}

void set_own_handles(App& app, ObjectId id, std::span<const std::size_t> points, bool on) {
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr || o->link) return;
  if (on) {
    for (const std::size_t p : points) add_handles(app, id, p);
    return;
  }
  for (const std::size_t p : points) {
    if (design::Node* node = o->node_mut(p)) {
      node->h_in.reset();
      node->h_out.reset();
    }
  }
  o->invalidate();
  app.mark_changed();
}

std::optional<std::string> stop_description(const App& app) {
  const Doc& d = app.front;
  if (d.selection.empty()) return std::nullopt;
  const design::EmbObject* o = d.design.get(d.selection.front());
  if (o == nullptr) return std::nullopt;
  if (d.primary_point) {
    const std::vector<design::Node> nodes = o->edit_nodes();
    const std::size_t i = *d.primary_point;
    if (i >= nodes.size()) return std::nullopt;
    const design::Node& node = nodes[i];
    std::string handles;
    if (node.kind != design::NodeKind::Corner && node.kind != design::NodeKind::Tangent) {
      handles = node.h_in || node.h_out ? ", own handles" : ", automatic";
    }
    return fmt::format("Point {} of {}{}, {}{}", i + 1, nodes.size(), o->on_guide(i) ? " of the guide" : "",
                       sed::kind_word(node.kind), handles);
  }
  if (d.picked_segment) {
    const auto [list, segment] = *d.picked_segment;
    const std::vector<design::NodeListView> lists = o->edit_lists();
    if (list >= lists.size()) return std::nullopt;
    const std::size_t count = point_fields::segment_count(lists[list].nodes.size(), lists[list].closed);
    // A segment past the end would wrap round to another one.
    if (segment >= count) return std::nullopt;
    const design::paths::Cubic c = design::paths::segment(lists[list].nodes, segment, lists[list].closed);
    const bool straight = c[1] == c[0] && c[2] == c[3];
    return fmt::format("Segment {} of {}, {}", segment + 1, count, straight ? "straight" : "curved");
  }
  if (d.picked_rung) {
    const auto* column = std::get_if<design::Column>(&o->shape);
    return fmt::format("Rung {} of {}", *d.picked_rung + 1, column != nullptr ? column->rungs.size() : 0);
  }
  return std::nullopt;
}

}  // namespace tavelo::app
