#include "stitch/fill/fill.hpp"
#include "support/shapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace tavelo::stitch::fill {
namespace fill_test {
namespace {

using test_support::rings::circle;
using test_support::rings::rect;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Params tatami_params(double stitch_len = 3.0) {
  Params p = Params::defaults();
  p.stitch_len = stitch_len;
  p.rev = 0;
  return p;
}

void expect_near(const std::vector<Pt>& got, const std::vector<Pt>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
  }
}

std::vector<double> ys_of(const std::vector<Section>& sections) {
  std::vector<double> ys;
  for (const Section& s : sections)
    for (const Span& sp : s) ys.push_back(sp.y);
  return ys;
}

// ---- rows ----

TEST(Rows, EvenGridIsAnchoredAtTheHoopCentreUnlessSatin) {
  struct Case {
    Rows rows;
    double low, high;
    bool satin;
    std::vector<double> want;
  };
  const Case cases[] = {
      {{Rows::Even{0.4}}, 0, 2, false, {0.2, 0.6, 1.0, 1.4, 1.8}},
      // The same grid however the area is placed: neighbours share row lines.
      {{Rows::Even{0.4}}, 0.3, 1.5, false, {0.6, 1.0, 1.4}},
      // A satin centres the grid on the area.
      {{Rows::Even{0.4}}, 0.3, 1.5, true, {0.5, 0.9, 1.3}},
      // The spacing has a floor of 0.05; NaN takes the floor too.
      {{Rows::Even{0.01}}, 0, 0.1, false, {0.025, 0.075}},
      {{Rows::Even{kNaN}}, 0, 0.1, false, {0.025, 0.075}},
      {{Rows::Shifted{1.0, 0.25}}, 0, 3, false, {0.75, 1.75, 2.75}},
      {{Rows::Gradient{0.5, 0.5}}, 0, 2, true, {0.25, 0.75, 1.25, 1.75}},
      {{Rows::Even{1.0}}, 5, 4, false, {}},
  };
  for (const Case& c : cases) {
    const auto got = c.rows.positions(c.low, c.high, c.satin);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-12) << i;
  }
}

TEST(Rows, GradientSpacingGrowsAcrossTheAreaAndIsCapped) {
  const auto rows = Rows{Rows::Gradient{0.2, 1.0}}.positions(0, 20, false);
  ASSERT_GT(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(rows.front(), 0.1);
  for (std::size_t i = 2; i < rows.size(); ++i) {
    const double step = rows[i] - rows[i - 1];
    EXPECT_NEAR(step, 0.2 + rows[i - 1] / 20 * 0.8, 1e-12);
    EXPECT_GT(step, rows[i - 1] - rows[i - 2]);
  }
  EXPECT_LE(rows.back(), 20.0);
  // A gradient whose far edge lies beyond reach in steps of 0.05 stops at 100,000 rows.
  EXPECT_EQ((Rows{Rows::Gradient{0.0, 0.0}}.positions(0, 1e9, false).size()), 100'000u);
}

TEST(Rows, HugeExtentsGiveABoundedGrid) {
  EXPECT_EQ(Rows{Rows::Even{0.05}}.positions(-1e300, 1e300, false).size(), 1'000'000u);
  EXPECT_LE(Rows{Rows::Even{0.4}}.positions(-kInf, kInf, false).size(), 1'000'000u);
}

TEST(Rows, BlendLayersAreComplementaryAndFollowTheShares) {
  for (const bool satin : {false, true}) {
    const double from = 0.3, to = 0.9;
    const auto grid = Rows{Rows::Even{0.1}}.positions(0, 30, satin);
    const auto a = Rows{Rows::Blend{0.1, from, to, false}}.positions(0, 30, satin);
    const auto b = Rows{Rows::Blend{0.1, from, to, true}}.positions(0, 30, satin);
    std::vector<double> both = a;
    both.insert(both.end(), b.begin(), b.end());
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, grid);
    // Near the low edge the first layer takes the share to/(from + to) of the rows, at
    // the high edge from/(from + to).
    const auto share = [&](double lo, double hi) {
      const auto in = [&](const std::vector<double>& v) {
        return std::count_if(v.begin(), v.end(), [&](double y) { return y >= lo && y < hi; });
      };
      return static_cast<double>(in(a)) / static_cast<double>(in(a) + in(b));
    };
    EXPECT_NEAR(share(0, 3), to / (from + to), 0.08);
    EXPECT_NEAR(share(27, 30), from / (from + to), 0.08);
  }
}

// ---- scanning ----

TEST(Scan, EmptyOrNaNRingsGiveNothing) {
  const Rows rows{Rows::Even{0.4}};
  EXPECT_TRUE(scan({}, 0, rows, 0, kInf, false, false).empty());
  EXPECT_TRUE(scan({{}}, 0, rows, 0, kInf, false, false).empty());
  EXPECT_TRUE(scan({{{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}}}, 0, rows, 0, kInf, false, true).empty());
}

TEST(Scan, TenMillimetreSquareIsOneSectionOfTwentyFiveRows) {
  for (const bool ordered : {false, true}) {
    const auto sections = scan({rect(0, 0, 10, 10)}, 0, Rows{Rows::Even{0.4}}, 0, kInf, false, ordered);
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].size(), 25u);
    for (std::size_t i = 0; i < 25; ++i) {
      const Span& s = sections[0][i];
      EXPECT_EQ(s.row, i);
      EXPECT_NEAR(s.y, 0.2 + 0.4 * static_cast<double>(i), 1e-12);
      EXPECT_EQ(s.x0, 0.0);
      EXPECT_EQ(s.x1, 10.0);
    }
  }
}

