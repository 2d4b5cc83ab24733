/*
 * Computes the geometry behind the satin conversions, without touching any design object. An
 * outline is cut by measuring where its rungs cross the ring, as shares of the perimeter, and
 * sampling the ring between those shares. The conversions between rails and centre line work on
 * samples matched by index, and pick some of those indices as knots that become width stops or
 * rungs. Curves are fitted last, from the samples, so the measuring is not affected by the fit.
 */
#include "ops/satins/satins.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <set>

#include "design/paths/trace.hpp"
#include "block/block.hpp"
#include "stitch/profile/profile.hpp"
#include "stitch/satin/satin.hpp"

namespace tavelo::ops::satins {

namespace {

// Every rail and centre line made here goes through the same fit: tight enough to keep
// the width within a stitch, corners above 50 degrees kept sharp.
std::vector<Node> fit_rail(std::span<const Pt> pts) {
  return design::paths::fit_polyline_snapping(pts, 0.05, 50.0, 0.2, false, true);
}

// A drawn outline kilometres long must not ask for billions of samples: past this the
// samples simply lie further apart than 0.1 mm.
constexpr double kMaxRingSamples = 1'000'000.0;

// Equal distances go to the first point, and an empty list gives 0, so the caller must pass at
// least one point.
std::size_t nearest_index(std::span<const Pt> pts, Pt p) {
  std::size_t best = 0;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const double d = Pt::dist(pts[i], p);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// Measures to the points only, not to the segments between them, which suits the closely sampled
// ring sides it is given. An empty list gives infinity.
double nearest_distance(std::span<const Pt> pts, Pt p) {
  double best = std::numeric_limits<double>::infinity();
  for (const Pt& q : pts) best = std::fmin(best, Pt::dist(p, q));
  return best;
}

// The set yields its indices in ascending order without duplicates, so the stops come out sorted
// along the line. total must be above zero; the caller has already refused shorter lines.
std::vector<WidthStop> stops_of_knots(const std::set<std::size_t>& knots, std::span<const double> s,
                                      std::span<const double> w, double total) {
  std::vector<WidthStop> stops;
  stops.reserve(knots.size());
  for (const std::size_t k : knots) stops.push_back({s[k] / total, w[k]});
  return stops;
}

}  // namespace

LineSpot nearest_spot(std::span<const Pt> poly, Pt p) {
  double walked = 0.0;
  LineSpot best{0.0, std::numeric_limits<double>::infinity()};
  for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
    const Pt t = poly[i + 1] - poly[i];
    const double l2 = geom::dot(t, t);
    // The clamp holds the foot of the perpendicular within the segment, and a zero-length segment
    // counts as its start point. For the line (0, 0), (10, 0), (10, 10) and the point (12, 4), the
    // second segment gives u = 0.4, so the arc is 14 and the distance 2.
    const double u = l2 > 0.0 ? std::clamp(geom::dot(p - poly[i], t) / l2, 0.0, 1.0) : 0.0;
    const double d = Pt::dist(p, poly[i] + t * u);
    const double seg = std::sqrt(l2);
    if (d < best.dist) best = {walked + u * seg, d};
    walked += seg;
  }
  return best;
}

double wrap_share(double x) {
  // floor rounds downwards, so -0.25 becomes -0.25 + 1 = 0.75.
  const double r = x - std::floor(x);
  // A tiny negative x rounds to exactly 1; that is the ring's start.
  return r >= 1.0 ? 0.0 : r;
}

std::vector<Crossing> crossings(std::span<const Pt> ring, Pt a, Pt b) {
  std::vector<Crossing> out;
  const std::size_t n = ring.size();
  if (n == 0) return out;
  // The perimeter has to be known before the first share can be given, hence the separate pass.
  double perimeter = 0.0;
  for (std::size_t i = 0; i < n; ++i) perimeter += Pt::dist(ring[i], ring[(i + 1) % n]);
  const Pt d = b - a;
  double walked = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Pt p = ring[i];
    const Pt t = ring[(i + 1) % n] - p;
    const double seg = t.len();
    const double denom = d.x * t.y - d.y * t.x;
    // Skips segments parallel to the line. If a and b coincide, d is zero and no segment gives a
    // crossing.
    if (std::fabs(denom) > 1e-12) {
      // u is the crossing's place along the segment. For the segment (0, 0) to (10, 0) and the
      // line through (4, -1) and (4, 1), denom is -20 and u is -8 / -20 = 0.4.
      const double u = ((p.x - a.x) * d.y - (p.y - a.y) * d.x) / denom;
      if (u >= 0.0 && u < 1.0) out.push_back({wrap_share((walked + u * seg) / perimeter), p + t * u});
    }
    walked += seg;
  }
  return out;
}

