/*
 * Works out the ticks of one ruler from a camera and a unit. `spacing` picks a label step and a
 * tick step for the zoom; `ticks_counting` walks the multiples of the tick step in view and marks
 * those that also fall on the label step. Steps are stored in the unit but leave `spacing` in
 * world units, so each tick's value is divided by `mm` again.
 */
#include "zorl/canvas/rulers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include <fmt/format.h>
#include <limits>

namespace zorl::canvas::rulers {

namespace {
namespace rulers_detail {

// The first step that spans at least `points` on screen, in world units; none when no
// step does.
std::optional<double> first_reaching(const RulerUnit& unit, double zoom, double points) {
  // Relies on the steps being sorted smallest first. For millimetres at zoom 4, 60 points gives 20
  // (80 on screen) and 7 points gives 2 (8 on screen).
  for (const double s : unit.steps) {
    if (s * unit.mm * zoom >= points) return s * unit.mm;
  }
  return std::nullopt;
}

// ceil(v) as a whole number, held at the ends of the 64-bit range.
double saturating_ceil(double v) {
  constexpr double lo = static_cast<double>(std::numeric_limits<std::int64_t>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  return std::clamp(std::ceil(v), lo, hi);
}

}  // namespace rulers_detail
}  // namespace

std::string RulerUnit::label(double value) {
  if (!std::isfinite(value)) return "0";
  if (std::fabs(value) < 1e-9) value = 0;
  const double whole = std::round(value);
  if (std::fabs(value - whole) <= 1e-6) {
    // +0.0 so that a value just below zero does not read "-0".
    return fmt::format("{:.0f}", whole + 0.0);
  }
  // 2.5 is written "2.500" and cut to "2.5"; the point stops the loop, so zeros of the whole part
  // stay.
  std::string text = fmt::format("{:.3f}", value);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

RulerUnit RulerUnit::millimetres() {
  return {{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000}, "mm", 1.0};
}

RulerUnit RulerUnit::inches() { return {{0.125, 0.25, 0.5, 1, 2, 5, 10, 20, 50, 100}, "in", 25.4}; }

Spacing spacing(const RulerUnit& unit, double zoom) {
  double label = 1;
  if (!unit.steps.empty()) {
    label = rulers_detail::first_reaching(unit, zoom, min_label_points).value_or(unit.steps.back() * unit.mm);
  }
  // When no step is wide enough, labels take the largest step and ticks take the label spacing.
  const double tick = unit.steps.empty() ? label
                                         : rulers_detail::first_reaching(unit, zoom, min_tick_points).value_or(label);
  return {label, tick};
}

std::vector<Tick> ticks_counting(const Camera2d& camera, const Box& screen, bool vertical, double lo, double hi,
                                 Point origin, const RulerUnit& unit, bool reverse) {
  std::vector<Tick> ticks;
  const Spacing sp = spacing(unit, camera.zoom);
  const double L = sp.label;
  const double T = sp.tick;
  if (!(T > 0) || !std::isfinite(T) || !(L > 0) || !std::isfinite(L)) return ticks;

  const auto along = [&](double coordinate) {
    const Point w = vertical ? camera.screen_to_world(screen, 0, coordinate) : camera.screen_to_world(screen, coordinate, 0);
    const double v = (vertical ? w.y - origin.y : w.x - origin.x);
    return reverse ? -v : v;
  };
  const double a = along(lo);
  const double b = along(hi);
  if (!std::isfinite(a) || !std::isfinite(b)) return ticks;
  // `reverse` or a flipped y axis can make `a` the larger end.
  const double first = std::min(a, b);
  const double last = std::max(a, b);

  // For x from 0 to 400 at zoom 4 about the origin, the range is -50 to 50 and T is 2, so k0 is
  // -25 and 51 ticks follow.
  const double k0 = rulers_detail::saturating_ceil(first / T);
  const double tolerance = std::max(L, 1.0) * 1e-6;
  for (std::size_t i = 0; i < max_ticks; ++i) {
    const double e = (k0 + static_cast<double>(i)) * T;
    if (!(e <= last)) break;
    const double world = reverse ? -e : e;
    const Point at = vertical ? camera.world_to_screen(screen, origin.x, origin.y + world)
                              : camera.world_to_screen(screen, origin.x + world, origin.y);
    // With L = 20, e = 8 has its nearest multiple at 0, 8 away, and stays a plain tick.
    const double nearest = std::round(e / L) * L;
    ticks.push_back({vertical ? at.y : at.x, e / unit.mm, std::fabs(e - nearest) <= tolerance});
  }
  // Values rise through the loop, but positions can fall, as they do with `reverse` alone.
  std::sort(ticks.begin(), ticks.end(),
            [](const Tick& l, const Tick& r) { return std::strong_order(l.pos, r.pos) < 0; });
  return ticks;
}

}  // namespace zorl::canvas::rulers
