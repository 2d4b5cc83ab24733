#include "stitch/textures/textures.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <queue>
#include <utility>

#include "polyops/polyops.hpp"
#include "block/block.hpp"
#include "stitch/run/run.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::stitch::textures {

namespace {

using geom::BBox;
using geom::Ring;

// The most line points motif and guided rows may lay out before clipping. Generously
// above any hoop (a 1.4 m square at the finest motif), far below what a hostile box of
// ten metres at the finest pitch would ask for.
constexpr double max_line_points = 32'000'000.0;

// The object has used up its room for needle points: whatever more is laid is thrown
// away, so the fill stops early instead of working on.
bool out_of_room() { return !budget::take(0); }

// Asks for more room than the whole work budget holds, so the object being generated is
// marked too large whatever it has used so far (asking for a mere max_points + 1 would
// be granted while the work budget still has that much left).
void refuse_room() { (void)budget::take(budget::max_work + 1); }

// ceil(v) as a count, saturating; NaN and negatives give 0.
std::size_t ceil_count(double v) { return zorl::core::saturate_cast<std::size_t>(std::ceil(v)); }

// Points at increasing arc lengths along a polyline, the same as geom::sample_polyline
// point for point, without walking the polyline from its start for each one.
class Walker {
 public:
  explicit Walker(std::span<const Pt> pts) : pts_(pts) {}

  Pt at(double s) {
    const std::size_t n = pts_.size();
    while (i_ + 1 < n) {
      const Pt d = pts_[i_ + 1] - pts_[i_];
      const double len = d.len();
      if (len > 1e-12 && acc_ + len >= s) return pts_[i_] + d * ((s - acc_) / len);
      acc_ += len;
      ++i_;
    }
    if (n >= 1) return pts_[n - 1];
    return {};
  }

 private:
  std::span<const Pt> pts_;
  std::size_t i_ = 0;
  double acc_ = 0.0;
};

// The pieces of one row in the opposite direction: last piece first, each piece reversed.
void reverse_row(Row& row) {
  std::reverse(row.begin(), row.end());
  for (auto& piece : row) std::reverse(piece.begin(), piece.end());
}

constexpr double deg_to_rad = 0.017453292519943295;

double motif_offset(design::params::MotifKind kind, double c) {
  using design::params::MotifKind;
  switch (kind) {
    case MotifKind::Wave:
      return std::sin(2.0 * std::numbers::pi * c);
    case MotifKind::Zigzag:
    case MotifKind::Diamond:
      return 4.0 * std::fabs(c - std::floor(c + 0.5)) - 1.0;
    case MotifKind::Scallop:
      return 2.0 * std::fabs(std::sin(std::numbers::pi * c)) - 1.0;
  }
  return 0.0;
}

// How much of a stitch may lie outside the shape and still count as inside: the ends of
// clipped pieces lie on the outline, snapped to the clipping's fine grid.
constexpr double outside_slack = 1e-3;

// Whether the straight stitch from a to b stays inside the shape.
bool stays_inside(const polyops::ClipRegion& region, Pt a, Pt b) {
  const double len = Pt::dist(a, b);
  if (!(len > outside_slack)) return true;
  const Pt stitch[2]{a, b};
  double inside = 0.0;
  for (const auto& piece : region.clip(stitch)) inside += geom::polyline_len(piece);
  return inside >= len - outside_slack;
}

// Whether every stitch of the polyline stays inside the shape.
bool all_inside(const polyops::ClipRegion& region, std::span<const Pt> line) {
  if (line.size() < 2) return true;
  const auto pieces = region.clip(line);
  if (pieces.size() != 1) return false;
  return geom::polyline_len(pieces.front()) >= geom::polyline_len(line) - outside_slack;
}

// The line (inside the shape) sewn by `stitch`, with needle points added at its corners
// wherever a stitch would cut across a bend of the outline or a hole's corner: the
// stretch is sewn in two at the corner that lies farthest from the stitch, until every
// stitch stays inside or the stretch has no corner left between the stitch's ends. A
// line whose stitches all stay inside is sewn exactly as `stitch` sews it.
template <class Stitch>
std::vector<Pt> sewn_inside(std::span<const Pt> line, const polyops::ClipRegion& region, Stitch&& stitch) {
  std::vector<std::size_t> cuts;  // the corners the line is sewn in two at, increasing
  std::vector<Pt> out = stitch(line);
  // Most lines lie well inside: one clip of the whole stitched line shows it.
  if (all_inside(region, out)) return out;
  // Each round adds a corner for every stitch found leaving; a few rounds settle it.
  for (int round = 0; round < 16; ++round) {
    out.clear();
    std::vector<std::size_t> added;
    std::size_t from = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
      const std::size_t to = k < cuts.size() ? cuts[k] : line.size() - 1;
      const std::span<const Pt> stretch = line.subspan(from, to - from + 1);
      const std::vector<Pt> sewn = stitch(stretch);
      // Which edge of the stretch each needle point lies on, walking forwards.
      std::size_t edge = 0;
      std::size_t prev_edge = 0;
      for (std::size_t m = 0; m < sewn.size(); ++m) {
        const Pt q = sewn[m];
        while (edge + 2 < stretch.size() && !(geom::dist_to_segment(q, stretch[edge], stretch[edge + 1]) <= 1e-6)) ++edge;
        if (m > 0 && edge > prev_edge && !stays_inside(region, sewn[m - 1], q)) {
          // The corners between the stitch's ends are stretch[prev_edge + 1 … edge].
          std::size_t best = 0;
          double best_d = 1e-9;
          for (std::size_t c = prev_edge + 1; c <= edge && c + 1 < stretch.size(); ++c) {
            const double d = geom::dist_to_segment(stretch[c], sewn[m - 1], q);
            if (d > best_d) {
              best_d = d;
              best = from + c;
            }
          }
          if (best != 0) added.push_back(best);
        }
        prev_edge = edge;
        // Each stretch after the first begins where the one before it ended.
        if (m > 0 || k == 0) out.push_back(q);
      }
      from = to;
    }
    if (added.empty()) break;
    cuts.insert(cuts.end(), added.begin(), added.end());
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  }
  return out;
}

// The shape a fill is sewn in: its rings for following the outline, and the same rings
// prepared for clipping.
struct Shape {
  const Rings& rings;
  polyops::ClipRegion region;

  explicit Shape(const Rings& outline) : rings(outline), region(outline) {
    BBox box = BBox::of(rings);
    std::size_t edges = 0;
    for (const Ring& ring : rings) edges += ring.size();
    if (box.is_empty() || edges == 0) return;
    // About one cell for every edge, never finer than the slack.
    cell_ = std::fmax(std::sqrt(std::fmax(box.width() * box.height(), 1e-12) / static_cast<double>(edges)), 0.01);
    origin_ = box.min - Pt{outside_slack, outside_slack};
    nx_ = static_cast<std::int64_t>((box.width() + 2.0 * outside_slack) / cell_) + 1;
    ny_ = static_cast<std::int64_t>((box.height() + 2.0 * outside_slack) / cell_) + 1;
    if (nx_ * ny_ > 4 * static_cast<std::int64_t>(edges) + 1024) {
      nx_ = ny_ = 0;  // a degenerate box: look at every edge
      return;
    }
    std::vector<std::pair<std::size_t, OnRing>> filed;
    for (std::size_t r = 0; r < rings.size(); ++r) {
      const Ring& ring = rings[r];
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const Pt a = ring[i];
        const Pt b = ring[(i + 1) % ring.size()];
        const auto [x0, y0] = cell_at({std::fmin(a.x, b.x) - outside_slack, std::fmin(a.y, b.y) - outside_slack});
        const auto [x1, y1] = cell_at({std::fmax(a.x, b.x) + outside_slack, std::fmax(a.y, b.y) + outside_slack});
        for (std::int64_t y = y0; y <= y1; ++y)
          for (std::int64_t x = x0; x <= x1; ++x) filed.push_back({static_cast<std::size_t>(y * nx_ + x), OnRing{r, i}});
      }
    }
    const auto cells = static_cast<std::size_t>(nx_ * ny_);
    first_.assign(cells + 1, 0);
    for (const auto& f : filed) ++first_[f.first + 1];
    for (std::size_t c = 0; c < cells; ++c) first_[c + 1] += first_[c];
    entries_.resize(filed.size());
    std::vector<std::size_t> fill(first_.begin(), first_.end() - 1);
    for (const auto& f : filed) entries_[fill[f.first]++] = f.second;
  }

  // The needle points a stitch from a to b needs in between to stay in the shape: none
  // when the straight stitch stays inside. Where it would cut across a hole or a bay of
  // the outline and both ends lie on the same ring of the outline (as the ends of clipped
  // pieces do), the points of that ring between them along its shorter way, when that
  // way is at most `most` long; otherwise the two cannot be joined.
  std::optional<std::vector<Pt>> between(Pt a, Pt b, double most) const {
    if (stays_inside(region, a, b)) return std::vector<Pt>{};
    const auto on = at(a);
    const auto to = at(b);
    if (!on || !to || on->ring != to->ring) return std::nullopt;
    const Ring& ring = rings[on->ring];
    const std::size_t n = ring.size();
    if (on->edge == to->edge) return std::vector<Pt>{};
    // Forwards: the ends of the edges from a's edge up to b's; backwards: their starts.
    std::vector<Pt> forward;
    double forward_len = 0.0;
    for (std::size_t i = (on->edge + 1) % n;; i = (i + 1) % n) {
      forward_len += Pt::dist(forward.empty() ? a : forward.back(), ring[i]);
      forward.push_back(ring[i]);
      if (i == to->edge || forward_len > most) break;
    }
    forward_len += Pt::dist(forward.back(), b);
    std::vector<Pt> backward;
    double backward_len = 0.0;
    for (std::size_t i = on->edge;; i = (i + n - 1) % n) {
      backward_len += Pt::dist(backward.empty() ? a : backward.back(), ring[i]);
      backward.push_back(ring[i]);
      if (i == (to->edge + 1) % n || backward_len > most) break;
    }
    backward_len += Pt::dist(backward.back(), b);
    if (std::fmin(forward_len, backward_len) > most) return std::nullopt;
    return forward_len <= backward_len ? forward : backward;
  }

 private:
  struct OnRing {
    std::size_t ring;
    std::size_t edge;  // from point edge to the next
  };

  // The edge of the outline that p lies on, within the slack (the nearest, the first in
  // ring order of equally near ones); none when p lies off it.
  std::optional<OnRing> at(Pt p) const {
    std::optional<OnRing> best;
    double best_d = outside_slack;
    const auto look = [&](OnRing e) {
      const Ring& ring = rings[e.ring];
      const double d = geom::dist_to_segment(p, ring[e.edge], ring[(e.edge + 1) % ring.size()]);
      // The edges come in ring order, in the grid's cells as well.
      if (d < best_d || (!best && d <= best_d)) {
        best_d = d;
        best = e;
      }
    };
    if (nx_ == 0) {
      for (std::size_t r = 0; r < rings.size(); ++r)
        for (std::size_t i = 0; i < rings[r].size(); ++i) look({r, i});
      return best;
    }
    const auto [x, y] = cell_at(p);
    const auto c = static_cast<std::size_t>(y * nx_ + x);
    for (std::size_t k = first_[c]; k < first_[c + 1]; ++k) look(entries_[k]);
    return best;
  }

  std::pair<std::int64_t, std::int64_t> cell_at(Pt p) const {
    const auto index = [&](double v, std::int64_t n) {
      return static_cast<std::int64_t>(std::fmax(0.0, std::fmin(std::floor(v / cell_), static_cast<double>(n))));
    };
    return {index(p.x - origin_.x, nx_ - 1), index(p.y - origin_.y, ny_ - 1)};
  }

  // The ring edges filed by the cells of a grid that their boxes, widened by the slack,
  // touch: a point's edges within the slack are all filed in its own cell.
  double cell_ = 1.0;
  Pt origin_;
  std::int64_t nx_ = 0;
  std::int64_t ny_ = 0;
  std::vector<std::size_t> first_;
  std::vector<OnRing> entries_;
};

