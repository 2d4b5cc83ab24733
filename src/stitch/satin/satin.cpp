#include "stitch/satin/satin.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <tuple>
#include <string>
#include <utility>

#include "polyops/polyops.hpp"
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
// An end on one of the `fixed` points (sorted by x) stays: the inner vertex of a sharp
// column corner, where both legs' rungs end, whose pull would carry the two legs'
// needle points beside it onto each other.
void pull(Rails& rails, const Params& params, std::span<const Pt> fixed = {}) {
  const auto stays = [&](Pt p) {
    auto it = std::lower_bound(fixed.begin(), fixed.end(), p.x - 1e-9, [](Pt f, double x) { return f.x < x; });
    for (; it != fixed.end() && it->x <= p.x + 1e-9; ++it) {
      if (Pt::dist(*it, p) <= 1e-9) return true;
    }
    return false;
  };
  const std::size_t n = rung_count(rails);
  for (std::size_t i = 0; i < n; ++i) {
    Pt& l = rails.left[i];
    Pt& r = rails.right[i];
    const double d = Pt::dist(l, r);
    const Pt u = d < 1e-12 ? Pt{} : (l - r) / d;
    const double c = params.pull_pct * d / 200.0 + params.pull_comp;
    const bool fixed_l = !fixed.empty() && stays(l);
    const bool fixed_r = !fixed.empty() && stays(r);
    if (!fixed_l) l += u * c;
    if (!fixed_r) r -= u * c;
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
// Rungs marked in `at_corner` stand square to a leg of a sharp turn and are cut on its
// bisector: the end there runs along the bisector, faster than the other, which the
// older rule would take for the outside of a curve and shorten the stitches of the
// corner's outer edge.
std::vector<Pt> top(std::span<const Pt> left, std::span<const Pt> right, const Params& params,
                    std::span<const std::uint8_t> at_corner) {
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
    } else if (older && i >= 1 && !(i < at_corner.size() && (at_corner[i] || at_corner[i - 1]))) {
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

// ---- rungs across a centre line ----

// One rung across a satin line: its middle on the line, its unit normal and its
// half-width, pull and mitre widening included.
struct Across {
  Pt centre;
  Pt normal;
  double half = 0.0;
};

// The rungs a satin line stands on, at any distance along its centre line.
class Stations {
 public:
  Stations(std::span<const Pt> centre, const Params& params, double inset, bool apply_pull)
      : walk_(centre),
        params_(params),
        inset_(inset),
        pull_(apply_pull),
        closed_(centre.size() > 2 && Pt::dist(centre.front(), centre.back()) < 1e-6),
        miter_(params.corner == Corner::Miter),
        // How far the rung direction looks along the line: far enough at a blunt corner
        // to fan the rungs round it, near enough at a mitre to keep the corner sharp.
        around_(miter_ ? 0.15 : 0.6) {}

  double length() const { return walk_.length(); }
  bool closed() const { return closed_; }

  // The rung at distance d; its look along the line stays within lo … hi, so the rungs
  // of one leg of a corner do not turn towards the next leg.
  Across at(double d, double lo, double hi) const {
    const double len = walk_.length();
    const double t = d / len;
    double width = params_.width;
    if (!params_.width_stops.empty()) {
      width = profile::width_at(params_.width_stops, params_.width_straight, t);
    } else if (params_.width_end) {
      width = params_.width + std::fmin(t, 1.0) * (*params_.width_end - params_.width);
    }
    const double extra = pull_ ? params_.pull_pct * width / 200.0 + params_.pull_comp : 0.0;

    const Pt k = walk_.at(d).p;
    const Pt b = walk_.at(wrap(std::fmax(d - around_, lo))).p;
    const Pt f = walk_.at(wrap(std::fmin(d + around_, hi))).p;
    const Pt t1 = (k - b).norm();
    const Pt t2 = (f - k).norm();
    const Pt a1 = t1.len() >= 0.5 ? t1 : t2;
    const Pt a2 = t2.len() >= 0.5 ? t2 : a1;
    Pt normal = Pt{-(a1.y + a2.y), a1.x + a2.x}.norm();
    if (normal.len() < 0.5) normal = Pt{-a1.y, a1.x};  // the line doubles back on itself
    const double factor = miter_ ? std::fmin(1.0 / std::fmax(cross(a1, normal), 0.5), 2.0) : 1.0;
    return {k, normal, std::fmax(width * 0.5 + extra - inset_, 0.05) * factor};
  }

 private:
  double wrap(double s) const {
    const double len = walk_.length();
    if (closed_) {
      double r = std::fmod(s, len);
      if (r < 0.0) r += len;
      return r;
    }
    return std::fmin(std::fmax(s, 0.0), len);
  }

  Walk walk_;
  const Params& params_;
  double inset_;
  bool pull_;
  bool closed_;
  bool miter_;
  double around_;
};

// ---- sharp corners of a satin line ----

// A satin line turning by this much or more at one point of its centre line is sewn
// as two legs meeting on the corner's bisector: fanned rungs leave the outside of such
// a turn bare and pile needle points on its inside. (A hair below 20 degrees, so a turn
// of 20 drawn in floating point counts.) Past 175 degrees the line doubles back and
// the bisector no longer divides the two legs.
const double sharp_cos = std::cos(19.5 * std::numbers::pi / 180.0);
const double hairpin_cos = std::cos(175.0 * std::numbers::pi / 180.0);
// The longest a mitred point reaches from its corner, in half-widths: further out it
// is cut square, as the mitre widening of the rails is limited.
constexpr double mitre_reach = 2.0;
// Rungs past a corner shorter than this (or than the shortest stitch the object allows)
// are left out: the thread covers the tip, and a shorter stitch there would pile up.
constexpr double shortest_rung = 0.1;

struct Turn {
  double at = 0.0;  // distance along the centre line
  Pt v;             // the vertex
  Pt in;            // unit direction arriving
  Pt out;           // unit direction leaving
};

// The sharp turns of the centre line, in order along it; on a closed line the seam counts.
std::vector<Turn> sharp_turns(std::span<const Pt> centre, bool closed) {
  std::vector<Pt> pts;  // without repeated points, which turn nowhere
  for (const Pt p : centre) {
    if (pts.empty() || Pt::dist(p, pts.back()) > 1e-9) pts.push_back(p);
  }
  if (closed && pts.size() > 1 && Pt::dist(pts.front(), pts.back()) < 1e-6) pts.pop_back();
  std::vector<Turn> out;
  const std::size_t n = pts.size();
  if (n < 3) return out;
  double at = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) at += Pt::dist(pts[i - 1], pts[i]);
    if (!closed && (i == 0 || i + 1 == n)) continue;
    const Pt in = (pts[i] - pts[(i + n - 1) % n]).norm();
    const Pt leaving = (pts[(i + 1) % n] - pts[i]).norm();
    const double c = dot(in, leaving);
    if (c <= sharp_cos && c >= hairpin_cos) out.push_back({at, pts[i], in, leaving});
  }
  return out;
}

// The part of the rung a → b where dot(p − v, n) ≤ c; false when none is left.
bool clip_half(Pt& a, Pt& b, Pt v, Pt n, double c) {
  const double fa = dot(a - v, n) - c;
  const double fb = dot(b - v, n) - c;
  if (fa > 0.0 && fb > 0.0) return false;
  if (fa > 0.0) a = a + (b - a) * (fa / (fa - fb));
  if (fb > 0.0) b = b + (a - b) * (fb / (fb - fa));
  return true;
}

// The part of the rung a → b within r of v; false when none is left.
bool clip_round(Pt& a, Pt& b, Pt v, double r) {
  const Pt d = b - a;
  const double dd = dot(d, d);
  if (dd < 1e-24) return Pt::dist(a, v) <= r;
  const Pt w = a - v;
  const double half_b = dot(w, d) / dd;
  const double disc = half_b * half_b - (dot(w, w) - r * r) / dd;
  if (disc < 0.0) return false;
  const double root = std::sqrt(disc);
  const double t0 = std::fmax(-half_b - root, 0.0);
  const double t1 = std::fmin(-half_b + root, 1.0);
  if (t0 >= t1) return false;
  const Pt a0 = a;
  a = a0 + d * t0;
  b = a0 + d * t1;
  return true;
}

// One leg of a satin line between sharp turns (or the line's ends).
struct Leg {
  double from = 0.0;
  double to = 0.0;
  double look_lo = 0.0;  // how far its rungs may look along the line
  double look_hi = 0.0;
  std::optional<Turn> start;
  std::optional<Turn> end;
};

std::vector<Leg> legs(const std::vector<Turn>& turns, double len, bool closed) {
  std::vector<Leg> out;
  const std::size_t m = turns.size();
  if (!closed) {
    for (std::size_t k = 0; k <= m; ++k) {
      Leg leg;
      leg.from = k == 0 ? 0.0 : turns[k - 1].at;
      leg.to = k == m ? len : turns[k].at;
      if (k > 0) leg.start = turns[k - 1];
      if (k < m) leg.end = turns[k];
      leg.look_lo = leg.from;
      leg.look_hi = leg.to;
      out.push_back(leg);
    }
    return out;
  }
  if (turns.front().at <= 1e-9) {
    // The seam is a corner: every leg runs from one corner to the next.
    for (std::size_t k = 0; k < m; ++k) {
      Leg leg{turns[k].at, k + 1 < m ? turns[k + 1].at : len, 0.0, 0.0, turns[k], turns[(k + 1) % m]};
      leg.look_lo = leg.from;
      leg.look_hi = leg.to;
      out.push_back(leg);
    }
    return out;
  }
  // The seam lies inside a leg, which is sewn first and last: its two parts look
  // across the seam at each other.
  out.push_back({0.0, turns.front().at, turns.back().at - len, turns.front().at, std::nullopt, turns.front()});
  for (std::size_t k = 0; k + 1 < m; ++k) {
    out.push_back({turns[k].at, turns[k + 1].at, turns[k].at, turns[k + 1].at, turns[k], turns[k + 1]});
  }
  out.push_back({turns.back().at, len, turns.back().at, len + turns.front().at, turns.back(), std::nullopt});
  return out;
}

// The corner's share of one leg: the side of the bisector the leg comes from, and
// past the vertex the corner's shape (a round, or a point cut at its reach).
bool clip_to_leg(Pt& a, Pt& b, const Leg& leg, bool past_start, bool past_end, double half, bool miter) {
  for (const auto& [turn, past, sign] : {std::tuple{leg.start, past_start, -1.0}, std::tuple{leg.end, past_end, 1.0}}) {
    if (!turn) continue;
    if (!clip_half(a, b, turn->v, (turn->in + turn->out) * sign, 0.0)) return false;
    if (!past) continue;
    if (miter) {
      if (!clip_half(a, b, turn->v, (turn->in - turn->out).norm(), mitre_reach * half)) return false;
    } else if (!clip_round(a, b, turn->v, half)) {
      return false;
    }
  }
  return true;
}

using RungList = std::vector<std::pair<Pt, Pt>>;

// The rungs of one leg divided into n: those continued past its start corner (from
// the corner's tip to the vertex), those along it, and those past its end corner.
struct LegRungs {
  RungList before;
  RungList along;
  RungList after;
};

LegRungs leg_rungs(const Stations& line, const Leg& leg, std::size_t n, bool miter, double shortest) {
  const double s = (leg.to - leg.from) / static_cast<double>(n);
  // Rungs continued in a straight line past a corner, from the vertex outwards.
  const auto beyond = [&](const Turn& turn, const Across& last, Pt along, bool at_start) {
    RungList rungs;
    const std::size_t most = pieces(4.0 * mitre_reach * last.half, s);
    for (std::size_t j = 1; j <= most; ++j) {
      const Pt c = turn.v + along * (s * static_cast<double>(j));
      Pt a = c + last.normal * last.half;
      Pt b = c - last.normal * last.half;
      if (!clip_to_leg(a, b, leg, at_start, !at_start, last.half, miter) || Pt::dist(a, b) < shortest) break;
      rungs.emplace_back(a, b);
    }
    return rungs;
  };
  LegRungs out;
  if (leg.start) {
    out.before = beyond(*leg.start, line.at(leg.from, leg.look_lo, leg.look_hi), leg.start->out * -1.0, true);
    std::reverse(out.before.begin(), out.before.end());
  }
  out.along.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double d = i == n ? leg.to : leg.from + s * static_cast<double>(i);
    const Across r = line.at(d, leg.look_lo, leg.look_hi);
    Pt a = r.centre + r.normal * r.half;
    Pt b = r.centre - r.normal * r.half;
    if (clip_to_leg(a, b, leg, false, false, r.half, miter) && Pt::dist(a, b) > 1e-9) out.along.emplace_back(a, b);
  }
  if (leg.end) out.after = beyond(*leg.end, line.at(leg.to, leg.look_lo, leg.look_hi), leg.end->in, false);
  return out;
}

