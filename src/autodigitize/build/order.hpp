// The order in which the parts of analysed artwork are made and stacked (fills, then
// satins, then runs, larger parts first), the see-through parts sewn with a larger part of
// their colour, and the grid of order positions that tells each part which neighbours come
// after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "autodigitize/options/analysis.hpp"
#include "autodigitize/build/made.hpp"
#include "raster/raster.hpp"

namespace tavelo::autodigitize {

// Beyond the image edge, or a pixel of no region.
inline constexpr std::uint32_t kOutside = 4294967295u;

using PositionGrid = raster::Grid<std::int32_t>;  // -1: no ordered part

struct Entry {
  Layer layer = Layer::Fill;
  std::size_t region = 0;
  friend bool operator==(const Entry&, const Entry&) = default;
};

struct RegionOrder {
  std::map<std::size_t, std::size_t> see_through;           // part -> host
  std::map<std::size_t, std::vector<std::size_t>> hosts;    // host -> its parts, ascending
  std::vector<Entry> entries;
  PositionGrid positions;
};

// Per pixel the index of the region listing it, -1 for none.
PositionGrid owner_grid(const Analysis& analysis);
// Per region the ascending distinct owners of the 4-neighbours of its pixels that differ
// from it, kOutside for the image edge and unowned pixels.
std::vector<std::vector<std::uint32_t>> neighbour_sets(const PositionGrid& owners, std::size_t region_count);

RegionOrder region_order(const Analysis& analysis);

// Per pixel of a crop of size width x height at (x0, y0): whether an ordered part placed
// after position i has it.
raster::Mask later_mask(const PositionGrid& positions, std::size_t width, std::size_t height, std::size_t x0,
                        std::size_t y0, std::size_t i);

// Stable sort by the position of the object's region (none last), then by layer.
void sort_made(std::vector<Made>& made, const std::vector<Entry>& entries);

}  // namespace tavelo::autodigitize
