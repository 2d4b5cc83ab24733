/*
 * Finds what a moving box can line up with along one axis and measures the free space round it.
 * `down` picks the axis in each call, x when true and y when false. `targets` extends `lines` with
 * equal-spacing positions and pairs each line with the edges that may take it; `snap_axis` and
 * `next` choose among those pairs and turn to the grid only when none qualifies. `gaps` and
 * `neighbour` rest on the same neighbour search as the equal spacing. Nothing is kept between
 * calls, so neighbours follow from the box passed in.
 */
#include "ops/snapping.hpp"

#include <cmath>
#include <cstddef>
#include <limits>

namespace tavelo::ops::arrange {

using geom::BBox;
using geom::Pt;

namespace {

struct Span {
  double min = 0.0;
  double max = 0.0;
};

// These two must stay complementary: `nearest` measures the gap with one and tests for overlap
// with the other.
Span along(const BBox& b, bool down) { return down ? Span{b.min.x, b.max.x} : Span{b.min.y, b.max.y}; }
Span across(const BBox& b, bool down) { return down ? Span{b.min.y, b.max.y} : Span{b.min.x, b.max.x}; }

double edge_pos(const BBox& b, bool down, Edge e) {
  const Span s = along(b, down);
  switch (e) {
    case Edge::Min: return s.min;
    case Edge::Centre: return (s.min + s.max) / 2.0;
    case Edge::Max: return s.max;
  }
  return s.min;
}

// `front` on an empty vector is undefined, so a unit without ids yields id 0.
ObjectId first_id(const Unit& u) { return u.ids.empty() ? ObjectId{0} : u.ids.front(); }

struct Found {
  std::size_t index = 0;
  double gap = 0.0;
};

// The neighbour rule, optionally passing over units with the given id list (a unit is
// never its own neighbour when the search starts from its box).
std::optional<Found> nearest(const BBox& box, std::span<const Unit> units, bool down, bool high,
                             const std::vector<ObjectId>* skip) {
  const Span a = along(box, down);
  const Span c = across(box, down);
  std::optional<Found> best;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Unit& u = units[i];
    if (skip != nullptr && u.ids == *skip) continue;
    const Span ua = along(u.bbox, down);
    const Span uc = across(u.bbox, down);
    // Written as a negated test so that a NaN coordinate also rules the unit out.
    if (!(c.max > uc.min && c.min < uc.max)) continue;
    const double gap = high ? ua.min - a.max : a.min - ua.max;
    // The small slack lets boxes that touch, but overlap by a rounding error, still count as
    // neighbours with a gap of about zero. A unit that overlaps further along the axis is on
    // neither side.
    if (!(gap >= -1e-6)) continue;
    if (!best || gap < best->gap) best = Found{i, gap};
  }
  return best;
}

// The first qualifying candidate wins unless a later one is closer by more than 1e-9.
void consider(std::optional<Snapped>& best, const Line& line, Edge edge, double delta) {
  // Distances are compared without sign: with -0.5 held, a later 0.5 does not replace it but 0.4
  // does.
  if (!best || std::fabs(delta) < std::fabs(best->delta) - 1e-9) best = Snapped{line, edge, delta};
}

Line simple(LineKind kind, double at, std::optional<Edge> side) {
  Line l;
  l.kind = kind;
  l.at = at;
  l.side = side;
  return l;
}

// Halves round away from zero, so with a step of 10 both 15 and 18 give 20, and -15 gives -20. The
// step must not be zero; `snap_axis` checks that first.
double nearest_multiple(double v, double g) { return std::round(v / g) * g; }

}  // namespace

std::vector<Line> Scene::lines(bool down) const {
  std::vector<Line> out;
  // The hoop is centred on the origin, so a width of 100 gives lines at -50, 0 and 50.
  const double extent = down ? hoop.width : hoop.height;
  if (to_hoop) {
    out.push_back(simple(LineKind::HoopCentre, 0.0, std::nullopt));
    out.push_back(simple(LineKind::HoopEdge, -extent / 2.0, Edge::Min));
    out.push_back(simple(LineKind::HoopEdge, extent / 2.0, Edge::Max));
  }
  if (to_guides) {
    for (const design::Guide& g : guides) {
      if (g.down == down) out.push_back(simple(LineKind::Guide, g.at, std::nullopt));
    }
  }
  if (to_objects) {
    for (const Unit& u : units) {
      for (const Edge e : {Edge::Min, Edge::Centre, Edge::Max}) {
        // No `side` is set, so any edge of the moving box may take an object line; `edge_pos` only
        // fixes which part of the unit it marks.
        out.push_back({LineKind::Object, edge_pos(u.bbox, down, e), std::nullopt, u.bbox, e, first_id(u)});
      }
    }
  }
  return out;
}

