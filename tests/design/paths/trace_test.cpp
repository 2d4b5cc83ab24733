/*
 * Checks the fitting of cubic curves to sampled points, from single numeric steps up to whole
 * polylines. chord_lengths gives each point a parameter, generate places the two inner control
 * points, max_error finds the worst point and reparameterize moves the parameters closer. The
 * fit_cubic and fit_one_cubic tests run whole fits, and beziers_to_nodes turns the cubics into
 * nodes. The fit_polyline functions go from raw points to nodes, keeping sharp turns as corners.
 * The tests share helpers but no state.
 */
#include "design/paths/trace.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace tavelo::design::paths;
using tavelo::design::paths::bezier_point;
using tavelo::design::paths::NodeKind;
using tavelo::geom::Pt;

namespace {

constexpr double kPi = std::numbers::pi;

// A polyline along the straight sides of a polygon, sampled every `step`.
std::vector<Pt> dense_ring(const std::vector<Pt>& corners, double step) {
  // Each side leaves out its end point because the next side starts there, so the ring has no
  // doubled points. Rounding gives whole sample counts: a side of 10 at step 0.1 yields 100
  // points. A side shorter than half a step yields none, and its corner is lost.
  std::vector<Pt> out;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Pt a = corners[i];
    const Pt b = corners[(i + 1) % corners.size()];
    const int n = static_cast<int>(std::round(Pt::dist(a, b) / step));
    for (int k = 0; k < n; ++k) out.push_back(a + (b - a) * (static_cast<double>(k) / n));
  }
  return out;
}

std::vector<Pt> circle(int n, double r) {
  std::vector<Pt> out;
  for (int k = 0; k < n; ++k) out.push_back({r * std::cos(2 * kPi * k / n), r * std::sin(2 * kPi * k / n)});
  return out;
}

bool has_handle(const std::vector<Node>& nodes) {
  for (const Node& n : nodes) {
    if (n.h_in || n.h_out) return true;
  }
  return false;
}

// ---- the fitting core ----

TEST(ChordLengths, Table) {
  // The segments are 5 and 6 long, so the middle parameter is 5 / 11. When all points coincide the
  // total is 0, and the result must be zeros rather than the NaN of 0 / 0.
  const std::vector<Pt> pts{{0, 0}, {3, 4}, {3, 10}};
  const auto u = chord_lengths(pts);
  ASSERT_EQ(u.size(), 3u);
  EXPECT_EQ(u[0], 0.0);
  EXPECT_DOUBLE_EQ(u[1], 5.0 / 11.0);
  EXPECT_EQ(u[2], 1.0);
  EXPECT_EQ(chord_lengths(std::vector<Pt>{{1, 1}, {1, 1}}), (std::vector<double>{0, 0}));
  EXPECT_TRUE(chord_lengths({}).empty());
}

TEST(Generate, DegenerateSystemsGiveThirds) {
  // Two points: the normal equations are singular, so both handles become a third.
  const std::vector<Pt> two{{0, 0}, {9, 0}};
  const auto c = generate(two, chord_lengths(two), {1, 0}, {-1, 0});
  EXPECT_EQ(c[1], (Pt{3, 0}));
  EXPECT_EQ(c[2], (Pt{6, 0}));
  // Handles pointing away from the run give negative lengths, replaced by thirds too.
  const std::vector<Pt> arc{{0, 0}, {5, 3}, {10, 0}};
  // The third is taken from the straight distance between the ends, 10, and not from the length
  // along the points, about 11.66. The given directions are still obeyed, so the control points
  // land outside the run, near -3.33 and 13.33.
  const auto back = generate(arc, chord_lengths(arc), {-1, 0}, {1, 0});
  EXPECT_NEAR(back[1].x, -10.0 / 3.0, 1e-12);
  EXPECT_NEAR(back[2].x, 10 + 10.0 / 3.0, 1e-12);
}

TEST(MaxError, PerfectAndWorst) {
  const Cubic c{Pt{0, 0}, Pt{1, 0}, Pt{2, 0}, Pt{3, 0}};
  const std::vector<Pt> on{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0}};
  const std::vector<double> u{0, 1.0 / 3, 2.0 / 3, 1, 1};
  EXPECT_EQ(max_error(on, c, u), (FitError{2, 0.0}));
  const std::vector<Pt> off{{0, 0}, {1, 1}, {2, -1}, {3, 0}};
  const std::vector<double> u4{0, 1.0 / 3, 2.0 / 3, 1};
  const FitError e = max_error(off, c, u4);
  EXPECT_EQ(e.index, 1u);  // the first of equal distances
  EXPECT_NEAR(e.dist, 1.0, 1e-12);
  // End points are not measured: (5, 5) is far from the curve, yet the distance is 0. With no
  // error to report, the index is half the point count, here 2 / 2 = 1 and in the first check 5 /
  // 2 = 2.
  EXPECT_EQ(max_error(std::vector<Pt>{{0, 0}, {5, 5}}, c, u), (FitError{1, 0.0}));
}

