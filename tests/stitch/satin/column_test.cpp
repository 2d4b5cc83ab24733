#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

#include "stitch/satin/satin.hpp"
#include "stitch/satin/support.hpp"

namespace {

using satin_test::bare;
using satin_test::edge;
using tavelo::design::params::AutoSpacing;
using tavelo::design::params::Params;
using tavelo::design::params::Style;
using tavelo::design::params::UnderlayKind;
using tavelo::geom::Pt;
using tavelo::Block;
using tavelo::Rails;
using tavelo::StitchKind;
namespace satin = tavelo::stitch::satin;

// A copy of the top block: callers pass the block list as a temporary.
Block top_of(const std::vector<Block>& blocks) {
  const auto it = std::find_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.kind == StitchKind::Top; });
  if (it == blocks.end()) {
    ADD_FAILURE() << "no top block";
    return {};
  }
  return *it;
}

TEST(ColumnSynced, ZigzagStepsAWholeSpacingOfAtLeast08AndHasNoUnderlay) {
  Params p = bare();
  p.spacing = 0.5;
  p.underlay = {{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.5}, {UnderlayKind::Zigzag, 0.3, 1.0, 0.0, 2.0}};
  const auto blocks = satin::column_synced(edge(10, 0), edge(10, 3), {}, p, Style::Zigzag);
  ASSERT_EQ(blocks.size(), 1u);
  const Block& top = blocks.front();
  EXPECT_EQ(top.kind, StitchKind::Top);
  EXPECT_TRUE(top.reversible);
  // ceil(10 / 0.8) = 13 pieces: 14 rungs, one needle point each.
  ASSERT_EQ(top.points.size(), 14u);
  for (std::size_t i = 0; i < 14; ++i) {
    EXPECT_NEAR(top.points[i].x, 10.0 * static_cast<double>(i) / 13.0, 1e-9);
    EXPECT_EQ(top.points[i].y, i % 2 == 0 ? 0.0 : 3.0);
  }
}

TEST(ColumnSynced, SatinRungsLieHalfTheSpacingApart) {
  struct Case {
    double spacing;
    std::size_t points;
  };
  const Case cases[] = {
      {0.4, 51},   // step 0.2: 50 pieces over 10 mm
      {0.05, 201}, // step never below 0.05
      {1.0, 21},
  };
  for (const Case& c : cases) {
    Params p = bare();
    p.spacing = c.spacing;
    const auto blocks = satin::column_synced(edge(10, 0), edge(10, 3), {}, p, Style::Satin);
    EXPECT_EQ(blocks.back().kind, StitchKind::Top);
    EXPECT_EQ(blocks.back().points.size(), c.points) << c.spacing;
  }
}

TEST(ColumnSynced, PullWidensEveryRung) {
  Params p = bare();
  p.pull_comp = 0.2;
  p.pull_pct = 10.0;
  for (Style style : {Style::Satin, Style::Zigzag}) {
    const Block top = top_of(satin::column_synced(edge(10, 0), edge(10, 4), {}, p, style));
    ASSERT_GE(top.points.size(), 2u);
    for (std::size_t i = 0; i < top.points.size(); ++i) {
      // 4 + 2 × (0.2 + 0.2) = 4.8: 0.4 beyond each edge.
      EXPECT_NEAR(top.points[i].y, i % 2 == 0 ? -0.4 : 4.4, 1e-12) << i;
    }
  }
}

TEST(ColumnSynced, AutoSpacingThinsByWidthAndThenPulls) {
  Params p = bare();
  p.pull_comp = 0.1;
  p.auto_spacing = AutoSpacing{};  // 4 mm reads 0.42
  const Block top = top_of(satin::column_synced(edge(21, 0), edge(21, 4), {}, p, Style::Satin));
  ASSERT_GT(top.points.size(), 10u);
  // The dense step of 0.02 meets the rails' floor of 0.05 mm: half of 0.42 (0.21) is
  // reached after 5 dense rungs, so the kept rungs lie 0.25 apart.
  for (std::size_t i = 2; i + 2 < top.points.size(); ++i) {
    EXPECT_NEAR(top.points[i].x - top.points[i - 2].x, 0.5, 1e-9) << i;
  }
  EXPECT_NEAR(top.points[1].y, 4.1, 1e-12);
  EXPECT_NEAR(top.points[0].y, -0.1, 1e-12);
  EXPECT_EQ(top.points.back().x, 21.0);

  // Auto spacing is for satins only: a zigzag keeps its fixed step.
  const Block zz = top_of(satin::column_synced(edge(21, 0), edge(21, 4), {}, p, Style::Zigzag));
  EXPECT_EQ(zz.points.size(), 28u);  // ceil(21 / 0.8) + 1
}

