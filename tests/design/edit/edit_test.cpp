/*
 * Checks the path editing functions on short hand-made node lists and compares the results with
 * geometry that can be worked out on paper. Handles are stored as offsets from their node, an
 * absent handle means a straight end, and Y grows downwards, so a clockwise turn on screen counts
 * as positive. Editing calls that work in place run on a copy, so that the untouched list can
 * serve as the reference, while simplify and round_corners return a new list. Several expectations
 * lean on the sibling paths functions for segments, points and shape change, so a change there can
 * show up here too. The last test feeds broken geometry through the same functions and mostly asks
 * only that they return.
 */
#include "design/edit/edit.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/paths/trace.hpp"

using namespace tavelo::design;
using namespace tavelo::design::edit;
using tavelo::design::paths::NodeKind;
using tavelo::geom::Pt;

namespace {

constexpr double kPi = std::numbers::pi;
// This equals (4/3) tan(pi/8), the handle length per unit radius that lets one cubic stand in for
// a quarter circle.
constexpr double kKappa = 0.5522847498307935;

// The in-handle comes before the out-handle, both relative to p. Passing {} for the first gives a
// node with only an out-handle, as at the start of an open path.
Node node(Pt p, NodeKind k, std::optional<Pt> in = {}, std::optional<Pt> out = {}) { return Node{p, k, in, out}; }

std::vector<Node> corners(std::vector<Pt> pts) { return tavelo::design::paths::corners(pts); }

// The tolerance applies to each coordinate separately, not to the distance between the points.
void expect_near(Pt a, Pt b, double tol, const std::string& what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}

// A circle of radius r as four Smooth nodes with quarter-arc handles, clockwise on screen.
std::vector<Node> circle(double r) {
  // For r = 10 the handles are about 5.52 long. The cubic strays slightly from a true circle, so
  // tests on this shape need a tolerance for curvature and radius.
  const double k = kKappa * r;
  return {
      node({r, 0}, NodeKind::Smooth, Pt{0, -k}, Pt{0, k}),
      node({0, r}, NodeKind::Smooth, Pt{k, 0}, Pt{-k, 0}),
      node({-r, 0}, NodeKind::Smooth, Pt{0, k}, Pt{0, -k}),
      node({0, -r}, NodeKind::Smooth, Pt{-k, 0}, Pt{k, 0}),
  };
}

// ---- measures ----

TEST(TurnAt, Table) {
  // The angle wanted is the change of direction in degrees, 0 for straight on and 180 for a full
  // reversal. In the closed triangle, node 0 is entered along (-1, -1) and left along (1, 0),
  // which gives 135. In the row with the zero in-handle the path arrives along (10, -5) and leaves
  // along (0, 10), about 116.6 degrees.
  struct Case {
    std::vector<Node> nodes;
    std::size_t index;
    bool closed;
    double want;
  };
  const Case cases[] = {
      {corners({{0, 0}, {10, 0}, {10, 10}}), 1, false, 90},
      {corners({{0, 0}, {10, 0}, {20, 0}}), 1, false, 0},
      {corners({{0, 0}, {10, 0}, {0, 0}}), 1, false, 180},
      {corners({{0, 0}, {10, 0}, {10, 10}}), 0, false, 0},  // open ends
      {corners({{0, 0}, {10, 0}, {10, 10}}), 2, false, 0},
      {corners({{0, 0}, {10, 0}}), 1, true, 0},  // two nodes
      {corners({{0, 0}, {10, 0}, {10, 10}}), 0, true, 135},
      // The in-handle coincides with the node: the direction comes from the previous P1.
      {{node({0, 0}, NodeKind::Corner, {}, Pt{0, 5}), node({10, 0}, NodeKind::Corner, Pt{0, 0}), Node::corner({10, 10})},
       1, false, std::acos(-5 / std::hypot(10.0, 5.0)) * 180 / kPi},
      // All three points of the outgoing segment coincide: no direction, turn 0.
      {corners({{0, 0}, {10, 0}, {10, 0}}), 1, false, 0},
  };
  // The pointer difference prints the row number when a case fails.
  for (const auto& c : cases) EXPECT_NEAR(turn_at(c.nodes, c.index, c.closed), c.want, 1e-9) << &c - cases;
}

TEST(SharpCorners, Table) {
  const auto tri = corners({{0, 0}, {10, 0}, {5, 8}});
  EXPECT_EQ(sharp_corners(tri, true), (std::vector<std::size_t>{0, 1, 2}));
  // The ends of an open path have no turn, so only the middle node can be sharp.
  EXPECT_EQ(sharp_corners(tri, false), (std::vector<std::size_t>{1}));
  EXPECT_TRUE(sharp_corners(circle(10), true).empty());
  // Just below 2 degrees is not sharp; just above is.
  const double a = 1.99 * kPi / 180;
  EXPECT_TRUE(sharp_corners(corners({{0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}}), false).empty());
  const double b = 2.01 * kPi / 180;
  EXPECT_EQ(sharp_corners(corners({{0, 0}, {10, 0}, {10 + 10 * std::cos(b), 10 * std::sin(b)}}), false).size(), 1u);
}

// An end direction is taken from the nearest control point that is distinct from the end, and is
// returned as a unit vector. With P1 on P0, the second row falls through to P2 and gets (3, 4) / 5
// = (0.6, 0.8). In the last row P1 is only 1e-10 away, which counts as coincident, so the search
// goes on to P3. If nothing is distinct the result is the zero vector.
TEST(EndsOf, DirectionSearch) {
  struct Case {
    Cubic c;
    Ends want;
  };
  const Case cases[] = {
      {{Pt{0, 0}, Pt{0, 2}, Pt{5, 5}, Pt{9, 5}}, {{0, 1}, {1, 0}}},
      {{Pt{0, 0}, Pt{0, 0}, Pt{3, 4}, Pt{3, 4}}, {{0.6, 0.8}, {0.6, 0.8}}},  // handles on their nodes
      {{Pt{0, 0}, Pt{0, 0}, Pt{0, 0}, Pt{0, 0}}, {{0, 0}, {0, 0}}},
      {{Pt{0, 0}, Pt{1e-10, 0}, Pt{0, 0}, Pt{0, 7}}, {{0, 1}, {0, 1}}},
  };
  for (const auto& c : cases) {
    const Ends e = ends_of(c.c);
    expect_near(e.start, c.want.start, 1e-12);
    expect_near(e.end, c.want.end, 1e-12);
  }
}

TEST(Measure, LookupEndsAndLinearSegments) {
  // Evenly spaced control points give constant speed, x = 3t, so the length lookup must be exactly
  // linear: s = 1.5 maps to t = 0.5. That makes the table's interpolation testable without a curve
  // integral.
  const ArcLength line = measure(Cubic{Pt{0, 0}, Pt{1, 0}, Pt{2, 0}, Pt{3, 0}});
  EXPECT_NEAR(line.length, 3.0, 1e-12);
  for (double s = 0; s <= 3.0; s += 0.125) EXPECT_NEAR(line.t_at(s), s / 3.0, 1e-12) << s;
  EXPECT_NEAR(line.t_at(-0.3), -0.1, 1e-12);  // linear extrapolation
  EXPECT_NEAR(line.t_at(3.3), 1.1, 1e-12);
  const ArcLength curve = measure(Cubic{Pt{0, 0}, Pt{0, 5}, Pt{8, 6}, Pt{9, 0}});
  EXPECT_EQ(curve.t_at(0.0), 0.0);
  EXPECT_NEAR(curve.t_at(curve.length), 1.0, 1e-12);
  // The chord from (0, 0) to (9, 0) is 9 long, and a curve that leaves it must be longer.
  EXPECT_GT(curve.length, 9.0);
  // A segment collapsed to one point has length 0, and the lookup must still answer 0 instead of
  // dividing by that length.
  const ArcLength point = measure(Cubic{});
  EXPECT_EQ(point.length, 0.0);
  EXPECT_EQ(point.t_at(0.0), 0.0);
}

TEST(Bulge, SignAndDegenerateChord) {
  // Travelling +x with handles below (Y grows downwards): the midpoint lies to the right.
  const std::vector<Node> down{node({0, 0}, NodeKind::Corner, {}, Pt{0, 4}), node({10, 0}, NodeKind::Corner, Pt{0, 4})};
  // At t = 0.5 the two inner control points weigh 3/8 each, so handles 4 off the chord put the
  // midpoint at 0.75 * 4 = 3.
  EXPECT_DOUBLE_EQ(bulge(down, 0, false), 3.0);
  const std::vector<Node> up{node({0, 0}, NodeKind::Corner, {}, Pt{0, -4}), node({10, 0}, NodeKind::Corner, Pt{0, -4})};
  EXPECT_DOUBLE_EQ(bulge(up, 0, false), -3.0);
  // The ends coincide, so there is no chord to measure from. The result is 0 although the curve
  // itself leaves the point.
  const std::vector<Node> loop{node({0, 0}, NodeKind::Corner, {}, Pt{0, 4}), node({0, 0}, NodeKind::Corner, Pt{4, 4})};
  EXPECT_EQ(bulge(loop, 0, false), 0.0);
  // An empty list has no segment 0 and also gives 0.
  EXPECT_EQ(bulge({}, 0, false), 0.0);
}

TEST(CurvatureReport, CircleHasConstantCurvatureAndNoInflections) {
  for (const double r : {1.0, 10.0, 250.0}) {
    const auto report = curvature_report(circle(r), true, 16);
    // 16 samples per segment yield 17 teeth because both ends are included. A joint between two
    // curved segments therefore appears twice.
    ASSERT_EQ(report.teeth.size(), 4u * 17u);
    EXPECT_TRUE(report.inflections.empty());
    for (const Tooth& t : report.teeth) {
      EXPECT_NEAR(t.k * r, 1.0, 0.03) << r;  // clockwise on screen: positive
      EXPECT_NEAR(t.normal.len(), 1.0, 1e-12);
      // The circle is centred on the origin, so the position itself points outwards and a positive
      // dot product proves the normal does too.
      EXPECT_GT(tavelo::geom::dot(t.normal, t.p), 0.0);  // away from the centre
    }
    ASSERT_TRUE(report.tightest);
    EXPECT_NEAR(report.tightest->radius, r, 0.03 * r);
  }
}

// The control points (0, 0), (10, 10), (20, -10), (30, 0) are point symmetric about (15, 0), so
// the curve bends one way in its first half and the other way in its second. An inflection is
// reported at the first tooth whose sign differs from the last signed one.
TEST(CurvatureReport, SCurveHasOneInflection) {
  const std::vector<Node> s{node({0, 0}, NodeKind::Corner, {}, Pt{10, 10}), node({30, 0}, NodeKind::Corner, Pt{-10, -10})};
  const auto report = curvature_report(s, false, 16);
  ASSERT_EQ(report.teeth.size(), 17u);
  ASSERT_EQ(report.inflections.size(), 1u);
  // By symmetry the curvature vanishes at t = 0.5, sample 8: that sample neither starts nor
  // ends the flip, which shows at sample 9, the first of the other sign.
  EXPECT_EQ(report.teeth[8].k, 0.0);
  EXPECT_EQ(report.inflections[0], report.teeth[9].p);
  // Off the symmetric sample count the flip is seen between two signed samples.
  const auto odd = curvature_report(s, false, 15);
  ASSERT_EQ(odd.inflections.size(), 1u);
  EXPECT_EQ(odd.inflections[0], odd.teeth[8].p);
  // Tiny curvatures (a nearly straight S) are no inflection.
  const std::vector<Node> flat{node({0, 0}, NodeKind::Corner, {}, Pt{10, 1e-4}), node({30, 0}, NodeKind::Corner, Pt{-10, -1e-4})};
  EXPECT_TRUE(curvature_report(flat, false, 16).inflections.empty());
}

TEST(CurvatureReport, StraightSegmentsAreSkippedAndBreakTheChain) {
  EXPECT_TRUE(curvature_report(corners({{0, 0}, {1, 0}}), false, 16).teeth.empty());
  EXPECT_FALSE(curvature_report(corners({{0, 0}, {1, 0}, {1, 1}}), true, 16).tightest);
  // Two S-halves joined by a straight segment: the sign flip across the straight piece does not count.
  const std::vector<Node> path{
      node({0, 0}, NodeKind::Corner, {}, Pt{3, 3}), node({10, 0}, NodeKind::Corner, Pt{-3, 3}),
      node({20, 0}, NodeKind::Corner, {}, Pt{3, -3}), node({30, 0}, NodeKind::Corner, Pt{-3, -3})};
  const auto report = curvature_report(path, false, 8);
  // Two curved segments with 8 + 1 teeth each make 18; the straight one in the middle adds none.
  EXPECT_EQ(report.teeth.size(), 18u);
  EXPECT_TRUE(report.inflections.empty());
  EXPECT_EQ(curvature_report(path, false, 0).teeth.size(), 4u);  // 0 samples count as 1
}

// A sharp corner counts as radius 0 and so beats any curve. With several sharp corners, as in the
// triangle, the first one is reported. A straight path with neither corner nor curvature has no
// tightest bend at all.
TEST(TightestBend, CornerFirstThenCurvature) {
  const auto tri = corners({{0, 0}, {10, 0}, {5, 8}});
  EXPECT_EQ(tightest_bend(tri, true), (Tightest{{0, 0}, 0.0}));
  const auto round = tightest_bend(circle(5), true);
  ASSERT_TRUE(round);
  EXPECT_NEAR(round->radius, 5.0, 0.15);
  EXPECT_FALSE(tightest_bend(corners({{0, 0}, {10, 0}, {20, 0}}), false));
}

// ---- deletion ----

TEST(DeletePoint, PlainRemovalTable) {
  // In the cases below the node is simply erased, and comparing whole lists also proves that the
  // neighbours keep their handles.
  const auto square = corners({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  struct Case {
    std::vector<Node> nodes;
    std::size_t index;
    bool closed;
    bool refit;
  };
  const Case cases[] = {
      {circle(10), 1, true, false},      // refit off
      {circle(10), 0, false, true},      // open ends
      {circle(10), 3, false, true},
      {{circle(10)[0], circle(10)[1]}, 0, true, true},  // two nodes
      {square, 1, true, true},           // a Corner turning 90 degrees
  };
  for (const auto& c : cases) {
    auto p = c.nodes;
    delete_point(p, c.index, c.closed, c.refit);
    auto want = c.nodes;
    want.erase(want.begin() + static_cast<std::ptrdiff_t>(c.index));
    EXPECT_EQ(p, want) << &c - cases;
  }
  auto p = square;
  delete_point(p, 9, true, true);  // outside the list: nothing
  EXPECT_EQ(p, square);
}

// Refitting replaces the two segments around the deleted node by one. Node 1 turns by atan(5 /
// 10), about 26.6 degrees, which is under the limit, whereas the square's 90 degrees in the table
// above is over it.
TEST(DeletePoint, RefitsGentleCornersAndSmoothNodes) {
  // A Corner turning by 45 degrees or less is refitted: its neighbours get handles.
  const auto gentle = corners({{0, 0}, {10, 0}, {20, 5}, {30, 5}});
  auto p = gentle;
  delete_point(p, 1, false, true);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].kind, NodeKind::Corner);
  EXPECT_TRUE(p[0].h_out.has_value());
  EXPECT_TRUE(p[1].h_in.has_value());
  // The circle: deleting a Smooth node keeps the others' kinds and positions.
  auto c = circle(10);
  delete_point(c, 1, true, true);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].p, (Pt{10, 0}));
  EXPECT_EQ(c[1].p, (Pt{-10, 0}));
  for (const Node& n : c) EXPECT_EQ(n.kind, NodeKind::Smooth);
}