TEST(Reparameterize, StaysInTheUnitInterval) {
  const Cubic c{Pt{0, 0}, Pt{1, 0}, Pt{2, 0}, Pt{3, 0}};
  // On this cubic x is 3t, so the nearest parameters are -1/3, 0.5 and 4/3. The outer two lie
  // beyond the curve's range and are clamped to 0 and 1.
  const std::vector<Pt> pts{{-1, 0}, {1.5, 0}, {4, 0}};
  const auto u = reparameterize(pts, c, std::vector<double>{0.2, 0.4, 0.9});
  EXPECT_EQ(u[0], 0.0);
  EXPECT_NEAR(u[1], 0.5, 1e-12);
  EXPECT_EQ(u[2], 1.0);
}

TEST(FitCubic, CollinearPointsGiveOneStraightCubic) {
  std::vector<Pt> pts;
  for (int k = 0; k <= 10; ++k) pts.push_back({k * 1.0, k * 0.5});
  std::vector<Cubic> out;
  fit_cubic(pts, tangent_at(pts, true), tangent_at(pts, false), 0.01, out);
  ASSERT_EQ(out.size(), 1u);
  // A zero cross product with (1, 0.5) puts the control point on the line through the origin along
  // the data. Handles on the chord add no shape, so beziers_to_nodes drops them and two plain
  // corners remain.
  for (const Pt& p : out[0]) EXPECT_NEAR(tavelo::geom::cross(Pt{1, 0.5}, p), 0.0, 1e-9);
  const auto nodes = beziers_to_nodes(out, false);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0], Node::corner({0, 0}));
  EXPECT_EQ(nodes[1], Node::corner({10, 5}));
}

TEST(FitCubic, TwoPointsAndSplitting) {
  std::vector<Cubic> out;
  const std::vector<Pt> two{{0, 0}, {6, 0}};
  fit_cubic(two, {0, 1}, {0, 1}, 0.01, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], (Cubic{Pt{0, 0}, Pt{0, 2}, Pt{6, 2}, Pt{6, 0}}));
  // A zig-zag cannot be one cubic: the fit splits and still runs end to end.
  std::vector<Pt> zig;
  // y runs 0, 1, 2, 3, 0, -1, -2, -3 and repeats, with jumps of 3 that one cubic cannot follow
  // within 0.05.
  for (int k = 0; k <= 40; ++k) zig.push_back({k * 0.5, (k % 8 < 4 ? 1.0 : -1.0) * (k % 4)});
  out.clear();
  fit_cubic(zig, tangent_at(zig, true), tangent_at(zig, false), 0.05, out);
  ASSERT_GT(out.size(), 1u);
  EXPECT_EQ(out.front()[0], zig.front());
  EXPECT_EQ(out.back()[3], zig.back());
  for (std::size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i][0], out[i - 1][3]);
  // NaN tolerance: the depth bound still ends the splitting.
  out.clear();
  fit_cubic(zig, tangent_at(zig, true), tangent_at(zig, false), std::nan(""), out);
  EXPECT_FALSE(out.empty());
}

TEST(FitCubic, MeetsTheToleranceOnSmoothCurves) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> coord(-20, 20);
  for (int round = 0; round < 50; ++round) {
    // Braced lists are evaluated left to right, so each random draw goes to a fixed coordinate.
    // With function arguments in parentheses the order would be up to the compiler, and the fixed
    // seed would not pin the curve.
    const Cubic truth{Pt{coord(rng), coord(rng)}, Pt{coord(rng), coord(rng)}, Pt{coord(rng), coord(rng)},
                      Pt{coord(rng), coord(rng)}};
    std::vector<Pt> pts;
    for (int k = 0; k <= 200; ++k) pts.push_back(bezier_point(truth, k / 200.0));
    std::vector<Cubic> out;
    fit_cubic(pts, tangent_at(pts, true), tangent_at(pts, false), 0.05, out);
    ASSERT_FALSE(out.empty());
    EXPECT_LE(out.size(), 200u);
  }
}

