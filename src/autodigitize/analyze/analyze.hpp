// The entry of the artwork analysis: one pass at the requested width, and for a patch a
// second pass at the width that makes the patch itself come out at the requested size.
#pragma once

#include <functional>
#include <optional>

#include "autodigitize/options/analysis.hpp"
#include "image/image.hpp"
#include "autodigitize/options/options.hpp"
#include "production/palettes.hpp"

namespace tavelo::autodigitize {

// None when the progress callback cancelled. `chart` may be null (no thread chart).
std::optional<Analysis> analyze(const image::RgbaImage& artwork, const AutoOpts& opts,
                                const production::Palette* chart, Progress& progress);

// One pass at opts.width_mm.
std::optional<Analysis> analyze_at(const image::RgbaImage& artwork, const AutoOpts& opts,
                                   const production::Palette* chart, Progress& progress);

// The width of a second pass for a patch whose silhouette (the columns its `inside` spans,
// times mm_per_px) differs from width_mm by more than 0.02 mm: width_mm² / measured. None
// without a patch verdict or when the width already fits.
std::optional<double> patch_pass_width(const Analysis& first, double width_mm);

// analyze over any pass: the first at opts, at most one more at the patch's corrected width.
std::optional<Analysis> analyze_with(const std::function<std::optional<Analysis>(const AutoOpts&)>& pass,
                                     const AutoOpts& opts);

}  // namespace tavelo::autodigitize
