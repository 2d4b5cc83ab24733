// The colour sample of the working image and the found colours it gives: flat pixels,
// clustering, merges, colours the clustering missed, the requested count, the person's
// merges and the final order (most frequent first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "autodigitize/options/analysis.hpp"
#include "autodigitize/analyze/pass.hpp"
#include "color/color.hpp"
#include "autodigitize/options/options.hpp"
#include "raster/raster.hpp"
#include "base/rgb.hpp"

namespace tavelo::autodigitize {

struct FoundColours {
  std::vector<Swatch> swatches;    // the palette; a position is a colour index
  std::uint64_t colours_found = 0; // before the requested count and the person's merges
  raster::Mask flat;               // pixels whose eight neighbours all look the same
  // Photos only: the areas of one exact colour (drawn art), each colour its own swatch.
  raster::Mask flat_areas;
  std::vector<color::Oklab> flat_colours;
};

// Areas drawn in one flat colour: 4-connected opaque pixels of exactly one R, G, B, kept
// when an area has at least `min_pixels` and meets its neighbours by visible steps (not a
// band of a gradient, whose steps to the next band are at least half too small to see); the mask of their pixels and one swatch per
// colour (its pixel count), in the order first met.
struct FlatAreas {
  raster::Mask mask;
  std::vector<Swatch> swatches;
};
FlatAreas flat_areas(const Working& working, std::size_t min_pixels);

// The smallest flat area a photo keeps as drawn art: 4 mm², and never under 64 pixels.
std::size_t min_flat_area_pixels(double px_per_mm);

// Opaque pixels off the border whose eight neighbours are opaque and within 0.03 (Oklab).
raster::Mask flat_pixels(const Working& working);

// The colours of the sample; empty when no pixel is opaque.
std::vector<color::Oklab> colour_sample(const Working& working, const raster::Mask& flat);

// The found colours; none when no pixel is opaque.
std::optional<FoundColours> find_colours(const Working& working, const AutoOpts& opts);

// The analysis of artwork with no opaque pixel: nothing sewn, one note.
Analysis empty_analysis(const Working& working);

// The swatch whose 8-bit colour is nearest to rgb by CIEDE2000, the first of equal ones.
std::optional<std::size_t> nearest_swatch(std::span<const Swatch> swatches, Rgb rgb);

}  // namespace tavelo::autodigitize
