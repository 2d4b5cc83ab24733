/*
 * Pins down the geometry helpers, mostly with tables of inputs and exact expected results: vectors
 * and their JSON form, bounding boxes, and operations on open polylines and closed rings. Much of
 * the weight is on edge cases such as empty lists, repeated points, ties, NaN and infinity, whose
 * answers are fixed here. A randomised test checks the tolerance promise of simplify by measuring
 * its result with dist_to_polyline.
 */
#include "geom/geom.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geom/geom_json.hpp"
#include "block/block.hpp"

namespace json = zorl::core::json;
using tavelo::geom::BBox;
using tavelo::geom::Pt;
using tavelo::geom::Ring;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN never compares equal, even to itself, so it serves as input here and not as an expected
// value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Pt, NormTable) {
  struct Case {
    Pt v;
    Pt want;
  };
  // A vector too short to have a usable direction gives zero instead of a unit vector, and so does
  // one with a NaN component. The ordinary case divides by the length: (3, 4) has length 5 and
  // becomes (0.6, 0.8).
  const Case cases[] = {
      {{0, 0}, {0, 0}},
      {{5e-13, 0}, {0, 0}},
      {{3, 4}, {0.6, 0.8}},
      {{0, -2}, {0, -1}},
      {{kNaN, 1}, {0, 0}},
  };
  for (const auto& c : cases) {
    const Pt n = c.v.norm();
    EXPECT_DOUBLE_EQ(n.x, c.want.x) << c.v.x << "," << c.v.y;
    EXPECT_DOUBLE_EQ(n.y, c.want.y) << c.v.x << "," << c.v.y;
  }
  EXPECT_EQ(Pt::dist({0, 0}, {3, 4}), 5.0);
  EXPECT_EQ((Pt{3, 4}).len(), 5.0);
}

TEST(PtJson, WritesXThenYAndReadsBack) {
  const Pt p{12.5, -3.0};
  // The comparison is on text, so the order of the keys and the .0 on a whole number are both
  // fixed.
  EXPECT_EQ(json::to_text(p, json::Layout::Compact), R"({"x":12.5,"y":-3.0})");
  auto back = json::from_text<Pt>(json::to_text(p));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);
}

TEST(PtJson, ReadingRules) {
  struct Case {
    const char* text;
    bool ok;
    Pt want;
    const char* error;
  };
  // An empty error text means that the input must be refused but the wording is left open, as for
  // the number given as a string.
  const Case cases[] = {
      {R"({"x": 1, "y": 2})", true, {1, 2}, ""},                    // integers accepted
      {R"({"y": 2.5, "x": -1.5, "z": 9})", true, {-1.5, 2.5}, ""},  // any order, unknown keys skipped
      {R"({"x": 1})", false, {}, "missing field `y`"},
      {R"({"y": 1})", false, {}, "missing field `x`"},
      {R"({"x": 1, "x": 2, "y": 3})", false, {}, "duplicate field `x`"},
      {R"({"x": "1", "y": 2})", false, {}, ""},
  };
  for (const auto& c : cases) {
    auto r = json::from_text<Pt>(c.text);
    // Must be an ASSERT: the branches below read the value or the error, and each exists only for
    // the matching outcome.
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(*r, c.want) << c.text;
    } else if (*c.error != '\0') {
      EXPECT_NE(r.error().message.find(c.error), std::string::npos) << r.error().message;
    }
  }
}

TEST(BBox, Table) {
  struct Case {
    std::vector<Pt> pts;
    Pt min, max;
  };
  // An empty box has its minimum at plus infinity and its maximum at minus infinity, so the first
  // real coordinate replaces both. Each coordinate is handled on its own, which is why (NaN, 3)
  // still raises the upper y to 3.
  const Case cases[] = {
      {{}, {kInf, kInf}, {-kInf, -kInf}},
      {{{1, 2}}, {1, 2}, {1, 2}},
      {{{kNaN, 3}, {1, 1}}, {1, 1}, {1, 3}},  // the NaN x is ignored, its y still counts
      {{{1, 1}, {kNaN, 3}}, {1, 1}, {1, 3}},  // in either order
      {{{kNaN, kNaN}}, {kInf, kInf}, {-kInf, -kInf}},
      {{{-1, 5}, {4, -2}, {0, 0}}, {-1, -2}, {4, 5}},
  };
  for (const auto& c : cases) {
    const BBox b = BBox::of(c.pts);
    EXPECT_EQ(b.min, c.min);
    EXPECT_EQ(b.max, c.max);
  }
  EXPECT_TRUE(BBox{}.is_empty());
  EXPECT_FALSE(BBox::of(std::vector<Pt>{{1, 2}}).is_empty());
}

