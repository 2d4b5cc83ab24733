#include "stitch/limits/limits.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <variant>

#include "design/paths/node_path.hpp"
#include "stitch/rungs/rungs.hpp"
#include "stitch/satin/satin.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::stitch::limits {

namespace {

using geom::Pt;
using pattern::Cmd;

// Needle points this near the first two or last two points are the column's ends,
// where stitches meet by design.
constexpr double end_reach = 0.6;
constexpr double same_hole = 0.3;

// The points of one satin with the split points of long stitches removed: a point
// where the line goes on almost straight is not a needle point of its own side.
std::vector<Pt> merged(std::span<const Pt> points) {
  std::vector<Pt> p;
  p.reserve(points.size());
  for (const Pt k : points) {
    if (p.size() >= 2) {
      const Pt d1 = p[p.size() - 1] - p[p.size() - 2];
      const Pt d2 = k - p.back();
      if (geom::dot(d1, d2) / std::max(d1.len() * d2.len(), 1e-9) > 0.995) p.pop_back();
    }
    p.push_back(k);
  }
  return p;
}

// A needle point with the 0.3 mm cell it lies in.
struct Cell {
  Pt p;
  std::int64_t cx = 0;
  std::int64_t cy = 0;
  std::pair<std::int64_t, std::int64_t> key() const { return {cx, cy}; }
};

constexpr std::size_t max_comparisons = 200'000'000;
// The rungs the wobble measure may look at: under 80 per rung on a real column, twice
// that where one edge stands still.
constexpr std::size_t max_window_work_per_rung = 512;
constexpr std::size_t max_window_work_base = 1'000'000;

Cell cell_of(Pt p) {
  return {p, zorl::core::saturate_cast<std::int64_t>(std::floor(p.x / same_hole)),
          zorl::core::saturate_cast<std::int64_t>(std::floor(p.y / same_hole))};
}

std::int64_t sat_add(std::int64_t v, std::int64_t d) {
  if (d > 0 && v == std::numeric_limits<std::int64_t>::max()) return v;
  if (d < 0 && v == std::numeric_limits<std::int64_t>::min()) return v;
  return v + d;
}

const design::Column* satin_column(const design::Design& design, std::uint32_t object) {
  if (object >= design.objects.size()) return nullptr;
  const design::EmbObject& o = design.objects[object];
  if (o.style != design::params::Style::Satin) return nullptr;
  return std::get_if<design::Column>(&o.shape);
}

// The largest swing of rung directions within 1.5 mm beyond their net turn, over the
// column's rails as stitch generation builds them.
double twist(const design::EmbObject& object, const design::Column& column) {
  const std::vector<Pt> left = design::paths::flatten(column.left, false);
  const std::vector<Pt> right = design::paths::flatten(column.right, false);
  std::vector<SyncPair> syncs;
  if (!column.rungs.empty()) syncs = satin::pair_sync(left, right, column.rungs);
  Rails rails = satin::match_rails_synced(left, right, syncs, std::fmax(object.params.spacing * 0.5, 0.05));
  if (object.params.rev != 0) rails = rungs::smooth(rails.left, rails.right);
  const rungs::Angles ap = rungs::angles(rails.left, rails.right);
  const std::vector<double>& a = ap.angles;
  const std::vector<double>& p = ap.positions;
  const std::size_t n = a.size();
  double w = 0.0;
  if (n < 3) return w;
  // Rails whose rung midpoints hardly move would put every rung in every window; the
  // measure stops at this much work with what it has found.
  const std::size_t max_work = max_window_work_base + max_window_work_per_rung * n;
  std::size_t work = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (!(p[j] >= 0.6 && p[n - 1] - p[j] >= 2.1)) continue;
    std::size_t e = j;
    double total = 0.0;
    while (e + 1 < n && p[e + 1] - p[j] <= 1.5) {
      total += std::abs(a[e + 1] - a[e]);
      ++e;
    }
    work += e - j + 1;
    if (work > max_work) break;
    w = std::fmax(w, total - std::abs(a[e] - a[j]));  // fmax: a value that is not a number is ignored
  }
  return w;
}

}  // namespace