// Two 45-degree arcs merge into one 90-degree arc. An arc of angle A needs handles of (4/3)
// tan(A/4) r, so the handles must grow from about 2.65 to about 5.52 for r = 10 while the ends
// stay put.
TEST(DeletePoint, MiddleOfAnArcReproducesTheArc) {
  const double r = 10.0;
  const double h = (4.0 / 3.0) * std::tan(kPi / 16) * r;  // 45-degree arcs
  auto at = [&](double a) { return Pt{r * std::cos(a), r * std::sin(a)}; };
  auto tangent = [&](double a) { return Pt{-std::sin(a), std::cos(a)}; };
  std::vector<Node> arc;
  for (const double a : {0.0, kPi / 4, kPi / 2}) {
    arc.push_back(node(at(a), NodeKind::Smooth, -h * tangent(a), h * tangent(a)));
  }
  // The outer handles belong to no segment of an open path, so they are dropped.
  arc.front().h_in.reset();
  arc.back().h_out.reset();
  delete_point(arc, 1, false, true);
  ASSERT_EQ(arc.size(), 2u);
  const Cubic c = tavelo::design::paths::segment(arc, 0, false);
  for (int k = 0; k <= 64; ++k) EXPECT_NEAR(tavelo::design::paths::bezier_point(c, k / 64.0).len(), r, 0.01) << k;
  EXPECT_NEAR(arc[0].h_out->len(), (4.0 / 3.0) * std::tan(kPi / 8) * r, 0.05);
}

