#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "geom/geom.hpp"
#include "stitch/textures/support.hpp"
#include "stitch/textures/textures.hpp"

namespace tavelo::stitch::textures {
namespace {

using geom::Ring;
using test::disc;
using test::expect_runs_inside;
using test::rect;

Params stipple_params(double spacing, std::uint64_t seed) {
  Params p;
  p.spacing = spacing;
  p.seed = seed;
  return p;
}

// ---- the random source ----

TEST(StippleRandom, FirstDrawsArePinnedPerSeed) {
  struct Case {
    std::uint64_t seed;
    std::vector<std::uint64_t> first;
  };
  // xorshift64* (shifts 12, 25, 27; multiplier 0x2545F4914F6CDD1D) from the seed times
  // the golden-ratio constant with its lowest bit set.
  const std::vector<Case> cases{
      {0, {0x47e4ce4b896cdd1d, 0xabcfa6a8e079651d, 0xb9d10d8feb731f57, 0x4db418a0bb1b019d}},
      {1, {0x0d83b3e29a21487a, 0x54c44c79f1fe9d67, 0xa845f342007a0e78, 0x7d6e0b878a794779}},
      {42, {0x7c3d3da730e9fd2b, 0xbc6674d09f2b33fc, 0xc1cdcc7e24288d6f, 0x321e8b4f38074d7f}},
      {std::numeric_limits<std::uint64_t>::max(),
       {0x743bb8485d8e2597, 0xdb38fbb5e6806699, 0x84fbbd44d1d5ec31, 0x8bf92b7d3d772a9c}},
  };
  for (const auto& c : cases) {
    StippleRandom r(c.seed);
    for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(r.next(), c.first[i]) << "seed " << c.seed << " draw " << i;
  }
}

TEST(StippleRandom, AChoiceIsTheOutputModuloTheCount) {
  for (const std::uint64_t seed : {0ULL, 7ULL, 123456789ULL}) {
    StippleRandom a(seed), b(seed);
    for (const std::size_t n : {1u, 2u, 3u, 4u, 3u, 2u, 1u, 4u}) EXPECT_EQ(a.draw(n), b.next() % n) << seed;
  }
}

// ---- the maze ----

// The meander of a 4 x 3 grid of cells 2 mm apart (a shape whose every cell is
// inside), as integer corners of the 1 mm pixel lattice: an independent reading of the
// maze, its outline and the straight-stretch removal, for two seeds.
TEST(Stipple, MazeOutlineIsPinnedForTwoSeeds) {
  struct Case {
    std::uint64_t seed;
    std::vector<std::pair<int, int>> corners;
  };
  const std::vector<Case> cases{
      {1, {{1, 1}, {4, 1}, {4, 4}, {2, 4}, {2, 5}, {5, 5}, {5, 3}, {7, 3}, {7, 2}, {5, 2}, {5, 1},
           {8, 1}, {8, 6}, {7, 6}, {7, 4}, {6, 4}, {6, 6}, {1, 6}, {1, 3}, {3, 3}, {3, 2}, {1, 2}}},
      {42, {{1, 1}, {2, 1}, {2, 3}, {6, 3}, {6, 5}, {7, 5}, {7, 2}, {3, 2}, {3, 1}, {8, 1}, {8, 6}, {1, 6},
            {1, 5}, {5, 5}, {5, 4}, {1, 4}}},
  };
  // Inset by 0.5 mm the 8 x 6 box holds cells centred at x = 1, 3, 5, 7 and y = 1, 3, 5;
  // lattice corner (j, k) lies at (j − 0.5, k − 0.5).
  const Rings shape{rect(0, 0, 8, 6)};
  for (const auto& c : cases) {
    Ring want;
    for (const auto& [j, k] : c.corners) want.push_back({j - 0.5, k - 0.5});
    want = geom::chaikin_ring(geom::chaikin_ring(want));
    want.push_back(want.front());
    const auto got = stipple_outlines(shape, stipple_params(1.0, c.seed));
    ASSERT_EQ(got.size(), 1u) << "seed " << c.seed;
    ASSERT_EQ(got[0].size(), want.size()) << "seed " << c.seed;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[0][i].x, want[i].x, 1e-6) << "seed " << c.seed << " point " << i;
      EXPECT_NEAR(got[0][i].y, want[i].y, 1e-6) << "seed " << c.seed << " point " << i;
    }
  }
}

TEST(Stipple, OneCellGivesASixteenPointSquareAroundIt) {
  // X = 0.5: a 0.9 mm square insets to 0.65 mm, narrower than the 1 mm pitch, so it
  // holds one cell at its centre.
  const Pt c{4.0, -2.0};
  const Rings shape{rect(c.x - 0.45, c.y - 0.45, c.x + 0.45, c.y + 0.45)};
  const auto got = stipple_outlines(shape, stipple_params(0.5, 9));
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 17u) << "16 points after two smoothing passes, then the closing point";
  EXPECT_EQ(got[0].front(), got[0].back());
  Ring square{{c.x - 0.25, c.y - 0.25}, {c.x + 0.25, c.y - 0.25}, {c.x + 0.25, c.y + 0.25}, {c.x - 0.25, c.y + 0.25}};
  const Ring want = geom::chaikin_ring(geom::chaikin_ring(square));
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[0][i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[0][i].y, want[i].y, 1e-9) << i;
  }
  const auto runs = stipple(shape, stipple_params(0.5, 9));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].front(), runs[0].back()) << "the run closes on itself";
}

