// The assembler and block entry and exit.
#include "stitch/plan/plan.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "polyops/polyops.hpp"

using namespace tavelo;
using namespace tavelo::stitch::plan;
using design::params::Tie;
using geom::Pt;
using tavelo::Block;
using tavelo::StitchKind;

namespace {

std::vector<Units> positions(const Asm& a) {
  std::vector<Units> out;
  for (const auto& s : a.stitches) out.push_back({s.x, s.y});
  return out;
}

// ---- push ----

TEST(AsmPush, SplitsMovesIntoEqualStepsTakenFromTheStart) {
  struct Case {
    double max_move;
    std::int32_t x;
    std::vector<std::int32_t> steps;
  };
  const Case cases[] = {
      {12.1, 121, {121}},
      {12.1, 122, {61, 122}},
      {12.1, 250, {83, 167, 250}},
      {0.5, 25, {8, 17, 25}},  // clamped to 1 mm: 10-unit steps
      {20.0, 242, {121, 242}},
      {12.1, -250, {-83, -167, -250}},
  };
  for (const auto& c : cases) {
    Asm a(c.max_move);
    a.push(c.x, 0, tavelo::pattern::Cmd::Jump, 0, StitchKind::Travel);
    std::vector<std::int32_t> xs;
    for (const auto& s : a.stitches) xs.push_back(s.x);
    EXPECT_EQ(xs, c.steps) << c.max_move << " " << c.x;
    EXPECT_EQ(a.last, (Units{c.x, 0}));
  }
  EXPECT_EQ(Asm(0.5).max_step, 10.0);
  EXPECT_EQ(Asm(20).max_step, 121.0);
  EXPECT_EQ(Asm(std::numeric_limits<double>::quiet_NaN()).max_step, 10.0);
}

TEST(AsmPush, DropsOnlyAStitchOntoTheNeedle) {
  Asm a;
  a.push(10, 10, tavelo::pattern::Cmd::Stitch, 1, StitchKind::Top);
  a.push(10, 10, tavelo::pattern::Cmd::Stitch, 1, StitchKind::Top);
  EXPECT_EQ(a.stitches.size(), 1u);
  a.push(10, 10, tavelo::pattern::Cmd::Jump, 1, StitchKind::Travel);
  ASSERT_EQ(a.stitches.size(), 2u);
  EXPECT_EQ(a.stitches[1], (tavelo::pattern::Stitch{10, 10, tavelo::pattern::Cmd::Jump}));
  EXPECT_EQ(a.metas[1], (tavelo::pattern::Meta{1, StitchKind::Travel}));
  // Only sewn points are filed for the crowd.
  EXPECT_EQ(a.crowd_at(10, 10, 0.0), 1u);
}

TEST(AsmPush, WritesAbsolutePositionsUnderAnOffset) {
  Asm a;
  a.offset = {100, -50};
  a.push(10, 0, tavelo::pattern::Cmd::Stitch, 0, StitchKind::Top);
  EXPECT_EQ(a.stitches.back(), (tavelo::pattern::Stitch{110, -50, tavelo::pattern::Cmd::Stitch}));
  EXPECT_EQ(a.last, (Units{10, 0}));
  EXPECT_EQ(a.crowd_at(110, -50, 0.0), 1u);
  EXPECT_EQ(a.crowd_at(10, 0, 0.0), 0u);
  // A new frame keeps the needle where it is on the fabric.
  a.prev = Pt{1, 0};
  a.set_offset({0, 0});
  EXPECT_EQ(a.last, (Units{110, -50}));
  EXPECT_EQ(*a.prev, (Pt{11, -5}));
}

TEST(AsmCrowd, CountsWithinTheRadiusAcrossCellsBelowZero) {
  Asm a;
  a.push(-1, 0, tavelo::pattern::Cmd::Stitch, 0, StitchKind::Top);  // cell -1, not 0
  a.push(4, 0, tavelo::pattern::Cmd::Stitch, 0, StitchKind::Top);
  a.push(-1, -5, tavelo::pattern::Cmd::Stitch, 0, StitchKind::Top);
  EXPECT_EQ(a.crowd_at(-6, 0, 25.0), 1u);  // (-1, 0) at 25 counts; (-1, -5) at 50 and (4, 0) at 100 do not
  EXPECT_EQ(a.crowd_at(-6, 0, 24.9), 0u);
  EXPECT_EQ(a.crowd_at(-1, 0, 25.0), 3u);
  EXPECT_EQ(a.crowd_at(-1, 0, 25.0, 2), 2u);  // counted only as far as asked
  EXPECT_EQ(a.crowd_at(-1, 0, 25.0, 4), 3u);
  Asm b;
  b.push(5, 1, tavelo::pattern::Cmd::Stitch, 0, StitchKind::Top);
  EXPECT_EQ(b.crowd_at(0, 0, 26.0), 1u);
  EXPECT_EQ(b.crowd_at(0, 0, 25.0), 0u);  // squared distance 26 is outside 25
  b.push(5, 0, tavelo::pattern::Cmd::Stitch, 0, StitchKind::Top);
  EXPECT_EQ(b.crowd_at(0, 0, 25.0), 1u);  // squared distance 25 counts
}

TEST(AsmCrowd, KeepingTheFirstPointsCountsAsIfOnlyTheyHadBeenSewn) {
  // Points in a few cells, some asked about before the cut and some sewn only after it,
  // the cut falling before and after what the grid had filed.
  const std::vector<Units> first{{9, 9}, {3, 1}, {6, 0}, {1, 2}, {-4, 0}, {2, 2}};
  const std::vector<Units> then{{1, 1}, {7, 1}, {-2, -1}};
  for (const std::size_t kept : {std::size_t{0}, std::size_t{2}, std::size_t{4}, std::size_t{6}}) {
    for (const bool asked_before : {false, true}) {
      Asm a;
      for (const Units u : first) a.push(u.x, u.y, tavelo::pattern::Cmd::Stitch, 0, StitchKind::Top);
      if (asked_before) (void)a.crowd_at(0, 0, 100.0);
      a.keep_sewn(kept);
      Asm fresh;
      for (std::size_t i = 0; i < kept; ++i) fresh.push(first[i].x, first[i].y, tavelo::pattern::Cmd::Stitch, 0, StitchKind::Top);
      a.last = fresh.last;  // as a plan going back to a mark sets the needle
      for (const Units u : then) {
        a.push(u.x, u.y, tavelo::pattern::Cmd::Stitch, 0, StitchKind::Top);
        fresh.push(u.x, u.y, tavelo::pattern::Cmd::Stitch, 0, StitchKind::Top);
      }
      EXPECT_EQ(a.sewn, fresh.sewn);
      for (const Units q : {Units{0, 0}, Units{2, 1}, Units{6, 0}, Units{-3, 0}}) {
        EXPECT_EQ(a.crowd_at(q.x, q.y, 30.0), fresh.crowd_at(q.x, q.y, 30.0))
            << "kept " << kept << (asked_before ? ", asked before" : "") << " at " << q.x << "," << q.y;
      }
    }
  }
}

TEST(AsmCrowd, ManyCellsCountAsEveryPointMeasured) {
  // Thousands of cells, so the grid outgrows its first size several times, filed in two
  // rounds with a cut between them; every count is checked against all the points.
  Asm a;
  const auto sew_spiral = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      const double t = 0.05 * k;
      a.push(static_cast<std::int32_t>(std::lround(t * 40.0 * std::cos(t))),
             static_cast<std::int32_t>(std::lround(t * 40.0 * std::sin(t))), tavelo::pattern::Cmd::Stitch, 0,
             StitchKind::Top);
    }
  };
  const auto measured = [&](Units q, double r2) {
    std::size_t n = 0;
    for (const Units u : a.sewn) {
      const double dx = static_cast<double>(u.x) - q.x, dy = static_cast<double>(u.y) - q.y;
      n += dx * dx + dy * dy <= r2 ? 1 : 0;
    }
    return n;
  };
  const auto check = [&](const char* when) {
    for (std::size_t i = 0; i < a.sewn.size(); i += 97) {
      for (const Units q : {a.sewn[i], Units{a.sewn[i].x + 3, a.sewn[i].y - 2}}) {
        EXPECT_EQ(a.crowd_at(q.x, q.y, 25.0), measured(q, 25.0)) << when << " at " << q.x << "," << q.y;
      }
    }
  };
  sew_spiral(0, 6000);
  check("first round");
  a.keep_sewn(2500);
  a.last = a.sewn.back();
  sew_spiral(4000, 9000);
  check("after the cut");
}