TEST(ColumnSynced, PushShortensBothEnds) {
  Params p = bare();
  p.push_start = 1.0;
  p.push_end = 2.5;
  const Block top = top_of(satin::column_synced(edge(10, 0), edge(10, 3), {}, p, Style::Satin));
  EXPECT_NEAR(top.points.front().x, 1.0, 1e-9);
  EXPECT_NEAR(top.points.back().x, 7.5, 1e-9);
  for (const Pt& q : top.points) {
    EXPECT_GE(q.x, 1.0 - 1e-9);
    EXPECT_LE(q.x, 7.5 + 1e-9);
  }
}

TEST(ColumnSynced, TheUnderlayIsPushedWithTheTop) {
  Params p = bare();
  p.spacing = 0.4;
  p.underlay = {{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0}, {UnderlayKind::Zigzag, 0.3, 1.0, 0.0, 2.0}};
  const std::vector<Pt> centre{{0, 1.5}, {10, 1.5}};
  struct Case {
    double start;
    double end;
    double lo;  // where every underlay point must lie along x
    double hi;
  };
  const Case cases[] = {{0.0, 0.0, 0.0, 10.0}, {2.0, 3.0, 2.0, 7.0}};
  for (const Case& c : cases) {
    p.push_start = c.start;
    p.push_end = c.end;
    const auto column = satin::column_synced(edge(10, 0), edge(10, 3), {}, p, Style::Satin);
    const auto line = satin::path(centre, [&] {
      Params q = p;
      q.width = 3.0;
      return q;
    }());
    for (const auto* blocks : {&column, &line}) {
      double lo = 1e9;
      double hi = -1e9;
      for (const Block& b : *blocks) {
        if (b.kind != StitchKind::Underlay) continue;
        for (const Pt& q : b.points) {
          lo = std::fmin(lo, q.x);
          hi = std::fmax(hi, q.x);
        }
      }
      EXPECT_NEAR(lo, c.lo, 1e-9) << c.start << (blocks == &line ? " line" : " column");
      EXPECT_NEAR(hi, c.hi, 1e-9) << c.start << (blocks == &line ? " line" : " column");
    }
  }
}

TEST(ColumnSynced, OtherStylesSewLikeASatinWithoutAutoSpacingOrSmoothing) {
  // A column whose sync rungs tilt the rungs at 5 mm and back (a wobble smoothing
  // turns), and a table that would thin the rungs by width.
  const std::vector<Pt> left{{0, 0}, {10, 0}};
  const std::vector<Pt> right{{0, 3}, {10, 3}};
  const std::vector<tavelo::SyncPair> syncs{{4.8, 4.8}, {4.85, 5.2}, {5.25, 5.25}};
  Params p = bare();
  p.spacing = 0.4;
  p.pull_comp = 0.1;
  p.underlay = {{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0}};
  Params plain = p;
  p.rev = 1;
  p.auto_spacing = AutoSpacing{{{1.0, 0.6}}, 0.0};
  for (Style style : {Style::Tatami, Style::Run, Style::SatinFill}) {
    EXPECT_EQ(satin::column_synced(left, right, syncs, p, style),
              satin::column_synced(left, right, syncs, plain, Style::Satin))
        << static_cast<int>(style);
  }
  // A satin does both: the rungs thin to 0.3 mm and the bump's rungs turn.
  const auto top_of_satin = top_of(satin::column_synced(left, right, syncs, p, Style::Satin));
  const auto top_of_plain = top_of(satin::column_synced(left, right, syncs, plain, Style::Satin));
  EXPECT_LT(top_of_satin.points.size(), top_of_plain.points.size() * 3 / 4);
  Params smoothed_only = plain;
  smoothed_only.rev = 1;
  EXPECT_NE(top_of(satin::column_synced(left, right, syncs, smoothed_only, Style::Satin)), top_of_plain);
}

