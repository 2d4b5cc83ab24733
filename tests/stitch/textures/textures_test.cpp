#include "stitch/textures/textures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "geom/geom.hpp"
#include "polyops/polyops.hpp"
#include "block/block.hpp"
#include "stitch/textures/support.hpp"

namespace tavelo::stitch::textures {
namespace {

using design::params::MotifKind;
using test::disc;
using test::expect_runs_inside;
using test::rect;
using test::star;

std::vector<double> distances_along(const std::vector<Pt>& pts, Pt origin, Pt dir) {
  std::vector<double> out;
  for (const Pt p : pts) out.push_back(geom::dot(p - origin, dir));
  return out;
}

void expect_near_all(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " point " << i;
}

// ---- shared routines ----

TEST(RunShifted, StitchesFromTheShiftAndNeverJustBeforeTheEnd) {
  struct Case {
    const char* what;
    double step;
    double shift;
    std::vector<double> want;
  };
  const std::vector<Case> cases{
      {"shift 1 of step 3: the step to 10 is not below 10 - 0.9", 3.0, 1.0, {0, 1, 4, 7, 10}},
      {"no shift starts a whole step in", 3.0, 0.0, {0, 3, 6, 9, 10}},
      {"a shift of exactly 0.3 step counts as none", 3.0, 0.3 * 3.0, {0, 3, 6, 9, 10}},
      {"just above 0.3 step it counts", 3.0, 0.91, {0, 0.91, 3.91, 6.91, 10}},
      {"a point within 0.3 step of the end is left out", 2.5, 0.0, {0, 2.5, 5, 7.5, 10}},
      {"a step longer than the line gives the two ends", 20.0, 0.0, {0, 10}},
  };
  const std::vector<Pt> line{{0, 0}, {10, 0}};
  for (const auto& c : cases)
    expect_near_all(distances_along(run_shifted(line, c.step, c.shift), {0, 0}, {1, 0}), c.want, c.what);
}

TEST(RunShifted, FollowsThePolylineAndGivesAOnePointLineTwice) {
  // Along an L the points are placed by arc length, through the corner.
  const std::vector<Pt> l{{0, 0}, {4, 0}, {4, 6}};
  const std::vector<Pt> got = run_shifted(l, 3.0, 0.0);
  const std::vector<Pt> want{{0, 0}, {3, 0}, {4, 2}, {4, 5}, {4, 6}};
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
  }
  const std::vector<Pt> one{{2, 3}};
  EXPECT_EQ(run_shifted(one, 3.0, 1.0), (std::vector<Pt>{{2, 3}, {2, 3}}));
}

TEST(OffsetPolyline, EndsUseOneSideAndInteriorPointsTheCentralDifference) {
  const std::vector<Pt> line{{0, 0}, {10, 0}, {10, 10}};
  const std::vector<Pt> got = offset_polyline(line, 2.0);
  ASSERT_EQ(got.size(), 3u);
  // (−u.y, u.x) of a rightward line points down the screen (Y grows downwards).
  EXPECT_NEAR(got[0].x, 0.0, 1e-12);
  EXPECT_NEAR(got[0].y, 2.0, 1e-12);
  const double h = 2.0 / std::sqrt(2.0);
  EXPECT_NEAR(got[1].x, 10.0 - h, 1e-12);
  EXPECT_NEAR(got[1].y, h, 1e-12);
  EXPECT_NEAR(got[2].x, 8.0, 1e-12);
  EXPECT_NEAR(got[2].y, 10.0, 1e-12);
  // Coincident neighbours give no direction, and the point stays.
  const std::vector<Pt> still{{1, 1}, {1, 1}};
  EXPECT_EQ(offset_polyline(still, 5.0), still);
}

TEST(Serpentine, ReversesOddRowsAndStaggersByAThirdOverThreeRows) {
  // Five rows of one piece from x = 0 to x = 10, the third with a second piece.
  std::vector<Row> rows;
  for (int i = 0; i < 5; ++i) rows.push_back({{{0.0, 1.0 * i}, {10.0, 1.0 * i}}});
  rows[2].push_back({{12.0, 2.0}, {20.0, 2.0}});
  const auto pieces = serpentine(rows, 3.0);
  ASSERT_EQ(pieces.size(), 6u);
  struct Want {
    double start;   // x of the first point
    double second;  // x of the first interior stitch
  };
  // Row 0: no shift, a whole stitch in. Row 1: reversed, a third in. Row 2: two thirds,
  // both pieces in order. Row 3: reversed, a whole stitch. Row 4: a third again.
  const std::vector<Want> want{{0, 3}, {10, 9}, {0, 2}, {12, 14}, {10, 7}, {0, 1}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_GE(pieces[i].size(), 3u) << i;
    EXPECT_NEAR(pieces[i][0].x, want[i].start, 1e-12) << i;
    EXPECT_NEAR(pieces[i][1].x, want[i].second, 1e-12) << i;
  }
  // Reversed rows also reverse the order of their pieces.
  std::vector<Row> two{{{{0, 0}, {1, 0}}}, {{{0, 1}, {1, 1}}, {{5, 1}, {6, 1}}}};
  const auto back = serpentine(two, 3.0);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].front(), (Pt{6, 1}));
  EXPECT_EQ(back[2].back(), (Pt{0, 1}));
}

