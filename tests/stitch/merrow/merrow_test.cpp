/*
 * Checks the merrow border and its building blocks against geometry worked out by hand. Most tests
 * use a 20 mm square, where any stitch point can be turned into a depth from the outline and
 * compared with the expected offset. The first tests pin down the ring, the even steps and the
 * splitting of long stitches, and the later ones the blocks that border returns: an edge run, the
 * padding passes, the merrow pass and, for the wrap look, a cord pass on top. Several checks
 * depend on point order, because zigzag passes alternate between the inner and outer side by
 * index.
 */
#include "stitch/merrow/merrow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavelo::stitch::merrow {
namespace {

using design::params::MerrowLook;

// A 20 mm square drawn clockwise on screen (Y grows downwards), and the same square
// drawn the other way.
const std::vector<Pt> cw{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
const std::vector<Pt> ccw{{0, 20}, {20, 20}, {20, 0}, {0, 0}};

Merrow look(MerrowLook l, double lean, std::uint8_t padding, double overhang = 0.3) {
  Merrow m;
  m.look = l;
  m.lean = lean;
  m.padding = padding;
  m.overhang = overhang;
  return m;
}

// Pull compensation is zeroed so that offsets follow from width and overhang alone, and the 12 mm
// stitch limit keeps these narrow bands from being split, which would shift the odd and even
// points.
Params band(double width, double spacing = 0.4) {
  Params p;
  p.width = width;
  p.spacing = spacing;
  p.pull_comp = 0.0;
  p.pull_pct = 0.0;
  p.max_len = 12.0;
  return p;
}

// Distance from the square's outline, positive outside, for points away from corners.
double signed_distance(Pt p) {
  // Each value is negative between the two sides and positive beyond one. For (21.5, 5), dx is 1.5
  // and dy is −5, so the result is hypot(1.5, 0) = 1.5.
  const double dx = std::max({-p.x, p.x - 20.0});
  const double dy = std::max({-p.y, p.y - 20.0});
  // Inside, both values are negative and the larger belongs to the nearest side: (18, 5) gives
  // max(−2, −5) = −2.
  if (dx <= 0 && dy <= 0) return std::max(dx, dy);
  return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
}

// Close to a corner an inward offset may lie nearer the adjoining side: a point 2 mm along a side
// and 4.1 mm deep would measure −2, not −4.1. Such points are left out of the depth checks.
bool near_corner(Pt p) {
  for (const Pt c : cw)
    if (Pt::dist(p, c) < 6.0) return true;
  return false;
}

// ---- the ring ----

TEST(MerrowRing, CleansTheLineAndOrientsItsOffsets) {
  const auto r = Ring::of(std::vector<Pt>{{0, 0}, {0, 0}, {10, 0}, {10, 1e-7}, {10, 10}, {0, 10}, {0, 0}, {5e-7, 0}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->points, (std::vector<Pt>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}))
      << "points within 1e-6 of the one before go, and so do end points on the first";
  // There is one more length than there are points, because the last entry includes the closing
  // side and is therefore the whole perimeter.
  EXPECT_EQ(r->lengths, (std::vector<double>{0, 10, 20, 30, 40}));
  EXPECT_EQ(r->sign, -1.0) << "clockwise on screen has a positive area";
  EXPECT_EQ(Ring::of(ccw)->sign, 1.0);

  struct Case {
    const char* what;
    std::vector<Pt> line;
  };
  // The second line has four points but only two survive the cleaning; the third keeps three, so
  // counting points is not enough to refuse it.
  const std::vector<Case> none{
      {"no points", {}},
      {"two distinct points", {{0, 0}, {5, 0}, {5, 1e-7}, {0, 0}}},
      {"no area", {{0, 0}, {5, 0}, {10, 0}}},
  };
  for (const auto& c : none) EXPECT_FALSE(Ring::of(c.line)) << c.what;
}

TEST(MerrowRing, PointsWrapAroundAndPositiveOffsetsPointOutwards) {
  for (const auto* line : {&cw, &ccw}) {
    const Ring r = *Ring::of(*line);
    // The perimeter is 80 mm, so 85 wraps to 5 and −5 to 75.
    EXPECT_EQ(r.point(5.0), r.point(85.0));
    EXPECT_EQ(r.point(-5.0), r.point(75.0));
    EXPECT_EQ(r.point(0.0), line->front());
    // One position on each side, all at least 5 mm from a corner, so that a 2 mm inward offset
    // still measures its distance to its own side.
    for (const double s : {5.0, 30.0, 47.0, 71.0}) {
      EXPECT_NEAR(signed_distance(r.off(s, 1.5)), 1.5, 1e-12) << s;
      EXPECT_NEAR(signed_distance(r.off(s, -2.0)), -2.0, 1e-12) << s;
    }
  }
  const Ring r = *Ring::of(cw);
  EXPECT_EQ(r.point(15.0), (Pt{15, 0}));
  EXPECT_EQ(r.point(25.0), (Pt{20, 5}));
}

TEST(MerrowSteps, CountPlusOneEvenValues) {
  EXPECT_EQ(steps(1.0, 3.0, 4), (std::vector<double>{1.0, 1.5, 2.0, 2.5, 3.0}));
  // A range of no length still yields both ends.
  EXPECT_EQ(steps(2.0, 2.0, 1), (std::vector<double>{2.0, 2.0}));
}

TEST(MerrowSplitLong, SplitsStepsLongerThanTheLimitOfAtLeastTwo) {
  struct Case {
    const char* what;
    double length;
    double limit;
    std::size_t pieces;
  };
  // The expected pieces are the length over the limit, rounded up, with the limit raised to at
  // least 2: 5 / 2 = 2.5 gives 3, and 4.01 / 4 gives 2.
  const std::vector<Case> cases{
      {"5 mm with max 1 is split by 2 into three", 5.0, 1.0, 3},
      {"exactly the limit stays", 4.0, 4.0, 1},
      {"just over the limit halves", 4.01, 4.0, 2},
      {"a NaN limit acts as 2", 5.0, std::nan(""), 3},
  };
  for (const auto& c : cases) {
    const std::vector<Pt> line{{1, 1}, {1 + c.length, 1}, {1 + c.length, 2}};
    const auto got = split_long(line, c.limit);
    // The long step adds one point per piece after the first point, and the 1 mm step that follows
    // is never split and adds one more.
    ASSERT_EQ(got.size(), c.pieces + 2) << c.what;
    EXPECT_EQ(got.front(), line[0]) << c.what;
    EXPECT_EQ(got[c.pieces], line[1]) << c.what << ": every input point is kept";
    EXPECT_EQ(got.back(), line[2]) << c.what;
    for (std::size_t i = 1; i <= c.pieces; ++i)
      EXPECT_NEAR(got[i].x - got[i - 1].x, c.length / static_cast<double>(c.pieces), 1e-12) << c.what;
  }
}

// ---- the border ----

TEST(MerrowBorder, BlocksComeInOrderWithTheirKindsAndNoFlags) {
  struct Case {
    const char* what;
    MerrowLook look;
    double width;
    std::uint8_t padding;
    std::size_t padding_passes;
  };
  const std::vector<Case> cases{
      {"rope, padding 0 counts as one pass", MerrowLook::Rope, 3.5, 0, 1},
      {"rope, two passes", MerrowLook::Rope, 3.5, 2, 2},
      {"wrap, padding 5 counts as three", MerrowLook::Wrap, 3.5, 5, 3},
      {"rope at width 0.8 has no padding", MerrowLook::Rope, 0.8, 3, 0},
      {"wrap just over 0.8 has it", MerrowLook::Wrap, 0.81, 1, 1},
  };
  for (const auto& c : cases) {
    const auto blocks = border(cw, band(c.width), look(c.look, 30, c.padding), std::nullopt);
    const std::size_t tops = c.look == MerrowLook::Wrap ? 2 : 1;
    // One edge run comes first, then the padding passes, then one top block for rope or two for
    // wrap.
    ASSERT_EQ(blocks.size(), 1 + c.padding_passes + tops) << c.what;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const Block& b = blocks[i];
      EXPECT_EQ(b.kind, i <= c.padding_passes ? StitchKind::Underlay : StitchKind::Top) << c.what << " block " << i;
      EXPECT_FALSE(b.trim_before || b.reversible || b.closed) << c.what << " block " << i;
      EXPECT_FALSE(b.stop || b.thread || b.route || b.region) << c.what << " block " << i;
      EXPECT_FALSE(b.points.empty()) << c.what << " block " << i;
    }
  }
}

TEST(MerrowBorder, ClockwiseAndCounterClockwiseSquaresShareTheBand) {
  Params p = band(4.0);
  p.pull_comp = 0.2;
  p.pull_pct = 10.0;  // c = 10 × 4 / 200 + 0.2 = 0.4: outer 0.3 + 0.4, inner −(4 − 0.3 + 0.4)
  const Merrow m = look(MerrowLook::Wrap, 0, 1);
  for (const auto* line : {&cw, &ccw}) {
    const auto blocks = border(*line, p, m, std::nullopt);
    ASSERT_EQ(blocks.size(), 4u);
    // One row per block, read in turn by point index. Padding ignores the pull: −(4 − 0.3 − 0.4) =
    // −3.3 and −0.1. The cord reaches 0.2 mm past the merrow pass on both sides and starts on the
    // outer one.
    const std::vector<std::vector<double>> want{{-0.3}, {-3.3, 0.3 - 0.4}, {-4.1, 0.7}, {0.9, -4.3}};
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      std::size_t checked = 0;
      for (std::size_t i = 0; i < blocks[b].points.size(); ++i) {
        const Pt q = blocks[b].points[i];
        if (near_corner(q)) continue;
        const double d = signed_distance(q);
        const double expected = want[b][i % want[b].size()];
        EXPECT_NEAR(d, expected, 1e-9) << "block " << b << " point " << i;
        ++checked;
      }
      // Without this, a block whose points were all skipped as near a corner would pass unchecked.
      EXPECT_GT(checked, 10u) << "block " << b;
    }
  }
  // The same band, sewn the other way round.
  const auto a = border(cw, p, m, std::nullopt)[2].points;
  const auto b = border(ccw, p, m, std::nullopt)[2].points;
  // 4 mm after the bottom-left corner, 4.1 mm inside the line.
  EXPECT_NEAR(a[20].x, 4.1, 1e-9);
  // Twenty steps of half the 0.4 mm spacing make 4 mm, so y is 20 − 4; index 20 is even and so
  // lies on the inner side.
  EXPECT_NEAR(a[20].y, 16.0, 1e-9) << "clockwise leaves the bottom-left corner upwards";
  EXPECT_NEAR(b[20].x, 4.0, 1e-9);
  EXPECT_NEAR(b[20].y, 15.9, 1e-9) << "counter-clockwise leaves it to the right";
}

