/*
 * Turns the selection into units with boxes, works out where an edge or centre of a unit should
 * lie, and passes the difference through move_along to move_unit, which rounds it and checks for
 * held references. The boxes are measured once, before the first move, so they keep describing the
 * starting positions. `across` picks x or y, letting lo, mid and hi serve both directions.
 */
#include "ops/align.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <vector>

namespace tavelo::ops {

using design::Design;
using design::EmbObject;
using geom::BBox;

namespace {

// Arranging moves by whole machine steps, halves away from zero.
double to_step(double mm) { return std::round(mm * 10.0) / 10.0; }

// One locked reference holds the whole unit, so a group is not pulled apart by moving only its
// free members.
bool held(const Design& design, const Unit& unit) {
  return std::any_of(unit.ids.begin(), unit.ids.end(), [&](ObjectId id) {
    const EmbObject* o = design.get(id);
    return o != nullptr && o->role && o->role->kind == design::RoleKind::Reference && !o->role->unlocked;
  });
}

// Moves the unit by the rounded offset; returns whether that offset is non-zero, which
// is also true when a held reference keeps the unit in place.
bool move_unit(Design& design, const Unit& unit, double dx, double dy) {
  dx = to_step(dx);
  dy = to_step(dy);
  // Tested after rounding: 0.04 mm becomes 0 and counts as no move, while 0.05 mm becomes a full
  // 0.1 mm step.
  if (dx == 0.0 && dy == 0.0) return false;
  if (held(design, unit)) return true;
  for (const ObjectId id : unit.ids) {
    if (EmbObject* o = design.get(id)) o->translate(dx, dy);
  }
  return true;
}

bool move_along(Design& design, const Unit& unit, bool across, double d) {
  return across ? move_unit(design, unit, d, 0.0) : move_unit(design, unit, 0.0, d);
}

BBox hoop_box(const Design& design) {
  const double w = design.hoop.width / 2.0;
  const double h = design.hoop.height / 2.0;
  return BBox{{-w, -h}, {w, h}};
}

double lo(const BBox& b, bool across) { return across ? b.min.x : b.min.y; }
double hi(const BBox& b, bool across) { return across ? b.max.x : b.max.y; }
double mid(const BBox& b, bool across) { return lo(b, across) + (hi(b, across) - lo(b, across)) * 0.5; }

}  // namespace

std::size_t align(Design& design, std::span<const ObjectId> ids, AlignTo to, AlignTarget target,
                  std::optional<ObjectId> key) {
  const std::vector<Unit> u = units(design, ids);
  if (u.empty()) return 0;
  // Index of the unit holding the key object; empty without a key or when the key lies outside the
  // selection.
  std::optional<std::size_t> k;
  if (key) {
    for (std::size_t i = 0; i < u.size() && !k; ++i) {
      if (std::find(u[i].ids.begin(), u[i].ids.end(), *key) != u[i].ids.end()) k = i;
    }
  }
  BBox ref;
  std::optional<std::size_t> stays;
  if (target == AlignTarget::Hoop) {
    ref = hoop_box(design);
  } else if (target == AlignTarget::Key && u.size() > 1 && k) {
    ref = u[*k].bbox;
    stays = k;
  } else if (u.size() == 1) {
    // A lone unit measured against its own box would never move, so it lines up with the hoop
    // whatever the target.
    ref = hoop_box(design);
  } else {
    for (const Unit& unit : u) ref.merge(unit.bbox);
  }

  const bool across = to == AlignTo::Left || to == AlignTo::CentresAcross || to == AlignTo::Right;
  std::size_t count = 0;
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (stays == i) continue;
    const BBox& b = u[i].bbox;
    double d = 0.0;
    // Left with the reference edge at -50 and the unit's at -12.34 gives -37.66, moved as -37.7,
    // so an edge may end up to 0.05 mm off the line.
    switch (to) {
      case AlignTo::Left:
      case AlignTo::Top: d = lo(ref, across) - lo(b, across); break;
      case AlignTo::CentresAcross:
      case AlignTo::CentresDown: d = mid(ref, across) - mid(b, across); break;
      case AlignTo::Right:
      case AlignTo::Bottom: d = hi(ref, across) - hi(b, across); break;
    }
    if (move_along(design, u[i], across, d)) ++count;
  }
  return count;
}

std::size_t distribute(Design& design, std::span<const ObjectId> ids, bool across, Spacing spacing, double gap,
                       std::optional<ObjectId> key) {
  std::vector<Unit> u = units(design, ids);
  const std::size_t n = u.size();
  if (n < (spacing == Spacing::ByGap ? 2u : 3u)) return 0;
  // strong_order ranks even NaN centres, which keeps the comparison valid for sorting; units with
  // equal centres stay in their given order.
  std::stable_sort(u.begin(), u.end(), [&](const Unit& a, const Unit& b) {
    return std::strong_order(mid(a.bbox, across), mid(b.bbox, across)) < 0;
  });

  switch (spacing) {
    case Spacing::Centres: {
      const double c0 = mid(u.front().bbox, across);
      // Centres at 0, 10 and 40 give a step of 20: the middle unit moves by 10, the outer two
      // stay.
      const double step = (mid(u.back().bbox, across) - c0) / static_cast<double>(n - 1);
      for (std::size_t i = 0; i < n; ++i) {
        move_along(design, u[i], across, c0 + static_cast<double>(i) * step - mid(u[i].bbox, across));
      }
      break;
    }
    case Spacing::Gaps: {
      double total = 0.0;
      for (const Unit& unit : u) total += hi(unit.bbox, across) - lo(unit.bbox, across);
      // Widths 10, 20 and 10 between outer edges 0 and 100 leave two gaps of 30; units wider than
      // the span give a negative gap, an even overlap.
      const double even = (hi(u.back().bbox, across) - lo(u.front().bbox, across) - total) / static_cast<double>(n - 1);
      // The running edge stays unrounded so that rounding errors do not pile up.
      double p = hi(u.front().bbox, across) + even;
      for (std::size_t i = 1; i + 1 < n; ++i) {
        const BBox& b = u[i].bbox;
        move_along(design, u[i], across, p - lo(b, across));
        p += (hi(b, across) - lo(b, across)) + even;
      }
      break;
    }
    case Spacing::ByGap: {
      std::size_t anchor = 0;
      if (key) {
        for (std::size_t i = 0; i < n; ++i) {
          if (std::find(u[i].ids.begin(), u[i].ids.end(), *key) != u[i].ids.end()) {
            anchor = i;
            break;
          }
        }
      }
      // Each next edge follows the rounded move, so the gaps are what is sewn.
      double e = hi(u[anchor].bbox, across);
      for (std::size_t i = anchor + 1; i < n; ++i) {
        // With e at 10.04, a gap of 2 and an edge at 15, -2.96 becomes -3.0; move_unit's own
        // rounding then changes nothing more.
        const double d = to_step(e + gap - lo(u[i].bbox, across));
        move_along(design, u[i], across, d);
        e = hi(u[i].bbox, across) + d;
      }
      e = lo(u[anchor].bbox, across);
      for (std::size_t i = anchor; i-- > 0;) {
        const double d = to_step(e - gap - hi(u[i].bbox, across));
        move_along(design, u[i], across, d);
        e = lo(u[i].bbox, across) + d;
      }
      break;
    }
  }
  return n;
}

}  // namespace tavelo::ops