// Rails of a satin line with sharp turns: each leg's rungs stand square to it, run on
// past its corner as far as the corner's shape reaches, and are cut on the corner's
// bisector, so the two legs meet on it and cover the outside of the turn without a
// fan of long stitches, and their needle points spread along the bisector instead of
// piling up on the inside. Each leg is divided evenly at about `step`.
Rails cornered_rails(const Stations& line, const std::vector<Turn>& turns, double step, bool miter,
                     double shortest) {
  Rails out;
  const auto add = [&](const RungList& rungs) {
    for (const auto& [a, b] : rungs) {
      out.left.push_back(a);
      out.right.push_back(b);
    }
  };
  const std::vector<Leg> all = legs(turns, line.length(), line.closed());
  // Rungs at the same distance either side of a corner meet the bisector at the same
  // point. Sewn from opposite sides they never share a needle hole: so the rungs both
  // legs continue past a corner come in an even number (the tip's shortest one is left
  // out otherwise), and true when that one is the last rung already laid.
  const auto pair_up = [](RungList& before, std::size_t past_end) {
    if ((past_end + before.size()) % 2 == 0) return false;
    if (before.empty()) return true;
    before.erase(before.begin());
    return false;
  };
  const auto drop_last = [&] {
    out.left.pop_back();
    out.right.pop_back();
  };
  // On a closed line turning at its seam, the first leg's share of that corner is sewn
  // last, after the last leg's: the corner is then sewn in one go, and the line starts
  // on its first point, beside the underlay's ends, as a line without corners does.
  const bool seam_corner = line.closed() && all.front().start.has_value();
  RungList last_share;
  std::size_t past_end = 0;  // rungs the previous leg continued past its end corner
  for (std::size_t k = 0; k < all.size(); ++k) {
    const Leg& leg = all[k];
    const bool shares_seam = seam_corner && k == 0;
    std::size_t n = pieces(leg.to - leg.from, step);
    if (n == std::numeric_limits<std::size_t>::max() || !room_for(n + 1)) return {};
    LegRungs rungs = leg_rungs(line, leg, n, miter, shortest);
    bool drop = !shares_seam && leg.start && pair_up(rungs.before, past_end);
    // Across the seam the pairs are the first leg's rungs and the last leg's, which
    // then takes its vertex rung on the side the first leg's is not (an odd index).
    for (int more = 0; seam_corner && k + 1 == all.size() && more < 3; ++more) {
      const std::size_t laid = out.left.size() - (drop ? 1 : 0) + rungs.before.size() + rungs.along.size();
      if (laid % 2 == 0) break;
      rungs = leg_rungs(line, leg, ++n, miter, shortest);
      drop = pair_up(rungs.before, past_end);
    }
    if (drop) drop_last();
    if (!room_for(rungs.before.size() + rungs.after.size() + 1)) return {};
    if (shares_seam) {
      last_share = std::move(rungs.before);
    } else {
      add(rungs.before);
    }
    add(rungs.along);
    add(rungs.after);
    past_end = rungs.after.size();
  }
  if (seam_corner && pair_up(last_share, past_end)) drop_last();
  add(last_share);
  return out;
}

