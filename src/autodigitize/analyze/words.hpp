// Lifted words: a word the person wants as editable lettering is taken out of the label
// grid. The colour around the word becomes the colour of its letters and of the small
// specks among them, so later stages find no letters there; the letters' colour is kept
// to sew the lettering in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "raster/raster.hpp"
#include "geom/geom.hpp"

namespace tavelo::autodigitize {

// Where the label grid lies in the design: the top-left corner of pixel (0, 0) and the
// size of one pixel, in millimetres.
struct Placement {
  geom::Pt origin;
  double mm_per_px = 1.0;
};

// Lifts the word whose box has these corners (design mm, in the text finder's order
// top-left, top-right, bottom-right, bottom-left) and answers its letters' colour; nothing
// (and the grid unchanged) when the word lies off the grid, has nothing around it or holds
// only the colour around it.
std::optional<std::uint16_t> lift_text(raster::LabelGrid& labels, const Placement& placement,
                                       const std::array<geom::Pt, 4>& corners);

}  // namespace tavelo::autodigitize
