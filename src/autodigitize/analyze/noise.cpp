/*
 * Measures how much neighbouring pixels differ and, when the artwork is noisy, filters it.
 * remove_noise asks noise_level for a low percentile of the local contrast and, above noise_limit,
 * swaps in the median3 image and derives the pixel colours from it again.
 */
#include "autodigitize/analyze/noise.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize {

namespace {
float distance(color::Oklab p, color::Oklab q) {
  const float dl = p.l - q.l;
  const float da = p.a - q.a;
  const float db = p.b - q.b;
  return std::sqrt(dl * dl + da * da + db * db);
}
}  // namespace

std::optional<float> noise_level(const Working& wk) {
  const std::size_t w = wk.width();
  const std::size_t h = wk.height();
  if (w < 3 || h < 3) return std::nullopt;
  std::vector<float> contrast;
  // Starting at 1 and stopping before the last row and column keeps all four neighbours inside the
  // image.
  for (std::size_t y = 1; y + 1 < h; y += 3) {
    for (std::size_t x = 1; x + 1 < w; x += 3) {
      const std::size_t i = y * w + x;
      if (!wk.opaque[i]) continue;
      const color::Oklab c = wk.colours[i];
      float m = distance(c, wk.colours[i - 1]);
      m = std::max(m, distance(c, wk.colours[i + 1]));
      m = std::max(m, distance(c, wk.colours[i - w]));
      m = std::max(m, distance(c, wk.colours[i + w]));
      contrast.push_back(m);
    }
  }
  if (contrast.empty()) return std::nullopt;
  std::sort(contrast.begin(), contrast.end(), zorl::core::TotalLess{});
  // Ten samples give index 4, the fifth smallest. Taking a value below the median lets drawn edges
  // fill over half the samples without making clean artwork look noisy.
  return contrast[2 * contrast.size() / 5];
}

image::RgbaImage median3(const image::RgbaImage& src) {
  image::RgbaImage out = src;
  const std::size_t w = src.width;
  const std::size_t h = src.height;
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      for (std::size_t ch = 0; ch < 3; ++ch) {
        // Insertion into a small sorted array; the fifth of nine is the median.
        std::array<std::uint8_t, 9> v{};
        std::size_t n = 0;
        for (std::size_t dy = 0; dy < 3; ++dy) {
          // Adding before subtracting avoids unsigned wrap: y = 0 with dy = 0 gives row 0,
          // repeating the edge.
          const std::size_t yy = std::min(h - 1, (y + dy) > 0 ? y + dy - 1 : 0);
          for (std::size_t dx = 0; dx < 3; ++dx) {
            const std::size_t xx = std::min(w - 1, (x + dx) > 0 ? x + dx - 1 : 0);
            const std::uint8_t b = src.rgba[(yy * w + xx) * 4 + ch];
            std::size_t k = n++;
            while (k > 0 && v[k - 1] > b) {
              v[k] = v[k - 1];
              --k;
            }
            v[k] = b;
          }
        }
        out.rgba[(y * w + x) * 4 + ch] = v[4];
      }
    }
  }
  return out;
}

bool remove_noise(Working& wk) {
  const auto level = noise_level(wk);
  if (!level || !(*level > noise_limit)) return false;
  wk.image = median3(wk.image);
  // The colours must follow the filtered pixels, or later stages would still see the noise;
  // opacity stays valid because median3 keeps alpha.
  wk.colours = pixel_colours(wk.image);
  return true;
}

}  // namespace tavelo::autodigitize
