// Edge settling: pixels of edges and seams whose colour is flat nowhere within two pixels
// take the nearest of the flat colours around them, so anti-aliased seams do not become
// slivers of a third colour.
#pragma once

#include <span>

#include "color/color.hpp"
#include "raster/raster.hpp"

namespace tavelo::autodigitize {

// Rewrites `labels` in place. `flat` marks the flat pixels, `colours` holds every pixel's
// own (unsoftened) Oklab colour and `centres` every found colour's centre by label. All
// decisions read the labels as they were on entry, so the visiting order does not matter.
void settle_edges(raster::LabelGrid& labels, const raster::Mask& flat, std::span<const color::Oklab> colours,
                  std::span<const color::Oklab> centres);

}  // namespace tavelo::autodigitize