TEST(Stipple, SameSeedSameMeanderAnotherSeedAnotherMeanderOfTheSameRuns) {
  const Rings shape{disc({0, 0}, 10.0), disc({30, 0}, 6.0)};
  const auto first = stipple_outlines(shape, stipple_params(0.6, 5));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(stipple_outlines(shape, stipple_params(0.6, 5)), first);
  EXPECT_EQ(stipple(shape, stipple_params(0.6, 5)), stipple(shape, stipple_params(0.6, 5)));
  for (const std::uint64_t seed : {0ULL, 1ULL, 6ULL, 0xFFFFFFFFFFFFFFFFULL}) {
    const auto other = stipple_outlines(shape, stipple_params(0.6, seed));
    EXPECT_EQ(other.size(), first.size()) << "seed " << seed;
    EXPECT_NE(other, first) << "seed " << seed;
  }
}

TEST(Stipple, EveryStitchLiesInsideTheShapeAndEveryRunCloses) {
  struct Case {
    const char* what;
    Rings shape;
    double spacing;
    double tolerance;  // the smoothed corners of cells on a slanted edge may reach a little past it
  };
  const std::vector<Case> cases{
      {"rectangle", {rect(-10, -4, 12, 9)}, 0.5, 1e-6},
      {"disc", {disc({2, 3}, 9.0)}, 0.8, 0.04},
      {"disc with a hole", {disc({0, 0}, 12.0), rect(-4, -4, 4, 4)}, 0.5, 0.04},
  };
  for (const auto& c : cases) {
    const auto runs = stipple(c.shape, stipple_params(c.spacing, 3));
    ASSERT_FALSE(runs.empty()) << c.what;
    for (const auto& run : runs) {
      EXPECT_EQ(run.front(), run.back()) << c.what;
      for (const Pt p : run) EXPECT_TRUE(test::inside_or_on(p, c.shape, c.tolerance)) << c.what << " (" << p.x << ", " << p.y << ")";
    }
  }
}

TEST(Stipple, SeparateIslandsKeepTheirOrderByFirstCorner) {
  // Listed right first, then left, then below-left: the runs come by x, then y.
  const Rings shape{rect(20, 0, 26, 6), rect(0, 10, 6, 16), rect(0, 0, 6, 6)};
  const auto got = stipple_outlines(shape, stipple_params(0.5, 2));
  ASSERT_EQ(got.size(), 3u);
  const auto box0 = geom::BBox::of(got[0]);
  const auto box1 = geom::BBox::of(got[1]);
  const auto box2 = geom::BBox::of(got[2]);
  EXPECT_LT(box0.max.x, 6.0);
  EXPECT_LT(box0.max.y, 6.0) << "upper left first";
  EXPECT_LT(box1.max.x, 6.0);
  EXPECT_GT(box1.min.y, 10.0) << "lower left second";
  EXPECT_GT(box2.min.x, 20.0) << "right last";
}

TEST(Stipple, NoPassageCrossesTheGapBetweenIslands) {
  // X = 0.5, pitch 1: cells at x = 9.5 and 10.5 lie in the two insets, but the way between
  // them crosses the 0.2 mm gap, so the islands stay two meanders, each inside its own.
  const Params p = stipple_params(0.5, 4);
  for (const double gap : {0.2, 2.0}) {
    const Rings shape{rect(0, 0, 10, 10), rect(10 + gap, 0, 20 + gap, 10)};
    const auto runs = stipple(shape, p);
    ASSERT_EQ(runs.size(), 2u) << gap;
    EXPECT_LT(test::length_outside(runs, shape), 1e-9) << gap;
  }
}

TEST(Stipple, AtMostFourHundredThousandCells) {
  // One row of cells 1 mm apart; the inset of a 0.6 mm tall strip is 0.1 mm tall.
  const Params p = stipple_params(0.5, 1);
  const auto at_cap = stipple_outlines({rect(0, 0, 399'999.75, 0.6)}, p);
  ASSERT_EQ(at_cap.size(), 1u) << "400000 cells are stitched";
  EXPECT_EQ(at_cap[0].size(), 17u) << "one straight corridor";
  EXPECT_TRUE(stipple_outlines({rect(0, 0, 400'000.75, 0.6)}, p).empty()) << "400001 cells are not";
}

TEST(Stipple, SpacingFloorsAtHalfAMillimetre) {
  const Rings shape{disc({0, 0}, 6.0)};
  const auto floor = stipple_outlines(shape, stipple_params(0.5, 11));
  ASSERT_FALSE(floor.empty());
  EXPECT_EQ(stipple_outlines(shape, stipple_params(0.2, 11)), floor);
  EXPECT_NE(stipple_outlines(shape, stipple_params(0.7, 11)), floor);
}

TEST(Stipple, NothingWhenTheInsetRemovesTheShape) {
  EXPECT_TRUE(stipple({}, stipple_params(0.5, 1)).empty());
  EXPECT_TRUE(stipple({rect(0, 0, 0.4, 30)}, stipple_params(0.5, 1)).empty()) << "0.4 mm wide, inset by 0.25 each side";
}

}  // namespace
}  // namespace tavelo::stitch::textures