// Where the rungs of a sharp turn stand: within `reach` of its vertex.
struct CornerZone {
  Pt v;
  double reach = 0.0;
};

struct LineRails {
  Rails rails;
  std::vector<CornerZone> corners;
};

// Rails for the top stitching of a satin line: across the centre line, or leg by leg
// where it turns sharply.
LineRails line_rails(std::span<const Pt> centre, const Params& params, double step, bool apply_pull) {
  if (centre.size() < 3) return {centre_rails(centre, params, step, 0.0, apply_pull), {}};
  const Stations line(centre, params, 0.0, apply_pull);
  if (!(line.length() >= 1e-6)) return {};
  const std::vector<Turn> turns = sharp_turns(centre, line.closed());
  if (turns.empty()) return {centre_rails(centre, params, step, 0.0, apply_pull), {}};
  LineRails out{cornered_rails(line, turns, std::fmax(step, 0.05), params.corner == Corner::Miter,
                               std::fmax(params.min_len, shortest_rung)),
                {}};
  constexpr double anywhere = std::numeric_limits<double>::infinity();
  for (const Turn& t : turns) {
    // Out to the inner corner, where the legs' inner edges meet, and a little beyond
    // for pull compensation added later.
    const double half_turn_cos = std::sqrt(std::fmax((1.0 + dot(t.in, t.out)) / 2.0, 1e-6));
    out.corners.push_back({t.v, line.at(t.at, -anywhere, anywhere).half / half_turn_cos + 0.5});
  }
  return out;
}

