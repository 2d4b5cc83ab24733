// The entry of the artwork analysis: one pass at the requested width, and for a patch a
// second pass at the width that makes the patch itself come out at the requested size.
#pragma once

#include <optional>

#include "autodigitize/analysis/analysis.hpp"
#include "autodigitize/image/image.hpp"
#include "autodigitize/options/options.hpp"
#include "production/palettes.hpp"

namespace tavelo::autodigitize {

// None when the progress callback cancelled. `chart` may be null (no thread chart).
std::optional<Analysis> analyze(const image::RgbaImage& artwork, const AutoOpts& opts,
                                const production::Palette* chart, Progress& progress);

// One pass at opts.width_mm.
std::optional<Analysis> analyze_at(const image::RgbaImage& artwork, const AutoOpts& opts,
                                   const production::Palette* chart, Progress& progress);

}  // namespace tavelo::autodigitize
