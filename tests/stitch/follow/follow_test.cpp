#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "geom/geom.hpp"
#include "stitch/follow/follow.hpp"

using tavelo::geom::Pt;
namespace follow = tavelo::stitch::follow;

namespace {

using Pts = std::vector<Pt>;

// The largest distance from a vertex of an arc about the origin to the chord of the
// needle points on either side of it (by angle).
double worst_chord_gap(const Pts& arc, const Pts& needles) {
  double worst = 0.0;
  std::size_t i = 1;
  for (const Pt& v : arc) {
    const double a = std::atan2(v.y, v.x);
    while (i + 1 < needles.size() && std::atan2(needles[i].y, needles[i].x) < a) ++i;
    worst = std::fmax(worst, tavelo::geom::dist_to_segment(v, needles[i - 1], needles[i]));
  }
  return worst;
}

Pts arc(double radius, double degrees, std::size_t n) {
  Pts out;
  for (std::size_t i = 0; i <= n; ++i) {
    const double t = degrees * std::numbers::pi / 180.0 * static_cast<double>(i) / static_cast<double>(n);
    out.push_back({radius * std::cos(t), radius * std::sin(t)});
  }
  return out;
}

void expect_near(const Pts& actual, const Pts& expected, const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << what << " point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << what << " point " << i;
  }
}

}  // namespace

TEST(FollowLine, PointClampsToTheLine) {
  const follow::Line line = follow::Line::make({{0, 0}, {10, 0}, {10, 0}, {10, 5}});
  EXPECT_EQ(line.lengths, (std::vector<double>{0, 10, 10, 15}));
  struct Case {
    double d;
    Pt expected;
  };
  const Case cases[] = {
      {-3, {0, 0}}, {0, {0, 0}}, {4, {4, 0}}, {10, {10, 0}}, {12, {10, 2}}, {15, {10, 5}}, {99, {10, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(line.point(c.d), c.expected) << c.d;
  EXPECT_EQ(follow::Line::make({{1, 2}}).point(5), Pt(1, 2));
  EXPECT_EQ(follow::Line::make({}).point(5), Pt(0, 0));
}

TEST(FollowStitches, StraightLinesDivideEquallyForAnyTolerance) {
  const Pts line{{0, 0}, {4, 0}, {10, 0}};  // a vertex on the line changes nothing
  for (const double tol : {0.0, 0.05, 1.0}) {
    expect_near(follow::stitches(line, 3.0, tol, 1.0), {{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}}, "straight");
  }
}

TEST(FollowStitches, FloorsAndDegenerateLines) {
  // A stitch length below 0.3 acts as 0.3.
  expect_near(follow::stitches(Pts{{0, 0}, {0.6, 0}}, 0.1, 0.1, 0.1), {{0, 0}, {0.3, 0}, {0.6, 0}}, "len floor");
  EXPECT_EQ(follow::stitches(Pts{{1, 1}, {1, 1 + 1e-7}}, 3.0, 0.1, 1.0), (Pts{{1, 1}}));
  EXPECT_TRUE(follow::stitches(Pts{}, 3.0, 0.1, 1.0).empty());

  // A shortest length above the stitch length acts as the stitch length.
  const Pts tight = arc(2.0, 180, 180);
  EXPECT_EQ(follow::stitches(tight, 1.0, 0.01, 5.0), follow::stitches(tight, 1.0, 0.01, 1.0));
  EXPECT_NE(follow::stitches(tight, 1.0, 0.01, 0.4), follow::stitches(tight, 1.0, 0.01, 1.0));
}

TEST(FollowStitches, ChordsStayWithinTheToleranceOnAnArc) {
  const Pts curve = arc(20.0, 90, 400);
  const double tol = 0.1;
  const double shortest = 0.5;
  const Pts out = follow::stitches(curve, 5.0, tol, shortest);
  EXPECT_EQ(out.front(), curve.front());
  EXPECT_EQ(out.back(), curve.back());
  EXPECT_LE(worst_chord_gap(curve, out), tol + 1e-9);
  // A 5 mm chord of a 20 mm circle strays 0.16 mm: the stitches shorten to about 4 mm...
  const Pts plain = follow::stitches(curve, 5.0, 10.0, shortest);
  EXPECT_GT(worst_chord_gap(curve, plain), tol);
  EXPECT_GT(out.size(), plain.size());
  // ...but none below the shortest length, except the last one before the end.
  for (std::size_t i = 1; i + 1 < out.size(); ++i) EXPECT_GE(Pt::dist(out[i - 1], out[i]), shortest - 1e-6) << i;
}

TEST(FollowStitches, RightAnglesAreAlwaysNeedlePoints) {
  const Pts l{{0, 0}, {10.3, 0}, {10.3, 7.1}};
  for (const double tol : {0.05, 5.0}) {
    const Pts out = follow::stitches(l, 3.0, tol, 1.0);
    EXPECT_EQ(std::count(out.begin(), out.end(), Pt(10.3, 0)), 1) << tol;
  }
}

TEST(FollowStitches, AKinkBecomesANeedlePointOnlyFarEnoughFromTheLastOne) {
  // A 20° turn 2 mm along the line: a 3 mm stitch's chord would stray past 0.05 mm.
  const double turn = 20.0 * std::numbers::pi / 180.0;
  const Pt kink{2, 0};
  const Pts line{{0, 0}, kink, kink + Pt{std::cos(turn), std::sin(turn)} * 1.0};
  const Pts landed = follow::stitches(line, 3.0, 0.05, 1.0);
  EXPECT_EQ(landed[1], kink);
  // With a shortest length of 2.5 mm the kink lies too near the start to land on.
  const Pts passed = follow::stitches(line, 3.0, 0.05, 2.5);
  EXPECT_EQ(std::count(passed.begin(), passed.end(), kink), 0);
  EXPECT_GE(Pt::dist(passed[0], passed[1]), 2.5 - 1e-6);
}
