// The generated line engraving the digitizing benchmarks and tests use: panels of wavy
// hatching, 3 px strokes of 120 to 520 px, in one ink on paper, and contour rings round them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image.hpp"

namespace test_support {

// Draws into a one-bit mask first and colours pixels only at the end, so crossing strokes leave
// one flat ink. Hatching and rings are both runs of overlapping discs laid by the same stamping
// lambda, which drops pixels off the picture. The random draws start from a fixed seed and are
// taken in a set order, so adding or reordering one changes every later stroke.
inline tavelo::image::RgbaImage engraving() {
  constexpr std::uint32_t w = 1000, h = 1800;
  std::vector<bool> ink(std::size_t{w} * h, false);
  const auto stamp = [&](double cx, double cy, double r) {
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r) + 1; ++y)
      for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r) + 1; ++x) {
        if (x < 0 || y < 0 || x >= static_cast<int>(w) || y >= static_cast<int>(h)) continue;
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) ink[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = true;
      }
  };
  std::uint32_t seed = 12345;
  const auto next = [&] {
    // Unsigned arithmetic wraps at 2^32, and the top 24 bits over 2^24 give a value from 0 up to
    // but not including 1.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  };
  std::size_t strokes = 0;
  for (int panel = 0; panel < 6; ++panel) {
    // Two columns by three rows: panel 3 starts at (520, 640).
    const double px = 60 + (panel % 2) * 460, py = 60 + (panel / 2) * 580;
    const double angle = (panel * 37 % 180) * 3.14159265358979 / 180.0;
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (int k = 0; k < 50; ++k, ++strokes) {
      const double len = 120 + 400 * next();
      const double off = 10 * k - 250, start = -len / 2 + 60 * (next() - 0.5);
      const double amp = 3 + 5 * next(), phase = 6.28 * next();
      // Steps of 0.7 px stay under the 1.5 px disc radius, so the stroke has no gaps.
      for (double s = 0; s <= len; s += 0.7) {
        const double u = start + s, v = off + amp * std::sin(u / 35.0 + phase);
        const double x = px + 200 + ca * u - sa * v, y = py + 250 + sa * u + ca * v;
        // Only disc centres are held to the panel, so ink can pass its edge by up to 1.5 px.
        if (x >= px && x < px + 420 && y >= py && y < py + 540) stamp(x, y, 1.5);
      }
    }
  }
  for (int ring = 0; ring < 8; ++ring, ++strokes) {
    const double r = 300 + 40 * ring;
    // The largest ring, r = 580, reaches x = -22 and y = -28, where stamping clips it.
    for (double t = 0; t < 6.2832; t += 0.7 / r) stamp(500 + r * std::cos(t) * 0.9, 900 + r * std::sin(t) * 1.6, 1.5);
  }
  (void)strokes;
  tavelo::image::RgbaImage img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)};
  for (std::size_t i = 0; i < ink.size(); ++i) {
    if (!ink[i]) {
      img.rgba[i * 4] = 250, img.rgba[i * 4 + 1] = 250, img.rgba[i * 4 + 2] = 248;
    } else {
      img.rgba[i * 4] = 20, img.rgba[i * 4 + 1] = 20, img.rgba[i * 4 + 2] = 30;
    }
  }
  return img;
}

}  // namespace test_support
