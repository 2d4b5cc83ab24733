/*
 * Checks the noise measure, the filter it controls and the 3 x 3 median. noise_level reads the
 * contrast between sampled pixels and their neighbours from the working colours, and remove_noise
 * acts on that level. Several tests therefore overwrite wk.colours directly, to plant exact
 * contrasts that 8-bit pixels could not give. The median is tested apart from this, against a
 * sorting version and on small drawn shapes.
 */
#include "autodigitize/analyze/noise.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "working.hpp"

namespace tavelo::autodigitize {
namespace noise_test {
namespace {

image::RgbaImage solid(std::uint32_t w, std::uint32_t h, Rgb c, std::uint8_t alpha = 255) {
  image::RgbaImage img{w, h, {}};
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) img.rgba.insert(img.rgba.end(), {c.r, c.g, c.b, alpha});
  return img;
}

void put(image::RgbaImage& img, std::size_t x, std::size_t y, Rgb c) {
  std::uint8_t* p = &img.rgba[(y * img.width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

TEST(NoiseLevel, FlatArtworkIsClean) {
  image::RgbaImage img = solid(40, 30, {255, 255, 255});
  // The colour edge lies between columns 16 and 17. Samples stand at x = 1, 4, ..., 37, so one
  // column in thirteen (x = 16) sees the edge, too few to lift the 40th percentile above 0.
  for (std::size_t y = 0; y < 30; ++y)
    for (std::size_t x = 0; x < 17; ++x) put(img, x, y, {200, 0, 0});
  Working wk = working_of(img);
  EXPECT_EQ(noise_level(wk), 0.0f);
  EXPECT_FALSE(remove_noise(wk));
  EXPECT_EQ(wk.image, img);
}

TEST(NoiseLevel, NoSamples) {
  EXPECT_FALSE(noise_level(working_of(solid(2, 50, {1, 2, 3}))));
  EXPECT_FALSE(noise_level(working_of(solid(50, 2, {1, 2, 3}))));
  Working clear = working_of(solid(30, 30, {255, 0, 0}, 0));
  // Uneven colours make sure that the missing level comes from the transparency: a flat opaque
  // image gives 0.0, which is a level, not an empty result.
  for (std::size_t i = 0; i < clear.colours.size(); ++i) clear.colours[i].l = static_cast<float>(i % 7) * 0.1f;
  EXPECT_FALSE(noise_level(clear));
  EXPECT_FALSE(remove_noise(clear));
}

TEST(NoiseLevel, FortiethPercentileOfTenSamples) {
  // 15 x 6 pixels: samples at x = 1, 4, 7, 10, 13 and y = 1, 4. Sample k gets a right-hand
  // neighbour of its own contrast; the level is the fifth smallest (index 4).
  Working wk = working_of(solid(15, 6, {0, 0, 0}));
  for (auto& c : wk.colours) c = color::Oklab{};
  const float contrast[10] = {0.05f, 0.01f, 0.09f, 0.02f, 0.07f, 0.03f, 0.0f, 0.08f, 0.04f, 0.06f};
  std::size_t k = 0;
  // Each contrast sits right of its own sample and touches no other one. Sorted they run 0.0,
  // 0.01, 0.02, 0.03, 0.04, so index 4 is 0.04; the neighbours left at 0 must not average it down.
  for (std::size_t y = 1; y < 6; y += 3)
    for (std::size_t x = 1; x < 14; x += 3) wk.colours[y * 15 + x + 1].l = contrast[k++];
  EXPECT_EQ(noise_level(wk), 0.04f);
}

TEST(NoiseLevel, FiltersOnlyAboveTheLimit) {
  for (const float c : {0.012f, 0.0121f}) {
    Working wk = working_of(solid(9, 9, {0, 0, 0}));
    for (auto& col : wk.colours) col = color::Oklab{};
    for (std::size_t y = 1; y < 9; y += 3)
      for (std::size_t x = 1; x < 8; x += 3) wk.colours[y * 9 + x - 1].l = c;
    EXPECT_EQ(noise_level(wk), c);
    EXPECT_EQ(remove_noise(wk), c > 0.012f) << c;
  }
}

image::RgbaImage brute_median(const image::RgbaImage& src) {
  image::RgbaImage out = src;
  const auto w = static_cast<std::int64_t>(src.width), h = static_cast<std::int64_t>(src.height);
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x)
      for (std::size_t ch = 0; ch < 3; ++ch) {
        std::vector<std::uint8_t> v;
        for (std::int64_t dy = -1; dy <= 1; ++dy)
          for (std::int64_t dx = -1; dx <= 1; ++dx) {
            // Signed arithmetic lets x + dx reach -1 before the clamp, which repeats the border
            // pixels. So there are nine values even for a 1 x 1 image, and v[4] is the middle one.
            const auto xx = static_cast<std::size_t>(std::clamp<std::int64_t>(x + dx, 0, w - 1));
            const auto yy = static_cast<std::size_t>(std::clamp<std::int64_t>(y + dy, 0, h - 1));
            v.push_back(src.rgba[(yy * src.width + xx) * 4 + ch]);
          }
        std::sort(v.begin(), v.end());
        out.rgba[(static_cast<std::size_t>(y) * src.width + static_cast<std::size_t>(x)) * 4 + ch] = v[4];
      }
  return out;
}

TEST(Median3, MatchesBruteForce) {
  std::mt19937 rng(7);
  for (const auto& [w, h] : {std::pair{1u, 1u}, std::pair{2u, 5u}, std::pair{17u, 13u}}) {
    image::RgbaImage img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    for (auto& b : img.rgba) b = static_cast<std::uint8_t>(rng());
    const image::RgbaImage got = median3(img);
    EXPECT_EQ(got, brute_median(img));
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) EXPECT_EQ(got.rgba[i], img.rgba[i]);
  }
}

TEST(Median3, SpecksAndLines) {
  image::RgbaImage img = solid(20, 20, {255, 255, 255});
  put(img, 3, 3, {0, 0, 0});                                   // a speck
  for (std::size_t y = 0; y < 20; ++y) put(img, 8, y, {0, 0, 255});  // a 1-pixel line
  for (std::size_t y = 0; y < 20; ++y)
    for (std::size_t x = 13; x < 16; ++x) put(img, x, y, {255, 0, 0});  // a 3-pixel line
  const image::RgbaImage m = median3(img);
  auto at = [&](std::size_t x, std::size_t y) {
    const std::uint8_t* p = &m.rgba[(y * 20 + x) * 4];
    return Rgb{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(3, 3), (Rgb{255, 255, 255}));
  EXPECT_EQ(at(8, 10), (Rgb{255, 255, 255}));
  EXPECT_EQ(at(14, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(at(13, 10), (Rgb{255, 0, 0}));
}

}  // namespace
}  // namespace noise_test
}  // namespace tavelo::autodigitize
