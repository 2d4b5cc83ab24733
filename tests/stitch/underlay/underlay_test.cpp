/*
 * Exercises the stitch layers laid beneath a column or an area on shapes simple enough to work out
 * the expected points by hand. Column tests pass matching rails and a centre line to column, while
 * area tests pass rings to area; both return blocks that go through one shared check of their
 * flags. Most of the parameter sets hold a single layer, so every block that comes back belongs to
 * it, and the last test lists two layers to pin down their order. Block counts are asserted before
 * a block is indexed, because a failed ASSERT leaves the test instead of reading past the end.
 */
#include "stitch/underlay/underlay.hpp"
#include "support/shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tavelo::stitch::underlay {
namespace {

using test_support::rings::rect;
using design::params::UnderlayKind;
using design::params::UnderlayLayer;
using geom::Ring;
using geom::Rings;

Params with_layer(UnderlayLayer layer) {
  Params p = Params::defaults();
  // Assignment replaces whatever layers the defaults hold, so no other layer can add blocks to the
  // result.
  p.underlay = {layer};
  return p;
}

// A straight column along x from 0 to 10, `width` wide, with rungs 0.5 mm apart.
struct Column {
  // The three lists run in step: left[i] and right[i] are the ends of rung i, and centre[i] is its
  // midpoint.
  std::vector<Pt> left, right, centre;
};
// Gives 21 rungs, x = 0 to 10. Steps of 0.5 are exact in binary, which lets the tests compare some
// end points with EXPECT_EQ.
Column column_of(double width) {
  Column c;
  for (int i = 0; i <= 20; ++i) {
    const double x = 0.5 * i;
    c.left.push_back({x, 0});
    c.right.push_back({x, width});
    c.centre.push_back({x, width / 2});
  }
  return c;
}

// Only closed differs between layer kinds: area edge runs pass true, the other callers false. The
// checks are non-fatal, so a caller goes on to its own checks after a failure here.
void expect_underlay_flags(const Block& b, bool closed) {
  EXPECT_EQ(b.kind, StitchKind::Underlay);
  EXPECT_TRUE(b.reversible);
  EXPECT_EQ(b.closed, closed);
  EXPECT_FALSE(b.trim_before);
  EXPECT_FALSE(b.stop.has_value());
  EXPECT_FALSE(b.thread.has_value());
  EXPECT_FALSE(b.route.has_value());
  EXPECT_FALSE(b.region.has_value());
  EXPECT_GE(b.points.size(), 2u);
}

TEST(InsetPair, EndsMoveInwardButNeverPastTheMiddle) {
  struct Case {
    Pt a, b;
    double inset;
    Pt wa, wb;
  };
  const Case cases[] = {
      {{0, 0}, {0, 4}, 0.2, {0, 0.2}, {0, 3.8}},
      {{0, 0}, {0, 1}, 0.5, {0, 0.45}, {0, 0.55}},  // stops 0.05 mm from the middle
      {{0, 0}, {0, 4}, -1.0, {0, 0}, {0, 4}},       // never outward
      {{0, 0}, {0, 0.05}, 0.2, {0, 0}, {0, 0.05}},  // too short to move at all
      {{3, 3}, {3, 3}, 0.5, {3, 3}, {3, 3}},
  };
  for (const Case& c : cases) {
    // The move at each end is capped at half the length less 0.05 and never drops below zero:
    // length 1 gives 0.45, length 0.05 gives 0. The case with two equal points also shows that a
    // zero length must not yield NaN.
    const auto [a, b] = inset_pair(c.a, c.b, c.inset);
    EXPECT_NEAR(a.x, c.wa.x, 1e-12);
    EXPECT_NEAR(a.y, c.wa.y, 1e-12);
    EXPECT_NEAR(b.x, c.wb.x, 1e-12);
    EXPECT_NEAR(b.y, c.wb.y, 1e-12);
  }
}

TEST(ColumnUnderlay, EdgeRunsAlongBothInsetRailsWithoutClosing) {
  const Column c = column_of(1.0);
  const auto blocks = column(c.left, c.right, c.centre, with_layer({UnderlayKind::Edge, 0.5, 2.0, 0.0, 2.0}));
  ASSERT_EQ(blocks.size(), 1u);
  expect_underlay_flags(blocks[0], false);
  const auto& pts = blocks[0].points;
  // Out along the left rail moved to 0.45, back along the right rail at 0.55.
  EXPECT_EQ(pts.front(), (Pt{0, 0.45}));
  EXPECT_NEAR(pts.back().x, 0.0, 1e-12);
  EXPECT_NEAR(pts.back().y, 0.55, 1e-12);
  // Latches at the first point on the right rail. From then on every point must stay at 0.55, so a
  // run that hops back to the left rail fails.
  bool back = false;
  for (const Pt p : pts) {
    if (std::abs(p.y - 0.55) < 1e-12) back = true;
    EXPECT_NEAR(p.y, back ? 0.55 : 0.45, 1e-9);
  }
  EXPECT_TRUE(back);
}

TEST(ColumnUnderlay, CentreIgnoresTheInsetAndFillMakesNothing) {
  const Column c = column_of(3.0);
  // The inset of 1.0 would show if it were applied, yet the run must keep to the middle, y = 3.0 /
  // 2 = 1.5.
  const auto centre = column(c.left, c.right, c.centre, with_layer({UnderlayKind::Center, 1.0, 2.0, 0.0, 2.0}));
  ASSERT_EQ(centre.size(), 1u);
  expect_underlay_flags(centre[0], false);
  EXPECT_EQ(centre[0].points.front(), c.centre.front());
  EXPECT_EQ(centre[0].points.back(), c.centre.back());
  for (const Pt p : centre[0].points) EXPECT_NEAR(p.y, 1.5, 1e-12);
  EXPECT_TRUE(column(c.left, c.right, c.centre, with_layer({UnderlayKind::Fill, 0.0, 2.0, 0.0, 2.0})).empty());
  EXPECT_TRUE(column({}, {}, {}, with_layer({UnderlayKind::Edge, 0.0, 2.0, 0.0, 2.0})).empty());
}

TEST(ColumnUnderlay, ZigzagTakesEveryRoundedTwiceSpacingRung) {
  const Column c = column_of(3.0);
  struct Case {
    double spacing;
    std::size_t step;
  };
  // The step is twice the spacing, rounded, and at least 1, since rungs lie 0.5 mm apart. So 0.2
  // gives 0.4, raised to 1; 1.3 gives 2.6, so 3; 0.75 gives 1.5, so 2; and -1.0 is raised to 1.
  for (const Case cs : {Case{0.2, 1}, Case{1.3, 3}, Case{0.75, 2}, Case{-1.0, 1}, Case{50.0, 100}}) {
    SCOPED_TRACE(cs.spacing);
    const auto blocks =
        column(c.left, c.right, c.centre, with_layer({UnderlayKind::Zigzag, 0.3, cs.spacing, 0.0, 2.0}));
    std::vector<Pt> want;
    for (std::size_t i = 0, k = 0; i < c.left.size(); i += cs.step, ++k)
      want.push_back(k % 2 == 0 ? Pt{c.left[i].x, 0.3} : Pt{c.right[i].x, 2.7});
    // A step of 100 over 21 rungs picks rung 0 alone. One point makes no stitch, so the layer must
    // give no block.
    if (want.size() < 2) {
      EXPECT_TRUE(blocks.empty());
      continue;
    }
    ASSERT_EQ(blocks.size(), 1u);
    expect_underlay_flags(blocks[0], false);
    ASSERT_EQ(blocks[0].points.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(blocks[0].points[i].x, want[i].x, 1e-12);
      EXPECT_NEAR(blocks[0].points[i].y, want[i].y, 1e-12);
    }
  }
}

TEST(AreaUnderlay, EdgeGivesOneClosedRunPerRingInRingOrder) {
  const Rings rings{rect(0, 0, 20, 20), rect(5, 5, 15, 15)};
  // A negative inset must act like zero, leaving the rings as they are instead of growing them.
  for (const double inset : {0.0, -1.0, 1.0}) {
    SCOPED_TRACE(inset);
    const auto blocks = area(rings, with_layer({UnderlayKind::Edge, inset, 2.0, 0.0, 2.5}));
    ASSERT_EQ(blocks.size(), 2u);
    for (const Block& b : blocks) {
      expect_underlay_flags(b, true);
      EXPECT_EQ(b.points.front(), b.points.back());
    }
    if (inset <= 0.0) {
      // Unchanged rings, each starting at its own first point.
      EXPECT_EQ(blocks[0].points.front(), rings[0].front());
      EXPECT_EQ(blocks[1].points.front(), rings[1].front());
    } else {
      // Moved 1 mm inwards: the outer run inside the outer ring, the hole's outside it.
      for (const Pt p : blocks[0].points) EXPECT_TRUE(p.x >= 1 - 1e-6 && p.x <= 19 + 1e-6);
      // The hole's run moves from 5..15 out to 4..16, so each of its points has a coordinate
      // beyond the 4.5 and 15.5 limits, with 0.5 mm to spare.
      for (const Pt p : blocks[1].points) EXPECT_TRUE(p.x < 4.5 || p.x > 15.5 || p.y < 4.5 || p.y > 15.5);
    }
  }
  // An inset that leaves nothing skips the layer.
  EXPECT_TRUE(area({rect(0, 0, 2, 2)}, with_layer({UnderlayKind::Edge, 1.5, 2.0, 0.0, 2.5})).empty());
  EXPECT_TRUE(area({}, with_layer({UnderlayKind::Edge, 0.0, 2.0, 0.0, 2.5})).empty());
}

// The direction of the row stitches of an area fill layer, in degrees (0 to 180).
std::vector<double> row_angles(const std::vector<Block>& blocks) {
  std::vector<double> out;
  for (const Block& b : blocks) {
    for (std::size_t i = 1; i < b.points.size(); ++i) {
      const Pt d = b.points[i] - b.points[i - 1];
      // Drops short steps, such as those between close rows, whose direction says nothing about
      // the rows.
      if (d.len() < 1.0) continue;
      double a = std::atan2(d.y, d.x) * 180 / std::numbers::pi;
      // Folds opposite directions together, as rows may be sewn either way: a stitch at -140
      // degrees counts as 40. The next line turns exactly 180 into 0.
      if (a < 0) a += 180;
      if (a >= 180) a -= 180;
      out.push_back(a);
    }
  }
  return out;
}

TEST(AreaUnderlay, FillRowsRunAtTheLayerAngleAddedToTheObjectAngle) {
  // The fourth value is the layer's own angle, so rows are expected at 30 + 10 = 40 degrees.
  Params p = with_layer({UnderlayKind::Fill, 0.0, 1.5, 10.0, 3.0});
  p.angle = 30.0;
  const auto blocks = area({rect(0, 0, 30, 30)}, p);
  ASSERT_FALSE(blocks.empty());
  for (const Block& b : blocks) expect_underlay_flags(b, false);
  std::size_t along = 0;
  const auto angles = row_angles(blocks);
  for (const double a : angles)
    if (std::abs(a - 40.0) < 1e-6) ++along;
  // Leaves room for up to a quarter of the long stitches to be links between rows. The strict
  // comparison also fails when no stitch was long enough to count.
  EXPECT_GT(along, angles.size() * 3 / 4);
}

TEST(AreaUnderlay, ZigzagIsASatinFillAndCentreWalksCrossTheRows) {
  const Rings rings{rect(0, 0, 10, 20)};
  Params zig = with_layer({UnderlayKind::Zigzag, 0.0, 2.0, 0.0, 3.0});
  zig.angle = 0.0;
  zig.max_len = 20.0;  // the object's longest stitch: no splits across the 10 mm
  const auto z = area(rings, zig);
  ASSERT_EQ(z.size(), 1u);
  expect_underlay_flags(z[0], false);
  // Stitches cross the whole width from row to row, the rows 1 mm apart (halved).
  const auto& pts = z[0].points;
  // One point per row: 20 mm of height at 1 mm per row makes 20 rows.
  ASSERT_EQ(pts.size(), 20u);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    EXPECT_NEAR(std::abs(pts[i].x - pts[i - 1].x), 10.0, 1e-9);
    // Signed on purpose, unlike the check on x: the sides alternate, but y must climb at every
    // stitch.
    EXPECT_NEAR(pts[i].y - pts[i - 1].y, 1.0, 1e-9);
  }
  // Centre walks take the spacing capped at 1 mm: one walk along the middle.
  Params walk = with_layer({UnderlayKind::Center, 0.0, 5.0, 0.0, 2.0});
  walk.angle = 0.0;
  const auto w = area(rings, walk);
  ASSERT_EQ(w.size(), 1u);
  expect_underlay_flags(w[0], false);
  // Rows sit half a spacing in from the edges, so 1 mm rows run from 0.5 to 19.5.
  EXPECT_NEAR(w[0].points.front().y, 0.5, 1e-9);
  EXPECT_NEAR(w[0].points.back().y, 19.5, 1e-9);
  for (const Pt q : w[0].points) EXPECT_NEAR(q.x, 5.0, 1e-9);
}

TEST(AreaUnderlay, LayersComeInTheirListedOrder) {
  Params p = Params::defaults();
  p.angle = 0.0;
  p.underlay = {{UnderlayKind::Edge, 0.0, 2.0, 0.0, 2.5}, {UnderlayKind::Fill, 0.5, 2.0, 90.0, 3.0}};
  const auto blocks = area({rect(0, 0, 20, 20)}, p);
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_TRUE(blocks[0].closed);
  // The single ring gives one closed edge run, so the closed flag tells the layers apart: any
  // later closed block would mean an edge run out of order.
  for (std::size_t i = 1; i < blocks.size(); ++i) EXPECT_FALSE(blocks[i].closed);
}

}  // namespace
}  // namespace tavelo::stitch::underlay
