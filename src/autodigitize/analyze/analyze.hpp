// The entry of the artwork analysis. The requested width is the width of what is sewn: when
// paper, transparency or dropped colours lie round the art, a second pass runs at the width
// that makes the sewn part come out at the requested size. A patch's width is its
// silhouette's, which the sewn border spans, so switching Patch on or off keeps the scale.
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
std::optional<Analysis> analyze(const Artwork& artwork, const AutoOpts& opts, const production::Palette* chart,
                                Progress& progress);

// One pass with the whole artwork at opts.width_mm.
std::optional<Analysis> analyze_at(const image::RgbaImage& artwork, const AutoOpts& opts,
                                   const production::Palette* chart, Progress& progress);
std::optional<Analysis> analyze_at(const Artwork& artwork, const AutoOpts& opts, const production::Palette* chart,
                                   Progress& progress);

// The patch's own width edge to edge in mm: the columns its silhouette spans; 0 without a
// patch verdict.
double patch_width_mm(const Analysis& analysis);

// The width edge to edge in mm of what the analysis sews: the patch's silhouette, or the
// columns spanned by the parts sewn; 0 when nothing is.
double sewn_width_mm(const Analysis& analysis);

// How wide the whole artwork lies on the fabric in mm in this analysis, margins and all:
// the working image's width, whose middle lies on the options' centre. After a corrected
// second pass it is wider than the width asked by what lies round the sewn part.
double artwork_width_mm(const Analysis& analysis);

}  // namespace tavelo::autodigitize