std::vector<Pt> ring_part(std::span<const Pt> ring, double from, double to) {
  std::vector<Pt> out;
  if (ring.empty()) return out;
  std::vector<Pt> closed(ring.begin(), ring.end());
  closed.push_back(ring.front());
  const double total = geom::polyline_len(closed);
  // Going from 0.9 to 0.2 wraps to a span of 0.3. Equal shares give a span of 0, not the whole
  // ring, and the result is the same point twice.
  const double span = wrap_share(to - from);
  const double want = std::ceil(span * total / 0.1);
  std::size_t n = 1;
  if (want > 1.0) n = static_cast<std::size_t>(std::fmin(want, kMaxRingSamples));
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double share = wrap_share(from + span * static_cast<double>(i) / static_cast<double>(n));
    out.push_back(geom::sample_polyline(closed, share * total).p);
  }
  return out;
}

std::optional<TwoEdges> from_outline(std::span<const Node> outline, std::span<const Rung> rungs) {
  if (rungs.size() < 2) return std::nullopt;
  const std::vector<Pt> ring = design::paths::flatten(outline, true);
  const auto c0 = crossings(ring, rungs.front().first, rungs.front().second);
  const auto c1 = crossings(ring, rungs.back().first, rungs.back().second);
  if (c0.size() < 2 || c1.size() < 2) return std::nullopt;
  const double a0 = c0[0].share;
  const double a1 = c0[1].share;
  const double e0 = wrap_share(c1[0].share - a0);
  const double e1 = wrap_share(c1[1].share - a0);
  // Nearer forward from a0 wins; on a tie the second entry.
  const bool first_nearer = e0 < e1;
  const double b = first_nearer ? c1[0].share : c1[1].share;
  const double b_other = first_nearer ? c1[1].share : c1[0].share;
  if (wrap_share(a1 - a0) < wrap_share(b - a0)) return std::nullopt;

  // With a0 = 0.1, a1 = 0.9 and the last rung crossing at 0.4 and 0.6, the first side runs from
  // 0.1 to 0.4 and the second from 0.6 to 0.9. The second is then reversed, so that both rails run
  // from the first rung to the last.
  const std::vector<Pt> side_one = ring_part(ring, a0, b);
  std::vector<Pt> side_two = ring_part(ring, b_other, a1);
  std::reverse(side_two.begin(), side_two.end());

  TwoEdges out;
  for (std::size_t i = 1; i + 1 < rungs.size(); ++i) {
    const auto c = crossings(ring, rungs[i].first, rungs[i].second);
    // A middle rung that meets the outline fewer than twice is dropped; the cut itself goes on.
    if (c.size() < 2) continue;
    const Pt p = c[0].point;
    const Pt q = c[1].point;
    // Crossings come in ring order, which says nothing about the rails. The rung is turned so that
    // its first point lies on side_one, which becomes the left rail.
    if (nearest_distance(side_one, p) < nearest_distance(side_two, p)) {
      out.rungs.emplace_back(p, q);
    } else {
      out.rungs.emplace_back(q, p);
    }
  }
  out.left = fit_rail(side_one);
  out.right = fit_rail(side_two);
  return out;
}