// Which rungs stand at a sharp turn. The zones are looked up by x, so a line with many
// corners is not measured against every one of them for every rung.
std::vector<std::uint8_t> at_corners(const Rails& rails, std::vector<CornerZone> corners) {
  std::vector<std::uint8_t> out;
  if (corners.empty()) return out;
  std::sort(corners.begin(), corners.end(), [](const CornerZone& a, const CornerZone& b) { return a.v.x < b.v.x; });
  double widest = 0.0;
  for (const CornerZone& z : corners) widest = std::fmax(widest, z.reach);
  const std::size_t n = rung_count(rails);
  out.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const Pt mid = (rails.left[i] + rails.right[i]) / 2.0;
    auto it = std::lower_bound(corners.begin(), corners.end(), mid.x - widest,
                               [](const CornerZone& z, double x) { return z.v.x < x; });
    for (; it != corners.end() && it->v.x <= mid.x + widest && !out[i]; ++it) {
      if (Pt::dist(mid, it->v) <= it->reach) out[i] = 1;
    }
  }
  return out;
}

// The whole block list of a satin from its top rails: `finish`, with corner rungs marked.
std::vector<Block> finished(std::vector<Block> underlay, std::span<const Pt> left, std::span<const Pt> right,
                            const Params& params, std::span<const std::uint8_t> at_corner) {
  Block top_block;
  top_block.points = top(left, right, params, at_corner);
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

// spaced_by_width, the ends on the `fixed` points (sorted by x) left in place.
Rails spaced(Rails rails, const Params& params, std::span<const Pt> fixed) {
  if (params.auto_spacing) {
    const design::params::AutoSpacing& table = *params.auto_spacing;
    rails = profile::respace(rails.left, rails.right, [&](double w) { return profile::spacing_for(table, w); });
  }
  pull(rails, params, fixed);
  return rails;
}

// ---- columns turning sharply ----

// A sharp turn of one column edge, at a vertex of the edge without repeated points.
struct EdgeTurn {
  std::size_t index = 0;
  double at = 0.0;  // distance along the edge
  Pt v;
  Pt in;   // unit direction arriving
  Pt out;  // unit direction leaving
  // How far the edge runs on nearly straight before and after the vertex.
  double straight_before = 0.0;
  double straight_after = 0.0;
};

std::vector<Pt> without_repeats(std::span<const Pt> edge) {
  std::vector<Pt> pts;
  pts.reserve(edge.size());
  for (const Pt p : edge) {
    if (pts.empty() || Pt::dist(p, pts.back()) > 1e-9) pts.push_back(p);
  }
  return pts;
}

// Whether the edge turns anywhere as sharply as a satin line is split at: most columns
// do not, and are told so without a copy of their edges.
bool turns_sharply(std::span<const Pt> edge) {
  Pt last;
  Pt dir;
  bool started = false;
  for (const Pt p : edge) {
    if (!started) {
      last = p;
      started = true;
      continue;
    }
    if (!(Pt::dist(p, last) > 1e-9)) continue;
    const Pt d = (p - last).norm();
    const double c = dot(dir, d);
    if (dir != Pt{} && c <= sharp_cos && c >= hairpin_cos) return true;
    dir = d;
    last = p;
  }
  return false;
}

// The turns of an edge sharp enough that a satin line would be split there.
std::vector<EdgeTurn> edge_turns(const std::vector<Pt>& pts) {
  std::vector<EdgeTurn> out;
  const std::size_t n = pts.size();
  if (n < 3) return out;
  const Walk walk(pts);
  std::vector<double> bend(n, 0.0);  // the angle the edge turns at each vertex
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const Pt in = (pts[i] - pts[i - 1]).norm();
    const Pt leaving = (pts[i + 1] - pts[i]).norm();
    bend[i] = std::acos(std::fmin(std::fmax(dot(in, leaving), -1.0), 1.0));
  }
  // A curve drawn with few points turns as much at each of them; a corner turns alone.
  constexpr double nearly_straight = 10.0 * std::numbers::pi / 180.0;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const Pt in = (pts[i] - pts[i - 1]).norm();
    const Pt leaving = (pts[i + 1] - pts[i]).norm();
    const double c = dot(in, leaving);
    if (!(c <= sharp_cos && c >= hairpin_cos)) continue;
    EdgeTurn t{i, walk.before(i), pts[i], in, leaving, 0.0, 0.0};
    double turned = 0.0;
    std::size_t j = i - 1;
    for (; j > 0 && turned + bend[j] <= nearly_straight; --j) turned += bend[j];
    t.straight_before = walk.before(i) - walk.before(j);
    turned = 0.0;
    j = i + 1;
    for (; j + 1 < n && turned + bend[j] <= nearly_straight; ++j) turned += bend[j];
    t.straight_after = walk.before(j) - walk.before(i);
    out.push_back(t);
  }
  return out;
}

