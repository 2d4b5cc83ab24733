#include "stitch/plan/survey/survey.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace tavelo::stitch::plan {
namespace {

constexpr pattern::Cmd S = pattern::Cmd::Stitch, J = pattern::Cmd::Jump, T = pattern::Cmd::Trim, C = pattern::Cmd::ColorChange, E = pattern::Cmd::End;
constexpr StitchKind Top = StitchKind::Top;

// Records with one meta each: `object` of kind `kind`.
struct Builder {
  pattern::Pattern p;
  Builder& add(std::int32_t x, std::int32_t y, pattern::Cmd c, std::uint32_t object = pattern::no_object, StitchKind kind = pattern::kind_command) {
    p.stitches.push_back({x, y, c});
    p.metas.push_back({object, kind});
    return *this;
  }
  Builder& sew(std::int32_t x, std::int32_t y, std::uint32_t object) { return add(x, y, S, object, Top); }
  Builder& travel(std::int32_t x, std::int32_t y, std::uint32_t object) { return add(x, y, S, object, pattern::kind_travel); }
};

// ---- density map ----

TEST(DensityMap, GridShapeOriginAndCounting) {
  pattern::Pattern end_only;
  end_only.stitches = {{0, 0, E}};
  DensityMap m = DensityMap::make(end_only, 2.0);
  EXPECT_EQ(m.cols, 3u);
  EXPECT_EQ(m.rows, 3u);
  EXPECT_EQ(m.origin, (geom::Pt{-2.0, -2.0}));
  EXPECT_EQ(m.counts, std::vector<std::uint32_t>(9, 0));

  pattern::Pattern one;
  one.stitches = {{0, 0, S}, {0, 0, E}};
  m = DensityMap::make(one, 2.0);
  ASSERT_EQ(m.counts.size(), 9u);
  EXPECT_EQ(m.counts[4], 1u);

  pattern::Pattern jumps;
  jumps.stitches = {{0, 0, J}, {100, 50, J}, {100, 50, E}};
  m = DensityMap::make(jumps, 2.0);
  EXPECT_EQ(m.cols, 8u);
  EXPECT_EQ(m.rows, 6u);
  for (std::uint32_t c : m.counts) EXPECT_EQ(c, 0u);

  // x from 0 to 10 mm: 5 cells of extent plus 3; the point on the boundary at 10 mm
  // lands in the higher column.
  pattern::Pattern wide;
  wide.stitches = {{0, 0, S}, {100, 0, S}, {100, 0, E}};
  m = DensityMap::make(wide, 2.0);
  EXPECT_EQ(m.cols, 8u);
  EXPECT_EQ(m.counts[6 + m.cols * 1], 1u);
  EXPECT_EQ(m.counts[1 + m.cols * 1], 1u);
}

TEST(DensityMap, HandCountOfAScatter) {
  // Cells of 2 mm from origin (-2, -2): (0..1.9, 0..1.9) is cell (1, 1), (2..3.9, 0..) is
  // cell (2, 1), (0.., 4..5.9) is cell (1, 3).
  pattern::Pattern p;
  for (int i = 0; i < 45; ++i) p.stitches.push_back({i % 19, i % 7, S});  // cell (1, 1)
  for (int i = 0; i < 3; ++i) p.stitches.push_back({20 + i, 5, S});      // cell (2, 1)
  p.stitches.push_back({5, 40, S});                                       // cell (1, 3)
  p.stitches.push_back({30, 30, J});                                      // never counted
  p.stitches.push_back({30, 30, T});
  p.stitches.push_back({30, 30, E});
  const DensityMap m = DensityMap::make(p, 2.0);
  EXPECT_EQ(m.cols, 5u);  // extent 0..3 mm
  EXPECT_EQ(m.rows, 5u);  // extent 0..4 mm
  std::vector<std::uint32_t> want(25, 0);
  want[1 + 5 * 1] = 45;
  want[2 + 5 * 1] = 3;
  want[1 + 5 * 3] = 1;
  EXPECT_EQ(m.counts, want);
  EXPECT_DOUBLE_EQ(m.density(1, 1), 11.25);
  EXPECT_DOUBLE_EQ(m.density(9, 9), 0.0);
}

TEST(DensityMap, FarFlungPointsGrowTheCellInsteadOfTheGrid) {
  pattern::Pattern p;
  p.stitches = {{-2'000'000'000, -2'000'000'000, S}, {2'000'000'000, 2'000'000'000, S}, {0, 0, E}};
  const DensityMap m = DensityMap::make(p, 2.0);
  EXPECT_LE(static_cast<std::uint64_t>(m.cols) * m.rows, max_density_cells);
  EXPECT_GT(m.cell, 2.0);
  std::uint64_t total = 0;
  for (std::uint32_t c : m.counts) total += c;
  EXPECT_EQ(total, 2u);
}

// ---- travel that shows ----

TEST(TravelShowing, ListLengthAndEmptyPatterns) {
  EXPECT_EQ(travel_showing(pattern::Pattern{}, 3), std::vector<TravelShowing>(3));
  Builder b;
  b.sew(0, 0, 0).sew(10, 0, 4).add(10, 0, E);
  b.p.metas.push_back({pattern::no_object, pattern::kind_command});  // a stray meta naming no object
  EXPECT_EQ(travel_showing(b.p, 2).size(), 5u);
  EXPECT_EQ(travel_showing(b.p, 9).size(), 9u);
  // Metas that name only the none index never make the list that long.
  Builder n;
  n.add(0, 0, S).add(5, 0, S).add(5, 0, E);
  EXPECT_EQ(travel_showing(n.p, 2).size(), 2u);
}

TEST(TravelShowing, UntrimmedJumpRunsOnly) {
  // Object 0 sews at the left, a 20 mm run of two jumps, object 1 sews far right.
  auto make = [](pattern::Cmd before, pattern::Cmd after) {
    Builder b;
    b.sew(0, 0, 0).sew(10, 0, 0);
    if (before != S) b.add(10, 0, before, 1);
    b.add(110, 0, J, 1, pattern::kind_travel).add(210, 0, J, 1, pattern::kind_travel);
    if (after != S) b.add(210, 0, after, 1);
    b.sew(210, 0, 1).sew(220, 0, 1).add(220, 0, E);
    return b.p;
  };
  const auto open = travel_showing(make(S, S), 2);
  // Every sample is bare fabric except where the stamps of the sewn ends overlap.
  EXPECT_GT(open[1].before, 15.0);
  EXPECT_LE(open[1].before, 20.0 + 1e-9);
  EXPECT_EQ(open[1].after, 0.0);
  EXPECT_EQ(open[0], TravelShowing{});
  EXPECT_EQ(travel_showing(make(T, S), 2)[1], TravelShowing{});
  EXPECT_EQ(travel_showing(make(S, T), 2)[1], TravelShowing{});
}

TEST(TravelShowing, SamplesCoveredQuarteredOrFull) {
  // Travel of 10 units along y = 0 from x = 0 to 10, each unit sample worth 0.1 mm.
  struct Case {
    const char* name;
    bool earlier_sewn;     // a sewn line under the travel before it
    bool change_between;   // a colour change between that line and the travel
    bool later;            // a later segment over the travel
    bool later_is_travel;  // that later segment is travel itself
    double before;
  };
  const Case cases[] = {
      {"bare fabric", false, false, false, false, 1.0},
      {"over the same block", true, false, false, false, 0.25},
      {"over another block", true, true, false, false, 1.0},
      {"covered by later sewing", false, false, true, false, 0.0},
      {"covered by later travel", false, false, true, true, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Builder b;
    if (c.earlier_sewn) b.sew(0, 0, 0).sew(10, 0, 0);
    if (c.change_between) b.add(10, 0, T).add(10, 0, C);
    // Object 1's travel, entered after a trim so that only its own segment counts.
    b.add(10, 0, T).travel(0, 0, 1).travel(10, 0, 1).add(10, 0, T);
    if (c.later) {
      b.sew(0, 0, 3);
      if (c.later_is_travel)
        b.travel(10, 0, 3);
      else
        b.sew(10, 0, 3);
    }
    b.add(10, 0, E);
    const auto shown = travel_showing(b.p, 4);
    EXPECT_NEAR(shown[1].before, c.before, 1e-9);
    EXPECT_EQ(shown[1].after, 0.0);
  }
}

TEST(TravelShowing, AKeptSurveyAnswersAsAFreshOne) {
  // One survey over stitch lists of different extents, in an order where a later list
  // lies inside what an earlier one wrote: nothing of an earlier survey may linger.
  std::vector<pattern::Pattern> lists;
  {
    Builder b;  // sewing over a wide area, then travel across it
    b.sew(-500, -300, 0).sew(500, -300, 0).sew(500, 300, 0).sew(-500, 300, 0).travel(0, 0, 0).travel(400, 0, 0);
    lists.push_back(b.add(400, 0, E).p);
  }
  {
    // Travel alone where the first list travelled later, over the same extent (set by
    // trimmed jumps, which are not measured): the same grid cells.
    Builder b;
    b.add(-500, -300, J).add(500, 300, J).add(500, 300, T).travel(0, 0, 1).travel(400, 0, 1);
    lists.push_back(b.add(400, 0, T).add(400, 0, E).p);
  }
  {
    Builder b;  // the same kind of list moved far away: the grids' origin moves
    b.sew(10000, 10000, 0).sew(10100, 10000, 0).travel(10100, 10050, 0).travel(10000, 10050, 0);
    lists.push_back(b.add(10000, 10050, E).p);
  }
  TravelSurvey survey;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < lists.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(survey.measure(lists[i], 2), travel_showing(lists[i], 2));
    }
  }
  EXPECT_GT(travel_showing(lists[1], 2)[1].before, 39.0);
}

