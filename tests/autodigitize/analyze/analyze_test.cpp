/*
 * Checks the artwork analysis on pictures drawn in code, from single stages up to analyze.
 * analyze_at is one pass at the width asked for; analyze also corrects for margins that aren't
 * sewn, so that the sewn part gets that width. Both take a progress callback that cancels by
 * returning false, and then give an empty result. One test runs the stages by hand in the order
 * start_pass, remove_noise, find_colours, label_pixels, because the later ones work on what the
 * earlier ones leave.
 */
#include "autodigitize/analyze/analyze.hpp"
#include "autodigitize/analyze/labels.hpp"
#include "autodigitize/analyze/noise.hpp"
#include "autodigitize/analyze/palette.hpp"
#include "autodigitize/analyze/pass.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tavelo::autodigitize {
namespace {

using color::Oklab;

// White canvas with a red disc of radius h/3 in the middle, a blue band over the top sixth and the
// first four columns transparent, so three colours are there to be found. A transparent pixel
// keeps its colour bytes and loses just its alpha.
image::RgbaImage logo(std::uint32_t w, std::uint32_t h) {
  image::RgbaImage img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &img.rgba[(std::size_t{y} * w + x) * 4];
      const double dx = x - w / 2.0, dy = y - h / 2.0;
      if (dx * dx + dy * dy < (h / 3.0) * (h / 3.0)) {
        p[0] = 200, p[1] = 20, p[2] = 30;
      } else if (y < h / 6) {
        p[0] = 20, p[1] = 40, p[2] = 180;
      }
      if (x < 4) p[3] = 0;
    }
  return img;
}

TEST(AnalyzeAt, ReportsInOrderAndCancelsAtEveryReport) {
  const image::RgbaImage art = logo(600, 400);
  std::vector<float> seen;
  Progress record = [&](float f) {
    seen.push_back(f);
    return true;
  };
  const auto a = analyze_at(art, AutoOpts{}, nullptr, record);
  ASSERT_TRUE(a);
  // 0.3 twice: after the patch verdict and at the first part.
  const std::vector<float> reports{0.01f, 0.08f, 0.2f, 0.3f, 0.3f, 0.4f};
  EXPECT_EQ(seen, reports);
  for (std::size_t k = 0; k < reports.size(); ++k) {
    std::size_t calls = 0;
    // Refuses report k, counting from 0: with k = 2 the first two calls return true, the third
    // false, and calls ends at 3. A count of k + 1 therefore also shows that nothing is reported
    // after a cancel.
    Progress cancel = [&](float) { return calls++ != k; };
    EXPECT_FALSE(analyze_at(art, AutoOpts{}, nullptr, cancel)) << "report " << k;
    EXPECT_EQ(calls, k + 1);
    calls = 0;
    EXPECT_FALSE(analyze(art, AutoOpts{}, nullptr, cancel)) << "report " << k;
  }
}

TEST(AnalyzeAt, SameArtworkSameAnalysis) {
  const image::RgbaImage art = logo(300, 200);
  Progress go = [](float) { return true; };
  const auto a = analyze_at(art, AutoOpts{}, nullptr, go);
  const auto b = analyze_at(art, AutoOpts{}, nullptr, go);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  // 300 px over the default 90 mm is about 3.3 px/mm; at 6 px/mm the width becomes 90 x 6 = 540.
  // source_px_per_mm still tells the resolution before enlarging.
  EXPECT_EQ(a->labels.width, 540u);  // enlarged to 6 px/mm
  EXPECT_EQ(a->mm_per_px, 1.0 / 6.0);
  EXPECT_NEAR(a->source_px_per_mm, 300.0 / 90.0, 1e-12);
  EXPECT_EQ(a->swatches.size(), 3u);
  EXPECT_EQ(a->colours_found, 3u);
}

TEST(AnalyzeAt, EveryLabelIsTheNearestFoundColour) {
  // Flat colour fields with no fringes to dissolve: every opaque pixel carries the index of
  // its nearest swatch, transparent pixels none, before the later stages (drops, edge
  // settling, specks) change any.
  const image::RgbaImage art = logo(600, 400);
  Progress go = [](float) { return true; };
  auto wk = start_pass(art, AutoOpts{}, go);
  ASSERT_TRUE(wk);
  remove_noise(*wk);
  auto found = find_colours(*wk, AutoOpts{});
  ASSERT_TRUE(found);
  struct {
    std::vector<Swatch> swatches;
    raster::LabelGrid labels;
  } got{found->swatches, label_pixels(*wk, found->swatches).labels};
  const auto* a = &got;
  std::vector<Oklab> centres;
  for (const auto& s : a->swatches) centres.push_back(s.lab);
  // The index i serves both the labels and the artwork, which needs the pass to keep the picture's
  // size: 600 px over 90 mm is already above 6 px/mm, so it isn't enlarged.
  for (std::size_t i = 0; i < a->labels.size(); ++i) {
    const std::uint8_t* p = &art.rgba[i * 4];
    if (p[3] < 128) {
      ASSERT_EQ(a->labels.data[i], raster::kNoLabel) << i;
      continue;
    }
    const Oklab c = color::oklab(Rgb{p[0], p[1], p[2]});
    std::size_t best = 0;
    for (std::size_t k = 1; k < centres.size(); ++k) {
      auto d = [&](std::size_t j) {
        const float dl = c.l - centres[j].l, da = c.a - centres[j].a, db = c.b - centres[j].b;
        return dl * dl + da * da + db * db;
      };
      // The strict comparison gives a tie to the lower index.
      if (d(k) < d(best)) best = k;
    }
    ASSERT_EQ(a->labels.data[i], best) << i;
  }
}