std::vector<Target> Scene::targets(const BBox& box, bool down) const {
  std::vector<Line> all = lines(down);
  if (to_objects) {
    // An empty box counts as having no size, which keeps its bounds out of the spacing sum below.
    const double size = box.is_empty() ? 0.0 : along(box, down).max - along(box, down).min;
    const auto low = nearest(box, units, down, false, nullptr);
    const auto high = nearest(box, units, down, true, nullptr);
    if (low) {
      const Unit& n0 = units[low->index];
      // The second search starts from the neighbour's own box. A unit with no extent along the
      // axis would find itself there at gap 0, hence the ids to skip.
      if (const auto low2 = nearest(n0.bbox, units, down, false, &n0.ids)) {
        const Span s0 = along(n0.bbox, down);
        const Span s00 = along(units[low2->index].bbox, down);
        // Repeats the spacing of the two units on the low side: with units at 0..10 and 15..25 the
        // gap is 5, so the box's low edge belongs at 30.
        all.push_back(simple(LineKind::EqualGap, s0.max + (s0.min - s00.max), Edge::Min));
      }
    }
    if (high) {
      const Unit& n1 = units[high->index];
      if (const auto high2 = nearest(n1.bbox, units, down, true, &n1.ids)) {
        const Span s1 = along(n1.bbox, down);
        const Span s11 = along(units[high2->index].bbox, down);
        // The mirror case: units at 50..60 and 64..70 are 4 apart, so the box's high edge belongs
        // at 46.
        all.push_back(simple(LineKind::EqualGap, s1.min - (s11.min - s1.max), Edge::Max));
      }
    }
    if (low && high) {
      const double s0max = along(units[low->index].bbox, down).max;
      const double free = along(units[high->index].bbox, down).min - s0max - size;
      // Centres the box between its neighbours. If the low one ends at 10, the high one starts at
      // 50 and the box is 20 long, 20 is free and the low edge goes to 20, leaving 10 on each
      // side. A negative value means the box does not fit.
      if (free >= 0.0) all.push_back(simple(LineKind::EqualGap, s0max + free / 2.0, Edge::Min));
    }
  }
  std::vector<Target> out;
  for (const Line& l : all) {
    if (l.side) {
      out.push_back({l, *l.side});
    } else {
      for (const Edge e : {Edge::Min, Edge::Centre, Edge::Max}) out.push_back({l, e});
    }
  }
  return out;
}

std::optional<Snapped> Scene::snap_axis(const BBox& box, bool down, double range) const {
  std::optional<Snapped> best;
  for (const Target& t : targets(box, down)) {
    const double delta = t.line.at - edge_pos(box, down, t.edge);
    if (std::fabs(delta) <= range) consider(best, t.line, t.edge, delta);
  }
  // A target in range beats the grid even when a grid line is closer. The step is tested as `!(>
  // 0)` so that zero, negative and NaN steps are all refused before the division.
  if (best || !to_grid || !(grid_step > 0.0)) return best;
  // The centre comes last so that it wins only when clearly closer. With step 10, a box at 12..32
  // is 2 off at all three and snaps by its low edge; one at 12..27 is off by 2, 3 and 0.5 and
  // snaps by its centre.
  for (const Edge e : {Edge::Min, Edge::Max, Edge::Centre}) {
    const double pos = edge_pos(box, down, e);
    const double at = nearest_multiple(pos, grid_step);
    if (std::fabs(at - pos) <= range) consider(best, simple(LineKind::Grid, at, e), e, at - pos);
  }
  return best;
}

std::optional<Snapped> Scene::next(const BBox& box, bool down, bool forward) const {
  const double c = forward ? 1.0 : -1.0;
  std::optional<Snapped> best;
  for (const Target& t : targets(box, down)) {
    const double delta = t.line.at - edge_pos(box, down, t.edge);
    // Multiplying by the direction makes "ahead" positive both ways. The threshold keeps a box
    // already resting on a line from choosing that line again.
    if (c * delta > 0.05) consider(best, t.line, t.edge, delta);
  }
  if (best || !to_grid || !(grid_step > 0.0)) return best;
  const double g = grid_step;
  const Edge edge = forward ? Edge::Max : Edge::Min;
  const double h = edge_pos(box, down, edge);
  // Stepping forward from 27 with step 10 gives 30. From 29.97 it also gives 30, which is too
  // near, so the line below moves on to 40. Stepping back from exactly 30 finds 30 itself and goes
  // on to 20.
  const double l = (std::floor(h / g) + (forward ? 1.0 : 0.0)) * g;
  // A grid line within 0.05 mm counts as where the box already is.
  const double at = (l - h) * c <= 0.05 ? l + c * g : l;
  const double delta = at - h;
  // With a very fine grid even the following line can lie within the threshold; then there is no
  // step.
  if (!(c * delta > 0.05)) return std::nullopt;
  return Snapped{simple(LineKind::Grid, at, edge), edge, delta};
}

