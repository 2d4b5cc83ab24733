// A working image made straight from a picture, with no resampling, for the tests of the
// analysis stages that read one.
#pragma once

#include <cstddef>

#include "autodigitize/analyze/pass.hpp"

namespace tavelo::autodigitize {

// Opaque where alpha is at least 128, with every pixel's colour.
inline Working working_of(const image::RgbaImage& img) {
  Working wk;
  wk.image = img;
  const std::size_t n = std::size_t{img.width} * img.height;
  wk.opaque.resize(n);
  for (std::size_t i = 0; i < n; ++i) wk.opaque[i] = img.rgba[i * 4 + 3] >= 128;
  wk.colours = pixel_colours(img);
  return wk;
}

}  // namespace tavelo::autodigitize