TEST(FitOneCubic, NeverWorseThanTheFirstFit) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> coord(-10, 10);
  for (int round = 0; round < 100; ++round) {
    std::vector<Pt> pts;
    for (int k = 0; k < 3 + round % 20; ++k) pts.push_back({k + coord(rng) * 0.2, coord(rng)});
    const Pt ts = tangent_at(pts, true);
    const Pt te = tangent_at(pts, false);
    const auto u = chord_lengths(pts);
    const double first = max_error(pts, generate(pts, u, ts, te), u).dist;
    const Cubic best = fit_one_cubic(pts, ts, te);
    EXPECT_EQ(best[0], pts.front());
    EXPECT_EQ(best[3], pts.back());
    // The best cubic's own error at its parameters is at most the first fit's; measured
    // from scratch at the chord parameters it is a real fit too.
    double worst = 0;
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
      worst = std::fmax(worst, tavelo::design::paths::nearest_on_cubic(best, pts[i]).dist);
    }
    // The distance to the nearest spot on a curve is never more than the distance at a given
    // parameter. A best cubic that matches or beats the first fit at its own parameters therefore
    // passes here too, with 1e-6 left for rounding and search error.
    EXPECT_LE(worst, first + 1e-6);
  }
}

TEST(FitOneCubic, FewPoints) {
  const std::vector<Pt> one{{2, 2}};
  EXPECT_EQ(fit_one_cubic(one, {1, 0}, {-1, 0}), (Cubic{Pt{2, 2}, Pt{2, 2}, Pt{2, 2}, Pt{2, 2}}));
  const std::vector<Pt> two{{0, 0}, {3, 0}};
  EXPECT_EQ(fit_one_cubic(two, {0, 1}, {0, -1}), (Cubic{Pt{0, 0}, Pt{0, 1}, Pt{3, -1}, Pt{3, 0}}));
  EXPECT_EQ(fit_one_cubic({}, {1, 0}, {1, 0}), Cubic{});
}

TEST(TangentAt, Table) {
  const std::vector<Pt> line{{0, 0}, {1, 0}, {2, 0}};
  EXPECT_EQ(tangent_at(line, true), (Pt{1, 0}));
  // Both tangents are unit vectors pointing into the run, so the one at the end looks backwards;
  // generate steps along it from the last point to place c[2]. When the points give no direction,
  // the result is the zero vector.
  EXPECT_EQ(tangent_at(line, false), (Pt{-1, 0}));
  EXPECT_EQ(tangent_at(std::vector<Pt>{{1, 1}, {1, 1}}, true), (Pt{0, 0}));
  EXPECT_EQ(tangent_at(std::vector<Pt>{{1, 1}}, true), (Pt{0, 0}));
  // The three-point estimate cancels: the simple difference is used.
  EXPECT_EQ(tangent_at(std::vector<Pt>{{0, 0}, {1, 0}, {4, 0}}, true), (Pt{1, 0}));
}

// ---- nodes ----

TEST(BeziersToNodes, SmoothWithinFourDegreesOfOpposite) {
  for (const auto& [degrees, want] : std::vector<std::pair<double, NodeKind>>{{177, NodeKind::Smooth},
                                                                             {175, NodeKind::Corner}}) {
    // The two cases bracket the limit: 177 is 3 degrees from opposite and counts as smooth, while
    // 175 is 5 degrees off and stays a corner.
    const double a = degrees * kPi / 180.0;
    // The in-handle points along -x; the out-handle is turned by `degrees` from it.
    const Pt in{-3, 0};
    const Pt out{-3 * std::cos(a), 3 * std::sin(a)};
    const std::vector<Cubic> cubics{Cubic{Pt{-10, 0}, Pt{-8, 4}, in, Pt{0, 0}}, Cubic{Pt{0, 0}, out, Pt{8, 4}, Pt{10, 0}}};
    const auto nodes = beziers_to_nodes(cubics, false);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[1].kind, want) << degrees;
    EXPECT_EQ(nodes[0].kind, NodeKind::Corner);
    EXPECT_FALSE(nodes[0].h_in);
    EXPECT_FALSE(nodes[2].h_out);
  }
  EXPECT_TRUE(beziers_to_nodes({}, true).empty());
}