TEST(TravelShowing, TravelNeverMarksCellsSewnAndSplitsBeforeAfter) {
  // Object 0: travel (before), sews, travels back over bare fabric (after), then travel
  // of object 1 runs over the earlier travel only: still bare fabric, counted in full.
  Builder b;
  b.sew(0, 500, 9).travel(0, 0, 0).sew(0, 100, 0).travel(200, 100, 0);
  b.sew(200, 400, 5).sew(300, 400, 5).travel(300, 500, 1).sew(300, 700, 1);
  b.add(300, 700, E);
  const auto shown = travel_showing(b.p, 10);
  EXPECT_GT(shown[0].before, 0.0);
  EXPECT_GT(shown[0].after, 15.0);
  EXPECT_GT(shown[1].before, 5.0);
}

// The survey as first written: every step of every segment marks its whole disc of
// cells. Sewn and travel stitches only, in one colour block, on a grid of one unit.
std::vector<TravelShowing> marked_step_by_step(const pattern::Pattern& pattern, std::size_t objects) {
  const auto& st = pattern.stitches;
  std::int64_t min_x = st[0].x, min_y = st[0].y, max_x = st[0].x, max_y = st[0].y;
  for (const auto& q : st) {
    min_x = std::min<std::int64_t>(min_x, q.x), max_x = std::max<std::int64_t>(max_x, q.x);
    min_y = std::min<std::int64_t>(min_y, q.y), max_y = std::max<std::int64_t>(max_y, q.y);
  }
  const std::int64_t width = max_x - min_x + 7, height = max_y - min_y + 7;
  std::vector<std::uint32_t> latest(static_cast<std::size_t>(width * height), 0);
  std::vector<std::uint32_t> sewn(latest.size(), 0xFFFFFFFFu);
  const auto cell = [&](std::int64_t x, std::int64_t y) {
    return static_cast<std::size_t>((x - min_x + 3) + width * (y - min_y + 3));
  };
  const auto steps = [&](std::size_t p, auto&& visit) {
    const std::int64_t ax = st[p - 1].x, ay = st[p - 1].y;
    const std::int64_t dx = st[p].x - ax, dy = st[p].y - ay;
    const std::int64_t k = std::max<std::int64_t>(1, std::max(std::llabs(dx), std::llabs(dy)));
    for (std::int64_t s = 0; s <= k; ++s) visit(s, k, ax + dx * s / k, ay + dy * s / k);
  };
  const auto travel = [&](std::size_t p) { return pattern.metas[p].kind == pattern::kind_travel; };
  for (std::size_t p = 1; p < st.size(); ++p) {
    steps(p, [&](std::int64_t, std::int64_t, std::int64_t x, std::int64_t y) {
      for (std::int64_t j = -2; j <= 2; ++j)
        for (std::int64_t i = -2; i <= 2; ++i) {
          if (i * i + j * j > 6) continue;
          const std::size_t at = cell(x + i, y + j);
          latest[at] = std::max(latest[at], static_cast<std::uint32_t>(p));
          if (!travel(p)) sewn[at] = static_cast<std::uint32_t>(p);
        }
    });
  }
  std::vector<TravelShowing> out(objects);
  std::vector<bool> started(objects, false);
  for (std::size_t p = 1; p < st.size(); ++p) {
    const std::uint32_t object = pattern.metas[p].object;
    if (!travel(p)) {
      started[object] = true;
      continue;
    }
    const double len = std::hypot(st[p].x - st[p - 1].x, st[p].y - st[p - 1].y) / 10.0;
    double sum = 0.0;
    steps(p, [&](std::int64_t s, std::int64_t k, std::int64_t x, std::int64_t y) {
      const std::size_t at = cell(x, y);
      if (s == k || latest[at] > p) return;
      sum += sewn[at] < p ? len / static_cast<double>(k) / 4.0 : len / static_cast<double>(k);
    });
    (started[object] ? out[object].after : out[object].before) += sum;
  }
  return out;
}

