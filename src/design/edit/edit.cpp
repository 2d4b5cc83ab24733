/*
 * Measures and reshapes paths made of nodes, whose handles are stored as offsets from the node's
 * point. Each operation turns nodes into cubics with `segment`, computes on the control points,
 * and writes the result back as handles. Handles are frozen before an edit reads or replaces them.
 * The measures feed the edits: `turn_at` decides what counts as a corner for deletion,
 * simplification and rounding, and `bulge` gives `set_bulge` the distance it asks `bend` to move.
 * Segment i runs from node i to the next one, wrapping to node 0 on a closed path.
 */
#include "design/edit/edit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "design/paths/trace.hpp"

namespace tavelo::design::edit {

using design::paths::bezier_point;
using design::paths::NodeKind;
using design::paths::segment;

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr double kRadians = 0.017453292519943295;

// True only when both control points sit on their end points. A cubic with handles lying along its
// chord, such as (0,0), (1,0), (2,0), (3,0), draws a line but counts as curved here.
bool is_straight(const Cubic& c) { return c[1] == c[0] && c[2] == c[3]; }

bool is_open_end(std::size_t i, std::size_t n, bool closed) { return !closed && (i == 0 || i + 1 == n); }

// The first of the candidate vectors longer than 1e-9, normalised; none when all fail.
std::optional<Pt> first_direction(std::initializer_list<Pt> candidates) {
  for (const Pt& v : candidates) {
    if (v.len() > 1e-9) return v.norm();
  }
  return std::nullopt;
}

// Keeps near-zero handles out of the nodes: a vector at or under the limit, or with a NaN length,
// becomes no handle.
std::optional<Pt> if_longer(Pt v, double limit) {
  if (v.len() > limit) return v;
  return std::nullopt;
}

Pt derivative(const Cubic& c, double t) {
  const double mt = 1.0 - t;
  return 3.0 * mt * mt * (c[1] - c[0]) + 6.0 * mt * t * (c[2] - c[1]) + 3.0 * t * t * (c[3] - c[2]);
}

Pt second_derivative(const Cubic& c, double t) {
  return 6.0 * (1.0 - t) * (c[2] - 2.0 * c[1] + c[0]) + 6.0 * t * (c[3] - 2.0 * c[2] + c[1]);
}

// The points of one segment that simplify refits: the two ends of a straight segment,
// else 25 samples.
std::vector<Pt> segment_samples(const Cubic& c) {
  if (is_straight(c)) return {c[0], c[3]};
  std::vector<Pt> out;
  out.reserve(25);
  for (int k = 0; k <= 24; ++k) out.push_back(bezier_point(c, k / 24.0));
  return out;
}

// Four nodes give 3 segments when open and 4 when closed. The zero test keeps `n - 1` from
// wrapping round.
std::size_t segment_count(std::size_t n, bool closed) {
  if (n == 0) return 0;
  return closed ? n : n - 1;
}

}  // namespace

// ---- measures ----

double turn_at(std::span<const Node> nodes, std::size_t index, bool closed) {
  const std::size_t n = nodes.size();
  if (n <= 2 || index >= n || is_open_end(index, n, closed)) return 0.0;
  const Cubic in = segment(nodes, (index + n - 1) % n, closed);
  const Cubic out = segment(nodes, index, closed);
  const Pt p = nodes[index].p;
  // Candidates run from the nearest control point to the far end, so a node whose handle has no
  // length still gets a direction from the next point that differs.
  const auto din = first_direction({p - in[2], p - in[1], p - in[0]});
  const auto dout = first_direction({out[1] - p, out[2] - p, out[3] - p});
  if (!din || !dout) return 0.0;
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN, hence
  // the clamp. Arriving along (1, 0) and leaving along (0, 1) gives 90; going straight on gives 0.
  return std::acos(std::clamp(geom::dot(*din, *dout), -1.0, 1.0)) * kDegrees;
}

std::vector<std::size_t> sharp_corners(std::span<const Node> nodes, bool closed) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (turn_at(nodes, i, closed) > 2.0) out.push_back(i);
  }
  return out;
}

// Both vectors point along the direction of travel. A segment whose four points coincide gives
// zero vectors.
Ends ends_of(const Cubic& c) {
  const Pt start = first_direction({c[1] - c[0], c[2] - c[0], c[3] - c[0]}).value_or(Pt{});
  const Pt end = first_direction({c[3] - c[2], c[3] - c[1], c[3] - c[0]}).value_or(Pt{});
  return {start, end};
}