TEST(Scan, ARingWithAHoleSplitsAndMergesSections) {
  const Rings rings{rect(0, 0, 10, 10), rect(3, 3, 7, 7)};
  const Rows rows{Rows::Even{1.0}};  // rows at 0.5 ... 9.5, four of them through the hole
  struct Want {
    std::size_t first_row, spans;
    double x0, x1;
  };
  const auto check = [](const std::vector<Section>& got, const std::vector<Want>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(got[i].size(), want[i].spans);
      EXPECT_EQ(got[i].front().row, want[i].first_row);
      EXPECT_EQ(got[i].front().x0, want[i].x0);
      EXPECT_EQ(got[i].front().x1, want[i].x1);
      for (std::size_t k = 1; k < got[i].size(); ++k) EXPECT_EQ(got[i][k].row, got[i][k - 1].row + 1);
    }
  };
  // Ordered: the top closes where the area splits, both sides close where it merges
  // again, sections listed by the row that closed them.
  check(scan(rings, 0, rows, 0, kInf, false, true),
        {{0, 3, 0, 10}, {3, 4, 0, 3}, {3, 4, 7, 10}, {7, 3, 0, 10}});
  // Unordered: a span joins the first open section that fits, even where another one
  // overlaps it too; the top runs down the left side and on below the hole.
  check(scan(rings, 0, rows, 0, kInf, false, false), {{3, 4, 7, 10}, {0, 10, 0, 10}});
  // A short step keeps the top from turning into the left side (7 mm from its x1 end
  // to the side's) but lets it run on into the right side; the left side runs on
  // below the hole.
  check(scan(rings, 0, rows, 0, 1.0, false, false), {{0, 7, 0, 10}, {3, 7, 0, 3}});
}

TEST(Scan, ExtensionReCentringAndTheDropRule) {
  struct Case {
    double width, extend;
    bool satin;
    std::optional<std::pair<double, double>> span;  // none: dropped
  };
  const Case cases[] = {
      {10, 5, false, {{-2, 12}}},     // at most a fifth of the piece at each end
      {10, -1, false, {{1, 9}}},      // a negative extension shortens
      {1, -0.45, false, std::nullopt},  // 0.1 left: dropped
      {0.25, 0, false, {{0, 0.25}}},
      {0.1, 0.02, false, std::nullopt},  // 0.14 < 0.2
      {0.1, 0.02, true, {{-0.125, 0.225}}},  // a satin widens it to exactly 0.35
      {0.01, 0.0, true, std::nullopt},  // too short to be widened
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const auto sections = scan({rect(0, 0, c.width, 1)}, 0, Rows{Rows::Even{1.0}}, c.extend, kInf, c.satin, false);
    if (!c.span) {
      EXPECT_TRUE(sections.empty());
      continue;
    }
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].size(), 1u);
    EXPECT_NEAR(sections[0][0].x0, c.span->first, 1e-12);
    EXPECT_NEAR(sections[0][0].x1, c.span->second, 1e-12);
  }
}