std::uint32_t satin_shape(std::span<const geom::Pt> points) {
  const std::vector<Pt> p = merged(points);
  const std::size_t b = p.size();
  if (b < 6) return 0;
  std::vector<bool> near(b);
  for (std::size_t i = 0; i < b; ++i) {
    const Pt q = p[i];
    near[i] = Pt::dist(q, p[0]) < end_reach || Pt::dist(q, p[b - 1]) < end_reach || Pt::dist(q, p[1]) < end_reach ||
              Pt::dist(q, p[b - 2]) < end_reach;
  }
  // Per side, the points away from the ends in cells of 0.3 mm, sorted by cell, so each
  // point compares only with the points of its own and the eight neighbouring cells.
  // The comparisons are capped: a stitch list from outside could pile millions of points
  // into one hole, and the count is far past anything worth telling by then.
  std::size_t comparisons = 0;
  std::uint32_t best = 0;
  for (std::size_t side = 0; side < 2; ++side) {
    std::vector<Cell> cells;
    for (std::size_t i = side; i < b; i += 2) {
      if (!near[i]) cells.push_back(cell_of(p[i]));
    }
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& u, const Cell& v) { return u.key() < v.key(); });
    for (const Cell& here : cells) {
      std::uint32_t count = 0;
      for (std::int64_t dx = -1; dx <= 1; ++dx) {
        const Cell lo{{}, sat_add(here.cx, dx), sat_add(here.cy, -1)};
        const Cell hi{{}, sat_add(here.cx, dx), sat_add(here.cy, 1)};
        auto it = std::lower_bound(cells.begin(), cells.end(), lo,
                                   [](const Cell& u, const Cell& v) { return u.key() < v.key(); });
        for (; it != cells.end() && !(hi.key() < it->key()); ++it) {
          if (++comparisons > max_comparisons) return best;
          if (Pt::dist(it->p, here.p) <= same_hole) ++count;
        }
      }
      best = std::max(best, count);
    }
  }
  return best;
}

std::vector<std::pair<std::uint32_t, SatinShape>> satin_shapes(const design::Design& design,
                                                               const pattern::Pattern& pattern) {
  struct Group {
    std::uint32_t object = 0;
    std::vector<Pt> points;
  };
  std::vector<Group> groups;
  const std::size_t count = std::min(pattern.stitches.size(), pattern.metas.size());
  for (std::size_t j = 0; j < count; ++j) {
    const pattern::Stitch& s = pattern.stitches[j];
    const pattern::Meta& m = pattern.metas[j];
    if (s.cmd != Cmd::Stitch || m.kind != StitchKind::Top || satin_column(design, m.object) == nullptr) continue;
    // Travel and ties between two runs of the same satin do not start a new group.
    if (groups.empty() || groups.back().object != m.object) groups.push_back({m.object, {}});
    groups.back().points.push_back({pattern::to_mm(s.x), pattern::to_mm(s.y)});
  }

  std::vector<std::pair<std::uint32_t, SatinShape>> out;
  // Per object: its place in `out` and its wobble, each measured once however often
  // its stitches are interrupted.
  constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> entry(design.objects.size(), none);
  std::vector<std::optional<double>> wobble(design.objects.size());
  for (const Group& g : groups) {
    std::optional<double>& w = wobble[g.object];
    if (!w) w = twist(design.objects[g.object], *satin_column(design, g.object));
    const std::uint32_t stacked = satin_shape(g.points);
    if (entry[g.object] == none) {
      entry[g.object] = out.size();
      out.push_back({g.object, SatinShape{stacked, *w}});
    } else {
      SatinShape& shape = out[entry[g.object]].second;
      shape.stacked = std::max(shape.stacked, stacked);
      shape.twist = std::fmax(shape.twist, *w);
    }
  }
  return out;
}

std::vector<Breach> breaches(const design::Design& design, const pattern::Pattern& pattern) {
  std::vector<Breach> out;
  const std::size_t count = std::min(pattern.stitches.size(), pattern.metas.size());
  for (std::size_t j = 1; j < count; ++j) {
    const pattern::Stitch& s = pattern.stitches[j];
    const pattern::Stitch& prev = pattern.stitches[j - 1];
    const pattern::Meta& m = pattern.metas[j];
    if (s.cmd != Cmd::Stitch || prev.cmd != Cmd::Stitch) continue;
    if (m.object == pattern::no_object || m.object >= design.objects.size()) continue;
    // Ties are short on purpose and hand-placed stitches are sewn as the person put them.
    if (m.kind == StitchKind::Tie || m.kind == StitchKind::HandEdited || pattern.metas[j - 1].kind == StitchKind::Tie) {
      continue;
    }
    const double dx = static_cast<double>(s.x) - static_cast<double>(prev.x);
    const double dy = static_cast<double>(s.y) - static_cast<double>(prev.y);
    const double length = std::hypot(dx, dy) / 10.0;
    const design::Params& params = design.objects[m.object].params;
    // 0.051 mm: half a machine unit of rounding on each end never makes a breach.
    if (length > params.max_len + 0.051) {
      out.push_back({j, length, m.object, m.kind, false});
    } else if (length > 0.0 && length < params.min_len - 0.051) {
      out.push_back({j, length, m.object, m.kind, true});
    }
  }
  return out;
}

}  // namespace tavelo::stitch::limits
