// Pixel labels: every opaque pixel gets the index of its nearest found colour (photos are
// softened first), then thin anti-aliasing fringes between two colours are dissolved into
// the two colours they separate.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "autodigitize/analyze/pass.hpp"
#include "color/color.hpp"
#include "raster/raster.hpp"

namespace tavelo::autodigitize {

// Move-only: `colours` views either `softened` or the working colours of the pass, so a
// copy would view the original's buffer. Moving (this record or the Working) keeps it valid.
struct PixelLabels {
  raster::LabelGrid labels;              // colour index per pixel, raster::kNoLabel when not opaque
  std::vector<color::Oklab> softened;    // photos only: the softened colours
  std::span<const color::Oklab> colours; // the labelling colours: softened, or the working ones

  PixelLabels() = default;
  PixelLabels(PixelLabels&&) = default;
  PixelLabels& operator=(PixelLabels&&) = default;
  PixelLabels(const PixelLabels&) = delete;
  PixelLabels& operator=(const PixelLabels&) = delete;
};

// Half a millimetre in pixels, at least 1.
std::size_t soften_radius(double px_per_mm);

// Four passes of a box mean (horizontal, vertical, horizontal, vertical) of 2r + 1 pixels,
// the window shrinking at the image edges.
std::vector<color::Oklab> soften(std::span<const color::Oklab> colours, std::size_t width, std::size_t height,
                                 std::size_t radius);

// Whether no pixel of component `id` lies farther than 1.6 from the nearest pixel outside it.
bool is_thin(const raster::Components& components, std::size_t id);

// Relabels the thin components whose mean colour lies between two neighbouring colours.
void dissolve_blends(raster::LabelGrid& labels, const raster::Components& components,
                     std::span<const color::Oklab> colours, std::span<const color::Swatch> palette);

// Softening (photos), labelling and the fringe pass. For logos and line art the labelling
// colours are the working colours themselves, viewed, not copied: the Working must outlive
// the result (moving it is fine).
// In a photo the pixels of `drawn` (areas of one flat colour) keep their own colours, not
// softened, so drawn art keeps its edges.
PixelLabels label_pixels(const Working& working, std::span<const color::Swatch> palette,
                         const raster::Mask* drawn = nullptr);

}  // namespace tavelo::autodigitize
