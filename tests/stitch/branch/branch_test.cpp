#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <numbers>
#include <vector>

#include "polyops/polyops.hpp"
#include "stitch/branch/branch.hpp"
#include "support/shapes.hpp"

namespace tavelo::stitch::branch {
namespace {

using test_support::rings::rect;
TEST(ShapeKey, StandsForTheExactGeometry) {
  const Shape a{rect(0, 0, 10, 10)};
  EXPECT_EQ(shape_key(a), shape_key(Shape{rect(0, 0, 10, 10)}));
  const std::vector<Shape> different = {
      {rect(0, 0, 10, 10.000000000000002)},           // one bit of one coordinate
      {{{0, 0}, {10, 0}}, {{10, 10}, {0, 10}}},      // the same points split otherwise
      {rect(0, 0, 10, 10), {}},                       // an empty ring still counts
      {{{-0.0, 0}, {10, 0}, {10, 10}, {0, 10}}},      // bit patterns, not values
      {},
  };
  for (const Shape& s : different) EXPECT_NE(shape_key(a), shape_key(s));
}

TEST(Outline, BoxesOfAboutFiveMillimetresAroundTheWholeRing) {
  const Shape square{rect(0, 0, 10, 10)};
  const auto o = outline_of(square, shape_key(square));
  // One box per 10 mm side, and the box started at the closing point.
  const std::vector<Box> want = {{{-0.5, -0.5}, {10.5, 0.5}},
                                 {{9.5, -0.5}, {10.5, 10.5}},
                                 {{-0.5, 9.5}, {10.5, 10.5}},
                                 {{-0.5, -0.5}, {0.5, 10.5}},
                                 {{-0.5, -0.5}, {0.5, 0.5}}};
  EXPECT_EQ(o->boxes, want);
  EXPECT_EQ(o->min, (Pt{-0.5, -0.5}));
  EXPECT_EQ(o->max, (Pt{10.5, 10.5}));
  // Shared from the cache on the next question.
  EXPECT_EQ(outline_of(square, shape_key(square)).get(), o.get());
  // A short ring is one box.
  const Shape small{rect(0, 0, 1, 1)};
  EXPECT_EQ(outline_of(small, shape_key(small))->boxes.size(), 1u);
}

TEST(Joined, OutlinesWithinAboutOneMillimetreOrOneInsideTheOther) {
  struct Case {
    const char* name;
    Shape a, b;
    bool touch;
  };
  const Case cases[] = {
      {"0.9 mm apart", {rect(0, 0, 10, 10)}, {rect(10.9, 0, 20, 10)}, true},
      {"1.1 mm apart", {rect(0, 0, 10, 10)}, {rect(11.1, 0, 20, 10)}, false},
      {"far inside", {rect(0, 0, 40, 40)}, {rect(18, 18, 22, 22)}, true},
      {"in a hole without touching", {rect(0, 0, 40, 40), rect(10, 10, 30, 30)}, {rect(18, 18, 22, 22)}, false},
      {"no points", {rect(0, 0, 10, 10)}, {{}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(joined(c.a, shape_key(c.a), c.b, shape_key(c.b)), c.touch);
    EXPECT_EQ(joined(c.b, shape_key(c.b), c.a, shape_key(c.a)), c.touch);
  }
}

TEST(Reachable, KeepsTheShapesConnectedToThePathOrTheOthers) {
  const Shape a{rect(0, 0, 10, 10)};
  const Shape b{rect(10.5, 0, 20, 10)};   // touches a
  const Shape c{rect(20.5, 0, 30, 10)};   // touches b
  const Shape far{rect(60, 0, 70, 10)};   // touches nothing
  const std::vector<Shape> all{a, b, c, far};
  // An empty path and no others: nothing.
  EXPECT_TRUE(reachable(all, {}, {}).empty());
  // An empty path: every shape joined to the others, and the shapes joined to those.
  const std::vector<Shape> others{{rect(-3, 0, -0.5, 10)}};
  EXPECT_EQ(reachable(all, {}, others), (std::vector<Shape>{a, b, c}));
  // A travel inside a: a, and b joined to it, are near the window; c lies wholly
  // outside it (more than 3 mm plus half the travel), so the chain stops at b.
  const std::vector<Pt> path{{2, 5}, {6, 5}};
  EXPECT_EQ(reachable(all, path, {}), (std::vector<Shape>{a, b}));
  // A travel touching nothing keeps nothing, however many shapes touch each other.
  const std::vector<Pt> outside{{40, 40}, {41, 40}};
  EXPECT_TRUE(reachable(all, outside, {}).empty());
  // A path point inside a shape seeds it even when its outline is far away.
  const Shape big{rect(-50, -50, 50, 50)};
  EXPECT_EQ(reachable({big}, std::vector<Pt>{{0, 0}}, {}), (std::vector<Shape>{big}));
}

TEST(UnionAll, NormalisesAndMergesInOrder) {
  EXPECT_TRUE(union_all({}).empty());
  const Rings one = union_all({{rect(0, 0, 10, 10)}});
  EXPECT_DOUBLE_EQ(polyops::area(one), 100.0);
  // A first shape that normalises to nothing lets the second one start the union.
  const Rings second = union_all({{{{0, 0}, {1, 1}}}, {rect(0, 0, 2, 2)}});
  EXPECT_DOUBLE_EQ(polyops::area(second), 4.0);
  const Rings two = union_all({{rect(0, 0, 10, 10)}, {rect(5, 5, 15, 15)}, {}});
  EXPECT_DOUBLE_EQ(polyops::area(two), 175.0);
  // Asked again, the cached answer is the same.
  EXPECT_EQ(union_all({{rect(0, 0, 10, 10)}, {rect(5, 5, 15, 15)}}), two);
}

TEST(ShownLength, CountsWhatLiesOutsideTheShrunkenCover) {
  const Rings cover{rect(0, 0, 10, 10)};
  EXPECT_EQ(shown_length(std::vector<Pt>{{1, 1}, {9, 9}}, cover), 0.0);
  EXPECT_EQ(shown_length(std::vector<Pt>{{1, 1}}, cover), 0.0);
  EXPECT_DOUBLE_EQ(shown_length(std::vector<Pt>{{20, 0}, {30, 0}}, cover), 10.0);
  // Half in, half out: 5 mm outside, measured at 4 samples per mm.
  EXPECT_NEAR(shown_length(std::vector<Pt>{{5, 5}, {15, 5}}, cover), 5.0, 0.25);
  // Within 0.15 mm of the edge counts as shown.
  EXPECT_DOUBLE_EQ(shown_length(std::vector<Pt>{{1, 0.1}, {9, 0.1}}, cover), 8.0);
  // A hole shows, with the band within 0.15 mm of its edge: 2 + 2 x 0.15 mm.
  const Rings framed{rect(0, 0, 10, 10), rect(4, 4, 6, 6)};
  EXPECT_NEAR(shown_length(std::vector<Pt>{{1, 5}, {9, 5}}, framed), 2.3, 0.26);
  // A covering with a point that is not a number has no inset: all of it shows.
  Rings broken = cover;
  broken[0][2].x = std::numeric_limits<double>::quiet_NaN();
  EXPECT_DOUBLE_EQ(shown_length(std::vector<Pt>{{1, 1}, {9, 1}}, broken), 8.0);
}

}  // namespace
}  // namespace tavelo::stitch::branch
