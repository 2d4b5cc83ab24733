#include "autodigitize/analyze/specks.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/label_grid.hpp"

using namespace tavelo::autodigitize;
using tavelo::raster::kNoLabel;
using tavelo::raster::LabelGrid;
using test_support::fill;
using test_support::count_of;

namespace {

TEST(Specks, SizesInPixels) {
  struct Case {
    double area, ppm;
    std::uint64_t speck, tiny;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {1.0, 10.0, 100, 20},
      {0.5, 12.0, 72, 29},                             // 0.2 * 144 = 28.8
      {1.0, 6.6666666666666667, 45, 9},                // 44.44..., 8.88...
      {0.0, 10.0, 0, 20},  {-3.0, 10.0, 0, 20},  {nan, 10.0, 0, 20},
      {1e300, 1e10, std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tavelo::autodigitize::speck_px(c.area, c.ppm), c.speck) << c.area << " " << c.ppm;
    EXPECT_EQ(tavelo::autodigitize::tiny_px(c.ppm), c.tiny) << c.ppm;
  }
}

TEST(Specks, PatchBelowTheSpeckSizeTakesTheColourAround) {
  for (const auto& [w, h, merged] : std::vector<std::tuple<std::size_t, std::size_t, bool>>{{9, 11, true}, {10, 10, false}}) {
    LabelGrid g(40, 40, 1);
    fill(g, 10, 10, 10 + w, 10 + h, 0);
    const std::uint64_t n = tavelo::autodigitize::merge_specks(g, 1.0, 10.0);
    EXPECT_EQ(count_of(g, 0), merged ? 0u : w * h) << w * h;
    EXPECT_EQ(n, merged ? 1u : 0u);
  }
}

TEST(Specks, TheColourBorderedMostWins) {
  // A one-row speck across the whole grid with `above` over it and `below` under it; the
  // lower band is cut into `below` and a side field of label 7 where asked.
  struct Case {
    std::string name;
    std::uint16_t above, below;
    std::size_t side;  // columns of the lower band given to label 7 (a 100-pixel field)
    std::uint16_t want;
  };
  const std::vector<Case> cases = {
      {"equal contacts go to the larger label", 1, 2, 0, 2},
      {"equal contacts go to the larger label, reversed", 2, 1, 0, 2},
      {"transparency bordered most", kNoLabel, 1, 10, kNoLabel},  // 40 against 30 and 10
      {"a colour beats no colour on equal counts", kNoLabel, 1, 0, 1},
  };
  for (const Case& c : cases) {
    const std::size_t w = c.side ? 40 : 30;
    LabelGrid g(w, 21, c.below);
    fill(g, 0, 0, w, 10, c.above);
    fill(g, 0, 10, w, 11, 0);
    if (c.side) fill(g, w - c.side, 11, w, 21, 7);
    tavelo::autodigitize::merge_specks(g, 1.0, 10.0);
    EXPECT_EQ(g.at(5, 10), c.want) << c.name;
    EXPECT_EQ(count_of(g, 0), 0u) << c.name;
  }
}

TEST(Specks, HolesAndIslands) {
  {
    LabelGrid g(30, 30, 0);
    fill(g, 10, 10, 20, 15, kNoLabel);  // an enclosed hole of 50 pixels is filled
    fill(g, 0, 25, 5, 30, kNoLabel);    // one touching the border stays
    EXPECT_EQ(tavelo::autodigitize::merge_specks(g, 1.0, 10.0), 1u);
    EXPECT_EQ(g.at(12, 12), 0);
    EXPECT_EQ(count_of(g, kNoLabel), 25u);
  }
  for (const auto& [w, h, kept] : std::vector<std::tuple<std::size_t, std::size_t, bool>>{{3, 5, false}, {5, 5, true}}) {
    LabelGrid g(30, 30, kNoLabel);  // an island alone in transparency: tiny_px is 20
    fill(g, 10, 10, 10 + w, 10 + h, 3);
    tavelo::autodigitize::merge_specks(g, 1.0, 10.0);
    EXPECT_EQ(count_of(g, 3), kept ? w * h : 0u) << w * h;
  }
  {
    LabelGrid g(1, 1, 4);  // no neighbour at all: kept
    EXPECT_EQ(tavelo::autodigitize::merge_specks(g, 1.0, 10.0), 0u);
    EXPECT_EQ(g[0], 4);
  }
}

TEST(Specks, CountsRegionsNotPixels) {
  LabelGrid g(40, 40, 1);
  fill(g, 5, 5, 10, 7, 0);
  fill(g, 20, 20, 22, 25, 2);
  fill(g, 30, 5, 35, 7, kNoLabel);
  EXPECT_EQ(tavelo::autodigitize::merge_specks(g, 1.0, 10.0), 3u);
  EXPECT_EQ(count_of(g, 1), 1600u);
  // Nothing is a speck when the speck size is 0 (or not a number).
  LabelGrid h(40, 40, 1);
  fill(h, 5, 5, 10, 7, 0);
  EXPECT_EQ(tavelo::autodigitize::merge_specks(h, std::numeric_limits<double>::quiet_NaN(), 10.0), 0u);
  EXPECT_EQ(count_of(h, 0), 10u);
}

TEST(Specks, CascadesStopAfterThreePasses) {
  // Four one-row bands above a large field: each pass shifts every band to the label
  // below it (equal contacts above and below, the larger label wins), so the top band
  // needs four passes to reach the field and stops one short.
  LabelGrid g(10, 20, 5);
  for (std::uint16_t k = 0; k < 4; ++k) fill(g, 0, k, 10, k + 1u, static_cast<std::uint16_t>(k + 1));
  EXPECT_EQ(tavelo::autodigitize::merge_specks(g, 1.0, 10.0), 3u);
  EXPECT_EQ(g.at(0, 0), 4);
  for (std::size_t y = 1; y < 20; ++y) EXPECT_EQ(g.at(3, y), 5) << y;
}

}  // namespace