// The pieces in order, each sewn on from the one before through the needle points
// `via` gives between the two ends, or beginning a new run where it gives none.
template <class Via>
std::vector<Run> joined(std::vector<std::vector<Pt>> pieces, Via&& via) {
  std::vector<Run> out;
  Run current;
  for (auto& piece : pieces) {
    if (piece.size() < 2) continue;
    if (!current.empty()) {
      if (const std::optional<std::vector<Pt>> between = via(current.back(), piece.front())) {
        current.insert(current.end(), between->begin(), between->end());
      } else {
        out.push_back(std::move(current));
        current.clear();
      }
    }
    if (current.empty()) {
      current = std::move(piece);
    } else {
      current.insert(current.end(), piece.begin(), piece.end());
    }
  }
  if (current.size() >= 2) out.push_back(std::move(current));
  return out;
}

// The pieces joined as `join` joins them, except that where the joining stitch would
// leave the shape it follows the outline instead when both ends lie on the same ring
// not far apart along it, and otherwise the piece begins a new run.
std::vector<Run> join_inside(std::vector<std::vector<Pt>> pieces, double gap, const Shape& shape) {
  return joined(std::move(pieces), [&](Pt a, Pt b) -> std::optional<std::vector<Pt>> {
    if (Pt::dist(a, b) > gap) return std::nullopt;
    return shape.between(a, b, 2.0 * gap);
  });
}

// A needle point may be left out where the stitch that replaces the two beside it passes
// this close to it: a twentieth of a millimetre, an eighth of a thread's width.
constexpr double thinning_reach = 0.05;
// How far a stitch that keeps inside the shape may pass from a needle point it replaces.
constexpr double corner_reach = 0.25;

// The grid of the stitch file the plan writes: needle points are placed on whole tenths
// of a millimetre, which makes a stitch up to 0.14 mm shorter than drawn.
constexpr double file_grid = 0.1;

// Whether the stitch from a to b is shorter than `shortest`, as drawn or as sewn once its
// ends are placed on the stitch file's grid.
bool short_stitch(Pt a, Pt b, double shortest) {
  if (Pt::dist(a, b) < shortest) return true;
  const auto on_grid = [](Pt p) { return Pt{std::round(p.x / file_grid), std::round(p.y / file_grid)}; };
  return Pt::dist(on_grid(a), on_grid(b)) * file_grid < shortest;
}

// The pieces without those shorter in all than `shortest`: a row that only clips the
// corner of the outline or grazes a hole leaves a sliver that sews as one short stitch
// with a turn at each end and covers nothing to see. A shape of slivers alone keeps them.
// Taken out once the pieces are in their sewing order, so the order is the same without.
std::vector<std::vector<Pt>> without_slivers(std::vector<std::vector<Pt>> pieces, double shortest) {
  const auto sliver = [&](const std::vector<Pt>& piece) { return geom::polyline_len(piece) < shortest; };
  if (!std::all_of(pieces.begin(), pieces.end(), sliver)) std::erase_if(pieces, sliver);
  return pieces;
}

// The runs with stitches shorter than `shortest` taken out where that changes nothing a
// person could see: following an outline point by point, or sewing a line in two at a
// corner, leaves needle points closer together than a machine sews well, and short
// stitches pile up and break thread. A point goes where the stitch past it, or the one
// before it, can take its place and pass within the reach of it, or within a quarter of
// a millimetre of it while keeping inside the shape (where a row grazes a hole's corner,
// its two ends lie either side of the corner a few hundredths apart); at a sharp turn it
// stays, short stitch and all.
std::vector<Run> without_short_stitches(std::vector<Run> runs, double shortest, const polyops::ClipRegion& region) {
  const auto replaces = [&](Pt p, Pt a, Pt b) {
    const double d = geom::dist_to_segment(p, a, b);
    return d <= thinning_reach || (d <= corner_reach && stays_inside(region, a, b));
  };
  for (Run& run : runs) {
    if (run.size() < 3) continue;
    Run out;
    out.reserve(run.size());
    out.push_back(run[0]);
    for (std::size_t i = 1; i + 1 < run.size(); ++i) {
      if (!short_stitch(out.back(), run[i], shortest)) {
        out.push_back(run[i]);
        continue;
      }
      // Left out: the stitch from the last point kept to the next one takes its place.
      if (replaces(run[i], out.back(), run[i + 1])) continue;
      // Or the last point kept goes, when the stitch before it can reach this one.
      if (out.size() >= 2 && replaces(out.back(), out[out.size() - 2], run[i])) {
        out.back() = run[i];
        continue;
      }
      out.push_back(run[i]);
    }
    const Pt end = run.back();
    if (out.size() >= 2 && short_stitch(out.back(), end, shortest) && replaces(out.back(), out[out.size() - 2], end)) {
      out.back() = end;
    } else {
      out.push_back(end);
    }
    run = std::move(out);
  }
  return runs;
}

// The run as run::limit leaves it (stitches shorter than `min` dropped, those longer than
// `max` split), except that a needle point is kept, short stitch and all, where dropping
// it would make the stitch past it cut across a corner of the outline or of a hole.
Run limit_inside(Run points, double min, double max, const polyops::ClipRegion& region) {
  if (points.empty()) return points;
  const double step = std::fmax(max, 0.5);
  Run out;
  out.reserve(points.size());
  out.push_back(points[0]);
  const std::size_t last = points.size() - 1;
  for (std::size_t j = 1; j <= last; ++j) {
    const Pt q = points[j];
    if (Pt::dist(q, out.back()) < min) {
      if (j != last) {
        if (stays_inside(region, out.back(), points[j + 1])) continue;
      } else if (out.size() >= 2 && stays_inside(region, out[out.size() - 2], q)) {
        // The run must still end at its end: the last kept point gives way instead,
        // unless it is the start, which the end then joins however short the stitch.
        out.pop_back();
      }
    }
    const Pt h = out.back();
    const std::size_t c = std::max<std::size_t>(1, ceil_count(Pt::dist(q, h) / step));
    if (c > budget::max_points || !budget::take(c)) return out;
    for (std::size_t k = 1; k < c; ++k) out.push_back(h + (q - h) * (static_cast<double>(k) / static_cast<double>(c)));
    out.push_back(q);
  }
  return out;
}

// The starts of pieces filed by cells of a grid, for the search of the nearest start left.
class StartGrid {
 public:
  StartGrid(const std::vector<std::vector<Pt>>& pieces, double cell) {
    BBox box;
    for (const auto& piece : pieces)
      if (!piece.empty()) box.include(piece.front());
    if (box.is_empty()) return;
    // At most about a million cells, however far apart the starts lie.
    cell_ = std::fmax(std::fmax(cell, 1e-6), std::fmax(box.width(), box.height()) / 1024.0);
    origin_ = box.min;
    nx_ = static_cast<std::int64_t>(box.width() / cell_) + 1;
    ny_ = static_cast<std::int64_t>(box.height() / cell_) + 1;
    const auto cells = static_cast<std::size_t>(nx_ * ny_);
    first_.assign(cells + 1, 0);
    left_.assign(cells, 0);
    std::vector<std::size_t> cell_of(pieces.size(), cells);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].empty()) continue;
      const auto [x, y] = cell_at(pieces[i].front());
      cell_of[i] = static_cast<std::size_t>(std::clamp<std::int64_t>(y, 0, ny_ - 1) * nx_ +
                                            std::clamp<std::int64_t>(x, 0, nx_ - 1));
      ++first_[cell_of[i] + 1];
      ++left_[cell_of[i]];
    }
    for (std::size_t c = 0; c < cells; ++c) first_[c + 1] += first_[c];
    entries_.resize(first_[cells]);
    std::vector<std::size_t> fill(first_.begin(), first_.end() - 1);
    for (std::size_t i = 0; i < pieces.size(); ++i)
      if (cell_of[i] < cells) entries_[fill[cell_of[i]]++] = i;
    used_.assign(pieces.size(), false);
  }

  // The piece left whose start is nearest to p (the first of equally near ones), taken
  // out of the grid; none when every piece is taken.
  std::optional<std::size_t> take_nearest(Pt p, const std::vector<std::vector<Pt>>& pieces) {
    if (nx_ == 0) return std::nullopt;
    const auto [cx, cy] = cell_at(p);
    const std::int64_t reach = std::max({cx, nx_ - 1 - cx, cy, ny_ - 1 - cy, std::int64_t{0}});
    std::optional<std::size_t> best;
    double best_d = std::numeric_limits<double>::infinity();
    const auto look = [&](std::int64_t x, std::int64_t y) {
      if (x < 0 || y < 0 || x >= nx_ || y >= ny_) return;
      const auto c = static_cast<std::size_t>(y * nx_ + x);
      if (left_[c] == 0) return;
      for (std::size_t k = first_[c]; k < first_[c + 1]; ++k) {
        const std::size_t i = entries_[k];
        if (used_[i]) continue;
        const double d = Pt::dist(pieces[i].front(), p);
        if (d < best_d || (d == best_d && best && i < *best)) {
          best_d = d;
          best = i;
        }
      }
    };
    // The rings of cells nearer to p than the grid's edge hold none of its cells.
    const std::int64_t outside = std::max({cx - (nx_ - 1), -cx, cy - (ny_ - 1), -cy, std::int64_t{0}});
    for (std::int64_t k = outside; k <= reach; ++k) {
      // The cells k steps away (as a king moves) from p's cell; every start beyond them
      // lies more than k cells away.
      for (std::int64_t x = std::max(cx - k, std::int64_t{0}); x <= std::min(cx + k, nx_ - 1); ++x) {
        look(x, cy - k);
        if (k > 0) look(x, cy + k);
      }
      for (std::int64_t y = std::max(cy - k + 1, std::int64_t{0}); y <= std::min(cy + k - 1, ny_ - 1); ++y) {
        look(cx - k, y);
        if (k > 0) look(cx + k, y);
      }
      if (best && best_d < static_cast<double>(k) * cell_) break;
    }
    if (best) take(*best, pieces);
    return best;
  }

  // The first piece left (in the pieces' order) whose start lies within `gap` of p and
  // that joins(start) accepts, taken out of the grid; `gap` is at most the cell width the
  // grid was made with.
  template <class Joins>
  std::optional<std::size_t> take_first_within(Pt p, double gap, const std::vector<std::vector<Pt>>& pieces,
                                               Joins&& joins) {
    if (nx_ == 0) return std::nullopt;
    const auto [cx, cy] = cell_at(p);
    near_.clear();
    for (std::int64_t y = std::max(cy - 1, std::int64_t{0}); y <= std::min(cy + 1, ny_ - 1); ++y) {
      for (std::int64_t x = std::max(cx - 1, std::int64_t{0}); x <= std::min(cx + 1, nx_ - 1); ++x) {
        const auto c = static_cast<std::size_t>(y * nx_ + x);
        if (left_[c] == 0) continue;
        for (std::size_t k = first_[c]; k < first_[c + 1]; ++k) {
          const std::size_t i = entries_[k];
          if (!used_[i] && !(Pt::dist(pieces[i].front(), p) > gap)) near_.push_back(i);
        }
      }
    }
    // Asking whether a piece joins on costs more than the rest: ask in the pieces' order.
    std::sort(near_.begin(), near_.end());
    for (const std::size_t i : near_) {
      if (joins(pieces[i].front())) {
        take(i, pieces);
        return i;
      }
    }
    return std::nullopt;
  }

  void take(std::size_t i, const std::vector<std::vector<Pt>>& pieces) {
    if (used_[i] || pieces[i].empty()) return;
    used_[i] = true;
    const auto [x, y] = cell_at(pieces[i].front());
    --left_[static_cast<std::size_t>(std::clamp<std::int64_t>(y, 0, ny_ - 1) * nx_ +
                                     std::clamp<std::int64_t>(x, 0, nx_ - 1))];
  }

 private:
  std::pair<std::int64_t, std::int64_t> cell_at(Pt p) const {
    // Kept within ±1e9, NaN included (it gives 1e9).
    const auto index = [&](double v) { return static_cast<std::int64_t>(std::fmax(-1e9, std::fmin(std::floor(v / cell_), 1e9))); };
    return {index(p.x - origin_.x), index(p.y - origin_.y)};
  }

  double cell_ = 1.0;
  Pt origin_;
  std::int64_t nx_ = 0;
  std::int64_t ny_ = 0;
  std::vector<std::size_t> first_;  // where each cell's entries begin
  std::vector<std::size_t> left_;   // how many of them are not taken
  std::vector<std::size_t> entries_;
  std::vector<bool> used_;
  std::vector<std::size_t> near_;  // the pieces left within the gap, reused from call to call
};

