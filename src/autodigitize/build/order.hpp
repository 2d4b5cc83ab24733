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
  std::map<std::size_t, std::vector<std::size_t>> covers;  // covered part -> the parts over it, ascending
};

// How much more of a circle round the corners where two parts meet a third colour the part
// on top holds on average, in degrees: a straight edge holds 180, a square corner 90.
inline constexpr double cover_turn_deg = 40.0;

// A part whose area is more than this many times the square of its width (a stroke this
// many times longer than wide, or a network of such strokes) is line work: it is drawn
// over what it meets and is never taken to lie under another part. Sewn first, a network
// of lines would leave the part it is judged under to be sewn round all of them.
inline constexpr double line_work_length = 100.0;

// A part lying over another: the part under it is sewn first and only where it shows.
struct Cover {
  std::size_t under = 0;
  std::size_t over = 0;
  friend bool operator==(const Cover&, const Cover&) = default;
};

// The touching parts of which one lies over the other, judged where their common edge
// meets a third colour, one neither of the two shows: there the outline of the part on top
// runs straight on while the part under it turns a corner or tapers to a point, as a drop
// shadow does at the ends of the crescent that shows. Corners that disagree judge nothing,
// and line work lies under nothing. Pairs are listed by their smaller index, then the
// larger.
std::vector<Cover> covered_parts(const Analysis& analysis, const PositionGrid& owners);

// Per pixel the index of the region listing it, -1 for none.
PositionGrid owner_grid(const Analysis& analysis);
// Per region the ascending distinct owners of the 4-neighbours of its pixels that differ
// from it, kOutside for the image edge and unowned pixels.
std::vector<std::vector<std::uint32_t>> neighbour_sets(const PositionGrid& owners, std::size_t region_count);

// The parts in sewing order; a part under another comes before it (unless that would go
// round in a circle), the rest keep the order of layer and size.
RegionOrder region_order(const Analysis& analysis);

// The part's cropped mask as it is sewn among the parts lying over or under it: grown by
// `underlap_px` into the parts over it, which are sewn after it, and held back by `pull_px`
// from the parts under it, which its pull compensation would otherwise spread over.
raster::Mask layered_mask(const Analysis& analysis, const RegionOrder& order, std::size_t region,
                          const raster::Crop& crop, float underlap_px, float pull_px);

// Per pixel of a crop of size width x height at (x0, y0): whether an ordered part placed
// after position i has it.
raster::Mask later_mask(const PositionGrid& positions, std::size_t width, std::size_t height, std::size_t x0,
                        std::size_t y0, std::size_t i);

// Every object made for a part over another lists the objects made for the part under it
// among those it covers, so the sewing order keeps the part under it first even where the
// two only overlap by the underlap.
void tie_covers(const RegionOrder& order, const Analysis& analysis, std::vector<Made>& made);

// Stable sort by the position of the object's region (none last), then by layer.
void sort_made(std::vector<Made>& made, const std::vector<Entry>& entries);

}  // namespace tavelo::autodigitize
