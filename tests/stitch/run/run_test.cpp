#include <cmath>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "geom/geom.hpp"
#include "block/block.hpp"
#include "stitch/run/run.hpp"

using tavelo::geom::Pt;
namespace run = tavelo::stitch::run;
namespace budget = tavelo::budget;

namespace {

using Pts = std::vector<Pt>;

void expect_near(const Pts& actual, const Pts& expected, const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << what << " point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << what << " point " << i;
  }
}

double longest_stitch(const Pts& pts) {
  double m = 0.0;
  for (std::size_t i = 1; i < pts.size(); ++i) m = std::fmax(m, Pt::dist(pts[i - 1], pts[i]));
  return m;
}

}  // namespace

TEST(RunStitch, DividesStretchesBetweenCornersEqually) {
  struct Case {
    const char* what;
    Pts line;
    double len;
    Pts expected;
  };
  const Case cases[] = {
      {"straight 10 mm at 3", {{0, 0}, {10, 0}}, 3.0, {{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}}},
      {"right-angled L: the corner is a needle point",
       {{0, 0}, {10, 0}, {10, 10}},
       3.0,
       {{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}, {10, 2.5}, {10, 5}, {10, 7.5}, {10, 10}}},
      {"a length below 0.3 acts as 0.3", {{0, 0}, {0.6, 0}}, 0.1, {{0, 0}, {0.3, 0}, {0.6, 0}}},
      {"a NaN length acts as 0.3", {{0, 0}, {0.6, 0}}, NAN, {{0, 0}, {0.3, 0}, {0.6, 0}}},
      {"a line shorter than the stitch is one stitch", {{0, 0}, {1, 0}}, 3.0, {{0, 0}, {1, 0}}},
      {"duplicate points are ignored", {{0, 0}, {0, 0}, {5, 0}, {5, 1e-7}, {10, 0}}, 5.0,
       {{0, 0}, {5, 0}, {10, 0}}},
      {"identical points give one point", {{1, 1}, {1, 1}, {1, 1 + 1e-7}}, 3.0, {{1, 1}}},
      {"one point", {{2, 3}}, 3.0, {{2, 3}}},
      {"no points", {}, 3.0, {}},
  };
  for (const auto& c : cases) expect_near(run::run_stitch(c.line, c.len), c.expected, c.what);
}

TEST(RunStitch, KeepsOnlyCornersFarEnoughFromTheLastOne) {
  // A sharp jog 0.5 mm after the start, with L = 3: 0.5 < 0.4 L, so the jog is smoothed
  // over; the same jog 1.5 mm in (>= 1.2) is a needle point.
  const Pts near{{0, 0}, {0.5, 0}, {0.5, 0.2}, {10, 0.2}};
  const Pts far{{0, 0}, {1.5, 0}, {1.5, 0.2}, {10, 0.2}};
  const Pts a = run::run_stitch(near, 3.0);
  const Pts b = run::run_stitch(far, 3.0);
  EXPECT_EQ(std::count(a.begin(), a.end(), Pt{0.5, 0}), 0);
  EXPECT_EQ(std::count(b.begin(), b.end(), Pt{1.5, 0}), 1);
  // The second jog vertex follows 0.2 mm after the first corner (s restarts there), so
  // it is no corner either.
  EXPECT_EQ(std::count(b.begin(), b.end(), Pt{1.5, 0.2}), 0);
  for (const Pts* p : {&a, &b}) {
    EXPECT_EQ(p->front(), Pt(0, 0));
    EXPECT_EQ(p->back(), Pt(10, 0.2));
    EXPECT_LE(longest_stitch(*p), 3.0 + 1e-9);
  }
}

TEST(RunStitch, CornersAndEndsAreExactInputPoints) {
  const Pts zig{{0, 0}, {7.3, 0.1}, {0.2, 5.9}, {8.8, 9.7}};
  const Pts out = run::run_stitch(zig, 2.0);
  for (const Pt& corner : zig) EXPECT_EQ(std::count(out.begin(), out.end(), corner), 1);
  EXPECT_LE(longest_stitch(out), 2.0 + 1e-9);
}

