// Speck merging: a patch of one colour smaller than the speck size takes the colour it
// borders most, small enclosed holes are filled the same way, and tiny islands alone in
// transparency are removed.
#pragma once

#include <cstdint>

#include "raster/raster.hpp"

namespace tavelo::autodigitize {

// Pixel counts below which a patch is a speck (speck_area mm²) and an island in
// transparency is removed (0.2 mm²), at `px_per_mm`; NaN or negative areas give 0.
std::uint64_t speck_px(double speck_area, double px_per_mm);
std::uint64_t tiny_px(double px_per_mm);

// Rewrites `labels` in up to three passes and answers how many regions (components with
// the unlabelled ones) went away.
std::uint64_t merge_specks(raster::LabelGrid& labels, double speck_area, double px_per_mm);

}  // namespace tavelo::autodigitize