// Finds the pair of table entries around `s` and interpolates between them. With entries 0, 1, 2
// .. 64 and s = 2.5, three entries are smaller, so k = 3, f = 0.5 and the result is 2.5 / 64.
double ArcLength::t_at(double s) const {
  // A linear count rather than a binary search: it stays defined for NaN entries.
  std::size_t k = 0;
  for (const double e : table) {
    if (e < s) ++k;
  }
  // Keeps `k - 1` and `k` inside the table: s = 0 counts no entry, and k = 1 then gives t = 0.
  k = std::clamp<std::size_t>(k, 1, 64);
  const double a = table[k - 1];
  const double b = table[k];
  // A stretch without length would divide by zero, so its start is taken. `f` itself is not
  // clamped, so callers keep `s` within 0 .. length, as `round_corners` does.
  const double f = b - a < 1e-12 ? 0.0 : (s - a) / (b - a);
  return (static_cast<double>(k - 1) + f) / 64.0;
}

// Sums the chords between 65 evenly spaced values of t, so the length is never more than the true
// one beyond rounding. The sums build on `table[0]`, which is not written here.
ArcLength measure(const Cubic& c) {
  ArcLength m;
  Pt prev = bezier_point(c, 0.0);
  for (int i = 1; i <= 64; ++i) {
    const Pt p = bezier_point(c, i / 64.0);
    m.table[static_cast<std::size_t>(i)] = m.table[static_cast<std::size_t>(i - 1)] + Pt::dist(prev, p);
    prev = p;
  }
  m.length = m.table[64];
  return m;
}

double bulge(std::span<const Node> nodes, std::size_t seg, bool closed) {
  if (nodes.empty()) return 0.0;
  const Cubic c = segment(nodes, seg, closed);
  const Pt chord = c[3] - c[0];
  const double l = chord.len();
  if (l < 1e-9) return 0.0;
  // The curve's point at t = 0.5. For (0,0), (0,4), (10,4), (10,0) it is (5, 3), and the signed
  // distance from the chord returned below is 3. The sign is positive on the side of (-chord.y,
  // chord.x), the normal that `set_bulge` uses.
  const Pt mid = (c[0] + 3.0 * c[1] + 3.0 * c[2] + c[3]) / 8.0;
  return (chord.x * (mid.y - c[0].y) - chord.y * (mid.x - c[0].x)) / l;
}

CurvatureReport curvature_report(std::span<const Node> nodes, bool closed, std::size_t samples) {
  CurvatureReport report;
  const std::size_t n = nodes.size();
  if (n < 2) return report;
  // At least one step, since `samples` divides below.
  samples = std::max<std::size_t>(samples, 1);
  const std::size_t m = segment_count(n, closed);
  // The last signed curvature carries over from one segment to the next, so a flip at the join of
  // two curved segments is found as well.
  bool has_prev = false;
  double k_prev = 0.0;
  double tightest_abs = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    const Cubic c = segment(nodes, i, closed);
    if (is_straight(c)) {
      has_prev = false;  // a straight run breaks the inflection chain
      continue;
    }
    for (std::size_t j = 0; j <= samples; ++j) {
      const double t = static_cast<double>(j) / static_cast<double>(samples);
      const Pt p = bezier_point(c, t);
      const Pt d = derivative(c, t);
      const Pt dd = second_derivative(c, t);
      const double l = d.len();
      // Signed curvature, the inverse of the radius: 0.2 in size on a circle of radius 5. Where
      // the derivative vanishes it is undefined and reads as 0.
      const double k = l < 1e-9 ? 0.0 : geom::cross(d, dd) / (l * l * l);
      // The sign turns the normal to the outer side of the bend, away from the centre of
      // curvature.
      const double s = k > 0.0 ? -1.0 : 1.0;
      const Pt normal = l < 1e-12 ? Pt{} : s * Pt{-d.y, d.x} / l;
      report.teeth.push_back({p, normal, k});
      // A sample of zero curvature neither starts nor ends a flip: the sign is compared
      // with the last signed sample, so an inflection falling exactly on a sample is seen.
      if (has_prev && k_prev * k < 0.0 && std::fmax(std::fabs(k_prev), std::fabs(k)) > 1e-4) {
        // The point is the sample at which the new sign was seen, not the exact inflection; more
        // samples bring it closer.
        report.inflections.push_back(p);
      }
      // Starting from 0 with a strict comparison, a path without curvature sets no tightest point,
      // the division below never sees 0, and the earliest of equal bends wins.
      if (std::fabs(k) > tightest_abs) {
        tightest_abs = std::fabs(k);
        report.tightest = Tightest{p, 1.0 / tightest_abs};
      }
      if (k != 0.0) {
        has_prev = true;
        k_prev = k;
      }
    }
  }
  return report;
}

