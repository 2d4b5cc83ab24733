/*
 * Pins down where a measurement may end, what its label says and which gaps are shown, by calling
 * the rule functions directly and comparing points and texts. The two fixtures empty the design
 * before adding their own squares, so snap targets and gaps come from known boxes. Positions are
 * millimetres with y down, and the zoom is points on screen per millimetre. The snapping tests
 * read the selection, the Ctrl flag and the snap switch from the shared app state, while the end,
 * text and shown-gap tests depend on their arguments alone.
 */
#include "app/state/canvas/measure_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/state_support.hpp"
#include "ops/snapping.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace {

using namespace tavelo::app;
using namespace tavelo::app::canvas;
using state_test::square;
using tavelo::ObjectId;
using tavelo::geom::Pt;
using tavelo::ops::arrange::Gap;
using tavelo::production::Units;

// Objects already in the state would be snap targets too, so the list is emptied before a test
// adds its own box.
struct MeasureSnapTest : ::testing::Test, state_test::StateTest {
  MeasureSnapTest() { app.front.design.objects.clear(); }
};

// The grid step follows the zoom; a line within 7 points wins over the grid per axis.
TEST_F(MeasureSnapTest, PointsThenLinesPerAxisThenTheGrid) {
  struct Case {
    const char* what;
    Pt p;
    float zoom;
    Pt want;
  };
  // The step is the first one that covers 10 points. At 4 points a mm, 2 mm covers 8 and 5 mm
  // covers 20, so -7.6 / 5 = -1.52 rounds to -2 steps, which is -10. The edge at x = 30 is 0.4 mm
  // or 4 points from 30.4, while y = 41.3 is 113 points below the box and falls to the grid.
  const Case cases[] = {
      {"4 points a mm: 0.1 to 2 mm are under 10 points, the step is 5 mm", {12.3, -7.6}, 4.0f, {10, -10}},
      {"100 points a mm: the step is 0.1 mm", {12.34, 7.66}, 100.0f, {12.3, 7.7}},
      {"x on the box's right edge, y on the 1 mm grid", {30.4, 41.3}, 10.0f, {30, 41}},
      {"7 points from the edge still snaps", {30.7, 41.3}, 10.0f, {30, 41}},
      {"a node is a point snap, taken whole", {30.3, 29.8}, 10.0f, {30, 30}},
  };
  // The box spans 20 to 30 mm on both axes, so its corner node (30, 30) is about 3.6 points from
  // (30.3, 29.8) at zoom 10.
  add(square(20, 20, 10));
  for (const Case& c : cases) {
    const Pt got = measure_snap(app, c.p.x, c.p.y, c.zoom);
    EXPECT_NEAR(got.x, c.want.x, 1e-9) << c.what;
    EXPECT_NEAR(got.y, c.want.y, 1e-9) << c.what;
  }
}

TEST_F(MeasureSnapTest, TheSelectionsOwnEdgesCountAndCtrlTurnsSnappingOff) {
  const ObjectId box = add(square(20, 20, 10));
  app.front.selection = {box};
  const Pt on_edge = measure_snap(app, 30.4, 41.3, 10.0f);
  EXPECT_NEAR(on_edge.x, 30.0, 1e-9) << "a measurement may end on a selected object's edge";
  canvas_state(app).free_move = true;  // Ctrl held
  // Compared exactly: with snapping off the point comes back as given, without even the rounding
  // to the grid.
  EXPECT_EQ(measure_snap(app, 30.4, 41.3, 10.0f), (Pt{30.4, 41.3}));
  EXPECT_EQ(measure_snap(app, 30.3, 29.8, 10.0f), (Pt{30.3, 29.8})) << "not even a node";
  // Ctrl is released first, so that the snap switch alone accounts for the unsnapped point below.
  canvas_state(app).free_move = false;
  app.snap = false;
  EXPECT_EQ(measure_snap(app, 30.4, 41.3, 10.0f), (Pt{30.4, 41.3}));
}

TEST(MeasureEnd, ShiftKeepsTheLengthAndRoundsTheDirectionTo15Degrees) {
  struct Case {
    Pt end;
    double length;
    double degrees;  // design axes, y down
  };
  const Case cases[] = {
      {{10, 1}, std::sqrt(101.0), 0.0},  // 10.05 mm on the horizontal through the start
      {{10, 3}, std::sqrt(109.0), 15.0},  // 16.7 degrees: 10.44 mm at 15
      {{-3, -10}, std::sqrt(109.0), -105.0},
  };
  // A start away from the origin shows that the angle is taken from the start point. The last case
  // points at -106.7 degrees, and the nearest multiple of 15 is -105.
  const Pt start{5, 5};
  for (const Case& c : cases) {
    const Pt got = measure_end(start, start + c.end, true);
    const Pt d = got - start;
    EXPECT_NEAR(d.len(), c.length, 1e-9);
    EXPECT_NEAR(std::atan2(d.y, d.x) * 180.0 / std::numbers::pi, c.degrees, 1e-9);
  }
  EXPECT_EQ(measure_end(start, {15, 6}, false), (Pt{15, 6}));
  EXPECT_EQ(measure_end(start, start, true), start) << "no direction to round";
  // The turned end is sqrt(101) = 10.0499 mm along x, which one decimal shows as 10.0.
  EXPECT_EQ(tavelo::production::fmt(Units::Millimetres, measure_end({}, {10, 1}, true).x), "10.0 mm");
  EXPECT_EQ(tavelo::production::fmt(Units::Millimetres, std::sqrt(109.0)), "10.4 mm");
}