TEST(Push, KeepsInteriorRungsAndInterpolatesTheEnds) {
  Rails r;
  for (int i = 0; i <= 10; ++i) {
    r.left.push_back({i * 1.0, 0.0});
    r.right.push_back({i * 1.0, 2.0});
  }
  struct Case {
    double start;
    double end;
    std::vector<double> want_x;
  };
  const Case cases[] = {
      {0.0, 0.0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {1.5, 2.0, {1.5, 2, 3, 4, 5, 6, 7, 8}},  // rung 8 is the end itself, kept once
      {-3.0, 0.5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9.5}},
      {8.0, 8.0, {4.9, 5.0, 5.1}},  // over-long: a 0.2 mm piece about the middle of 8 … 2
      {9.95, 0.0, {9.875, 10.0}},   // the piece clamped to the column's end
      {0.0, 25.0, {0.0, 0.1}},  // a middle before the start: the piece at the start
  };
  for (const Case& c : cases) {
    const Rails got = satin::push(r, c.start, c.end);
    ASSERT_EQ(got.left.size(), c.want_x.size()) << c.start << " " << c.end;
    ASSERT_EQ(got.right.size(), c.want_x.size());
    for (std::size_t i = 0; i < got.left.size(); ++i) {
      EXPECT_NEAR(got.left[i].x, c.want_x[i], 1e-9) << c.start << " " << c.end << " " << i;
      EXPECT_NEAR(got.right[i].x, c.want_x[i], 1e-9);
      EXPECT_EQ(got.right[i].y, 2.0);
    }
  }
  Rails one;
  one.left = {{0, 0}};
  one.right = {{0, 1}, {1, 1}};
  EXPECT_EQ(satin::push(one, 1.0, 1.0), one);
}

TEST(SatinPath, TooShortLinesGiveNothing) {
  Params p = bare();
  EXPECT_TRUE(satin::path(std::vector<Pt>{{0, 0}, {0.05, 0}}, p).empty());
  EXPECT_TRUE(satin::path(std::vector<Pt>{{0, 0}}, p).empty());
  const auto blocks = satin::path(std::vector<Pt>{{0, 0}, {0.1, 0}}, p);
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks.back().points.size(), 2u);
}

TEST(SatinPath, RungsAcrossTheCentreLine) {
  Params p = bare();
  p.width = 3.0;
  p.pull_comp = 0.25;
  p.spacing = 0.5;
  const Block top = top_of(satin::path(std::vector<Pt>{{0, 0}, {10, 0}}, p));
  // Step 0.25: 41 rungs; the first rail lies at +y (on the right, travelling +x).
  ASSERT_EQ(top.points.size(), 41u);
  for (std::size_t i = 0; i < 41; ++i) {
    EXPECT_NEAR(top.points[i].y, i % 2 == 0 ? 1.75 : -1.75, 1e-12) << i;
    EXPECT_NEAR(top.points[i].x, 0.25 * static_cast<double>(i), 1e-9);
  }

  Params pushed = p;
  pushed.push_start = 2.0;
  const Block short_top = top_of(satin::path(std::vector<Pt>{{0, 0}, {10, 0}}, pushed));
  EXPECT_NEAR(short_top.points.front().x, 2.0, 1e-9);

  Params by_width = p;
  by_width.auto_spacing = AutoSpacing{};
  by_width.pull_comp = 0.0;
  const Block thin = top_of(satin::path(std::vector<Pt>{{0, 0}, {21, 0}}, by_width));
  // 3 mm reads 0.36 + (0.42 − 0.36) × 0.5 = 0.39: half of it is reached after 4 dense
  // rungs at the rails' floor of 0.05 mm, so the rungs lie 0.2 apart.
  EXPECT_NEAR(static_cast<double>(thin.points.size()), 21.0 / 0.2 + 1.0, 1.0);
  EXPECT_NEAR(thin.points[0].y, 1.5, 1e-12);
}

// Random gently curved columns: the invariants every satin must keep.
struct RandomColumn {
  std::vector<Pt> left;
  std::vector<Pt> right;
};

