/*
 * Turns a polyline into Bezier nodes by finding its corners and fitting cubics to the runs between
 * them. `fit_polyline_snapping` drives the work: it cleans the points, measures turning angles,
 * may move corners to where their sides meet, and hands each run to `fit_cubic`. That function
 * alternates a least-squares fit with better curve parameters and splits the run where the error
 * stays too large. The cubics collect in path order in one shared list, which `beziers_to_nodes`
 * joins into nodes. Throughout, an end tangent points back into its run, not onwards.
 */
#include "design/paths/trace.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace tavelo::design::paths {


namespace {

// First and second derivative of a cubic at u.
Pt d1(const Cubic& c, double u) {
  const double mu = 1.0 - u;
  return 3.0 * mu * mu * (c[1] - c[0]) + 6.0 * mu * u * (c[2] - c[1]) + 3.0 * u * u * (c[3] - c[2]);
}

Pt d2(const Cubic& c, double u) {
  return 6.0 * (1.0 - u) * (c[2] - 2.0 * c[1] + c[0]) + 6.0 * u * (c[3] - 2.0 * c[2] + c[1]);
}

// Fallback for a run with too few points to fit: each handle is a third of the chord long. Both
// tangents are added, as the end one points back towards the curve.
Cubic thirds(Pt first, Pt last, Pt start_tangent, Pt end_tangent) {
  const double l = Pt::dist(first, last) / 3.0;
  return {first, first + l * start_tangent, last + l * end_tangent, last};
}

// ---- the polyline walks of the corner finder ----

struct Poly {
  // A borrowed view: the points must outlive it and keep their places while walks use it.
  std::span<const Pt> p;
  bool closed;

  std::size_t size() const { return p.size(); }

  // The neighbouring index, wrapping on a ring; none past an open end.
  std::optional<std::size_t> step(std::size_t k, bool forward) const {
    const std::size_t n = p.size();
    if (forward) {
      if (k + 1 < n) return k + 1;
      if (closed) return 0;
      return std::nullopt;
    }
    if (k > 0) return k - 1;
    if (closed) return n - 1;
    return std::nullopt;
  }
};

// The first point at which the running length from i reaches |d|. The corner walk fails
// on coming back to i; the snap walk answers i itself then.
std::optional<std::size_t> walk(const Poly& poly, std::size_t i, double d, bool snap_walk) {
  const double target = std::fabs(d);
  const bool forward = d > 0;
  double acc = 0.0;
  std::size_t k = i;
  for (;;) {
    const auto next = poly.step(k, forward);
    if (!next) return std::nullopt;
    acc += Pt::dist(poly.p[k], poly.p[*next]);
    k = *next;
    // Tested before the length, so a full lap never counts as reaching the target and the loop
    // ends on a ring.
    if (k == i) return snap_walk ? std::optional<std::size_t>(i) : std::nullopt;
    if (acc >= target) return k;
  }
}

// Whether no point within arm after i has a strictly greater angle and none before it an
// equal or greater one, so that of equal neighbouring peaks the earliest wins.
bool is_peak(const Poly& poly, const std::vector<double>& angle, std::size_t i, double arm) {
  for (const bool forward : {true, false}) {
    double acc = 0.0;
    std::size_t k = i;
    for (;;) {
      const auto next = poly.step(k, forward);
      if (!next || *next == i) break;
      acc += Pt::dist(poly.p[k], poly.p[*next]);
      if (acc > arm) break;
      k = *next;
      if (forward ? angle[k] > angle[i] : angle[k] >= angle[i]) return false;
    }
  }
  return true;
}

struct Line {
  Pt at;
  Pt dir;
};

// The straight run on one side of corner c: a least-squares line through samples at
// 1.5 arm, 1.7 arm, ... up to the span along the polyline.
std::optional<Line> side_line(const Poly& poly, std::size_t c, double span, bool forward, double arm) {
  // At exactly 2.5 arm the samples run from 1.5 arm in steps of 0.2, enough for a line. Starting
  // at 1.5 arm keeps the rounded part next to the corner out of the fit.
  if (span < 2.5 * arm) return std::nullopt;
  std::vector<Pt> samples;
  std::size_t k = c;
  double acc = 0.0;
  bool done = false;
  // The position k and length acc carry over from one target to the next, so the polyline is
  // walked once, and a long edge can supply several samples.
  for (std::size_t idx = 0; !done; ++idx) {
    const double target = 1.5 * arm + static_cast<double>(idx) * (0.2 * arm);
    if (!(target <= span)) break;
    for (;;) {
      const auto next = poly.step(k, forward);
      if (!next) {
        done = true;
        break;
      }
      const Pt a = poly.p[k];
      const Pt b = poly.p[*next];
      const double len = Pt::dist(a, b);
      if (acc + len >= target) {
        // The sample is interpolated inside the edge; an edge of almost no length gives its start
        // instead of dividing by zero.
        samples.push_back(len <= 1e-12 ? a : a + (b - a) * ((target - acc) / len));
        break;
      }
      acc += len;
      k = *next;
      if (k == c) {
        done = true;
        break;
      }
    }
  }
  if (samples.size() < 3) return std::nullopt;
  Pt centre;
  for (const Pt& s : samples) centre += s;
  centre = centre / static_cast<double>(samples.size());
  double sxx = 0.0, sxy = 0.0, syy = 0.0;
  for (const Pt& s : samples) {
    const Pt d = s - centre;
    sxx += d.x * d.x;
    sxy += d.x * d.y;
    syy += d.y * d.y;
  }
  // The main axis of the samples' scatter, which minimises distances square to the line and so
  // also works for vertical runs: sxx = sxy = 0 gives theta = pi / 2. The direction may point
  // either way along the run, which is harmless because the caller only intersects the lines.
  const double theta = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
  return Line{centre, {std::cos(theta), std::sin(theta)}};
}

struct Kept {
  Pt p;
  bool corner;
};

}  // namespace