TEST(BBox, MergeKeepsEmptyBoundsOut) {
  const BBox real{{1, 2}, {3, 4}};
  // The empty box, and a box whose points all had a NaN y (x bounds real, y bounds empty).
  const BBox empty;
  // This box runs from -5 to 7 in x, while its y bounds are still infinite the wrong way round.
  const BBox half = BBox::of(std::vector<Pt>{{-5, kNaN}, {7, kNaN}});
  struct Case {
    BBox into, from, want;
  };
  // Merging half into real widens x to -5..7 and leaves y at 2..4, because the infinite bounds
  // lose every comparison. The order of the two boxes makes no difference.
  const Case cases[] = {
      {real, empty, real},
      {empty, real, real},
      {empty, empty, empty},
      {real, half, BBox{{-5, 2}, {7, 4}}},
      {half, real, BBox{{-5, 2}, {7, 4}}},
      {real, BBox{{0, 3}, {2, 9}}, BBox{{0, 2}, {3, 9}}},
  };
  for (const auto& c : cases) {
    // Merge changes the box in place, so it works on a copy of the table entry.
    BBox b = c.into;
    b.merge(c.from);
    EXPECT_EQ(b, c.want);
  }
}

// An element type that is not a point but carries one in p; the varying cmd values must have no
// influence on the box.
struct Stitchlike {
  Pt p;
  int cmd = 0;
};

TEST(BBox, EveryKindOfSequence) {
  const std::vector<Pt> a{{0, 0}, {2, 1}};
  const std::vector<Pt> b{{-1, 3}};
  const BBox want{{-1, 0}, {2, 3}};

  // The containers that are compared with want hold the same three points, (0, 0), (2, 1) and (-1,
  // 3), whether by pointer, by reference, nested or paired with other data.
  const std::vector<const Pt*> ptrs{&a[0], &a[1], &b[0]};
  EXPECT_EQ(BBox::of(ptrs), want);
  std::vector<std::reference_wrapper<const Pt>> refs{a[0], a[1], b[0]};
  EXPECT_EQ(BBox::of(std::move(refs)), want);
  EXPECT_EQ(BBox::of(std::span<const Pt>(a)), (BBox{{0, 0}, {2, 1}}));
  EXPECT_EQ(BBox::of(std::vector<std::vector<Pt>>{a, b}), want);
  EXPECT_EQ(BBox::of(std::vector<std::pair<std::vector<Pt>, bool>>{{a, true}, {b, false}}), want);
  EXPECT_EQ(BBox::of(std::vector<Stitchlike>{{{0, 0}, 1}, {{2, 1}, 2}, {{-1, 3}, 0}}), want);

  using tavelo::Block;
  std::vector<Block> blocks(2);
  blocks[0].points = a;
  blocks[1].points = b;
  // Planned copies: (copy index, blocks), by value and as shared read-only lists.
  EXPECT_EQ(BBox::of(std::vector<std::pair<std::size_t, std::vector<Block>>>{{0, blocks}}), want);
  auto shared = std::make_shared<const std::vector<Block>>(blocks);
  // The null list in the second pair adds nothing and must not be dereferenced.
  EXPECT_EQ(BBox::of(std::vector<std::pair<std::size_t, std::shared_ptr<const std::vector<Block>>>>{{0, shared},
                                                                                                    {1, nullptr}}),
            want);
  EXPECT_TRUE(BBox::of(std::vector<std::vector<Pt>>{}).is_empty());
}

TEST(Polyline, Length) {
  EXPECT_EQ(tavelo::geom::polyline_len({}), 0.0);
  const std::vector<Pt> one{{3, 3}};
  EXPECT_EQ(tavelo::geom::polyline_len(one), 0.0);
  // The two segments measure 5 and 4; nothing is added for a way back to the start.
  const std::vector<Pt> three{{0, 0}, {3, 4}, {3, 8}};
  EXPECT_EQ(tavelo::geom::polyline_len(three), 9.0);
}

