/*
 * Checks which lines a moving box can line up with and how far it must go to reach them, using
 * boxes in millimetres and a hoop centred on the origin. A scene gathers lines from the sources
 * that are switched on; snapping takes the nearest within a reach, and stepping takes the next one
 * in a direction. Passing true asks about positions along x, false about those along y. The
 * closing tests work without a scene, on the nearest unit to one side and on the gaps in four
 * directions.
 */
#include "ops/snapping.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace snapping_test {

using namespace tavelo;
using geom::BBox;
using geom::Pt;
using ops::arrange::Edge;
using ops::arrange::LineKind;
using ops::arrange::Scene;
using ops::arrange::Unit;

namespace {

BBox box(double x0, double y0, double x1, double y1) { return BBox{{x0, y0}, {x1, y1}}; }

Unit unit(std::uint64_t id, BBox b) { return Unit{{ObjectId{id}}, b}; }

design::Hoop hoop(double w, double h, design::HoopShape shape = design::HoopShape::Rect) {
  return design::Hoop{"test", w, h, shape};
}

TEST(Snapping, NothingWithEverySwitchOff) {
  const std::vector<Unit> units{unit(1, box(10, 0, 20, 10))};
  const std::vector<design::Guide> guides{{true, 5}};
  // The switches after the grid step are off by default, so the unit, the guide and the 10 mm step
  // are all supplied and still give no line, even with a reach of 100 mm.
  Scene scene{units, hoop(100, 100), guides, 10.0};
  EXPECT_TRUE(scene.lines(true).empty());
  EXPECT_FALSE(scene.snap_axis(box(21, 0, 31, 10), true, 100));
  EXPECT_FALSE(scene.next(box(21, 0, 31, 10), true, true));
  EXPECT_FALSE(scene.next(box(21, 0, 31, 10), true, false));
}

TEST(Snapping, LinesInTheirOrder) {
  const std::vector<Unit> units{unit(7, box(10, 0, 20, 10))};
  const std::vector<design::Guide> guides{{true, 5}, {false, 8}, {true, -3}};
  Scene scene{units, hoop(100, 80), guides, 0.0, false, true, true, true};
  const auto lines = scene.lines(true);
  std::vector<double> at;
  for (const auto& l : lines) at.push_back(l.at);
  // Hoop centre, hoop edges at half the 100 mm width, guides as listed, then the unit's left,
  // centre and right. The guide at 8 is absent because it belongs to the other axis. The list is
  // not sorted by position, and its order matters because it settles ties.
  EXPECT_EQ(at, (std::vector<double>{0, -50, 50, 5, -3, 10, 15, 20}));
  EXPECT_EQ(lines[1].side, Edge::Min);
  EXPECT_EQ(lines[2].side, Edge::Max);
  EXPECT_EQ(lines[5].kind, LineKind::Object);
  EXPECT_EQ(lines[6].marks, Edge::Centre);
  EXPECT_EQ(lines[7].unit, ObjectId{7});
  EXPECT_EQ(scene.lines(false)[1].at, -40.0);
}

TEST(Snapping, ABoxOnALineStaysAndStepsPastIt) {
  const std::vector<Unit> units{unit(1, box(10, 0, 20, 10))};
  Scene scene{units, hoop(100, 100), {}, 0.0, false, true, false, false};
  // The box's left edge is on the unit's right edge already. That is a snap with a move of zero,
  // which must stay distinct from finding no snap.
  const auto snapped = scene.snap_axis(box(20, 0, 30, 10), true, 1.0);
  ASSERT_TRUE(snapped);
  EXPECT_EQ(snapped->line.at, 20.0);
  EXPECT_EQ(snapped->edge, Edge::Min);
  EXPECT_EQ(snapped->delta, 0.0);

  // Centre to centre.
  const auto centred = scene.snap_axis(box(13, 0, 18, 10), true, 1.0);
  ASSERT_TRUE(centred);
  EXPECT_EQ(centred->line.marks, Edge::Centre);
  EXPECT_EQ(centred->edge, Edge::Centre);
  // The box's centre is 15.5 and the unit's is 15. Its side edges, at 13 and 18, are at least 2 mm
  // from every line of the unit and so out of the 1 mm reach.
  EXPECT_DOUBLE_EQ(centred->delta, -0.5);

  const std::vector<design::Guide> guides{{true, 20}};
  Scene guided{{}, hoop(100, 100), guides, 0.0, false, false, true, true};
  const auto back = guided.next(box(20, 0, 30, 10), true, false);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->line.kind, LineKind::Guide);  // its Min is in place; its Centre is not
  EXPECT_EQ(back->edge, Edge::Centre);
  EXPECT_DOUBLE_EQ(back->delta, -5.0);
  const auto ahead = guided.next(box(20, 0, 30, 10), true, true);
  ASSERT_TRUE(ahead);
  EXPECT_EQ(ahead->line.kind, LineKind::HoopEdge);
  // The hoop's right edge is at 50 and the box's at 30.
  EXPECT_DOUBLE_EQ(ahead->delta, 20.0);
}

