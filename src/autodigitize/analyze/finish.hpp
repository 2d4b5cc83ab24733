// The rest of an analysis pass once every pixel has its label: the person's drops and the
// background, edge settling, lifted words, speck merging, gradients, the patch verdict,
// threads, the parts with their kinds, gradient ramps and the notes.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "autodigitize/options/analysis.hpp"
#include "autodigitize/analyze/labels.hpp"
#include "autodigitize/analyze/palette.hpp"
#include "autodigitize/analyze/pass.hpp"
#include "autodigitize/options/options.hpp"
#include "production/palettes.hpp"

namespace tavelo::autodigitize {

// The found colours the person dropped, in the order of the drops; a found colour is
// dropped when the nearest one to a drop lies less than 10 CIEDE2000 units from it.
std::vector<ColourIndex> drop_list(std::span<const Swatch> swatches, const AutoOpts& opts);

// Runs the stages after the pixel labels, reporting 0.3, the parts' progress and 0.4; none
// when the callback cancelled.
std::optional<Analysis> finish_pass(Working working, FoundColours found, PixelLabels labelled, const AutoOpts& opts,
                                    const production::Palette* chart, Progress& progress);

}  // namespace tavelo::autodigitize
