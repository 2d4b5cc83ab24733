/*
 * Computes the points, label texts and gap lists behind the measuring marks. measure_text and
 * direction_text both end in degrees_text, so their angles are rounded alike, while gaps_toward
 * builds the gap lists from which shown_gaps picks one. Nothing is kept between calls: the clock
 * and the design come in as arguments.
 */
#include "app/state/canvas/measure_rules.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "ops/units.hpp"
#include "ops/snapping.hpp"

namespace tavelo::app {
namespace canvas {

namespace {
namespace measure_detail {

constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

}  // namespace measure_detail
}  // namespace

// Locked, a line from (0, 0) to (10, 3) lies at 16.7°, snaps to 15° and ends near (10.08, 2.70),
// its length of 10.44 unchanged.
geom::Pt measure_end(geom::Pt start, geom::Pt end, bool lock) {
  if (!lock) return end;
  const geom::Pt d = end - start;
  const double length = d.len();
  // A line of no length has no direction to snap.
  if (!(length > 0.0)) return end;
  const double step = 15.0 / measure_detail::degrees_per_radian;
  const double a = std::round(std::atan2(d.y, d.x) / step) * step;
  return {start.x + std::cos(a) * length, start.y + std::sin(a) * length};
}

std::string degrees_text(double degrees) {
  double whole = std::round(degrees);
  // A NaN or infinite angle also reads as 0°.
  if (whole == 0.0 || !std::isfinite(whole)) whole = 0.0;  // no "-0°" for a line a hair above level
  return fmt::format("{:.0f}\u00B0", whole);
}

// From (0, 0) to (3, 4) the angle is -53°, with a length of 5, 3 across and 4 down.
std::string measure_text(production::Units units, geom::Pt a, geom::Pt b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // The design's y grows downwards; the angle a person reads grows upwards.
  const double angle = std::atan2(-dy, dx) * measure_detail::degrees_per_radian;
  return fmt::format("{} at {}\n{} across, {} down", production::fmt(units, std::hypot(dx, dy)), degrees_text(angle),
                     production::fmt(units, std::fabs(dx)), production::fmt(units, std::fabs(dy)));
}

// Here y is not flipped: a drag from (0, 0) to (1, 1) reads 45°, where measure_text would give
// -45°.
std::optional<std::string> direction_text(geom::Pt start, geom::Pt now) {
  const geom::Pt d = now - start;
  if (!(d.len() > 0.01)) return std::nullopt;
  return degrees_text(std::atan2(d.y, d.x) * measure_detail::degrees_per_radian);
}

std::string gap_text(production::Units units, const ops::arrange::Gap& gap) {
  const std::string distance = production::fmt(units, gap.size);
  return gap.equal ? "= " + distance : distance;
}

std::vector<ops::arrange::Gap> gaps_toward(const design::Design& design, std::span<const ObjectId> selection,
                                           std::optional<ObjectId> hit) {
  const geom::BBox box = ops::unit_bbox(design, selection);
  if (box.is_empty()) return {};
  // A selected object under the pointer does not count as a neighbour, so the gaps then run to the
  // hoop.
  const bool neighbour = hit && std::find(selection.begin(), selection.end(), *hit) == selection.end();
  std::vector<ops::Unit> units;
  if (neighbour) units = ops::units(design, design.unit_of(*hit));
  std::vector<ops::arrange::Gap> out;
  for (const ops::arrange::Gap& g : ops::arrange::gaps(box, units, design.hoop)) {
    // With an object under the pointer only the gaps to it count, not those past it to the hoop.
    if (neighbour && !g.to) continue;
    out.push_back(g);
  }
  return out;
}

// The result is a view into one of the two lists, which must outlive it. At `until` itself a
// finished move's gaps are no longer shown.
std::span<const ops::arrange::Gap> shown_gaps(std::span<const ops::arrange::Gap> move_gaps, double until, double now,
                                              bool moving, std::span<const ops::arrange::Gap> hover_gaps) {
  if (!move_gaps.empty() && (moving || now < until)) return move_gaps;
  return hover_gaps;
}

}  // namespace canvas
}  // namespace tavelo::app
