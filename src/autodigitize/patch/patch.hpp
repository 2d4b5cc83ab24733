// Whether a label grid has the shape of an embroidered patch: one colour running round the
// outside as a band of even width and one colour filling most of what it encloses. The
// answer is a verdict or the reason, a lower-case fragment without a final stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "raster/raster.hpp"

namespace tavelo::autodigitize::patch {

struct PatchFound {
  std::vector<std::uint32_t> band;  // ascending cell indices of the outer band
  raster::Mask inside;              // artwork plus the holes it encloses
  std::uint16_t border = 0;         // label of the band
  std::uint16_t fill = 0;           // label filling the inside; never border
  double width_px = 0.0;            // median band width in cells

  friend bool operator==(const PatchFound&, const PatchFound&) = default;
};

// The verdict, or why the labels are not a patch.
std::expected<PatchFound, std::string> patch_like(const raster::LabelGrid& labels);

// The true cells of mask reachable from a true border cell through 4-neighbours.
raster::Mask flood_from_edge(const raster::Mask& mask);

// Cell i lies on the grid's border or has a true 4-neighbour in grid.
bool touches(const raster::Mask& grid, std::size_t i);

}  // namespace tavelo::autodigitize::patch