// The pieces of rows across a shape in the order they are sewn: the first piece first,
// then the earliest piece left, in the rows' order, that starts within `gap` of where
// the last one ended, else the piece left whose start lies nearest. In the rows' order
// every row that a hole or a bay of the outline cuts in two jumps across the gap and
// back on the next row; in this order the pieces on one side follow one another row
// after row as the serpentine laid them, and the fill moves across once the side is
// done. A piece whose joining stitch would leave the shape (across a hole's edge) is not
// taken as joining on. Each piece keeps its direction and its needle points, and a shape
// whose rows join up in their own order is sewn in it.
std::vector<std::vector<Pt>> nearest_first(std::vector<std::vector<Pt>> pieces, double gap,
                                           const Shape& shape) {
  std::erase_if(pieces, [](const std::vector<Pt>& piece) { return piece.size() < 2; });
  if (pieces.size() < 3) return pieces;
  StartGrid grid(pieces, gap);
  std::vector<std::vector<Pt>> out;
  out.reserve(pieces.size());
  grid.take(0, pieces);
  out.push_back(std::move(pieces[0]));
  while (out.size() < pieces.size()) {
    const Pt end = out.back().back();
    std::optional<std::size_t> next =
        grid.take_first_within(end, gap, pieces, [&](Pt start) { return shape.between(end, start, 2.0 * gap).has_value(); });
    if (!next) next = grid.take_nearest(end, pieces);
    if (!next) break;
    out.push_back(std::move(pieces[*next]));
  }
  return out;
}

}  // namespace

// ---- shared routines ----

std::vector<Pt> run_shifted(std::span<const Pt> polyline, double step, double shift) {
  std::vector<Pt> out;
  if (polyline.empty()) return out;
  out.push_back(polyline.front());
  const double length = geom::polyline_len(polyline);
  const double end = length - 0.3 * step;
  const double d0 = shift > 0.3 * step ? shift : step;
  if (step > 0.0 && d0 < end) {
    const std::size_t count = ceil_count((end - d0) / step) + 1;
    if (count > budget::max_points) {
      refuse_room();
      return out;
    }
    if (!budget::take(count + 2)) return out;
    Walker walk(polyline);
    for (std::size_t k = 0; k < count; ++k) {
      const double d = d0 + static_cast<double>(k) * step;
      if (!(d < end)) break;
      out.push_back(walk.at(d));
    }
  }
  out.push_back(polyline.back());
  return out;
}

std::vector<Pt> offset_polyline(std::span<const Pt> polyline, double d) {
  const std::size_t n = polyline.size();
  std::vector<Pt> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Pt prev = polyline[i == 0 ? 0 : i - 1];
    const Pt next = polyline[std::min(i + 1, n - 1)];
    const Pt u = (next - prev).norm();
    out.push_back(polyline[i] + Pt{-u.y, u.x} * d);
  }
  return out;
}

std::vector<std::vector<Pt>> serpentine(const std::vector<Row>& rows, double step) {
  std::vector<std::vector<Pt>> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row row = rows[i];
    if (i % 2 == 1) reverse_row(row);
    const double shift = static_cast<double>(i % 3) * step / 3.0;
    for (const auto& piece : row) {
      if (piece.empty()) continue;
      out.push_back(run_shifted(piece, step, shift));
    }
  }
  return out;
}

std::vector<Run> join(std::vector<std::vector<Pt>> pieces, double gap) {
  return joined(std::move(pieces), [gap](Pt a, Pt b) -> std::optional<std::vector<Pt>> {
    if (Pt::dist(a, b) > gap) return std::nullopt;
    return std::vector<Pt>{};
  });
}

// ---- motif ----

std::vector<Run> motif(const Rings& rings, const Params& params) {
  const double a = params.angle * deg_to_rad;
  const double ca = std::cos(a);
  const double sa = std::sin(a);
  BBox box;
  for (const Ring& ring : rings)
    for (const Pt p : ring) box.include({p.x * ca + p.y * sa, p.y * ca - p.x * sa});
  if (box.is_empty()) return {};

  const double p = std::fmax(params.spacing, 1.0);
  const double s = std::fmax(params.motif_scale, 1.0);
  const double amp = 0.45 * p;
  const bool diamond = params.motif == design::params::MotifKind::Diamond;
  const std::vector<double> phases = diamond ? std::vector<double>{0.0, 0.5} : std::vector<double>{0.0};

  const double k_rows = std::ceil((box.height() + 2.0 * p) / p);
  const double m_points = std::ceil((2.0 * s + std::fmax(box.width(), 0.0)) / (s * 0.0625));
  // Every pass lays M + 1 points on each of K + 1 rows: refuse a shape that would make
  // that work unbounded rather than spend minutes on it.
  if (!((k_rows + 1.0) * (m_points + 1.0) * static_cast<double>(phases.size()) <= max_line_points)) {
    refuse_room();
    return {};
  }
  const std::size_t k_count = ceil_count(k_rows);
  const std::size_t m_count = ceil_count(m_points);

  const Shape shape(rings);
  const polyops::ClipRegion& region = shape.region;
  std::vector<Row> passes;
  std::vector<Pt> line(m_count + 1);
  for (std::size_t r = 0; r <= k_count; ++r) {
    if (out_of_room()) break;
    const double y = box.min.y - p + static_cast<double>(r) * p;
    for (const double phase : phases) {
      for (std::size_t i = 0; i <= m_count; ++i) {
        const double x = box.min.x - s + static_cast<double>(i) * s / 16.0;
        const double g = motif_offset(params.motif, x / s + phase);
        const double yy = y + amp * g;
        line[i] = {x * ca - yy * sa, yy * ca + x * sa};
      }
      Row pieces = region.clip(line);
      if (!pieces.empty()) passes.push_back(std::move(pieces));
    }
  }

  const double q = std::fmax(params.stitch_len, 0.5);
  std::vector<std::vector<Pt>> stitched;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    if (i % 2 == 1) reverse_row(passes[i]);
    for (const auto& piece : passes[i])
      stitched.push_back(sewn_inside(piece, region, [&](std::span<const Pt> stretch) { return run::run_stitch(stretch, q); }));
  }
  const double gap = std::fmax(2.0 * p, 1.2 * q);
  const double shortest = std::fmax(params.min_len, 0.3);
  std::vector<Run> runs = without_short_stitches(
      join_inside(without_slivers(nearest_first(std::move(stitched), gap, shape), shortest), gap, shape), shortest,
      region);

  std::vector<Run> out;
  out.reserve(runs.size());
  for (auto& r : runs) {
    Run limited = limit_inside(std::move(r), shortest, 12.0, region);
    if (limited.size() >= 2) out.push_back(std::move(limited));
  }
  return out;
}

// ---- guided ----

