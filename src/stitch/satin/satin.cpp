#include "stitch/satin/satin.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "stitch/profile/profile.hpp"
#include "stitch/rungs/rungs.hpp"
#include "stitch/underlay/underlay.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::stitch::satin {

namespace {

using design::params::Corner;
using geom::cross;
using geom::dot;

const std::string foam_pause = "Place the 3D foam over the underlay";

// ---- walking along a polyline ----

// Arc-length positions on one polyline, the same points geom::sample_polyline gives,
// found by bisection over the cumulative lengths: rails sample a long edge thousands
// of times, and a walk from the start each time would make them quadratic.
class Walk {
 public:
  explicit Walk(std::span<const Pt> pts) : pts_(pts), cum_(pts.size(), 0.0) {
    for (std::size_t i = 1; i < pts.size(); ++i) cum_[i] = cum_[i - 1] + Pt::dist(pts[i - 1], pts[i]);
  }

  double length() const { return cum_.empty() ? 0.0 : cum_.back(); }
  // Distance along the polyline to point i.
  double before(std::size_t i) const { return cum_[i]; }

  // The point at arc length s in the first segment longer than 1e-12 whose end lies at
  // or beyond s; at or past the length, exactly the last point, so rails built from
  // two edges end on both edges' last points.
  geom::PolylinePoint at(double s) const {
    const std::size_t n = pts_.size();
    if (n == 0) return {{0.0, 0.0}, {1.0, 0.0}};
    if (n == 1) return {pts_[0], {1.0, 0.0}};
    const Pt last_dir = (pts_[n - 1] - pts_[n - 2]).norm();
    if (!(s < length())) return {pts_[n - 1], last_dir};
    auto it = std::lower_bound(cum_.begin() + 1, cum_.end(), s);
    for (auto i = static_cast<std::size_t>(it - cum_.begin()) - 1; i + 1 < n; ++i) {
      const Pt d = pts_[i + 1] - pts_[i];
      const double len = d.len();
      if (len > 1e-12) return {pts_[i] + d * ((s - cum_[i]) / len), d.norm()};
    }
    return {pts_[n - 1], last_dir};
  }