// ---- simplify ----

TEST(Simplify, ShortPathsAndOpenEnds) {
  // Two nodes leave nothing to remove, so the list comes back unchanged, kinds included.
  const std::vector<Node> two{node({0, 0}, NodeKind::Curve), node({3, 3}, NodeKind::Symmetric)};
  EXPECT_EQ(simplify(two, false, 0.1), two);
  // A wavy open path: first and last points and kinds survive, and so does the Corner.
  std::vector<Node> wave;
  for (int k = 0; k <= 20; ++k) wave.push_back(node({k * 2.0, 3 * std::sin(k * 0.4)}, NodeKind::Curve));
  wave.front().kind = NodeKind::Symmetric;
  wave.back().kind = NodeKind::Smooth;
  // A Corner in the middle splits the path for fitting: it must come out at the same position and
  // with the same kind.
  wave[10].kind = NodeKind::Corner;
  const auto out = simplify(wave, false, 0.1);
  ASSERT_GE(out.size(), 3u);
  EXPECT_LT(out.size(), wave.size());
  EXPECT_EQ(out.front().p, wave.front().p);
  EXPECT_EQ(out.back().p, wave.back().p);
  EXPECT_EQ(out.front().kind, NodeKind::Symmetric);
  EXPECT_EQ(out.back().kind, NodeKind::Smooth);
  bool corner_kept = false;
  for (const Node& n : out) corner_kept = corner_kept || (n.p == wave[10].p && n.kind == NodeKind::Corner);
  EXPECT_TRUE(corner_kept);
  // The bound is twice the tolerance passed in, since the fit holds the tolerance at its samples
  // and shape_change measures in its own way.
  EXPECT_LE(tavelo::design::paths::shape_change(wave, out, false), 0.2);
}

