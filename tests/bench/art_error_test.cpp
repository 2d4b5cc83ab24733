#include <gtest/gtest.h>

#include "bench/bench.hpp"
#include "helpers.hpp"

namespace tavelo::bench {
namespace {

using namespace testing;

RgbaImage solid(std::uint32_t w, std::uint32_t h, Rgb c, std::uint8_t alpha) {
  RgbaImage art{w, h, {}};
  for (std::uint32_t i = 0; i < w * h; ++i) art.rgba.insert(art.rgba.end(), {c.r, c.g, c.b, alpha});
  return art;
}

// Rows 0.25 mm apart covering the whole 10 x 10 mm square in one colour block.
Pattern filled(std::vector<Rgb> colours, bool after_block = false) {
  Pattern p = pattern_of({}, std::move(colours));
  if (after_block) p.stitches.push_back({0, 0, Cmd::ColorChange});
  for (int row = 0; row <= 40; ++row) {
    const std::int32_t y = pattern::to_units(-5.0 + row * 0.25);
    p.stitches.push_back({row % 2 ? 50 : -50, y, Cmd::Stitch});
    p.stitches.push_back({row % 2 ? -50 : 50, y, Cmd::Stitch});
  }
  return p;
}

TEST(ArtColourError, SameColourGivesZeroAndOtherColoursMore) {
  const RgbaImage art = solid(20, 20, {200, 40, 40}, 255);
  const auto same = art_colour_error(art, 10.0, filled({{200, 40, 40}}), {}, nullptr);
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, 0.0);
  const auto other = art_colour_error(art, 10.0, filled({{40, 40, 200}}), {}, nullptr);
  ASSERT_TRUE(other);
  EXPECT_GT(*other, 20.0);
}

TEST(ArtColourError, NothingToCompare) {
  const Pattern p = filled({{200, 40, 40}});
  EXPECT_FALSE(art_colour_error(solid(20, 20, {200, 40, 40}, 0), 10.0, p, {}, nullptr));  // transparent
  EXPECT_FALSE(art_colour_error(solid(20, 20, {200, 40, 40}, 255), 10.0, filled({}), {}, nullptr));  // no colours
  // Stitches after the last colour block are not painted.
  EXPECT_FALSE(art_colour_error(solid(20, 20, {200, 40, 40}, 255), 10.0, filled({{1, 2, 3}}, true), {}, nullptr));
  EXPECT_FALSE(art_colour_error(RgbaImage{}, 10.0, p, {}, nullptr));
  EXPECT_FALSE(art_colour_error(solid(20, 20, {1, 1, 1}, 255), 1e-300, p, {}, nullptr));
}

TEST(ArtColourError, ATruthDecidesWhichPointsCount) {
  const RgbaImage art = solid(20, 20, {200, 40, 40}, 255);
  const Pattern p = filled({{200, 40, 40}});
  const Truth none = flat_truth(20, 20, 2.0, no_label, {{200, 40, 40}});
  EXPECT_FALSE(art_colour_error(art, 10.0, p, {}, &none));
  const Truth all = flat_truth(20, 20, 2.0, 0, {{200, 40, 40}});
  EXPECT_EQ(art_colour_error(art, 10.0, p, {}, &all), 0.0);
}

TEST(ArtColourError, APointNeedsFortyPercentOfItsDiscCovered) {
  // One lattice point counts (the truth labels only the pixel around (0.5, 0.5) mm); a
  // band of vertical stitches 1.6 mm wide slides away from it, so the covered share of its
  // 1 mm disc falls steadily: the point is kept, then dropped, exactly once.
  const RgbaImage art = solid(40, 40, {10, 200, 10}, 255);
  Truth t = flat_truth(10, 10, 1.0, no_label, {{10, 200, 10}});
  t.labels[5 * 10 + 5] = 0;
  std::optional<bool> last;
  int changes = 0;
  for (double x = 0.5; x <= 2.5; x += 0.05) {
    Pattern p = pattern_of({}, {{10, 200, 10}});
    for (double dx = -0.6; dx <= 0.61; dx += 0.1) {
      p.stitches.push_back({pattern::to_units(x + dx), pattern::to_units(-4.0), Cmd::Stitch});
      p.stitches.push_back({pattern::to_units(x + dx), pattern::to_units(4.0), Cmd::Stitch});
      p.stitches.push_back({pattern::to_units(x + dx), pattern::to_units(4.0), Cmd::Jump});
    }
    const auto error = art_colour_error(art, 10.0, p, {}, &t);
    if (error) {
      EXPECT_EQ(*error, 0.0);
    }
    if (last && *last != error.has_value()) ++changes;
    last = error.has_value();
  }
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(last, false);
}

}  // namespace
}  // namespace tavelo::bench