TEST(MeasureTexts, TheLabelsReadAsWritten) {
  struct Case {
    Pt a, b;
    Units units;
    const char* want;
  };
  // The angle here counts upwards as positive, so an end at y = -10 reads 90 degrees. Across and
  // down are sizes without a sign: from (10, 10) to (0, 20) x falls by 10 and the text still says
  // 10.0 mm across. The 1e-9 row guards against an angle that would print as -0.
  const Case cases[] = {
      {{0, 0}, {10, 0}, Units::Millimetres, "10.0 mm at 0\u00B0\n10.0 mm across, 0.0 mm down"},
      {{0, 0}, {0, -10}, Units::Millimetres, "10.0 mm at 90\u00B0\n0.0 mm across, 10.0 mm down"},
      {{10, 10}, {0, 20}, Units::Millimetres, "14.1 mm at -135\u00B0\n10.0 mm across, 10.0 mm down"},
      {{0, 0}, {25.4, 0}, Units::Inches, "1.00 in at 0\u00B0\n1.00 in across, 0.00 in down"},
      {{0, 0}, {10, 1e-9}, Units::Millimetres, "10.0 mm at 0\u00B0\n10.0 mm across, 0.0 mm down"},
  };
  for (const Case& c : cases) EXPECT_EQ(measure_text(c.units, c.a, c.b), c.want);
  // The direction drag counts in the design's axes, y down.
  EXPECT_EQ(direction_text({0, 0}, {10, 10}), "45\u00B0");
  EXPECT_EQ(direction_text({0, 0}, {-10, 0}), "180\u00B0");
  EXPECT_EQ(direction_text({0, 0}, {0.01, 0}), std::nullopt) << "0.01 mm or less shows no angle";
  EXPECT_EQ(direction_text({0, 0}, {0.011, 0}), "0\u00B0");
  Gap gap;
  gap.size = 2.0;
  EXPECT_EQ(gap_text(Units::Millimetres, gap), "2.0 mm");
  // 2.0 / 25.4 = 0.0787, shown as 0.08 in, and an equal gap gets the sign in front.
  gap.equal = true;
  EXPECT_EQ(gap_text(Units::Inches, gap), "= 0.08 in");
}

// The boxes span 0 to 10 and 30 to 40 mm in x at the same height, so the one gap between them is
// 30 - 10 = 20 mm to the right.
struct HoverGapsTest : ::testing::Test, state_test::StateTest {
  HoverGapsTest() {
    app.front.design.objects.clear();
    mine = add(square(0, 0, 10));
    other = add(square(30, 0, 10));
    app.front.selection = {mine};
  }
  ObjectId mine, other;
};

TEST_F(HoverGapsTest, EmptyCanvasGivesTheHoopEdgesAnotherObjectOnlyItsOwnGaps) {
  const auto to_edges = gaps_toward(app.front.design, app.front.selection, std::nullopt);
  ASSERT_EQ(to_edges.size(), 4u);
  for (const Gap& g : to_edges) EXPECT_FALSE(g.to);
  // Hovering a selected object counts as hovering the empty canvas, as a selection has no gap to
  // itself.
  EXPECT_EQ(gaps_toward(app.front.design, app.front.selection, mine), to_edges) << "over the selection itself";
  const auto to_other = gaps_toward(app.front.design, app.front.selection, other);
  ASSERT_EQ(to_other.size(), 1u);
  EXPECT_EQ(to_other[0].to, other);
  EXPECT_EQ(to_other[0].direction, 1);
  EXPECT_NEAR(to_other[0].size, 20.0, 1e-9);
  EXPECT_TRUE(gaps_toward(app.front.design, {}, other).empty()) << "no selection box";
}

TEST_F(HoverGapsTest, ASelectionPastTheHoopsEdgeGivesANegativeGap) {
  // The hoop is centred on the origin, so a width of 100 puts its right edge at 50, and the gap is
  // 50 - 55 = -5.
  app.front.design.hoop.width = 100.0;
  app.front.design.get(mine)->translate(45, 0);  // 45..55 mm against an edge at 50
  const auto gaps = gaps_toward(app.front.design, app.front.selection, std::nullopt);
  ASSERT_EQ(gaps.size(), 4u);
  // The gap to the right is expected second in the list, so this test also fixes the order of the
  // sides.
  EXPECT_EQ(gaps[1].direction, 1);
  EXPECT_NEAR(gaps[1].size, -5.0, 1e-9);
}

TEST(ShownGaps, AMovesGapsWhileItRunsOrLastsElseTheHoverGaps) {
  // One moved gap against two hovered ones lets the size alone tell which list was returned.
  std::vector<Gap> moved(1), hovered(2);
  EXPECT_EQ(shown_gaps(moved, 0.0, 5.0, true, hovered).size(), 1u) << "during the move";
  EXPECT_EQ(shown_gaps(moved, 6.0, 5.0, false, hovered).size(), 1u) << "before they run out";
  // The end time itself is already too late: the moved gaps stay only while it is greater than the
  // current time.
  EXPECT_EQ(shown_gaps(moved, 5.0, 5.0, false, hovered).size(), 2u) << "once they ran out";
  EXPECT_EQ(shown_gaps({}, 6.0, 5.0, true, hovered).size(), 2u) << "a move without gaps";
}

}  // namespace
