/*
 * Reworks the node lists of existing objects and fits new ones to polygon rings. The editing
 * functions go through an object's edit lists, which hold the shape's own lists first and then the
 * guide, change the nodes in place and then invalidate the object so that nothing cached outlives
 * the old curve. Distances moved are folded into one largest value, with NaN ignored. Linked
 * offsets are skipped or refused where a reshaping would be undone by their source.
 */
#include "ops/curves.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "design/paths/trace.hpp"
#include "design/edit/edit.hpp"
#include "design/paths/node_path.hpp"
#include "ops/path_edit.hpp"

namespace tavelo::ops {

using design::Design;
using design::EmbObject;
using design::Node;
using design::NodeKind;

namespace {

// NaN moves are left out of the largest.
double larger(double best, double d) { return std::isnan(d) ? best : std::fmax(best, d); }

}  // namespace

Result<NodeCounts> simplify_curves(Design& design, std::span<const ObjectId> ids, double tolerance) {
  // Counted on the unchanged design first, so that a refusal changes nothing.
  NodeCounts counts;
  std::vector<EmbObject*> targets;
  for (const ObjectId id : ids) {
    EmbObject* o = design.get(id);
    if (o == nullptr || o->link) continue;
    // An id listed twice would otherwise have its nodes counted twice in before.
    if (std::find(targets.begin(), targets.end(), o) != targets.end()) continue;
    targets.push_back(o);
    for (const auto& list : o->edit_lists()) counts.before += list.nodes.size();
  }
  if (counts.before == 0) return fail_with("Select shapes or lines to simplify.");
  for (EmbObject* o : targets) {
    for (auto& list : o->edit_lists_mut()) {
      std::vector<Node> s = design::edit::simplify(*list.nodes, list.closed, tolerance);
      const std::size_t least = list.closed ? 3 : 2;
      // A closed list of 8 nodes reduced to 2 stays at 8, since 2 is below the least of 3; reduced
      // to 5 it is replaced. Either way the list's final size goes into after.
      if (s.size() < list.nodes->size() && s.size() >= least) *list.nodes = std::move(s);
      counts.after += list.nodes->size();
    }
    o->invalidate();
  }
  return counts;
}

Result<double> harmonize(Design& design, ObjectId id, std::span<const std::size_t> picks) {
  EmbObject* o = design.get(id);
  if (o == nullptr) return fail_with("Nothing selected.");
  if (o->link) return fail_with("A linked offset follows its source; detach it to reshape it.");
  const std::size_t shape_lists = o->shape.node_lists().size();
  auto lists = o->edit_lists_mut();
  // Picks count over the shape's lists only; the guide is reached through "no picks".
  std::vector<std::vector<std::size_t>> per_list(lists.size());
  // Each pick is turned into a list and a local index by subtracting list sizes. With lists of 5
  // and 4 nodes, pick 6 becomes node 1 of the second list; pick 9 runs past both and is dropped.
  for (const std::size_t pick : picks) {
    std::size_t rest = pick;
    for (std::size_t l = 0; l < shape_lists; ++l) {
      if (rest < lists[l].nodes->size()) {
        per_list[l].push_back(rest);
        break;
      }
      rest -= lists[l].nodes->size();
    }
  }
  double moved = 0.0;
  for (std::size_t l = 0; l < lists.size(); ++l) {
    // An empty pick list means every node to the call below, so a list without picks has to be
    // skipped once there are picks elsewhere.
    if (!picks.empty() && per_list[l].empty()) continue;
    moved = larger(moved, design::edit::harmonize(*lists[l].nodes, per_list[l], lists[l].closed));
  }
  o->invalidate();
  return moved;
}

bool has_classic_curves(const Design& design, std::span<const ObjectId> ids) {
  for (const ObjectId id : ids) {
    const EmbObject* o = design.get(id);
    if (o == nullptr) continue;
    for (const auto& list : o->edit_lists()) {
      for (const Node& n : list.nodes) {
        // Both handles must be absent; a Smooth node with one stored handle does not count.
        if (n.kind == NodeKind::Smooth && !n.h_in && !n.h_out) return true;
      }
    }
  }
  return false;
}

Upgraded upgraded(const EmbObject& object) {
  Upgraded out{object.clone(), 0.0};
  const auto old_lists = object.edit_lists();
  auto new_lists = out.object.edit_lists_mut();
  // The clone has the same lists in the same order, so index l pairs each changed list with its
  // untouched original for measuring.
  for (std::size_t l = 0; l < new_lists.size(); ++l) {
    for (Node& n : *new_lists[l].nodes) {
      if (n.kind == NodeKind::Smooth) n.kind = NodeKind::Curve;
    }
    out.moved = larger(out.moved, design::paths::shape_change(old_lists[l].nodes, *new_lists[l].nodes,
                                                                 new_lists[l].closed));
  }
  out.object.invalidate();
  return out;
}

double upgrade_curves(Design& design, std::span<const ObjectId> ids) {
  double moved = 0.0;
  for (const ObjectId id : ids) {
    EmbObject* o = design.get(id);
    if (o == nullptr) continue;
    Upgraded u = upgraded(*o);
    moved = larger(moved, u.moved);
    *o = std::move(u.object);
  }
  return moved;
}

std::vector<std::vector<Node>> refit(std::span<const std::vector<geom::Pt>> rings) {
  std::vector<std::vector<Node>> out;
  for (const auto& ring : rings) {
    if (ring.size() <= 2) continue;
    const std::vector<geom::Pt> dense = densify(ring, true);
    std::vector<Node> nodes = design::paths::fit_polyline_snapping(dense, 0.02, 30.0, 0.08, true, false);
    // Dropped rings leave no placeholder, so positions in the result need not match positions in
    // the input.
    if (nodes.size() > 1) out.push_back(std::move(nodes));
  }
  return out;
}

}  // namespace tavelo::ops
