/*
 * Long stitches are cut into pieces no longer than a maximum, with the cuts staggered from row to
 * row. split_points returns just the points between the two ends, so the tests add the ends
 * themselves when they measure pieces.
 */
#include "stitch/split/split.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace tavelo::stitch::split {
namespace {

using geom::Pt;

TEST(SplitPoints, TenMillimetresAtFourStaggerByRow) {
  struct Case {
    std::uint64_t row;
    std::vector<double> at;  // mm along the stitch
  };
  // 10 mm at 4 needs three pieces, evenly cut at 10/3 and 20/3. Row 0 moves both cuts back by 2/3
  // and row 1 forward by 2/3, which brings one end piece to exactly 4 mm; row 2 leaves them even.
  const Case cases[] = {
      {0, {8.0 / 3.0, 6.0}},
      {1, {4.0, 22.0 / 3.0}},
      {2, {10.0 / 3.0, 20.0 / 3.0}},
      {3, {8.0 / 3.0, 6.0}},  // the stagger repeats every three rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const auto pts = split_points({0, 0}, {10, 0}, 4.0, c.row);
    ASSERT_EQ(pts.size(), c.at.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      EXPECT_NEAR(pts[i].x, c.at[i], 1e-9);
      EXPECT_EQ(pts[i].y, 0.0);
    }
  }
}

TEST(SplitPoints, ShortStitchesAndDegenerateOnesAreNotSplit) {
  EXPECT_TRUE(split_points({0, 0}, {4, 0}, 4.0, 0).empty());  // exactly the maximum
  EXPECT_TRUE(split_points({1, 1}, {1, 1}, 4.0, 1).empty());  // no length at all
  EXPECT_EQ(split_points({0, 0}, {4.0001, 0}, 4.0, 2).size(), 1u);
}

TEST(SplitPoints, NoPieceLongerThanTheMaximumOnRandomStitches) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> coord(-50.0, 50.0);
  std::uniform_real_distribution<double> len(0.5, 12.0);
  for (int i = 0; i < 2000; ++i) {
    const Pt a{coord(rng), coord(rng)};
    const Pt b{coord(rng), coord(rng)};
    const double max = len(rng);
    const std::uint64_t row = rng() % 10;
    const auto pts = split_points(a, b, max, row);
    std::vector<Pt> all{a};
    all.insert(all.end(), pts.begin(), pts.end());
    all.push_back(b);
    double walked = 0.0;
    for (std::size_t k = 1; k < all.size(); ++k) {
      const double piece = Pt::dist(all[k - 1], all[k]);
      EXPECT_LE(piece, max + 1e-9) << "stitch " << i << " piece " << k;
      // A point off the line or out of order would make this sum longer than the stitch, by the
      // triangle inequality.
      walked += piece;
    }
    // The points lie on the stitch, in order: the pieces add up to its length.
    EXPECT_NEAR(walked, Pt::dist(a, b), 1e-9);
  }
}

}  // namespace
}  // namespace tavelo::stitch::split
