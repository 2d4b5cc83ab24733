/*
 * Checks how the working size for an artwork is chosen and how a pass is set up from it. The first
 * test compares working_resolution with a table of sizes, widths and caps. The others call
 * start_pass and look at the image, mask, opacity and colours it returns. Two of them pass in a
 * Spy's resizers, which log each resampling and then do the real one, so a test can tell a resized
 * image from one kept as it was.
 */
#include "autodigitize/analyze/pass.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tavelo::autodigitize {
namespace pass_test {
namespace {

// Four bytes a pixel, row by row, so the alpha of pixel i sits at 4 * i + 3. Widening w first
// keeps the product from wrapping at 32 bits.
image::RgbaImage solid(std::uint32_t w, std::uint32_t h, Rgb c, std::uint8_t alpha = 255) {
  image::RgbaImage img{w, h, {}};
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) img.rgba.insert(img.rgba.end(), {c.r, c.g, c.b, alpha});
  return img;
}

TEST(WorkingResolution, Table) {
  struct Case {
    const char* name;
    std::uint32_t w, h;
    double width_mm, cap;
    Resolution want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each wanted result reads width, height, px_per_mm, natural, resample, filter. For example, 300
  // px over 90 mm is 3.33 px/mm; raised to 6 that gives 90 * 6 = 540 px across, and 200 * 540 /
  // 300 = 360 down.
  const Case cases[] = {
      {"600 px at 90 mm", 600, 400, 90.0, 12.0, {600, 400, 600.0 / 90.0, 600.0 / 90.0, false, image::Filter::Triangle}},
      {"300 x 200 enlarges", 300, 200, 90.0, 12.0, {540, 360, 6.0, 300.0 / 90.0, true, image::Filter::CatmullRom}},
      {"2000 x 1500 shrinks", 2000, 1500, 90.0, 12.0, {1080, 810, 12.0, 2000.0 / 90.0, true, image::Filter::Triangle}},
      {"12.2 within 2 % of the cap", 1098, 500, 90.0, 12.0, {1098, 500, 1098.0 / 90.0, 1098.0 / 90.0, false, image::Filter::Triangle}},
      {"cap below 6 acts as 6", 300, 200, 90.0, 3.0, {540, 360, 6.0, 300.0 / 90.0, true, image::Filter::CatmullRom}},
      {"cap below 6 shrinks to 6", 900, 90, 90.0, 3.0, {540, 54, 6.0, 10.0, true, image::Filter::Triangle}},
      {"width below 1 acts as 1", 10, 4, 0.5, 12.0, {10, 4, 10.0, 10.0, false, image::Filter::Triangle}},
      {"NaN width acts as 1", 10, 4, nan, 12.0, {10, 4, 10.0, 10.0, false, image::Filter::Triangle}},
      {"NaN cap acts as 6", 900, 90, 90.0, nan, {540, 54, 6.0, 10.0, true, image::Filter::Triangle}},
      {"no pixels", 0, 0, 90.0, 12.0, {1, 1, 6.0, 1.0 / 90.0, true, image::Filter::CatmullRom}},
      // 20000 x 20000 at its own 10 px/mm would be 400 million pixels: brought to 64 million.
      {"pixel limit", 20000, 20000, 2000.0, 12.0, {8000, 8000, 4.0, 10.0, true, image::Filter::Triangle}},
      // --width 1e9 on a small image.
      {"huge width", 100, 100, 1e9, 12.0, {8000, 8000, 6.0 * std::sqrt(64e6 / (6e9 * 6e9)), 1e-7, true, image::Filter::CatmullRom}},
  };
  for (const Case& c : cases) {
    const Resolution r = working_resolution(c.w, c.h, c.width_mm, c.cap);
    EXPECT_EQ(r.width, c.want.width) << c.name;
    EXPECT_EQ(r.height, c.want.height) << c.name;
    // The tolerance is relative because the densities run from 12 px/mm down to about 8e-6 in the
    // huge width row.
    EXPECT_NEAR(r.px_per_mm, c.want.px_per_mm, 1e-12 * c.want.px_per_mm) << c.name;
    EXPECT_NEAR(r.natural, c.want.natural, 1e-12 * c.want.natural) << c.name;
    EXPECT_EQ(r.resample, c.want.resample) << c.name;
    // Rows that keep their size still list a filter, but it is not compared.
    if (c.want.resample) {
      EXPECT_EQ(r.filter, c.want.filter) << c.name;
    }
    // Widened to 64 bits before multiplying, so an oversized result cannot wrap round and pass.
    EXPECT_LE(std::uint64_t{r.width} * r.height, max_working_pixels) << c.name;
  }
}

// The lambdas hold this object's address, so a Spy has to stay alive and in place while its
// resizers are in use.
struct Spy {
  std::vector<std::string> calls;
  Resizers resizers() {
    Resizers r;
    r.rgba = [this](const image::RgbaImage& s, std::uint32_t w, std::uint32_t h, image::Filter f) {
      calls.push_back(std::string("rgba ") + (f == image::Filter::CatmullRom ? "catmull-rom " : "triangle ") +
                      std::to_string(w) + "x" + std::to_string(h));
      return image::resize(s, w, h, f);
    };
    r.grey = [this](const image::GreyImage& s, std::uint32_t w, std::uint32_t h, image::Filter f) {
      calls.push_back(std::string("grey ") + (f == image::Filter::CatmullRom ? "catmull-rom " : "triangle ") +
                      std::to_string(w) + "x" + std::to_string(h));
      return image::resize(s, w, h, f);
    };
    return r;
  }
};

TEST(StartPass, ResamplesWithTheChosenFilterAndPlacesTheImage) {
  AutoOpts opts;
  opts.centre = {10.0, 5.0};
  opts.subject_mask = Subject::make({300, 200, std::vector<std::uint8_t>(60000, 255)});
  Spy spy;
  Progress progress = [](float) { return true; };
  const auto wk = start_pass(solid(300, 200, {255, 0, 0}), opts, progress, spy.resizers());
  ASSERT_TRUE(wk);
  // The image goes first, then the mask, which takes the triangle filter even when the image is
  // enlarged with Catmull-Rom.
  EXPECT_EQ(spy.calls, (std::vector<std::string>{"rgba catmull-rom 540x360", "grey triangle 540x360"}));
  EXPECT_EQ(wk->width(), 540u);
  EXPECT_EQ(wk->height(), 360u);
  EXPECT_EQ(wk->px_per_mm, 6.0);
  EXPECT_EQ(wk->mm_per_px, 1.0 / 6.0);
  EXPECT_NEAR(wk->source_px_per_mm, 300.0 / 90.0, 1e-12);
  // 540 x 360 px at 6 px/mm is 90 x 60 mm, so the corner lies at 10 - 45 = -35 and 5 - 30 = -25.
  EXPECT_NEAR(wk->origin.x, -35.0, 1e-12);
  EXPECT_NEAR(wk->origin.y, -25.0, 1e-12);
  ASSERT_TRUE(wk->mask);
  EXPECT_EQ(wk->mask->width, 540u);
  EXPECT_EQ(wk->opaque.size(), 540u * 360u);
  EXPECT_EQ(wk->colours.size(), 540u * 360u);
  // Any index would do: a one-colour image must come out of the resampling unchanged.
  EXPECT_EQ(wk->colours[1234], color::oklab(Rgb{255, 0, 0}));
  EXPECT_FALSE(wk->photo);

  // The artwork's own size: nothing is resampled, a mask of that size is copied.
  Spy none;
  AutoOpts same;
  same.subject_mask = Subject::make({600, 400, std::vector<std::uint8_t>(240000, 7)});
  const auto kept = start_pass(solid(600, 400, {0, 0, 255}), same, progress, none.resizers());
  ASSERT_TRUE(kept);
  EXPECT_TRUE(none.calls.empty());
  EXPECT_EQ(kept->mask->grey[5], 7);
  EXPECT_NEAR(kept->px_per_mm, 600.0 / 90.0, 1e-12);
}

TEST(StartPass, CancelAtTheFirstReportResamplesNothing) {
  Spy spy;
  std::vector<float> seen;
  Progress cancel = [&](float f) {
    seen.push_back(f);
    return false;
  };
  // This size would be enlarged to 540 x 360, so an empty call list shows that progress is asked
  // before any resampling.
  EXPECT_FALSE(start_pass(solid(300, 200, {1, 2, 3}), AutoOpts{}, cancel, spy.resizers()));
  EXPECT_EQ(seen, std::vector<float>{0.01f});
  EXPECT_TRUE(spy.calls.empty());
}

TEST(StartPass, PhotoCutOutAlongTheSubject) {
  // Pixel 0: alpha 200, pixel 1: alpha 255; the mask holds 128 under both and 255 elsewhere.
  image::RgbaImage art = solid(600, 2, {10, 20, 30});
  // 600 px over 90 mm needs no resampling, so single bytes can be compared below without
  // neighbours blending in.
  art.rgba[3] = 200;
  std::vector<std::uint8_t> grey(1200, 255);
  grey[0] = 128;
  grey[1] = 128;
  Progress progress = [](float) { return true; };
  struct Case {
    Preset preset;
    std::uint8_t alpha0, alpha1;
    bool opaque0, opaque1;
  };
  // A photo's alpha is scaled by the mask: 200 * 128 / 255 is about 100, no longer opaque, while
  // 255 * 128 / 255 = 128 still counts as opaque. A logo keeps its own alpha under the same mask.
  for (const Case c : {Case{Preset::Photo, 100, 128, false, true}, Case{Preset::Logo, 200, 255, true, true}}) {
    AutoOpts opts = AutoOpts::for_preset(c.preset);
    opts.subject_mask = Subject::make({600, 2, grey});
    const auto wk = start_pass(art, opts, progress);
    ASSERT_TRUE(wk);
    EXPECT_EQ(wk->image.rgba[3], c.alpha0);
    EXPECT_EQ(wk->image.rgba[7], c.alpha1);
    EXPECT_EQ(wk->image.rgba[0], 10);  // colour untouched
    EXPECT_EQ(wk->opaque[0] != 0, c.opaque0);
    EXPECT_EQ(wk->opaque[1] != 0, c.opaque1);
    // Pixel 2 lies under a mask value of 255 and stays fully opaque with either preset.
    EXPECT_EQ(wk->image.rgba[11], 255);
  }
}

}  // namespace
}  // namespace pass_test
}  // namespace tavelo::autodigitize