std::vector<Run> guided(const Rings& rings, const std::optional<std::vector<Pt>>& guide, const Params& params) {
  const BBox box = BBox::of(rings);
  if (box.is_empty()) return {};
  const double diag = (box.max - box.min).len();
  const Pt centre = box.center();

  std::vector<Pt> g;
  if (guide && guide->size() >= 2 && geom::polyline_len(*guide) > 0.5) {
    g = *guide;
  } else {
    // The default arch: from the box's left side at mid height up to a quarter of the
    // height above the middle (Y grows downwards) and back down at the right side.
    g.reserve(33);
    for (int i = 0; i <= 32; ++i) {
      const double t = i / 32.0;
      const double b = 2.0 * t - 1.0;
      g.push_back({box.min.x + t * box.width(), centre.y - (1.0 - b * b) * box.height() / 4.0});
    }
  }

  // Lengthened by the diagonal at both ends, so that every offset copy crosses the shape.
  const Pt u0 = (g[1] - g[0]).norm();
  const Pt un = (g[g.size() - 1] - g[g.size() - 2]).norm();
  std::vector<Pt> longer;
  longer.reserve(g.size() + 2);
  longer.push_back(g.front() - u0 * diag);
  longer.insert(longer.end(), g.begin(), g.end());
  longer.push_back(g.back() + un * diag);

  // Resampled, so every row costs the same whatever the detail of the guide.
  const double length = geom::polyline_len(longer);
  std::vector<Pt> resampled;
  resampled.reserve(257);
  Walker walk(longer);
  for (int i = 0; i <= 256; ++i) resampled.push_back(walk.at(i * length / 256.0));

  const double s = std::fmax(params.spacing, 0.2);
  const double v = std::ceil(diag / s);
  if (!((2.0 * v + 5.0) * 257.0 <= max_line_points)) {
    refuse_room();
    return {};
  }
  const auto reach = zorl::core::saturate_cast<std::int64_t>(v) + 2;

  const Shape shape(rings);
  const polyops::ClipRegion& region = shape.region;
  std::vector<Row> rows;
  for (std::int64_t k = -reach; k <= reach; ++k) {
    if (out_of_room()) break;
    Row pieces = region.clip(offset_polyline(resampled, static_cast<double>(k) * s));
    if (!pieces.empty()) rows.push_back(std::move(pieces));
  }

  const double w = std::fmax(params.stitch_len, 0.5);
  const double gap = std::fmax(4.0 * s, 1.2 * w);
  // The rows sewn as `serpentine` sews them, with needle points added where a stitch
  // would cut across a bend of the outline.
  std::vector<std::vector<Pt>> stitched;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i % 2 == 1) reverse_row(rows[i]);
    const double shift = static_cast<double>(i % 3) * w / 3.0;
    for (const auto& piece : rows[i]) {
      if (piece.empty()) continue;
      stitched.push_back(
          sewn_inside(piece, region, [&](std::span<const Pt> stretch) { return run_shifted(stretch, w, shift); }));
    }
  }
  return without_short_stitches(
      join_inside(without_slivers(nearest_first(std::move(stitched), gap, shape), 0.3), gap, shape), 0.3, region);
}

// ---- contour ----

namespace {

// How far a level's points may move when it is thinned before the next inset by f: the
// gap between an arc of radius f and its chords at the round joins' steps of 0.05 rad,
// which that inset leaves as well. Added up over the levels it stays within the gap a
// one-step inset by the whole distance leaves on its own arcs.
double thinning(double f) { return f * (1.0 - std::cos(0.025)); }

// The ring without the points that lie within tol of the edge between their neighbours,
// never two neighbours at once, so every point left out is within tol of the edge that
// takes its place. One pass: the short chords round joins add are most of what goes.
Ring thinned(const Ring& ring, double tol) {
  const std::size_t n = ring.size();
  if (n <= 3) return ring;
  Ring out;
  out.reserve(n);
  out.push_back(ring[0]);
  bool dropped = false;
  for (std::size_t i = 1; i < n; ++i) {
    const Pt a = out.back();
    const Pt b = ring[i];
    const Pt c = ring[(i + 1) % n];
    const Pt ac = c - a;
    const Pt ab = b - a;
    const double len2 = ac.x * ac.x + ac.y * ac.y;
    const double cross = ac.x * ab.y - ac.y * ab.x;
    const double along = ac.x * ab.x + ac.y * ab.y;
    if (!dropped && n - (i - out.size()) > 3 && len2 > 0.0 && along >= 0.0 && along <= len2 &&
        cross * cross <= tol * tol * len2) {
      dropped = true;
      continue;
    }
    out.push_back(b);
    dropped = false;
  }
  return out;
}

Rings thinned(const Rings& level, double tol) {
  Rings out;
  out.reserve(level.size());
  for (const Ring& ring : level) out.push_back(thinned(ring, tol));
  return out;
}

// The squared distance from p to the box, 0 inside it.
double box_d2(const BBox& b, Pt p) {
  const double dx = std::fmax(std::fmax(b.min.x - p.x, p.x - b.max.x), 0.0);
  const double dy = std::fmax(std::fmax(b.min.y - p.y, p.y - b.max.y), 0.0);
  return dx * dx + dy * dy;
}

// The edges of one level's rings, cut into pieces no longer than a cell and filed by the
// cells their boxes touch, so that the rings passing within a cell's width of a point
// are found by looking at the nine cells round it.
class EdgeGrid {
 public:
  // Only the edges that reach into `keep` are filed.
  EdgeGrid(std::span<const Ring> rings, double reach, const BBox& keep) {
    const auto kept = [&](Pt a, Pt b) {
      return (a.x >= keep.min.x || b.x >= keep.min.x) && (a.x <= keep.max.x || b.x <= keep.max.x) &&
             (a.y >= keep.min.y || b.y >= keep.min.y) && (a.y <= keep.max.y || b.y <= keep.max.y);
    };
    BBox box;
    double length = 0.0;
    std::size_t edges = 0;
    for (const Ring& ring : rings) {
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const Pt a = ring[i];
        const Pt b = ring[(i + 1) % ring.size()];
        if (!kept(a, b)) continue;
        box.include(a);
        box.include(b);
        length += std::sqrt(geom::dot(b - a, b - a));
        ++edges;
      }
    }
    if (box.is_empty() || edges == 0) return;
    // Cells about as wide as an edge is long keep the pieces few on long straight edges,
    // and no more cells than a few for every edge keep the grid's size to the level's.
    const double area = std::fmax(box.width(), reach) * std::fmax(box.height(), reach);
    cell_ = std::max({reach, length / static_cast<double>(edges), std::sqrt(area / (4.0 * static_cast<double>(edges)))});
    if (!std::isfinite(cell_)) return;
    origin_ = box.min;
    nx_ = static_cast<std::int64_t>(box.width() / cell_) + 1;
    ny_ = static_cast<std::int64_t>(box.height() / cell_) + 1;
    std::vector<Entry> filed;
    std::vector<std::size_t> cells;
    filed.reserve(2 * edges);
    cells.reserve(2 * edges);
    for (std::size_t r = 0; r < rings.size(); ++r) {
      const Ring& ring = rings[r];
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const Pt a = ring[i];
        const Pt b = ring[(i + 1) % ring.size()];
        if (!kept(a, b)) continue;
        const std::size_t pieces = std::max<std::size_t>(1, ceil_count(std::sqrt(geom::dot(b - a, b - a)) / cell_));
        for (std::size_t k = 0; k < pieces; ++k) {
          const Pt pa = a + (b - a) * (static_cast<double>(k) / static_cast<double>(pieces));
          const Pt pb = a + (b - a) * (static_cast<double>(k + 1) / static_cast<double>(pieces));
          const auto [x0, y0] = cell_at(Pt{std::fmin(pa.x, pb.x), std::fmin(pa.y, pb.y)});
          const auto [x1, y1] = cell_at(Pt{std::fmax(pa.x, pb.x), std::fmax(pa.y, pb.y)});
          for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y) {
              filed.push_back({r, pa, pb, 0});
              cells.push_back(static_cast<std::size_t>(y * nx_ + x));
            }
        }
      }
    }
    const auto count = static_cast<std::size_t>(nx_ * ny_);
    first_.assign(count + 1, 0);
    for (const std::size_t c : cells) ++first_[c + 1];
    for (std::size_t c = 0; c < count; ++c) first_[c + 1] += first_[c];
    entries_.resize(filed.size());
    std::vector<std::size_t> fill(first_.begin(), first_.end() - 1);
    for (std::size_t e = 0; e < filed.size(); ++e) entries_[fill[cells[e]]++] = filed[e];
    // Within a cell the pieces of one ring lie together, in ring order: each entry keeps
    // where the next ring's pieces begin, so a ring already found is passed over at once.
    for (std::size_t c = 0; c < count; ++c) {
      for (std::size_t e = first_[c + 1]; e-- > first_[c];) {
        const bool last = e + 1 == first_[c + 1] || entries_[e + 1].ring != entries_[e].ring;
        entries_[e].next_ring = last ? e + 1 : entries_[e + 1].next_ring;
      }
    }
  }

  // Calls found(ring) for every ring with an edge within `reach` of p (reach at most
  // the reach the grid was made for) that wanted(ring) asks for, once for each such
  // piece of edge.
  template <class W, class F>
  void near(Pt p, double reach, W&& wanted, F&& found) const {
    if (nx_ == 0) return;
    const auto [cx, cy] = cell_at(p);
    const double reach2 = reach * reach;
    for (std::int64_t y = std::max<std::int64_t>(cy - 1, 0); y <= std::min(cy + 1, ny_ - 1); ++y) {
      for (std::int64_t x = std::max<std::int64_t>(cx - 1, 0); x <= std::min(cx + 1, nx_ - 1); ++x) {
        const auto c = static_cast<std::size_t>(y * nx_ + x);
        for (std::size_t e = first_[c]; e < first_[c + 1]; ++e) {
          const Entry& it = entries_[e];
          if (!wanted(it.ring)) {
            e = it.next_ring - 1;
            continue;
          }
          const Pt ab = it.b - it.a;
          const Pt ap = p - it.a;
          const double len2 = geom::dot(ab, ab);
          const double t = len2 > 0.0 ? std::clamp(geom::dot(ap, ab) / len2, 0.0, 1.0) : 0.0;
          const Pt off = ap - ab * t;
          if (geom::dot(off, off) <= reach2) found(it.ring);
        }
      }
    }
  }

 private:
  struct Entry {
    std::size_t ring;
    Pt a;
    Pt b;
    std::size_t next_ring = 0;  // the first entry of the cell's next ring
  };

  // The cell of p, clamped to the grid (every edge lies inside it; a point outside it
  // finds the edges of the border cells, which are as near as any).
  std::pair<std::int64_t, std::int64_t> cell_at(Pt p) const {
    const auto index = [&](double v, std::int64_t n) {
      return static_cast<std::int64_t>(std::fmax(0.0, std::fmin(std::floor(v / cell_), static_cast<double>(n - 1))));
    };
    return {index(p.x - origin_.x, nx_), index(p.y - origin_.y, ny_)};
  }

  double cell_ = 1.0;
  Pt origin_;
  std::int64_t nx_ = 0;
  std::int64_t ny_ = 0;
  std::vector<std::size_t> first_;  // where each cell's entries begin
  std::vector<Entry> entries_;
};

// The rings of all inset levels, outermost level first, and which rings of neighbouring
// levels lie next to each other: each ring of a level lies one spacing inside the rings
// of the level before that it was inset from.
struct Levels {
  Rings rings;
  std::vector<std::size_t> level;                   // the level of each ring
  std::vector<std::vector<std::size_t>> neighbours;  // rings of the levels before and after
  std::vector<bool> inner;                          // has a ring of the next level inside it
};

