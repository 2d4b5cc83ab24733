// Analyses drawn as rows of letters, for the tests of the digitizer's stages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "autodigitize/options/analysis.hpp"
#include "raster/raster.hpp"

namespace test_support {

// Labels from rows of letters ('a' colour 0, 'b' colour 1, ...; '.' none), each letter
// `k` × `k` pixels, and one region per 4-connected run with its area in mm² at the
// analysis's `mm_per_px`. Swatches, threads and kinds are the caller's.
inline tavelo::autodigitize::Analysis analysis_from_rows(const std::vector<std::string>& rows, std::size_t k = 1,
                                                         double mm_per_px = 1.0) {
  namespace raster = tavelo::raster;
  tavelo::autodigitize::Analysis a;
  a.mm_per_px = mm_per_px;
  const std::size_t w = rows[0].size() * k, h = rows.size() * k;
  a.labels = tavelo::raster::LabelGrid(w, h, tavelo::raster::kNoLabel);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      if (const char c = rows[y / k][x / k]; c != '.') a.labels.set(x, y, static_cast<std::uint16_t>(c - 'a'));
  for (const auto& pixels : tavelo::raster::components(a.labels, false).regions) {
    tavelo::autodigitize::Region r;
    r.pixels = pixels;
    r.colour = a.labels[pixels[0]];
    r.area = static_cast<double>(pixels.size()) * mm_per_px * mm_per_px;
    a.regions.push_back(r);
  }
  return a;
}

// A white background (a) round a black letter (b) with a white counter (a).
inline const std::vector<std::string> counter_rows = {
    "aaaaaaa", "abbbbba", "abaaaba", "abaaaba", "abbbbba", "aaaaaaa",
};

}  // namespace test_support