// A sharp turn both edges of a column take together. The line from the outer edge's
// vertex to the inner edge's divides the corner between the two legs; each leg's part
// reaches along the outer edge from where a rung square to the leg through the inner
// vertex meets it.
struct ColumnTurn {
  std::size_t inner_side = 0;  // 0 when the inner vertex is on the left edge, 1 on the right
  Pt inner;
  Pt outer;
  double outer_at = 0.0;  // the outer vertex's distance along the outer edge
  // Per edge (left, right): where the arriving leg's ordinary rungs end and the
  // leaving leg's begin. On the inner edge both are the inner vertex.
  std::array<double, 2> arrive_end{};
  std::array<double, 2> leave_start{};
};

// Where the line through p square to `dir` meets the polyline, walking from vertex k
// backwards (or forwards) while the polyline lies ahead of p along `dir`, at most
// `reach` along it: the distance along the polyline.
std::optional<double> square_across(const std::vector<Pt>& pts, const Walk& walk, std::size_t k, Pt p, Pt dir,
                                    bool forwards, double reach) {
  const auto ahead = [&](std::size_t i) { return dot(pts[i] - p, dir); };
  if (!(ahead(k) > 1e-9)) return std::nullopt;
  for (std::size_t i = k; forwards ? i + 1 < pts.size() : i > 0;) {
    if (std::abs(walk.before(i) - walk.before(k)) > reach) break;
    const std::size_t j = forwards ? i + 1 : i - 1;
    const double fi = ahead(i);
    const double fj = ahead(j);
    if (fj <= 0.0) {
      const double t = fi / (fi - fj);  // from i towards j
      return walk.before(i) + (walk.before(j) - walk.before(i)) * t;
    }
    i = j;
  }
  return std::nullopt;
}