Levels inset_levels(const Rings& rings, double f) {
  Levels out;
  Rings level;
  std::size_t first = 0;  // where the level before begins in out.rings
  for (int i = 0; i < 2000; ++i) {
    if (out_of_room()) break;
    // Each level is the one before inset by one spacing. With round joins that is the
    // outline inset by the whole distance (taking away a disc of radius a and then one
    // of radius b takes away what one of radius a + b does), as near as the arc steps
    // allow; but an inset by one spacing moves each edge only a short way, so it costs
    // about what its points cost, where a deep inset of the whole outline pays for every
    // crossing of the far-moved edges. Thinning the level first keeps the short chords
    // that each round join adds from piling up from level to level.
    level = i == 0 ? polyops::offset_joined(rings, -0.5 * f, polyops::Join::round())
                   : polyops::offset_joined(thinned(level, thinning(f)), -f, polyops::Join::round());
    std::erase_if(level, [](const Ring& r) { return r.empty(); });
    if (level.empty()) break;
    std::size_t points = 0;
    for (const Ring& r : level) points += r.size();
    // The levels are all kept until they are sewn: they count as work of the object.
    if (!budget::take(points)) break;
    const std::size_t begin = out.rings.size();
    for (Ring& r : level) {
      out.rings.push_back(r);
      out.level.push_back(static_cast<std::size_t>(i));
    }
    out.neighbours.resize(out.rings.size());
    out.inner.resize(out.rings.size(), false);
    if (i > 0) {
      const auto link = [&](std::size_t outer, std::size_t ring) {
        auto& mine = out.neighbours[ring];
        if (!mine.empty() && mine.back() == outer) return;
        if (std::find(mine.begin(), mine.end(), outer) != mine.end()) return;
        mine.push_back(outer);
        out.neighbours[outer].push_back(ring);
        out.inner[outer] = true;
      };
      if (begin - first == 1) {
        for (std::size_t r = begin; r < out.rings.size(); ++r) link(first, r);
      } else {
        // A ring's points lie one spacing from the rings it was inset from; half a
        // spacing more keeps the rounding of thinning and arcs well inside.
        const double reach = 1.5 * f;
        const std::span<const Ring> before(out.rings.data() + first, begin - first);
        std::vector<BBox> boxes(before.size());
        for (std::size_t b = 0; b < before.size(); ++b) {
          BBox& box = boxes[b];
          for (const Pt q : before[b]) {
            // Plain comparisons: the rings hold no NaN, and this runs for every point.
            if (q.x < box.min.x) box.min.x = q.x;
            if (q.x > box.max.x) box.max.x = q.x;
            if (q.y < box.min.y) box.min.y = q.y;
            if (q.y > box.max.y) box.max.y = q.y;
          }
          box.min = box.min - Pt{reach, reach};
          box.max = box.max + Pt{reach, reach};
        }
        // Every point of a ring lies one spacing from the level before. When the boxes
        // of the rings say only one of them can be that near, it is the one; the grid
        // is asked only about the points that lie in more than one box. The boxes are
        // filed by the cells of a coarse grid over the level, so a point looks at those
        // of its own cell only.
        BBox all;
        for (const BBox& box : boxes) all.merge(box);
        constexpr std::int64_t bins = 32;
        const double bin_w = std::fmax(all.width() / bins, 1e-9);
        const double bin_h = std::fmax(all.height() / bins, 1e-9);
        const auto bin = [&](double v, double lo, double w) {
          return static_cast<std::int64_t>(std::fmax(0.0, std::fmin(std::floor((v - lo) / w), bins - 1.0)));
        };
        std::vector<std::vector<std::size_t>> binned(static_cast<std::size_t>(bins * bins));
        for (std::size_t b = 0; b < boxes.size(); ++b)
          for (std::int64_t y = bin(boxes[b].min.y, all.min.y, bin_h); y <= bin(boxes[b].max.y, all.min.y, bin_h); ++y)
            for (std::int64_t x = bin(boxes[b].min.x, all.min.x, bin_w); x <= bin(boxes[b].max.x, all.min.x, bin_w); ++x)
              binned[static_cast<std::size_t>(y * bins + x)].push_back(b);
        std::vector<std::pair<Pt, std::size_t>> asks;  // points that need the grid, and their ring
        BBox asked;
        for (std::size_t r = begin; r < out.rings.size(); ++r) {
          for (const Pt q : out.rings[r]) {
            std::size_t inside = 0;
            std::size_t which = 0;
            const auto& here = binned[static_cast<std::size_t>(bin(q.y, all.min.y, bin_h) * bins + bin(q.x, all.min.x, bin_w))];
            for (std::size_t k = 0; k < here.size() && inside < 2; ++k) {
              const BBox& box = boxes[here[k]];
              if (q.x >= box.min.x && q.x <= box.max.x && q.y >= box.min.y && q.y <= box.max.y) {
                ++inside;
                which = here[k];
              }
            }
            if (inside == 1) {
              link(first + which, r);
            } else if (inside > 1) {
              asks.emplace_back(q, r);
              asked.include(q);
            }
          }
        }
        if (!asks.empty()) {
          asked.min = asked.min - Pt{reach, reach};
          asked.max = asked.max + Pt{reach, reach};
          const EdgeGrid grid(before, reach, asked);
          for (const auto& [q, r] : asks) {
            const auto& mine = out.neighbours[r];
            grid.near(
                q, reach, [&](std::size_t b) { return std::find(mine.begin(), mine.end(), first + b) == mine.end(); },
                [&](std::size_t b) { link(first + b, r); });
          }
        }
      }
    }
    first = begin;
  }
  return out;
}

// The index of the ring's point nearest to p (the first of equally near ones) and the
// distance to it.
std::pair<std::size_t, double> nearest_point(const Ring& ring, Pt p) {
  std::size_t best = 0;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < ring.size(); ++k) {
    const double d = Pt::dist(ring[k], p);
    if (d < best_d) {
      best_d = d;
      best = k;
    }
  }
  return {best, best_d};
}

// Travel inside a contour fill from where one chain of rings ends to where the next
// begins, along the rings themselves: along a ring still to come, which is sewn over it
// later, or along one sewn, on its own stitches, with hops between rings that lie within
// a hop of each other. A hop between two rings still to come lies under them as travel
// under a tatami fill's later rows does; one from or to a ring sewn shows. A way may show
// as much as the travel between a tatami fill's sections (1 mm), or, where the move
// would be long enough to be cut, as much as the cut's tie-off and tie-in would (4 mm).
// Every needle point of the travel lies on a ring. The search's work is bounded per
// travel and per fill; past it, or for rings of too many points, the fill jumps as it
// would without.
class RingTravel {
 public:
  // Where a way enters the ring it leads to: on the edge from point `edge` to the next.
  struct Way {
    std::vector<Pt> points;  // from the start to the entry, both included
    std::size_t edge = 0;
  };

  RingTravel(const Rings& rings, double spacing) {
    const double step = std::fmax(spacing, 0.5);
    reach_ = std::fmax(1.5 * spacing, std::hypot(spacing, 0.5 * step) + 0.05);
    // Each ring without the points that lie within the reach of a short stitch of the
    // line between those kept (the round joins' arcs give points every few hundredths of
    // a millimetre), then with points set along the edges left at most a step apart.
    // A step apart, the rings would pass the nodes allowed: no travel, nothing thinned.
    double all_length = 0.0;
    for (const Ring& ring : rings)
      for (std::size_t k = 0; k < ring.size(); ++k) all_length += Pt::dist(ring[k], ring[(k + 1) % ring.size()]);
    if (!(all_length / step <= static_cast<double>(node_limit))) return;
    std::vector<std::vector<std::size_t>> kept(rings.size());
    std::size_t total = 0;
    for (std::size_t r = 0; r < rings.size(); ++r) {
      const Ring& ring = rings[r];
      std::vector<std::size_t>& keep = kept[r];
      if (ring.empty()) continue;
      keep.push_back(0);
      for (std::size_t i = 1; i < ring.size(); ++i) {
        const Pt next = ring[(i + 1) % ring.size()];
        bool near = i - keep.back() < 64;
        for (std::size_t j = keep.back() + 1; j <= i && near; ++j)
          near = geom::dist_to_segment(ring[j], ring[keep.back()], next) <= thinning_reach;
        if (!near) keep.push_back(i);
      }
      for (std::size_t k = 0; k < keep.size(); ++k)
        total += std::max<std::size_t>(1, ceil_count(Pt::dist(ring[keep[k]], ring[keep[(k + 1) % keep.size()]]) / step));
      if (total > node_limit) return;
    }
    first_.reserve(rings.size() + 1);
    nodes_.reserve(total);
    boxes_.resize(rings.size());
    for (std::size_t r = 0; r < rings.size(); ++r)
      for (const Pt q : rings[r]) boxes_[r].include(q);
    BBox box;
    for (std::size_t r = 0; r < rings.size(); ++r) {
      first_.push_back(nodes_.size());
      const Ring& ring = rings[r];
      const std::vector<std::size_t>& keep = kept[r];
      // Between two points kept, nodes at equal steps along the ring itself, each on
      // the edge of the ring it falls on.
      for (std::size_t k = 0; k < keep.size(); ++k) {
        const std::size_t from = keep[k];
        const std::size_t to = k + 1 < keep.size() ? keep[k + 1] : keep[0] + ring.size();
        double length = 0.0;
        for (std::size_t e = from; e < to; ++e) length += Pt::dist(ring[e % ring.size()], ring[(e + 1) % ring.size()]);
        const std::size_t parts = std::max<std::size_t>(1, ceil_count(Pt::dist(ring[from], ring[to % ring.size()]) / step));
        const double gap_len = length / static_cast<double>(parts);
        nodes_.push_back({ring[from], static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(from), true});
        box.include(ring[from]);
        double walked = 0.0;  // along the ring up to the start of edge e
        std::size_t e = from;
        for (std::size_t i = 1; i < parts; ++i) {
          const double want = gap_len * static_cast<double>(i);
          while (e + 1 < to && walked + Pt::dist(ring[e % ring.size()], ring[(e + 1) % ring.size()]) < want) {
            walked += Pt::dist(ring[e % ring.size()], ring[(e + 1) % ring.size()]);
            ++e;
          }
          const Pt a = ring[e % ring.size()];
          const Pt b = ring[(e + 1) % ring.size()];
          const double len = Pt::dist(a, b);
          const Pt q = len > 0.0 ? a + (b - a) * std::clamp((want - walked) / len, 0.0, 1.0) : a;
          nodes_.push_back({q, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(e % ring.size()), false});
          box.include(q);
        }
      }
    }
    first_.push_back(nodes_.size());
    if (nodes_.empty()) return;
    // The nodes filed by cells a hop wide, at most about a million of them.
    cell_ = std::fmax(reach_, std::fmax(box.width(), box.height()) / 1024.0);
    origin_ = box.min;
    nx_ = static_cast<std::size_t>(box.width() / cell_) + 1;
    ny_ = static_cast<std::size_t>(box.height() / cell_) + 1;
    starts_.assign(nx_ * ny_ + 1, 0);
    for (const Node& node : nodes_) ++starts_[cell_index(node.p) + 1];
    for (std::size_t c = 0; c + 1 < starts_.size(); ++c) starts_[c + 1] += starts_[c];
    filed_.resize(nodes_.size());
    std::vector<std::size_t> fill(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < nodes_.size(); ++i) filed_[fill[cell_index(nodes_[i].p)]++] = static_cast<std::uint32_t>(i);
    // Each node's hops: the nodes of other rings within reach, found once for every search.
    hop_first_.reserve(nodes_.size() + 1);
    for (std::size_t u = 0; u < nodes_.size(); ++u) {
      hop_first_.push_back(hops_.size());
      const Node& node = nodes_[u];
      const std::size_t c = cell_index(node.p);
      const std::size_t cx = c % nx_;
      const std::size_t cy = c / nx_;
      for (std::size_t y = cy > 0 ? cy - 1 : 0; y <= std::min(cy + 1, ny_ - 1); ++y) {
        for (std::size_t x = cx > 0 ? cx - 1 : 0; x <= std::min(cx + 1, nx_ - 1); ++x) {
          const std::size_t cell = y * nx_ + x;
          for (std::size_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
            const std::uint32_t v = filed_[k];
            if (nodes_[v].ring == node.ring) continue;
            const Pt delta = nodes_[v].p - node.p;
            const double d2 = delta.x * delta.x + delta.y * delta.y;
            if (d2 <= reach_ * reach_) hops_.push_back({v, static_cast<float>(std::sqrt(d2))});
          }
        }
      }
    }
    hop_first_.push_back(hops_.size());
    cost_.assign(nodes_.size(), 0.0f);
    shown_.assign(nodes_.size(), 0.0f);
    back_.assign(nodes_.size(), -1);
    mark_.assign(nodes_.size(), 0);
  }