TEST(BeanStitches, SewsEveryStitchAnOddNumberOfTimes) {
  const Pts line{{0, 0}, {1, 0}, {2, 0}};
  struct Case {
    std::uint8_t count;
    Pts expected;
  };
  const Case cases[] = {
      {0, line},
      {1, line},
      {2, {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}}},
      {3, {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}}},
      {5, {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(run::bean_stitches(line, c.count), c.expected) << int(c.count);
  EXPECT_EQ(run::bean_stitches({{0, 0}, {1, 0}}, 3), (Pts{{0, 0}, {1, 0}, {0, 0}, {1, 0}}));
  EXPECT_TRUE(run::bean_stitches({}, 3).empty());
}

TEST(RepeatStitches, AlternatesDirectionWithoutRepeatingTheTurningPoint) {
  const Pts line{{0, 0}, {1, 0}, {2, 0}};  // a, b, c
  struct Case {
    std::uint8_t count;
    Pts expected;
  };
  const Case cases[] = {
      {0, line},
      {1, line},
      {2, {{0, 0}, {1, 0}, {2, 0}, {1, 0}, {0, 0}}},
      {3, {{0, 0}, {1, 0}, {2, 0}, {1, 0}, {0, 0}, {1, 0}, {2, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(run::repeat_stitches(line, c.count), c.expected) << int(c.count);
  EXPECT_EQ(run::repeat_stitches({{4, 4}}, 3), (Pts{{4, 4}}));
  EXPECT_EQ(run::repeat_run(Pts{{0, 0}, {5, 0}}, 5.0, 2), (Pts{{0, 0}, {5, 0}, {0, 0}}));
}

TEST(Limit, DropsShortAndSplitsLongStitches) {
  struct Case {
    const char* what;
    Pts line;
    double min;
    double max;
    Pts expected;
  };
  const Case cases[] = {
      {"a short stitch inside is skipped", {{0, 0}, {0.2, 0}, {1.0, 0}}, 0.5, 12, {{0, 0}, {1.0, 0}}},
      {"the last kept point gives way to the end", {{0, 0}, {1.0, 0}, {1.2, 0}}, 0.5, 12, {{0, 0}, {1.2, 0}}},
      {"the end joins the start however short", {{0, 0}, {0.1, 0}}, 0.5, 12, {{0, 0}, {0.1, 0}}},
      {"30 mm at max 12 becomes three of 10", {{0, 0}, {30, 0}}, 0.5, 12, {{0, 0}, {10, 0}, {20, 0}, {30, 0}}},
      {"a maximum below 0.5 acts as 0.5", {{0, 0}, {1, 0}}, 0.0, 0.1, {{0, 0}, {0.5, 0}, {1, 0}}},
      {"a NaN minimum skips nothing", {{0, 0}, {0.1, 0}, {0.2, 0}}, NAN, 12, {{0, 0}, {0.1, 0}, {0.2, 0}}},
      {"after giving way the end is split again",
       {{0, 0}, {12, 0}, {12.2, 0}},
       0.5,
       12,
       {{0, 0}, {6.1, 0}, {12.2, 0}}},
      {"one point", {{3, 3}}, 0.5, 12, {{3, 3}}},
      {"no points", {}, 0.5, 12, {}},
  };
  for (const auto& c : cases) expect_near(run::limit(c.line, c.min, c.max), c.expected, c.what);
}

TEST(Zigzag, CrossesTheLineEveryPitch) {
  EXPECT_TRUE(run::zigzag(Pts{{0, 0}, {0.05, 0}}, 2.0, 0.4).empty());
  EXPECT_TRUE(run::zigzag(Pts{{0, 0}}, 2.0, 0.4).empty());
  EXPECT_TRUE(run::zigzag(Pts{{0, 0}, {NAN, 0}}, 2.0, 0.4).empty());

  // 3 mm at pitch 0.1 uses 0.3: ten crossings, eleven points, even ones on the -normal
  // side (y = +1 below a line running along +x: the normal is (0, 1)).
  const Pts z = run::zigzag(Pts{{0, 0}, {3, 0}}, 2.0, 0.1);
  ASSERT_EQ(z.size(), 11u);
  for (std::size_t k = 0; k < z.size(); ++k) {
    EXPECT_NEAR(z[k].x, 0.3 * static_cast<double>(k), 1e-9) << k;
    EXPECT_EQ(z[k].y, k % 2 == 1 ? 1.0 : -1.0) << k;
  }
}

TEST(Zigzag, MeasuresItsSideOverAMillimetreWindow) {
  // A 0.1 mm bump in a straight line; the middle needle point lands on its top. Measured
  // along the bump's own rising edge it would stand off diagonally; over the 1 mm
  // window it stands straight across the line.
  const Pts bumpy{{0, 0}, {4.9, 0}, {5.0, 0.1}, {5.1, 0}, {10, 0}};
  const double T = tavelo::geom::polyline_len(bumpy);
  const Pts z = run::zigzag(bumpy, 2.0, T / 10 * 1.000001);
  ASSERT_EQ(z.size(), 11u);
  EXPECT_NEAR(z[5].x, 5.0, 1e-9);
  EXPECT_NEAR(z[5].y, 1.1, 1e-9);
  for (std::size_t k = 0; k < z.size(); ++k) EXPECT_NEAR(z[k].y, k % 2 == 1 ? 1.0 : -1.0, 0.11) << k;
}

TEST(RunBudget, StopsWhereTheObjectRunsOutOfRoom) {
  budget::Scope scope;
  ASSERT_TRUE(budget::take(budget::max_work - 5));
  const Pts out = run::run_stitch(Pts{{0, 0}, {3, 0}, {3, 3}}, 1.0);  // wants 7 points
  EXPECT_EQ(out, (Pts{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));  // the start and the first stretch fit
  EXPECT_TRUE(scope.exceeded());
  EXPECT_TRUE(run::zigzag(Pts{{0, 0}, {3, 0}}, 1.0, 0.3).empty());
}

TEST(RunBudget, HugeLinesAskForBoundedLists) {
  // Outside generation there is no object budget, but no single stretch or split is
  // ever larger than an object may be.
  const Pts huge{{0, 0}, {1e300, 0}};
  EXPECT_EQ(run::run_stitch(huge, 2.5).size(), budget::max_points + 1);
  EXPECT_EQ(run::limit(huge, 0.3, 12.0).size(), budget::max_points + 1);
  EXPECT_EQ(run::zigzag(huge, 2.0, 0.4).size(), budget::max_points + 1);
}
