#include "stitch/rungs/rungs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace {

using tavelo::geom::Pt;
using tavelo::Rails;
namespace rungs = tavelo::stitch::rungs;

// Straight vertical rungs 3 mm long, `step` apart along x.
Rails straight(std::size_t n, double step) {
  Rails r;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) * step;
    r.left.push_back({x, 0.0});
    r.right.push_back({x, 3.0});
  }
  return r;
}

TEST(RungAngles, DegreesUnwrappedAlongTheColumn) {
  Rails r;
  r.left = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  // Down, then down again but drawn end for end (up), then a quarter turn (exactly -90
  // reads as +90), then on to up-left.
  r.right = {{0, 3}, {1, -3}, {5, 0}, {1, 2}};
  const rungs::Angles a = rungs::angles(r.left, r.right);
  ASSERT_EQ(a.angles.size(), 4u);
  EXPECT_NEAR(a.angles[0], 90.0, 1e-12);
  EXPECT_NEAR(a.angles[1], 90.0, 1e-12);  // -90 differs by 180: the same rung direction
  EXPECT_NEAR(a.angles[2], 180.0, 1e-12);
  EXPECT_NEAR(a.angles[3], 135.0, 1e-12);
  // Positions: the path of rung midpoints.
  EXPECT_EQ(a.positions[0], 0.0);
  EXPECT_NEAR(a.positions[1], std::hypot(1.0, 3.0), 1e-12);
  EXPECT_NEAR(a.positions[2], a.positions[1] + std::hypot(2.5, 1.5), 1e-12);

  EXPECT_TRUE(rungs::angles({}, r.right).angles.empty());
  EXPECT_EQ(rungs::angles(r.left, std::span(r.right).first(2)).positions.size(), 2u);
}

TEST(RungAngles, TurnOfExactlyNinetyStaysPositive) {
  const std::vector<Pt> l{{0, 0}, {1, 0}};
  const std::vector<Pt> r{{3, 0}, {1, 3}};  // 0 then 90 degrees
  EXPECT_NEAR(rungs::angles(l, r).angles[1], 90.0, 1e-12);
  const std::vector<Pt> r2{{3, 0}, {1, -3}};  // 0 then -90: unwraps to +90
  EXPECT_NEAR(rungs::angles(l, r2).angles[1], 90.0, 1e-12);
}

TEST(Smooth, StraightRailsComeBackUnchanged) {
  const Rails r = straight(40, 0.2);
  EXPECT_EQ(rungs::smooth_once(r.left, r.right), r);
  EXPECT_EQ(rungs::smooth(r.left, r.right), r);
}

TEST(Smooth, ASingleTiltedRungIsTurnedBackAndTheEndsStay) {
  Rails r = straight(41, 0.1);  // 4 mm
  const std::size_t m = 20;
  r.left[m].x -= 0.15;
  r.right[m].x += 0.15;
  // Rungs near the ends wobble too, but lie within 0.6 mm of an end.
  r.left[2].x -= 0.1;
  r.right[38].x += 0.1;
  const Rails s = rungs::smooth(r.left, r.right);
  ASSERT_EQ(s.left.size(), 41u);
  EXPECT_EQ(s.left[2], r.left[2]);
  EXPECT_EQ(s.right[38], r.right[38]);
  const auto before = rungs::angles(r.left, r.right);
  const auto after = rungs::angles(s.left, s.right);
  EXPECT_GT(std::abs(before.angles[m] - 90.0), 5.0);
  EXPECT_LT(std::abs(after.angles[m] - 90.0), std::abs(before.angles[m] - 90.0) / 2.0);
  // The turned rung still joins the two edges (y = 0 and y = 3) through its midpoint.
  EXPECT_NEAR(s.left[m].y, 0.0, 1e-12);
  EXPECT_NEAR(s.right[m].y, 3.0, 1e-12);
  EXPECT_NEAR((s.left[m].x + s.right[m].x) / 2.0, 2.0, 1e-12);

  // The first pass moves the rung, and only rungs inside the marked stretch change.
  const Rails once = rungs::smooth_once(r.left, r.right);
  EXPECT_NE(once.left[m], r.left[m]);
  for (std::size_t i = 0; i < 41; ++i) {
    if (i + 8 < m || i > m + 8) {
      EXPECT_EQ(once.left[i], r.left[i]) << i;
    }
  }
}