// ---- ties, finishing, travel ----

TEST(AsmTie, AlternatesBetweenThePointAndTheDirection) {
  struct Case {
    Tie kind;
    std::vector<Units> points;
  };
  const Case cases[] = {
      {Tie::Lock, {{6, 0}, {0, 0}, {6, 0}, {0, 0}, {6, 0}, {0, 0}}},
      {Tie::Small, {{6, 0}, {0, 0}, {6, 0}, {0, 0}}},
      {Tie::Off, {}},
  };
  for (const auto& c : cases) {
    Asm a;
    a.tie({0, 0}, Pt{5, 0}, c.kind, 7);
    EXPECT_EQ(positions(a), c.points);
    for (const auto& m : a.metas) EXPECT_EQ(m, (tavelo::pattern::Meta{7, StitchKind::Tie}));
  }
  Asm a;
  a.tie({0, 0}, Pt{0, 0}, Tie::Lock, 0);
  a.tie({0, 0}, std::nullopt, Tie::Lock, 0);
  EXPECT_TRUE(a.stitches.empty());
}

TEST(AsmFinish, TiesOffAndTrimsOnlyAnOpenThread) {
  Asm a;
  a.finish_thread(Tie::Lock, true, 0);
  EXPECT_TRUE(a.stitches.empty());
  a.push(0, 0, tavelo::pattern::Cmd::Jump, 0, StitchKind::Travel);
  a.push(30, 0, tavelo::pattern::Cmd::Stitch, 0, StitchKind::Top);
  a.open = true;
  a.prev = Pt{0, 0};
  a.finish_thread(Tie::Small, true, 4);
  ASSERT_EQ(a.stitches.size(), 7u);
  EXPECT_EQ(a.stitches[2], (tavelo::pattern::Stitch{24, 0, tavelo::pattern::Cmd::Stitch}));
  EXPECT_EQ(a.stitches.back(), (tavelo::pattern::Stitch{30, 0, tavelo::pattern::Cmd::Trim}));
  EXPECT_EQ(a.metas.back(), (tavelo::pattern::Meta{4, StitchKind::Tie}));
  EXPECT_FALSE(a.open);
  // Without ties only the trim.
  Asm b;
  b.open = true;
  b.prev = Pt{1, 0};
  b.finish_thread(Tie::Lock, false, 0);
  EXPECT_EQ(b.stitches, (std::vector<tavelo::pattern::Stitch>{{0, 0, tavelo::pattern::Cmd::Trim}}));
}

