// The entry of the artwork analysis: one pass at the requested width. The width is the whole
// artwork's whether or not it turns out to be a patch, so switching Patch on or off never
// changes the scale of what is sewn.
#pragma once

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

// The patch's own width edge to edge in mm: the columns its silhouette spans; 0 without a
// patch verdict.
double patch_width_mm(const Analysis& analysis);

}  // namespace tavelo::autodigitize
