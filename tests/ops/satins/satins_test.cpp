/*
 * Exercises the conversions between an outlined shape, a satin column with two rails, and a centre
 * line with widths, on small figures in millimetres whose answers can be worked out by hand.
 * Outlines go in as corner nodes, and rails that come out are flattened to points before they are
 * measured. The ring helpers are pinned first, then a bar is cut by rungs, two rails become stops
 * along a centre, and a centre becomes two rails again. A refused input comes back as an empty
 * result and is checked beside the successes.
 */
#include "ops/satins/satins.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "stitch/profile/profile.hpp"

using namespace tavelo;
using tavelo::design::paths::Node;
using ops::satins::Rung;
using geom::Pt;
namespace satins = ops::satins;

namespace {

std::vector<Node> corners(std::vector<Pt> pts) { return tavelo::design::paths::corners(pts); }

// The 30 x 6 bar the outline tests cut, drawn from its top-left corner clockwise.
std::vector<Node> bar() { return corners({{0, 0}, {30, 0}, {30, 6}, {0, 6}}); }

// The rung overshoots by 1 mm on both sides, from y = -1 to y = 7 against edges at 0 and 6, so it
// crosses both long edges for an x between 0 and 30 and misses the bar altogether below 0 or above
// 30.
Rung across_at(double x) { return {{x, -1}, {x, 7}}; }

double distance_to(const std::vector<Node>& rail, Pt p) {
  return geom::dist_to_polyline(p, tavelo::design::paths::flatten(rail, false), false);
}

TEST(Crossings, FollowRingOrderAndOwnSegmentStarts) {
  const std::vector<Pt> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const auto across = satins::crossings(square, {-3, 5}, {-2, 5});  // the line is infinite
  ASSERT_EQ(across.size(), 2u);
  // The ring is 40 mm round. The right side is met 10 + 5 = 15 mm from the first point and the
  // left side 30 + 5 = 35 mm from it, so the right one comes first although the line's two given
  // points lie nearer the left.
  EXPECT_DOUBLE_EQ(across[0].share, 15.0 / 40.0);
  EXPECT_EQ(across[0].point, (Pt{10, 5}));
  EXPECT_DOUBLE_EQ(across[1].share, 35.0 / 40.0);
  EXPECT_EQ(across[1].point, (Pt{0, 5}));
  // Along the right side: that side is parallel, the top's end point is not its own,
  // the bottom's start point is.
  const auto edge = satins::crossings(square, {10, -5}, {10, 20});
  ASSERT_EQ(edge.size(), 1u);
  EXPECT_EQ(edge[0].point, (Pt{10, 10}));
  EXPECT_DOUBLE_EQ(edge[0].share, 0.5);
}

TEST(Crossings, SharesWrapIntoTheUnitInterval) {
  EXPECT_DOUBLE_EQ(satins::wrap_share(-0.25), 0.75);
  EXPECT_DOUBLE_EQ(satins::wrap_share(1.25), 0.25);
  EXPECT_EQ(satins::wrap_share(-1e-18), 0.0);  // rounds to 1, which is the start
}

TEST(RingPart, SamplesForwardPastTheStart) {
  const std::vector<Pt> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const auto part = satins::ring_part(square, 0.875, 0.125);  // 10 mm across the first point
  // The part runs from 35 mm, on the left side, to 5 mm, on the top. Its 10 mm in steps of 0.1 mm
  // give 100 steps and so 101 points, with the ring's own first point at index 50.
  ASSERT_EQ(part.size(), 101u);
  EXPECT_NEAR(part.front().x, 0.0, 1e-12);
  EXPECT_NEAR(part.front().y, 5.0, 1e-12);
  EXPECT_NEAR(part[50].x, 0.0, 1e-9);
  EXPECT_NEAR(part[50].y, 0.0, 1e-9);
  EXPECT_NEAR(part.back().x, 5.0, 1e-9);
  for (std::size_t i = 1; i < part.size(); ++i) EXPECT_LE(Pt::dist(part[i - 1], part[i]), 0.1 + 1e-9);
  // Equal shares mean an empty part, not a full turn, and the result still has a front and a back.
  const auto same = satins::ring_part(square, 0.3, 0.3);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[0], same[1]);
}