TEST(Polyline, SegmentProjection) {
  struct Case {
    Pt p, a, b;
    Pt nearest;
    double dist;
  };
  // The foot of the perpendicular is clamped to the segment: (-3, 4) would project to x = -3, so
  // the nearest point is the start and the distance is 5.
  const Case cases[] = {
      {{5, 3}, {0, 0}, {10, 0}, {5, 0}, 3},
      {{-3, 4}, {0, 0}, {10, 0}, {0, 0}, 5},        // before the start
      {{13, 4}, {0, 0}, {10, 0}, {10, 0}, 5},       // beyond the end
      {{3, 4}, {0, 0}, {0, 0}, {0, 0}, 5},          // a = b
      {{3, 4}, {0, 0}, {5e-7, 0}, {0, 0}, 5},       // shorter than 1e-6: the point a
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tavelo::geom::nearest_on_segment(c.p, c.a, c.b), c.nearest);
    EXPECT_DOUBLE_EQ(tavelo::geom::dist_to_segment(c.p, c.a, c.b), c.dist);
  }
}

TEST(Polyline, DistanceToPolyline) {
  using tavelo::geom::dist_to_polyline;
  const std::vector<Pt> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // With no points there is nothing to measure to, and infinity loses against any finite distance
  // in a search for the minimum.
  EXPECT_EQ(dist_to_polyline({1, 1}, {}, true), kInf);
  EXPECT_DOUBLE_EQ(dist_to_polyline({-1, 5}, square, true), 1.0);
  // Left open, the square has no edge from (0, 10) back to (0, 0), so the nearest points are those
  // two corners, at the root of 1 + 25. Closed, that edge is 1 away.
  EXPECT_DOUBLE_EQ(dist_to_polyline({-1, 5}, square, false), std::sqrt(26.0));
  const std::vector<Pt> one{{3, 4}};
  EXPECT_DOUBLE_EQ(dist_to_polyline({0, 0}, one, true), 5.0);
  // Two points: the closing segment would repeat the only one.
  const std::vector<Pt> two{{0, 0}, {10, 0}};
  EXPECT_DOUBLE_EQ(dist_to_polyline({5, 2}, two, true), 2.0);
  // A NaN point spoils only its own segments.
  const std::vector<Pt> holed{{0, 0}, {10, 0}, {kNaN, 0}, {20, 0}};
  // The two segments that touch the NaN point drop out, and the one from (0, 0) to (10, 0) still
  // gives 2.
  EXPECT_DOUBLE_EQ(dist_to_polyline({5, 2}, holed, false), 2.0);
}