// Start parameters from 0 to 1 in proportion to the length travelled: edges of 1 and 3 give 0,
// 0.25, 1. When all points coincide the values stay 0.
std::vector<double> chord_lengths(std::span<const Pt> pts) {
  std::vector<double> u(pts.size(), 0.0);
  for (std::size_t i = 1; i < pts.size(); ++i) u[i] = u[i - 1] + Pt::dist(pts[i - 1], pts[i]);
  if (!u.empty() && u.back() > 0.0) {
    const double total = u.back();
    for (double& v : u) v /= total;
  }
  return u;
}

// With the ends and tangent directions fixed, only the two handle lengths are unknown. The sums
// build the 2 by 2 normal equations for them, and d is what remains of each point after a curve
// whose handles are both zero.
Cubic generate(std::span<const Pt> pts, std::span<const double> u, Pt start_tangent, Pt end_tangent) {
  if (pts.empty()) return {};
  const Pt p0 = pts.front();
  const Pt p3 = pts.back();
  double c11 = 0.0, c12 = 0.0, c22 = 0.0, x1 = 0.0, x2 = 0.0;
  const std::size_t n = std::min(pts.size(), u.size());
  for (std::size_t k = 0; k < n; ++k) {
    const double t = u[k];
    const double mt = 1.0 - t;
    const double b0 = mt * mt * mt;
    const double b1 = 3.0 * t * mt * mt;
    const double b2 = 3.0 * t * t * mt;
    const double b3 = t * t * t;
    const Pt a1 = start_tangent * b1;
    const Pt a2 = end_tangent * b2;
    c11 += geom::dot(a1, a1);
    c12 += geom::dot(a1, a2);
    c22 += geom::dot(a2, a2);
    const Pt d = pts[k] - (p0 * (b0 + b1) + p3 * (b2 + b3));
    x1 += geom::dot(a1, d);
    x2 += geom::dot(a2, d);
  }
  const double det = c11 * c22 - c12 * c12;
  double h1 = 0.0;
  double h2 = 0.0;
  // A determinant near zero means the points do not settle both lengths. They then stay 0, which
  // the range test below turns into thirds of the chord.
  if (std::fabs(det) > 1e-12) {
    h1 = (x1 * c22 - c12 * x2) / det;
    h2 = (c11 * x2 - c12 * x1) / det;
  }
  const double l = Pt::dist(p0, p3);
  // Negative, tiny or very long handles would fold or loop the curve, so both are replaced
  // together. If the ends coincide, l is 0 and the cubic shrinks to a point; `fit_cubic` then
  // splits any run that strays further than its tolerance.
  if (h1 < 1e-6 * l || h2 < 1e-6 * l || h1 > 3.0 * l || h2 > 3.0 * l) {
    h1 = l / 3.0;
    h2 = l / 3.0;
  }
  return {p0, p0 + h1 * start_tangent, p3 + h2 * end_tangent, p3};
}

