// Drawing label grids for the tests of the artwork analysis stages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "autodigitize/raster/raster.hpp"

namespace test_support {

// Sets the half-open box [x0, x1) × [y0, y1) to `label`.
inline void fill(tavelo::autodigitize::raster::LabelGrid& g, std::size_t x0, std::size_t y0, std::size_t x1,
                 std::size_t y1, std::uint16_t label) {
  for (std::size_t y = y0; y < y1; ++y)
    for (std::size_t x = x0; x < x1; ++x) g.set(x, y, label);
}

inline std::size_t count_of(const tavelo::autodigitize::raster::LabelGrid& g, std::uint16_t label) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < g.size(); ++i) n += g[i] == label;
  return n;
}

}  // namespace test_support