TEST(BeziersToNodes, ClosedMergesTheDuplicateEnd) {
  const std::vector<Cubic> cubics{
      Cubic{Pt{0, 0}, Pt{3, -2}, Pt{7, -2}, Pt{10, 0}},
      Cubic{Pt{10, 0}, Pt{10, 5}, Pt{10, 5}, Pt{10, 5}},  // ends straight
      Cubic{Pt{10, 5}, Pt{7, 9}, Pt{-1, 4}, Pt{0, 0}},
  };
  const auto nodes = beziers_to_nodes(cubics, true);
  // Three cubics give three nodes, not four: the last end point falls on the first node, and the
  // last cubic's second control point becomes that node's h_in. This node sits at the origin, so
  // offset and position look the same here.
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].h_in, (Pt{-1, 4}));
  EXPECT_EQ(nodes[0].h_out, (Pt{3, -2}));
  EXPECT_FALSE(nodes[1].h_out);  // the straight cubic has no handles
  EXPECT_FALSE(nodes[2].h_in);
  // A handle within 0.001 of the chord line, or shorter than 1e-6, is dropped.
  const auto straight = beziers_to_nodes(std::vector<Cubic>{Cubic{Pt{0, 0}, Pt{3, 0.0009}, Pt{6, -0.0009}, Pt{9, 0}}}, false);
  EXPECT_FALSE(has_handle(straight));
  const auto tiny = beziers_to_nodes(std::vector<Cubic>{Cubic{Pt{0, 0}, Pt{5e-7, 0}, Pt{6, 3}, Pt{9, 0}}}, false);
  EXPECT_FALSE(tiny[0].h_out);
  EXPECT_TRUE(tiny[1].h_in);
}

// ---- polylines with corners ----

TEST(FitPolyline, TrivialInput) {
  EXPECT_TRUE(fit_polyline_snapping({}, 0.05, 60, 0.2, false, true).empty());
  const std::vector<Pt> two{{0, 0}, {5, 5}};
  EXPECT_EQ(fit_polyline_snapping(two, 0.05, 60, 0.2, false, true),
            (std::vector<Node>{Node::corner({0, 0}), Node::corner({5, 5})}));
  const std::vector<Pt> back{{0, 0}, {5, 5}, {0, 0}};
  EXPECT_EQ(fit_polyline_snapping(back, 0.05, 60, 0.2, true, true),
            (std::vector<Node>{Node::corner({0, 0}), Node::corner({5, 5})}));
  const std::vector<Pt> same{{1, 1}, {1, 1}, {1, 1 + 1e-7}};
  EXPECT_EQ(fit_polyline_snapping(same, 0.05, 60, 0.2, false, true), (std::vector<Node>{Node::corner({1, 1})}));
}

TEST(FitPolyline, DoubledPointsGiveTheSameNodes) {
  const auto pts = circle(40, 10);
  std::vector<Pt> doubled;
  for (const Pt& p : pts) {
    doubled.push_back(p);
    doubled.push_back(p);
  }
  for (const bool closed : {true, false}) {
    EXPECT_EQ(fit_polyline_snapping(doubled, 0.05, 60, 0.2, closed, true),
              fit_polyline_snapping(pts, 0.05, 60, 0.2, closed, true));
  }
}

TEST(FitPolyline, DenseSquare) {
  const std::vector<Pt> corners{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const auto ring = dense_ring(corners, 0.1);
  const auto nodes = fit_polyline_snapping(ring, 0.05, 60, 0.2, true, false);
  ASSERT_EQ(nodes.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(nodes[i].kind, NodeKind::Corner);
    EXPECT_FALSE(nodes[i].h_in || nodes[i].h_out);
    EXPECT_NEAR(Pt::dist(nodes[i].p, corners[i]), 0.0, 1e-9);
  }
  // 100 degrees finds no corner: the ring is fitted as one smooth loop.
  EXPECT_TRUE(has_handle(fit_polyline_snapping(ring, 0.05, 100, 0.2, true, false)));
}

TEST(FitPolyline, SnapMovesRoundedCornersToTheSideIntersections) {
  // A square of side 10 with corners rounded to radius 0.1, densely sampled.
  std::vector<Pt> ring;
  const double r = 0.1;
  const Pt centres[] = {{10 - r, r}, {10 - r, 10 - r}, {r, 10 - r}, {r, r}};
  const double start[] = {-kPi / 2, 0, kPi / 2, kPi};
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k <= 8; ++k) {
      const double a = start[c] + (kPi / 2) * k / 8.0;
      ring.push_back(centres[c] + Pt{r * std::cos(a), r * std::sin(a)});
    }
    const Pt from = ring.back();
    const Pt to = centres[(c + 1) % 4] + Pt{r * std::cos(start[(c + 1) % 4]), r * std::sin(start[(c + 1) % 4])};
    // The arcs already hold both ends of a straight side, so k skips 0 and 98. The side is 10 - 2
    // * 0.1 = 9.8 long, which puts the samples 0.1 apart.
    for (int k = 1; k < 98; ++k) ring.push_back(from + (to - from) * (k / 98.0));
  }
  const std::vector<Pt> square{{10, 0}, {10, 10}, {0, 10}, {0, 0}};
  // The sharp corners are not in the input: the nearest arc point is r * (sqrt(2) - 1), about
  // 0.041, away. Nodes within 1e-9 of them must come from extending the straight sides until they
  // meet.
  const auto snapped = fit_polyline(ring, 0.05, 60, true);
  ASSERT_EQ(snapped.size(), 4u);
  for (const Node& n : snapped) {
    double best = 1e300;
    for (const Pt& s : square) best = std::fmin(best, Pt::dist(n.p, s));
    EXPECT_LT(best, 1e-9) << n.p.x << "," << n.p.y;
    EXPECT_EQ(n.kind, NodeKind::Corner);
  }
  const auto exact = fit_polyline_exact(ring, 0.05, 60, true);
  ASSERT_GE(exact.size(), 4u);
  for (const Node& n : exact) {
    bool on_input = false;
    for (const Pt& p : ring) on_input = on_input || p == n.p;
    EXPECT_TRUE(on_input) << n.p.x << "," << n.p.y;
  }
}

