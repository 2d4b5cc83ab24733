#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "polyops/polyops.hpp"
#include "stitch/satin/satin.hpp"

namespace {

using tavelo::design::params::Corner;
using tavelo::design::params::Params;
using tavelo::design::params::WidthStop;
using tavelo::geom::Pt;
using tavelo::Rails;
using tavelo::SyncPair;
namespace satin = tavelo::stitch::satin;

constexpr double eps = 1e-9;

Params plain(double width) {
  Params p;
  p.width = width;
  p.pull_comp = 0.0;
  p.pull_pct = 0.0;
  return p;
}

TEST(CentreRails, StraightLineWidthRungCountAndSide) {
  const std::vector<Pt> centre{{0, 0}, {10, 0}};
  const Rails r = satin::centre_rails(centre, plain(4.0), 0.3, 0.0, false);
  // ceil(10 / 0.3) = 34 pieces: 35 rungs.
  ASSERT_EQ(r.left.size(), 35u);
  ASSERT_EQ(r.right.size(), 35u);
  for (std::size_t i = 0; i < r.left.size(); ++i) {
    EXPECT_NEAR(Pt::dist(r.left[i], r.right[i]), 4.0, eps);
    // The first rail lies on the right of the direction of travel on screen (Y down).
    EXPECT_NEAR(r.left[i].y, 2.0, eps);
    EXPECT_NEAR(r.left[i].x, 10.0 * static_cast<double>(i) / 34.0, eps);
  }
  EXPECT_EQ(r.left.back().x, 10.0);

  // The step never goes below 0.05 mm; a line shorter than one step still gets 2 rungs.
  EXPECT_EQ(satin::centre_rails(centre, plain(4.0), 0.0, 0.0, false).left.size(), 201u);
  EXPECT_EQ(satin::centre_rails(std::vector<Pt>{{0, 0}, {0.01, 0}}, plain(1.0), 1.0, 0.0, false).left.size(), 2u);
}

TEST(CentreRails, PullInsetAndDegenerateLines) {
  const std::vector<Pt> centre{{0, 0}, {10, 0}};
  Params p = plain(4.0);
  p.pull_comp = 0.2;
  p.pull_pct = 10.0;
  const Rails pulled = satin::centre_rails(centre, p, 0.5, 0.0, true);
  const Rails unpulled = satin::centre_rails(centre, p, 0.5, 0.0, false);
  for (std::size_t i = 0; i < pulled.left.size(); ++i) {
    EXPECT_NEAR(Pt::dist(pulled.left[i], pulled.right[i]), 4.8, eps);
    EXPECT_NEAR(Pt::dist(unpulled.left[i], unpulled.right[i]), 4.0, eps);
  }
  const Rails inset = satin::centre_rails(centre, plain(4.0), 0.5, 0.5, false);
  EXPECT_NEAR(Pt::dist(inset.left[3], inset.right[3]), 3.0, eps);
  const Rails over = satin::centre_rails(centre, plain(4.0), 0.5, 9.0, false);
  EXPECT_NEAR(Pt::dist(over.left[3], over.right[3]), 0.1, eps);  // half-width never below 0.05

  EXPECT_EQ(satin::centre_rails(std::vector<Pt>{{1, 1}, {1, 1}}, p, 0.5, 0.0, true), Rails{});
  EXPECT_EQ(satin::centre_rails(std::vector<Pt>{{1, 1}}, p, 0.5, 0.0, true), Rails{});
  EXPECT_EQ(satin::centre_rails(std::vector<Pt>{}, p, 0.5, 0.0, true), Rails{});
}

TEST(CentreRails, WidthFollowsStopsOrTheEndWidth) {
  const std::vector<Pt> centre{{0, 0}, {10, 0}};
  Params taper = plain(2.0);
  taper.width_end = 6.0;
  const Rails t = satin::centre_rails(centre, taper, 2.5, 0.0, false);
  ASSERT_EQ(t.left.size(), 5u);
  const double want[] = {2.0, 3.0, 4.0, 5.0, 6.0};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(Pt::dist(t.left[i], t.right[i]), want[i], eps);

  Params stops = taper;  // stops win over the end width
  stops.width_stops = {{0.0, 1.0}, {0.5, 3.0}, {1.0, 1.0}};
  stops.width_straight = true;
  const Rails s = satin::centre_rails(centre, stops, 2.5, 0.0, false);
  const double want_s[] = {1.0, 2.0, 3.0, 2.0, 1.0};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(Pt::dist(s.left[i], s.right[i]), want_s[i], eps);
}

TEST(CentreRails, ClosedLineWrapsAtTheSeam) {
  // A square ring, first point repeated at the end.
  const std::vector<Pt> ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const Rails closed = satin::centre_rails(ring, plain(2.0), 0.5, 0.0, false);
  ASSERT_EQ(closed.left.size(), 81u);
  // The seam sits on a corner: with wrap-around its rung bisects the corner, and the
  // last rung repeats the first.
  EXPECT_NEAR(closed.left.front().x, closed.left.back().x, eps);
  EXPECT_NEAR(closed.left.front().y, closed.left.back().y, eps);
  const Pt dir = (closed.left.front() - closed.right.front()).norm();
  EXPECT_NEAR(std::abs(dir.x), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(std::abs(dir.y), std::sqrt(0.5), 1e-9);

  // The same points as an open line (the ends are not joined) clamp instead.
  std::vector<Pt> open = ring;
  open.back() = {0, 0.5};
  const Rails o = satin::centre_rails(open, plain(2.0), 0.5, 0.0, false);
  EXPECT_NEAR(o.left.front().y, 1.0, eps);  // perpendicular to the first segment
  EXPECT_NEAR(o.left.front().x, 0.0, eps);
}

TEST(CentreRails, MitreWidensSharpCornersAtMostTwice) {
  // A 150-degree turn: a sharp hairpin corner at (10, 0).
  const double a = 150.0 * std::numbers::pi / 180.0;
  const std::vector<Pt> centre{{0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}};
  Params miter = plain(2.0);
  miter.corner = Corner::Miter;
  const Rails m = satin::centre_rails(centre, miter, 0.05, 0.0, false);
  const Rails b = satin::centre_rails(centre, plain(2.0), 0.05, 0.0, false);
  double widest_m = 0.0;
  for (std::size_t i = 0; i < m.left.size(); ++i) widest_m = std::fmax(widest_m, Pt::dist(m.left[i], m.right[i]));
  EXPECT_GT(widest_m, 3.0);
  EXPECT_LE(widest_m, 4.0 + eps);
  for (std::size_t i = 0; i < b.left.size(); ++i) EXPECT_LE(Pt::dist(b.left[i], b.right[i]), 2.0 + eps) << i;
}

// The band a satin line lies on: its area against the width profile, and points just
// inside and just outside its edges, its flat ends, a ring's open middle and the outer
// side of a sharp turn.
TEST(LineBand, CoversTheLineAtItsWidthAndNoMore) {
  std::vector<Pt> half_circle, ring;
  for (int k = 0; k <= 48; ++k) half_circle.push_back({20 * std::cos(std::numbers::pi * k / 48), 20 * std::sin(std::numbers::pi * k / 48)});
  for (int k = 0; k < 64; ++k) ring.push_back({15 * std::cos(std::numbers::pi * k / 32), 15 * std::sin(std::numbers::pi * k / 32)});
  ring.push_back(ring.front());
  Params taper = plain(2.0);
  taper.width_end = 6.0;
  Params pulled = plain(5.5);
  pulled.pull_comp = 0.4;
  struct Case {
    const char* name;
    std::vector<Pt> centre;
    Params params;
    double area;  // mm²
    std::vector<Pt> inside, outside;
  };
  const Case cases[] = {
      {"a straight line", {{0, 0}, {40, 0}}, plain(5.5), 40 * 5.5, {{20, 2.7}, {20, -2.7}, {0.1, 0}, {39.9, 2.7}}, {{20, 2.8}, {20, -2.8}, {-0.1, 0}, {40.1, 0}}},
      // The top stitching's pull compensation is no ground of the line's own.
      {"a pulled straight line", {{0, 0}, {40, 0}}, pulled, 40 * 5.5, {{20, 2.7}}, {{20, 2.8}}},
      {"a line widening from 2 to 6 mm", {{0, 0}, {40, 0}}, taper, 40 * 4.0, {{10, 1.45}, {30, -2.45}}, {{10, 1.6}, {30, -2.6}}},
      {"a half circle", half_circle, plain(4.0), std::numbers::pi * 20 * 4, {{0, 21.9}, {0, 18.1}, {-21.9, 0.3}}, {{0, 22.1}, {0, 17.9}, {0, 0}}},
      {"a closed ring", ring, plain(5.5), 2 * std::numbers::pi * 15 * 5.5, {{17.6, 0}, {0, -12.4}}, {{0, 0}, {12.1, 0}, {0, 17.9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tavelo::geom::Rings band = satin::line_band(c.centre, c.params);
    ASSERT_FALSE(band.empty());
    EXPECT_NEAR(tavelo::polyops::area(band), c.area, 0.01 * c.area);
    for (const Pt q : c.inside) EXPECT_TRUE(tavelo::geom::point_in_rings(q, band)) << q.x << ", " << q.y;
    for (const Pt q : c.outside) EXPECT_FALSE(tavelo::geom::point_in_rings(q, band)) << q.x << ", " << q.y;
  }

  // Round a sharp turn the rungs fan, and crossing on its inside they must not cancel
  // the strips they cross: the band is one piece, as wide as the line on both legs.
  const std::vector<Pt> turn{{0, 0}, {10, 10}, {20, 0}};
  const tavelo::geom::Rings band = satin::line_band(turn, plain(5.5));
  EXPECT_EQ(band.size(), 1u);
  for (const Pt q : {Pt{5, 5}, Pt{5 - 1.9, 5 + 1.9}, Pt{15 + 1.9, 5 + 1.9}, Pt{10, 10 + 2.3}, Pt{10, 10 - 2.6}})
    EXPECT_TRUE(tavelo::geom::point_in_rings(q, band)) << q.x << ", " << q.y;
  EXPECT_FALSE(tavelo::geom::point_in_rings({10, 10 + 3.0}, band));
  // A turn tighter than half the width: the inner rail runs backwards past the turn's
  // centre, and the ground there is still covered.
  std::vector<Pt> tight;
  for (int k = 0; k <= 24; ++k) tight.push_back({2 * std::cos(std::numbers::pi * k / 24), 2 * std::sin(std::numbers::pi * k / 24)});
  const tavelo::geom::Rings tight_band = satin::line_band(tight, plain(5.5));
  for (const Pt q : {Pt{0, 0.3}, Pt{0, 1}, Pt{1, 0.5}, Pt{-1, 0.5}, Pt{0, 4.6}})
    EXPECT_TRUE(tavelo::geom::point_in_rings(q, tight_band)) << q.x << ", " << q.y;
  EXPECT_FALSE(tavelo::geom::point_in_rings({0, 4.9}, tight_band));

  // No rails, no band.
  EXPECT_TRUE(satin::line_band(std::vector<Pt>{{1, 1}}, plain(5.5)).empty());
  EXPECT_TRUE(satin::line_band(std::vector<Pt>{{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}}, plain(5.5)).empty());
}

TEST(MatchRails, UnequalEdgesWithoutSyncsSplitIntoEqualParts) {
  const std::vector<Pt> left{{0, 0}, {3, 0}, {10, 0}};
  const std::vector<Pt> right{{0, 3}, {4, 3}};
  const Rails r = satin::match_rails(left, right, 0.5);
  // n = ceil(max(10, 4) / 0.5) = 20.
  ASSERT_EQ(r.left.size(), 21u);
  ASSERT_EQ(r.right.size(), 21u);
  EXPECT_EQ(r.left.front(), left.front());
  EXPECT_EQ(r.right.front(), right.front());
  EXPECT_EQ(r.left.back(), left.back());
  EXPECT_EQ(r.right.back(), right.back());
  for (std::size_t i = 0; i < 21; ++i) {
    EXPECT_NEAR(r.left[i].x, 0.5 * static_cast<double>(i), eps);
    EXPECT_NEAR(r.right[i].x, 0.2 * static_cast<double>(i), eps);
  }
  EXPECT_EQ(satin::match_rails(std::vector<Pt>{{0, 0}}, right, 0.5), Rails{});
  EXPECT_EQ(satin::match_rails(left, std::vector<Pt>{}, 0.5), Rails{});
}

TEST(MatchRails, SyncsTieTheEdgesAndEndSyncsAreIgnored) {
  const std::vector<Pt> left{{0, 0}, {10, 0}};
  const std::vector<Pt> right{{0, 3}, {10, 3}};
  const Rails plain_rails = satin::match_rails(left, right, 1.0);
  const std::vector<SyncPair> ends{{0.0, 0.0}, {10.0, 10.0}, {1e-7, 5.0}};
  EXPECT_EQ(satin::match_rails_synced(left, right, ends, 1.0), plain_rails);

  const std::vector<SyncPair> one{{2.0, 6.0}};
  const Rails r = satin::match_rails_synced(left, right, one, 1.0);
  // (0,0)→(2,6): ceil(6/1) = 6 rungs after the first; (2,6)→(10,10): ceil(8/1) = 8.
  ASSERT_EQ(r.left.size(), 15u);
  EXPECT_NEAR(r.left[6].x, 2.0, eps);
  EXPECT_NEAR(r.right[6].x, 6.0, eps);
  EXPECT_NEAR(r.left[3].x, 1.0, eps);
  EXPECT_NEAR(r.right[3].x, 3.0, eps);
  EXPECT_EQ(r.left.back(), left.back());
  EXPECT_EQ(r.right.back(), right.back());
  // The shared anchor is not repeated.
  for (std::size_t i = 1; i < r.left.size(); ++i) EXPECT_GT(r.left[i].x + r.right[i].x, r.left[i - 1].x + r.right[i - 1].x);
}

TEST(PairSync, ProjectsRungsAndKeepsOnlyIncreasingPairs) {
  const std::vector<Pt> left{{0, 0}, {5, 0}, {10, 0}};
  const std::vector<Pt> right{{0, 4}, {5, 4}, {10, 4}};
  const std::vector<satin::Rung> rungs{
      {{2, -0.3}, {3, 4.2}},  // kept
      {{1, 0}, {6, 4}},       // goes back on the left: dropped
      {{7, 0}, {3, 4}},       // goes back on the right: dropped
      {{8, 0.1}, {9, 3.9}},   // kept, on the second segments
  };
  const auto syncs = satin::pair_sync(left, right, rungs);
  ASSERT_EQ(syncs.size(), 2u);
  EXPECT_NEAR(syncs[0].left, 2.0, eps);
  EXPECT_NEAR(syncs[0].right, 3.0, eps);
  EXPECT_NEAR(syncs[1].left, 8.0, eps);
  EXPECT_NEAR(syncs[1].right, 9.0, eps);
  EXPECT_TRUE(satin::pair_sync(std::vector<Pt>{{0, 0}}, right, rungs).empty());
}

TEST(PairSync, SearchesOnlyAWindowAheadOfTheLastMatch) {
  // An edge that runs out 30 mm and back: a rung near the start must not snap to the
  // far side, and the projection only looks rung length + 6 mm ahead.
  const std::vector<Pt> poly{{0, 0}, {30, 0}, {30, 1}, {0, 1}};
  const auto near = satin::project_forward(poly, {29, 0.6}, 0, 2.0);
  ASSERT_TRUE(near.has_value());
  EXPECT_EQ(near->segment, 0u);  // segments beyond 2 mm of the first are not looked at
  const auto far = satin::project_forward(poly, {29, 0.6}, 0, 40.0);
  ASSERT_TRUE(far.has_value());
  EXPECT_EQ(far->segment, 2u);
  EXPECT_NEAR(far->distance, 31.0 + 1.0, eps);
  EXPECT_FALSE(satin::project_forward(poly, {0, 0}, 3, 10.0).has_value());
  EXPECT_FALSE(satin::project_forward(std::vector<Pt>{{0, 0}}, {0, 0}, 0, 10.0).has_value());
  // A tie keeps the earlier segment.
  const auto tie = satin::project_forward(poly, {30, 0}, 0, 40.0);
  EXPECT_EQ(tie->segment, 0u);
}

TEST(RungSync, CrossingsSortedAndFiltered) {
  const std::vector<Pt> left{{0, 0}, {10, 0}};
  const std::vector<Pt> right{{0, 4}, {10, 4}};
  const std::vector<std::vector<Pt>> lines{
      {{6, -1}, {6, 5}},          // 6, 6
      {{2, -1}, {2, 2}, {4, 6}},  // a bent line: 2 on the left, 3 on the right
      {{4, -1}, {1, 5}},          // 3.5 and 1.5: backwards on the right after (2, 3)
      {{8, 1}, {8, 5}},           // misses the left edge: dropped
      {{6, -1}, {6, 0}, {7, 6}},  // the same left distance as the first: dropped
  };
  const auto syncs = satin::rung_sync(left, right, lines);
  ASSERT_EQ(syncs.size(), 2u);
  EXPECT_NEAR(syncs[0].left, 2.0, eps);
  EXPECT_NEAR(syncs[0].right, 3.0, eps);
  EXPECT_NEAR(syncs[1].left, 6.0, eps);
  EXPECT_NEAR(syncs[1].right, 6.0, eps);
}

TEST(Crossing, FirstHitAlongTheRailWithTolerance) {
  const std::vector<Pt> rail{{0, 0}, {4, 0}, {4, 4}};
  struct Case {
    std::vector<Pt> line;
    std::optional<double> want;
  };
  const Case cases[] = {
      {{{2, -1}, {2, 1}}, 2.0},
      {{{5, 2}, {3, 2}}, 6.0},                    // on the second rail segment
      {{{-1, -1}, {5, 5}}, 0.0},                  // through the first point
      {{{4, 0}, {6, 0}}, 4.0},                    // touching at the corner
      {{{0, 1}, {4, 1 + 1e-12}}, 5.0},            // parallel to the first segment, meets the second
      {{{4 + 1e-10, -1}, {4 + 1e-10, -0.5}}, std::nullopt},  // misses
      {{{0, 1}, {3, 1}}, std::nullopt},
      {{{1, 1}}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = satin::crossing(rail, c.line);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.line.front().x;
    if (got) {
      EXPECT_NEAR(*got, *c.want, 1e-9);
    }
  }
  // Within 1e-9 of a segment's end still counts.
  EXPECT_TRUE(satin::crossing(rail, std::vector<Pt>{{2, -1}, {2, -1e-10}}).has_value());
}

}  // namespace