TEST(Simplify, ClosedPathWithCornersStartsAtTheFirstCorner) {
  // A circle-like ring with one sharp corner at node 3.
  std::vector<Node> ring;
  for (int k = 0; k < 12; ++k) {
    const double a = 2 * kPi * k / 12;
    ring.push_back(node({20 * std::cos(a), 20 * std::sin(a)}, NodeKind::Curve));
  }
  ring[3].kind = NodeKind::Corner;
  // Scaling about the origin pushes the node from (0, 20) out to (0, 28), which makes a real
  // spike.
  ring[3].p = ring[3].p * 1.4;
  const auto out = simplify(ring, true, 0.05);
  ASSERT_GE(out.size(), 2u);
  // The output is rotated compared with the input: the list starts at the corner and not at
  // ring[0]. Callers that hold node indices cannot reuse them afterwards.
  EXPECT_EQ(out.front().p, ring[3].p);
  EXPECT_EQ(out.front().kind, NodeKind::Corner);
  EXPECT_LE(tavelo::design::paths::shape_change(ring, out, true), 0.15);
}

TEST(Simplify, ClosedSmoothPathCallsTheFitterAndGivesCurveNodes) {
  std::vector<Node> ring;
  for (int k = 0; k < 24; ++k) {
    const double a = 2 * kPi * k / 24;
    ring.push_back(node({20 * std::cos(a), 14 * std::sin(a)}, NodeKind::Curve));
  }
  const auto out = simplify(ring, true, 0.05);
  ASSERT_GE(out.size(), 4u);
  EXPECT_LT(out.size(), ring.size());
  for (const Node& n : out) EXPECT_EQ(n.kind, NodeKind::Curve);
  // Exactly the fitter's answer over 24 samples per segment, at 60 degrees and 4 x tol.
  std::vector<Pt> poly;
  // This repeats the sampling inside simplify. Each segment leaves out t = 1, because the next one
  // starts at that point and a duplicate would enter the polyline. The lists are compared exactly,
  // so the number of samples and the way t is formed must match.
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Cubic c = tavelo::design::paths::segment(ring, i, true);
    for (int k = 0; k < 24; ++k) poly.push_back(tavelo::design::paths::bezier_point(c, k / 24.0));
  }
  auto want = tavelo::design::paths::fit_polyline_snapping(poly, 0.05, 60.0, 0.2, true, false);
  for (Node& n : want) {
    // A fitted Smooth node is turned into Curve, the kind that all the input nodes had; a Corner
    // from the fitter would stay as it is.
    if (n.kind == NodeKind::Smooth) n.kind = NodeKind::Curve;
  }
  EXPECT_EQ(out, want);
}