// The sharp turns the two edges take together, in order along the column: a turn of
// the left edge paired with one of the right edge that the column's rungs, tied at the
// sync pairs, carry it to, turning the same way by about as much, its corner parts
// inside their legs. Turns that cannot be paired so are left to the ordinary rungs.
std::vector<ColumnTurn> column_turns(const std::vector<Pt>& left, const std::vector<Pt>& right,
                                     std::span<const SyncPair> syncs) {
  std::vector<ColumnTurn> out;
  const std::vector<EdgeTurn> lt = edge_turns(left);
  const std::vector<EdgeTurn> rt = edge_turns(right);
  if (lt.empty() || rt.empty()) return out;
  const std::array<const std::vector<Pt>*, 2> edges{&left, &right};
  const std::array<Walk, 2> walks{Walk(left), Walk(right)};
  const std::array<double, 2> lengths{walks[0].length(), walks[1].length()};

  // Where the rungs carry a distance along the left edge to, on the right edge.
  std::vector<SyncPair> anchors{{0.0, 0.0}};
  for (const SyncPair& p : syncs) {
    if (p.left > anchors.back().left && p.left < lengths[0] && p.right > anchors.back().right &&
        p.right < lengths[1])
      anchors.push_back(p);
  }
  anchors.push_back({lengths[0], lengths[1]});
  const auto across = [&](double u) {
    auto it = std::upper_bound(anchors.begin() + 1, anchors.end() - 1, u,
                               [](double x, const SyncPair& a) { return x < a.left; });
    const SyncPair a = *(it - 1);
    const SyncPair b = *it;
    const double t = b.left - a.left > 1e-12 ? (u - a.left) / (b.left - a.left) : 0.0;
    return a.right + (b.right - a.right) * std::fmin(std::fmax(t, 0.0), 1.0);
  };
  const auto turn_of = [](const EdgeTurn& t) { return std::acos(std::fmin(std::fmax(dot(t.in, t.out), -1.0), 1.0)); };
  constexpr double like_turns = 30.0 * std::numbers::pi / 180.0;

  for (const EdgeTurn& l : lt) {
    const double target = across(l.at);
    const auto first = std::lower_bound(rt.begin(), rt.end(), target,
                                        [](const EdgeTurn& t, double x) { return t.at < x; });
    const EdgeTurn* best = nullptr;
    // The nearest few on either side. Rungs without syncs lean across a sharp corner, so
    // the paired vertex may lie off the target by up to twice the corner's diagonal; of
    // those, the nearest vertex turning the same way is the pair.
    for (auto it = first - std::min<std::ptrdiff_t>(first - rt.begin(), 4); it != rt.end() && it < first + 4; ++it) {
      const double gap = Pt::dist(l.v, it->v);
      if (std::abs(it->at - target) > 2.0 * gap || cross(l.in, l.out) * cross(it->in, it->out) <= 0.0) continue;
      if (best == nullptr || gap < Pt::dist(l.v, best->v)) best = &*it;
    }
    if (best == nullptr) continue;
    const EdgeTurn& r = *best;
    if (std::abs(turn_of(l) - turn_of(r)) > like_turns) continue;
    const Pt bend = ((l.out - l.in) + (r.out - r.in)).norm();
    const double gap = Pt::dist(l.v, r.v);
    const double inward = dot(l.v - r.v, bend);  // positive when the left vertex is the inner one
    if (!(gap > 1e-6) || std::abs(inward) < 0.5 * gap) continue;

    ColumnTurn t;
    t.inner_side = inward > 0.0 ? 0 : 1;
    const std::size_t o = 1 - t.inner_side;
    const EdgeTurn& iv = t.inner_side == 0 ? l : r;
    const EdgeTurn& ov = t.inner_side == 0 ? r : l;
    t.inner = iv.v;
    t.outer = ov.v;
    t.outer_at = ov.at;
    const double reach = 2.0 * gap + 1.0;
    const auto from = square_across(*edges[o], walks[o], ov.index, iv.v, (l.in + r.in).norm(), false, reach);
    const auto to = square_across(*edges[o], walks[o], ov.index, iv.v, (l.out + r.out).norm() * -1.0, true, reach);
    if (!from || !to) continue;
    // Both edges run on nearly straight on both sides, at least 2 mm and the outer one
    // past the corner's parts: a curve drawn with few points is not split.
    constexpr double least = 2.0;
    if (std::fmin(iv.straight_before, iv.straight_after) < least ||
        ov.straight_before < std::fmax(ov.at - *from, least) || ov.straight_after < std::fmax(*to - ov.at, least))
      continue;
    t.arrive_end[t.inner_side] = iv.at;
    t.leave_start[t.inner_side] = iv.at;
    t.arrive_end[o] = *from;
    t.leave_start[o] = *to;
    // Each leg keeps some ordinary rungs between its corners, and the column its ends.
    bool room = true;
    for (std::size_t s = 0; s < 2; ++s) {
      const double before = out.empty() ? 0.0 : out.back().leave_start[s];
      room = room && t.arrive_end[s] > before + 1e-6;
    }
    if (room) out.push_back(t);
  }
  while (!out.empty() && !(out.back().leave_start[0] < lengths[0] - 1e-6 &&
                           out.back().leave_start[1] < lengths[1] - 1e-6)) {
    out.pop_back();
  }
  return out;
}

// The polyline between two distances along it.
std::vector<Pt> cut(const std::vector<Pt>& pts, const Walk& walk, double from, double to) {
  std::vector<Pt> out{walk.at(from).p};
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (walk.before(i) > from && walk.before(i) < to) out.push_back(pts[i]);
  }
  out.push_back(walk.at(to).p);
  return out;
}

struct ColumnRails {
  Rails rails;
  std::vector<CornerZone> corners;
  std::vector<Pt> inner;  // the corners' inner vertices, sorted by x
};

