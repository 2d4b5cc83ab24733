#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "stitch/satin/satin.hpp"
#include "stitch/satin/support.hpp"

namespace finish_test {

namespace {

using satin_test::bare;
using tavelo::design::params::Params;
using tavelo::geom::Pt;
using tavelo::Block;
using tavelo::StitchKind;
namespace satin = tavelo::stitch::satin;

const char* const foam_pause = "Place the 3D foam over the underlay";

struct Ladder {
  std::vector<Pt> left;
  std::vector<Pt> right;
};

// n straight rungs `step` apart along x, from y = 0 (left) to y = width (right).
Ladder ladder(std::size_t n, double step, double width) {
  Ladder l;
  for (std::size_t i = 0; i < n; ++i) {
    l.left.push_back({static_cast<double>(i) * step, 0.0});
    l.right.push_back({static_cast<double>(i) * step, width});
  }
  return l;
}

std::vector<Pt> top_points(const Ladder& l, const Params& p) {
  const auto blocks = satin::finish({}, l.left, l.right, p);
  EXPECT_EQ(blocks.size(), 1u);
  return blocks.back().points;
}

TEST(Finish, AStraightColumnAlternatesSides) {
  const Ladder l = ladder(12, 0.2, 3.0);
  for (const std::uint8_t rev : {std::uint8_t{0}, std::uint8_t{1}}) {
    Params p = bare();
    p.short_stitch = true;
    p.rev = rev;
    const auto blocks = satin::finish({}, l.left, l.right, p);
    ASSERT_EQ(blocks.size(), 1u);
    const Block& top = blocks.front();
    EXPECT_EQ(top.kind, StitchKind::Top);
    EXPECT_TRUE(top.reversible);
    EXPECT_FALSE(top.closed);
    EXPECT_FALSE(top.trim_before);
    EXPECT_FALSE(top.stop.has_value());
    ASSERT_EQ(top.points.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(top.points[i], i % 2 == 0 ? l.left[i] : l.right[i]) << int(rev);
  }
}

// Rungs round a tight turn: the left edge on radius 1, the right on radius 5, or the
// other way round.
Ladder turn(bool left_inner) {
  Ladder l;
  for (int i = 0; i < 24; ++i) {
    const double a = 0.05 * i;
    const Pt dir{std::cos(a), std::sin(a)};
    l.left.push_back(dir * (left_inner ? 1.0 : 5.0));
    l.right.push_back(dir * (left_inner ? 5.0 : 1.0));
  }
  return l;
}

TEST(Finish, OlderRuleShortensEverySecondInnerPoint) {
  Params p = bare();
  p.short_stitch = true;
  p.rev = 0;
  for (bool left_inner : {true, false}) {
    const Ladder l = turn(left_inner);
    const auto pts = top_points(l, p);
    ASSERT_EQ(pts.size(), 24u);
    for (std::size_t i = 0; i < 24; ++i) {
      Pt want = i % 2 == 0 ? l.left[i] : l.right[i];
      if (left_inner && i >= 1 && i % 4 == 0) want = l.left[i] + (l.right[i] - l.left[i]) * 0.4;
      if (!left_inner && i % 4 == 1) want = l.right[i] + (l.left[i] - l.right[i]) * 0.4;
      EXPECT_NEAR(Pt::dist(pts[i], want), 0.0, 1e-12) << left_inner << " " << i;
    }
  }

  // Rungs that advance less than g = 0.1 on the outer side are left alone.
  Ladder slow;
  for (int i = 0; i < 12; ++i) {
    const double a = 0.015 * i;
    slow.left.push_back(Pt{std::cos(a), std::sin(a)} * 1.0);
    slow.right.push_back(Pt{std::cos(a), std::sin(a)} * 5.0);
  }
  const auto kept = top_points(slow, p);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(kept[i], i % 2 == 0 ? slow.left[i] : slow.right[i]) << i;
}

TEST(Finish, NewerRuleStepsAcrossWhenTheHoleIsTaken) {
  // Every rung in the same place: each side's points step 20 %, 40 % and then 60 %
  // across, and stay at 60 % once all three are taken.
  Ladder same;
  for (int i = 0; i < 10; ++i) {
    same.left.push_back({0, 0});
    same.right.push_back({4, 0});
  }
  Params p = bare();
  p.short_stitch = true;
  p.rev = 1;
  const auto pts = top_points(same, p);
  const double want_x[] = {0, 4, 0.8, 3.2, 1.6, 2.4, 2.4, 1.6, 2.4, 1.6};
  ASSERT_EQ(pts.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_NEAR(pts[i].x, want_x[i], 1e-12) << i;

  // Newer rule off without short stitches, and the older rule needs rev 0.
  p.short_stitch = false;
  for (const Pt& q : top_points(same, p)) EXPECT_TRUE(q.x == 0.0 || q.x == 4.0);
}

TEST(Finish, NewerRuleRemembersTwelvePointsPerSideAndAcceptsExactly03) {
  Params p = bare();
  p.short_stitch = true;
  p.rev = 1;
  struct Case {
    std::size_t between;  // left-side points between the first and the returning one
    double first_y;       // where the returning rung's needle point lands
  };
  const Case cases[] = {{12, 0.0}, {11, 1.0}};
  for (const Case& c : cases) {
    Ladder l;
    l.left.push_back({0, 0});
    l.right.push_back({0, 5});
    for (std::size_t k = 0; k < c.between; ++k) {
      const double x = 10.0 + static_cast<double>(k);
      l.left.push_back({x, 50});  // odd rung: right side
      l.right.push_back({x, 55});
      l.left.push_back({x, 0});   // even rung: left side, far from (0, 0)
      l.right.push_back({x, 5});
    }
    l.left.push_back({20.0, 50});
    l.right.push_back({20.0, 55});
    l.left.push_back({0, 0});
    l.right.push_back({0, 5});
    const auto pts = top_points(l, p);
    ASSERT_EQ(pts.size(), l.left.size());
    EXPECT_NEAR(pts.back().y, c.first_y, 1e-12) << c.between;
    EXPECT_EQ(pts.back().x, 0.0);
  }

  Ladder exact;
  exact.left = {{0, 0}, {0, 50}, {0.3, 0}, {5, 50}, {0.29, 0}};
  exact.right = {{0, 5}, {0, 55}, {0.3, 5}, {5, 55}, {0.29, 5}};
  const auto pts = top_points(exact, p);
  EXPECT_EQ(pts[2], (Pt{0.3, 0}));       // exactly 0.3 from (0, 0): accepted
  EXPECT_NEAR(pts[4].y, 1.0, 1e-12);     // 0.29 from (0, 0) and 0.01 from (0.3, 0): 20 %
}

TEST(Finish, LongStitchesSplitStaggeredByRung) {
  const Ladder l = ladder(9, 0.2, 12.0);
  Params p = bare();
  p.max_len = 5.0;
  const auto pts = top_points(l, p);
  ASSERT_EQ(pts.size(), 9u + 2u * 8u);
  for (std::size_t i = 1; i < 9; ++i) {
    const Pt from = pts[3 * (i - 1)];
    const Pt to = pts[3 * i];
    EXPECT_EQ(to, i % 2 == 0 ? l.left[i] : l.right[i]);
    const double d = Pt::dist(from, to);
    // The first split point's fraction: 1/3 shifted by min(0.1, 5/d − 1/3), back, forward
    // or not at all for rung mod 3 = 0, 1, 2.
    const double shift = std::fmin(0.1, 5.0 / d - 1.0 / 3.0);
    const double want = 1.0 / 3.0 + (i % 3 == 0 ? -shift : i % 3 == 1 ? shift : 0.0);
    EXPECT_NEAR(Pt::dist(from, pts[3 * i - 2]) / d, want, 1e-9) << i;
    for (std::size_t k = 3 * (i - 1); k < 3 * i; ++k) EXPECT_LE(Pt::dist(pts[k], pts[k + 1]), 5.0 + 1e-9) << i;
  }

  // A longest stitch below 2 mm counts as 2: a 5 mm column splits in 3, not in 5.
  p.max_len = 1.0;
  const auto pts2 = top_points(ladder(3, 0.2, 5.0), p);
  EXPECT_EQ(pts2.size(), 3u + 2u * 2u);
}

TEST(Finish, OmitLastNeedsFourPoints) {
  Params p = bare();
  p.omit_last = true;
  EXPECT_EQ(top_points(ladder(3, 0.2, 3.0), p).size(), 3u);
  EXPECT_EQ(top_points(ladder(4, 0.2, 3.0), p).size(), 3u);
  p.omit_last = false;
  EXPECT_EQ(top_points(ladder(4, 0.2, 3.0), p).size(), 4u);
}

std::vector<Block> two_underlay_blocks() {
  std::vector<Block> u(2);
  for (Block& b : u) {
    b.kind = StitchKind::Underlay;
    b.reversible = true;
  }
  u[0].points = {{0, 1}, {5, 1}};
  u[1].points = {{0, 2}, {5, 2}};  // starts far from where u[0] ends
  return u;
}

TEST(Finish, FoamCapsBothEndsAndPausesBeforeTheStartCap) {
  const Ladder l = ladder(11, 0.2, 3.0);
  Params p = bare();
  p.foam = true;
  const auto blocks = satin::finish(two_underlay_blocks(), l.left, l.right, p);
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[0].kind, StitchKind::Underlay);
  EXPECT_EQ(blocks[1].kind, StitchKind::Underlay);
  EXPECT_EQ(blocks[1].points.front(), (Pt{5, 2}));  // the underlay alone is chained

  const Block& start = blocks[2];
  const Block& top = blocks[3];
  const Block& end = blocks[4];
  EXPECT_EQ(start.kind, StitchKind::FoamCap);
  EXPECT_EQ(end.kind, StitchKind::FoamCap);
  EXPECT_EQ(top.kind, StitchKind::Top);
  EXPECT_FALSE(start.reversible);
  EXPECT_FALSE(end.reversible);
  EXPECT_FALSE(top.reversible);
  EXPECT_EQ(start.stop, foam_pause);
  EXPECT_FALSE(top.stop.has_value());
  EXPECT_FALSE(end.stop.has_value());
  EXPECT_EQ(top.points.size(), 11u);

  // 3 mm end rungs: k = floor(3 / 0.35) = 8, so 2 × 9 points stepping across.
  ASSERT_EQ(start.points.size(), 18u);
  ASSERT_EQ(end.points.size(), 18u);
  for (std::size_t j = 0; j <= 8; ++j) {
    const double y = 3.0 * static_cast<double>(j) / 8.0;
    const Pt a{0, y};
    const Pt b{1.2, y};
    EXPECT_EQ(start.points[2 * j], j % 2 == 0 ? a : b) << j;
    EXPECT_EQ(start.points[2 * j + 1], j % 2 == 0 ? b : a) << j;
    // At the far end the caps reach back into the column.
    const Pt ea{2.0, y};
    const Pt eb{0.8, y};
    EXPECT_NEAR(Pt::dist(end.points[2 * j], j % 2 == 0 ? ea : eb), 0.0, 1e-12) << j;
  }
}

TEST(Finish, FoamWithoutRailsPausesOnTheTopBlock) {
  Params p = bare();
  p.foam = true;
  const std::vector<Pt> one{{0, 0}};
  const std::vector<Pt> two{{0, 3}, {1, 3}};
  const auto blocks = satin::finish(two_underlay_blocks(), one, two, p);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[2].kind, StitchKind::Top);
  EXPECT_EQ(blocks[2].stop, foam_pause);
  EXPECT_EQ(blocks[2].points, one);

  const auto none = satin::finish({}, {}, {}, p);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(none[0].points.empty());
}

TEST(Finish, WithoutFoamTheTopIsChainedAfterTheUnderlay) {
  const Ladder l = ladder(6, 0.2, 3.0);
  Params p = bare();
  auto blocks = satin::finish({}, {}, {}, p);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_TRUE(blocks[0].points.empty());
  EXPECT_TRUE(blocks[0].reversible);

  // The underlay ends at the column's far end: the top is sewn back from there.
  std::vector<Block> u(1);
  u[0].kind = StitchKind::Underlay;
  u[0].reversible = true;
  u[0].points = {{0, 1.5}, {1.0, 1.5}};
  blocks = satin::finish(u, l.left, l.right, p);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].points.front(), l.right[5]);
  EXPECT_EQ(blocks[1].points.back(), l.left[0]);
}

}  // namespace

}  // namespace finish_test