TEST(AsmTravel, StitchesAtMostTwoAndAHalfMillimetres) {
  Asm a;
  a.travel_along(std::vector<Pt>{{0, 0}, {6, 0}, {6, 1}}, 2, 0.0);
  EXPECT_EQ(positions(a), (std::vector<Units>{{20, 0}, {40, 0}, {60, 0}, {60, 10}}));
  for (const auto& m : a.metas) EXPECT_EQ(m, (tavelo::pattern::Meta{2, StitchKind::Travel}));
}

TEST(AsmTravel, ThinsInnerPointsToTheSpacing) {
  std::vector<Pt> route;
  for (int i = 0; i <= 20; ++i) route.push_back({i * 0.1, 0});
  Asm a;
  a.travel_along(route, 0, 0.3);
  const auto pts = positions(a);
  ASSERT_FALSE(pts.empty());
  EXPECT_EQ(pts.back(), (Units{20, 0}));
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const std::int32_t from = i == 0 ? 0 : pts[i - 1].x;
    EXPECT_GE(pts[i].x - from, 3);
    EXPECT_GE(20 - pts[i].x, 3);
  }
  // A single-point route has nowhere to go.
  Asm b;
  b.travel_along(std::vector<Pt>{{5, 5}}, 0, 0.3);
  EXPECT_TRUE(b.stitches.empty());
}

// ---- block entry and exit ----

Block ring(bool repeat) {
  Block b;
  b.closed = true;
  b.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  if (repeat) b.points.push_back({0, 0});
  return b;
}