// Rails of a column from its two edges. Where both edges turn sharply together the
// column is sewn as two columns meeting on the line between the inner and the outer
// vertex: each leg's rungs stand across it up to the inner vertex and then run on from
// that line to the outer edge, ever shorter, to the outer vertex. The rung the two
// vertices would draw, the mitre's diagonal, is far wider than the column at a sharp
// turn, and the rungs fanned round the inner vertex pile their needle points there.
// Columns without such turns get the rails of match_rails_synced unchanged.
ColumnRails column_rails(std::span<const Pt> left_edge, std::span<const Pt> right_edge,
                         std::span<const SyncPair> syncs, double step, double shortest) {
  if (!turns_sharply(left_edge) || !turns_sharply(right_edge)) {
    return {match_rails_synced(left_edge, right_edge, syncs, step), {}, {}};
  }
  const std::vector<Pt> left = without_repeats(left_edge);
  const std::vector<Pt> right = without_repeats(right_edge);
  const std::vector<ColumnTurn> turns = column_turns(left, right, syncs);
  if (turns.empty()) return {match_rails_synced(left_edge, right_edge, syncs, step), {}, {}};

  const std::array<const std::vector<Pt>*, 2> edges{&left, &right};
  const std::array<Walk, 2> walks{Walk(left), Walk(right)};
  const double s = std::fmax(step, 0.05);
  ColumnRails out;
  Rails& rails = out.rails;
  const auto add = [&](const RungList& rungs) {
    for (const auto& [a, b] : rungs) {
      rails.left.push_back(a);
      rails.right.push_back(b);
    }
  };
  // The rungs of one leg's part of a corner, from its ordinary rungs' last (not laid)
  // to the outer vertex (not laid either): the inner end along the dividing line, the
  // outer along the outer edge.
  const auto corner_part = [&](const ColumnTurn& t, bool arriving, RungList& rungs) {
    const std::size_t o = 1 - t.inner_side;
    const std::vector<Pt> outer = arriving ? cut(*edges[o], walks[o], t.arrive_end[o], t.outer_at)
                                           : cut(*edges[o], walks[o], t.outer_at, t.leave_start[o]);
    const Walk along(outer);
    const std::size_t n = pieces(along.length(), s);
    if (n == std::numeric_limits<std::size_t>::max() || !room_for(n)) return false;
    for (std::size_t j = 1; j < n; ++j) {
      const double e = static_cast<double>(j) / static_cast<double>(n);
      const Pt far = along.at(along.length() * e).p;
      const Pt near = arriving ? t.inner + (t.outer - t.inner) * e : t.outer + (t.inner - t.outer) * e;
      if (Pt::dist(far, near) < shortest) continue;
      rungs.push_back(t.inner_side == 0 ? std::pair{near, far} : std::pair{far, near});
    }
    return true;
  };

  // Where the corner's rungs stand: their midpoints lie between the dividing line's
  // middle and the middles of the legs' last ordinary rungs.
  const auto zone = [&](const ColumnTurn& t) {
    const std::size_t o = 1 - t.inner_side;
    const Pt mid = (t.inner + t.outer) / 2.0;
    double reach = Pt::dist(t.inner, t.outer) / 2.0;
    for (const double d : {t.arrive_end[o], t.leave_start[o]})
      reach = std::fmax(reach, Pt::dist(mid, (t.inner + walks[o].at(d).p) / 2.0));
    return CornerZone{mid, reach + 0.5};
  };

  RungList arriving;
  for (std::size_t k = 0; k <= turns.size(); ++k) {
    std::array<double, 2> from{0.0, 0.0};
    std::array<double, 2> to{walks[0].length(), walks[1].length()};
    RungList leaving;
    if (k > 0) {
      from = turns[k - 1].leave_start;
      if (!corner_part(turns[k - 1], false, leaving)) return {};
      // A sharp point gets a needle point of its own where the rungs that would reach
      // into it are too short to sew: the two legs' stitches to it and back cover it.
      const Pt tip = turns[k - 1].outer;
      const auto off_tip = [&](const RungList& rungs, bool last) {
        if (rungs.empty()) return std::numeric_limits<double>::infinity();
        const auto& [a, b] = last ? rungs.back() : rungs.front();
        return geom::dist_to_segment(tip, a, b);
      };
      RungList point;
      if (std::fmin(off_tip(arriving, true), off_tip(leaving, false)) >= shortest) point.emplace_back(tip, tip);
      // Rungs at the same distance either side of the dividing line meet it at one
      // point; sewn from opposite sides they never share a needle hole. So between the
      // legs' ordinary rungs the corner takes an even number of rungs: otherwise the
      // shorter one beside the point is left out, or the point itself when none is.
      if ((arriving.size() + leaving.size() + point.size()) % 2 == 1) {
        const auto len = [](const std::pair<Pt, Pt>& r) { return Pt::dist(r.first, r.second); };
        if (arriving.empty() && leaving.empty()) {
          point.clear();
        } else if (leaving.empty() || (!arriving.empty() && len(arriving.back()) < len(leaving.front()))) {
          arriving.pop_back();
        } else {
          leaving.erase(leaving.begin());
        }
      }
      add(arriving);
      add(point);
      add(leaving);
      out.corners.push_back(zone(turns[k - 1]));
      out.inner.push_back(turns[k - 1].inner);
    }
    if (k < turns.size()) to = turns[k].arrive_end;
    std::vector<SyncPair> within;
    for (const SyncPair& p : syncs) {
      if (p.left > from[0] && p.left < to[0] && p.right > from[1] && p.right < to[1])
        within.push_back({p.left - from[0], p.right - from[1]});
    }
    const Rails part = match_rails_synced(cut(left, walks[0], from[0], to[0]), cut(right, walks[1], from[1], to[1]),
                                          within, step);
    if (part.left.empty()) return {};
    for (std::size_t i = 0; i < part.left.size(); ++i) {
      rails.left.push_back(part.left[i]);
      rails.right.push_back(part.right[i]);
    }
    arriving.clear();
    if (k < turns.size() && !corner_part(turns[k], true, arriving)) return {};
  }
  std::sort(out.inner.begin(), out.inner.end(), [](Pt a, Pt b) { return a.x < b.x; });
  return out;
}

}  // namespace