// ---- harmonize ----

TEST(Harmonize, InflectionNodeChangesNothing) {
  // The previous handle point lies above the tangent line, the next one below it.
  const std::vector<Node> s{node({0, 0}, NodeKind::Corner, {}, Pt{3, -6}),
                            node({10, 0}, NodeKind::Smooth, Pt{-3, 0}, Pt{3, 0}),
                            node({20, 0}, NodeKind::Corner, Pt{-3, 6})};
  auto p = s;
  const std::size_t pick[] = {1};
  EXPECT_EQ(harmonize(p, pick, false), 0.0);
  EXPECT_EQ(p, s);
}

// With only two nodes nothing moves, even on a closed path, and the result is 0.
TEST(Harmonize, ShortPathsOnlyFreeze) {
  const std::vector<Node> two{node({0, 0}, NodeKind::Smooth), node({10, 0}, NodeKind::Curve)};
  auto p = two;
  EXPECT_EQ(harmonize(p, {}, true), 0.0);
  EXPECT_EQ(p, two);
}

TEST(Harmonize, BalancesAConvexNodeAndReportsTheChange) {
  // An arc whose middle node has very unequal handles.
  std::vector<Node> arc{node({0, 0}, NodeKind::Corner, {}, Pt{0, -5}), node({10, -8}, NodeKind::Smooth, Pt{-1, 0}, Pt{6, 0}),
                        node({20, 0}, NodeKind::Corner, Pt{0, -5})};
  const auto before = arc;
  // An empty selection means the whole path, not no nodes: node 1 is balanced without being named.
  const double moved = harmonize(arc, {}, false);
  EXPECT_DOUBLE_EQ(moved, tavelo::design::paths::shape_change(before, arc, false));
  EXPECT_GT(moved, 0.0);
  ASSERT_TRUE(arc[1].h_in && arc[1].h_out);
  // The handles stay opposite, and are no longer 1 : 6.
  EXPECT_NEAR(tavelo::geom::cross(*arc[1].h_in, *arc[1].h_out), 0.0, 1e-9);
  EXPECT_LT(tavelo::geom::dot(*arc[1].h_in, *arc[1].h_out), 0.0);
  EXPECT_GT(arc[1].h_in->len() / arc[1].h_out->len(), 1.0 / 6.0 + 0.05);
  // Corners are never touched.
  EXPECT_EQ(arc[0], before[0]);
  EXPECT_EQ(arc[2], before[2]);
}