TEST(Snapping, TiesGoToTheEarlierTarget) {
  const std::vector<design::Guide> guides{{true, 10}, {true, 30}};
  Scene scene{{}, hoop(100, 100), guides, 0.0, false, false, false, true};
  // The left edge is 8 mm from the guide at 10 and the right edge 8 mm from the guide at 30, so
  // only the order of the guides decides.
  const auto snapped = scene.snap_axis(box(18, 0, 22, 10), true, 10.0);
  ASSERT_TRUE(snapped);
  EXPECT_EQ(snapped->line.at, 10.0);
  EXPECT_EQ(snapped->edge, Edge::Min);
  EXPECT_DOUBLE_EQ(snapped->delta, -8.0);

  const std::vector<design::Guide> centre{{true, 0}};
  Scene both{{}, hoop(100, 100), centre, 0.0, false, false, true, true};
  // The guide lies exactly on the hoop's centre line, and the hoop's lines are listed before the
  // guides.
  EXPECT_EQ(both.snap_axis(box(-2, 0, 2, 10), true, 1.0)->line.kind, LineKind::HoopCentre);
}

TEST(Snapping, GridWhenNothingElseIsNear) {
  Scene grid{{}, hoop(100, 100), {}, 10.0, true};
  // With lines every 10 mm, the left edge is 3 mm from 0 and the right edge 3 mm from 10, and the
  // tie goes to the left one. A reach of exactly 3 is enough; 2 is not.
  const auto snapped = grid.snap_axis(box(3, 0, 7, 10), true, 3.0);
  ASSERT_TRUE(snapped);
  EXPECT_EQ(snapped->line.kind, LineKind::Grid);
  EXPECT_EQ(snapped->edge, Edge::Min);
  EXPECT_DOUBLE_EQ(snapped->delta, -3.0);
  EXPECT_FALSE(grid.snap_axis(box(3, 0, 7, 10), true, 2.0));

  Scene five{{}, hoop(100, 100), {}, 5.0, true};
  // A grid step goes by the leading edge. The right edge at 9.98 counts as already on 10 and goes
  // on to 15, although the left edge could reach 10 with a slightly shorter move. Going back, the
  // left edge moves from 10 to 5, although the right one is only 2 mm past a line.
  const auto forward = five.next(box(5, 0, 9.98, 10), true, true);
  ASSERT_TRUE(forward);
  EXPECT_DOUBLE_EQ(forward->line.at, 15.0);
  EXPECT_EQ(forward->edge, Edge::Max);
  const auto backward = five.next(box(10, 0, 12, 10), true, false);
  ASSERT_TRUE(backward);
  EXPECT_DOUBLE_EQ(backward->line.at, 5.0);
  EXPECT_EQ(backward->edge, Edge::Min);
}

TEST(Snapping, EqualSpacingTargets) {
  // Three in a row 10 mm apart: a fourth lines up 10 mm after the third.
  const std::vector<Unit> row{unit(1, box(0, 0, 10, 10)), unit(2, box(20, 0, 30, 10)), unit(3, box(40, 0, 50, 10))};
  Scene scene{row, hoop(200, 200), {}, 0.0, false, true};
  const auto snapped = scene.snap_axis(box(57, 0, 67, 10), true, 4.0);
  ASSERT_TRUE(snapped);
  EXPECT_EQ(snapped->line.kind, LineKind::EqualGap);
  EXPECT_DOUBLE_EQ(snapped->line.at, 60.0);
  // The third box ends at 50, so the target is 50 + 10 = 60 and the left edge moves there from 57.
  EXPECT_DOUBLE_EQ(snapped->delta, 3.0);

  // Between two: equal gaps both sides.
  const std::vector<Unit> pair{unit(1, box(0, 0, 10, 10)), unit(2, box(30, 0, 40, 10))};
  Scene between{pair, hoop(200, 200), {}, 0.0, false, true};
  std::vector<double> equal;
  for (const auto& t : between.targets(box(12, 0, 22, 10), true)) {
    if (t.line.kind == LineKind::EqualGap) equal.push_back(t.line.at);
  }
  // The space between the two is 20 mm and the box takes 10 of it, leaving 5 on each side, so its
  // left edge belongs at 15.
  EXPECT_EQ(equal, (std::vector<double>{15.0}));
}