TEST(MerrowBorder, StartsAtTheLowestPointOrNearestTheEntry) {
  for (const auto* line : {&cw, &ccw}) {
    const auto blocks = border(*line, band(3.5), look(MerrowLook::Rope, 30, 1), std::nullopt);
    const Pt first = blocks[0].points.front();
    EXPECT_NEAR(Pt::dist(first, {0, 20}), 0.3, 1e-9) << "0.3 mm in from the bottom-left corner";
    // The run closes by repeating its first point, not through the block's closed flag, which
    // stays false.
    EXPECT_LT(Pt::dist(blocks[0].points.front(), blocks[0].points.back()), 1e-9) << "the edge run closes";
  }
  // The entry is outside the square; the nearest outline point is (12, 0), and the run starts 0.3
  // mm inside it.
  const auto entered = border(cw, band(3.5), look(MerrowLook::Rope, 30, 1), Pt{12, -5});
  EXPECT_NEAR(entered[0].points.front().x, 12.0, 1e-9);
  EXPECT_NEAR(entered[0].points.front().y, 0.3, 1e-9);
  // Among several equally low points the leftmost wins; a repeated first point changes nothing.
  const std::vector<Pt> tri{{10, 10}, {4, 10}, {7, 0}, {10, 10}};
  // The tolerance leaves room for the small inset at a sharp corner, yet still rules out the other
  // low point at x = 10.
  EXPECT_NEAR(border(tri, band(2.0), look(MerrowLook::Rope, 0, 1), std::nullopt)[0].points.front().x, 4.0, 0.6);
}