std::optional<Tightest> tightest_bend(std::span<const Node> nodes, bool closed) {
  const auto corners = sharp_corners(nodes, closed);
  // A corner has radius 0, tighter than any curve, so the first one in node order is the answer
  // and no curvature is sampled.
  if (!corners.empty()) return Tightest{nodes[corners.front()].p, 0.0};
  return curvature_report(nodes, closed, 24).tightest;
}

// ---- deletion, simplification, harmonizing ----

void delete_point(std::vector<Node>& nodes, std::size_t index, bool closed, bool refit) {
  const std::size_t n = nodes.size();
  if (index >= n) return;
  const auto at = nodes.begin() + static_cast<std::ptrdiff_t>(index);
  // The node is simply erased at an open end, in a list too short to refit, or at a Corner turning
  // more than 45 degrees. A Corner turning 30 degrees is refitted like a smooth node.
  const bool plain = !refit || is_open_end(index, n, closed) || n < 3 ||
                     (nodes[index].kind == NodeKind::Corner && turn_at(nodes, index, closed) > 45.0);
  if (plain) {
    nodes.erase(at);
    return;
  }
  const std::size_t prev = (index + n - 1) % n;
  const std::size_t next = (index + 1) % n;
  // Both neighbours are frozen while the node is still in place, because the segments are read
  // next and one handle of each neighbour is then replaced.
  design::paths::freeze_handles(nodes, prev, closed);
  design::paths::freeze_handles(nodes, next, closed);
  const Cubic a = segment(nodes, prev, closed);
  const Cubic b = segment(nodes, index, closed);
  std::vector<Pt> pts;
  pts.reserve(65);
  for (int i = 0; i <= 32; ++i) pts.push_back(bezier_point(a, i / 32.0));
  // Starts at 1 because the second segment begins where the first ended: 33 + 32 = 65 points.
  for (int j = 1; j <= 32; ++j) pts.push_back(bezier_point(b, j / 32.0));
  const auto ts = first_direction({a[1] - a[0], a[2] - a[0], a[3] - a[0]});
  // The end direction is measured from the last point back into the curve, the way an in-handle
  // points.
  const auto te = first_direction({b[2] - b[3], b[1] - b[3], b[0] - b[3]});
  if (ts && te) {
    const Cubic fit = design::paths::fit_one_cubic(pts, *ts, *te);
    nodes[prev].h_out = if_longer(fit[1] - fit[0], 1e-9);
    nodes[next].h_in = if_longer(fit[2] - fit[3], 1e-9);
  }
  // Erased last: `prev`, `index` and `next` count positions in the list that still holds the node.
  // When no direction was found, the neighbours keep their frozen handles.
  nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(index));
}