 private:
  std::span<const Pt> pts_;
  std::vector<double> cum_;
};

// Room for `rungs` more rungs of the object being generated: a column from outside
// may be long enough, at the dense step, to ask for billions.
bool room_for(std::size_t rungs) {
  if (rungs > budget::max_points) {
    (void)budget::take(rungs);  // refused inside an object's scope, which marks it too large
    return false;
  }
  return budget::take(rungs);
}

std::size_t pieces(double length, double step) {
  return std::max<std::size_t>(zorl::core::saturate_cast<std::size_t>(std::ceil(length / step)), 1);
}

std::size_t rung_count(const Rails& rails) { return std::min(rails.left.size(), rails.right.size()); }

// ---- projections and crossings ----

struct Nearest {
  Projection at;
  double dist = std::numeric_limits<double>::infinity();
};

// Projects p onto segment k of the walked polyline, the parameter clamped to the segment.
Nearest onto_segment(std::span<const Pt> poly, const Walk& walk, Pt p, std::size_t k) {
  const Pt a = poly[k];
  const Pt d = poly[k + 1] - a;
  const double l2 = dot(d, d);
  double t = l2 > 0.0 ? dot(p - a, d) / l2 : 0.0;
  t = std::fmin(std::fmax(t, 0.0), 1.0);
  const Pt q = a + d * t;
  return {{walk.before(k) + d.len() * t, k}, Pt::dist(p, q)};
}

// `work` counts the segments looked at.
std::optional<Projection> project_walked(std::span<const Pt> poly, const Walk& walk, Pt p, std::size_t first,
                                         double window, std::size_t& work) {
  const std::size_t n = poly.size();
  if (n < 2 || first >= n - 1) return std::nullopt;
  Nearest best = onto_segment(poly, walk, p, first);
  const double start = walk.before(first);
  std::size_t k = first + 1;
  for (; k + 1 < n && walk.before(k) - start <= window; ++k) {
    const Nearest here = onto_segment(poly, walk, p, k);
    if (here.dist < best.dist) best = here;  // on a tie the earlier segment stays
  }
  work += k - first;
  return best.at;
}

// The segments pair_sync may look at for one column. Real rungs see a few thousand at
// most; a design from outside with huge rungs over a long, finely cut edge could
// otherwise ask for every segment once per rung. Rungs past the cap are not placed.
constexpr std::size_t max_projection_work = 50'000'000;

// The segment pairs rung_sync may intersect for one piece. Real rung lines are a few
// segments across rails of a few hundred; a piece from outside with long rails and
// many long rung lines could otherwise ask for billions. Past the cap a crossing is
// not found, and rung lines past it are not placed.
constexpr std::size_t max_crossing_work = 50'000'000;

// The distance along the rail of its first crossing with the line; `work` counts the
// segment pairs looked at.
std::optional<double> crossing_counted(std::span<const Pt> rail, std::span<const Pt> line, std::size_t& work) {
  if (rail.size() < 2 || line.size() < 2) return std::nullopt;
  double before = 0.0;
  for (std::size_t i = 0; i + 1 < rail.size(); ++i) {
    const Pt a = rail[i];
    const Pt ab = rail[i + 1] - a;
    work += line.size() - 1;
    if (work > max_crossing_work) return std::nullopt;
    for (std::size_t j = 0; j + 1 < line.size(); ++j) {
      const Pt c = line[j];
      const Pt cd = line[j + 1] - c;
      const double den = cross(ab, cd);
      if (std::abs(den) < 1e-12) continue;
      const double t = cross(c - a, cd) / den;
      const double u = cross(c - a, ab) / den;
      constexpr double lo = -1e-9;
      constexpr double hi = 1.0 + 1e-9;
      if (t >= lo && t <= hi && u >= lo && u <= hi) return before + ab.len() * std::fmin(std::fmax(t, 0.0), 1.0);
    }
    before += ab.len();
  }
  return std::nullopt;
}

// ---- rung operations ----

// Both ends of every rung moved outward by pull_comp plus half of pull_pct of the rung.
void pull(Rails& rails, const Params& params) {
  const std::size_t n = rung_count(rails);
  for (std::size_t i = 0; i < n; ++i) {
    Pt& l = rails.left[i];
    Pt& r = rails.right[i];
    const double d = Pt::dist(l, r);
    const Pt u = d < 1e-12 ? Pt{} : (l - r) / d;
    const double c = params.pull_pct * d / 200.0 + params.pull_comp;
    l += u * c;
    r -= u * c;
  }
}

std::vector<Pt> midpoints(const Rails& rails) {
  const std::size_t n = rung_count(rails);
  std::vector<Pt> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back((rails.left[i] + rails.right[i]) / 2.0);
  return out;
}

bool pushes(const Params& params) { return params.push_start > 0.0 || params.push_end > 0.0; }

// ---- finishing ----

// The most recent needle points on one side of the column; the newer short-stitch
// rule keeps a new point this far from each of them.
constexpr std::size_t side_memory = 12;
constexpr double needle_gap = 0.3;

bool clear_of(std::span<const Pt> history, Pt candidate) {
  const std::size_t from = history.size() > side_memory ? history.size() - side_memory : 0;
  for (std::size_t k = from; k < history.size(); ++k) {
    if (Pt::dist(history[k], candidate) < needle_gap) return false;
  }
  return true;
}

// The needle points across the rungs, alternating sides, short stitches on the inner
// side of curves and long stitches split. Stops where the object's budget runs out.
std::vector<Pt> top(std::span<const Pt> left, std::span<const Pt> right, const Params& params) {
  const std::size_t n = std::min(left.size(), right.size());
  const double longest = std::fmax(params.max_len, 2.0);
  const double g = std::fmax(params.spacing * 0.5, 0.05) * 0.5;
  const bool newer = params.short_stitch && params.rev != 0;
  const bool older = params.short_stitch && params.rev == 0;
  std::array<std::vector<Pt>, 2> history;
  std::vector<Pt> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool on_left = i % 2 == 0;
    const Pt p = on_left ? left[i] : right[i];
    const Pt q = on_left ? right[i] : left[i];
    Pt o = p;
    if (newer) {
      std::vector<Pt>& seen = history[on_left ? 0 : 1];
      o = p + (q - p) * 0.6;
      for (double f : {0.0, 0.2, 0.4}) {
        const Pt c = p + (q - p) * f;
        if (clear_of(seen, c)) {
          o = c;
          break;
        }
      }
      seen.push_back(o);
    } else if (older && i >= 1) {
      // Measured on the prepared rails: how far each side advanced tells the inner
      // side of the curve. Only the needle point moves, every second one on that side.
      const double dl = Pt::dist(left[i], left[i - 1]);
      const double dr = Pt::dist(right[i], right[i - 1]);
      const double outer = std::max(dl, dr);
      const double inner = std::min(dl, dr);
      if (0.6 * outer > inner && outer > g) {
        if (dr > dl && i % 4 == 0) o = left[i] + (right[i] - left[i]) * 0.4;
        if (dr <= dl && i % 4 == 1) o = right[i] + (left[i] - right[i]) * 0.4;
      }
    }
    if (!out.empty() && Pt::dist(out.back(), o) > longest) {
      std::vector<Pt> split = split::split_points(out.back(), o, longest, i);
      if (split.size() >= budget::max_points - out.size() || !budget::take(split.size())) break;
      out.insert(out.end(), split.begin(), split.end());
    }
    // The block never passes the cap, also for callers that open no budget.
    if (out.size() >= budget::max_points || !budget::take(1)) break;
    out.push_back(o);
  }
  if (params.omit_last && out.size() >= 4) out.pop_back();
  return out;
}