TEST(Polyline, Sample) {
  using tavelo::geom::PolylinePoint;
  using tavelo::geom::sample_polyline;
  struct Case {
    std::vector<Pt> pts;
    double s;
    PolylinePoint want;
  };
  // The result is a position and the direction of its segment. Distances past the end stop at the
  // last point, but negative ones run backwards along the first segment, so -2 gives (-2, 0). In
  // the last case 3 of the 5 units use up the first segment and the other 2 lead to (3, 2).
  const Case cases[] = {
      {{{0, 0}, {10, 0}}, 4, {{4, 0}, {1, 0}}},
      {{{0, 0}, {10, 0}}, 15, {{10, 0}, {1, 0}}},
      {{{0, 0}, {10, 0}}, -2, {{-2, 0}, {1, 0}}},
      {{}, 3, {{0, 0}, {1, 0}}},
      {{{2, 3}}, 3, {{2, 3}, {1, 0}}},
      {{{0, 0}, {0, 0}, {0, 5}}, 2, {{0, 2}, {0, 1}}},       // a degenerate segment is walked past
      {{{0, 0}, {0, 5}, {0, 5}}, 9, {{0, 5}, {0, 0}}},       // past the end, last segment degenerate
      {{{0, 0}, {3, 0}, {3, 4}}, 5, {{3, 2}, {0, 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(sample_polyline(c.pts, c.s), c.want) << c.s;
}

TEST(Polyline, PointInRings) {
  using tavelo::geom::point_in_rings;
  // Both rings wind the same way, so the hole comes from counting crossings, even or odd, and not
  // from the direction of the inner ring.
  const std::vector<Ring> rings{
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
      {{3, 3}, {7, 3}, {7, 7}, {3, 7}},
  };
  EXPECT_FALSE(point_in_rings({5, 5}, rings));  // in the hole
  EXPECT_TRUE(point_in_rings({1, 5}, rings));
  EXPECT_FALSE(point_in_rings({11, 5}, rings));
  const std::vector<Ring> with_pair{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{-5, -5}, {50, 50}}};
  EXPECT_TRUE(point_in_rings({1, 5}, with_pair));  // the two-point ring is ignored
  EXPECT_FALSE(point_in_rings({1, 5}, {}));
  // Half-open edges: the bottom edge (y = 0) counts, the top edge (y = 10) does not.
  EXPECT_TRUE(point_in_rings({5, 0}, std::span(rings).first(1)));
  // Only the outer ring is passed. Because one of the two edges is excluded, a point on the line
  // between two stacked shapes falls into one of them and not both.
  EXPECT_FALSE(point_in_rings({5, 10}, std::span(rings).first(1)));
}

TEST(Polyline, SimplifyTable) {
  using tavelo::geom::simplify;
  const double tol = 0.25;
  struct Case {
    std::vector<Pt> pts;
    double tol;
    std::vector<Pt> want;
  };
  // A point survives only if it lies farther from the chord than the tolerance: 0.25 is dropped
  // and 0.2525 is kept. A NaN tolerance leaves the bent line whole.
  const Case cases[] = {
      {{{0, 0}, {5, 0}, {10, 0}}, tol, {{0, 0}, {10, 0}}},
      {{{0, 0}, {5, tol}, {10, 0}}, tol, {{0, 0}, {10, 0}}},  // exactly at tol: dropped
      {{{0, 0}, {5, 1.01 * tol}, {10, 0}}, tol, {{0, 0}, {5, 1.01 * tol}, {10, 0}}},
      {{{0, 0}, {1, 1}}, tol, {{0, 0}, {1, 1}}},
      {{}, tol, {}},
      // Equally far inner points: the earlier one is flagged first; the later one then
      // lies 1 from the new segment and is kept as well.
      {{{0, 0}, {2, 1}, {8, 1}, {10, 0}}, 0.5, {{0, 0}, {2, 1}, {8, 1}, {10, 0}}},
      {{{0, 0}, {5, 1}, {10, 0}}, -1.0, {{0, 0}, {5, 1}, {10, 0}}},  // negative counts as 0
      {{{0, 0}, {5, 1}, {10, 0}}, kNaN, {{0, 0}, {5, 1}, {10, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(simplify(c.pts, c.tol), c.want) << c.pts.size();

  // The tie rule, observed where only one of two equal points can survive.
  const std::vector<Pt> tie{{0, 0}, {4, 1}, {5, 0.999}, {6, 1}, {10, 0}};
  // Points (4, 1) and (6, 1) are both 1 from the chord. Once (4, 1) is chosen, (6, 1) lies about
  // 0.33 from the new segment and is dropped. Choosing (6, 1) first would drop (4, 1) in the same
  // way, so the second kept point shows which one won.
  const auto kept = simplify(tie, 0.5);
  ASSERT_GE(kept.size(), 3u);
  EXPECT_EQ(kept[1], (Pt{4, 1}));
}

TEST(Polyline, SimplifyKeepsEveryDroppedPointWithinTolerance) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> step(-1.0, 1.0);
  for (int round = 0; round < 200; ++round) {
    std::vector<Pt> pts;
    Pt at{0, 0};
    // Gives 2 to 61 points, so the shortest line possible is included.
    const int n = 2 + round % 60;
    for (int i = 0; i < n; ++i) {
      // The x step is never negative, so the line wanders to the right. The braces also fix the
      // order of the two random draws, x before y.
      at += Pt{step(rng) + 1.0, step(rng)};
      pts.push_back(at);
    }
    const double tol = 0.05 + 0.01 * (round % 30);
    const auto kept = tavelo::geom::simplify(pts, tol);
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept.front(), pts.front());
    EXPECT_EQ(kept.back(), pts.back());
    // The distance is measured to the finished polyline, not to the chord that was current when a
    // point was dropped. The tiny allowance covers rounding in the two computations.
    for (const Pt& p : pts) EXPECT_LE(tavelo::geom::dist_to_polyline(p, kept, false), tol + 1e-12);
  }
}

TEST(Polyline, SimplifyRing) {
  using tavelo::geom::simplify_ring;
  // A ring does not repeat its first point at the end; the closing edge is implied.
  const Ring square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(simplify_ring(square, 0.1), square);
  const Ring dense{{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}};
  // The midpoint (0, 5) comes last in the list, so dropping it shows that the closing edge is
  // simplified as well.
  EXPECT_EQ(simplify_ring(dense, 0.1), square);
  const Ring tri{{0, 0}, {1, 0}, {0, 1}};
  // The tolerance is larger than the whole triangle, yet a ring of three points comes back
  // unchanged.
  EXPECT_EQ(simplify_ring(tri, 5.0), tri);
  // Seen from P0 = (0, 5), (10, 0) and (10, 10) are equally far: the later one is the split.
  const Ring rect{{0, 5}, {10, 0}, {10, 10}, {5, 10}};
  const Ring got = simplify_ring(rect, 100.0);
  // The tolerance of 100 drops everything except the first point and the split point, so a ring of
  // four can shrink to two.
  EXPECT_EQ(got, (Ring{{0, 5}, {10, 10}}));
}

TEST(Polyline, Chaikin) {
  using tavelo::geom::chaikin_ring;
  const Ring tri{{0, 0}, {4, 0}, {0, 4}};
  const Ring got = chaikin_ring(tri);
  ASSERT_EQ(got.size(), 6u);
  // Every edge yields the points at a quarter and three quarters of its length: (0, 0) to (4, 0)
  // gives (1, 0) and (3, 0). The closing edge is cut too, which makes six points from three.
  EXPECT_EQ(got, (Ring{{1, 0}, {3, 0}, {3, 1}, {1, 3}, {0, 3}, {0, 1}}));
  const Ring two{{0, 0}, {1, 1}};
  EXPECT_EQ(chaikin_ring(two), two);
}

}  // namespace

namespace {

TEST(Polyline, DegenerateInputsGiveFixedAnswers) {
  using namespace tavelo::geom;
  // Covers no points, a lone NaN, identical points, NaN scattered through a line, and infinities
  // of both signs.
  const std::vector<std::vector<Pt>> inputs{
      {},
      {{kNaN, kNaN}},
      {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
      {{0, 0}, {kNaN, 1}, {2, 2}, {3, kNaN}, {4, 0}},
      {{0, 0}, {kInf, 0}, {-kInf, 5}, {1, 1}},
  };
  // The calls with a discarded result only have to return; what they give for such input is not
  // compared here.
  for (const auto& pts : inputs) {
    (void)polyline_len(pts);
    (void)dist_to_polyline({0, 0}, pts, true);
    (void)sample_polyline(pts, 1.0);
    (void)sample_polyline(pts, kNaN);
    (void)point_in_rings({0.5, 0.5}, std::vector<Ring>{pts});
    for (const double tol : {0.0, 0.1, kNaN, kInf}) {
      const auto s = simplify(pts, tol);
      EXPECT_LE(s.size(), pts.size());
      EXPECT_LE(simplify_ring(pts, tol).size(), pts.size());
    }
    // The size depends on the count alone: below three points the input comes back as it is,
    // otherwise it doubles, so the five points with NaN among them give ten.
    EXPECT_EQ(chaikin_ring(pts).size(), pts.size() < 3 ? pts.size() : 2 * pts.size());
    (void)BBox::of(pts);
  }
  // Coincident points of a ring: every copy is the farthest (at 0), the last one wins.
  const std::vector<Pt> same{{1, 1}, {1, 1}, {1, 1}, {1, 1}};
  // The first point and the last copy remain as the two anchors, even though they coincide; the
  // copies between them are dropped.
  EXPECT_EQ(simplify_ring(same, 0.1), (std::vector<Pt>{{1, 1}, {1, 1}}));
}

}  // namespace