// The survey's answers for four objects against the step-by-step marks.
void expect_as_marked_step_by_step(TravelSurvey& survey, const pattern::Pattern& pattern, int trial) {
  const auto want = marked_step_by_step(pattern, 4);
  const auto got = survey.measure(pattern, 4);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t o = 0; o < want.size(); ++o) {
    EXPECT_NEAR(got[o].before, want[o].before, 1e-9) << "trial " << trial << " object " << o;
    EXPECT_NEAR(got[o].after, want[o].after, 1e-9) << "trial " << trial << " object " << o;
  }
}

TEST(TravelShowing, MarksTheCellsEveryStepWouldMark) {
  // Short steep, shallow and diagonal segments crossing back and forth, each marked
  // row by row, against the step-by-step marks.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(0, 120), kind(0, 2), object(0, 3);
  TravelSurvey survey;
  for (int trial = 0; trial < 60; ++trial) {
    Builder b;
    for (int k = 0; k < 40; ++k) {
      const auto x = coord(rng), y = coord(rng) / (trial % 3 + 1);
      const auto o = static_cast<std::uint32_t>(object(rng));
      if (kind(rng) == 0) {
        b.travel(x, y, o);
      } else {
        b.sew(x, y, o);
      }
    }
    expect_as_marked_step_by_step(survey, b.p, trial);
  }
}