// The end points are skipped because the cubic passes through them. The index matters as much as
// the distance, since `fit_cubic` splits there; with no error found it is the middle point.
FitError max_error(std::span<const Pt> pts, const Cubic& c, std::span<const double> u) {
  const std::size_t n = pts.size();
  FitError worst{n / 2, 0.0};
  if (n < 3) return worst;
  bool found = false;
  for (std::size_t i = 1; i + 1 < n && i < u.size(); ++i) {
    const double d = Pt::dist(bezier_point(c, u[i]), pts[i]);
    if (d > worst.dist) {
      worst = {i, d};
      found = true;
    }
  }
  if (!found) worst = {n / 2, 0.0};
  return worst;
}

// One Newton step per point towards the parameter where the offset from the curve is square to its
// tangent. Points move independently and may change order, which `generate` and `max_error`
// tolerate because they treat each pair on its own.
std::vector<double> reparameterize(std::span<const Pt> pts, const Cubic& c, std::span<const double> u) {
  std::vector<double> out(u.begin(), u.end());
  const std::size_t n = std::min(pts.size(), u.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Pt q = bezier_point(c, u[i]) - pts[i];
    const Pt q1 = d1(c, u[i]);
    const Pt q2 = d2(c, u[i]);
    const double den = geom::dot(q1, q1) + geom::dot(q, q2);
    // With a denominator this small the step would be huge, so the point keeps its old parameter.
    if (std::fabs(den) < 1e-12) continue;
    // fmax/fmin rather than clamp: a NaN step falls back to the start of the curve.
    out[i] = std::fmin(std::fmax(u[i] - geom::dot(q, q1) / den, 0.0), 1.0);
  }
  return out;
}

// Appends one or more cubics to out, left half before right half, so that consecutive cubics share
// their end points as `beziers_to_nodes` needs.
void fit_cubic(std::span<const Pt> pts, Pt start_tangent, Pt end_tangent, double tol, std::vector<Cubic>& out,
               int depth) {
  const std::size_t n = pts.size();
  if (n == 0) return;
  if (n <= 2) {
    out.push_back(thirds(pts.front(), pts.back(), start_tangent, end_tangent));
    return;
  }
  std::vector<double> u = chord_lengths(pts);
  Cubic cubic = generate(pts, u, start_tangent, end_tangent);
  FitError err = max_error(pts, cubic, u);
  if (err.dist <= tol) {
    out.push_back(cubic);
    return;
  }
  // Refining pays only when the fit is already close. With a tolerance of 0.1, an error of 0.3
  // gets up to six rounds, while 0.5 goes straight to the split.
  if (err.dist <= 4.0 * tol) {
    for (int round = 0; round < 6; ++round) {
      u = reparameterize(pts, cubic, u);
      cubic = generate(pts, u, start_tangent, end_tangent);
      err = max_error(pts, cubic, u);
      if (err.dist <= tol) {
        out.push_back(cubic);
        return;
      }
    }
  }
  if (depth < 25) {
    // Both halves are shorter than the run, so the recursion ends within depth 25.
    const std::size_t s = err.index == 0 ? 1 : std::min(err.index, n - 2);
    // Both halves keep point s and use this one direction with opposite signs, so the curve passes
    // the split without a kink. s lies in 1..n - 2, so both neighbours exist.
    const Pt centre = (pts[s - 1] - pts[s + 1]).norm();
    fit_cubic(pts.subspan(0, s + 1), start_tangent, centre, tol, out, depth + 1);
    fit_cubic(pts.subspan(s), -centre, end_tangent, tol, out, depth + 1);
    return;
  }
  // At the depth limit the last cubic is taken even though it misses the tolerance.
  out.push_back(cubic);
}

// Never splits, so the error is unbounded and the caller gets the best fit seen. A refit can come
// out worse than the one before, hence the comparison before replacing it.
Cubic fit_one_cubic(std::span<const Pt> pts, Pt start_tangent, Pt end_tangent) {
  if (pts.empty()) return {};
  if (pts.size() <= 2) return thirds(pts.front(), pts.back(), start_tangent, end_tangent);
  std::vector<double> u = chord_lengths(pts);
  Cubic best = generate(pts, u, start_tangent, end_tangent);
  double best_err = max_error(pts, best, u).dist;
  for (int round = 0; round < 8; ++round) {
    u = reparameterize(pts, best, u);
    const Cubic candidate = generate(pts, u, start_tangent, end_tangent);
    const double e = max_error(pts, candidate, u).dist;
    if (e < best_err) {
      best = candidate;
      best_err = e;
    }
  }
  return best;
}