TEST(Join, BreaksOnlyWhenTheGapIsGreaterThanTheLimit) {
  const std::vector<Pt> a{{0, 0}, {1, 0}};
  const std::vector<Pt> b{{3, 0}, {4, 0}};  // 2 mm after a
  EXPECT_EQ(join({a, b}, 2.0).size(), 1u) << "a gap equal to the limit stays in one run";
  EXPECT_EQ(join({a, b}, 2.0).front(), (std::vector<Pt>{{0, 0}, {1, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(join({a, b}, 1.999).size(), 2u);
  // Pieces of fewer than two points are dropped before joining.
  const auto runs = join({{}, {{9, 9}}, a, {{50, 50}}, b}, 2.0);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].size(), 4u);
  EXPECT_TRUE(join({}, 1.0).empty());
}

// ---- motif ----

Params motif_params(MotifKind kind, double spacing, double scale, double angle) {
  Params p;
  p.motif = kind;
  p.spacing = spacing;
  p.motif_scale = scale;
  p.angle = angle;
  return p;
}

TEST(Motif, FloorsPitchPeriodStitchAndShortest) {
  const Rings shape{star({0, 0}, 15)};
  const auto base = motif(shape, motif_params(MotifKind::Wave, 1.0, 1.0, 30));
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(motif(shape, motif_params(MotifKind::Wave, 0.5, 0.5, 30)), base) << "pitch and period floor at 1 mm";
  Params p = motif_params(MotifKind::Wave, 1.0, 1.0, 30);
  p.stitch_len = 0.5;
  const auto half = motif(shape, p);
  p.stitch_len = 0.1;
  EXPECT_EQ(motif(shape, p), half) << "the stitch length floors at 0.5 mm";
  p.min_len = 0.0;
  const auto none = motif(shape, p);
  p.min_len = 0.3;
  EXPECT_EQ(motif(shape, p), none) << "the shortest stitch floors at 0.3 mm";
}

TEST(Motif, EveryStitchLiesInsideTheShape) {
  const Rings holed{disc({0, 0}, 20), rect(-6, -6, 6, 6)};
  const Rings starry{star({5, -3}, 18)};
  for (const MotifKind kind : {MotifKind::Wave, MotifKind::Zigzag, MotifKind::Diamond, MotifKind::Scallop}) {
    for (const double angle : {0.0, 37.0, 90.0, -120.0}) {
      const std::string what = "kind " + std::to_string(static_cast<int>(kind)) + " angle " + std::to_string(angle);
      const auto a = motif(holed, motif_params(kind, 1.5, 5.0, angle));
      ASSERT_FALSE(a.empty()) << what;
      expect_runs_inside(a, holed, what + " (disc with a hole)");
      const auto b = motif(starry, motif_params(kind, 1.0, 3.0, angle));
      ASSERT_FALSE(b.empty()) << what;
      expect_runs_inside(b, starry, what + " (star)");
    }
  }
}

// How far a point lies from the row base lines (rows 2 mm apart from y = 0) compared
// with the triangle wave of the first phase, at angle 0, period 4 and amplitude 0.9.
struct WaveFit {
  double dy;     // offset from the nearest row base line
  double g;      // the first phase's triangle wave there
};

WaveFit fit(Pt p) {
  const double row = std::round(p.y / 2.0) * 2.0;
  const double c = p.x / 4.0;
  return {p.y - row, 4.0 * std::fabs(c - std::floor(c + 0.5)) - 1.0};
}

TEST(Motif, DiamondLaysTwoCrossingLinesPerRowWhereZigzagLaysOne) {
  // The box starts at 0, so the 1/16-period samples hit every corner of the triangle
  // wave and the stitches lie exactly on it.
  const Rings shape{rect(0, 0, 40, 20)};
  std::size_t plus = 0, minus = 0;
  for (const auto& run : motif(shape, motif_params(MotifKind::Zigzag, 2.0, 4.0, 0.0)))
    for (const Pt p : run) {
      const WaveFit f = fit(p);
      EXPECT_NEAR(f.dy, 0.9 * f.g, 1e-6) << "zigzag point (" << p.x << ", " << p.y << ")";
    }
  for (const auto& run : motif(shape, motif_params(MotifKind::Diamond, 2.0, 4.0, 0.0)))
    for (const Pt p : run) {
      const WaveFit f = fit(p);
      const bool on_first = std::fabs(f.dy - 0.9 * f.g) < 1e-6;
      const bool on_second = std::fabs(f.dy + 0.9 * f.g) < 1e-6;
      EXPECT_TRUE(on_first || on_second) << "diamond point (" << p.x << ", " << p.y << ")";
      if (std::fabs(f.g) > 0.5) (on_first ? plus : minus) += 1;
    }
  EXPECT_GT(plus, 50u);
  EXPECT_GT(minus, 50u) << "the second line of every row is the first shifted by half a period";
}

TEST(Motif, AngleTurnsTheRows) {
  const Rings shape{rect(0, 0, 20, 20)};
  auto travel = [&](double angle) {
    double dx = 0.0, dy = 0.0;
    for (const auto& run : motif(shape, motif_params(MotifKind::Wave, 2.0, 16.0, angle)))
      for (std::size_t i = 1; i < run.size(); ++i) {
        dx += std::fabs(run[i].x - run[i - 1].x);
        dy += std::fabs(run[i].y - run[i - 1].y);
      }
    return std::pair{dx, dy};
  };
  const auto [x0, y0] = travel(0.0);
  EXPECT_GT(x0, 3.0 * y0) << "angle 0 lays rows along the X axis";
  const auto [x90, y90] = travel(90.0);
  EXPECT_GT(y90, 3.0 * x90) << "angle 90 lays rows along the Y axis";
}

TEST(Motif, NothingForNoShape) {
  EXPECT_TRUE(motif({}, Params{}).empty());
  EXPECT_TRUE(motif({{{0, 0}, {1, 1}}}, Params{}).empty()) << "a line encloses nothing";
}

// Refused before any line is laid, even though the work budget is still untouched.
TEST(Motif, AShapeTooLargeToLayOutMarksTheObjectTooLarge) {
  // Two metres square at the finest pitch and period would lay 64 million line points.
  const Rings huge{rect(0, 0, 2000, 2000)};
  const Params p = motif_params(MotifKind::Wave, 1.0, 1.0, 0.0);
  budget::Scope scope;
  EXPECT_TRUE(motif(huge, p).empty());
  EXPECT_TRUE(scope.exceeded());
}

// ---- guided ----

TEST(Guided, AShortOrOnePointGuideActsAsTheDefaultArch) {
  const Rings shape{star({0, 0}, 12)};
  Params p;
  p.spacing = 0.8;
  const auto arch = guided(shape, std::nullopt, p);
  ASSERT_FALSE(arch.empty());
  EXPECT_EQ(guided(shape, std::vector<Pt>{{3, 3}}, p), arch) << "one point";
  EXPECT_EQ(guided(shape, std::vector<Pt>{{0, 0}, {0.25, 0}, {0.5, 0}}, p), arch) << "length exactly 0.5";
  EXPECT_EQ(guided(shape, std::vector<Pt>{}, p), arch) << "no points";
  EXPECT_NE(guided(shape, std::vector<Pt>{{0, 0}, {0.6, 0}}, p), arch) << "over 0.5 it is a guide";
  expect_runs_inside(arch, shape, "default arch");
}

TEST(Guided, RowsFollowTheGuideStaggeredRowByRow) {
  // A straight guide across a 20 x 10 box gives rows at y = 1 … 9 (the rows on the
  // border lie outside the open shape), sewn in one serpentine run.
  const Rings shape{rect(0, 0, 20, 10)};
  Params p;
  p.spacing = 1.0;
  p.stitch_len = 3.0;
  const auto runs = guided(shape, std::vector<Pt>{{-5, 5}, {25, 5}}, p);
  ASSERT_EQ(runs.size(), 1u) << "rows 1 mm apart are closer than the join gap of 4 mm";
  std::map<long, std::vector<Pt>> by_row;
  std::vector<long> order;
  for (const Pt q : runs[0]) {
    const long y = std::lround(q.y);
    EXPECT_NEAR(q.y, static_cast<double>(y), 1e-6);
    if (by_row.find(y) == by_row.end()) order.push_back(y);
    by_row[y].push_back(q);
  }
  ASSERT_EQ(order, (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Forward rows start at x = 0, reversed rows at x = 20; the first interior stitch is
  // a whole, a third and two thirds of the 3 mm stitch in, repeating.
  const std::vector<double> first_stitch{3, 19, 2, 17, 1, 18, 3, 19, 2};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto& row = by_row[order[i]];
    ASSERT_GE(row.size(), 3u) << "row " << i;
    EXPECT_NEAR(row[0].x, i % 2 == 0 ? 0.0 : 20.0, 1e-6) << "row " << i;
    EXPECT_NEAR(row[1].x, first_stitch[i], 1e-6) << "row " << i;
    EXPECT_NEAR(row.back().x, i % 2 == 0 ? 20.0 : 0.0, 1e-6) << "row " << i;
  }
}

TEST(Guided, EveryStitchLiesInsideAndSpacingFloors) {
  const Rings shape{disc({0, 0}, 15), star({0, 0}, 8)};
  const std::vector<Pt> wavy{{-20, 0}, {-10, -5}, {0, 3}, {10, -4}, {20, 2}};
  Params p;
  p.spacing = 0.2;
  const auto fine = guided(shape, wavy, p);
  ASSERT_FALSE(fine.empty());
  expect_runs_inside(fine, shape, "wavy guide");
  p.spacing = 0.05;
  EXPECT_EQ(guided(shape, wavy, p), fine) << "spacing floors at 0.2 mm";
  p.spacing = 1.0;
  p.stitch_len = 0.5;
  const auto short_stitch = guided(shape, wavy, p);
  p.stitch_len = 0.2;
  EXPECT_EQ(guided(shape, wavy, p), short_stitch) << "stitch length floors at 0.5 mm";
  EXPECT_TRUE(guided({}, wavy, p).empty());
}

// ---- contour ----

TEST(Contour, ADiscGivesRingsEveryStepInsideTheEdgeJoinedIntoOneRun) {
  const Pt c{3, -2};
  const Rings shape{disc(c, 5.0, 180)};
  Params p;
  p.spacing = 1.0;
  const auto runs = contour(shape, p);
  ASSERT_EQ(runs.size(), 1u) << "rings 1 mm apart are closer than the 2.5 mm join gap";
  std::map<long, std::size_t> points_at;  // points per ring, by whole millimetres of radius
  for (const Pt q : runs[0]) {
    const double r = Pt::dist(q, c);
    const long level = std::lround(r - 0.5);
    EXPECT_NEAR(r, static_cast<double>(level) + 0.5, 0.01);
    points_at[level] += 1;
  }
  ASSERT_EQ(points_at.size(), 5u);
  EXPECT_EQ(points_at.begin()->first, 0);
  EXPECT_EQ(points_at.rbegin()->first, 4) << "rings at 4.5, 3.5, 2.5, 1.5 and 0.5 mm radius";
  // Outermost ring first.
  EXPECT_NEAR(Pt::dist(runs[0].front(), c), 4.5, 0.01);
  EXPECT_NEAR(Pt::dist(runs[0].back(), c), 0.5, 0.01);
}

TEST(Contour, EachRingStartsNearestToWhereThePreviousEnded) {
  const Pt c{0, 0};
  const Rings shape{disc(c, 8.0, 97)};
  Params p;
  p.spacing = 1.5;
  const auto runs = contour(shape, p);
  ASSERT_EQ(runs.size(), 1u);
  // The run split into its rings by radius band; each ring's first point is the vertex
  // of its inset nearest to the last point of the ring before.
  std::vector<std::vector<Pt>> rings;
  long band = -1;
  for (const Pt q : runs[0]) {
    const long b = std::lround((8.0 - Pt::dist(q, c)) / 1.5 - 0.5);
    if (b != band) rings.emplace_back();
    band = b;
    rings.back().push_back(q);
  }
  ASSERT_EQ(rings.size(), 5u);
  for (std::size_t i = 1; i < rings.size(); ++i) {
    const Rings level = polyops::offset_joined(shape, -(static_cast<double>(i) * 1.5 + 0.75), polyops::Join::round());
    ASSERT_EQ(level.size(), 1u);
    const Pt from = rings[i - 1].back();
    const auto nearest = *std::min_element(level[0].begin(), level[0].end(), [&](Pt a, Pt b) {
      return Pt::dist(a, from) < Pt::dist(b, from);
    });
    // Each level is inset from the one before, which gives the same vertices to within
    // the rounding of the arithmetic.
    EXPECT_LT(Pt::dist(rings[i].front(), nearest), 1e-6) << "ring " << i;
    EXPECT_EQ(rings[i].back(), rings[i].front()) << "ring " << i << " closes on its start";
  }
  expect_runs_inside(runs, shape, "contour");
}

TEST(Contour, EveryStitchLiesInsideAndFarIslandsStartNewRuns) {
  // A star with a hole, and a disc 40 mm away: the rings of one island are joined, the
  // jump to the other is longer than 2.5 spacings.
  const Rings shape{star({0, 0}, 12), disc({0, 0}, 2.0, 64), disc({40, 0}, 4.0, 90)};
  for (const double spacing : {0.6, 1.0, 1.7}) {
    Params p;
    p.spacing = spacing;
    const auto runs = contour(shape, p);
    expect_runs_inside(runs, shape, "contour at " + std::to_string(spacing));
    ASSERT_GE(runs.size(), 2u) << spacing;
    for (std::size_t i = 1; i < runs.size(); ++i)
      EXPECT_GT(Pt::dist(runs[i - 1].back(), runs[i].front()), 2.5 * spacing) << "run " << i << " at " << spacing;
    bool star_side = false;
    bool disc_side = false;
    for (const auto& run : runs) {
      // No run mixes the two islands.
      const bool in_disc = run.front().x > 30.0;
      for (const Pt q : run) EXPECT_EQ(q.x > 30.0, in_disc) << spacing;
      (in_disc ? disc_side : star_side) = true;
    }
    EXPECT_TRUE(star_side && disc_side) << spacing;
  }
}

// Every level is inset from the one before rather than from the outline, thinned in
// between: its needle points still lie on the outline inset by the level's whole
// distance, to within twice the gap the round joins' arc steps of 0.05 rad leave at that
// distance (once for the chords of a one-step inset, once for those of the steps; the
// innermost ring here lies about 8.6 mm in). A wavy outline, holes and a star's concave
// corners give arcs, splits and vanishing islands.
TEST(Contour, RingsFollowTheOutlineInsetByTheirWholeDistance) {
  const auto flower = [](Pt c, double r, int n, int lobes) {
    geom::Ring out;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * std::numbers::pi * i / n;
      const double rr = r * (1.0 + 0.1 * std::sin(lobes * a));
      out.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
    return out;
  };
  const Rings shape{flower({0, 0}, 20, 2000, 24), flower({-7, 0}, 2.5, 200, 6), flower({7, 0}, 2.5, 200, 6),
                    star({0, 7}, 3.5)};
  Params p;
  p.spacing = 0.4;
  p.stitch_len = 2.5;
  std::vector<Rings> levels;
  for (int i = 0;; ++i) {
    Rings level = polyops::offset_joined(shape, -(i * 0.4 + 0.2), polyops::Join::round());
    if (level.empty()) break;
    levels.push_back(std::move(level));
  }
  ASSERT_EQ(levels.size(), 22u);
  const double tolerance = 2 * 8.6 * (1.0 - std::cos(0.025));
  const auto runs = contour(shape, p);
  std::size_t points = 0;
  for (const auto& run : runs)
    for (const Pt q : run) {
      double nearest = std::numeric_limits<double>::infinity();
      for (const Rings& level : levels)
        for (const geom::Ring& r : level) nearest = std::min(nearest, geom::dist_to_polyline(q, r, true));
      EXPECT_LT(nearest, tolerance) << "(" << q.x << ", " << q.y << ")";
      ++points;
    }
  EXPECT_GT(points, 1400u);
  expect_runs_inside(runs, shape, "contour");
}

TEST(Contour, NothingForAShapeNarrowerThanTheSpacing) {
  Params p;
  p.spacing = 2.0;
  EXPECT_TRUE(contour({rect(0, 0, 30, 0.9)}, p).empty());
  EXPECT_TRUE(contour({}, p).empty());
  p.spacing = 0.05;
  const Rings thin{rect(0, 0, 30, 0.5)};
  const auto floored = contour(thin, p);
  p.spacing = 0.2;
  EXPECT_EQ(contour(thin, p), floored) << "spacing floors at 0.2 mm";
  EXPECT_FALSE(floored.empty());
}

TEST(Contour, StopsAfterTwoThousandRings) {
  // Rings 0.2 mm apart would reach 450 mm in; the last of 2000 lies 399.9 mm in, a
  // 2001st would lie 0.2 mm further.
  const Pt c{0, 0};
  const int sides = 64;
  Params p;
  p.spacing = 0.2;
  p.stitch_len = 12.0;
  const auto runs = contour({disc(c, 450.0, sides)}, p);
  ASSERT_FALSE(runs.empty());
  double innermost = 1e9;
  for (const auto& run : runs)
    for (const Pt q : run) innermost = std::min(innermost, Pt::dist(q, c));
  // The innermost ring is the polygon moved 399.9 mm in: its points lie between its
  // inner and its outer radius.
  const double inner = 450.0 * std::cos(std::numbers::pi / sides) - 399.9;
  EXPECT_GT(innermost, inner - 0.01);
  EXPECT_LT(innermost, inner / std::cos(std::numbers::pi / sides) + 0.01);
}

}  // namespace
}  // namespace tavelo::stitch::textures
