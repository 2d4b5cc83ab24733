#include "stitch/follow/follow.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "block/block.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::stitch::follow {

namespace {

// cos 15°: a vertex that turns the line by more than this is a kink worth landing on.
constexpr double kink_dot = 0.9659258262890683;

struct Deviation {
  double distance = 0.0;
  std::optional<std::size_t> vertex;  // the first vertex at the largest distance; none when all are 0
};

double to_chord(Pt v, Pt a, Pt b) {
  const Pt ab = b - a;
  const double len2 = geom::dot(ab, ab);
  if (len2 < 1e-18) return (v - a).len();
  const double t = std::clamp(geom::dot(v - a, ab) / len2, 0.0, 1.0);
  return (v - (a + ab * t)).len();
}

// The largest distance from the chord point(a) → point(b) to a line vertex lying
// strictly between a and b.
Deviation deviation(const Line& line, double a, double b) {
  const Pt A = line.point(a);
  const Pt B = line.point(b);
  Deviation out;
  const auto first = std::upper_bound(line.lengths.begin(), line.lengths.end(), a);
  for (auto it = first; it != line.lengths.end() && *it < b; ++it) {
    const auto v = static_cast<std::size_t>(it - line.lengths.begin());
    const double d = to_chord(line.points[v], A, B);
    if (d > out.distance) {
      out.distance = d;
      out.vertex = v;
    }
  }
  return out;
}

// The dot product of the unit directions into and out of vertex i.
double turn(const std::vector<Pt>& p, std::size_t i) {
  return geom::dot((p[i] - p[i - 1]).norm(), (p[i + 1] - p[i]).norm());
}

}  // namespace

Line Line::make(std::vector<Pt> points) {
  Line line;
  line.lengths.reserve(points.size());
  double acc = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) acc += Pt::dist(points[i - 1], points[i]);
    line.lengths.push_back(acc);
  }
  line.points = std::move(points);
  return line;
}

Pt Line::point(double d) const {
  const std::size_t n = points.size();
  if (n == 0) return {};
  if (n == 1) return points[0];
  const auto after = std::upper_bound(lengths.begin(), lengths.end(), d);
  std::size_t i = after == lengths.begin() ? 0 : static_cast<std::size_t>(after - lengths.begin()) - 1;
  i = std::min(i, n - 2);
  const Pt a = points[i];
  const Pt b = points[i + 1];
  const double len = Pt::dist(a, b);
  if (!(len >= 1e-12)) return a;
  const double t = std::clamp((d - lengths[i]) / len, 0.0, 1.0);
  return a + (b - a) * t;
}

std::vector<Pt> stitches(std::span<const Pt> points, double len, double tolerance, double shortest) {
  std::vector<Pt> clean;
  clean.reserve(points.size());
  for (const Pt& p : points) {
    if (clean.empty() || !(Pt::dist(p, clean.back()) <= 1e-6)) clean.push_back(p);
  }
  if (clean.size() < 2) return clean;

  const double L = std::fmax(len, 0.3);
  const double S = std::fmin(shortest, L);
  const Line line = Line::make(std::move(clean));
  const std::vector<Pt>& p = line.points;
  const std::size_t n = p.size();

  // Corner positions with their vertices, the end of the line last.
  std::vector<std::size_t> corners;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (turn(p, i) < 0.7) corners.push_back(i);
  }
  corners.push_back(n - 1);

  std::vector<Pt> out;
  if (!budget::take(1)) return out;
  out.push_back(p[0]);
  double e = 0.0;
  for (const std::size_t corner : corners) {
    const double f = line.lengths[corner];
    while (f - e > 1e-9) {
      // Every stitch is one point: the caps bound the loop even for settings no stored
      // design can hold (a negative tolerance with no shortest length).
      if (out.size() > budget::max_points || !budget::take(1)) return out;
      const double r = f - e;
      const double count = static_cast<double>(
          std::max<std::size_t>(zorl::core::saturate_cast<std::size_t>(std::ceil(r / L)), 1));
      double K = e + r / count;
      const Deviation dev = deviation(line, e, K);
      if (dev.distance > tolerance) {
        const bool kink = dev.vertex && turn(p, *dev.vertex) < kink_dot && line.lengths[*dev.vertex] - e >= S;
        if (kink) {
          K = line.lengths[*dev.vertex];
        } else {
          // The first position at which the straight stitch reaches S.
          const Pt start = line.point(e);
          const double lo = e + S;
          double shortest_end = K;
          if (lo < K) {
            if (Pt::dist(line.point(lo), start) >= S) {
              shortest_end = lo;
            } else if (Pt::dist(line.point(K), start) < S) {
              shortest_end = K;
            } else {
              double a = lo;
              double b = K;
              for (int step = 0; step < 30; ++step) {
                const double mid = (a + b) / 2.0;
                if (Pt::dist(line.point(mid), start) >= S) {
                  b = mid;
                } else {
                  a = mid;
                }
              }
              shortest_end = b;
            }
          }
          // The longest stitch within the tolerance, as 30 halvings find it; a stitch of
          // at least S is preferred to one within the tolerance.
          if (deviation(line, e, shortest_end).distance <= tolerance) {
            double a = shortest_end;
            double b = K;
            for (int step = 0; step < 30; ++step) {
              const double mid = (a + b) / 2.0;
              if (deviation(line, e, mid).distance <= tolerance) {
                a = mid;
              } else {
                b = mid;
              }
            }
            K = a;
          } else {
            K = shortest_end;
          }
        }
      }
      e = K;
      out.push_back(f - e > 1e-9 ? line.point(e) : p[corner]);
    }
  }
  return out;
}

}  // namespace tavelo::stitch::follow