Pt tangent_at(std::span<const Pt> pts, bool at_start) {
  const std::size_t n = pts.size();
  if (n < 2) return {};
  const Pt a = at_start ? pts[0] : pts[n - 1];
  const Pt b = at_start ? pts[1] : pts[n - 2];
  Pt v = b - a;
  if (n >= 3) {
    const Pt c = at_start ? pts[2] : pts[n - 3];
    // One-sided three-point derivative, which follows a curve better than the first edge. For
    // (0,0), (1,1), (2,4) on a parabola it gives (2,0), the true direction at the start, where the
    // edge would give 45 degrees. If it vanishes, the edge is used.
    const Pt estimate = -3.0 * a + 4.0 * b - c;
    if (!(estimate.len() < 1e-9)) v = estimate;
  }
  return v.norm();
}

std::vector<Node> beziers_to_nodes(std::span<const Cubic> cubics, bool closed) {
  std::vector<Node> nodes;
  if (cubics.empty()) return nodes;
  // Straight means both control points lie within 0.001 of the chord's line. Such a segment stores
  // no handles, so its nodes remain plain corners on that side.
  auto straight = [](const Cubic& c) {
    const Pt chord = c[3] - c[0];
    const double l = std::fmax(chord.len(), 1e-9);
    return std::fabs(geom::cross(chord, c[1] - c[0])) / l <= 0.001 &&
           std::fabs(geom::cross(chord, c[2] - c[0])) / l <= 0.001;
  };
  auto handle = [](Pt h) -> std::optional<Pt> {
    if (h.len() > 1e-6) return h;
    return std::nullopt;
  };
  nodes.reserve(cubics.size() + 1);
  // Only the first cubic's start is read; later ones are assumed to begin where the previous one
  // ended.
  nodes.push_back(Node::corner(cubics[0][0]));
  for (const Cubic& c : cubics) {
    const bool line = straight(c);
    if (!line) nodes.back().h_out = handle(c[1] - c[0]);
    Node end = Node::corner(c[3]);
    if (!line) end.h_in = handle(c[2] - c[3]);
    nodes.push_back(end);
  }
  // The last node of a ring repeats the first, so its incoming handle moves over before it is
  // removed. Without that the closing segment would lose its curve.
  if (closed && nodes.size() > 1 && Pt::dist(nodes.front().p, nodes.back().p) <= 1e-6) {
    nodes.front().h_in = nodes.back().h_in;
    nodes.pop_back();
  }
  // Within 4 degrees of exactly opposite (cos 176 degrees) counts as smooth.
  for (Node& n : nodes) {
    if (n.h_in && n.h_out && geom::dot(n.h_in->norm(), n.h_out->norm()) < -0.9975640502598242) {
      n.kind = NodeKind::Smooth;
    }
  }
  return nodes;
}