// Cuts the path at its corners, samples each run between them and fits it anew, so corners keep
// their place while nodes in between may go. A closed path without corners is fitted as one ring.
// A closed path with corners comes back starting at its first corner, so node positions differ
// from the input.
std::vector<Node> simplify(std::span<const Node> nodes, bool closed, double tolerance) {
  const std::size_t n = nodes.size();
  if (n <= 2) return {nodes.begin(), nodes.end()};
  std::vector<std::size_t> corners;
  for (std::size_t i = 0; i < n; ++i) {
    if (is_open_end(i, n, closed)) continue;
    if (nodes[i].kind == NodeKind::Corner || turn_at(nodes, i, closed) > 30.0) corners.push_back(i);
  }
  auto fit = [&](const std::vector<Pt>& poly, bool ring) {
    return design::paths::fit_polyline_snapping(poly, tolerance, 60.0, 4.0 * tolerance, ring, false);
  };
  if (closed && corners.empty()) {
    std::vector<Pt> poly;
    for (std::size_t i = 0; i < n; ++i) {
      const auto s = segment_samples(segment(nodes, i, closed));
      // The last sample is dropped because the next segment begins with it; for the last segment
      // that is the ring's own first point.
      poly.insert(poly.end(), s.begin(), s.end() - 1);
    }
    std::vector<Node> fitted = fit(poly, true);
    const NodeKind kind = design::paths::smooth_kind(fitted);
    for (Node& node : fitted) {
      if (node.kind == NodeKind::Smooth) node.kind = kind;
    }
    return fitted;
  }
  std::vector<std::size_t> breaks;
  if (closed) {
    breaks = corners;
    // The first corner comes again one lap later. With 6 nodes and corners 1 and 4 the breaks are
    // 1, 4, 7, and the second run takes segments 4, 5 and 0 through `% n`. A single corner gives
    // one run round the whole loop.
    breaks.push_back(corners.front() + n);
  } else {
    breaks.push_back(0);
    breaks.insert(breaks.end(), corners.begin(), corners.end());
    breaks.push_back(n - 1);
  }
  std::vector<Node> result;
  for (std::size_t r = 0; r + 1 < breaks.size(); ++r) {
    const std::size_t a = breaks[r];
    const std::size_t b = breaks[r + 1];
    std::vector<Pt> poly;
    for (std::size_t s = a; s < b; ++s) {
      const auto pts = segment_samples(segment(nodes, s % n, closed));
      poly.insert(poly.end(), pts.begin() + (s == a ? 0 : 1), pts.end());
    }
    std::vector<Node> piece = fit(poly, false);
    if (piece.empty()) continue;
    // The fit sees only points, so the kinds of the original breakpoints are put back on the ends
    // of the run.
    piece.front().kind = nodes[a % n].kind;
    piece.back().kind = nodes[b % n].kind;
    if (result.empty()) {
      result = std::move(piece);
    } else {
      // The breakpoint is in both pieces. The copy already in `result` holds the in-handle, takes
      // over the out-handle, and the second copy is skipped.
      result.back().h_out = piece.front().h_out;
      result.insert(result.end(), piece.begin() + 1, piece.end());
    }
  }
  // The last node repeats the first breakpoint; its in-handle belongs to the first node.
  if (closed && result.size() > 1) {
    const std::optional<Pt> h_in = result.back().h_in;
    result.pop_back();
    result.front().h_in = h_in;
  }
  return result;
}

// Evens out the curvature on the two sides of each smooth target and returns how far the shape
// moved from its state before freezing. No picks means every node; picks out of range are ignored.
double harmonize(std::vector<Node>& nodes, std::span<const std::size_t> picks, bool closed) {
  const std::vector<Node> before = nodes;
  const std::size_t n = nodes.size();
  std::vector<std::size_t> targets;
  if (picks.empty()) {
    for (std::size_t i = 0; i < n; ++i) targets.push_back(i);
  } else {
    for (const std::size_t e : picks) {
      if (e < n) targets.push_back(e);
    }
  }
  for (const std::size_t e : targets) {
    design::paths::freeze_handles(nodes, (e + n - 1) % n, closed);
    design::paths::freeze_handles(nodes, e, closed);
    design::paths::freeze_handles(nodes, (e + 1) % n, closed);
  }
  if (n > 2 && !targets.empty()) {
    // Each candidate differs from the list in one node: the held flattening answers for
    // the few segments that node shapes instead of comparing the whole list twice.
    design::paths::FlatShape flat(nodes, closed);
    // Each node's balance depends on the neighbours' handles, which the same sweep may change, so
    // the sweep is repeated.
    for (int round = 0; round < 12; ++round) {
      for (const std::size_t e : targets) {
        const Node node = nodes[e];
        if (node.kind == NodeKind::Corner || is_open_end(e, n, closed) || !node.h_in || !node.h_out) continue;
        const Pt p = node.p;
        const Pt a = *node.h_in;
        const Pt b = *node.h_out;
        const double la = a.len();
        const double lb = b.len();
        if (la < 1e-9 || lb < 1e-9) continue;
        // The common tangent runs from the tip of the in-handle to the tip of the out-handle. `f`
        // and `h` below are the signed distances of the far control points from it.
        const Pt d = (b - a).norm();
        const Pt q1 = segment(nodes, (e + n - 1) % n, closed)[1];
        const Pt q2 = segment(nodes, e, closed)[2];
        const double h = geom::cross(d, q2 - p);
        if (std::fabs(h) < 1e-9) continue;
        const double f = geom::cross(d, q1 - p);
        // Handle points on different sides of the tangent: an inflection, left alone.
        if (std::fabs(f) < 1e-9 || f * h <= 0.0) continue;
        // Curvature at the node is proportional to f / la² on one side and h / lb² on the other,
        // so they agree when la / lb = sqrt(f / h). With f = 4, h = 1 and both lengths 3, r = 2
        // gives lengths 4 and 2: 4 / 16 = 1 / 4. The total of 6 is kept.
        const double r = std::sqrt(f / h);
        const double la2 = r * (la + lb) / (r + 1.0);
        const double lb2 = (la + lb) - la2;
        Node cand_a = node;
        cand_a.h_in = -la2 * d;
        cand_a.h_out = lb2 * d;
        Node cand_b = node;
        // The second candidate leaves the handle tips where they are and slides the node between
        // them; the first keeps the node and changes the handles.
        const Pt moved = p + a + la2 * d;
        cand_b.p = moved;
        cand_b.h_in = (p + a) - moved;
        cand_b.h_out = (p + b) - moved;
        nodes[e] = cand_a;
        const double change_a = flat.change_at(nodes, e);
        nodes[e] = cand_b;
        const double change_b = flat.change_at(nodes, e);
        // The smaller change of shape wins; on a tie the node's point stays put.
        nodes[e] = change_b < change_a ? cand_b : cand_a;
        flat.take(nodes, e);
      }
    }
  }
  return design::paths::shape_change(before, nodes, closed);
}