TEST(FromOutline, CutsABarIntoTwoRailsWithTheMiddleRungs) {
  const std::vector<Rung> rungs{across_at(1), across_at(15), across_at(29)};
  const auto column = satins::from_outline(bar(), rungs);
  ASSERT_TRUE(column);
  // The first and last rungs only mark where the bar is cut, so the one at x = 15 alone is kept.
  ASSERT_EQ(column->rungs.size(), 1u);
  const auto left = tavelo::design::paths::flatten(column->left, false);
  const auto right = tavelo::design::paths::flatten(column->right, false);
  // Both rails run from the first rung to the last. The ring passes the bottom edge from right to
  // left, so the bottom rail has to come out reversed.
  EXPECT_NEAR(Pt::dist(left.front(), {1, 0}), 0.0, 1e-6);
  EXPECT_NEAR(Pt::dist(left.back(), {29, 0}), 0.0, 1e-6);
  EXPECT_NEAR(Pt::dist(right.front(), {1, 6}), 0.0, 1e-6);
  EXPECT_NEAR(Pt::dist(right.back(), {29, 6}), 0.0, 1e-6);
  // The rung runs from the left rail to the right one.
  EXPECT_LT(distance_to(column->left, column->rungs[0].first), 1e-6);
  EXPECT_LT(distance_to(column->right, column->rungs[0].second), 1e-6);
}