TEST(BlockEnds, RingsStartNearestAndLinesTurnOnlyWhenStrictlyNearer) {
  EXPECT_EQ(block_ends(ring(true), Pt{11, 11}), (std::pair<Pt, Pt>{{10, 10}, {10, 10}}));
  EXPECT_EQ(block_ends(ring(false), Pt{11, 11}), (std::pair<Pt, Pt>{{10, 10}, {10, 0}}));
  EXPECT_EQ(block_ends(ring(true), std::nullopt), (std::pair<Pt, Pt>{{0, 0}, {0, 0}}));
  // The repeated last point is never the nearest candidate.
  EXPECT_EQ(block_ends(ring(true), Pt{-1, -1}), (std::pair<Pt, Pt>{{0, 0}, {0, 0}}));

  Block line;
  line.reversible = true;
  line.points = {{0, 0}, {10, 0}};
  EXPECT_EQ(block_ends(line, Pt{5, 0}), (std::pair<Pt, Pt>{{0, 0}, {10, 0}}));
  EXPECT_EQ(block_ends(line, Pt{6, 0}), (std::pair<Pt, Pt>{{10, 0}, {0, 0}}));
  line.reversible = false;
  EXPECT_EQ(block_ends(line, Pt{6, 0}), (std::pair<Pt, Pt>{{0, 0}, {10, 0}}));

  Block two;
  two.closed = true;
  two.points = {{0, 0}, {10, 0}};
  EXPECT_EQ(block_ends(two, Pt{10, 0}), (std::pair<Pt, Pt>{{0, 0}, {10, 0}}));
}

TEST(RotateTo, KeepsAnExplicitRingClosed) {
  auto pts = ring(true).points;
  rotate_to(pts, {11, 11});
  EXPECT_EQ(pts, (std::vector<Pt>{{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}));
  pts = ring(false).points;
  rotate_to(pts, {11, 11});
  EXPECT_EQ(pts, (std::vector<Pt>{{10, 10}, {0, 10}, {0, 0}, {10, 0}}));
  std::vector<Pt> two{{0, 0}, {10, 0}};
  rotate_to(two, {10, 0});
  EXPECT_EQ(two, (std::vector<Pt>{{0, 0}, {10, 0}}));
}

TEST(Orient, FollowsTheEntryAndTheExitOfASingleBlock) {
  design::EmbObject o;
  Block line;
  line.reversible = true;
  line.points = {{0, 0}, {10, 0}};
  // Entry at its end reverses it; the exit at that end reverses it back.
  o.seq.entry = Pt{10, 0};
  o.seq.exit = Pt{10, 0};
  auto out = orient(std::vector<Block>{line}, o, std::nullopt);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].points, line.points);
  EXPECT_EQ(ends(std::vector<Block>{line}, o, std::nullopt), (std::pair<Pt, Pt>{{0, 0}, {10, 0}}));
  o.seq.exit.reset();
  out = orient(std::vector<Block>{line}, o, std::nullopt);
  EXPECT_EQ(out[0].points, (std::vector<Pt>{{10, 0}, {0, 0}}));

  // Several blocks chain from the needle; empty blocks drop out.
  design::EmbObject plain;
  Block empty;
  const std::vector<Block> blocks{line, empty, line};
  out = orient(blocks, plain, Pt{11, 0});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].points, (std::vector<Pt>{{10, 0}, {0, 0}}));
  EXPECT_EQ(out[1].points, (std::vector<Pt>{{0, 0}, {10, 0}}));
  EXPECT_EQ(ends(blocks, plain, Pt{11, 0}), (std::pair<Pt, Pt>{{10, 0}, {10, 0}}));
  EXPECT_EQ(inner_moves(blocks, plain, Pt{11, 0}), (std::vector<std::pair<Pt, Pt>>{{{0, 0}, {0, 0}}}));

  const std::vector<Block> none{empty};
  EXPECT_FALSE(ends(none, plain, std::nullopt));
  EXPECT_TRUE(inner_moves(none, plain, std::nullopt).empty());
  EXPECT_TRUE(orient(none, plain, std::nullopt).empty());
}

TEST(Covered, SamplesTheSegmentUnderTheEvenOddRule) {
  const geom::Rings annulus{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}};
  EXPECT_FALSE(covered({1, 5}, {9, 5}, annulus));  // crosses the hole
  EXPECT_TRUE(covered({1, 1}, {9, 1}, annulus));
  EXPECT_TRUE(covered({1, 1}, {1, 1}, annulus));   // a zero-length segment inside
  EXPECT_FALSE(covered({1, 1}, {11, 1}, annulus));
  EXPECT_FALSE(covered({1, 1}, {2, 1}, {}));
  EXPECT_FALSE(covered({1, 1}, {2, 1}, {{{0, 0}, {10, 0}}}));  // rings of two points do not count
}