TEST(MerrowBorder, PaddingPassesStartStaggered) {
  // The entry (10, 25) lies below the middle of the bottom edge: E = 50 on the
  // clockwise square, the line running towards −x there.
  const Params p = band(3.5);
  const auto blocks = border(cw, p, look(MerrowLook::Rope, 30, 5), Pt{10, 25});
  ASSERT_EQ(blocks.size(), 5u);
  // The y of the padding's inner edge, 20 − 2.8 = 17.2; even points lie here.
  const double inset = 20.0 - (3.5 - 0.3 - 0.4);
  const std::vector<double> start_x{10.0, 9.4, 8.5};  // E, E + 0.6, E + 1.5
  for (std::size_t v = 0; v < 3; ++v) {
    const auto& pts = blocks[1 + v].points;
    EXPECT_NEAR(pts[0].x, start_x[v], 1e-9) << "pass " << v;
    EXPECT_NEAR(pts[0].y, inset, 1e-9) << "pass " << v;
    EXPECT_NEAR(pts[1].y, 20.0 + 0.3 - 0.4, 1e-9) << "odd points 0.4 mm short of the outer edge";
    // 80 / 0.6 = 133.3 rounds up to 134 steps, hence 135 points.
    EXPECT_EQ(pts.size(), 135u) << "ceil(80 / 0.6) steps";
  }
}