TEST(FromOutline, RungCountsAndMisses) {
  struct Case {
    const char* name;
    std::vector<Rung> rungs;
    std::optional<std::size_t> kept;  // none: no column
  };
  // A column needs two rungs at least, and the first and last must both cross the bar. A middle
  // rung that misses is dropped: of 1, 35, 15 and 29 only the one at 15 is left.
  const std::vector<Case> cases{
      {"one rung", {across_at(5)}, std::nullopt},
      {"two rungs", {across_at(1), across_at(29)}, 0},
      {"first misses", {across_at(-5), across_at(15), across_at(29)}, std::nullopt},
      {"last misses", {across_at(1), across_at(15), across_at(40)}, std::nullopt},
      {"middle misses", {across_at(1), across_at(35), across_at(15), across_at(29)}, 1},
      // The last rung's nearer crossing comes after the first rung's second one.
      {"out of order", {across_at(1), across_at(15), across_at(0.5)}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto column = satins::from_outline(bar(), c.rungs);
    // For the case out of order, count millimetres round the 72 mm ring from the first rung's top
    // crossing: its second crossing is at 64, while the last rung's are at 64.5 and 71.5, both
    // past it.
    ASSERT_EQ(column.has_value(), c.kept.has_value()) << c.name;
    if (column) {
      EXPECT_EQ(column->rungs.size(), *c.kept) << c.name;
    }
  }
}

TEST(FromOutline, AWavyOutlineUsesTheFirstTwoCrossings) {
  // A notch in the top edge: the middle line crosses the notch twice and both ends.
  const auto notched = corners({{0, 0}, {10, 0}, {12, 3}, {14, 0}, {30, 0}, {30, 6}, {0, 6}});
  const std::vector<Rung> rungs{across_at(1), {{-1, 1}, {31, 1}}, across_at(29)};
  const auto column = satins::from_outline(notched, rungs);
  ASSERT_TRUE(column);
  ASSERT_EQ(column->rungs.size(), 1u);
  // The notch's sides fall 3 mm over 2 mm, so at y = 1 they are met 2/3 mm inside x = 10 and x =
  // 14. Ring order reaches both before the bar's ends, so neither end of this rung lies on the
  // bottom edge.
  EXPECT_NEAR(column->rungs[0].first.x, 10.0 + 2.0 / 3.0, 1e-9);
  EXPECT_NEAR(column->rungs[0].second.x, 14.0 - 2.0 / 3.0, 1e-9);
}

TEST(ToCentreLine, UniformColumnGivesTwoStops) {
  const auto line = satins::to_centre_line(corners({{0, 0}, {20, 0}}), corners({{0, 4}, {20, 4}}), {});
  ASSERT_TRUE(line);
  ASSERT_EQ(line->stops.size(), 2u);
  EXPECT_DOUBLE_EQ(line->stops[0].at, 0.0);
  EXPECT_DOUBLE_EQ(line->stops[1].at, 1.0);
  EXPECT_NEAR(line->stops[0].width, 4.0, 1e-9);
  EXPECT_NEAR(line->stops[1].width, 4.0, 1e-9);
  EXPECT_FALSE(line->turns_lost);
  const auto centre = tavelo::design::paths::flatten(line->nodes, false);
  EXPECT_NEAR(Pt::dist(centre.front(), {0, 2}), 0.0, 1e-9);
  EXPECT_NEAR(Pt::dist(centre.back(), {20, 2}), 0.0, 1e-9);
}

TEST(ToCentreLine, ShortColumnGivesNothing) {
  // The first pair is only 0.4 mm long; in the second, one rail is a single node and has no
  // length.
  EXPECT_FALSE(satins::to_centre_line(corners({{0, 0}, {0.4, 0}}), corners({{0, 3}, {0.4, 3}}), {}));
  EXPECT_FALSE(satins::to_centre_line(corners({{0, 0}}), corners({{0, 3}, {10, 3}}), {}));
}

TEST(ToCentreLine, ProfileFollowsATaperWithinATenth) {
  const auto left = corners({{0, 0}, {20, 0}});
  const auto right = corners({{0, 2}, {20, 6}});
  const auto line = satins::to_centre_line(left, right, {});
  ASSERT_TRUE(line);
  EXPECT_GT(line->stops.size(), 2u);  // the smooth profile needs knots to follow a straight taper
  for (double t = 0.0; t <= 1.0; t += 0.01) {
    const double want = 2.0 + 4.0 * t;
    // The gap widens from 2 mm to 6 mm, so half way along it should be 4 mm. The running sum of
    // 0.01 need not land on 1.0, so the last sample may be the one at 0.99.
    EXPECT_NEAR(stitch::profile::width_at(line->stops, false, t), want, 0.1 + 0.02) << t;
  }
}

TEST(ToCentreLine, SlantedRungsLoseTurns) {
  struct Case {
    double degrees;
    bool lost;
  };
  for (const Case c : {Case{15.0, true}, Case{5.0, false}, Case{0.0, false}}) {
    // The rung leans by dx over the 4 mm width but stays centred on x = 10, so only its angle
    // differs between the cases: about 1.07 mm at 15 degrees and 0.35 mm at 5. The limit for
    // reporting a lost turn lies between those two.
    const double dx = 4.0 * std::tan(c.degrees * std::numbers::pi / 180.0);
    const std::vector<Rung> rungs{{{10.0 - dx / 2, 0}, {10.0 + dx / 2, 4}}};
    const auto line = satins::to_centre_line(corners({{0, 0}, {20, 0}}), corners({{0, 4}, {20, 4}}), rungs);
    ASSERT_TRUE(line) << c.degrees;
    EXPECT_EQ(line->turns_lost, c.lost) << c.degrees;
  }
}

TEST(ToTwoEdges, StraightLineGetsARungEveryFiveMillimetres) {
  design::params::Params params;
  params.width = 3.0;
  const std::vector<Pt> centre{{0, 0}, {20, 0}};
  const auto edges = satins::to_two_edges(centre, params);
  ASSERT_TRUE(edges);
  // Rungs stand at 5, 10 and 15 mm; the ends at 0 and 20 mm get none.
  ASSERT_EQ(edges->rungs.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& r = edges->rungs[i];
    EXPECT_NEAR((r.first.x + r.second.x) / 2.0, 5.0 * static_cast<double>(i + 1), 1e-6);
    EXPECT_NEAR(Pt::dist(r.first, r.second), 3.0, 1e-6);
    EXPECT_LT(distance_to(edges->left, r.first), 1e-3);
    EXPECT_LT(distance_to(edges->right, r.second), 1e-3);
  }
  EXPECT_FALSE(satins::to_two_edges(std::vector<Pt>{{0, 0}, {0.4, 0}}, params));
}

TEST(ToTwoEdges, BendsAndStopsAddRungs) {
  design::params::Params params;
  params.width = 2.0;
  const std::vector<Pt> bent{{0, 0}, {12, 0}, {12, 8}};
  const auto edges = satins::to_two_edges(bent, params);
  ASSERT_TRUE(edges);
  EXPECT_EQ(edges->rungs.size(), 4u);  // at 5, 10, 15 mm and the bend at 12 mm

  // Stops are shares of the length, so 0.33 of 20 mm puts a rung at 6.6 mm, second after the one
  // at 5. The stops at 0 and 1 are the ends and add none.
  params.width_stops = {{0.0, 2.0}, {0.33, 3.0}, {1.0, 2.0}};
  const auto stopped = satins::to_two_edges(std::vector<Pt>{{0, 0}, {20, 0}}, params);
  ASSERT_TRUE(stopped);
  ASSERT_EQ(stopped->rungs.size(), 4u);  // 5, 6.6, 10 and 15 mm
  EXPECT_NEAR((stopped->rungs[1].first.x + stopped->rungs[1].second.x) / 2.0, 6.6, 1e-6);
}

}  // namespace