// ---- bending, bulge, rounding ----

bool bend(std::vector<Node>& nodes, std::size_t seg, bool closed, double t, Pt offset, bool free) {
  // Written as a negated range so that NaN fails too. Near the ends the weights that divide below
  // approach 0.
  if (!(t >= 0.05 && t <= 0.95)) return false;
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return false;
  const std::size_t n = nodes.size();
  if (seg >= segment_count(n, closed)) return false;
  const std::size_t j = (seg + 1) % n;
  std::vector<Node> copy = nodes;
  // A Tangent node is frozen while it still has that kind, and only then becomes Curve, ready to
  // take a handle of its own.
  for (const std::size_t idx : {seg, j}) {
    if (copy[idx].kind == NodeKind::Tangent) {
      design::paths::freeze_handles(copy, idx, closed);
      copy[idx].kind = NodeKind::Curve;
    }
  }
  design::paths::freeze_handles(copy, seg, closed);
  design::paths::freeze_handles(copy, j, closed);
  Cubic c = segment(copy, seg, closed);
  if (is_straight(c)) {
    const Pt x = bezier_point(c, t);
    // Handles of a third of the chord make t run evenly along the line, so the grabbed point gets
    // a new t. At t = 0.25 it lay at 3t² - 2t³ = 0.156 of the chord, which becomes its t. A grab
    // at 0.1 lands on 0.028 and is refused below.
    copy[seg].h_out = (c[3] - c[0]) / 3.0;
    copy[j].h_in = (c[0] - c[3]) / 3.0;
    c = segment(copy, seg, closed);
    t = design::paths::nearest_on_cubic(c, x).t;
    if (!(t >= 0.05 && t <= 0.95)) return false;
  }
  const Pt p0 = c[0], p1 = c[1], p2 = c[2], p3 = c[3];
  const double chord = std::fmax((p3 - p0).len(), 1e-6);
  // The share of each control point in the curve's point: moving p1 by v moves the point by w1 *
  // v. Both weights are 0.375 at t = 0.5.
  const double w1 = 3.0 * t * (1.0 - t) * (1.0 - t);
  const double w2 = 3.0 * t * t * (1.0 - t);
  Node& start = copy[seg];
  Node& end = copy[j];
  const double l0 = (p1 - p0).len();
  const double l1 = (p2 - p3).len();
  if (!free && start.kind != NodeKind::Corner && end.kind != NodeKind::Corner && l0 > 1e-9 && l1 > 1e-9) {
    const Pt u0 = (p1 - p0) / l0;
    const Pt u1 = (p2 - p3) / l1;
    const double cr = geom::cross(u0, u1);
    // Only when the handles are more than 5 degrees from parallel: the solve divides by cr.
    if (std::fabs(cr) > 0.08715574274765817) {
      // Solves w1 * da * u0 + w2 * db * u1 = offset for the two length changes, leaving the
      // directions alone. With u0 = (1, 0), u1 = (0, 1), t = 0.5 and offset (0.75, 0), the first
      // handle grows by 2 and the second stays.
      const double a = l0 + geom::cross(offset, u1) / (cr * w1);
      const double b = l1 + geom::cross(u0, offset) / (cr * w2);
      // A solution that would flip, nearly collapse or overstretch a handle is dropped, and the
      // general move below takes over.
      if (a >= 0.02 * chord && a <= 3.0 * chord && b >= 0.02 * chord && b <= 3.0 * chord) {
        start.h_out = a * u0;
        end.h_in = b * u1;
        // Directions have not turned here, so only a Symmetric node needs its opposite handle
        // brought into line with the new length.
        if (start.kind == NodeKind::Symmetric) design::paths::align_handles(start, true);
        if (end.kind == NodeKind::Symmetric) design::paths::align_handles(end, false);
        nodes = std::move(copy);
        return true;
      }
    }
  }
  // Up to t = 1/6 only the start handle moves, from 5/6 on only the end handle, with a smooth
  // blend between. At t = 0.5 each control point moves by 0.5 / 0.375 = 1.33 times the offset,
  // which together moves the curve's point by exactly the offset.
  const double s = std::clamp((t - 1.0 / 6.0) / (2.0 / 3.0), 0.0, 1.0);
  const double w = s * s * (3.0 - 2.0 * s);  // the end handle's share of the movement
  Pt q1 = p1 + offset * (1.0 - w) / w1;
  Pt q2 = p2 + offset * w / w2;
  const double cap = 3.0 * chord;
  // Handles are held to three chords, so a large offset may be met only in part.
  if ((q1 - p0).len() > cap) q1 = p0 + cap * (q1 - p0).norm();
  if ((q2 - p3).len() > cap) q2 = p3 + cap * (q2 - p3).norm();
  start.h_out = if_longer(q1 - p0, 1e-9);
  end.h_in = if_longer(q2 - p3, 1e-9);
  // Keep smooth nodes smooth: the node's other handle turns to stay opposite.
  if (start.kind != NodeKind::Corner && start.h_out && start.h_in) {
    // A Symmetric node passes the new length to its opposite handle; other smooth kinds keep that
    // handle's own length.
    const double l = start.kind == NodeKind::Symmetric ? start.h_out->len() : start.h_in->len();
    start.h_in = -l * start.h_out->norm();
  }
  if (end.kind != NodeKind::Corner && end.h_in && end.h_out) {
    const double l = end.kind == NodeKind::Symmetric ? end.h_in->len() : end.h_out->len();
    end.h_out = -l * end.h_in->norm();
  }
  nodes = std::move(copy);
  return true;
}