std::optional<CentreLine> to_centre_line(std::span<const Node> left, std::span<const Node> right,
                                         std::span<const Rung> rungs) {
  const std::vector<Pt> lp = design::paths::flatten(left, false);
  const std::vector<Pt> rp = design::paths::flatten(right, false);
  if (lp.size() < 2 || rp.size() < 2) return std::nullopt;
  std::vector<SyncPair> pairs;
  if (!rungs.empty()) pairs = stitch::satin::pair_sync(lp, rp, rungs);
  const Rails rails = stitch::satin::match_rails_synced(lp, rp, pairs, 0.1);
  const std::size_t n = std::min(rails.left.size(), rails.right.size());
  if (n == 0) return std::nullopt;

  std::vector<Pt> m(n);
  std::vector<double> w(n);
  std::vector<double> s(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    m[i] = rails.left[i] + (rails.right[i] - rails.left[i]) * 0.5;
    w[i] = Pt::dist(rails.left[i], rails.right[i]);
    if (i > 0) s[i] = s[i - 1] + Pt::dist(m[i - 1], m[i]);
  }
  const double total = s[n - 1];
  // Written as a negation so that a NaN length is refused too. It also keeps the divisions by
  // total below valid.
  if (!(total >= 0.5)) return std::nullopt;

  CentreLine out;
  for (const Rung& rung : rungs) {
    const Pt mid = rung.first + (rung.second - rung.first) * 0.5;
    // The line's direction at the rung is taken between samples at least 0.5 mm away on either
    // side, or the line's ends if none is that far, because neighbouring samples are too close to
    // give a steady heading.
    const std::size_t o = nearest_index(m, mid);
    std::size_t f = 0;
    for (std::size_t k = o; k-- > 0;) {
      if (Pt::dist(m[k], m[o]) >= 0.5) {
        f = k;
        break;
      }
    }
    std::size_t g = n - 1;
    for (std::size_t k = o + 1; k < n; ++k) {
      if (Pt::dist(m[k], m[o]) >= 0.5) {
        g = k;
        break;
      }
    }
    if (f == g) continue;
    const Pt along = (m[g] - m[f]).norm();
    const Pt across = (rung.second - rung.first).norm();
    // sin 10 degrees: a centre line sews square to itself and cannot keep a steeper slant.
    if (std::fabs(geom::dot(along, across)) > 0.17364817766693033) {
      out.turns_lost = true;
      break;
    }
  }

  std::set<std::size_t> knots{0, n - 1};
  if (!pairs.empty()) {
    std::vector<double> arc(n);
    // A pair's left value is compared as an arc length along the left rail, so each sample is
    // measured there too. The sample nearest to each pair gets a width stop.
    for (std::size_t i = 0; i < n; ++i) arc[i] = nearest_spot(lp, rails.left[i]).arc;
    for (const SyncPair& pair : pairs) {
      std::size_t best = 0;
      double best_d = std::numeric_limits<double>::infinity();
      for (std::size_t i = 0; i < n; ++i) {
        const double d = std::fabs(arc[i] - pair.left);
        if (d < best_d) {
          best_d = d;
          best = i;
        }
      }
      knots.insert(best);
    }
  }

  // Each pass adds a stop where the profile is furthest from the measured width, until every
  // sample is within 0.1 mm. The pass limit bounds the work, and the number of stops it can add,
  // on a ragged column.
  for (int pass = 0; pass < 64; ++pass) {
    const std::vector<WidthStop> stops = stops_of_knots(knots, s, w, total);
    double worst = -1.0;
    std::size_t worst_i = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double dev = std::fabs(stitch::profile::width_at(stops, false, s[i] / total) - w[i]);
      if (dev >= worst) {  // ties go to the last index
        worst = dev;
        worst_i = i;
      }
    }
    if (!(worst > 0.1)) break;
    knots.insert(worst_i);
  }
  out.stops = stops_of_knots(knots, s, w, total);
  out.nodes = fit_rail(m);
  return out;
}

std::optional<TwoEdges> to_two_edges(std::span<const Pt> centre, const Params& params) {
  const double len = geom::polyline_len(centre);
  if (!(len >= 0.5)) return std::nullopt;
  Params flat = params;
  // Without pull compensation the rails hold the drawn width.
  flat.pull_comp = 0.0;
  flat.pull_pct = 0.0;
  const Rails rails = stitch::satin::centre_rails(centre, flat, 0.1, 0.0, false);
  const std::size_t n = std::min(rails.left.size(), rails.right.size());
  if (n <= 1) return std::nullopt;
  const double last = static_cast<double>(n - 1);
  // Turns a fraction of the line into a sample index: with 201 samples, 0.5 gives 100. Fractions
  // outside 0 to 1 land on the ends.
  const auto index_at = [&](double fraction) {
    const double k = std::round(last * std::clamp(fraction, 0.0, 1.0));
    return static_cast<std::size_t>(std::fmin(k, last));
  };

  std::set<std::size_t> knots{0, n - 1};
  for (const WidthStop& stop : params.width_stops) knots.insert(index_at(stop.at));
  // The number of samples in 5 mm: 200 steps over 20 mm give 50. The lower limit of 1 matters
  // because a step of zero would make the loop below endless.
  const auto every = static_cast<std::size_t>(std::floor(std::fmax(last * 5.0 / len, 1.0)));
  for (std::size_t k = every; k < n - 1; k += every) knots.insert(k);
  double walked = 0.0;
  for (std::size_t j = 1; j + 1 < centre.size(); ++j) {
    walked += Pt::dist(centre[j - 1], centre[j]);
    const Pt before = (centre[j] - centre[j - 1]).norm();
    const Pt after = (centre[j + 1] - centre[j]).norm();
    // cos 50 degrees: the rails fan round a turn this sharp, so a rung holds the angle there.
    if (geom::dot(before, after) < 0.6427876096865394) knots.insert(index_at(walked / len));
  }

  TwoEdges out;
  out.left = fit_rail(std::span<const Pt>(rails.left).first(n));
  out.right = fit_rail(std::span<const Pt>(rails.right).first(n));
  // The set has merged rungs wanted for several reasons at one sample and gives them in order
  // along the line. The first and last sample are left out, being the ends of the rails.
  for (const std::size_t k : knots) {
    if (k > 0 && k < n - 1) out.rungs.emplace_back(rails.left[k], rails.right[k]);
  }
  return out;
}

}  // namespace tavelo::ops::satins
