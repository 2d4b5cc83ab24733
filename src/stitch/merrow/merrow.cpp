#include "stitch/merrow/merrow.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <utility>

#include "zorl/core/numeric.hpp"

namespace tavelo::stitch::merrow {

namespace {

using design::params::MerrowLook;

// max(ceil(v), 1) points per pass, or none when the pass would pass the object's cap
// (then the object is marked too large and the border stops there).
std::optional<std::size_t> pass_count(double v) {
  const double c = std::fmax(std::ceil(v), 1.0);
  if (!(c <= static_cast<double>(budget::max_points))) {
    (void)budget::take(budget::max_work + 1);  // more than the whole work budget, always refused
    return std::nullopt;
  }
  const auto n = zorl::core::saturate_cast<std::size_t>(c);
  if (!budget::take(n + 1)) return std::nullopt;
  return n;
}

Block make_block(std::vector<Pt> points, StitchKind kind) {
  Block b;
  b.points = std::move(points);
  b.kind = kind;
  return b;
}

// The arc position where the border starts: the entry point, else the lowest point of
// the line (largest y, then smallest x), projected onto the nearest edge; the first
// edge wins ties.
double start_position(const Ring& ring, std::optional<Pt> entry) {
  const std::size_t n = ring.points.size();
  Pt target;
  if (entry) {
    target = *entry;
  } else {
    double low = -std::numeric_limits<double>::infinity();
    for (const Pt p : ring.points) low = std::fmax(low, p.y);
    double left = std::numeric_limits<double>::infinity();
    for (const Pt p : ring.points)
      if (p.y >= low - 1e-9 && p.x < left) {
        left = p.x;
        target = p;
      }
  }
  double best = std::numeric_limits<double>::infinity();
  double start = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Pt a = ring.points[i];
    const Pt ab = ring.points[(i + 1) % n] - a;
    const double l2 = geom::dot(ab, ab);
    const double w = l2 < 1e-18 ? 0.0 : std::clamp(geom::dot(target - a, ab) / l2, 0.0, 1.0);
    const double d = Pt::dist(target, a + ab * w);
    if (d < best) {
      best = d;
      start = ring.lengths[i] + w * (ring.lengths[i + 1] - ring.lengths[i]);
    }
  }
  return start;
}

}  // namespace

