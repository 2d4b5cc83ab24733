/*
 * Builds one dot as a satin column and checks its settings and the nodes of both rails against a
 * circle of radius 1 round (10, 20), and that the design's object list stays empty.
 */
#include "autodigitize/build/dots.hpp"

#include <gtest/gtest.h>

namespace tavelo::autodigitize {
namespace {

TEST(SatinDot, TwoRailsOfFiveSmoothNodesRoundTheCentre) {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  const design::EmbObject dot = satin_dot(10.0, 20.0, 1.0, ThreadIndex{3}, d);
  EXPECT_TRUE(d.objects.empty());
  EXPECT_EQ(dot.name, "Dot");
  EXPECT_EQ(dot.style, design::params::Style::Satin);
  EXPECT_EQ(dot.color.value, 3u);
  EXPECT_TRUE(dot.params.underlay.empty());
  EXPECT_EQ(dot.params.spacing, 0.35);
  EXPECT_EQ(dot.params.pull_comp, 0.1);
  const auto& col = std::get<design::Column>(dot.shape.as_variant());
  EXPECT_TRUE(col.rungs.empty());
  // Steps of 45 degrees from top to bottom by way of the left: 10 - cos 45° = 9.293. Both rails
  // share the first and last point, so the column narrows to nothing there; the tolerance covers
  // the rounding to three decimals.
  const double left[5][2] = {{10, 19}, {9.293, 19.293}, {9, 20}, {9.293, 20.707}, {10, 21}};
  ASSERT_EQ(col.left.size(), 5u);
  ASSERT_EQ(col.right.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(col.left[i].p.x, left[i][0], 5e-4);
    EXPECT_NEAR(col.left[i].p.y, left[i][1], 5e-4);
    EXPECT_NEAR(col.right[i].p.x, 20.0 - left[i][0], 5e-4);  // mirrored in x = 10
    EXPECT_NEAR(col.right[i].p.y, left[i][1], 5e-4);
    EXPECT_EQ(col.left[i].kind, design::NodeKind::Smooth);
    EXPECT_FALSE(col.left[i].h_in || col.left[i].h_out || col.right[i].h_in || col.right[i].h_out);
  }
}

}  // namespace
}  // namespace tavelo::autodigitize