// Dense short stitches across one end of a foam column, reaching 1.2 mm into it, so
// the needle cuts the foam there and the column end closes over it.
Block cap(std::span<const Pt> left, std::span<const Pt> right, std::size_t n, bool at_start) {
  const std::size_t m = n - 1;
  const Pt a_end = at_start ? left[0] : left[m];
  const Pt b_end = at_start ? right[0] : right[m];
  const Pt into = at_start ? (left[1] + right[1]) - (left[0] + right[0])
                           : (left[m - 1] + right[m - 1]) - (left[m] + right[m]);
  const Pt d = into.norm();
  const std::size_t k =
      std::max<std::size_t>(zorl::core::saturate_cast<std::size_t>(std::floor(Pt::dist(a_end, b_end) / 0.35)), 2);
  Block out;
  out.kind = StitchKind::FoamCap;
  out.reversible = false;
  if (at_start) out.stop = foam_pause;
  if (k >= budget::max_points / 2 || !budget::take(2 * (k + 1))) return out;
  out.points.reserve(2 * (k + 1));
  for (std::size_t j = 0; j <= k; ++j) {
    const Pt a = a_end + (b_end - a_end) * (static_cast<double>(j) / static_cast<double>(k));
    const Pt b = a + d * 1.2;
    if (j % 2 == 0) {
      out.points.push_back(a);
      out.points.push_back(b);
    } else {
      out.points.push_back(b);
      out.points.push_back(a);
    }
  }
  return out;
}

}  // namespace

// ---- rails and sync rungs ----

