#include "autodigitize/analyze/ramps.hpp"

#include <algorithm>
#include <cmath>

#include "autodigitize/analyze/choices.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize {

std::optional<Vec3> principal_axis(const Mat3& c) {
  constexpr double s = 0.5773502691896258;
  Vec3 v{s, s, s};
  for (int round = 0; round < 50; ++round) {
    Vec3 w{};
    for (std::size_t j = 0; j < 3; ++j) w[j] = c[j][0] * v[0] + c[j][1] * v[1] + c[j][2] * v[2];
    const double norm = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (!(norm >= 1e-12)) return std::nullopt;
    for (std::size_t j = 0; j < 3; ++j) v[j] = w[j] / norm;
  }
  return v;
}

std::optional<std::array<double, 2>> plane_gradient(std::span<const std::uint32_t> pixels, std::span<const double> t,
                                                    std::size_t width) {
  const std::size_t n = pixels.size();
  if (n == 0 || t.size() != n || width == 0) return std::nullopt;
  const double nd = static_cast<double>(n);
  double mx = 0.0, my = 0.0, mt = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    mx += static_cast<double>(pixels[k] % width) / nd;
    my += static_cast<double>(pixels[k] / width) / nd;
    mt += t[k] / nd;
  }
  double sxx = 0.0, syy = 0.0, sxy = 0.0, stx = 0.0, sty = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    const double dx = static_cast<double>(pixels[k] % width) - mx, dy = static_cast<double>(pixels[k] / width) - my;
    const double dt = t[k] - mt;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
    stx += dt * dx;
    sty += dt * dy;
  }
  const double det = sxx * syy - sxy * sxy;
  if (!(std::fabs(det) >= 1e-9)) return std::nullopt;
  return std::array<double, 2>{(syy * stx - sxy * sty) / det, (sxx * sty - sxy * stx) / det};
}

std::optional<Span> colour_span(std::span<const std::uint32_t> pixels, std::span<const color::Oklab> colours,
                                std::size_t width) {
  const std::size_t n = pixels.size();
  if (n < min_pixels) return std::nullopt;
  const double nd = static_cast<double>(n);
  auto at = [&](std::uint32_t p) {
    const color::Oklab& c = colours[p];
    return Vec3{c.l, c.a, c.b};
  };
  Vec3 m{};
  for (std::uint32_t p : pixels) {
    const Vec3 c = at(p);
    for (std::size_t j = 0; j < 3; ++j) m[j] += c[j] / nd;
  }
  Mat3 cov{};
  for (std::uint32_t p : pixels) {
    const Vec3 c = at(p);
    const Vec3 d{c[0] - m[0], c[1] - m[1], c[2] - m[2]};
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) cov[j][k] += d[j] * d[k] / nd;
  }
  const auto v = principal_axis(cov);
  if (!v) return std::nullopt;
  std::vector<double> t(n);
  for (std::size_t k = 0; k < n; ++k) {
    const Vec3 c = at(pixels[k]);
    t[k] = (c[0] - m[0]) * (*v)[0] + (c[1] - m[1]) * (*v)[1] + (c[2] - m[2]) * (*v)[2];
  }
  std::vector<double> sorted = t;
  std::sort(sorted.begin(), sorted.end(), zorl::core::TotalLess{});
  const double lo = sorted[3 * n / 100], hi = sorted[97 * n / 100];
  auto end = [&](double s) {
    return color::oklab_to_rgb({static_cast<float>(m[0] + s * (*v)[0]), static_cast<float>(m[1] + s * (*v)[1]),
                                static_cast<float>(m[2] + s * (*v)[2])});
  };
  Span out{end(lo), end(hi), {}};
  if (color::ciede2000(color::cielab(out.rgb_a), color::cielab(out.rgb_b)) < min_spread) return std::nullopt;
  const auto g = plane_gradient(pixels, t, width);
  if (!g) return std::nullopt;
  const double len = std::hypot((*g)[0], (*g)[1]);
  if (!(len > 1e-12)) return std::nullopt;
  out.dir = {(*g)[0] / len, (*g)[1] / len};
  return out;
}

void add_ramps(std::vector<Region>& regions, const RampInputs& in) {
  auto first_of_group = [&](ColourIndex c) {
    for (const auto& g : in.gradients)
      if (!g.empty() && g.front() == c) return true;
    return false;
  };
  auto thread_of = [&](Rgb c) {
    if (in.photo) return nearest_thread(c, in.colour_threads).value_or(chart_named(c));
    return nearest_thread(c, in.thread_list).value_or(chart_named(c));
  };
  for (Region& r : regions) {
    if (!in.photo && !first_of_group(r.colour)) continue;
    const auto span = colour_span(r.pixels, in.colours, in.width);
    if (!span) continue;
    Ramp ramp{thread_of(span->rgb_a), thread_of(span->rgb_b), span->dir, span->rgb_a, span->rgb_b};
    if (ramp.thread_a.rgb == ramp.thread_b.rgb) continue;
    r.ramp = std::move(ramp);
    if (r.kind == RegionKind::Satin && r.width > 2.0) {
      r.kind = RegionKind::Fill;
      r.auto_kind = RegionKind::Fill;
      r.arms = false;
    }
  }
}

}  // namespace tavelo::autodigitize
