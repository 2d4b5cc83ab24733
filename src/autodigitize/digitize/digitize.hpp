// The digitizer's entry: analysed artwork becomes design objects part by part (fills with
// their outlines, satin columns, dots and runs) in the order of the parts, and the objects
// are added to the caller's design.
#pragma once

#include <optional>
#include <vector>

#include "autodigitize/options/analysis.hpp"
#include "image/image.hpp"
#include "autodigitize/build/made.hpp"
#include "autodigitize/options/options.hpp"
#include "design/design.hpp"
#include "production/palettes.hpp"

namespace tavelo::autodigitize {

// Analysis, then build; none when cancelled. Threads appended before a cancel stay in the
// design, so callers that can cancel work on a copy. `chart` may be null.
std::optional<AutoResult> digitize(const image::RgbaImage& artwork, const AutoOpts& opts,
                                   const production::Palette* chart, design::Design& design, Progress& progress);

// The objects of an analysis added to `design`; none when cancelled (the design's objects
// are then as they were; its threads may have grown). Reports 0.4 to 0.95 per part.
std::optional<AutoResult> build(const Analysis& analysis, const AutoOpts& opts, design::Design& design,
                                Progress& progress);

// The values a build derives from the fabric, the underlap and the working resolution.
BuildValues build_values(const Analysis& analysis, const AutoOpts& opts);

// The fill direction of a part of this colour: the base angle, turned by 60 degrees per
// colour (modulo 180) when the options ask for it.
double fill_angle(const AutoOpts& opts, ColourIndex colour);

// A Tatami fill of the rings in `thread` with the build's spacing, pull and angle.
design::EmbObject fill_object(design::Design& design, std::vector<std::vector<design::Node>> rings, ThreadIndex thread,
                              ColourIndex colour, const AutoOpts& opts, const BuildValues& values);

}  // namespace tavelo::autodigitize