TEST(Smooth, AReversedRungIsNoWobble) {
  Rails r = straight(30, 0.2);
  std::swap(r.left[15], r.right[15]);  // the same line, drawn end for end
  EXPECT_EQ(rungs::smooth(r.left, r.right), r);
}

TEST(Smooth, FewRungsAndUnequalRails) {
  Rails four = straight(4, 0.3);
  four.left[2].x += 0.2;
  EXPECT_EQ(rungs::smooth(four.left, four.right), four);
  EXPECT_EQ(rungs::smooth_once(four.left, four.right), four);

  Rails r = straight(30, 0.2);
  r.right.resize(25);
  const Rails s = rungs::smooth(r.left, r.right);
  EXPECT_EQ(s.left.size(), 25u);
  EXPECT_EQ(s.right.size(), 25u);
}

TEST(Smooth, DenseRailsAreStillSmoothed) {
  // 200 mm of rungs 0.01 mm apart, half the densest step: 150 rungs in every window,
  // within the work a pass may do. Tilted rungs along the column are turned back.
  Rails r = straight(20001, 0.01);
  const std::size_t tilted[] = {2000, 10000, 18000};
  for (const std::size_t m : tilted) {
    r.left[m].x -= 0.15;
    r.right[m].x += 0.15;
  }
  const Rails s = rungs::smooth(r.left, r.right);
  const auto after = rungs::angles(s.left, s.right);
  for (const std::size_t m : tilted) EXPECT_LT(std::abs(after.angles[m] - 90.0), 0.5) << m;
}

TEST(Smooth, RailsWhoseMidpointsStandStillAreLeftAlone) {
  // Edges drawn in opposite directions: every rung midpoint is the same point, so every
  // rung lies within every window. The pass stops at its work cap and changes nothing
  // rather than compare 100,000 rungs with one another.
  Rails r;
  const std::size_t n = 100'000;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) * 0.05;
    r.left.push_back({x, 0.0});
    r.right.push_back({5'000.0 - x, 3.0});
  }
  EXPECT_EQ(rungs::smooth(r.left, r.right), r);
}

TEST(Smooth, NoRungMovesFurtherThanItsLengthOnWobblyRails) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> jitter(-0.25, 0.25);
  std::uniform_real_distribution<double> width(0.3, 4.0);
  for (int round = 0; round < 50; ++round) {
    Rails r;
    const double w = width(rng);
    for (int i = 0; i < 60; ++i) {
      const double x = i * 0.15;
      const double bend = std::sin(x * 0.7) * 2.0;
      r.left.push_back({x + jitter(rng), bend + jitter(rng) * 0.2});
      r.right.push_back({x + jitter(rng), bend + w + jitter(rng) * 0.2});
    }
    const Rails s = rungs::smooth_once(r.left, r.right);
    ASSERT_EQ(s.left.size(), r.left.size());
    for (std::size_t i = 0; i < r.left.size(); ++i) {
      const double len = Pt::dist(r.left[i], r.right[i]);
      EXPECT_LE(Pt::dist(s.left[i], r.left[i]), len + 1e-12) << round << " " << i;
      EXPECT_LE(Pt::dist(s.right[i], r.right[i]), len + 1e-12) << round << " " << i;
      EXPECT_TRUE(std::isfinite(s.left[i].x) && std::isfinite(s.right[i].y));
    }
    const Rails full = rungs::smooth(r.left, r.right);
    EXPECT_EQ(full.left.size(), r.left.size());
  }
}

}  // namespace
