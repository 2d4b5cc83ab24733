/*
 * Checks the canvas rulers: how a number is written, how far apart ticks and labels stand at a
 * zoom, and which ticks cover a stretch of screen. ticks_counting brings these together, taking a
 * camera, a screen and a range along one axis and returning ticks with a screen position and a
 * value in the ruler's unit. Whichever way the values count, the ticks come back in ascending
 * screen position.
 */
#include "zorl/canvas/rulers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rulers_test {

namespace {

using zorl::canvas::Box;
using zorl::canvas::Camera2d;
using zorl::canvas::Point;
namespace rulers = zorl::canvas::rulers;
using rulers::RulerUnit;
using rulers::Tick;

const Box screen_400{{0, 0}, {400, 400}};

// With no pan and the world centre at zero, a world x lands at 200 + zoom x value on the 400 point
// screen. The wide limits keep make from clamping the zooms used here.
Camera2d camera(double zoom, bool flip_y = false) { return Camera2d::make(zoom, {}, 0.0001, 1000, flip_y); }

bool sorted_by_pos(const std::vector<Tick>& ticks) {
  return std::is_sorted(ticks.begin(), ticks.end(), [](const Tick& a, const Tick& b) { return a.pos < b.pos; });
}

TEST(RulerLabel, WritesWholeNumbersPlainlyAndTrimsDecimals) {
  struct Case {
    double value;
    std::string want;
  };
  // Rounding noise has to vanish without costing real decimals: 0.30000000000000004, which 0.1 +
  // 0.2 gives in doubles, reads "0.3", yet 0.375 keeps three places.
  const Case cases[] = {
      {25, "25"},
      {-10, "-10"},
      {0, "0"},
      {0.30000000000000004, "0.3"},
      {-1e-10, "0"},
      {-0.0000005, "0"},  // near zero from below: never "-0"
      {3.0000001, "3"},
      {2.5, "2.5"},
      {1.75, "1.75"},
      {0.125, "0.125"},  // an eighth of an inch keeps its third decimal
      {0.375, "0.375"},
      {-0.25, "-0.25"},
      {2000.5, "2000.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(RulerUnit::label(c.value), c.want) << c.value;
}

TEST(RulerSpacing, PicksTheFirstStepsThatReadAtTheZoom) {
  struct Case {
    RulerUnit unit;
    double zoom;
    // Results are in millimetres even for an inch ruler, hence the factor 25.4 in its rows.
    double label_mm;
    double tick_mm;
    const char* why;
  };
  // At zoom 4 a 2 mm tick is 8 points, past the 7 point minimum, and a 20 mm label is 80. At
  // 0.005, 2000 mm is 10 points, enough for a tick, but 5000 mm is only 25, so labels fall back to
  // the largest step.
  const Case cases[] = {
      {RulerUnit::millimetres(), 4.0, 20, 2, "1 mm is 4 points, 10 mm is 40: below the minimums"},
      {RulerUnit::millimetres(), 0.005, 5000, 2000, "far out: labels on the largest step"},
      {RulerUnit::millimetres(), 0.001, 5000, 5000, "nothing reaches 7 points: ticks on the labels"},
      {RulerUnit::millimetres(), 200, 1, 1, "close in: the smallest step"},
      {RulerUnit::inches(), 20, 0.125 * 25.4, 0.125 * 25.4, "an eighth of an inch is 63.5 points"},
      {RulerUnit::inches(), 1, 5 * 25.4, 0.5 * 25.4, "inches at one point a millimetre"},
      {RulerUnit{{}, "x", 1.0}, 4, 1, 1, "no steps at all count as one"},
  };
  for (const Case& c : cases) {
    const rulers::Spacing s = rulers::spacing(c.unit, c.zoom);
    EXPECT_DOUBLE_EQ(s.label, c.label_mm) << c.why;
    EXPECT_DOUBLE_EQ(s.tick, c.tick_mm) << c.why;
    EXPECT_LE(s.tick, s.label) << c.why;
  }
}

TEST(RulerTicks, CountFromTheOriginWithLabelsOnTheLabelStep) {
  // Zoom 4 over 400 points about the world origin: -50 .. 50 mm, a tick every 2 mm.
  const auto ticks = rulers::ticks_counting(camera(4), screen_400, false, 0, 400, {}, RulerUnit::millimetres(), false);
  // Both ends count: 100 mm / 2 mm + 1 = 51.
  ASSERT_EQ(ticks.size(), 51u);
  EXPECT_DOUBLE_EQ(ticks.front().value, -50);
  EXPECT_DOUBLE_EQ(ticks.back().value, 50);
  EXPECT_TRUE(sorted_by_pos(ticks));
  std::vector<double> majors;
  for (const Tick& t : ticks) {
    if (t.major) majors.push_back(t.value);
    EXPECT_NEAR(t.pos, 200 + 4 * t.value, 1e-9);
  }
  // Labels fall on multiples of 20 mm from the origin, so the ends at -50 and 50 have plain ticks.
  EXPECT_EQ(majors, (std::vector<double>{-40, -20, 0, 20, 40}));

  // An origin moved 10 mm right counts from there.
  const auto moved = rulers::ticks_counting(camera(4), screen_400, false, 0, 400, {10, 0}, RulerUnit::millimetres(), false);
  const auto zero = std::find_if(moved.begin(), moved.end(), [](const Tick& t) { return t.value == 0; });
  ASSERT_NE(zero, moved.end());
  // World x 10 lies at 200 + 4 x 10 = 240.
  EXPECT_NEAR(zero->pos, 240, 1e-9);
  EXPECT_TRUE(zero->major);
}

TEST(RulerTicks, ReversedFlippedAndInchRulersStayInScreenOrder) {
  const auto reversed = rulers::ticks_counting(camera(4), screen_400, false, 0, 400, {}, RulerUnit::millimetres(), true);
  ASSERT_FALSE(reversed.empty());
  EXPECT_TRUE(sorted_by_pos(reversed));
  for (const Tick& t : reversed) {
    // The small margin leaves out the origin's own tick, whose value is 0 and not negative.
    if (t.pos > 200 + 1e-9) {
      EXPECT_LT(t.value, 0) << "right of the origin counts negative";
    }
    EXPECT_NEAR(t.pos, 200 - 4 * t.value, 1e-9);
  }

  // With y up on screen the vertical ruler's values grow upwards, still sorted by position.
  const auto flipped = rulers::ticks_counting(camera(4, true), screen_400, true, 0, 400, {}, RulerUnit::millimetres(), false);
  ASSERT_FALSE(flipped.empty());
  EXPECT_TRUE(sorted_by_pos(flipped));
  EXPECT_GT(flipped.front().value, flipped.back().value);

  // Eighths of an inch: every tick labelled, values readable in three decimals.
  const auto inches = rulers::ticks_counting(camera(20), screen_400, false, 200, 400, {}, RulerUnit::inches(), false);
  ASSERT_GE(inches.size(), 3u);
  // The range starts at the origin, point 200, and an eighth of an inch is 63.5 points, so ticks
  // stand at 200, 263.5, 327 and 390.5 with values 0, 0.125, 0.25 and 0.375.
  EXPECT_TRUE(inches[0].major && inches[1].major);
  EXPECT_EQ(RulerUnit::label(inches[1].value), "0.125");
  EXPECT_EQ(RulerUnit::label(inches[3].value), "0.375");
}

TEST(RulerTicks, AreCappedAndRefuseNumbersThatAreNot) {
  const Box wide{{0, 0}, {100000, 400}};
  // Uncapped, 100000 points at zoom 4 would be 25000 mm, or some 12500 ticks at 2 mm.
  const auto capped = rulers::ticks_counting(camera(4), wide, false, 0, 100000, {}, RulerUnit::millimetres(), false);
  EXPECT_EQ(capped.size(), rulers::max_ticks);
  EXPECT_TRUE(sorted_by_pos(capped));

  // lo and hi in either order give the same ticks.
  EXPECT_EQ(rulers::ticks_counting(camera(4), screen_400, false, 400, 0, {}, RulerUnit::millimetres(), false),
            rulers::ticks_counting(camera(4), screen_400, false, 0, 400, {}, RulerUnit::millimetres(), false));

  const double nan = std::nan("");
  EXPECT_TRUE(rulers::ticks_counting(camera(4), screen_400, false, nan, 400, {}, RulerUnit::millimetres(), false).empty());
  // A step of 0 would never advance along the ruler, so it yields no ticks, unlike a unit without
  // steps, which counts as a step of one.
  EXPECT_TRUE(rulers::ticks_counting(camera(4), screen_400, false, 0, 400, {}, RulerUnit{{0}, "z", 1}, false).empty());
}

}  // namespace

}  // namespace rulers_test
