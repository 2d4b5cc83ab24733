// What the benchmark's measures share: the mapping of stitches onto the truth's pixels
// and the thick-segment brush that paints them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "bench/bench.hpp"
#include "zorl/core/numeric.hpp"
#include "geom/geom.hpp"

namespace tavelo::bench {

// The design origin sits at the centre of the label image; pixel centres are whole numbers.
struct PixelMap {
  double ppm = 1.0;
  double half_w_mm = 0.0;
  double half_h_mm = 0.0;
  Offset offset;

  static PixelMap of(const Truth& truth, Offset offset) {
    const double ppm = truth.px_per_mm;
    return {ppm, static_cast<double>(truth.width) / ppm / 2.0, static_cast<double>(truth.height) / ppm / 2.0, offset};
  }
  // The stitch in millimetres, offset added.
  geom::Pt mm(const pattern::Stitch& s) const {
    return {static_cast<double>(s.x) / 10.0 + offset.dx, static_cast<double>(s.y) / 10.0 + offset.dy};
  }
  // A millimetre point that already carries the offset.
  geom::Pt pixel_of_mm(geom::Pt p) const { return {(p.x + half_w_mm) * ppm - 0.5, (p.y + half_h_mm) * ppm - 0.5}; }
  geom::Pt pixel(const pattern::Stitch& s) const { return pixel_of_mm(mm(s)); }
};

// Calls `hit(index)` for every cell of a w x h grid whose centre (column + c, row + c)
// lies within r of the segment AB. Only the clipped box around the segment is visited.
template <class F>
void paint_segment(geom::Pt a, geom::Pt b, double r, std::size_t w, std::size_t h, double c, F&& hit) {
  if (w == 0 || h == 0) return;
  const auto lo = [&](double v, std::size_t n) {
    return std::clamp<std::int64_t>(zorl::core::saturate_cast<std::int64_t>(std::floor(v)), 0, static_cast<std::int64_t>(n) - 1);
  };
  const auto hi = [&](double v, std::size_t n) {
    return std::clamp<std::int64_t>(zorl::core::saturate_cast<std::int64_t>(std::ceil(v)), 0, static_cast<std::int64_t>(n) - 1);
  };
  const double min_x = std::min(a.x, b.x) - r, max_x = std::max(a.x, b.x) + r;
  const double min_y = std::min(a.y, b.y) - r, max_y = std::max(a.y, b.y) + r;
  // A box wholly outside the grid clamps onto its edge; such a box holds no cell near AB.
  if (!(max_x + 1.0 >= 0.0) || !(max_y + 1.0 >= 0.0) || !(min_x - 1.0 <= static_cast<double>(w)) ||
      !(min_y - 1.0 <= static_cast<double>(h)))
    return;
  const std::int64_t x0 = lo(min_x, w), x1 = hi(max_x, w), y0 = lo(min_y, h), y1 = hi(max_y, h);
  const double abx = b.x - a.x, aby = b.y - a.y;
  const double len2 = abx * abx + aby * aby;
  for (std::int64_t y = y0; y <= y1; ++y) {
    for (std::int64_t x = x0; x <= x1; ++x) {
      const double px = static_cast<double>(x) + c, py = static_cast<double>(y) + c;
      double d;
      if (len2 < 1e-12) {
        d = std::hypot(px - a.x, py - a.y);
      } else {
        const double t = std::clamp(((px - a.x) * abx + (py - a.y) * aby) / len2, 0.0, 1.0);
        d = std::hypot(px - (a.x + t * abx), py - (a.y + t * aby));
      }
      if (d <= r) hit(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x));
    }
  }
}

}  // namespace tavelo::bench