RandomColumn random_column(std::mt19937& rng) {
  std::uniform_real_distribution<double> len_d(3.0, 60.0);
  std::uniform_real_distribution<double> amp_d(0.0, 8.0);
  std::uniform_real_distribution<double> wave_d(0.02, 0.3);
  std::uniform_real_distribution<double> width_d(0.6, 9.0);
  std::uniform_real_distribution<double> taper_d(-0.5, 0.5);
  const double len = len_d(rng);
  const double amp = amp_d(rng);
  const double wave = wave_d(rng);
  const double width = width_d(rng);
  const double taper = taper_d(rng) * width;
  RandomColumn c;
  const int n = 40;
  for (int i = 0; i <= n; ++i) {
    const double x = len * i / n;
    const double y = amp * std::sin(x * wave);
    const Pt tangent = Pt{1.0, amp * wave * std::cos(x * wave)}.norm();
    const Pt normal{-tangent.y, tangent.x};
    const double w = width + taper * i / n;
    c.left.push_back({x, y});
    c.right.push_back(Pt{x, y} + normal * w);
  }
  return c;
}

TEST(ColumnSynced, RandomColumnsCrossFromRailToRailAtTheSetSpacing) {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> spacing_d(0.2, 0.9);
  for (int round = 0; round < 200; ++round) {
    const RandomColumn c = random_column(rng);
    Params p = bare();
    p.spacing = spacing_d(rng);
    const auto blocks = satin::column_synced(c.left, c.right, {}, p, Style::Satin);
    ASSERT_TRUE(satin_test::finite(blocks));
    const Block top = top_of(blocks);
    ASSERT_GE(top.points.size(), 2u);
    const double longest = std::max(tavelo::geom::polyline_len(c.left), tavelo::geom::polyline_len(c.right));
    EXPECT_NEAR(static_cast<double>(top.points.size()), std::ceil(longest / (p.spacing / 2)) + 1.0, 1.0) << round;
    for (std::size_t i = 0; i < top.points.size(); ++i) {
      // Every stitch runs from one edge to the other: even points on the left edge, odd on the right.
      const auto& on = i % 2 == 0 ? c.left : c.right;
      EXPECT_LT(tavelo::geom::dist_to_polyline(top.points[i], on, false), 1e-9) << round << " " << i;
      if (i >= 2) {
        EXPECT_LE(Pt::dist(top.points[i], top.points[i - 2]), p.spacing + 1e-9) << round << " " << i;
      }
    }
  }
}

TEST(ColumnSynced, RandomColumnsWithEveryRuleKeepTheirStitchesSound) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 200; ++round) {
    const RandomColumn c = random_column(rng);
    Params p;
    p.spacing = 0.2 + 0.7 * unit(rng);
    satin_test::every_rule(p, rng);
    const Style style = unit(rng) < 0.8 ? Style::Satin : Style::Zigzag;
    const auto blocks = satin::column_synced(c.left, c.right, {}, p, style);
    ASSERT_TRUE(satin_test::finite(blocks)) << round;
    const Block top = top_of(blocks);
    ASSERT_FALSE(top.points.empty()) << round;
    const double longest = std::max(p.max_len, 2.0);
    for (std::size_t i = 1; i < top.points.size(); ++i) {
      EXPECT_LE(Pt::dist(top.points[i], top.points[i - 1]), longest + 1e-9) << round << " " << i;
    }
  }
}

TEST(ColumnSynced, HostileSizesStayBounded) {
  // Far longer than any hoop: the rails would need billions of rungs, so there are none.
  Params p = bare();
  const std::vector<Pt> far_left{{0, 0}, {1e9, 0}};
  const std::vector<Pt> far_right{{0, 3}, {1e9, 3}};
  EXPECT_TRUE(satin::match_rails(far_left, far_right, 0.2).left.empty());
  EXPECT_TRUE(satin::centre_rails(far_left, p, 0.2, 0.0, true).left.empty());
  const auto blocks = satin::column_synced(far_left, far_right, {}, p, Style::Satin);
  ASSERT_FALSE(blocks.empty());
  EXPECT_TRUE(blocks.back().points.empty());

  // Rungs a kilometre wide at the shortest stitch: the splits stop at the point cap.
  p.max_len = 2.0;
  const std::vector<Pt> l{{0, 0}, {10, 0}};
  const std::vector<Pt> r{{0, 1e6}, {10, 1e6}};
  const auto wide = satin::finish({}, satin::match_rails(l, r, 1.0).left, satin::match_rails(l, r, 1.0).right, p);
  EXPECT_LE(wide.back().points.size(), tavelo::budget::max_points);
  EXPECT_GT(wide.back().points.size(), 1'000'000u);
}

}  // namespace
