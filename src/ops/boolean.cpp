/*
 * Moves fill rings between objects: several into one, or one into several. The operations gather
 * rings and report their errors first, and only then write the result and remove or insert
 * objects. boolean works on point rings and refits curves afterwards, combine passes node rings
 * through as they are, and break_apart prefers the node rings grouped by islands_of_nodes,
 * refitting the polygon islands when that grouping is refused.
 */
#include "ops/boolean.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "design/paths/node_path.hpp"
#include "ops/convert.hpp"
#include "ops/ops.hpp"
#include "ops/units.hpp"
#include "ops/curves.hpp"

namespace tavelo::ops {

using design::Area;
using design::EmbObject;
using design::Path;

namespace {

// Whether the ring contains p by the even-odd crossing test; a ring of fewer than three
// points contains nothing.
bool contains(const geom::Ring& ring, geom::Pt p) { return geom::point_in_rings(p, std::span(&ring, 1)); }

}  // namespace

Result<ObjectId> boolean(design::Design& design, std::span<const ObjectId> ids, polyops::BoolOp op) {
  std::vector<std::size_t> taking;
  std::vector<geom::Rings> rings;
  for (const std::size_t i : ordered(design, ids)) {
    // `taking` and `rings` grow in step, so taking[k] is the source of rings[k] and taking.front()
    // is the object that stays.
    if (auto r = area_rings(design.objects[i])) {
      taking.push_back(i);
      rings.push_back(std::move(*r));
    }
  }
  if (taking.size() < 2) return fail_with("Select two or more filled shapes or closed outlines.");

  geom::Rings result = rings.front();
  if (op == polyops::BoolOp::Difference) {
    // Rings are read even-odd, so the others are united object by object: where two of
    // them overlap is covered too, not a hole that would survive the subtraction.
    geom::Rings others;
    for (std::size_t k = 1; k < rings.size(); ++k) others = polyops::boolean(others, rings[k], polyops::BoolOp::Union);
    result = polyops::boolean(result, others, op);
  } else {
    for (std::size_t k = 1; k < rings.size(); ++k) result = polyops::boolean(result, rings[k], op);
  }
  if (result.empty()) return fail_with("That leaves nothing to stitch: the shapes don't overlap.");

  EmbObject& base = design.objects[taking.front()];
  // Copied now, because `base` refers into the list that remove_at is about to change.
  const ObjectId id = base.id;
  set_area(base, refit(result));
  detail::remove_at(design, std::vector<std::size_t>(taking.begin() + 1, taking.end()));
  return id;
}

Result<ObjectId> combine(design::Design& design, std::span<const ObjectId> ids) {
  const std::vector<std::size_t> picked = ordered(design, ids);
  NodeRings gathered;
  for (const std::size_t i : picked) {
    const design::Shape& shape = design.objects[i].shape;
    // Rings are copied, since set_area below replaces a shape they may come from. Open paths and
    // other kinds of shape add nothing.
    if (const auto* path = std::get_if<Path>(&shape); path != nullptr && path->closed) {
      gathered.push_back(path->nodes);
    } else if (const auto* area = std::get_if<Area>(&shape)) {
      gathered.insert(gathered.end(), area->rings.begin(), area->rings.end());
    }
  }
  if (picked.size() < 2 || gathered.empty()) return fail_with("Select two or more filled shapes to combine.");
  EmbObject& first = design.objects[picked.front()];
  const ObjectId id = first.id;
  // Overlaps are not resolved: read even-odd, a ring lying inside another becomes a hole.
  set_area(first, std::move(gathered));
  detail::remove_at(design, std::vector<std::size_t>(picked.begin() + 1, picked.end()));
  return id;
}

Result<std::vector<ObjectId>> break_apart(design::Design& design, ObjectId id) {
  const auto at = design.index_of(id);
  if (!at) return fail_with("Nothing selected.");
  const auto rings = area_rings(design.objects[*at]);
  if (!rings) return fail_with("Only filled shapes break apart.");
  const std::vector<polyops::Island> islands = polyops::islands(*rings);
  if (islands.size() < 2) return fail_with("This shape is already one piece.");

  std::vector<NodeRings> pieces;
  if (const auto* area = std::get_if<Area>(&design.objects[*at].shape)) {
    // Original nodes are used only when they form as many groups as there are polygon islands;
    // otherwise `pieces` stays empty and the islands are refitted, as they are for a closed path.
    if (auto own = islands_of_nodes(area->rings); own && own->size() == islands.size()) pieces = std::move(*own);
  }
  if (pieces.empty()) {
    for (const polyops::Island& island : islands) pieces.push_back(refit(island));
  }

  // Moved out before the erase, because the pieces are cloned from it and named after it.
  EmbObject removed = std::move(design.objects[*at]);
  design.objects.erase(design.objects.begin() + static_cast<std::ptrdiff_t>(*at));
  std::vector<ObjectId> out;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    EmbObject o = removed.clone();
    o.id = detail::take_id(design);
    o.name = fmt::format("{} part {}", removed.name, k + 1);
    o.link.reset();
    o.link_key.reset();
    set_area(o, std::move(pieces[k]));
    out.push_back(o.id);
    // With the old object at index 4, three pieces land at 4, 5 and 6, ahead of whatever followed
    // it.
    design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(*at + k), std::move(o));
  }
  return out;
}

std::optional<std::vector<NodeRings>> islands_of_nodes(std::span<const NodeRing> rings) {
  const std::size_t n = rings.size();
  geom::Rings flat;
  flat.reserve(n);
  for (const NodeRing& ring : rings) flat.push_back(design::paths::flatten(ring, true));

  std::vector<std::size_t> depth(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // An empty ring keeps depth 0, so the hole search below, which handles odd depths only, never
    // calls front() on it. Three rings nested in each other get depths 0, 1 and 2: an outer, its
    // hole, and a new outer.
    if (flat[i].empty()) continue;
    for (std::size_t j = 0; j < n; ++j) {
      if (j != i && contains(flat[j], flat[i].front())) ++depth[i];
    }
  }

  // Each island: the index of its outer ring, then its holes.
  std::vector<std::vector<std::size_t>> members;
  for (std::size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 == 0) members.push_back({i});
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 == 0) continue;
    // A hole belongs to the outer ring exactly one level up, so a ring of depth 3 joins the island
    // of depth 2, not the one at depth 0 around both.
    auto home = std::ranges::find_if(members, [&](const std::vector<std::size_t>& island) {
      const std::size_t outer = island.front();
      return outer != i && depth[outer] + 1 == depth[i] && contains(flat[outer], flat[i].front());
    });
    if (home == members.end()) return std::nullopt;
    home->push_back(i);
  }

  // Nesting by first points alone can be fooled by crossing rings; the areas tell.
  double sum = 0.0;
  for (const auto& island : members) {
    geom::Rings own;
    for (const std::size_t i : island) own.push_back(flat[i]);
    sum += polyops::area(own);
  }
  const double total = polyops::area(flat);
  // Two 10 x 10 squares crossing over 5 x 5 sum to 200 as separate islands but cover 150 read
  // even-odd, so they are refused. The negated test refuses NaN too.
  if (!(std::fabs(sum - total) <= std::fmax(total, 1.0) * 1e-6)) return std::nullopt;

  std::vector<NodeRings> out;
  out.reserve(members.size());
  for (const auto& island : members) {
    NodeRings group;
    // The flattened rings served only for testing; the nodes are copied by index, curves intact.
    for (const std::size_t i : island) group.push_back(rings[i]);
    out.push_back(std::move(group));
  }
  return out;
}

}  // namespace tavelo::ops