Rails centre_rails(std::span<const Pt> centre, const Params& params, double step, double inset, bool apply_pull) {
  if (centre.size() < 2) return {};
  const Walk walk(centre);
  const double len = walk.length();
  if (!(len >= 1e-6)) return {};
  const bool closed = centre.size() > 2 && Pt::dist(centre.front(), centre.back()) < 1e-6;
  const std::size_t n = pieces(len, std::fmax(step, 0.05));
  if (n == std::numeric_limits<std::size_t>::max() || !room_for(n + 1)) return {};

  const bool miter = params.corner == Corner::Miter;
  // How far the rung direction looks along the line: far enough at a blunt corner to
  // fan the rungs round it, near enough at a mitre to keep the corner sharp.
  const double around = miter ? 0.15 : 0.6;
  const auto wrap = [&](double s) {
    if (closed) {
      double r = std::fmod(s, len);
      if (r < 0.0) r += len;
      return r;
    }
    return std::fmin(std::fmax(s, 0.0), len);
  };

  Rails out;
  out.left.reserve(n + 1);
  out.right.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double d = std::fmin(static_cast<double>(i) * len / static_cast<double>(n), len);
    const double t = d / len;
    double width = params.width;
    if (!params.width_stops.empty()) {
      width = profile::width_at(params.width_stops, params.width_straight, t);
    } else if (params.width_end) {
      width = params.width + std::fmin(t, 1.0) * (*params.width_end - params.width);
    }
    const double extra = apply_pull ? params.pull_pct * width / 200.0 + params.pull_comp : 0.0;

    const Pt k = walk.at(d).p;
    const Pt b = walk.at(wrap(d - around)).p;
    const Pt f = walk.at(wrap(d + around)).p;
    const Pt t1 = (k - b).norm();
    const Pt t2 = (f - k).norm();
    const Pt a1 = t1.len() >= 0.5 ? t1 : t2;
    const Pt a2 = t2.len() >= 0.5 ? t2 : a1;
    Pt normal = Pt{-(a1.y + a2.y), a1.x + a2.x}.norm();
    if (normal.len() < 0.5) normal = Pt{-a1.y, a1.x};  // the line doubles back on itself
    const double factor = miter ? std::fmin(1.0 / std::fmax(cross(a1, normal), 0.5), 2.0) : 1.0;
    const double h = std::fmax(width * 0.5 + extra - inset, 0.05) * factor;
    out.left.push_back(k + normal * h);
    out.right.push_back(k - normal * h);
  }
  return out;
}

Rails match_rails_synced(std::span<const Pt> left, std::span<const Pt> right, std::span<const SyncPair> syncs,
                         double step) {
  if (left.size() < 2 || right.size() < 2) return {};
  const Walk wl(left);
  const Walk wr(right);
  const double ll = wl.length();
  const double lr = wr.length();
  const double s = std::fmax(step, 0.05);

  std::vector<SyncPair> anchors{{0.0, 0.0}};
  for (const SyncPair& p : syncs) {
    if (p.left > 1e-6 && p.left < ll - 1e-6 && p.right > 1e-6 && p.right < lr - 1e-6) anchors.push_back(p);
  }
  anchors.push_back({ll, lr});

  std::vector<std::size_t> counts;
  counts.reserve(anchors.size() - 1);
  std::size_t total = 1;
  for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
    const double dl = anchors[k + 1].left - anchors[k].left;
    const double dr = anchors[k + 1].right - anchors[k].right;
    const std::size_t n = pieces(std::fmax(dl, dr), s);
    counts.push_back(n);
    // Saturates just past the cap; total never exceeds max_points + 1, so no overflow.
    total = n > budget::max_points - std::min(total, budget::max_points) ? budget::max_points + 1 : total + n;
  }
  if (!room_for(total)) return {};

  Rails out;
  out.left.reserve(total);
  out.right.reserve(total);
  for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
    const SyncPair a0 = anchors[k];
    const double dl = anchors[k + 1].left - a0.left;
    const double dr = anchors[k + 1].right - a0.right;
    const std::size_t n = counts[k];
    // Later stretches start at their second rung: their first is the previous one's last.
    for (std::size_t j = k == 0 ? 0 : 1; j <= n; ++j) {
      const double e = static_cast<double>(j) / static_cast<double>(n);
      out.left.push_back(wl.at(a0.left + dl * e).p);
      out.right.push_back(wr.at(a0.right + dr * e).p);
    }
  }
  return out;
}

Rails match_rails(std::span<const Pt> left, std::span<const Pt> right, double step) {
  return match_rails_synced(left, right, {}, step);
}