bool set_bulge(std::vector<Node>& nodes, std::size_t seg, bool closed, double target, bool free) {
  if (!std::isfinite(target) || seg >= segment_count(nodes.size(), closed)) return false;
  const Cubic c = segment(nodes, seg, closed);
  const Pt chord = c[3] - c[0];
  const double l = chord.len();
  if (!(l >= 1e-9)) return false;
  const double current = bulge(nodes, seg, closed);
  const Pt normal = Pt{-chord.y, chord.x} / l;
  // The distance still to go is applied at the middle along the normal: from a bulge of 3 to a
  // target of 5 it asks for a move of 2. The handle cap in `bend` can leave the result short of
  // the target.
  return bend(nodes, seg, closed, 0.5, normal * (target - current), free);
}

std::vector<Node> round_corners(std::span<const Node> nodes, bool closed, double radius) {
  const std::vector<std::size_t> corners = sharp_corners(nodes, closed);
  // NaN and radii of 0 or less return the nodes as they are.
  if (!(radius > 0.0) || corners.empty()) return {nodes.begin(), nodes.end()};
  const std::size_t n = nodes.size();
  const std::size_t m = segment_count(n, closed);
  std::vector<Cubic> segs(m);
  std::vector<ArcLength> arcs(m);
  for (std::size_t i = 0; i < m; ++i) {
    segs[i] = segment(nodes, i, closed);
    arcs[i] = measure(segs[i]);
  }
  std::vector<double> setback(n, 0.0);
  std::vector<double> theta(n, 0.0);
  for (const std::size_t c : corners) {
    theta[c] = turn_at(nodes, c, closed) * kRadians;
    // An open path's ends are never sharp corners, so both neighbouring segments exist; the modulo
    // only serves the wrap of a closed path.
    const std::size_t in = (c + m - 1) % m;
    const std::size_t out = c % m;
    const double reach_in = std::fmax((segs[in][3] - segs[in][0]).len(), arcs[in].length);
    const double reach_out = std::fmax((segs[out][3] - segs[out][0]).len(), arcs[out].length);
    // The distance from corner to tangent point: at a 90 degree turn it equals the radius. The cap
    // of 45% of the shorter neighbour leaves room for two corners on one segment: radius 5 beside
    // a segment of length 4 gives 1.8. The floor of 1e-6 keeps a full reversal from dividing by
    // zero.
    setback[c] = std::min(radius / std::max(std::tan((std::numbers::pi - theta[c]) / 2.0), 1e-6),
                          0.45 * std::min(reach_in, reach_out));
  }
  // Trim every segment by the setbacks at its two ends.
  std::vector<Cubic> pieces(m);
  for (std::size_t i = 0; i < m; ++i) {
    const double l = arcs[i].length;
    // Both cuts are measured along the untrimmed segment and clamped to its length, as `t_at`
    // needs.
    const double s0 = std::fmin(std::fmax(setback[i], 0.0), l);
    const double s1 = std::fmin(l, std::fmax(l - setback[(i + 1) % n], 0.0));
    const double t0 = arcs[i].t_at(s0);
    const double t1 = arcs[i].t_at(s1);
    Cubic piece = segs[i];
    if (t0 > 0.0) piece = design::paths::split_cubic(piece, t0)[1];
    if (t0 < 1.0) {
      // After the first split the rest runs from 0 to 1 again, so t1 is rescaled: t0 = 0.25 and t1
      // = 0.75 give u = 2/3.
      const double u = std::max((t1 - t0) / (1.0 - t0), 0.0);
      if (u < 1.0) piece = design::paths::split_cubic(piece, u)[0];
    }
    pieces[i] = piece;
  }
  std::vector<Node> out;
  out.reserve(n + corners.size());
  for (std::size_t i = 0; i < n; ++i) {
    const bool has_prev = closed || i > 0;
    const Cubic* prev = has_prev ? &pieces[(i + m - 1) % m] : nullptr;
    const std::optional<Pt> in_handle = prev ? if_longer((*prev)[2] - (*prev)[3], 1e-9) : std::nullopt;
    if (setback[i] > 0.0 && prev != nullptr && i < m) {
      const double th = theta[i];
      // The radius is worked back from the setback, because the cap may have shrunk it. A setback
      // of 1.8 at 90 degrees gives r = 1.8 and a handle of about 0.99.
      const double r = setback[i] * std::tan((std::numbers::pi - th) / 2.0);
      // The handle length of a circular arc turning by th.
      const double k = (4.0 / 3.0) * std::tan(th / 4.0) * r;
      const Cubic& here = pieces[i];
      const Pt e = ends_of(*prev).end;
      const Pt s = ends_of(here).start;
      // The corner becomes two nodes, where the trimmed segments now end and begin. The handles
      // facing each other follow the tangents there and form the arc.
      out.push_back(Node{(*prev)[3], NodeKind::Corner, in_handle, if_longer(k * e, 1e-9)});
      out.push_back(Node{here[0], NodeKind::Corner, if_longer(-k * s, 1e-9), if_longer(here[1] - here[0], 1e-9)});
    } else if (i < m) {
      const Cubic& here = pieces[i];
      out.push_back(Node{here[0], nodes[i].kind, in_handle, if_longer(here[1] - here[0], 1e-9)});
    } else {
      // Reached only by the last node of an open path, which starts no segment.
      out.push_back(Node{nodes[i].p, nodes[i].kind, in_handle, std::nullopt});
    }
  }
  for (Node& node : out) {
    if (node.kind == NodeKind::Curve || node.kind == NodeKind::Symmetric || node.kind == NodeKind::Tangent) {
      // Trimming shortens the handle on one side only, so a Symmetric node beside a rounded corner
      // no longer has equal handles. The change of kind applies to the whole path, not just to
      // nodes near a corner.
      node.kind = NodeKind::Smooth;
    }
  }
  return out;
}

}  // namespace tavelo::design::edit