  bool usable() const { return !nodes_.empty(); }

  // The way from the point `at` on ring `from` (its node nearest to it) onto ring `to`,
  // showing at most `most_shown` mm; none when the search finds none within its bounds.
  std::optional<Way> way(std::size_t from, Pt at, std::size_t to, double most_shown, const std::vector<bool>& sewn,
                         const polyops::ClipRegion& region) {
    if (!usable() || settled_ >= fill_limit || from + 1 >= first_.size() || to + 1 >= first_.size()) return std::nullopt;
    std::optional<std::size_t> start;
    double start_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = first_[from]; i < first_[from + 1]; ++i) {
      const Pt delta = nodes_[i].p - at;
      if (const double d = delta.x * delta.x + delta.y * delta.y; d < start_d) {
        start_d = d;
        start = i;
      }
    }
    if (!start || start_d > reach_ * reach_) return std::nullopt;
    ++stamp_;
    // Searched towards the ring's box: a way costs at least its length, so a node whose
    // cost and distance to the box pass the longest way allowed leads nowhere wanted.
    const BBox& box = boxes_[to];
    const auto ahead = [&](Pt p) { return static_cast<float>(std::sqrt(box_d2(box, p))); };
    const auto longest = static_cast<float>(1.5 * std::sqrt(box_d2(box, at)) + detour + static_cast<double>(shown_weight) * most_shown);
    using Entry = std::pair<float, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    const auto reach = [&](std::size_t v, float cost, float shown, std::int64_t back) {
      if (mark_[v] == stamp_ && cost_[v] <= cost) return;
      const float key = cost + ahead(nodes_[v].p);
      if (key > longest) return;
      mark_[v] = stamp_;
      cost_[v] = cost;
      shown_[v] = shown;
      back_[v] = back;
      queue.push({key, v});
    };
    reach(*start, 0.0f, 0.0f, -1);
    std::optional<std::size_t> goal;
    std::uint64_t settled = 0;
    while (!queue.empty()) {
      const auto [key, u] = queue.top();
      queue.pop();
      const float cost = cost_[u];
      if (key > cost + ahead(nodes_[u].p)) continue;  // reached more cheaply since
      if (nodes_[u].ring == to) {
        goal = u;
        break;
      }
      if (++settled > travel_limit) break;
      const Node& node = nodes_[u];
      // Along the ring, both ways.
      const std::size_t begin = first_[node.ring];
      const std::size_t count = first_[node.ring + 1] - begin;
      for (const std::size_t v : {begin + (u - begin + 1) % count, begin + (u - begin + count - 1) % count}) {
        if (v == u) continue;
        reach(v, cost + static_cast<float>(Pt::dist(node.p, nodes_[v].p)), shown_[u], static_cast<std::int64_t>(u));
      }
      // Hops to the other rings within reach.
      for (std::size_t k = hop_first_[u]; k < hop_first_[u + 1]; ++k) {
        const auto [v, d] = hops_[k];
        const bool hidden = !sewn[node.ring] && !sewn[nodes_[v].ring];
        const float shown = shown_[u] + (hidden ? 0.0f : d);
        if (shown > static_cast<float>(most_shown)) continue;
        reach(v, cost + d * (hidden ? hop_weight : shown_weight), shown, static_cast<std::int64_t>(u));
      }
    }
    settled_ += settled;
    if (!goal) return std::nullopt;
    // The way back, node by node: every node lies on a ring, at most a step from the
    // next along it.
    std::vector<std::size_t> chain;
    for (std::int64_t v = static_cast<std::int64_t>(*goal); v >= 0; v = back_[static_cast<std::size_t>(v)])
      chain.push_back(static_cast<std::size_t>(v));
    std::reverse(chain.begin(), chain.end());
    Way out;
    out.points.push_back(at);
    for (std::size_t i = 0; i < chain.size(); ++i) {
      const Node& node = nodes_[chain[i]];
      if ((i == 0 || nodes_[chain[i - 1]].ring != node.ring) && !stays_inside(region, out.points.back(), node.p))
        return std::nullopt;
      if (node.p != out.points.back()) out.points.push_back(node.p);
    }
    out.edge = nodes_[*goal].edge;
    return out;
  }

 private:
  struct Node {
    Pt p;
    std::uint32_t ring;
    std::uint32_t edge;  // the ring's edge it lies on, from point `edge`
    bool vertex;         // the edge's first point itself
  };

  static constexpr float hop_weight = 1.5f;
  // How much longer than twice the distance to the ring a way may be, mm.
  static constexpr double detour = 5.0;
  static constexpr float shown_weight = 4.0f;
  static constexpr std::size_t node_limit = 1'000'000;
  static constexpr std::uint64_t travel_limit = 200'000;
  static constexpr std::uint64_t fill_limit = 4'000'000;

  std::size_t cell_index(Pt p) const {
    const auto x = std::min(static_cast<std::size_t>(std::fmax(0.0, (p.x - origin_.x) / cell_)), nx_ - 1);
    const auto y = std::min(static_cast<std::size_t>(std::fmax(0.0, (p.y - origin_.y) / cell_)), ny_ - 1);
    return y * nx_ + x;
  }

  double reach_ = 0.0;
  std::vector<BBox> boxes_;  // each ring's
  std::vector<Node> nodes_;
  std::vector<std::size_t> first_;  // each ring's first node, and the end
  double cell_ = 1.0;
  Pt origin_;
  std::size_t nx_ = 0;
  std::size_t ny_ = 0;
  std::vector<std::size_t> starts_;  // each cell's first filed node, and the end
  std::vector<std::uint32_t> filed_;
  std::vector<std::size_t> hop_first_;  // each node's first hop, and the end
  std::vector<std::pair<std::uint32_t, float>> hops_;
  std::vector<float> cost_;
  std::vector<float> shown_;
  std::vector<std::int64_t> back_;
  std::vector<std::uint32_t> mark_;
  std::uint32_t stamp_ = 0;
  std::uint64_t settled_ = 0;
};

// What a travel inside a fill may show: as much as the travel between a tatami fill's
// sections, or, where the move would be long enough to be cut (3 mm, the default trim
// length), as much as the cut's tie-off and tie-in would.
double travel_shown_limit(double move) { return move > 3.0 ? 4.0 : 1.0; }

}  // namespace

// Level after level, the rings of a level lie far apart wherever the shape has holes or
// branches (the ring round the outline, then the ring round each hole), so sewn in that
// order every ring would begin a new run. Instead each ring is followed by the nearest
// unsewn ring next to it when that lies within the join gap, so that the rings between
// the outline and a hole, round one hole, or down one branch of the shape are sewn one
// after the other. Otherwise the fill goes on at the nearest ring it may begin with: one
// next to a ring already sewn, one of the outermost level, or an innermost one, so that
// a chain of rings is begun at one of its ends and never in its middle. A shape whose
// every level is one ring is sewn level after level. Where the ring the fill goes on at
// would begin a new run, the thread travels there along the rings when a way shows
// little enough, and the ring is begun where the way meets it.
std::vector<Run> contour(const Rings& rings, const Params& params) {
  const double f = std::fmax(params.spacing, 0.2);
  const double gap = 2.5 * f;
  const Levels levels = inset_levels(rings, f);
  const std::size_t n = levels.rings.size();
  if (n == 0) return {};
  const Shape shape(rings);
  const polyops::ClipRegion& region = shape.region;

  std::vector<BBox> boxes(n);
  for (std::size_t r = 0; r < n; ++r)
    for (const Pt q : levels.rings[r]) boxes[r].include(q);
  std::vector<bool> sewn(n, false);
  std::vector<bool> open(n, false);
  std::vector<std::size_t> frontier;  // rings that may begin, some of them sewn since
  const auto offer = [&](std::size_t r) {
    if (sewn[r] || open[r]) return;
    open[r] = true;
    frontier.push_back(r);
  };
  for (std::size_t r = 0; r < n; ++r)
    if (levels.level[r] == 0 || !levels.inner[r]) offer(r);

  std::vector<std::vector<Pt>> stitched;
  stitched.reserve(n);
  std::optional<RingTravel> travel;  // made when a first ring would begin a new run
  std::size_t last_ring = 0;         // the ring sewn last
  std::optional<Pt> last_end;
  constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
  std::size_t next = 0;
  while (next != none) {
    if (out_of_room()) break;
    const std::size_t current = next;
    const Ring& ring = levels.rings[current];
    std::size_t start = 0;
    std::vector<Pt> travelled;
    if (last_end && ring.size() >= 2) {
      double d = 0.0;
      std::tie(start, d) = nearest_point(ring, *last_end);
      // A ring that would begin a new run is reached along the rings where a way shows
      // little enough: its run then begins where the way meets it.
      if (d > gap || !shape.between(*last_end, ring[start], 2.0 * gap)) {
        if (!travel) travel.emplace(levels.rings, f);
        if (auto way = travel->way(last_ring, *last_end, current, travel_shown_limit(d), sewn, region)) {
          start = way->edge;
          travelled = std::move(way->points);
        }
      }
    }
    // The ring from its start round to it again; a way may meet it on an edge, between
    // two of its points.
    const Pt entry = travelled.empty() ? ring[start] : travelled.back();
    std::vector<Pt> turned;
    turned.reserve(ring.size() + 2);
    turned.push_back(entry);
    for (std::size_t i = 1; i <= ring.size(); ++i) turned.push_back(ring[(start + i) % ring.size()]);
    if (entry != ring[start]) turned.push_back(entry);
    std::vector<Pt> run =
        sewn_inside(turned, region, [&](std::span<const Pt> stretch) { return run::run_stitch(stretch, params.stitch_len); });
    if (!travelled.empty() && !run.empty() && budget::take(travelled.size())) {
      travelled.pop_back();  // where the ring's run begins
      run.insert(run.begin(), travelled.begin(), travelled.end());
    }
    last_ring = current;
    if (!run.empty()) last_end = run.back();
    stitched.push_back(std::move(run));
    sewn[current] = true;
    for (const std::size_t b : levels.neighbours[current]) offer(b);

    // The next ring: the nearest unsewn neighbour when it joins on, else the nearest
    // ring that may begin (the neighbours are among them). Equally near rings go in
    // level order.
    next = none;
    double best = std::numeric_limits<double>::infinity();  // squared
    const auto consider = [&](std::size_t r) {
      if (sewn[r] || !last_end || box_d2(boxes[r], *last_end) > best) return;
      const Pt from = *last_end;
      double d2 = std::numeric_limits<double>::infinity();
      for (const Pt q : levels.rings[r]) d2 = std::fmin(d2, geom::dot(q - from, q - from));
      if (d2 < best || (d2 == best && r < next)) {
        best = d2;
        next = r;
      }
    };
    for (const std::size_t b : levels.neighbours[current]) consider(b);
    if (next != none && best <= gap * gap) continue;
    std::erase_if(frontier, [&](std::size_t r) { return sewn[r]; });
    if (!last_end) {
      // Nothing was sewn yet to go on from: the first ring left in level order.
      if (!frontier.empty()) next = *std::min_element(frontier.begin(), frontier.end());
      continue;
    }
    for (const std::size_t r : frontier) consider(r);
  }
  return without_short_stitches(join_inside(std::move(stitched), gap, shape), 0.3, shape.region);
}