std::optional<Unit> neighbour(const BBox& box, std::span<const Unit> units, bool down, bool high) {
  const auto found = nearest(box, units, down, high, nullptr);
  if (!found) return std::nullopt;
  return units[found->index];
}

std::array<Gap, 4> gaps(const BBox& box, std::span<const Unit> units, const design::Hoop& hoop) {
  std::array<Gap, 4> out;
  std::array<std::optional<Found>, 4> found;
  const Pt centre = box.center();
  const bool round = hoop.shape == design::HoopShape::Round;
  // NaN-safe clamp: a zero-sized hoop gives a ratio of NaN, which must not reach sqrt.
  const auto root = [](double ratio) {
    // `fmax` returns the operand that is not NaN, so NaN becomes -1 and the root 0. A box centre
    // beyond the rim is clamped to the same result.
    const double r = std::fmin(std::fmax(ratio, -1.0), 1.0);
    return std::sqrt(1.0 - r * r);
  };
  for (std::uint8_t dir = 0; dir < 4; ++dir) {
    const bool down = dir < 2;  // left and right measure along x
    const bool high = dir == 1 || dir == 3;
    Gap& gap = out[dir];
    gap.direction = dir;
    found[dir] = nearest(box, units, down, high, nullptr);
    if (found[dir]) {
      const Unit& u = units[found[dir]->index];
      gap.to = first_id(u);
      gap.size = found[dir]->gap;
      const Span c = across(box, down);
      const Span uc = across(u.bbox, down);
      // The middle of the stretch both boxes share across the axis: for 0..10 and 6..20 that is 8,
      // so the measuring line meets both facing edges.
      const double mid = (std::fmax(c.min, uc.min) + std::fmin(c.max, uc.max)) / 2.0;
      const double mine = high ? along(box, down).max : along(box, down).min;
      const double theirs = high ? along(u.bbox, down).min : along(u.bbox, down).max;
      gap.from = down ? Pt{mine, mid} : Pt{mid, mine};
      gap.until = down ? Pt{theirs, mid} : Pt{mid, theirs};
    } else {
      const double half_w = hoop.width / 2.0;
      const double half_h = hoop.height / 2.0;
      double reach = down ? half_w : half_h;
      // Half the chord of the round hoop at the box's centre: with a diameter of 100 and the
      // centre 30 off the axis, the root is 0.8 and the reach 40.
      if (round) reach = down ? half_w * root(centre.y / half_h) : half_h * root(centre.x / half_w);
      const double edge = high ? reach : -reach;
      const double mine = high ? along(box, down).max : along(box, down).min;
      // Negative when the box sticks out past the hoop edge.
      gap.size = high ? edge - mine : mine - edge;
      const double mid = down ? centre.y : centre.x;
      gap.from = down ? Pt{mine, mid} : Pt{mid, mine};
      gap.until = down ? Pt{edge, mid} : Pt{mid, edge};
    }
  }
  for (std::uint8_t dir = 0; dir < 4; ++dir) {
    if (!found[dir]) continue;
    const Unit& u = units[found[dir]->index];
    const bool down = dir < 2;
    const bool high = dir == 1 || dir == 3;
    // Looks on past the neighbour in the same direction; the gap is equal when the neighbour's own
    // next gap matches it.
    const auto further = nearest(u.bbox, units, down, high, &u.ids);
    if (further && std::fabs(further->gap - out[dir].size) <= 0.05) out[dir].equal = true;
  }
  for (const std::uint8_t first : {std::uint8_t{0}, std::uint8_t{2}}) {
    Gap& a = out[first];
    Gap& b = out[first + 1];
    // Directions are stored in opposite pairs, 0 with 1 and 2 with 3. Both sides must end at a
    // unit, so equal distances to the hoop edge are not marked.
    if (a.to && b.to && std::fabs(a.size - b.size) <= 0.05) {
      a.equal = true;
      b.equal = true;
    }
  }
  return out;
}

}  // namespace tavelo::ops::arrange