std::vector<SyncPair> pair_sync(std::span<const Pt> left, std::span<const Pt> right, std::span<const Rung> rungs) {
  std::vector<SyncPair> out;
  if (left.size() < 2 || right.size() < 2) return out;
  const Walk wl(left);
  const Walk wr(right);
  std::size_t seg_l = 0;
  std::size_t seg_r = 0;
  std::size_t work = 0;
  for (const auto& [p, q] : rungs) {
    // A rung only looks a little further along each edge than it is long, so a
    // stored rung cannot snap to a far part of an edge that bends back near it.
    const double window = Pt::dist(p, q) + 6.0;
    if (work > max_projection_work) break;
    const auto pl = project_walked(left, wl, p, seg_l, window, work);
    const auto pr = project_walked(right, wr, q, seg_r, window, work);
    if (!pl || !pr) continue;
    if (!out.empty() && !(pl->distance > out.back().left + 1e-6 && pr->distance > out.back().right + 1e-6)) continue;
    out.push_back({pl->distance, pr->distance});
    seg_l = pl->segment;
    seg_r = pr->segment;
  }
  return out;
}

std::optional<Projection> project_forward(std::span<const Pt> polyline, Pt point, std::size_t first_segment,
                                          double window) {
  std::size_t work = 0;
  return project_walked(polyline, Walk(polyline), point, first_segment, window, work);
}

std::vector<SyncPair> rung_sync(std::span<const Pt> left, std::span<const Pt> right,
                                std::span<const std::vector<Pt>> rung_lines) {
  std::vector<SyncPair> found;
  std::size_t work = 0;
  for (const std::vector<Pt>& line : rung_lines) {
    const auto l = crossing_counted(left, line, work);
    const auto r = crossing_counted(right, line, work);
    if (work > max_crossing_work) break;
    if (l && r) found.push_back({*l, *r});
  }
  std::stable_sort(found.begin(), found.end(), [](const SyncPair& a, const SyncPair& b) {
    return zorl::core::total_order_key(a.left) < zorl::core::total_order_key(b.left);
  });
  std::vector<SyncPair> out;
  for (const SyncPair& p : found) {
    if (out.empty() || (p.left > out.back().left + 1e-6 && p.right > out.back().right + 1e-6)) out.push_back(p);
  }
  return out;
}

std::optional<double> crossing(std::span<const Pt> rail, std::span<const Pt> line) {
  std::size_t work = 0;
  return crossing_counted(rail, line, work);
}

// ---- columns and lines ----

std::vector<Block> column_synced(std::span<const Pt> left, std::span<const Pt> right,
                                 std::span<const SyncPair> syncs, const Params& params, Style style) {
  const bool satin = style == Style::Satin;
  const bool by_width = satin && params.auto_spacing.has_value();
  // Consecutive satin rungs sew on opposite sides, so each side gets a point every
  // second rung: the rungs lie half the spacing apart. A zigzag's lie a whole spacing apart.
  double step = std::fmax(params.spacing * 0.5, 0.05);
  if (style == Style::Zigzag) step = std::fmax(params.spacing, 0.8);
  if (by_width) step = 0.02;  // dense, then thinned by width

  Rails rails = match_rails_synced(left, right, syncs, step);
  if (satin && params.rev != 0) rails = rungs::smooth(rails.left, rails.right);
  if (by_width) {
    rails = spaced_by_width(std::move(rails), params);
  } else {
    pull(rails, params);
  }
  if (pushes(params)) rails = push(std::move(rails), params.push_start, params.push_end);

  std::vector<Block> under;
  if (style != Style::Zigzag) {
    Rails ul = match_rails_synced(left, right, syncs, 0.5);
    if (pushes(params)) ul = push(std::move(ul), params.push_start, params.push_end);
    under = underlay::column(ul.left, ul.right, midpoints(ul), params);
  }
  return finish(std::move(under), rails.left, rails.right, params);
}