TEST(Neighbour, TouchingAcrossIsNotOverlapping) {
  const BBox b = box(0, 0, 10, 10);
  const std::vector<Unit> touching{unit(1, box(12, 10, 20, 20))};
  EXPECT_FALSE(ops::arrange::neighbour(b, touching, true, true));
  const std::vector<Unit> units{unit(1, box(15, 9, 20, 20)), unit(2, box(12, 5, 14, 6)), unit(3, box(-8, 0, -2, 1))};
  // Units 1 and 2 both overlap the box's height, and unit 2 is nearer, 2 mm away against 5.
  EXPECT_EQ(ops::arrange::neighbour(b, units, true, true)->ids.front(), ObjectId{2});
  EXPECT_EQ(ops::arrange::neighbour(b, units, true, false)->ids.front(), ObjectId{3});
  // None of the three shares any of the box's width, so nothing counts as lying below it.
  EXPECT_FALSE(ops::arrange::neighbour(b, units, false, true));
}

TEST(Gaps, ToTheHoopWithNoUnits) {
  const auto rect = ops::arrange::gaps(box(-10, -5, 10, 5), {}, hoop(100, 80));
  // The directions run left, right, up, down. To the sides that is 50 - 10 = 40, and up and down
  // 40 - 5 = 35.
  const double sizes[] = {40, 40, 35, 35};
  for (std::uint8_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rect[i].direction, i);
    EXPECT_FALSE(rect[i].to);
    EXPECT_DOUBLE_EQ(rect[i].size, sizes[i]);
    EXPECT_FALSE(rect[i].equal);
  }
  EXPECT_EQ(rect[0].until, (Pt{-50, 0}));
  const auto round = ops::arrange::gaps(box(-10, 15, 10, 25), {}, hoop(100, 80, design::HoopShape::Round));
  // The round hoop is an ellipse with half axes 50 and 40, measured at the box's centre height of
  // 20. There its half width is 50 times the root of 1 - (20/40)², about 43.3, less the box's 10.
  EXPECT_NEAR(round[0].size, 50.0 * std::sqrt(0.75) - 10.0, 1e-12);
  EXPECT_NEAR(round[3].size, 40.0 - 25.0, 1e-12);
  const auto flat = ops::arrange::gaps(box(-1, -1, 1, 1), {}, hoop(0, 0, design::HoopShape::Round));
  // A hoop of no size has half axes of zero, where the ellipse formula would divide zero by zero.
  for (const auto& g : flat) EXPECT_FALSE(std::isnan(g.size));
}

TEST(Gaps, EqualMarks) {
  const std::vector<Unit> units{unit(1, box(-30, 0, -20, 10)), unit(2, box(-15, 0, -5, 10)),
                                unit(3, box(30, 0, 40, 10)), unit(4, box(0, 30, 10, 40))};
  const auto g = ops::arrange::gaps(box(0, 0, 10, 10), units, hoop(200, 200));
  EXPECT_EQ(g[0].to, ObjectId{2});
  EXPECT_DOUBLE_EQ(g[0].size, 5.0);
  EXPECT_TRUE(g[0].equal);  // unit 1 is 5 mm further left again
  EXPECT_EQ(g[1].to, ObjectId{3});
  EXPECT_FALSE(g[1].equal);  // 5 against 20: no match
  EXPECT_EQ(g[1].from, (Pt{10, 5}));
  EXPECT_EQ(g[1].until, (Pt{30, 5}));
  EXPECT_EQ(g[3].to, ObjectId{4});
  EXPECT_FALSE(g[2].to);
  // The gap below is 20 mm, the same as the one on the right, but gaps are matched only along
  // their own axis.
  EXPECT_FALSE(g[3].equal);

  const std::vector<Unit> sides{unit(1, box(-15, 0, -5, 10)), unit(2, box(15, 0, 25, 10))};
  const auto s = ops::arrange::gaps(box(0, 0, 10, 10), sides, hoop(200, 200));
  EXPECT_TRUE(s[0].equal);
  EXPECT_TRUE(s[1].equal);
}

}  // namespace

}  // namespace snapping_test