// The results are compared with EXPECT_EQ, so even a change in the order of floating-point
// operations inside harmonize can fail this test.
TEST(Harmonize, LongListsKeepTheirResults) {
  // Traced-looking lists long enough for the grid: a wobbly ring of smooth and curve
  // nodes, an open wave with a corner in it, and a ring pinched until it nearly touches
  // itself. The change and a fold of every coordinate, as the plain comparison gave them.
  struct Case {
    const char* name;
    std::vector<Node> nodes;
    bool closed;
    double moved;
    double fold;
  };
  const auto ring = [](std::size_t n, double pinch) {
    std::vector<Node> out;
    for (std::size_t i = 0; i < n; ++i) {
      const double a = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
      const double r = 20.0 + 3.0 * std::sin(5.0 * a) + (i % 3 == 0 ? 0.7 : 0.0);
      // The squeeze is nearly 1 at the left and right of the ring and smallest at the top and
      // bottom. With pinch 0.93 it falls to 0.07 there, so a y of 23 shrinks to 1.61. With pinch 0
      // the ring keeps its shape.
      const double squeeze = 1.0 - pinch * std::exp(-std::pow(std::cos(a), 2) * 8.0);
      const NodeKind k = i % 4 == 1 ? NodeKind::Curve : NodeKind::Smooth;
      out.push_back(node({r * std::cos(a), r * std::sin(a) * squeeze}, k, Pt{-std::sin(a), std::cos(a)} * -2.5,
                         Pt{-std::sin(a), std::cos(a)} * (1.0 + static_cast<double>(i % 5))));
    }
    return out;
  };
  std::vector<Node> wave;
  for (int i = 0; i < 40; ++i) {
    const double x = 2.5 * i;
    const NodeKind k = i == 17 ? NodeKind::Corner : (i % 3 == 0 ? NodeKind::Symmetric : NodeKind::Smooth);
    wave.push_back(node({x, 6.0 * std::sin(x / 7.0)}, k, Pt{-0.8, -0.3 * (i % 4)}, Pt{1.1 + 0.1 * (i % 3), 0.4}));
  }
  std::vector<Case> cases{
      {"ring", ring(48, 0.0), true, 0.28022606026278934, -230.84672161788467},
      {"wave", wave, false, 0.14194987068228895, 9636.0276191856738},
      {"pinched", ring(64, 0.93), true, 0.36615415474109209, -552.98569387498389},
  };
  for (Case& c : cases) {
    // The nodes are edited inside the case, and the fold below reads the edited list.
    const double moved = harmonize(c.nodes, {}, c.closed);
    double fold = 0.0;
    for (std::size_t i = 0; i < c.nodes.size(); ++i) {
      const Node& nd = c.nodes[i];
      const double w = 1.0 + static_cast<double>(i % 7);
      // Weights that differ by node and by coordinate make the sum react to swapped nodes, swapped
      // axes or exchanged handles, which a plain sum would miss.
      fold += w * (nd.p.x + 3.0 * nd.p.y);
      if (nd.h_in) fold += w * (5.0 * nd.h_in->x + 7.0 * nd.h_in->y);
      if (nd.h_out) fold += w * (11.0 * nd.h_out->x + 13.0 * nd.h_out->y);
    }
    EXPECT_EQ(moved, c.moved) << c.name;
    EXPECT_EQ(fold, c.fold) << c.name;
  }
}

// ---- bend and bulge ----

TEST(Bend, ParameterOutsideTheMiddleIsRefused) {
  const auto line = corners({{0, 0}, {10, 0}});
  for (const double t : {0.04, 0.96, std::nan("")}) {
    auto p = line;
    EXPECT_FALSE(bend(p, 0, false, t, {0, 3}, false));
    EXPECT_EQ(p, line);
  }
  auto p = line;
  EXPECT_FALSE(bend(p, 1, false, 0.5, {0, 3}, false));  // no segment 1 on an open path
  EXPECT_FALSE(bend(p, 0, false, 0.5, {std::nan(""), 3}, false));
  EXPECT_EQ(p, line);
}

TEST(Bend, StraightCornerSegmentMovesItsMidpoint) {
  const auto line = corners({{0, 0}, {10, 0}, {10, 10}});
  auto p = line;
  const Pt d{0.5, 2.0};
  ASSERT_TRUE(bend(p, 0, false, 0.5, d, false));
  EXPECT_TRUE(p[0].h_out && p[1].h_in);
  // The midpoint must land on (5.5, 2). The displacement has a part along the segment, so handles
  // moved only sideways could not reach it.
  expect_near(tavelo::design::paths::point_at(p, 0, 0.5, false), Pt{5, 0} + d, 1e-9);
  EXPECT_EQ(p[2], line[2]);
}

