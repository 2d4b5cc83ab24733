#include "stitch/profile/profile.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavelo::stitch::profile {

namespace {

// The slope at an interior stop from the secants on either side: the harmonic mean,
// or 0 where the profile turns (or is flat on one side), so the cubic never overshoots.
double interior_slope(double before, double after) {
  if (before * after <= 0.0) return 0.0;
  return 2.0 / (1.0 / before + 1.0 / after);
}

}  // namespace

double spacing_for(const AutoSpacing& table, double width) { return table.spacing_for(width); }

double width_at(std::span<const WidthStop> stops, bool straight, double t) {
  const std::size_t n = stops.size();
  if (n == 0) return 0.0;
  if (n == 1 || t <= stops.front().at) return stops.front().width;
  if (t >= stops.back().at) return stops.back().width;

  std::size_t i = 0;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (stops[k].at <= t && t <= stops[k + 1].at) {
      i = k;
      break;
    }
  }
  const double g = std::max(stops[i + 1].at - stops[i].at, 1e-9);
  // fmin/fmax: a t that is not a number reads as the segment's start.
  const double u = std::fmin(std::fmax((t - stops[i].at) / g, 0.0), 1.0);
  const double a = stops[i].width;
  const double b = stops[i + 1].width;
  if (straight) return a + (b - a) * u;

  const double h = (b - a) / g;
  double ma = 0.0;
  if (i > 0) {
    const double c = (a - stops[i - 1].width) / std::max(stops[i].at - stops[i - 1].at, 1e-9);
    ma = interior_slope(c, h);
  }
  double mb = 0.0;
  if (i + 2 < n) {
    const double o = (stops[i + 2].width - b) / std::max(stops[i + 2].at - stops[i + 1].at, 1e-9);
    mb = interior_slope(h, o);
  }
  const double u2 = u * u;
  const double u3 = u2 * u;
  const double v = a * (2.0 * u3 - 3.0 * u2 + 1.0) + ma * g * (u3 - 2.0 * u2 + u) + b * (3.0 * u2 - 2.0 * u3) +
                   mb * g * (u3 - u2);
  // One width that is not a number drops out of the clamp range; with both gone the
  // column gets no width rather than a width that poisons every rung after it.
  const double w = std::fmin(std::fmax(v, std::fmin(a, b)), std::fmax(a, b));
  return std::isnan(w) ? 0.0 : w;
}

Rails respace(std::span<const Pt> left, std::span<const Pt> right,
              const std::function<double(double)>& spacing_of_width) {
  const std::size_t n = std::min(left.size(), right.size());
  Rails out;
  if (n <= 2) {
    out.left.assign(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n));
    out.right.assign(right.begin(), right.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
  }
  out.left.push_back(left[0]);
  out.right.push_back(right[0]);
  double acc = 0.0;
  for (std::size_t j = 1; j < n; ++j) {
    const double w = Pt::dist(left[j], right[j]);
    const double step = (Pt::dist(left[j], left[j - 1]) + Pt::dist(right[j], right[j - 1])) / 2.0;
    const double d = std::fmax(spacing_of_width(w) * 0.5, 0.05);
    acc += step;
    const bool last = j == n - 1;
    if (!last && !(acc >= d - 1e-9)) continue;
    // The last rung always stays; rather than leave a sliver under a quarter spacing
    // before it, it takes the place of the rung kept last.
    if (last && acc < d / 2.0 && out.left.size() > 1) {
      out.left.back() = left[j];
      out.right.back() = right[j];
    } else {
      out.left.push_back(left[j]);
      out.right.push_back(right[j]);
    }
    acc = 0.0;
  }
  return out;
}

}  // namespace tavelo::stitch::profile