TEST(Scan, OrderedMergesPiecesThatOverlapAfterExtension) {
  const Rings rings{rect(0, 0, 4, 1), rect(4.1, 0, 8, 1)};
  const auto loose = scan(rings, 0, Rows{Rows::Even{1.0}}, 0.2, kInf, false, false);
  ASSERT_EQ(loose.size(), 2u);
  const auto merged = scan(rings, 0, Rows{Rows::Even{1.0}}, 0.2, kInf, false, true);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_DOUBLE_EQ(merged[0][0].x0, -0.2);
  EXPECT_DOUBLE_EQ(merged[0][0].x1, 8.2);
}

TEST(Scan, ARowThroughATurningVertexCrossesTwiceOrNotAtAll) {
  const auto spans_at = [](const Ring& ring, double y) {
    std::vector<std::pair<double, double>> out;
    for (const Section& s : scan({ring}, 0, Rows{Rows::Shifted{1.0, 0.5}}, 0, kInf, false, false))
      for (const Span& sp : s)
        if (sp.y == y) out.emplace_back(sp.x0, sp.x1);
    return out;
  };
  // Rows at whole millimetres hit the turning vertices exactly. Where both neighbours
  // lie below the row the vertex gives no crossing: one span across.
  const Ring notch{{0, 0}, {5, 4}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(spans_at(notch, 4.0), (std::vector<std::pair<double, double>>{{0, 10}}));
  EXPECT_EQ(spans_at(notch, 3.0).size(), 2u);
  // Where both lie above it the vertex crosses twice: two spans meeting there.
  const Ring peak{{0, 0}, {10, 0}, {10, 10}, {5, 6}, {0, 10}};
  EXPECT_EQ(spans_at(peak, 6.0), (std::vector<std::pair<double, double>>{{0, 5}, {5, 10}}));
}

TEST(Scan, AngleTurnsTheRowsAndRotatedRowsAreSpacedAsSet) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> angle(-180, 180);
  for (int i = 0; i < 50; ++i) {
    const double a = angle(rng) * std::numbers::pi / 180;
    const auto sections = scan({circle({3, -2}, 12, 90)}, a, Rows{Rows::Even{0.45}}, 0, kInf, false, true);
    std::set<double> ys;
    for (double y : ys_of(sections)) ys.insert(y);
    ASSERT_GT(ys.size(), 40u);
    for (double y : ys) {
      // Rows on the hoop-anchored grid s/2 + k·s.
      const double k = (y - 0.225) / 0.45;
      EXPECT_NEAR(k, std::round(k), 1e-9);
    }
  }
}

// ---- fills ----

TEST(Fill, TenMillimetreSquareTatamiPenetrations) {
  const auto orders = fill({rect(0, 0, 10, 10)}, tatami_params(), 0, Rows{Rows::Even{0.4}}, 0, false, false);
  ASSERT_EQ(orders.size(), 1u);
  ASSERT_EQ(orders[0].size(), 1u);
  const Item& item = orders[0][0];
  EXPECT_TRUE(item.reversible);
  ASSERT_TRUE(item.outline.has_value());
  // Penetrations by row mod 3; odd rows are sewn right to left.
  const std::vector<std::vector<double>> rows = {{0, 3, 6, 9, 10}, {0, 1, 4, 7, 10}, {0, 2, 5, 8, 10}};
  ASSERT_EQ(item.stitches.size(), 125u);
  for (std::size_t r = 0; r < 25; ++r) {
    for (std::size_t k = 0; k < 5; ++k) {
      const Pt p = item.stitches[r * 5 + k];
      EXPECT_NEAR(p.y, 0.2 + 0.4 * static_cast<double>(r), 1e-12);
      EXPECT_EQ(p.x, rows[r % 3][r % 2 == 0 ? k : 4 - k]) << "row " << r << " point " << k;
    }
  }
}