TEST(TravelShowing, SewingFarFromTheTravelIsPassedOverAsIfMarked) {
  // Short sewn segments scattered over a wide area, a few of them passing just by the
  // travel: a survey that passes over those whose marks miss every travel cell still
  // answers as the step-by-step marks do.
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> coord(0, 600), step(-12, 12), kind(0, 9), object(0, 3);
  TravelSurvey survey;
  for (int trial = 0; trial < 30; ++trial) {
    Builder b;
    int x = coord(rng), y = coord(rng);
    for (int k = 0; k < 300; ++k) {
      const auto o = static_cast<std::uint32_t>(object(rng));
      if (kind(rng) == 0) {
        x = coord(rng), y = coord(rng);
        b.travel(x, y, o);
      } else {
        if (k % 25 == 0) x = coord(rng), y = coord(rng);
        x = std::clamp(x + step(rng), 0, 600), y = std::clamp(y + step(rng), 0, 600);
        b.sew(x, y, o);
      }
    }
    expect_as_marked_step_by_step(survey, b.p, trial);
  }
}

// ---- arrivals ----

TEST(Arrivals, RunningValuesAndFirstVisit) {
  Builder b;
  b.sew(0, 0, 0).sew(10, 0, 0);
  b.add(10, 0, T, 0).add(133, 0, J, 1, pattern::kind_travel).add(133, 0, C, 1);
  b.sew(133, 0, 1).sew(140, 0, 1);
  b.travel(150, 0, 2).travel(170, 0, 2).sew(170, 0, 2);
  b.add(170, 0, T, 0).add(10, 0, J, 0, pattern::kind_travel).sew(10, 0, 0);  // object 0 again
  b.sew(20, 0, 3).add(20, 0, E);
  const auto a = arrivals(b.p, 5);
  ASSERT_EQ(a.size(), 5u);
  ASSERT_TRUE(a[0] && a[1] && a[2] && a[3]);
  EXPECT_FALSE(a[4]);
  EXPECT_TRUE(a[0]->first);
  EXPECT_EQ(*a[1], (Arrival{1, 12.3, 0.0, false, true, false}));
  EXPECT_NEAR(a[2]->travel, 3.0, 1e-12);
  EXPECT_EQ(a[2]->trims, 0u);
  EXPECT_TRUE(a[0]->first);  // the second visit changed nothing
  EXPECT_EQ(*a[3], Arrival{});
  EXPECT_EQ(arrivals(pattern::Pattern{}, 2), std::vector<std::optional<Arrival>>(2));
  // Object indices beyond the count are never written.
  EXPECT_EQ(arrivals(b.p, 2).size(), 2u);
}

TEST(Arrivals, Describe) {
  struct Case {
    Arrival a;
    bool inches;
    const char* text;
  };
  const Case cases[] = {
      {{0, 0, 0, true, false, false}, false, "It starts the design."},
      {{1, 12.34, 0, false, false, false}, false, "The thread is trimmed, then a 12.3 mm jump."},
      {{1, 12.34, 0, false, false, false}, true, "The thread is trimmed, then a 0.49 in jump."},
      {{1, 0, 0, false, true, false}, false, "The thread changes."},
      {{0, 0, 0, false, false, false}, false, "It starts where the last object ended, with no trim."},
      {{0, 0.04, 0.049, false, false, false}, false, "It starts where the last object ended, with no trim."},
      {{2, 3.0, 4.25, false, false, true}, false,
       "The machine stops, then the thread is trimmed, then a 3.0 mm jump, then 4.2 mm of travel under stitching."},
      {{0, 0, 0.05, false, false, false}, false, "0.1 mm of travel under stitching."},
  };
  for (const Case& c : cases) EXPECT_EQ(Arrival::describe(c.a, c.inches), c.text);
}

}  // namespace
}  // namespace tavelo::stitch::plan