TEST(MerrowBorder, RopeLeansUpToFortyFiveDegreesAndWrapStandsStraight) {
  const Params p = band(3.0);
  const Pt entry{15, 25};  // E = 45, on the bottom edge running towards −x
  const auto at45 = border(cw, p, look(MerrowLook::Rope, 45, 1), entry);
  EXPECT_EQ(border(cw, p, look(MerrowLook::Rope, 60, 1), entry), at45) << "60 degrees acts as 45";
  const Block& top = at45.back();
  // The first outward point runs the full width ahead of its step along the line.
  const double step = 82.0 / std::ceil(82.0 / 0.2);
  EXPECT_NEAR(top.points[0].x, 15.0, 1e-9);
  // At 45 degrees the lead equals the 3 mm width, so x is 15 − 0.2 − 3 = 11.8.
  EXPECT_NEAR(top.points[1].x, 15.0 - step - 3.0, 1e-9);
  EXPECT_NEAR(top.points[1].y, 20.3, 1e-9);
  // Shows that the lean matters below the cap; the equality at 60 degrees would also hold if the
  // lean were ignored.
  EXPECT_NE(border(cw, p, look(MerrowLook::Rope, 10, 1), entry), at45);
  EXPECT_EQ(border(cw, p, look(MerrowLook::Rope, -10, 1), entry), border(cw, p, look(MerrowLook::Rope, 0, 1), entry))
      << "negative leans act as 0";

  const auto wrap = border(cw, p, look(MerrowLook::Wrap, 45, 1), entry);
  EXPECT_EQ(border(cw, p, look(MerrowLook::Wrap, 0, 1), entry), wrap) << "wrap ignores the lean";
  EXPECT_NEAR(wrap[2].points[1].x, 15.0 - step, 1e-9);
  // The wrap pass starts where the merrow pass ended and steps about 1 mm.
  const Block& cord = wrap.back();
  // 80 mm in steps of 1 mm gives 80 steps and 81 points, one lap without the 2 mm overlap of the
  // merrow pass.
  ASSERT_EQ(cord.points.size(), 81u);
  EXPECT_NEAR(cord.points[0].x, 13.0, 1e-9) << "E + L + 2 lies 2 mm past the start";
  EXPECT_NEAR(cord.points[0].y, 20.0 + 0.3 + 0.2, 1e-9);
  EXPECT_NEAR(cord.points[1].y, 20.0 - (3.0 - 0.3) - 0.2, 1e-9);
}