TEST(Fill, NewerRulesSplitJoinsAndDropShortStitches) {
  Params p = tatami_params();
  p.max_len = 0.5;  // the join maximum has a floor of 1 mm
  p.min_len = 1.5;
  const Rings square{rect(0, 0, 10, 6)};
  const Rows rows{Rows::Even{3.0}};  // rows at 1.5 and 4.5
  p.rev = 0;
  const std::vector<Pt> older{{0, 1.5}, {3, 1.5}, {6, 1.5}, {9, 1.5}, {10, 1.5},
                              {10, 4.5}, {7, 4.5}, {4, 4.5}, {1, 4.5}, {0, 4.5}};
  EXPECT_EQ(tatami(square, p, 0, rows, 0), std::vector<std::vector<Pt>>{older});
  p.rev = 1;
  const std::vector<Pt> newer{{0, 1.5}, {3, 1.5}, {6, 1.5}, {9, 1.5}, {10, 3.5}, {7, 4.5}, {4, 4.5}, {0, 4.5}};
  const auto shortened = tatami(square, p, 0, rows, 0);
  ASSERT_EQ(shortened.size(), 1u);
  expect_near(shortened[0], newer);
  // Without short stitches to drop, the join is split into 1 mm stitches.
  p.min_len = 0.0;
  const auto split = tatami(square, p, 0, rows, 0);
  ASSERT_EQ(split.size(), 1u);
  std::vector<Pt> joined = older;
  joined.insert(joined.begin() + 5, {{10, 2.5}, {10, 3.5}});
  expect_near(split[0], joined);
}

TEST(Fill, StitchLengthHasAFloorAndShortRowsKeepOnlyTheirEnds) {
  const Rings square{rect(0, 0, 4, 2)};
  const Rows rows{Rows::Even{0.5}};
  EXPECT_EQ(tatami(square, tatami_params(0.1), 0, rows, 0), tatami(square, tatami_params(0.5), 0, rows, 0));
  // A row no longer than 0.6 of the stitch length gets no penetrations between its ends.
  const auto narrow = tatami({rect(0, 0, 1.8, 2)}, tatami_params(3.0), 0, rows, 0);
  ASSERT_EQ(narrow.size(), 1u);
  EXPECT_EQ(narrow[0].size(), 8u);
}

TEST(Fill, SatinFillCrossesTheAreaAndSplitsLongStitches) {
  struct Case {
    double max_len, limit;
    std::size_t pieces;
  };
  const Case cases[] = {{7.0, 7.0, 2}, {1.0, 2.0, 6}};  // below 2 the split maximum is 2
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_len);
    Params p = tatami_params();
    p.max_len = c.max_len;
    const auto paths = satin({rect(0, 0, 10, 3.9)}, p, 0, Rows{Rows::Even{0.4}}, 0);
    ASSERT_EQ(paths.size(), 1u);
    const auto& pts = paths[0];
    // Rows half a spacing apart, centred on the area: 0.15, 0.35, ... 3.75.
    std::vector<Pt> ends;
    for (const Pt q : pts)
      if (q.x == 0.0 || q.x == 10.0) ends.push_back(q);
    ASSERT_EQ(ends.size(), 19u);
    for (std::size_t i = 0; i < ends.size(); ++i) {
      EXPECT_NEAR(ends[i].y, 0.15 + 0.2 * static_cast<double>(i), 1e-12);
      EXPECT_EQ(ends[i].x, i % 2 == 0 ? 0.0 : 10.0);
    }
    EXPECT_EQ(pts.size(), 19 + 18 * (c.pieces - 1));
    for (std::size_t i = 1; i < pts.size(); ++i) EXPECT_LE(Pt::dist(pts[i - 1], pts[i]), c.limit + 1e-9);
  }
}

TEST(Fill, ReversibleForOneSectionNotForOrderedSections) {
  const Params p = tatami_params();
  const Rows rows{Rows::Even{0.5}};
  const auto one = fill({rect(0, 0, 10, 10)}, p, 0, rows, 0, false, true);
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(one[0].size(), 1u);
  EXPECT_TRUE(one[0][0].reversible);
  const auto several = fill({rect(0, 0, 10, 10), rect(3, 3, 7, 7)}, p, 0, rows, 0, false, true);
  ASSERT_GE(several.size(), 1u);
  for (const auto& order : several) {
    EXPECT_EQ(order.size(), 4u);
    for (const Item& item : order) {
      EXPECT_FALSE(item.reversible);
      EXPECT_TRUE(item.outline.has_value());
    }
  }
  // Without ordering the sections are chained by nearest end, each one reversible.
  const auto loose = fill({rect(0, 0, 10, 10), rect(3, 3, 7, 7)}, p, 0, rows, 0, false, false);
  ASSERT_EQ(loose.size(), 1u);
  for (const Item& item : loose[0]) EXPECT_TRUE(item.reversible);
}