// ---- rails and sync rungs ----

Rails centre_rails(std::span<const Pt> centre, const Params& params, double step, double inset, bool apply_pull) {
  if (centre.size() < 2) return {};
  const Stations line(centre, params, inset, apply_pull);
  const double len = line.length();
  if (!(len >= 1e-6)) return {};
  const std::size_t n = pieces(len, std::fmax(step, 0.05));
  if (n == std::numeric_limits<std::size_t>::max() || !room_for(n + 1)) return {};

  constexpr double anywhere = std::numeric_limits<double>::infinity();
  Rails out;
  out.left.reserve(n + 1);
  out.right.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double d = std::fmin(static_cast<double>(i) * len / static_cast<double>(n), len);
    const Across a = line.at(d, -anywhere, anywhere);
    out.left.push_back(a.centre + a.normal * a.half);
    out.right.push_back(a.centre - a.normal * a.half);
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

  ColumnRails made = column_rails(left, right, syncs, step, std::fmax(params.min_len, shortest_rung));
  Rails rails = std::move(made.rails);
  if (satin && params.rev != 0) rails = rungs::smooth(rails.left, rails.right);
  if (by_width) {
    rails = spaced(std::move(rails), params, made.inner);
  } else {
    pull(rails, params, made.inner);
  }
  if (pushes(params)) rails = push(std::move(rails), params.push_start, params.push_end);

  std::vector<Block> under;
  if (style != Style::Zigzag) {
    Rails ul = match_rails_synced(left, right, syncs, 0.5);
    if (pushes(params)) ul = push(std::move(ul), params.push_start, params.push_end);
    under = underlay::column(ul.left, ul.right, midpoints(ul), params);
  }
  return finished(std::move(under), rails.left, rails.right, params, at_corners(rails, std::move(made.corners)));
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

  LineRails made = params.auto_spacing ? line_rails(centre, params, 0.02, false)
                                      : line_rails(centre, params, std::fmax(params.spacing * 0.5, 0.05), true);
  Rails rails = params.auto_spacing ? spaced_by_width(std::move(made.rails), params) : std::move(made.rails);
  if (pushes(params)) rails = push(std::move(rails), params.push_start, params.push_end);
  return finished(std::move(under), rails.left, rails.right, params, at_corners(rails, std::move(made.corners)));
}

geom::Rings line_band(std::span<const Pt> centre, const Params& params) {
  const Rails rails = centre_rails(centre, params, 0.5, 0.0, false);
  const std::size_t n = rung_count(rails);
  // Each strip is the convex hull of its two rungs: round a turn the rails fan, and
  // round one tighter than half the width the inner rail runs backwards, so the four
  // points in rung order need not make a simple ring. Hulls all turn one way and unite
  // under the nonzero rule without cancelling one another.
  geom::Rings strips;
  strips.reserve(n > 0 ? n - 1 : 0);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::array<Pt, 4> q{rails.left[i], rails.left[i + 1], rails.right[i + 1], rails.right[i]};
    if (!std::all_of(q.begin(), q.end(), [](Pt v) { return std::isfinite(v.x) && std::isfinite(v.y); })) continue;
    std::sort(q.begin(), q.end(), [](Pt a, Pt b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // The monotone chain: the lower hull left to right, then the upper right to left.
    geom::Ring hull;
    const auto add = [&](Pt v, std::size_t floor) {
      while (hull.size() >= floor + 2 && cross(hull[hull.size() - 1] - hull[hull.size() - 2], v - hull[hull.size() - 2]) <= 0.0)
        hull.pop_back();
      hull.push_back(v);
    };
    for (const Pt v : q) add(v, 0);
    const std::size_t lower = hull.size() - 1;
    for (std::size_t k = q.size() - 1; k-- > 0;) add(q[k], lower);
    hull.pop_back();  // the first point again
    if (hull.size() >= 3) strips.push_back(std::move(hull));
  }
  return polyops::from_nonzero(strips);
}

Rails spaced_by_width(Rails rails, const Params& params) { return spaced(std::move(rails), params, {}); }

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
  return finished(std::move(underlay), left, right, params, {});
}

}  // namespace tavelo::stitch::satin