// ---- stipple ----

StippleRandom::StippleRandom(std::uint64_t seed) : state_((seed * 0x9E3779B97F4A7C15ULL) | 1ULL) {}

std::uint64_t StippleRandom::next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return state_ * 0x2545F4914F6CDD1DULL;
}

std::size_t StippleRandom::draw(std::size_t n) { return static_cast<std::size_t>(next() % n); }

namespace {

constexpr std::size_t max_stipple_cells = 400'000;

// Which cell centres of one grid row lie inside the rings by the even-odd rule, each
// edge crossing computed exactly as the point test would for every centre of the row.
class RowCrossings {
 public:
  explicit RowCrossings(const Rings& rings) {
    for (const Ring& ring : rings) {
      if (ring.size() < 3) continue;
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const Pt a = ring[i];
        const Pt b = ring[(i + 1) % ring.size()];
        edges_.push_back({a, b, std::fmin(a.y, b.y)});
      }
    }
    std::stable_sort(edges_.begin(), edges_.end(),
                     [](const Edge& l, const Edge& r) { return zorl::core::total_less(l.low, r.low); });
  }

  // The crossings of the row at y, sorted; rows must come with y increasing.
  const std::vector<double>& at(double y) {
    while (next_ < edges_.size() && !(y < edges_[next_].low)) active_.push_back(next_++);
    std::erase_if(active_, [&](std::size_t e) { return !(y < std::fmax(edges_[e].a.y, edges_[e].b.y)); });
    xs_.clear();
    for (const std::size_t e : active_) {
      const Pt a = edges_[e].a;
      const Pt b = edges_[e].b;
      if ((y < a.y) != (y < b.y)) xs_.push_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
    // No crossing is NaN (the edge straddles y, so b.y differs from a.y).
    std::sort(xs_.begin(), xs_.end(), zorl::core::TotalLess{});
    return xs_;
  }

 private:
  struct Edge {
    Pt a;
    Pt b;
    double low;
  };
  std::vector<Edge> edges_;
  std::size_t next_ = 0;
  std::vector<std::size_t> active_;
  std::vector<double> xs_;
};

// Which squares of the maze raster lie wholly inside the rings: a square is clear when
// its centre is inside and no edge of the rings enters its open interior (an edge along
// its side does not). Counted in a summed table, so that any block of squares is asked
// about at once.
class ClearSquares {
 public:
  ClearSquares(const Rings& rings, Pt origin, double side, std::size_t width, std::size_t height)
      : width_(width), sum_((width + 1) * (height + 1), 0) {
    std::vector<std::uint8_t> blocked(width * height, 0);
    const auto wd = static_cast<double>(width);
    const auto hd = static_cast<double>(height);
    // The squares whose open span (lo + i·side, lo + (i + 1)·side) meets [a, b], i < n.
    const auto span = [&](double a, double b, double lo, double n) {
      const double first = std::fmax(std::floor((a - lo) / side), 0.0);
      const double last = std::fmin(std::floor((b - lo) / side), n - 1.0);
      std::pair<std::size_t, std::size_t> out{1, 0};
      if (!(first <= last)) return out;
      auto i = static_cast<std::size_t>(first);
      auto e = static_cast<std::size_t>(last);
      if (!(a < lo + static_cast<double>(i + 1) * side)) ++i;
      if (!(b > lo + static_cast<double>(e) * side)) {
        if (e == 0) return out;
        --e;
      }
      return std::pair{i, e};
    };
    for (const Ring& ring : rings) {
      if (ring.size() < 3) continue;
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const Pt a = ring[i];
        const Pt b = ring[(i + 1) % ring.size()];
        if (!(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))) continue;
        const double ylo = std::fmin(a.y, b.y);
        const double yhi = std::fmax(a.y, b.y);
        const auto [k0, k1] = span(ylo, yhi, origin.y, hd);
        for (std::size_t k = k0; k <= k1 && k0 <= k1; ++k) {
          // The part of the edge within the row of squares, by its x extent.
          const double ya = std::fmax(ylo, origin.y + static_cast<double>(k) * side);
          const double yb = std::fmin(yhi, origin.y + static_cast<double>(k + 1) * side);
          double xa = std::fmin(a.x, b.x);
          double xb = std::fmax(a.x, b.x);
          if (a.y != b.y) {
            const double ta = a.x + (b.x - a.x) * (ya - a.y) / (b.y - a.y);
            const double tb = a.x + (b.x - a.x) * (yb - a.y) / (b.y - a.y);
            xa = std::fmin(ta, tb);
            xb = std::fmax(ta, tb);
          }
          const auto [j0, j1] = span(xa, xb, origin.x, wd);
          for (std::size_t j = j0; j <= j1 && j0 <= j1; ++j) blocked[k * width + j] = 1;
        }
      }
    }
    RowCrossings crossings(rings);
    for (std::size_t k = 0; k < height; ++k) {
      const std::vector<double>& xs = crossings.at(origin.y + (static_cast<double>(k) + 0.5) * side);
      std::size_t row = 0;
      for (std::size_t j = 0; j < width; ++j) {
        const double x = origin.x + (static_cast<double>(j) + 0.5) * side;
        const auto right = xs.end() - std::upper_bound(xs.begin(), xs.end(), x);
        row += blocked[k * width + j] != 0 || right % 2 == 0 ? 1U : 0U;
        sum_[(k + 1) * (width_ + 1) + j + 1] = sum_[k * (width_ + 1) + j + 1] + static_cast<std::uint32_t>(row);
      }
    }
  }

  // How many of squares j0 … j1 − 1 of rows k0 … k1 − 1 are not clear.
  std::size_t blocked(std::size_t j0, std::size_t k0, std::size_t j1, std::size_t k1) const {
    const auto at = [&](std::size_t j, std::size_t k) { return sum_[k * (width_ + 1) + j]; };
    return at(j1, k1) - at(j0, k1) - at(j1, k0) + at(j0, k0);
  }
  std::size_t blocked(std::size_t j, std::size_t k) const { return blocked(j, k, j + 1, k + 1); }

 private:
  std::size_t width_;
  std::vector<std::uint32_t> sum_;  // squares not clear above and left of each corner
};

// One region's meander: the closed smoothed outline and the indices of the corners in it
// that were kept sharp, in increasing order.
struct Meander {
  Ring line;
  std::vector<std::size_t> sharp;
};