TEST(Fill, AngleNinetyRunsRowsAlongY) {
  const auto paths = tatami({rect(0, 0, 6, 20)}, tatami_params(), 90, Rows{Rows::Even{0.5}}, 0);
  ASSERT_EQ(paths.size(), 1u);
  const auto& pts = paths[0];
  std::size_t along_y = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const Pt d = pts[i] - pts[i - 1];
    if (std::abs(d.x) < 1e-9) ++along_y;
    else EXPECT_NEAR(std::abs(d.x), 0.5, 1e-9);  // only the joins step across, one row at a time
    EXPECT_GE(pts[i].x, -1e-9);
    EXPECT_LE(pts[i].x, 6 + 1e-9);
  }
  EXPECT_GT(along_y, pts.size() / 2);
}

TEST(Fill, NothingToFillGivesOneEmptyOrder) {
  const Params p = tatami_params();
  const auto orders = fill({}, p, 0, Rows{Rows::Even{0.4}}, 0, false, true);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_TRUE(orders[0].empty());
  EXPECT_TRUE(tatami({}, p, 0, Rows{Rows::Even{0.4}}, 0).empty());
  EXPECT_TRUE(satin({{{0, 0}, {1, 1}}}, p, 0, Rows{Rows::Even{0.4}}, 0).empty());
  EXPECT_TRUE(centre_walks({}, 0, 1.0, 2.0).empty());
}

TEST(Fill, CentreWalkRunsAlongTheMiddleAcrossTheRows) {
  const auto walks = centre_walks({rect(2, 0, 8, 10)}, 0, 1.0, 2.0);
  ASSERT_EQ(walks.size(), 1u);
  ASSERT_GE(walks[0].size(), 2u);
  EXPECT_NEAR(walks[0].front().y, 0.5, 1e-12);
  EXPECT_NEAR(walks[0].back().y, 9.5, 1e-12);
  for (const Pt q : walks[0]) EXPECT_NEAR(q.x, 5.0, 1e-12);
  // One row only: no walk.
  EXPECT_TRUE(centre_walks({rect(0, 0, 10, 0.8)}, 0, 1.0, 2.0).empty());
  // Turned by 90 degrees the walk runs along x.
  const auto turned = centre_walks({rect(0, 2, 10, 8)}, 90, 1.0, 2.0);
  ASSERT_EQ(turned.size(), 1u);
  for (const Pt q : turned[0]) EXPECT_NEAR(q.y, 5.0, 1e-9);
}

// Invariants over random shapes: every stitch inside the rings grown by the
// extension (0.175 mm more where a satin widens a short span to 0.35 mm), no NaN,
// rows on the grid, joins and satin stitches no longer than their split maximum.
double dist_to_boundary(Pt p, const Rings& rings) {
  double best = kInf;
  for (const Ring& r : rings) best = std::min(best, geom::dist_to_polyline(p, r, true));
  return best;
}

