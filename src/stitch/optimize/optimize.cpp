/*
 * Works out a sewing order that saves thread changes and travel, and applies an order to a design.
 * The dependency pass records which earlier objects must stay ahead of a later one, and the greedy
 * pass then repeatedly picks a near object whose dependencies are already placed. The proposal
 * step plans both the current and the new order in full and compares the results, since the greedy
 * choice only estimates travel. Only apply changes the design. An order is a list of current
 * positions, so it goes stale once the object list is rearranged.
 */
#include "stitch/optimize/optimize.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <optional>
#include <variant>

#include "polyops/polyops.hpp"

namespace tavelo::stitch::optimize {
namespace {

using design::Design;
using design::EmbObject;
using geom::Pt;

// Outlines exist for the shapes that cover an area.
std::optional<geom::Rings> outline_of(const EmbObject& o) {
  if (!std::holds_alternative<design::Area>(o.shape) && !std::holds_alternative<design::Column>(o.shape) &&
      !std::holds_alternative<design::Text>(o.shape))
    return std::nullopt;
  geom::Rings rings;
  for (auto& [pts, closed] : o.paths()) rings.push_back(std::move(pts));
  return rings;
}

// Closed comparison: boxes that share only an edge still touch, while an empty box touches
// nothing.
bool touch(const geom::BBox& a, const geom::BBox& b) {
  return !a.is_empty() && !b.is_empty() && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
         b.min.y <= a.max.y;
}

// Entry j lists the objects before j that must be sewn before it; since only lower positions
// appear, the lists cannot form a cycle.
std::vector<std::vector<std::size_t>> dependencies(const Design& d) {
  const std::size_t n = d.objects.size();
  std::vector<geom::BBox> boxes(n);
  std::vector<std::optional<geom::Rings>> outlines(n);
  std::vector<bool> outlined(n, false);
  for (std::size_t i = 0; i < n; ++i) boxes[i] = design::object_bbox(d.objects[i]);
  // Outlines are made on first use because most of their cost is avoidable when boxes do not meet.
  // The separate flag is needed because "no outline" is itself a valid answer. The vector never
  // grows, so references to two outlines can be held together.
  auto outline = [&](std::size_t i) -> const std::optional<geom::Rings>& {
    if (!outlined[i]) {
      outlines[i] = outline_of(d.objects[i]);
      outlined[i] = true;
    }
    return outlines[i];
  };
  std::vector<std::vector<std::size_t>> deps(n);
  for (std::size_t j = 1; j < n; ++j) {
    const EmbObject& b = d.objects[j];
    for (std::size_t k = 0; k < j; ++k) {
      const EmbObject& a = d.objects[k];
      // Members of one group keep their relative order whatever their colours or positions.
      if (a.group && b.group) {
        if (*a.group == *b.group) {
          deps[j].push_back(k);
          continue;
        }
      }
      // Two objects of one thread may swap freely unless either is blended.
      if (a.color == b.color && !a.params.blend && !b.params.blend) continue;
      if (!touch(boxes[k], boxes[j])) continue;
      const auto& oa = outline(k);
      const auto& ob = outline(j);
      // Without both outlines, touching boxes are enough to fix the order. With both, a shared
      // area of 0.4 leaves the pair free and 0.6 fixes it.
      if (!oa || !ob || polyops::area(polyops::boolean(*oa, *ob, polyops::BoolOp::Intersection)) > 0.5)
        deps[j].push_back(k);
    }
  }
  return deps;
}

struct Ends {
  Pt first, last;
};

Ends ends_of(const EmbObject& o) {
  if (o.cached_blocks && !o.cached_blocks->empty() && !o.cached_blocks->front().points.empty() &&
      !o.cached_blocks->back().points.empty())
    return {o.cached_blocks->front().points.front(), o.cached_blocks->back().points.back()};
  // With no usable cached blocks, the box centre stands in for both ends.
  const Pt c = design::object_bbox(o).center();
  return {c, c};
}

double dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::vector<std::size_t> greedy_order(const Design& d) {
  const std::size_t n = d.objects.size();
  const auto deps = dependencies(d);
  // An object is glued when the one before it branches and has the same colour; it then travels
  // with that chain's head.
  std::vector<bool> glued(n, false);
  for (std::size_t i = 1; i < n; ++i)
    glued[i] = d.objects[i - 1].seq.branch && d.objects[i - 1].color == d.objects[i].color;
  auto chain_end = [&](std::size_t c) {  // one past the chain's last member
    std::size_t e = c + 1;
    while (e < n && glued[e]) ++e;
    return e;
  };
  std::vector<Ends> ends(n);
  for (std::size_t i = 0; i < n; ++i) ends[i] = ends_of(d.objects[i]);

  std::vector<bool> placed(n, false);
  std::vector<std::size_t> order;
  order.reserve(n);
  std::optional<Pt> position;
  std::optional<ThreadIndex> thread;
  auto place_chain = [&](std::size_t c) {
    const std::size_t e = chain_end(c);
    for (std::size_t m = c; m < e; ++m)
      if (!placed[m]) {
        placed[m] = true;
        order.push_back(m);
      }
    // The next distance is measured from the chain's tail, not from its head.
    position = ends[e - 1].last;
    thread = d.objects[e - 1].color;
  };
  // Dependencies inside the chain do not block it, as its members are placed in ascending order.
  auto ready = [&](std::size_t c) {
    const std::size_t e = chain_end(c);
    for (std::size_t m = c; m < e; ++m)
      for (std::size_t k : deps[m])
        if (!placed[k] && !(k >= c && k < e)) return false;
    return true;
  };
  auto distance = [&](std::size_t c) {
    // Before anything is placed every distance is 0, so the lowest ready position wins.
    if (!position) return 0.0;
    return std::min(dist(*position, ends[c].first), dist(*position, ends[c].last));
  };

  for (std::size_t j = 0; j < n;) {
    if (placed[j]) {
      ++j;
      continue;
    }
    if (d.objects[j].seq.locked) {
      place_chain(j);
      ++j;
      continue;
    }
    // Sorting stays within the stretch before the next unplaced locked object, so free objects are
    // not picked from beyond it.
    std::size_t k = j;
    while (k < n && !(d.objects[k].seq.locked && !placed[k])) ++k;
    std::vector<std::size_t> candidates;
    for (std::size_t c = j; c < k; ++c)
      if (!placed[c]) candidates.push_back(c);
    while (!candidates.empty()) {
      std::optional<std::size_t> best;
      double best_dist = 0.0;
      for (std::size_t c : candidates) {
        if (glued[c] || !ready(c)) continue;
        const double dc = distance(c);
        if (!best) {
          best = c;
          best_dist = dc;
          continue;
        }
        // Keeping the thread outranks distance: with red loaded, a red object 50 mm away beats a
        // blue one at 2 mm.
        if (thread) {
          const bool best_keeps = d.objects[*best].color == *thread;
          const bool c_keeps = d.objects[c].color == *thread;
          if (!best_keeps && c_keeps) {
            best = c;
            best_dist = dc;
            continue;
          }
          if (best_keeps && !c_keeps) continue;
        }
        // Strictly less, so ties keep the lower position; the total order also gives NaN a defined
        // place.
        if (std::strong_order(dc, best_dist) < 0) {
          best = c;
          best_dist = dc;
        }
      }
      // The lowest unplaced candidate that is not glued is always ready; a glued one
      // left alone (its head placed elsewhere) is taken as it stands.
      const std::size_t chosen = best ? *best : candidates.front();
      place_chain(chosen);
      // A chain can place several candidates at once, so all placed ones are dropped.
      std::erase_if(candidates, [&](std::size_t c) { return placed[c]; });
    }
    j = k;
  }
  return order;
}

plan::Stats plan_stats(const Design& d, const design::params::Sewing& sewing) {
  pattern::Pattern p;
  plan::assemble(p, d, sewing);
  return plan::stats(p);
}

Design reordered(const Design& d, const std::vector<std::size_t>& order) {
  Design copy = d;
  for (std::size_t p = 0; p < order.size(); ++p) copy.objects[p] = d.objects[order[p]];
  return copy;
}

// Fewer colour changes first, then less jump length.
bool worse(const plan::Stats& after, const plan::Stats& before) {
  // Going from 4 changes to 3 is accepted even if jumps grow from 100 to 500 mm; the tolerance
  // only absorbs rounding.
  if (after.colour_changes != before.colour_changes) return after.colour_changes > before.colour_changes;
  return after.jump_mm > before.jump_mm + 1e-9;
}

}  // namespace

bool Proposal::changes_anything() const {
  for (std::size_t p = 0; p < order.size(); ++p)
    if (order[p] != p) return true;
  return false;
}

Proposal optimize(const Design& design, const design::params::Sewing& sewing) {
  Proposal out;
  out.order = greedy_order(design);
  out.before = plan_stats(design, sewing);
  bool identity = true;
  for (std::size_t p = 0; p < out.order.size(); ++p) identity = identity && out.order[p] == p;
  // An unchanged order reuses the first plan instead of assembling it again.
  out.after = identity ? out.before : plan_stats(reordered(design, out.order), sewing);
  if (worse(out.after, out.before)) {
    for (std::size_t p = 0; p < out.order.size(); ++p) out.order[p] = p;
    out.after = out.before;
  }
  return out;
}

Status apply(Design& design, const std::vector<std::size_t>& order) {
  const std::size_t n = design.objects.size();
  if (order.size() != n)
    return fail_with("The new order names " + std::to_string(order.size()) + " objects but the design has " +
                     std::to_string(n) + ".");
  // All checks finish before any object is moved, so a refused order leaves the design intact. The
  // right length, no repeats and no position past the end together prove a permutation.
  std::vector<bool> seen(n, false);
  for (std::size_t i : order) {
    if (i >= n || seen[i]) return fail_with("The new order does not name every object of the design exactly once.");
    seen[i] = true;
  }
  std::vector<EmbObject> objects;
  objects.reserve(n);
  // For objects A, B, C the order 2, 0, 1 gives C, A, B.
  for (std::size_t i : order) objects.push_back(std::move(design.objects[i]));
  design.objects = std::move(objects);
  return {};
}

}  // namespace tavelo::stitch::optimize