std::vector<Meander> meanders(const Rings& rings, const Params& params) {
  const double x_step = std::fmax(params.spacing, 0.5);
  const double pitch = 2.0 * x_step;
  const Rings inset = polyops::offset_joined(rings, -0.5 * x_step, polyops::Join::round());
  const BBox box = BBox::of(inset);
  if (box.is_empty()) return {};

  const double cols_f = std::floor(box.width() / pitch) + 1.0;
  const double rows_f = std::floor(box.height() / pitch) + 1.0;
  if (!(cols_f * rows_f <= static_cast<double>(max_stipple_cells))) return {};
  const auto cols = zorl::core::saturate_cast<std::size_t>(cols_f);
  const auto rows = zorl::core::saturate_cast<std::size_t>(rows_f);
  const double x0 = box.min.x + (box.width() - static_cast<double>(cols - 1) * pitch) / 2.0;
  const double y0 = box.min.y + (box.height() - static_cast<double>(rows - 1) * pitch) / 2.0;

  // Cells whose centre lies inside the inset, and the passages between neighbouring cells
  // that the maze may take. A passage is drawn X wide around the segment joining the two
  // centres, so it stays inside the shape only while that segment stays inside the inset;
  // two centres inside do not show it, since a hole's corner or a narrow neck may lie
  // between them. The segment stays inside when no edge of the inset crosses it: along a
  // row, no crossing lies between the two centres; down a column, the same with the
  // rings' x and y swapped. Both count crossings as the centres' own test does.
  constexpr std::uint8_t open_right = 1;
  constexpr std::uint8_t open_down = 2;
  std::vector<std::uint8_t> inside(cols * rows, 0);
  std::vector<std::uint8_t> open(cols * rows, 0);
  std::vector<std::size_t> right_of(cols);
  RowCrossings crossings(inset);
  for (std::size_t cy = 0; cy < rows; ++cy) {
    const double y = y0 + static_cast<double>(cy) * pitch;
    const std::vector<double>& xs = crossings.at(y);
    for (std::size_t cx = 0; cx < cols; ++cx) {
      const double x = x0 + static_cast<double>(cx) * pitch;
      // The centre is inside when an odd number of crossings lie strictly right of it.
      // Plain `<`, as the point test compares: -0 and +0 are equal here.
      right_of[cx] = static_cast<std::size_t>(xs.end() - std::upper_bound(xs.begin(), xs.end(), x));
      inside[cy * cols + cx] = static_cast<std::uint8_t>(right_of[cx] % 2);
    }
    for (std::size_t cx = 0; cx + 1 < cols; ++cx) {
      const std::size_t c = cy * cols + cx;
      if (inside[c] != 0 && inside[c + 1] != 0 && right_of[cx] == right_of[cx + 1]) open[c] |= open_right;
    }
  }
  if (rows > 1) {
    Rings swapped = inset;
    for (Ring& ring : swapped)
      for (Pt& q : ring) std::swap(q.x, q.y);
    RowCrossings column_crossings(swapped);
    std::vector<std::size_t> below(rows);
    for (std::size_t cx = 0; cx < cols; ++cx) {
      const double x = x0 + static_cast<double>(cx) * pitch;
      const std::vector<double>& ys = column_crossings.at(x);
      for (std::size_t cy = 0; cy < rows; ++cy) {
        const double y = y0 + static_cast<double>(cy) * pitch;
        below[cy] = static_cast<std::size_t>(ys.end() - std::upper_bound(ys.begin(), ys.end(), y));
      }
      for (std::size_t cy = 0; cy + 1 < rows; ++cy) {
        const std::size_t c = cy * cols + cx;
        if (inside[c] != 0 && inside[c + cols] != 0 && below[cy] == below[cy + 1]) open[c] |= open_down;
      }
    }
  }

  // The maze: a depth-first spanning tree of every group of inside cells that open
  // passages join, drawn thick on a raster of twice the grid's resolution.
  const std::size_t width = 2 * cols + 1;
  const std::size_t height = 2 * rows + 1;
  std::vector<std::uint8_t> pixel(width * height, 0);
  std::vector<std::uint8_t> visited(cols * rows, 0);
  std::vector<std::size_t> stack;
  StippleRandom random(params.seed);
  auto set = [&](std::size_t j, std::size_t k) { pixel[k * width + j] = 1; };
  for (std::size_t start = 0; start < cols * rows; ++start) {
    if (inside[start] == 0 || visited[start] != 0) continue;
    visited[start] = 1;
    set(2 * (start % cols) + 1, 2 * (start / cols) + 1);
    stack.push_back(start);
    while (!stack.empty()) {
      const std::size_t top = stack.back();
      const std::size_t cx = top % cols;
      const std::size_t cy = top / cols;
      std::size_t cand[4];
      std::size_t count = 0;
      // `passable` is false off the grid and where the passage would leave the inset.
      auto consider = [&](bool passable, std::size_t c) {
        if (passable && visited[c] == 0) cand[count++] = c;
      };
      // Right, left, down, up: a draw of 0 turns right whenever it can.
      consider((open[top] & open_right) != 0, top + 1);
      consider(cx > 0 && (open[top - 1] & open_right) != 0, top - 1);
      consider((open[top] & open_down) != 0, top + cols);
      consider(cy > 0 && (open[top - cols] & open_down) != 0, top - cols);
      if (count == 0) {
        stack.pop_back();
        continue;
      }
      const std::size_t chosen = cand[random.draw(count)];
      const std::size_t nx = chosen % cols;
      const std::size_t ny = chosen / cols;
      visited[chosen] = 1;
      set(cx + nx + 1, cy + ny + 1);
      set(2 * nx + 1, 2 * ny + 1);
      stack.push_back(chosen);
    }
  }

  // The outline of every tree as directed pixel sides keyed by their start corner; the
  // thick drawing leaves each corner at most one outgoing side.
  const std::size_t corner_cols = width + 1;
  constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> next(corner_cols * (height + 1), none);
  auto corner = [&](std::size_t j, std::size_t k) { return k * corner_cols + j; };
  auto is_set = [&](std::size_t j, std::size_t k) { return pixel[k * width + j] != 0; };
  for (std::size_t k = 0; k < height; ++k) {
    for (std::size_t j = 0; j < width; ++j) {
      if (!is_set(j, k)) continue;
      if (k == 0 || !is_set(j, k - 1)) next[corner(j, k)] = corner(j + 1, k);
      if (j == width - 1 || !is_set(j + 1, k)) next[corner(j + 1, k)] = corner(j + 1, k + 1);
      if (k == height - 1 || !is_set(j, k + 1)) next[corner(j + 1, k + 1)] = corner(j, k + 1);
      if (j == 0 || !is_set(j - 1, k)) next[corner(j, k + 1)] = corner(j, k);
    }
  }

  // Walks from the start corners in order of x, then y: the lattice visited column by
  // column, which needs no sort and cannot depend on how the sides are stored.
  std::vector<Meander> out;
  std::vector<std::uint8_t> reached(next.size(), 0);
  std::vector<std::size_t> walk;
  std::vector<std::pair<std::int64_t, std::int64_t>> lattice;
  std::optional<ClearSquares> clear_squares;  // made at the first corner
  for (std::size_t j = 0; j <= width; ++j) {
    for (std::size_t k = 0; k <= height; ++k) {
      std::size_t c = corner(j, k);
      if (next[c] == none || reached[c] != 0) continue;
      walk.clear();
      while (true) {
        walk.push_back(c);
        reached[c] = 1;
        const std::size_t to = next[c];
        if (to == none || reached[to] != 0) break;
        c = to;
      }
      // Corners in the middle of a straight stretch go, compared on the integer lattice.
      const std::size_t n = walk.size();
      auto xy = [&](std::size_t w) {
        return std::pair{static_cast<std::int64_t>(walk[w] % corner_cols), static_cast<std::int64_t>(walk[w] / corner_cols)};
      };
      lattice.clear();
      for (std::size_t i = 0; i < n; ++i) {
        const auto [px, py] = xy((i + n - 1) % n);
        const auto [ix, iy] = xy(i);
        const auto [qx, qy] = xy((i + 1) % n);
        if (2 * ix == px + qx && iy - py == qy - iy) continue;
        lattice.push_back({ix, iy});
      }
      const std::size_t m = lattice.size();
      if (m < 3) continue;
      // Smoothing cuts every corner between the points a quarter of the way along its two
      // sides, so a corner with long sides is rounded far across: at an outer corner the
      // cut may pass beyond the corridor's own width, at an inner one (where the outline
      // wraps round a hole's corner) it reaches into the gap beside the drawing. Where the
      // squares that cut crosses are not all inside the shape (an outer corner's own
      // square excepted: its centre cell is inside and the cut only trims it), the corner
      // is rounded within one square instead, by keeping the lattice points a square
      // along each side; an inner corner whose one square is not inside stays sharp,
      // given twice so that it survives both passes. Every other corner is smoothed as
      // drawn, and the drawing's own sides stay inside the shape.
      Ring kept;
      Ring sharp;
      bool changed = false;
      const Pt origin{x0 - 1.5 * x_step, y0 - 1.5 * x_step};
      const auto point = [&](std::int64_t a, std::int64_t b) {
        return Pt{origin.x + static_cast<double>(a) * x_step, origin.y + static_cast<double>(b) * x_step};
      };
      // The running stitch's length in squares, floored as the running stitch floors it.
      const double stitch = std::fmax(params.stitch_len, 0.3) / x_step;
      const auto sign = [](std::int64_t v) { return static_cast<std::int64_t>((v > 0) - (v < 0)); };
      for (std::size_t i = 0; i < m; ++i) {
        const auto [px, py] = lattice[(i + m - 1) % m];
        const auto [ix, iy] = lattice[i];
        const auto [qx, qy] = lattice[(i + 1) % m];
        if (!clear_squares) clear_squares.emplace(rings, origin, x_step, width, height);
        // The drawing lies right of the walk (y down): a corner turning left is inner.
        const bool inner = (ix - px) * (qy - iy) - (iy - py) * (qx - ix) < 0;
        // The reach along each side, as a share of it: smoothing cuts a quarter of the way
        // along; round an inner corner a stitch may also cut across as far as a stitch.
        const std::int64_t back = std::max(std::abs(px - ix), std::abs(py - iy));
        const std::int64_t ahead = std::max(std::abs(qx - ix), std::abs(qy - iy));
        const auto share = [&](std::int64_t side) {
          return inner ? std::clamp(stitch / static_cast<double>(side), 0.25, 1.0) : 0.25;
        };
        // The cut and the stitches lie in the right triangle between the corner's sides,
        // its legs that far along them: count the squares it enters, row by row.
        const bool back_level = py == iy;
        const double hx = share(back_level ? back : ahead) * static_cast<double>(back_level ? back : ahead);
        const double hy = share(back_level ? ahead : back) * static_cast<double>(back_level ? ahead : back);
        const std::int64_t sx = sign(back_level ? px - ix : qx - ix);
        const std::int64_t sy = sign(back_level ? qy - iy : py - iy);
        std::size_t blocked = 0;
        std::size_t own = 0;
        for (std::int64_t t = 0; static_cast<double>(t) < hy; ++t) {
          const auto across = static_cast<std::int64_t>(std::ceil(hx * (1.0 - static_cast<double>(t) / hy)));
          if (across <= 0) break;
          const auto row = static_cast<std::size_t>(sy > 0 ? iy + t : iy - 1 - t);
          const auto first = static_cast<std::size_t>(sx > 0 ? ix : ix - across);
          blocked += clear_squares->blocked(first, row, first + static_cast<std::size_t>(across), row + 1);
          if (t == 0) own = clear_squares->blocked(static_cast<std::size_t>(sx > 0 ? ix : ix - 1), row);
        }
        // An outer corner's own square, whose centre cell is inside, is only trimmed.
        if (blocked == (inner ? 0 : own)) {
          kept.push_back(point(ix, iy));
          continue;
        }
        changed = true;
        if (inner) {
          kept.push_back(point(ix, iy));
          kept.push_back(point(ix, iy));
          sharp.push_back(point(ix, iy));
          continue;
        }
        if (back > 1) kept.push_back(point(ix + sign(px - ix), iy + sign(py - iy)));
        kept.push_back(point(ix, iy));
        if (ahead > 1) kept.push_back(point(ix + sign(qx - ix), iy + sign(qy - iy)));
      }
      Meander meander{geom::chaikin_ring(geom::chaikin_ring(kept)), {}};
      Ring& smooth = meander.line;
      if (changed) {
        smooth.erase(std::unique(smooth.begin(), smooth.end()), smooth.end());
        while (smooth.size() > 1 && smooth.back() == smooth.front()) smooth.pop_back();
        const auto before = [](Pt a, Pt b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
        std::sort(sharp.begin(), sharp.end(), before);
        for (std::size_t i = 0; i < smooth.size(); ++i)
          if (std::binary_search(sharp.begin(), sharp.end(), smooth[i], before)) meander.sharp.push_back(i);
      }
      smooth.push_back(smooth.front());
      out.push_back(std::move(meander));
    }
  }
  return out;
}

}  // namespace

std::vector<std::vector<Pt>> stipple_outlines(const Rings& rings, const Params& params) {
  std::vector<std::vector<Pt>> out;
  for (Meander& m : meanders(rings, params)) out.push_back(std::move(m.line));
  return out;
}

std::vector<Run> stipple(const Rings& rings, const Params& params) {
  std::vector<Run> out;
  for (const Meander& m : meanders(rings, params)) {
    if (out_of_room()) break;
    // A corner kept sharp is a needle point: the running stitch would otherwise cut
    // across it by as much as a stitch, into the hole it was kept sharp for.
    Run run;
    std::size_t from = 0;
    for (std::size_t k = 0; k <= m.sharp.size(); ++k) {
      const std::size_t to = k < m.sharp.size() ? m.sharp[k] : m.line.size() - 1;
      if (to <= from) continue;
      const Run piece = run::run_stitch(std::span<const Pt>(m.line).subspan(from, to - from + 1), params.stitch_len);
      run.insert(run.end(), piece.begin() + (run.empty() ? 0 : 1), piece.end());
      from = to;
    }
    out.push_back(std::move(run));
  }
  return out;
}

}  // namespace tavelo::stitch::textures
