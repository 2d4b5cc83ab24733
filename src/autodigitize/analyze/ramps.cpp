/*
 * Finds regions whose colour drifts steadily in one direction and gives each a blend of two
 * threads. add_ramps drives it: colour_span measures a region's two end colours and its direction,
 * within_art pulls the ends towards the found colours, and a thread is then picked for each end.
 * colour_span rests on principal_axis, run on the covariance of the colours, and on
 * plane_gradient, run on the pixels' positions along that axis. A step that finds no usable answer
 * returns nothing, and the region is then left as it was.
 */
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
    // A zero matrix, as pixels of a single colour give, stops here in the first round, before the
    // division. Written as a negation so that a NaN norm is refused too.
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
  // Solves the 2 by 2 normal equations by Cramer's rule. With width 3, pixels 0, 1, 3, 4 and t =
  // 0, 2, 0, 2, sxx and syy are 1, sxy is 0, stx is 2 and sty is 0, so the gradient is (2, 0): t
  // rises by 2 per column and not at all per row.
  const double det = sxx * syy - sxy * sxy;
  if (!(std::fabs(det) >= 1e-9)) return std::nullopt;
  return std::array<double, 2>{(syy * stx - sxy * sty) / det, (sxx * sty - sxy * stx) / det};
}

std::optional<Span> colour_span(std::span<const std::uint32_t> pixels, std::span<const color::Oklab> colours,
                                std::size_t width) {
  const std::size_t n = pixels.size();
  if (n < min_pixels) return std::nullopt;
  const double nd = static_cast<double>(n);
  // Pixels are indexes into the whole grid, so `colours` must reach past the largest of them.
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
    // Signed position along the axis, with the mean colour at 0.
    t[k] = (c[0] - m[0]) * (*v)[0] + (c[1] - m[1]) * (*v)[1] + (c[2] - m[2]) * (*v)[2];
  }
  // Sorted as a copy, because plane_gradient needs t[k] to stay paired with pixels[k].
  std::vector<double> sorted = t;
  std::sort(sorted.begin(), sorted.end(), zorl::core::TotalLess{});
  // The ends are taken at 3 and 97 percent, so that a few stray pixels cannot stretch the span:
  // 200 pixels give indexes 6 and 194. The minimum pixel count also keeps both indexes in range.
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
  // t grows from rgb_a to rgb_b, so the direction points from a towards b. An axis of opposite
  // sign would swap the ends and turn the direction with them, leaving the same ramp.
  out.dir = {(*g)[0] / len, (*g)[1] / len};
  return out;
}

namespace {

double distance(Rgb a, Rgb b) { return color::ciede2000(color::cielab(a), color::cielab(b)); }

// None only for an empty list; on equal distances the earlier colour stays.
std::optional<Rgb> nearest_of(Rgb c, std::span<const Rgb> near) {
  std::optional<Rgb> best;
  for (const Rgb& n : near)
    if (!best || zorl::core::total_less(distance(c, n), distance(c, *best))) best = n;
  return best;
}

}  // namespace

Rgb within_art(Rgb end, std::span<const Rgb> near, double tolerance) {
  const std::optional<Rgb> art = nearest_of(end, near);
  if (!art || !(distance(end, *art) > tolerance)) return end;
  const color::Oklab from = color::oklab(end), to = color::oklab(*art);
  const auto at = [&](float f) {
    return color::oklab_to_rgb({from.l + (to.l - from.l) * f, from.a + (to.a - from.a) * f, from.b + (to.b - from.b) * f});
  };
  // The least move that brings the end within the tolerance; the art's colour itself lies
  // within it.
  float lo = 0.0f, hi = 1.0f;
  // Bisects the fraction of the way to the art's colour. `lo` stays outside the tolerance and `hi`
  // within it, so the loop must end by returning `hi`; `lo` could still be too far away.
  for (int round = 0; round < 24; ++round) {
    const float mid = (lo + hi) / 2.0f;
    if (distance(at(mid), *art) > tolerance) lo = mid;
    else hi = mid;
  }
  return at(hi);
}

void add_ramps(std::vector<Region>& regions, const RampInputs& in) {
  // Only the first colour of a gradient group qualifies a region outside photos; a region in a
  // later colour of the group is not examined.
  auto first_of_group = [&](ColourIndex c) {
    for (const auto& g : in.gradients)
      if (!g.empty() && g.front() == c) return true;
    return false;
  };
  const double tolerance = in.photo ? photo_end_tolerance : logo_end_tolerance;
  // The found colours a region's ends may lie near: its gradient's, or every one in a photo.
  auto art_colours = [&](ColourIndex c) {
    std::vector<Rgb> out;
    const auto add = [&](std::size_t k) {
      // With no swatches the list stays empty, and within_art and thread_of then skip their
      // distance checks.
      if (k < in.swatches.size()) out.push_back(in.swatches[k].rgb());
    };
    if (in.photo) {
      for (std::size_t k = 0; k < in.swatches.size(); ++k) add(k);
      return out;
    }
    for (const auto& g : in.gradients)
      if (!g.empty() && g.front() == c)
        for (const ColourIndex k : g) add(k);
    return out;
  };
  // A photo sews its ramps in the threads of its found colours, already the art's. Otherwise
  // a thread no nearer the art's colour than the tolerance gives way to the exact colour.
  auto thread_of = [&](Rgb c, std::span<const Rgb> art) {
    if (in.photo) return nearest_thread(c, in.colour_threads).value_or(chart_named(c));
    design::Thread t = nearest_thread(c, in.thread_list).value_or(chart_named(c));
    // Measures the thread against the art's colour, not against the end it was chosen for: an end
    // already moved to the edge of the tolerance may have a close thread that still lies outside
    // it.
    const std::optional<Rgb> nearest = nearest_of(c, art);
    if (nearest && distance(t.rgb, *nearest) > tolerance) t = chart_named(c);
    return t;
  };
  for (Region& r : regions) {
    if (!in.photo && !first_of_group(r.colour)) continue;
    const auto span = colour_span(r.pixels, in.colours, in.width);
    if (!span) continue;
    const std::vector<Rgb> art = art_colours(r.colour);
    const Rgb a = within_art(span->rgb_a, art, tolerance), b = within_art(span->rgb_b, art, tolerance);
    Ramp ramp{thread_of(a, art), thread_of(b, art), span->dir, a, b};
    // Two ends that settle on the same thread colour would blend nothing, so the region keeps its
    // kind and gets no ramp.
    if (ramp.thread_a.rgb == ramp.thread_b.rgb) continue;
    r.ramp = std::move(ramp);
    // Runs only once a ramp is stored, so wide satins without one stay satin, as does a width of
    // exactly 2.0.
    if (r.kind == RegionKind::Satin && r.width > 2.0) {
      r.kind = RegionKind::Fill;
      r.auto_kind = RegionKind::Fill;
      r.arms = false;
    }
  }
}

}  // namespace tavelo::autodigitize