std::optional<Ring> Ring::of(std::span<const Pt> line) {
  std::vector<Pt> pts;
  pts.reserve(line.size());
  for (const Pt p : line)
    if (pts.empty() || Pt::dist(p, pts.back()) > 1e-6) pts.push_back(p);
  while (pts.size() > 1 && Pt::dist(pts.back(), pts.front()) <= 1e-6) pts.pop_back();
  if (pts.size() < 3) return std::nullopt;

  const std::size_t n = pts.size();
  double area = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Pt a = pts[i];
    const Pt b = pts[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  area *= 0.5;
  if (!(std::fabs(area) >= 1e-9)) return std::nullopt;

  Ring ring;
  ring.lengths.reserve(n + 1);
  ring.lengths.push_back(0.0);
  for (std::size_t i = 0; i < n; ++i) ring.lengths.push_back(ring.lengths.back() + Pt::dist(pts[i], pts[(i + 1) % n]));
  // With Y growing downwards a positive area runs clockwise on screen, where the left
  // normal (−T.y, T.x) points into the shape.
  ring.sign = area > 0.0 ? -1.0 : 1.0;
  ring.points = std::move(pts);
  return ring;
}

Pt Ring::point(double s) const {
  if (points.empty()) return {};
  const std::size_t n = points.size();
  const double total = perimeter();
  if (!(total > 0.0)) return points.front();
  s = std::fmod(s, total);
  if (s < 0.0) s += total;
  const auto after = std::upper_bound(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(n), s);
  const std::size_t i = after == lengths.begin() ? 0 : static_cast<std::size_t>(after - lengths.begin()) - 1;
  const double seg = lengths[i + 1] - lengths[i];
  if (seg < 1e-12) return points[i];
  const Pt a = points[i];
  return a + (points[(i + 1) % n] - a) * ((s - lengths[i]) / seg);
}

Pt Ring::off(double s, double d) const {
  const Pt t = point(s + 0.6) - point(s - 0.6);
  const double len = t.len();
  if (len < 1e-12) return point(s);
  return point(s) + Pt{-t.y, t.x} * (d * sign) / len;
}

std::vector<Block> border(std::span<const Pt> line, const Params& params, const Merrow& merrow,
                          std::optional<Pt> entry) {
  const std::optional<Ring> cleaned = Ring::of(line);
  if (!cleaned) return {};
  const Ring& ring = *cleaned;
  const double length = ring.perimeter();
  const double e = start_position(ring, entry);
  const double width = params.width;
  const double overhang = merrow.overhang;
  std::vector<Block> out;

  // A running stitch 0.3 mm inside the line, about 2 mm a stitch, from E round to E.
  {
    const auto n = pass_count(length / 2.0);
    if (!n) return out;
    std::vector<Pt> pts;
    pts.reserve(*n + 1);
    for (const double s : steps(e, e + length, *n)) pts.push_back(ring.off(s, -0.3));
    out.push_back(make_block(std::move(pts), StitchKind::Underlay));
  }

  // Zigzag padding across the band, 0.4 mm short of both edges; a band of 0.8 mm or
  // less has no room between those two offsets.
  if (width > 0.8) {
    const int passes = merrow.padding == 0 ? 1 : std::min<int>(merrow.padding, 3);
    for (int v = 0; v < passes; ++v) {
      const auto n = pass_count(length / 0.6);
      if (!n) return out;
      const double w0 = e + 0.6 * v + 0.3 * std::floor(v / 2.0);
      std::vector<Pt> pts;
      pts.reserve(*n + 1);
      const std::vector<double> at = steps(w0, w0 + length, *n);
      for (std::size_t i = 0; i < at.size(); ++i)
        pts.push_back(ring.off(at[i], i % 2 == 0 ? -(width - overhang - 0.4) : overhang - 0.4));
      out.push_back(make_block(std::move(pts), StitchKind::Underlay));
    }
  }

  // The merrow pass: a dense zigzag over the band, 2 mm past its start so the ends
  // overlap, every outward stitch leaning forward by t along the line.
  const double c = params.pull_pct * width / 200.0 + params.pull_comp;
  const double outer = overhang + c;
  const double inner = -(width - overhang + c);
  const bool rope = merrow.look == MerrowLook::Rope;
  const double lean = std::fmin(std::fmax(merrow.lean, 0.0), 45.0);
  const double t = rope ? width * std::tan(lean * std::numbers::pi / 180.0) : 0.0;
  {
    const auto n = pass_count((length + 2.0) / std::fmax(params.spacing / 2.0, 0.05));
    if (!n) return out;
    std::vector<Pt> pts;
    pts.reserve(*n + 1);
    const std::vector<double> at = steps(e, e + length + 2.0, *n);
    for (std::size_t i = 0; i < at.size(); ++i)
      pts.push_back(i % 2 == 0 ? ring.off(at[i], inner) : ring.off(at[i] + t, outer));
    out.push_back(make_block(split_long(pts, params.max_len), StitchKind::Top));
  }

  // The wrap: a sparser straight zigzag over the merrow pass, 0.2 mm beyond both edges.
  if (!rope) {
    const auto n = pass_count(length);
    if (!n) return out;
    const double from = e + length + 2.0;
    std::vector<Pt> pts;
    pts.reserve(*n + 1);
    const std::vector<double> at = steps(from, from + length, *n);
    for (std::size_t i = 0; i < at.size(); ++i)
      pts.push_back(ring.off(at[i], i % 2 == 0 ? outer + 0.2 : inner - 0.2));
    out.push_back(make_block(split_long(pts, params.max_len), StitchKind::Top));
  }
  return out;
}

std::vector<double> steps(double a, double b, std::size_t n) {
  std::vector<double> out;
  if (n == 0) return {a};
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) out.push_back(a + static_cast<double>(i) * (b - a) / static_cast<double>(n));
  return out;
}

std::vector<Pt> split_long(std::span<const Pt> polyline, double limit) {
  const double e = std::fmax(limit, 2.0);
  std::vector<Pt> out;
  out.reserve(polyline.size());
  for (const Pt p : polyline) {
    if (!out.empty()) {
      const Pt m = out.back();
      const double d = Pt::dist(m, p);
      if (d > e) {
        const auto k = zorl::core::saturate_cast<std::size_t>(std::ceil(d / e));
        if (!budget::take(k - 1)) return out;
        for (std::size_t j = 1; j < k; ++j) out.push_back(m + (p - m) * static_cast<double>(j) / static_cast<double>(k));
      }
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace tavelo::stitch::merrow