TEST(MerrowBorder, AHundredMillimetreBorderAtSpacingPointFourHasFiveHundredTenSteps) {
  // The repeated first point is dropped, so the perimeter is 100 mm.
  const std::vector<Pt> square{{0, 0}, {25, 0}, {25, 25}, {0, 25}, {0, 0}};
  const auto blocks = border(square, band(3.5, 0.4), look(MerrowLook::Rope, 30, 1), std::nullopt);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks.back().points.size(), 511u) << "ceil(102 / 0.2) steps, no stitch over the limit";
  EXPECT_EQ(blocks[0].points.size(), 51u) << "the edge run: ceil(100 / 2) steps";
  // Long stitches are split at max(max_len, 2).
  Params wide = band(3.5, 4.0);
  // A limit of 1 is raised to 2, which is why the check below allows 2 mm; stitches across the 3.5
  // mm band must be split to meet it.
  wide.max_len = 1.0;
  for (const Block& b : border(square, wide, look(MerrowLook::Rope, 30, 1), std::nullopt)) {
    if (b.kind != StitchKind::Top) continue;
    for (std::size_t i = 1; i < b.points.size(); ++i) EXPECT_LE(Pt::dist(b.points[i - 1], b.points[i]), 2.0 + 1e-12);
  }
}

// A pass longer than one object may hold is refused outright, even while the work
// budget (several times that cap) still has room for it.
TEST(MerrowBorder, StopsWhereTheObjectRunsOutOfRoom) {
  // A 120 m outline at the finest spacing would need 2.4 million points in one pass.
  const std::vector<Pt> giant{{0, 0}, {30'000, 0}, {30'000, 30'000}, {0, 30'000}};
  Params p = band(3.5, 0.1);
  // The scope must be open before border runs, because the overrun is read from it afterwards.
  budget::Scope scope;
  const auto blocks = border(giant, p, look(MerrowLook::Rope, 30, 1), std::nullopt);
  EXPECT_TRUE(scope.exceeded());
  // Blocks finished before the refusal are kept; the pass that does not fit is left out whole, not
  // cut short.
  ASSERT_EQ(blocks.size(), 2u) << "the edge run and the padding, then no merrow pass";
  EXPECT_EQ(blocks[1].kind, StitchKind::Underlay);
}

TEST(MerrowBorder, NothingForALineThatEnclosesNoArea) {
  const Params p = band(3.5);
  const Merrow m = look(MerrowLook::Rope, 30, 1);
  EXPECT_TRUE(border(std::vector<Pt>{}, p, m, std::nullopt).empty());
  // Dropping the closing point leaves two points here, while the next line keeps three in a row
  // with no area; both give an empty result.
  EXPECT_TRUE(border(std::vector<Pt>{{0, 0}, {10, 0}, {0, 0}}, p, m, std::nullopt).empty());
  EXPECT_TRUE(border(std::vector<Pt>{{0, 0}, {10, 0}, {20, 0}, {0, 0}}, p, m, std::nullopt).empty());
}

}  // namespace
}  // namespace tavelo::stitch::merrow
