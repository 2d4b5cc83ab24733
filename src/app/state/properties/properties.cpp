/*
 * Finds which settings differ across a selection's records, sums those flags up in one answer, and
 * writes lengths for the card summaries.
 */
#include "app/state/properties/properties.hpp"

#include <cmath>
#include <cstddef>

#include <fmt/format.h>

namespace tavelo::app {
namespace properties {

namespace {

// Beyond 1e-9 apart; a comparison with a NaN is never a difference.
bool differ(double a, double b) { return std::abs(a - b) > 1e-9; }

}  // namespace

// Only neighbours are compared, so a NaN hides a difference across it: spacings 2.0, NaN, 3.0 set
// no flag.
Mixed Mixed::of(std::span<const Params> params) {
  Mixed m;
  // Starting at 1 keeps i - 1 valid and skips the loop for an empty span.
  for (std::size_t i = 1; i < params.size(); ++i) {
    const Params& a = params[i - 1];
    const Params& b = params[i];
    m.spacing = m.spacing || differ(a.spacing, b.spacing);
    m.angle = m.angle || differ(a.angle, b.angle);
    m.stitch_len = m.stitch_len || differ(a.stitch_len, b.stitch_len);
    m.width = m.width || differ(a.width, b.width);
    m.pull_comp = m.pull_comp || differ(a.pull_comp, b.pull_comp);
    m.pull_pct = m.pull_pct || differ(a.pull_pct, b.pull_pct);
    m.overlap = m.overlap || differ(a.overlap, b.overlap);
    m.max_len = m.max_len || differ(a.max_len, b.max_len);
    m.min_len = m.min_len || differ(a.min_len, b.min_len);
    m.motif_scale = m.motif_scale || differ(a.motif_scale, b.motif_scale);
    m.corner = m.corner || a.corner != b.corner;
    m.motif = m.motif || a.motif != b.motif;
  }
  return m;
}

// A flag added to Mixed has to join this list too, or a difference in it alone goes unreported.
bool Mixed::any() const {
  return spacing || angle || stitch_len || width || pull_comp || pull_pct || overlap || max_len || min_len ||
         motif_scale || corner || motif;
}

std::string length_text(double mm, bool inches) {
  return inches ? fmt::format("{:.2f} in", mm / 25.4) : fmt::format("{:.1f} mm", mm);
}

}  // namespace properties
}  // namespace tavelo::app