std::vector<Block> path(std::span<const Pt> centre, const Params& params) {
  if (!(geom::polyline_len(centre) >= 0.1)) return {};

  Rails ul = centre_rails(centre, params, 0.5, 0.0, false);
  std::vector<Block> under;
  if (pushes(params)) {
    ul = push(std::move(ul), params.push_start, params.push_end);
    under = underlay::column(ul.left, ul.right, midpoints(ul), params);
  } else {
    under = underlay::column(ul.left, ul.right, centre, params);
  }

  Rails rails;
  if (params.auto_spacing) {
    rails = spaced_by_width(centre_rails(centre, params, 0.02, 0.0, false), params);
  } else {
    rails = centre_rails(centre, params, std::fmax(params.spacing * 0.5, 0.05), 0.0, true);
  }
  if (pushes(params)) rails = push(std::move(rails), params.push_start, params.push_end);
  return finish(std::move(under), rails.left, rails.right, params);
}

Rails spaced_by_width(Rails rails, const Params& params) {
  if (params.auto_spacing) {
    const design::params::AutoSpacing& table = *params.auto_spacing;
    rails = profile::respace(rails.left, rails.right, [&](double w) { return profile::spacing_for(table, w); });
  }
  pull(rails, params);
  return rails;
}

Rails push(Rails rails, double start, double end) {
  const std::size_t n = rung_count(rails);
  if (n < 2) return rails;
  const std::vector<Pt> mid = midpoints(rails);
  std::vector<double> s(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) s[i] = s[i - 1] + Pt::dist(mid[i - 1], mid[i]);
  const double total = s[n - 1];
  double a = std::fmax(start, 0.0);
  double b = total - std::fmax(end, 0.0);
  if (b - a < 0.2) {
    // Pushed away altogether: keep a short piece in the middle of what was asked for.
    // An end push longer than the column puts that middle outside it; the piece then
    // sits at the column's nearer end instead of turning inside out.
    const double m = std::fmin(std::fmax((a + b) / 2.0, 0.0), total);
    a = std::fmax(m - 0.1, 0.0);
    b = std::fmin(m + 0.1, total);
  }
  const auto rung_at = [&](double x) {
    std::size_t k = n - 2;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (s[i] <= x && x <= s[i + 1]) {
        k = i;
        break;
      }
    }
    const double t = std::fmin(std::fmax((x - s[k]) / std::fmax(s[k + 1] - s[k], 1e-12), 0.0), 1.0);
    return std::pair{rails.left[k] + (rails.left[k + 1] - rails.left[k]) * t,
                     rails.right[k] + (rails.right[k + 1] - rails.right[k]) * t};
  };
  Rails out;
  const auto [la, ra] = rung_at(a);
  out.left.push_back(la);
  out.right.push_back(ra);
  for (std::size_t i = 0; i < n; ++i) {
    if (a + 1e-9 < s[i] && s[i] < b - 1e-9) {
      out.left.push_back(rails.left[i]);
      out.right.push_back(rails.right[i]);
    }
  }
  const auto [lb, rb] = rung_at(b);
  out.left.push_back(lb);
  out.right.push_back(rb);
  return out;
}

// ---- finishing ----

std::vector<Block> finish(std::vector<Block> underlay, std::span<const Pt> left, std::span<const Pt> right,
                          const Params& params) {
  Block top_block;
  top_block.points = top(left, right, params);
  top_block.kind = StitchKind::Top;
  top_block.reversible = true;

  std::vector<Block> out = std::move(underlay);
  if (!params.foam) {
    out.push_back(std::move(top_block));
    chain(out);
    return out;
  }
  // Over foam the top stitching must start where the foam is placed, so only the
  // underlay is turned to suit the needle; the caps fix the top's direction.
  chain(out);
  const std::size_t n = std::min(left.size(), right.size());
  if (left.size() < 2 || n < 2) {
    top_block.stop = foam_pause;
    out.push_back(std::move(top_block));
    return out;
  }
  top_block.reversible = false;
  out.push_back(cap(left, right, n, true));
  out.push_back(std::move(top_block));
  out.push_back(cap(left, right, n, false));
  return out;
}

}  // namespace tavelo::stitch::satin