// corner_angle is in degrees. The arm, the length over which direction is judged, grows with the
// tolerance, so noise below the tolerance is less likely to look like a corner.
std::vector<Node> fit_polyline_snapping(std::span<const Pt> pts, double tolerance, double corner_angle,
                                        double min_arm, bool closed, bool snap) {
  // 1. Clean: no two consecutive points within 1e-6, and a ring does not repeat its start.
  std::vector<Pt> p;
  p.reserve(pts.size());
  for (const Pt& q : pts) {
    if (p.empty() || Pt::dist(q, p.back()) > 1e-6) p.push_back(q);
  }
  if (closed && p.size() >= 3 && Pt::dist(p.back(), p.front()) < 1e-6) p.pop_back();
  const std::size_t n = p.size();
  // Too few points for a curve: they come back as plain corners. Later steps rely on at least two
  // points, or three on a ring.
  if (n < 2 || (closed && n == 2)) return design::paths::corners(p);

  // fmax on purpose: a NaN tolerance leaves min_arm.
  const double arm = std::fmax(std::fmax(4.0 * tolerance, min_arm), 0.001);
  const Poly poly{p, closed};

  // 2. Turning angle at every point over one arm either side.
  std::vector<double> angle(n, 0.0);
  if (closed || n > 2) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto a = walk(poly, i, -arm, false);
      const auto b = walk(poly, i, arm, false);
      // Points closer than one arm to an open end keep angle 0, as do those on a ring too short
      // for the walk.
      if (!a || !b) continue;
      const Pt v1 = p[i] - p[*a];
      const Pt v2 = p[*b] - p[i];
      if (v1.len() < 1e-9 || v2.len() < 1e-9) continue;
      // Straight on gives 0 and a right-angled turn 90. Rounding can push the dot product just
      // past 1, where acos would return NaN, hence the clamp.
      angle[i] = std::acos(std::clamp(geom::dot(v1.norm(), v2.norm()), -1.0, 1.0)) * (180.0 / std::numbers::pi);
    }
  }

  // 3. Corners: peaks above the corner angle.
  std::vector<std::size_t> corner_list;
  std::vector<unsigned char> is_corner(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (angle[i] > corner_angle && is_peak(poly, angle, i, arm)) {
      corner_list.push_back(i);
      is_corner[i] = 1;
    }
  }

  // 4. Snapping, always against the cleaned points.
  std::vector<Pt> pos = p;
  std::vector<unsigned char> dropped(n, 0);
  // Results go to pos and dropped while the walks keep reading p, so snapping one corner does not
  // disturb the measurements for the next.
  if (snap && !corner_list.empty()) {
    std::vector<double> cum(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) cum[i] = cum[i - 1] + Pt::dist(p[i - 1], p[i]);
    const double ring_len = cum[n - 1] + (closed ? Pt::dist(p[n - 1], p[0]) : 0.0);
    const double unlimited = std::numeric_limits<double>::infinity();
    const std::size_t count = corner_list.size();
    // Half the length between two corners, so the line fits on either side do not reach past the
    // midpoint. On a ring of length 40, from 35 to 5 is -30 + 40 = 10, giving 5.
    auto half_gap = [&](std::size_t from, std::size_t to) {
      double diff = cum[to] - cum[from];
      if (!(diff > 0.0)) {
        if (!closed) return unlimited;
        diff += ring_len;
      }
      return diff / 2.0;
    };
    for (std::size_t ci = 0; ci < count; ++ci) {
      const std::size_t c = corner_list[ci];
      const auto i1 = walk(poly, c, -arm, true);
      const auto i2 = walk(poly, c, -2.5 * arm, true);
      const auto o1 = walk(poly, c, arm, true);
      const auto o2 = walk(poly, c, 2.5 * arm, true);
      // A corner too near an open end has no full side to measure and stays where it is.
      if (!i1 || !i2 || !o1 || !o2) continue;
      std::optional<std::size_t> prev;
      std::optional<std::size_t> next;
      if (ci > 0) {
        prev = corner_list[ci - 1];
      } else if (closed && corner_list.back() != c) {
        prev = corner_list.back();
      }
      if (ci + 1 < count) {
        next = corner_list[ci + 1];
      } else if (closed && corner_list.front() != c) {
        next = corner_list.front();
      }
      const double before = prev ? half_gap(*prev, c) : unlimited;
      const double after = next ? half_gap(c, *next) : unlimited;
      const double in_span = std::min(before, 6.0 * arm);
      const double out_span = std::min(after, 6.0 * arm);
      auto in_line = side_line(poly, c, in_span, false, arm);
      auto out_line = side_line(poly, c, out_span, true, arm);
      // If either fit fails, both sides fall back to the chord between the points at 1 and 2.5
      // arm, so the two lines come from the same method.
      if (!in_line || !out_line) {
        in_line = Line{p[*i1], (p[*i1] - p[*i2]).norm()};
        out_line = Line{p[*o1], (p[*o2] - p[*o1]).norm()};
      }
      const double denom = geom::cross(in_line->dir, out_line->dir);
      // The directions are unit vectors, so denom is the sine of the angle between them. Near 0
      // the lines are parallel and have no usable crossing.
      if (!(std::fabs(denom) >= 1e-12)) continue;
      // Incoming line through (0,0) along (1,0), outgoing through (5,3) along (0,1): s = 5 / 1, so
      // the corner lands on (5,0).
      const double s = geom::cross(out_line->at - in_line->at, out_line->dir) / denom;
      const Pt x = in_line->at + in_line->dir * s;
      // Nearly parallel sides can meet far away; a crossing 2 arm or more from the corner is
      // refused.
      if (!(Pt::dist(x, p[c]) < 2.0 * arm)) continue;
      pos[c] = x;
      // Drop the points strictly between i1 and c and between c and o1.
      auto drop_between = [&](std::size_t from, std::size_t to) {
        if (from == to) return;
        std::size_t k = from;
        for (std::size_t guard = 0; guard < n; ++guard) {
          const auto nx = poly.step(k, true);
          if (!nx || *nx == to) return;
          k = *nx;
          dropped[k] = 1;
        }
      };
      drop_between(*i1, c);
      drop_between(c, *o1);
    }
  }

  // 5. The kept points; a corner dropped by a neighbour's snapping stays.
  std::vector<Kept> kept;
  kept.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (dropped[i] == 0 || is_corner[i] != 0) kept.push_back({pos[i], is_corner[i] != 0});
  }
  const std::size_t m = kept.size();

  // 6. Runs between cut points, each fitted on its own.
  std::vector<Cubic> cubics;
  // cuts holds ascending indices into q, and neighbouring runs share the point at a cut. Each run
  // takes tangents from its own points only, which is what lets a corner stay sharp.
  auto fit_runs = [&](const std::vector<Pt>& q, const std::vector<std::size_t>& cuts) {
    for (std::size_t r = 0; r + 1 < cuts.size(); ++r) {
      const std::span<const Pt> run(q.data() + cuts[r], cuts[r + 1] - cuts[r] + 1);
      fit_cubic(run, tangent_at(run, true), tangent_at(run, false), tolerance, cubics, 0);
    }
  };
  const bool any_corner = std::ranges::any_of(kept, [](const Kept& k) { return k.corner; });
  if (!closed) {
    std::vector<Pt> q;
    std::vector<std::size_t> cuts{0};
    for (std::size_t i = 0; i < m; ++i) {
      q.push_back(kept[i].p);
      // The two ends are cuts already; adding them again would create a run of a single point.
      if (kept[i].corner && i > 0 && i + 1 < m) cuts.push_back(i);
    }
    cuts.push_back(m - 1);
    fit_runs(q, cuts);
  } else if (any_corner) {
    std::size_t first = 0;
    while (!kept[first].corner) ++first;
    // The ring is rotated to start at a corner and that corner is repeated at the end, so no run
    // is broken at index 0. With 8 points and corners at 2 and 5, the cuts are 0, 3 and 8.
    std::vector<Pt> q;
    std::vector<std::size_t> cuts;
    for (std::size_t r = 0; r < m; ++r) {
      const Kept& k = kept[(first + r) % m];
      q.push_back(k.p);
      if (k.corner) cuts.push_back(r);
    }
    q.push_back(kept[first].p);
    cuts.push_back(m);
    fit_runs(q, cuts);
  } else {
    // A smooth ring is cut into equal runs that meet with opposite tangents.
    const std::size_t k = m < 8 ? 2 : 4;
    auto at = [&](std::size_t i) { return kept[i % m].p; };
    for (std::size_t r = 0; r < k; ++r) {
      // Integer division spreads the remainder: 10 points in 4 runs are cut at 0, 2, 5, 7 and 10,
      // where 10 wraps to the first point.
      const std::size_t a = r * m / k;
      const std::size_t b = (r + 1) * m / k;
      std::vector<Pt> run;
      for (std::size_t i = a; i <= b; ++i) run.push_back(at(i));
      // The direction at a cut comes from its two neighbours, so the run ending there and the one
      // starting there agree. Adding m - 1 steps back one place without unsigned underflow.
      const Pt ts = (at(a + 1) - at(a + m - 1)).norm();
      const Pt te = -(at(b + 1) - at(b + m - 1)).norm();
      fit_cubic(run, ts, te, tolerance, cubics, 0);
    }
  }
  return beziers_to_nodes(cubics, closed);
}

// The smallest arm equals the one derived from the tolerance, so a tolerance of 0.05 gives an arm
// of 0.2.
std::vector<Node> fit_polyline(std::span<const Pt> pts, double tolerance, double corner_angle, bool closed) {
  return fit_polyline_snapping(pts, tolerance, corner_angle, 4.0 * tolerance, closed, true);
}

// Corners still cut the path into runs, but they keep their positions and no points around them
// are dropped.
std::vector<Node> fit_polyline_exact(std::span<const Pt> pts, double tolerance, double corner_angle, bool closed) {
  return fit_polyline_snapping(pts, tolerance, corner_angle, 4.0 * tolerance, closed, false);
}

}  // namespace tavelo::design::paths
