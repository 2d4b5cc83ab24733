/*
 * Tests the classic digitizer from its label helpers up to the whole pass: components groups equal
 * labels, majority smooths them, and auto_digitize_with adds objects and threads to the design it
 * is given. The progress callback both records the stages and can stop the pass, and the report of
 * 0.45 ties the fill and cancel tests together.
 */
#include <gtest/gtest.h>

#include "autodigitize/classic/classic.hpp"

namespace tavelo::autodigitize::classic {
namespace {

using design::params::Style;

// A 60 x 40 image: a red block on white with a thin dark line below it.
image::RgbaImage logo() {
  image::RgbaImage art{60, 40, std::vector<std::uint8_t>(60 * 40 * 4, 255)};
  for (std::uint32_t y = 0; y < 40; ++y) {
    for (std::uint32_t x = 0; x < 60; ++x) {
      std::uint8_t* p = &art.rgba[(y * 60 + x) * 4];
      // Only red, green and blue are overwritten, so the block keeps the alpha of 255 from the
      // initial fill.
      if (x >= 10 && x < 40 && y >= 8 && y < 28) p[0] = 220, p[1] = 30, p[2] = 30;
    }
  }
  return art;
}

TEST(Components, NumberedInRasterOrderAndFourConnected) {
  // Equal labels touch diagonally here: joining those would merge pixels 0 and 2 into the group of
  // 4, and 1 with 3, leaving two components instead of five.
  const std::vector<std::uint16_t> labels{0, 1, 0,  //
                                          1, 0, no_label, 0, 0, 0};
  const Components c = components(labels, 3, 3);
  ASSERT_EQ(c.pixels.size(), 5u);
  EXPECT_EQ(c.pixels[0], (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(c.pixels[1], (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(c.pixels[2], (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(c.pixels[4], (std::vector<std::uint32_t>{4, 6, 7, 8}));
  // An unlabelled pixel belongs to no component.
  EXPECT_EQ(c.id[5], -1);
}

TEST(Majority, ChangesOnlyWithFiveOfAWindowAndNeverTheCorners) {
  // The centre's window holds eight 1s, enough to change it. A corner's window has only four
  // cells, so five equal labels are impossible there.
  std::vector<std::uint16_t> labels(25, 1);
  labels[12] = 2;  // centre
  labels[0] = 3;   // corner
  majority(labels, 5, 5);
  EXPECT_EQ(labels[12], 1);
  EXPECT_EQ(labels[0], 3);
  // In a single row a window has at most three cells, so nothing can change.
  std::vector<std::uint16_t> line{1, 2, 1, 1};
  majority(line, 4, 1);
  EXPECT_EQ(line, (std::vector<std::uint16_t>{1, 2, 1, 1}));
}

TEST(Classic, FillsAnOutlineAndThreads) {
  design::Design d = design::Design::make_default();
  // Starting without threads means that those counted at the end were added by the pass.
  d.threads.clear();
  ClassicOpts opts;
  opts.colours = 2;
  opts.width_mm = 60.0;
  std::vector<float> reports;
  Progress progress = [&](float f) {
    reports.push_back(f);
    return true;
  };
  const auto result = auto_digitize_with(logo(), opts, d, progress);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->colours, 2u);
  EXPECT_EQ(reports.front(), 0.02f);
  EXPECT_EQ(reports.back(), 1.0f);
  EXPECT_EQ(reports.at(3), 0.45f);  // the first colour
  std::size_t fills = 0, outlines = 0;
  for (const auto& o : d.objects) {
    if (o.style == Style::Tatami || o.style == Style::SatinFill) ++fills;
    if (o.style == Style::Run) ++outlines;
    if (const auto* a = std::get_if<design::Area>(&o.shape)) {
      for (const auto& ring : a->rings) EXPECT_GE(ring.size(), 3u);
    }
  }
  EXPECT_GE(fills, 2u);
  EXPECT_GE(outlines, 1u);
  EXPECT_EQ(result->objects, d.objects.size());
  EXPECT_GE(d.threads.size(), 2u);
}

TEST(Classic, CancelAtTheFirstColourLeavesTheDesign) {
  design::Design d = design::Design::make_default();
  const auto threads = d.threads;
  ClassicOpts opts;
  // Earlier reports, such as 0.02, return true, so the pass is already under way when 0.45 stops
  // it. The design must still have its original threads and no objects.
  Progress stop = [](float f) { return f < 0.45f; };
  EXPECT_FALSE(auto_digitize_with(logo(), opts, d, stop));
  EXPECT_EQ(d.threads, threads);
  EXPECT_TRUE(d.objects.empty());
}

TEST(Classic, TransparentArtworkMakesNothing) {
  design::Design d = design::Design::make_default();
  d.threads.clear();
  Progress go = [](float) { return true; };
  // All alpha values are 0. This counts as a success with zero colours and objects, not as a
  // failure like a cancelled pass.
  const image::RgbaImage clear{10, 10, std::vector<std::uint8_t>(400, 0)};
  EXPECT_EQ(auto_digitize_with(clear, ClassicOpts{}, d, go), (ClassicResult{0, 0}));
  EXPECT_TRUE(d.objects.empty());
  EXPECT_TRUE(d.threads.empty());
}

}  // namespace
}  // namespace tavelo::autodigitize::classic