// With free off, only the lengths of the two inner handles change. The directions (3, 1) and (-3,
// 2) are not parallel, so two lengths are enough to reach a displacement in the plane. The
// neighbouring segments must stay exactly equal.
TEST(Bend, SmoothNodesKeepTheirHandleDirections) {
  const std::vector<Node> path{
      node({0, 0}, NodeKind::Corner, {}, Pt{2, -3}), node({10, -4}, NodeKind::Smooth, Pt{-3, -1}, Pt{3, 1}),
      node({20, 4}, NodeKind::Smooth, Pt{-3, 2}, Pt{3, -2}), node({30, 0}, NodeKind::Corner, Pt{-2, -3})};
  const Pt d{0.3, -0.4};
  const double t = 0.4;
  auto p = path;
  ASSERT_TRUE(bend(p, 1, false, t, d, false));
  expect_near(tavelo::design::paths::point_at(p, 1, t, false), tavelo::design::paths::point_at(path, 1, t, false) + d, 1e-9);
  EXPECT_NEAR(tavelo::geom::cross(*p[1].h_out, *path[1].h_out), 0.0, 1e-9);
  EXPECT_NEAR(tavelo::geom::cross(*p[2].h_in, *path[2].h_in), 0.0, 1e-9);
  EXPECT_EQ(tavelo::design::paths::segment(p, 0, false), tavelo::design::paths::segment(path, 0, false));
  EXPECT_EQ(tavelo::design::paths::segment(p, 2, false), tavelo::design::paths::segment(path, 2, false));
  // Free: the directions may change, the other handles turn to stay opposite.
  auto f = path;
  ASSERT_TRUE(bend(f, 1, false, t, d, true));
  expect_near(tavelo::design::paths::point_at(f, 1, t, false), tavelo::design::paths::point_at(path, 1, t, false) + d, 1e-9);
  EXPECT_NEAR(tavelo::geom::cross(*f[1].h_in, *f[1].h_out), 0.0, 1e-9);
  // The handle on the far side of the node is turned to stay opposite but keeps its length, so the
  // adjoining segment changes as little as its new tangent permits.
  EXPECT_NEAR(f[1].h_in->len(), path[1].h_in->len(), 1e-12);
  EXPECT_NEAR(tavelo::geom::cross(*f[2].h_in, *f[2].h_out), 0.0, 1e-9);
}

// The chord is 10, so the cap is 30. The call still returns true although the point falls far
// short of the requested 500; success does not mean that the target was reached.
TEST(Bend, LongHandlesAreCappedAtThreeChords) {
  auto p = corners({{0, 0}, {10, 0}});
  ASSERT_TRUE(bend(p, 0, false, 0.2, {0, 500}, false));
  ASSERT_TRUE(p[0].h_out);
  EXPECT_NEAR(p[0].h_out->len(), 30.0, 1e-9);
}

TEST(SetBulge, ReadsBackTheTarget) {
  for (const bool free : {false, true}) {
    auto p = corners({{0, 0}, {10, 0}});
    ASSERT_TRUE(set_bulge(p, 0, false, 2.0, free));
    EXPECT_NEAR(bulge(p, 0, false), 2.0, 1e-9);
    // The second call starts from a path that already bulges by 2, which shows that the argument
    // is the final bulge and not an amount to add.
    ASSERT_TRUE(set_bulge(p, 0, false, -1.5, free));
    EXPECT_NEAR(bulge(p, 0, false), -1.5, 1e-9);
  }
  auto loop = std::vector<Node>{node({0, 0}, NodeKind::Corner, {}, Pt{1, 1}), node({0, 0}, NodeKind::Corner)};
  // Without a chord there is no side to bulge towards, so the call is refused.
  EXPECT_FALSE(set_bulge(loop, 0, false, 2.0, false));
  auto p = corners({{0, 0}, {10, 0}});
  EXPECT_FALSE(set_bulge(p, 0, false, std::nan(""), false));
}

// ---- rounding ----