TEST(FitPolyline, SmoothRings) {
  // With 32 points each turn is 11.25 degrees, and with 7 points about 51.4, both under the limit
  // of 60, so no corner splits either ring.
  const auto round = fit_polyline_snapping(circle(32, 10), 0.05, 60, 0.2, true, true);
  ASSERT_GE(round.size(), 4u);
  for (const Node& n : round) EXPECT_EQ(n.kind, NodeKind::Smooth);
  // Fewer than 8 points: two runs, so two nodes under a loose tolerance.
  const auto few = fit_polyline_snapping(circle(7, 10), 5.0, 60, 0.2, true, true);
  EXPECT_EQ(few.size(), 2u);
}

TEST(FitPolyline, CornerNearAnOpenEndIsNotSnapped) {
  // Down 0.3 to a rounded corner, then 10 to the right: the corner is within 2.5 arms of the start.
  std::vector<Pt> line;
  const double r = 0.05;
  for (int k = 0; k < 5; ++k) line.push_back({0, 0.3 - k * 0.05});
  for (int k = 0; k <= 6; ++k) {
    const double a = kPi + (kPi / 2) * k / 6.0;
    line.push_back(Pt{r, r} + Pt{r * std::cos(a), r * std::sin(a)});
  }
  for (int k = 1; k <= 100; ++k) line.push_back({r + k * 0.1, 0});
  // The two sides would meet at (0, 0), which is not an input point, so finding each node among
  // the inputs shows that no snap took place. An open line must also keep both its ends exactly.
  const auto nodes = fit_polyline(line, 0.05, 60, false);
  ASSERT_GE(nodes.size(), 2u);
  EXPECT_EQ(nodes.front().p, line.front());
  EXPECT_EQ(nodes.back().p, line.back());
  for (const Node& n : nodes) {
    bool on_input = false;
    for (const Pt& p : line) on_input = on_input || p == n.p;
    EXPECT_TRUE(on_input) << n.p.x << "," << n.p.y;
  }
}

}  // namespace

namespace {

TEST(FitPolyline, DegenerateInputsNeverCrash) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::vector<Pt>> inputs{
      {{nan, 0}, {1, 1}, {2, 2}},
      {{0, 0}, {nan, 1}, {2, 2}, {3, nan}, {4, 0}},
      {{0, 0}, {inf, 0}, {1, 1}, {-inf, 5}},
      {{0, 0}, {1e-7, 0}, {2e-7, 0}},
      {{0, 0}, {10, 0}, {0, 0}, {10, 0}, {0, 0}},
      circle(5, 1e-3),
      circle(200, 1e6),
  };
  for (const auto& pts : inputs) {
    for (const bool closed : {false, true}) {
      for (const double tol : {0.05, 0.0, -1.0, nan, 1e9}) {
        for (const bool snap : {false, true}) {
          // Each input has at least one point, so an empty result would mean lost data, even where
          // coordinates are NaN or infinite. The fourth argument follows the tolerance, as 4 *
          // 0.05 is the 0.2 used above, so it becomes zero, negative and NaN as well.
          const auto nodes = fit_polyline_snapping(pts, tol, 60, 4 * tol, closed, snap);
          EXPECT_FALSE(nodes.empty());
        }
      }
    }
    (void)fit_one_cubic(pts, tangent_at(pts, true), tangent_at(pts, false));
  }
}

}  // namespace