// Growing only the rings near each stretch of a segment answers as growing them all:
// over sets where rings overlap (the even-odd rule makes their overlap a hole), nest,
// enclose others from far away, lie side by side in a long line of letters or come
// within the growth of each other, for segments short and long, inside and across.
TEST(GrownRings, AnswersAsTheWholeSetGrown) {
  const auto box = [](double x0, double y0, double x1, double y1) {
    return geom::Ring{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  };
  const auto disc = [](Pt c, double r) {
    geom::Ring out;
    for (int i = 0; i < 40; ++i) out.push_back(c + r * Pt{std::cos(i * 0.05 * std::numbers::pi), std::sin(i * 0.05 * std::numbers::pi)});
    return out;
  };
  geom::Rings line;  // 60 letters of a frame, a counter and a crossing bar
  for (int i = 0; i < 60; ++i) {
    const double x = 7.0 * i;
    line.push_back(box(x, 0, x + 6.8, 10));
    line.push_back(box(x + 2, 3, x + 4.8, 7));
    line.push_back(box(x + 1, 4.5, x + 7.5, 5.5));
  }
  struct Case {
    const char* name;
    geom::Rings rings;
  };
  const Case cases[] = {
      {"a line of letters", line},
      {"overlapping discs", {disc({0, 0}, 5), disc({6, 0}, 5), disc({3, 4}, 3)}},
      {"a frame round far rings", {box(-100, -100, 100, 100), box(-99, -99, 99, 99), disc({50, 50}, 4), disc({-50, 0}, 0.2)}},
      {"rings 0.5 mm apart", {box(0, 0, 10, 10), box(10.5, 0, 20, 10), box(0, 10.4, 20, 12)}},
      {"a ring of two points", {{{0, 0}, {10, 0}}, box(20, 0, 30, 10)}},
  };
  std::mt19937 rng(7);
  const auto unit = [&] { return static_cast<double>(rng()) / 4294967296.0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const geom::Rings whole = polyops::offset_joined(c.rings, 0.3, polyops::Join::round());
    GrownRings grown(c.rings, 0.3);
    geom::BBox extent;
    for (const auto& r : c.rings)
      for (const Pt q : r) extent.include(q);
    std::size_t yes = 0;
    for (int i = 0; i < 2000; ++i) {
      const Pt a{extent.min.x - 1 + (extent.width() + 2) * unit(), extent.min.y - 1 + (extent.height() + 2) * unit()};
      // Mostly short runs, some across the whole set.
      const double reach = i % 10 == 0 ? 1e3 : 6.0;
      const Pt b = a + reach * Pt{unit() - 0.5, unit() - 0.5};
      const bool want = covered(a, b, whole);
      yes += want ? 1 : 0;
      ASSERT_EQ(grown.covers(a, b), want) << a.x << "," << a.y << " to " << b.x << "," << b.y;
      // Asked again, from the groups already grown.
      ASSERT_EQ(grown.covers(a, b), want);
    }
    EXPECT_GT(yes, 20u);
  }
  // A point the offset cannot take leaves nothing covered, as the whole set grown does.
  GrownRings broken({box(0, 0, 10, 10), {{50, 50}, {std::numeric_limits<double>::quiet_NaN(), 1}, {51, 52}}}, 0.3);
  EXPECT_FALSE(broken.covers({1, 1}, {2, 2}));
  GrownRings none({}, 0.3);
  EXPECT_FALSE(none.covers({1, 1}, {2, 2}));
}

TEST(Stats, CountsCommandsAndJumpLength) {
  tavelo::pattern::Pattern p;
  p.stitches = {{30, 40, tavelo::pattern::Cmd::Jump}, {30, 40, tavelo::pattern::Cmd::Stitch}, {30, 40, tavelo::pattern::Cmd::Trim}, {30, 40, tavelo::pattern::Cmd::Stop},
                {30, 40, tavelo::pattern::Cmd::ColorChange}, {30, 0, tavelo::pattern::Cmd::Jump}, {30, 0, tavelo::pattern::Cmd::End}};
  EXPECT_EQ(stats(p), (Stats{1, 1, 1, 1, 9.0}));
  tavelo::pattern::Pattern end;
  end.stitches = {{0, 0, tavelo::pattern::Cmd::End}};
  EXPECT_EQ(stats(end), Stats{});
}

}  // namespace
