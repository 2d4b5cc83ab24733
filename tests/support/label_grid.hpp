// Drawing label grids and masks for the tests of the artwork analysis stages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "raster/raster.hpp"

namespace test_support {

// Sets the half-open box [x0, x1) × [y0, y1) to `label`.
inline void fill(tavelo::raster::LabelGrid& g, std::size_t x0, std::size_t y0, std::size_t x1,
                 std::size_t y1, std::uint16_t label) {
  for (std::size_t y = y0; y < y1; ++y)
    for (std::size_t x = x0; x < x1; ++x) g.set(x, y, label);
}

// A mask set where `f(x, y)` holds, x and y the pixel's column and row.
inline tavelo::raster::Mask mask_of(std::size_t w, std::size_t h,
                                                  const std::function<bool(double, double)>& f) {
  tavelo::raster::Mask m(w, h);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) m.set(x, y, f(static_cast<double>(x), static_cast<double>(y)));
  return m;
}

inline std::size_t count_of(const tavelo::raster::LabelGrid& g, std::uint16_t label) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < g.size(); ++i) n += g[i] == label;
  return n;
}

}  // namespace test_support