// n points around c at angles evenly apart, each at a random radius from
// inner·base to base.
Ring random_outline(std::mt19937_64& rng, Pt c, int n, double base, double inner) {
  std::uniform_real_distribution<double> u(0, 1);
  Ring out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double r = base * (inner + (1 - inner) * u(rng));
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

Rings random_shape(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  Rings rings;
  const Pt c{u(rng) * 40 - 20, u(rng) * 40 - 20};
  const int n = 5 + static_cast<int>(u(rng) * 40);
  const double base = 6 + u(rng) * 14;
  rings.push_back(random_outline(rng, c, n, base, 0.55));
  const int holes = static_cast<int>(u(rng) * 3);
  for (int h = 0; h < holes; ++h) {
    const double a = 2 * std::numbers::pi * u(rng);
    const double d = base * 0.25 * u(rng);
    rings.push_back(circle({c.x + d * std::cos(a), c.y + d * std::sin(a)}, base * 0.12, 24));
  }
  return rings;
}

// ---- scan against a literal reading of its rules ----

// Every edge tested on every row, the open sections walked one by one: the rules as
// they read, without the active edge list and the overlap index that make scan fast.
std::vector<Section> literal_scan(const Rings& rings, double angle, const Rows& rows, double extend,
                                  double max_step, bool satin, bool ordered) {
  const double c = std::cos(angle), s = std::sin(angle);
  Rings turned;
  double low = kInf, high = -kInf;
  for (const Ring& ring : rings) {
    Ring t;
    for (const Pt p : ring) {
      const Pt q{p.x * c + p.y * s, p.y * c - p.x * s};
      if (!std::isnan(q.y)) {
        low = std::min(low, q.y);
        high = std::max(high, q.y);
      }
      t.push_back(q);
    }
    turned.push_back(t);
  }
  if (!std::isfinite(low)) return {};
  const std::vector<double> ys = rows.positions(low, high, satin);
  std::vector<Section> result, open;
  for (std::size_t r = 0; r < ys.size(); ++r) {
    const double y = ys[r];
    std::vector<double> xs;
    for (const Ring& ring : turned)
      for (std::size_t k = 0; k < ring.size(); ++k) {
        const Pt a = ring[k], b = ring[(k + 1) % ring.size()];
        if ((a.y <= y) != (b.y <= y)) xs.push_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
      }
    std::sort(xs.begin(), xs.end());  // no NaN here; +0 and -0 compare equal either way
    std::vector<Span> spans;
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      const double len = xs[k + 1] - xs[k];
      const double e = std::isnan(0.2 * len) ? extend : std::min(extend, 0.2 * len);
      double x0 = xs[k] - e, x1 = xs[k + 1] + e;
      if (satin && len > 0.02 && x1 - x0 < 0.35) {
        const double m = (x0 + x1) / 2;
        x0 = m - 0.175;
        x1 = m + 0.175;
      }
      if (x1 - x0 < 0.2) continue;
      if (ordered && !spans.empty() && spans.back().x1 >= x0) {
        spans.back().x1 = std::max(spans.back().x1, x1);
        continue;
      }
      spans.push_back({r, y, x0, x1});
    }
    const auto overlaps = [&](const Section& sec, const Span& sp) {
      const Span& p = sec.back();
      return p.row + 1 == r && p.x1 > sp.x0 && p.x0 < sp.x1;
    };
    const auto short_step = [&](const Section& sec, const Span& sp) {
      const Span& p = sec.back();
      return sec.size() % 2 == 1 ? std::abs(p.x1 - sp.x1) <= max_step : std::abs(p.x0 - sp.x0) <= max_step;
    };
    std::vector<bool> received(open.size(), false);
    std::vector<std::size_t> count(open.size(), 0);
    for (std::size_t j = 0; j < open.size(); ++j)
      for (const Span& sp : spans) if (overlaps(open[j], sp)) ++count[j];
    std::vector<Section> next;
    for (const Span& sp : spans) {
      std::optional<std::size_t> to;
      if (!ordered) {
        for (std::size_t j = 0; j < open.size() && !to; ++j)
          if (!received[j] && overlaps(open[j], sp) && short_step(open[j], sp)) to = j;
      } else {
        std::vector<std::size_t> over;
        for (std::size_t j = 0; j < open.size(); ++j)
          if (overlaps(open[j], sp)) over.push_back(j);
        if (over.size() == 1 && count[over[0]] == 1 && !received[over[0]] && short_step(open[over[0]], sp))
          to = over[0];
      }
      if (to) {
        received[*to] = true;
        Section sec = open[*to];
        sec.push_back(sp);
        next.push_back(std::move(sec));
      } else {
        next.push_back({sp});
      }
    }
    for (std::size_t j = 0; j < open.size(); ++j)
      if (!received[j]) result.push_back(open[j]);
    open = std::move(next);
  }
  result.insert(result.end(), open.begin(), open.end());
  return result;
}

