/*
 * Measures, samples, tests and reshapes polylines and rings. Point-to-segment distances all rest
 * on `project`, including those that decide which points `simplify` keeps, and `simplify_ring`
 * reduces a ring to two open chains for `simplify`. Rings are taken without a repeated first
 * point; the code closes them itself.
 */
#include "geom/geom.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tavelo::geom {

namespace {

// The one projection rule every segment query shares: the threshold is on the squared
// length, so segments shorter than 1e-6 mm behave as their start point.
Pt project(Pt p, Pt a, Pt b) {
  const Pt d = b - a;
  const double l2 = d.x * d.x + d.y * d.y;
  if (l2 < 1e-12) return a;
  // For p (3,4) on the segment (0,0) to (10,0), t is 30 / 100 = 0.3, giving (3,0). Clamping makes
  // points beyond an end project onto that end.
  const double t = std::clamp(dot(p - a, d) / l2, 0.0, 1.0);
  return a + d * t;
}

}  // namespace

double polyline_len(std::span<const Pt> pts) {
  double total = 0.0;
  for (std::size_t i = 1; i < pts.size(); ++i) total += Pt::dist(pts[i - 1], pts[i]);
  return total;
}

double dist_to_segment(Pt p, Pt a, Pt b) { return (p - project(p, a, b)).len(); }

Pt nearest_on_segment(Pt p, Pt a, Pt b) { return project(p, a, b); }

double dist_to_polyline(Pt p, std::span<const Pt> pts, bool closed) {
  const std::size_t n = pts.size();
  if (n == 0) return std::numeric_limits<double>::infinity();
  if (n == 1) return Pt::dist(p, pts[0]);
  double best = std::numeric_limits<double>::infinity();
  // `fmin` returns the other operand when one is NaN, so a NaN distance does not spoil the best so
  // far.
  for (std::size_t i = 0; i + 1 < n; ++i) best = std::fmin(best, dist_to_segment(p, pts[i], pts[i + 1]));
  // With two points the closing segment would only repeat the one segment.
  if (closed && n != 2) best = std::fmin(best, dist_to_segment(p, pts[n - 1], pts[0]));
  return best;
}

PolylinePoint sample_polyline(std::span<const Pt> pts, double s) {
  const std::size_t n = pts.size();
  double acc = 0.0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Pt d = pts[i + 1] - pts[i];
    const double len = d.len();
    // Along (0,0), (10,0), (10,5), s = 12 passes the first segment and takes u = 2 / 5 of the
    // second: (10,2). Exactly at a corner the earlier segment gives the direction. Near-zero
    // segments are skipped, as they have no usable direction.
    if (len > 1e-12 && acc + len >= s) {
      const double u = (s - acc) / len;
      return {pts[i] + d * u, d.norm()};
    }
    acc += len;
  }
  if (n >= 2) return {pts[n - 1], (pts[n - 1] - pts[n - 2]).norm()};
  if (n == 1) return {pts[0], {1.0, 0.0}};
  return {{0.0, 0.0}, {1.0, 0.0}};
}

bool point_in_rings(Pt p, std::span<const Ring> rings) {
  bool inside = false;
  for (const Ring& ring : rings) {
    const std::size_t n = ring.size();
    if (n < 3) continue;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const Pt a = ring[i];
      const Pt b = ring[j];
      // One end counts as on the line and the other not, so a ray through a shared vertex is not
      // counted twice, and level edges never reach the division. The flag runs across all rings,
      // so a hole turns the inside off again.
      if ((p.y < a.y) != (p.y < b.y)) {
        const double x = (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
        if (p.x < x) inside = !inside;
      }
    }
  }
  return inside;
}

std::vector<Pt> simplify(std::span<const Pt> pts, double tol) {
  const std::size_t n = pts.size();
  if (n <= 2) return {pts.begin(), pts.end()};
  tol = std::fmax(tol, 0.0);
  std::vector<unsigned char> keep(n, 0);
  keep[0] = 1;
  keep[n - 1] = 1;
  std::vector<std::pair<std::size_t, std::size_t>> stack;
  stack.emplace_back(0, n - 1);
  while (!stack.empty()) {
    const auto [s, e] = stack.back();
    stack.pop_back();
    double far = 0.0;
    std::size_t k = s;
    for (std::size_t i = s + 1; i < e; ++i) {
      const double d = dist_to_segment(pts[i], pts[s], pts[e]);
      if (d > far) {  // strictly: the first of equal distances wins, NaN never does
        far = d;
        k = i;
      }
    }
    // For (0,0), (5,1), (10,0) the middle point lies 1 away: a tolerance of 0.5 keeps it, 1 or
    // more drops it.
    if (k != s && far > tol) {
      keep[k] = 1;
      stack.emplace_back(s, k);
      stack.emplace_back(k, e);
    }
  }
  std::vector<Pt> out;
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i] != 0) out.push_back(pts[i]);
  }
  return out;
}

Ring simplify_ring(std::span<const Pt> ring, double tol) {
  const std::size_t n = ring.size();
  if (n <= 3) return {ring.begin(), ring.end()};
  std::size_t k = 1;
  double far = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < n; ++i) {
    const double d = Pt::dist(ring[0], ring[i]);
    if (d >= far) {  // on equal distances the later point wins
      far = d;
      k = i;
    }
  }
  // Splitting at the vertex farthest from the first gives two chains whose ends `simplify` always
  // keeps, so both vertices survive.
  std::vector<Pt> a = simplify(ring.subspan(0, k + 1), tol);
  std::vector<Pt> second(ring.begin() + static_cast<std::ptrdiff_t>(k), ring.end());
  second.push_back(ring[0]);
  std::vector<Pt> b = simplify(second, tol);
  Ring out;
  out.reserve(a.size() + b.size());
  // Each chain's last point is the other's first, so it is left out: a square split at 2 gives 0,
  // 1 and then 2, 3.
  out.insert(out.end(), a.begin(), a.end() - 1);
  out.insert(out.end(), b.begin(), b.end() - 1);
  return out;
}

Ring chaikin_ring(std::span<const Pt> ring) {
  const std::size_t n = ring.size();
  if (n < 3) return {ring.begin(), ring.end()};
  Ring out;
  out.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const Pt p = ring[i];
    // The modulo adds the closing edge. An edge from (0,0) to (4,0) yields (1,0) and (3,0); the
    // original corners are not kept.
    const Pt q = ring[(i + 1) % n];
    out.push_back(p + (q - p) * 0.25);
    out.push_back(p + (q - p) * 0.75);
  }
  return out;
}

}  // namespace tavelo::geom
