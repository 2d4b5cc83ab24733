#include "stitch/run/run.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "block/block.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::stitch::run {

namespace {

// Stitches of one stretch, steps of a split or passes never ask for more points than an
// object may hold, so even a call outside generation cannot ask for an unbounded list.
std::size_t count_of(double pieces) {
  const auto c = zorl::core::saturate_cast<std::size_t>(std::ceil(pieces));
  return std::clamp<std::size_t>(c, 1, budget::max_points);
}

// geom::sample_polyline for distances that never decrease, bit for bit the same answer,
// without walking the polyline from its start for every point.
class Walker {
 public:
  explicit Walker(std::span<const Pt> pts) : pts_(pts) {}

  geom::PolylinePoint at(double s) {
    const std::size_t n = pts_.size();
    while (i_ + 1 < n) {
      const Pt d = pts_[i_ + 1] - pts_[i_];
      const double len = d.len();
      if (len > 1e-12 && acc_ + len >= s) {
        const double u = (s - acc_) / len;
        return {pts_[i_] + d * u, d.norm()};
      }
      acc_ += len;
      ++i_;
    }
    if (n >= 2) return {pts_[n - 1], (pts_[n - 1] - pts_[n - 2]).norm()};
    if (n == 1) return {pts_[0], {1.0, 0.0}};
    return {{0.0, 0.0}, {1.0, 0.0}};
  }

 private:
  std::span<const Pt> pts_;
  std::size_t i_ = 0;
  double acc_ = 0.0;
};

std::vector<Pt> deduplicated(std::span<const Pt> points) {
  std::vector<Pt> out;
  out.reserve(points.size());
  for (const Pt& p : points) {
    if (out.empty() || !(Pt::dist(p, out.back()) <= 1e-6)) out.push_back(p);
  }
  return out;
}

}  // namespace

std::vector<Pt> run_stitch(std::span<const Pt> points, double len) {
  const std::vector<Pt> p = deduplicated(points);
  const std::size_t n = p.size();
  if (n < 2) return p;
  const double L = std::fmax(len, 0.3);

  // A corner is kept only 0.4 L or more after the one before it, so tiny zigzags of
  // the drawn line do not each become a needle point.
  std::vector<std::size_t> corners{0};
  double s = 0.0;
  for (std::size_t l = 1; l + 1 < n; ++l) {
    s += Pt::dist(p[l], p[l - 1]);
    const Pt a = (p[l] - p[l - 1]).norm();
    const Pt b = (p[l + 1] - p[l]).norm();
    if (geom::dot(a, b) < 0.7 && s >= 0.4 * L) {
      corners.push_back(l);
      s = 0.0;
    }
  }
  corners.push_back(n - 1);

  std::vector<Pt> out;
  if (!budget::take(1)) return out;
  out.push_back(p[0]);
  for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
    const std::size_t i = corners[k];
    const std::size_t j = corners[k + 1];
    const std::span<const Pt> stretch(p.data() + i, j - i + 1);
    const double f = geom::polyline_len(stretch);
    const std::size_t c = count_of(f / L);
    if (!budget::take(c)) return out;
    Walker walk(stretch);
    for (std::size_t m = 1; m < c; ++m) {
      out.push_back(walk.at(static_cast<double>(m) * f / static_cast<double>(c)).p);
    }
    out.push_back(p[j]);
  }
  return out;
}

std::vector<Pt> bean_stitches(std::vector<Pt> points, std::uint8_t count) {
  const unsigned k = count | 1u;
  if (k == 1 || points.empty()) return points;
  std::vector<Pt> out;
  if (!budget::take(1)) return out;
  out.push_back(points[0]);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    if (!budget::take(k)) return out;
    for (unsigned m = 0; m < k; ++m) out.push_back(m % 2 == 0 ? points[i + 1] : points[i]);
  }
  return out;
}

std::vector<Pt> repeat_stitches(std::vector<Pt> points, std::uint8_t count) {
  if (count <= 1 || points.size() < 2) return points;
  const std::size_t n = points.size();
  std::vector<Pt> out = points;
  for (unsigned pass = 1; pass < count; ++pass) {
    if (!budget::take(n - 1)) return out;
    // Each pass leaves out its first point: it is where the pass before it ended.
    if (pass % 2 == 1) {
      out.insert(out.end(), points.rbegin() + 1, points.rend());
    } else {
      out.insert(out.end(), points.begin() + 1, points.end());
    }
  }
  return out;
}

std::vector<Pt> repeat_run(std::span<const Pt> points, double len, std::uint8_t count) {
  return repeat_stitches(run_stitch(points, len), count);
}

std::vector<Pt> limit(std::vector<Pt> points, double min, double max) {
  if (points.empty()) return points;
  const double step = std::fmax(max, 0.5);
  std::vector<Pt> out;
  out.reserve(points.size());
  out.push_back(points[0]);
  const std::size_t last = points.size() - 1;
  for (std::size_t j = 1; j <= last; ++j) {
    const Pt q = points[j];
    if (Pt::dist(q, out.back()) < min) {
      if (j != last) continue;
      // The line must still end at its end: the last kept point gives way instead,
      // unless it is the start, which the end then joins however short the stitch.
      if (out.size() >= 2) out.pop_back();
    }
    const Pt h = out.back();
    const std::size_t c = count_of(Pt::dist(q, h) / step);
    if (!budget::take(c)) return out;
    for (std::size_t k = 1; k < c; ++k) {
      out.push_back(h + (q - h) * (static_cast<double>(k) / static_cast<double>(c)));
    }
    out.push_back(q);
  }
  return out;
}

std::vector<Pt> zigzag(std::span<const Pt> points, double width, double pitch) {
  if (points.size() < 2) return {};
  const double T = geom::polyline_len(points);
  if (!(T >= 0.1)) return {};
  const std::size_t c = count_of(T / std::fmax(pitch, 0.3));
  if (!budget::take(c + 1)) return {};
  std::vector<Pt> out;
  out.reserve(c + 1);
  // The side is measured over a 1 mm window, so small wiggles of the line do not flip it.
  Walker at_p(points);
  Walker at_a(points);
  Walker at_b(points);
  const double half = width / 2.0;
  for (std::size_t k = 0; k <= c; ++k) {
    const double d = std::fmin(static_cast<double>(k) * T / static_cast<double>(c), T);
    const Pt P = at_p.at(d).p;
    const Pt A = at_a.at(std::fmax(d - 0.5, 0.0)).p;
    const Pt B = at_b.at(std::fmin(d + 0.5, T)).p;
    const Pt u = (B - A).norm();
    const Pt nrm{-u.y, u.x};
    out.push_back(k % 2 == 1 ? P + nrm * half : P - nrm * half);
  }
  return out;
}

}  // namespace tavelo::stitch::run