TEST(Scan, AgreesWithTheLiteralRulesOnRandomShapes) {
  std::mt19937_64 rng(41);
  std::uniform_real_distribution<double> u(0, 1);
  std::size_t many_sections = 0;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    // Spiky outlines, sometimes two of them overlapping (read even-odd), with holes:
    // rows cut into many pieces that split, merge and end.
    Rings rings = random_shape(rng);
    if (i % 2 == 0) {
      const Pt c{u(rng) * 20 - 10, u(rng) * 20 - 10};
      rings.push_back(random_outline(rng, c, 8 + static_cast<int>(u(rng) * 60), 15, 0.15));
    }
    const double angle = 2 * std::numbers::pi * u(rng);
    const double sp = 0.2 + 1.2 * u(rng);
    Rows rows{Rows::Even{sp}};
    switch (i % 4) {
      case 0: break;
      case 1: rows = Rows{Rows::Shifted{sp, u(rng) - 0.5}}; break;
      case 2: rows = Rows{Rows::Gradient{sp, 0.2 + 1.2 * u(rng)}}; break;
      default: rows = Rows{Rows::Blend{sp / 2, sp, 0.2 + u(rng), u(rng) < 0.5}}; break;
    }
    const double extend = u(rng) < 0.3 ? 0.0 : 0.6 * u(rng) - 0.2;
    const double max_step = u(rng) < 0.2 ? kInf : 0.5 + 6 * u(rng);
    const bool satin = u(rng) < 0.3;
    const bool ordered = u(rng) < 0.5;
    const auto got = scan(rings, angle, rows, extend, max_step, satin, ordered);
    ASSERT_EQ(got, literal_scan(rings, angle, rows, extend, max_step, satin, ordered));
    if (got.size() >= 10) ++many_sections;
  }
  EXPECT_GT(many_sections, 50u);
}

TEST(Fill, InvariantsOverRandomShapes) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 120; ++i) {
    SCOPED_TRACE(i);
    const Rings rings = random_shape(rng);
    Params p = tatami_params(1.5 + 3 * u(rng));
    p.max_len = 0.5 + 8 * u(rng);
    p.min_len = 0.0;
    p.rev = static_cast<std::uint8_t>(i % 2);
    const double angle = 360 * u(rng) - 180;
    const double spacing = 0.2 + u(rng);
    const double extend = u(rng) < 0.3 ? 0.0 : 0.4 * u(rng) - 0.1;
    const bool satin_fill = i % 3 == 0;
    const Rows rows{Rows::Even{spacing}};
    const auto orders = satin_fill ? fill(rings, p, angle, Rows{Rows::Even{spacing / 2}}, extend, true, true)
                                   : fill(rings, p, angle, rows, extend, false, true);
    ASSERT_FALSE(orders.empty());
    ASSERT_LE(orders.size(), 3u);
    const double a = angle * 0.017453292519943295;
    const double row_pitch = satin_fill ? spacing / 2 : spacing;
    // Tatami rows lie on the hoop-anchored grid; satin rows are centred on the area.
    double origin = row_pitch / 2;
    if (satin_fill) {
      double lo = kInf, hi = -kInf;
      for (const Ring& r : rings)
        for (const Pt q : r) {
          const double y = q.y * std::cos(a) - q.x * std::sin(a);
          lo = std::min(lo, y);
          hi = std::max(hi, y);
        }
      origin = (lo + hi) / 2;
    }
    const double slack = std::max(extend, 0.0) + (satin_fill ? 0.175 : 0.0) + 1e-9;
    const double split = satin_fill ? std::max(p.max_len, 2.0) : std::max(p.max_len, 1.0);
    std::size_t sections = orders[0].size();
    for (const auto& order : orders) {
      ASSERT_EQ(order.size(), sections);
      for (const Item& item : order) {
        for (std::size_t k = 0; k < item.stitches.size(); ++k) {
          const Pt q = item.stitches[k];
          ASSERT_FALSE(std::isnan(q.x) || std::isnan(q.y));
          const bool in_row = [&] {
            const double y = q.y * std::cos(a) - q.x * std::sin(a);
            const double kk = (y - origin) / row_pitch;
            return std::abs(kk - std::round(kk)) < 1e-6;
          }();
          // Points off the rows are the splits of joins and satin stitches; every
          // needle point on a row lies within the extension of the boundary.
          if (in_row) {
            EXPECT_TRUE(geom::point_in_rings(q, rings) || dist_to_boundary(q, rings) <= slack)
                << q.x << "," << q.y << " is " << dist_to_boundary(q, rings) << " outside";
          } else {
            EXPECT_TRUE(p.rev != 0 || satin_fill);
          }
          if (k == 0) continue;
          const Pt prev = item.stitches[k - 1];
          const double dy = std::abs((q.y - prev.y) * std::cos(a) - (q.x - prev.x) * std::sin(a));
          const double len = Pt::dist(prev, q);
          if (satin_fill || (dy > 1e-9 && p.rev != 0)) {
            EXPECT_LE(len, split + 1e-9);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace fill_test
}  // namespace tavelo::stitch::fill
