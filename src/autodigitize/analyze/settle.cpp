/*
 * Relabels pixels that are not flat and have no flat pixel of their own label in the 5 by 5 window
 * around them, choosing among the flat labels there the one whose centre is nearest in Oklab.
 * Choices read a copy of the grid taken on entry, while results go into the grid itself.
 */
#include "autodigitize/analyze/settle.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tavelo::autodigitize {

using raster::kNoLabel;

void settle_edges(raster::LabelGrid& labels, const raster::Mask& flat, std::span<const color::Oklab> colours,
                  std::span<const color::Oklab> centres) {
  const raster::LabelGrid before = labels;
  const std::size_t w = labels.width, h = labels.height;
  if (flat.size() != labels.size() || colours.size() != labels.size()) return;
  // One slot for each cell of the window, so the distinct labels always fit. Only the first n
  // entries count, which is why it is not cleared between pixels.
  std::array<std::uint16_t, 25> found{};
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t p = y * w + x;
      const std::uint16_t own = before[p];
      if (own == kNoLabel || flat[p]) continue;
      std::size_t n = 0;
      bool has_own = false;
      // Clamped before subtracting, since the unsigned coordinates would wrap near the top and
      // left borders.
      const std::size_t y0 = y >= 2 ? y - 2 : 0, y1 = std::min(h, y + 3);
      const std::size_t x0 = x >= 2 ? x - 2 : 0, x1 = std::min(w, x + 3);
      for (std::size_t qy = y0; qy < y1; ++qy)
        for (std::size_t qx = x0; qx < x1; ++qx) {
          const std::size_t q = qy * w + qx;
          const std::uint16_t l = before[q];
          if (!flat[q] || l == kNoLabel) continue;
          bool seen = false;
          for (std::size_t k = 0; k < n; ++k) seen = seen || found[k] == l;
          if (seen) continue;
          found[n++] = l;
          has_own = has_own || l == own;
        }
      if (n == 0 || has_own) continue;
      const color::Oklab c = colours[p];
      float best = std::numeric_limits<float>::infinity();
      std::uint16_t pick = own;
      for (std::size_t k = 0; k < n; ++k) {
        // A label without a centre cannot be measured; if none has one, the pixel keeps its own
        // label.
        if (found[k] >= centres.size()) continue;
        const color::Oklab& m = centres[found[k]];
        const float d0 = c.l - m.l, d1 = c.a - m.a, d2 = c.b - m.b;
        const float d = (d0 * d0 + d1 * d1) + d2 * d2;
        if (d < best) {
          best = d;
          pick = found[k];
        }
      }
      labels.set(p, pick);
    }
}

}  // namespace tavelo::autodigitize
