/*
 * Checks the angle, height and centre that FoundText works out from its four corners.
 */
#include "vision/text/text.hpp"

#include <gtest/gtest.h>

namespace tavelo::vision {
namespace {

TEST(FoundText, Measures) {
  struct Case {
    std::array<geom::Pt, 4> corners;
    double angle;
    double height;
    geom::Pt centre;
  };
  // In the slanted case the first edge runs from (10, 0) to (30, 20), hence 45 degrees. The height
  // is the side's length, 20, not the 14.1 between the edges.
  const Case cases[] = {
      {{{{10, 8}, {30, 8}, {30, 20}, {10, 20}}}, 0.0, 12.0, {20, 14}},
      {{{{10, 0}, {30, 20}, {30, 40}, {10, 20}}}, 45.0, 20.0, {20, 20}},
      {{{{0, 0}, {30, 0}, {30, 12}, {0, 12}}}, 0.0, 12.0, {15, 6}},
  };
  for (const Case& c : cases) {
    FoundText t{"word", c.corners, 0.9f};
    EXPECT_NEAR(t.angle(), c.angle, 1e-12);
    EXPECT_NEAR(t.height(), c.height, 1e-12);
    EXPECT_EQ(t.centre(), c.centre);
  }
}

}  // namespace
}  // namespace tavelo::vision