TEST(RoundCorners, SquareOfSideTen) {
  // At a right angle the tangent points lie r * tan(45 degrees) = 1 from the corner. Each corner
  // becomes an arriving and a leaving node, so corner (0, 0) gives (0, 1) and then (1, 0).
  const auto square = corners({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const auto out = round_corners(square, true, 1.0);
  ASSERT_EQ(out.size(), 8u);
  const double k = (4.0 / 3.0) * std::tan(kPi / 8);
  const Pt want[] = {{0, 1}, {1, 0}, {9, 0}, {10, 1}, {10, 9}, {9, 10}, {1, 10}, {0, 9}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(out[i].kind, NodeKind::Corner);
    // The arc-length table places the tangent points to within about 1e-3.
    expect_near(out[i].p, want[i], 2e-3, std::to_string(i));
  }
  // Each corner is a quarter circle: the fillet handles have length (4/3) tan(pi/8).
  for (std::size_t i = 0; i < 8; i += 2) {
    ASSERT_TRUE(out[i].h_out && out[i + 1].h_in);
    EXPECT_NEAR(out[i].h_out->len(), k, 1e-9);
    EXPECT_NEAR(out[i + 1].h_in->len(), k, 1e-9);
  }
  const Cubic fillet = tavelo::design::paths::segment(out, 0, true);
  // The first fillet is centred on (1, 1), one radius in from both sides, and each sampled point
  // must be 1 away from it.
  for (int j = 0; j <= 16; ++j) EXPECT_NEAR(Pt::dist(tavelo::design::paths::bezier_point(fillet, j / 16.0), {1, 1}), 1.0, 2e-3);
}

// A radius of 0 or NaN changes nothing, and neither does a path without sharp corners.
TEST(RoundCorners, UnchangedCopies) {
  const auto square = corners({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(round_corners(square, true, 0.0), square);
  EXPECT_EQ(round_corners(square, true, std::nan("")), square);
  EXPECT_EQ(round_corners(circle(5), true, 1.0), circle(5));
}

TEST(RoundCorners, SpikeIsLimitedAndOpenEndsStay) {
  // The path nearly doubles back at (2, 0). A radius of 5 would need tangent points about 40.6
  // from the corner on sides only about 2 long, so the setback is limited to 0.45 * 2 = 0.9 and
  // the real radius becomes much smaller.
  const auto spike = corners({{0, 0}, {2, 0}, {0, 0.5}});
  const auto out = round_corners(spike, false, 5.0);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out.front().p, (Pt{0, 0}));
  EXPECT_EQ(out.back().p, (Pt{0, 0.5}));
  // 45 % of the shorter neighbouring segment (2 mm) from the corner.
  EXPECT_NEAR(Pt::dist(out[1].p, {2, 0}), 0.9, 2e-3);
  EXPECT_NEAR(Pt::dist(out[2].p, {2, 0}), 0.9, 2e-3);
  // Curve-like kinds come back Smooth.
  auto mixed = corners({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // On an open path nodes 0 and 3 are ends and are not rounded, so this shows that unrounded nodes
  // have their kind converted as well.
  mixed[0].kind = NodeKind::Curve;
  mixed[3].kind = NodeKind::Tangent;
  for (const Node& n : round_corners(mixed, false, 1.0)) {
    EXPECT_TRUE(n.kind == NodeKind::Corner || n.kind == NodeKind::Smooth);
  }
}

}  // namespace

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The lists cover no nodes, a single node, coincident nodes, non-finite coordinates and a path
// that runs back over itself. Apart from the size after a deletion nothing is asserted about the
// results, so any value is accepted as long as the call returns.
TEST(Edit, DegenerateInputsNeverCrash) {
  const std::vector<std::vector<Node>> inputs{
      {},
      {node({1, 1}, NodeKind::Smooth)},
      {node({1, 1}, NodeKind::Smooth), node({1, 1}, NodeKind::Curve), node({1, 1}, NodeKind::Corner),
       node({1, 1}, NodeKind::Tangent)},
      {node({0, 0}, NodeKind::Curve), node({kNaN, 1}, NodeKind::Smooth, Pt{kNaN, 0}), node({5, kInf}, NodeKind::Tangent),
       node({3, 3}, NodeKind::Symmetric, {}, Pt{kInf, 1}), Node::corner({9, 9})},
      {Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({0, 0}), Node::corner({10, 0})},
  };
  for (const auto& nodes : inputs) {
    for (const bool closed : {false, true}) {
      (void)sharp_corners(nodes, closed);
      (void)curvature_report(nodes, closed, 16);
      (void)tightest_bend(nodes, closed);
      for (const double tol : {0.0, 0.05, kNaN, -1.0}) (void)simplify(nodes, closed, tol);
      // 1e300 is finite, but its square overflows to infinity, so it passes a check for finite
      // input and still strains the arithmetic that follows.
      for (const double r : {1.0, kInf, 1e300}) (void)round_corners(nodes, closed, r);
      auto h = nodes;
      (void)harmonize(h, {}, closed);
      // Index 99 lies beyond each list, and for the empty list index 0 does too, so the selection
      // must be checked against the size.
      const std::size_t far[] = {0, 99};
      auto h2 = nodes;
      (void)harmonize(h2, far, closed);
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        (void)turn_at(nodes, i, closed);
        (void)bulge(nodes, i, closed);
        for (const bool refit : {false, true}) {
          auto d = nodes;
          delete_point(d, i, closed, refit);
          // The subtraction cannot wrap around, because the loop body does not run for an empty
          // list.
          EXPECT_EQ(d.size(), nodes.size() - 1);
        }
        // The three calls share one copy, so the later ones work on whatever the previous bend
        // left behind, possibly with extreme handles.
        auto b = nodes;
        (void)bend(b, i, closed, 0.5, {1, 1}, false);
        (void)bend(b, i, closed, 0.5, {1e300, -1e300}, true);
        (void)set_bulge(b, i, closed, 3.0, false);
      }
    }
  }
  // A NaN control point can spoil the whole length table, and the lookup must still end.
  const ArcLength nan = measure(Cubic{Pt{kNaN, 0}, Pt{}, Pt{}, Pt{}});
  (void)nan.t_at(1.0);
  (void)ends_of(Cubic{Pt{kNaN, 0}, Pt{}, Pt{}, Pt{}});
}

}  // namespace