TEST(AnalyzeAt, EmptyArtwork) {
  image::RgbaImage clear{50, 40, std::vector<std::uint8_t>(50 * 40 * 4, 0)};
  std::vector<float> seen;
  Progress record = [&](float f) {
    seen.push_back(f);
    return true;
  };
  const auto a = analyze(clear, AutoOpts{}, nullptr, record);
  // Having nothing to sew is a result with a note, since an empty optional means cancelled. The
  // reports end at 0.08.
  ASSERT_TRUE(a);
  EXPECT_EQ(seen, (std::vector<float>{0.01f, 0.08f}));
  EXPECT_EQ(a->notes, std::vector<std::string>{"The artwork is empty or fully transparent."});
  EXPECT_TRUE(a->swatches.empty());
  EXPECT_FALSE(a->patch || a->background || a->not_patch_reason || a->looks_like_patch);
  for (std::uint16_t l : a->labels.data) ASSERT_EQ(l, raster::kNoLabel);
  const auto none = analyze(image::RgbaImage{}, AutoOpts{}, nullptr, record);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->notes, a->notes);
}

Analysis with_patch(std::size_t columns, double mm_per_px) {
  Analysis a;
  a.mm_per_px = mm_per_px;
  PatchFound p;
  // For 80 columns the grid is 90 wide and the set pixels are at 5 and 84, so the width counts
  // both ends: 84 - 5 + 1 = 80. They lie in different rows, so measuring a single row would not
  // give it.
  p.inside = raster::Mask(columns + 10, 3);
  p.inside.set(5, 0, true);
  p.inside.set(5 + columns - 1, 2, true);
  a.patch = p;
  return a;
}

TEST(Analyze, PatchWidthIsTheSilhouettes) {
  // 80 columns at 1 mm, whatever the margin of the grid round them; no verdict, no width.
  EXPECT_DOUBLE_EQ(patch_width_mm(with_patch(80, 1.0)), 80.0);
  EXPECT_DOUBLE_EQ(patch_width_mm(with_patch(80, 0.5)), 40.0);
  EXPECT_EQ(patch_width_mm(Analysis{}), 0.0);
  Analysis empty_inside = with_patch(80, 1.0);
  empty_inside.patch->inside = raster::Mask(5, 5);
  EXPECT_EQ(patch_width_mm(empty_inside), 0.0);
}

// A red disc a third of the canvas wide, centred, on a margin of `margin` colour.
image::RgbaImage disc_on(std::array<std::uint8_t, 4> margin) {
  const std::uint32_t w = 600, h = 400;
  image::RgbaImage img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &img.rgba[(std::size_t{y} * w + x) * 4];
      // Pixel centres, so the disc is symmetric: 200 of the 600 px across, the third that the
      // width test relies on.
      const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
      const std::array<std::uint8_t, 4> c =
          dx * dx + dy * dy < 100.0 * 100.0 ? std::array<std::uint8_t, 4>{200, 20, 30, 255} : margin;
      std::copy(c.begin(), c.end(), p);
    }
  return img;
}

TEST(Analyze, FinishedWidthIsTheWidthOfWhatIsSewn) {
  // Paper, transparency or a dropped colour round the art: the disc itself comes out at the
  // width asked, not a third of it.
  struct Row {
    const char* what;
    std::array<std::uint8_t, 4> margin;
    std::vector<Rgb> drop;
  };
  const Row rows[] = {
      {"white paper", {250, 250, 248, 255}, {}},
      {"transparency", {0, 0, 0, 0}, {}},
      {"a dropped green", {30, 160, 60, 255}, {Rgb{30, 160, 60}}},
  };
  Progress go = [](float) { return true; };
  for (const Row& row : rows) {
    AutoOpts o;
    o.width_mm = 95.0;
    o.drop_colours = row.drop;
    const auto a = analyze(disc_on(row.margin), o, nullptr, go);
    ASSERT_TRUE(a) << row.what;
    EXPECT_NEAR(sewn_width_mm(*a), 95.0, 2.0 * a->mm_per_px) << row.what;
    // The one-pass analysis sews the disc at a third of the width.
    const auto once = analyze_at(disc_on(row.margin), o, nullptr, go);
    ASSERT_TRUE(once) << row.what;
    EXPECT_NEAR(sewn_width_mm(*once), 95.0 / 3.0, 1.0) << row.what;
  }
  // Art that fills the canvas keeps its one pass and its width.
  image::RgbaImage full = disc_on({30, 60, 160, 255});
  AutoOpts o;
  o.width_mm = 95.0;
  // With the background kept, the blue margin is sewn as well, so the first pass already has the
  // full 95 mm and nothing is left to correct.
  o.leave_background = false;
  const auto a = analyze(full, o, nullptr, go);
  const auto once = analyze_at(full, o, nullptr, go);
  ASSERT_TRUE(a && once);
  EXPECT_EQ(*a, *once);
}

}  // namespace
}  // namespace tavelo::autodigitize
