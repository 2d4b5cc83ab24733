// Running stitches for line work: thin parts along their centre lines, wide ones along
// their outlines, a satin dot when no centre line is long enough; and the outlines of the
// filled shapes in the darkest sewn thread.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "autodigitize/options/analysis.hpp"
#include "autodigitize/build/made.hpp"
#include "raster/raster.hpp"
#include "strokes/strokes.hpp"
#include "design/design.hpp"

namespace tavelo::autodigitize {

// The objects of one Run part (run layer, the region's index) appended to `made`.
// `width` and `centre` are the region's measures in mm.
void run_part(const raster::Mask& mask, const raster::PixelFrame& frame, const strokes::TraceOpts& trace,
              double width, geom::Pt centre, std::size_t region, ThreadIndex thread, design::Design& design,
              std::vector<Made>& made);

// The sewn colour whose found colour is darkest (smallest Oklab lightness, the first of
// equals); none when no colour is sewn.
std::optional<ColourIndex> darkest_colour(const Analysis& analysis, const std::vector<ColourIndex>& sewn);

// Every ring of every fill-layer area made so far as a closed run in `thread`, appended
// with no region.
void outline_fills(ThreadIndex thread, design::Design& design, std::vector<Made>& made);

}  // namespace tavelo::autodigitize
