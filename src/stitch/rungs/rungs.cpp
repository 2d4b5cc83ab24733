#include "stitch/rungs/rungs.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavelo::stitch::rungs {

namespace {

using geom::cross;

Rails truncated(std::span<const Pt> left, std::span<const Pt> right) {
  const auto n = static_cast<std::ptrdiff_t>(std::min(left.size(), right.size()));
  return Rails{{left.begin(), left.begin() + n}, {right.begin(), right.begin() + n}};
}

constexpr double degrees_per_radian = 57.29577951308232;
constexpr double radians_per_degree = 0.017453292519943295;

// A stretch this long whose rung directions swing back and forth by more than the
// limit beyond their net turn is a wobble; rungs this near an end are never moved.
constexpr double wobble_window = 1.5;
constexpr double wobble_limit = 7.5;
constexpr double end_margin = 0.6;
constexpr double mean_window = 0.6;

// One pass and whether it moved any rung.
struct Pass {
  Rails rails;
  bool changed = false;
};

// The rungs a pass may look at, per rung of the rails. At the densest step a window
// holds under 150 rungs, twice that where one edge stands still (a fan); rails whose
// rung midpoints hardly move at all (edges drawn in opposite directions) would put
// every rung in every window, and such a pass stops and changes nothing.
constexpr std::size_t window_work_per_rung = 512;
constexpr std::size_t window_work_base = 1'000'000;

Pass pass(std::span<const Pt> left, std::span<const Pt> right) {
  Pass out{truncated(left, right), false};
  const std::size_t n = out.rails.left.size();
  if (n < 5) return out;
  const Angles ap = angles(left, right);
  const std::vector<double>& a = ap.angles;
  const std::vector<double>& p = ap.positions;
  const std::size_t max_work = window_work_base + window_work_per_rung * n;
  std::size_t work = 0;

  std::vector<bool> marked(n, false);
  bool any = false;
  // The rungs from `reach` on are not marked yet: each wobbly stretch marks only the
  // part beyond the stretches before it, so marking stays linear.
  std::size_t reach = 0;
  for (std::size_t s = 0; s < n; ++s) {
    std::size_t e = s;
    double total = 0.0;
    while (e + 1 < n && p[e + 1] - p[s] <= wobble_window) {
      total += std::abs(a[e + 1] - a[e]);
      ++e;
    }
    work += e - s + 1;
    if (work > max_work) return Pass{truncated(left, right), false};
    if (total - std::abs(a[e] - a[s]) > wobble_limit) {
      // Positions never decrease, so the rungs within the window are exactly s … e.
      for (std::size_t k = std::max(s, reach); k <= e; ++k) marked[k] = true;
      reach = std::max(reach, e + 1);
      any = true;
    }
  }
  if (!any) return out;

  // Every rung reads the pass's input (left, right, a, p), never a rung moved earlier
  // in the same pass; only the output rails change.
  for (std::size_t m = 0; m < n; ++m) {
    if (!marked[m]) continue;
    if (p[m] < end_margin || p[n - 1] - p[m] < end_margin) continue;

    std::size_t first = m;
    while (first > 0 && std::abs(p[first - 1] - p[m]) <= mean_window) --first;
    std::size_t last = m;
    while (last + 1 < n && std::abs(p[last + 1] - p[m]) <= mean_window) ++last;
    work += last - first + 1;
    if (work > max_work) return Pass{truncated(left, right), false};
    if (std::abs(a[last] - a[first]) > 45.0) continue;
    double sum = 0.0;
    for (std::size_t j = first; j <= last; ++j) sum += a[j];
    const double mean = sum / static_cast<double>(last - first + 1);
    if (std::abs(mean - a[m]) < 0.5) continue;

    const double theta = mean * radians_per_degree;
    const Pt d{std::cos(theta), std::sin(theta)};
    const Pt c = (left[m] + right[m]) / 2.0;
    const std::size_t lo = m == 0 ? 0 : m - 1;
    const std::size_t hi = std::min(m + 1, n - 1);
    const Pt tl = left[hi] - left[lo];
    const Pt tr = right[hi] - right[lo];
    const double dl = cross(d, tl);
    const double dr = cross(d, tr);
    if (std::abs(dl) < 1e-9 || std::abs(dr) < 1e-9) continue;
    const Pt nl = c + d * (cross(left[m] - c, tl) / dl);
    const Pt nr = c + d * (cross(right[m] - c, tr) / dr);
    const double w = Pt::dist(left[m], right[m]);
    if (Pt::dist(nl, left[m]) <= w && Pt::dist(nr, right[m]) <= w) {
      out.rails.left[m] = nl;
      out.rails.right[m] = nr;
      out.changed = true;
    }
  }
  return out;
}

}  // namespace

Angles angles(std::span<const Pt> left, std::span<const Pt> right) {
  const std::size_t n = std::min(left.size(), right.size());
  Angles out;
  out.angles.reserve(n);
  out.positions.reserve(n);
  Pt prev_mid;
  for (std::size_t i = 0; i < n; ++i) {
    const Pt v = right[i] - left[i];
    double angle = std::atan2(v.y, v.x) * degrees_per_radian;
    const Pt mid = (left[i] + right[i]) / 2.0;
    if (i == 0) {
      out.positions.push_back(0.0);
    } else {
      // Rungs have no direction: the turn from the previous rung is taken modulo 180
      // into (−90, 90], so a rung drawn end for end does not read as a half turn.
      const double p = out.angles.back();
      double turn = std::fmod(angle - p, 180.0);
      if (turn < 0.0) turn += 180.0;
      if (turn > 90.0) turn -= 180.0;
      angle = p + turn;
      out.positions.push_back(out.positions.back() + Pt::dist(mid, prev_mid));
    }
    out.angles.push_back(angle);
    prev_mid = mid;
  }
  return out;
}

Rails smooth(std::span<const Pt> left, std::span<const Pt> right) {
  Rails rails = truncated(left, right);
  for (int i = 0; i < 6; ++i) {
    Pass next = pass(rails.left, rails.right);
    if (!next.changed) break;
    rails = std::move(next.rails);
  }
  return rails;
}

Rails smooth_once(std::span<const Pt> left, std::span<const Pt> right) { return pass(left, right).rails; }

}  // namespace tavelo::stitch::rungs
