#include "polyops/polyops.hpp"
#include "support/shapes.hpp"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "support/geos.hpp"

namespace tavelo::polyops {
namespace {

using test_support::rings::rect;
using geom::Pt;
using geom::Ring;
using geom::Rings;
using Line = std::vector<Pt>;
using test_support::Geos;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- small geometry of the tests' own ----

double signed_area(const Ring& r) {
  double s = 0.0;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) s += r[j].x * r[i].y - r[i].x * r[j].y;
  return s / 2;
}

double cross(Pt o, Pt a, Pt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double seg_dist(Pt p, Pt a, Pt b) {
  const Pt ab = b - a;
  const double l2 = ab.x * ab.x + ab.y * ab.y;
  const double t = l2 == 0.0 ? 0.0 : std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l2, 0.0, 1.0);
  return Pt::dist(p, a + ab * t);
}

double dist_to_ring(Pt p, const Ring& r) {
  double best = kInf;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) best = std::min(best, seg_dist(p, r[j], r[i]));
  return best;
}

bool inside_even_odd(Pt p, const Rings& rings) {
  bool in = false;
  for (const Ring& r : rings) {
    if (r.size() < 3) continue;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
      if ((p.y < r[i].y) != (p.y < r[j].y) && p.x < (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y) + r[i].x)
        in = !in;
  }
  return in;
}

struct Box {
  double min_x = kInf, min_y = kInf, max_x = -kInf, max_y = -kInf;
};

Box box_of(const Rings& rings) {
  Box b;
  for (const Ring& r : rings)
    for (Pt p : r) {
      b.min_x = std::min(b.min_x, p.x);
      b.min_y = std::min(b.min_y, p.y);
      b.max_x = std::max(b.max_x, p.x);
      b.max_y = std::max(b.max_y, p.y);
    }
  return b;
}

// n points round c at radius r, anticlockwise.
Ring circle_ring(Pt c, double r, int n) {
  Ring ring;
  for (int i = 0; i < n; ++i) ring.push_back({c.x + r * std::cos(2 * kPi * i / n), c.y + r * std::sin(2 * kPi * i / n)});
  return ring;
}

Ring reversed(Ring r) {
  std::reverse(r.begin(), r.end());
  return r;
}

double polyline_length(const Line& l) {
  double s = 0.0;
  for (std::size_t i = 0; i + 1 < l.size(); ++i) s += Pt::dist(l[i], l[i + 1]);
  return s;
}

// ---- the invariant checker every region result goes through ----

// At least three points, no repeated or collinear vertices (cyclically), shape by shape
// with the outer boundary first and holes running the other way inside it, and no two
// edges crossing or overlapping. Collinearity is judged with a relative tolerance
// because coordinates come back from an integer grid.
// With `shapes_may_touch`, separate shapes may share a stretch of boundary: grown shapes
// that only touch are left unmerged.
::testing::AssertionResult region_ok(const Rings& rings, bool shapes_may_touch = false) {
  if (rings.empty()) return ::testing::AssertionSuccess();
  const double outer_sign = signed_area(rings[0]) > 0 ? 1.0 : -1.0;
  struct Edge {
    Pt a, b;
    std::size_t ring, index, shape;
  };
  std::vector<Edge> edges;
  std::size_t outer = 0, shape = 0;
  double shape_sum = 0.0;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    const Ring& r = rings[i];
    const std::string where = "ring " + std::to_string(i);
    if (r.size() < 3) return ::testing::AssertionFailure() << where << " has " << r.size() << " points";
    if (signed_area(r) * outer_sign > 0) ++shape;
    for (std::size_t k = 0; k < r.size(); ++k) {
      const Pt a = r[k], b = r[(k + 1) % r.size()], c = r[(k + 2) % r.size()];
      if (!std::isfinite(a.x) || !std::isfinite(a.y)) return ::testing::AssertionFailure() << where << " is not finite";
      if (a == b) return ::testing::AssertionFailure() << where << " repeats vertex " << k;
      const Pt u = b - a, v = c - b;
      const double x = u.x * v.y - u.y * v.x;
      if (x * x <= 1e-26 * (u.x * u.x + u.y * u.y) * (v.x * v.x + v.y * v.y))
        return ::testing::AssertionFailure() << where << " has collinear vertices at " << k;
      edges.push_back({a, b, i, k, shape});
    }
    const double a = signed_area(r);
    if (a == 0.0) return ::testing::AssertionFailure() << where << " has no area";
    if (a * outer_sign > 0) {
      if (i > 0 && shape_sum * outer_sign <= 0)
        return ::testing::AssertionFailure() << "shape ending before ring " << i << " has no net area";
      outer = i;
      shape_sum = a;
    } else {
      shape_sum += a;
      for (Pt p : r)
        if (!inside_even_odd(p, {rings[outer]}) && dist_to_ring(p, rings[outer]) > 1e-9)
          return ::testing::AssertionFailure() << where << " is a hole outside its outer ring " << outer;
    }
  }
  if (shape_sum * outer_sign <= 0) return ::testing::AssertionFailure() << "last shape has no net area";

  // Crossings and overlaps, over edges sorted by their left end.
  std::sort(edges.begin(), edges.end(),
            [](const Edge& e, const Edge& f) { return std::min(e.a.x, e.b.x) < std::min(f.a.x, f.b.x); });
  auto orient = [](Pt a, Pt b, Pt c) {
    const double x = cross(a, b, c);
    const double tol = 1e-12 * Pt::dist(a, b) * Pt::dist(a, c);
    return x > tol ? 1 : x < -tol ? -1 : 0;
  };
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    const double e_max = std::max(e.a.x, e.b.x);
    for (std::size_t j = i + 1; j < edges.size() && std::min(edges[j].a.x, edges[j].b.x) <= e_max; ++j) {
      const Edge& f = edges[j];
      if (std::max(e.a.y, e.b.y) < std::min(f.a.y, f.b.y) || std::max(f.a.y, f.b.y) < std::min(e.a.y, e.b.y)) continue;
      const int o1 = orient(e.a, e.b, f.a), o2 = orient(e.a, e.b, f.b);
      const int o3 = orient(f.a, f.b, e.a), o4 = orient(f.a, f.b, e.b);
      if (o1 * o2 < 0 && o3 * o4 < 0)
        return ::testing::AssertionFailure() << "edges " << e.index << " of ring " << e.ring << " and " << f.index
                                             << " of ring " << f.ring << " cross";
      if (o1 == 0 && o2 == 0) {
        // Collinear: overlapping by more than a point is a shared stretch of boundary.
        const Pt d = e.b - e.a;
        const double l2 = d.x * d.x + d.y * d.y;
        const double t1 = ((f.a.x - e.a.x) * d.x + (f.a.y - e.a.y) * d.y) / l2;
        const double t2 = ((f.b.x - e.a.x) * d.x + (f.b.y - e.a.y) * d.y) / l2;
        const double lo = std::max(0.0, std::min(t1, t2)), hi = std::min(1.0, std::max(t1, t2));
        if (hi - lo > 1e-9 && !(shapes_may_touch && e.shape != f.shape))
          return ::testing::AssertionFailure() << "edges " << e.index << " of ring " << e.ring << " and " << f.index
                                               << " of ring " << f.ring << " overlap";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

Rings ok(Rings r) {
  EXPECT_TRUE(region_ok(r));
  return r;
}

// The rings of one shape list after another, as the flat results come.
Rings flat(const std::vector<Island>& islands) {
  Rings out;
  for (const Island& i : islands) out.insert(out.end(), i.begin(), i.end());
  return out;
}

// A star-shaped polygon round c: simple by construction, optionally with a star-shaped
// hole inside its smallest radius.
Island random_star(std::mt19937& rng, Pt c, double r_min, double r_max, bool with_hole) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto star = [&](double lo, double hi, int n) {
    Ring r;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * kPi * (i + 0.8 * unit(rng)) / n;
      const double rad = lo + (hi - lo) * unit(rng);
      r.push_back({c.x + rad * std::cos(a), c.y + rad * std::sin(a)});
    }
    return r;
  };
  const int n = 5 + static_cast<int>(unit(rng) * 20);
  Island s{star(r_min, r_max, n)};
  if (with_hole) s.push_back(reversed(star(0.2 * r_min, 0.7 * r_min, 4 + static_cast<int>(unit(rng) * 8))));
  return s;
}

// A random rectilinear staircase polygon: every corner is a right angle.
Ring random_staircase(std::mt19937& rng) {
  std::uniform_real_distribution<double> step(0.5, 3.0);
  Ring r{{0, 0}};
  double x = 0, y = 0;
  for (int i = 0; i < 4; ++i) {
    x += step(rng);
    r.push_back({x, y});
    y += step(rng);
    r.push_back({x, y});
  }
  r.push_back({0, y});
  return r;
}

// Offsets built another way: the region with, for every edge, its band of half-width
// |d| and, at every corner turning away from the moving side, a corner piece (the
// triangle of a flat cut, or the quadrilateral up to the meeting point of the moved
// edges where the corner angle allows a mitre), resolved by booleans. With `one_sided`
// each band is only the rectangle between the edge and its moved copy: the region is
// then what the offset's definition gives at any distance, not only at distances below
// the edge lengths.
Rings band_offset(const Rings& rings, double d, Join join, bool one_sided = false) {
  const double ad = std::fabs(d), s = d > 0 ? 1.0 : -1.0;
  double theta_min = kPi;  // no mitre
  if (join.kind == Join::Kind::Mitre)
    theta_min = std::clamp(2 * std::asin(1 / std::fmax(join.mitre_limit, 1.0)), kPi / 100, 0.99 * kPi);
  auto positive = [](Ring r) {
    if (signed_area(r) < 0) std::reverse(r.begin(), r.end());
    return r;
  };
  Rings pieces;
  for (const Island& island : islands(rings))
    for (const Ring& r : island) {
      const std::size_t n = r.size();
      for (std::size_t i = 0; i < n; ++i) {
        const Pt a = r[i], b = r[(i + 1) % n], c = r[(i + 2) % n];
        const Pt u1 = (b - a) / Pt::dist(a, b), u2 = (c - b) / Pt::dist(b, c);
        const Pt n1{u1.y, -u1.x}, n2{u2.y, -u2.x};  // away from the region, holes included
        if (one_sided) {
          pieces.push_back(positive({a, b, b + n1 * d, a + n1 * d}));
        } else {
          pieces.push_back(positive({a + n1 * ad, b + n1 * ad, b - n1 * ad, a - n1 * ad}));
        }
        const double turn = u1.x * u2.y - u1.y * u2.x;
        if (turn * s <= 0) continue;
        const Pt p1 = b + n1 * d, p2 = b + n2 * d;
        const double corner = kPi - std::acos(std::clamp(u1.x * u2.x + u1.y * u2.y, -1.0, 1.0));
        if (corner >= theta_min) {
          const double t = ((p2.x - p1.x) * u2.y - (p2.y - p1.y) * u2.x) / turn;
          pieces.push_back(positive({b, p1, p1 + u1 * t, p2}));
        } else {
          pieces.push_back(positive({b, p1, p2}));
        }
      }
    }
  return boolean(rings, from_nonzero(pieces), d > 0 ? BoolOp::Union : BoolOp::Difference);
}

// ==== rings, shapes and booleans ====

TEST(PolyopsConvert, RingAndContoursCopyAndFilter) {
  const Contour c{{1, 2}, {3, 4}, {5, 7}};
  EXPECT_EQ(ring(c), (Ring{{1, 2}, {3, 4}, {5, 7}}));
  const Rings rings{{{0, 0}, {1, 0}}, rect(0, 0, 1, 1), {}, {{5, 5}, {6, 5}, {6, 6}}};
  const auto cs = contours(rings);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0], (Contour{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(cs[1], (Contour{{5, 5}, {6, 5}, {6, 6}}));
}

TEST(PolyopsConvert, RingsOfKeepsShapeOrderAndDropsShortContours) {
  std::vector<PolyShape> in{
      {{{0, 0}, {4, 0}, {4, 4}}, {{1, 1}, {2, 1}}, {{1, 1}, {1, 2}, {2, 2}}},
      {{{9, 9}}},
      {{{5, 5}, {6, 5}, {6, 6}}},
  };
  const Rings out = rings_of(std::move(in));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (Ring{{0, 0}, {4, 0}, {4, 4}}));
  EXPECT_EQ(out[1], (Ring{{1, 1}, {1, 2}, {2, 2}}));
  EXPECT_EQ(out[2], (Ring{{5, 5}, {6, 5}, {6, 6}}));
}

TEST(PolyopsShapes, DegenerateInputIsEmpty) {
  const std::vector<Rings> cases{
      {},
      {{{1, 1}}},
      {{{0, 0}, {5, 5}}, {{1, 1}}},
      {{{0, 0}, {1, 1}, {2, 2}}},           // collinear: no area
      {{{3, 3}, {3, 3}, {3, 3}, {3, 3}}},   // one point repeated
  };
  for (const Rings& c : cases) {
    EXPECT_TRUE(shapes(c).empty());
    EXPECT_TRUE(normalize(c).empty());
    EXPECT_TRUE(islands(c).empty());
    EXPECT_TRUE(from_nonzero(c).empty());
    EXPECT_EQ(area(c), 0.0);
  }
}

TEST(PolyopsShapes, SquareTwiceCancelsUnderEvenOddButNotNonzero) {
  const Rings twice{rect(0, 0, 10, 10), rect(0, 0, 10, 10)};
  EXPECT_TRUE(normalize(twice).empty());
  EXPECT_EQ(area(twice), 0.0);
  const Rings nz = ok(from_nonzero(twice));
  ASSERT_EQ(nz.size(), 1u);
  EXPECT_DOUBLE_EQ(std::fabs(signed_area(nz[0])), 100.0);
  // Opposite directions wind to zero.
  EXPECT_TRUE(from_nonzero({rect(0, 0, 10, 10), reversed(rect(0, 0, 10, 10))}).empty());
}

TEST(PolyopsShapes, NonzeroFillsOverlapsEvenOddDoesNot) {
  const Rings two{rect(0, 0, 10, 10), rect(5, 0, 15, 10)};
  EXPECT_DOUBLE_EQ(area(two), 100.0);  // the overlap cancels
  const Rings nz = ok(from_nonzero(two));
  ASSERT_EQ(nz.size(), 1u);
  EXPECT_DOUBLE_EQ(std::fabs(signed_area(nz[0])), 150.0);
}

TEST(PolyopsShapes, HoleInEveryDirectionBecomesOneShape) {
  const Ring outer = rect(0, 0, 10, 10), hole = rect(4, 4, 6, 6);
  const Rings cases[] = {{outer, hole}, {outer, reversed(hole)}, {reversed(outer), hole},
                         {reversed(outer), reversed(hole)}, {hole, outer}};
  for (const Rings& c : cases) {
    const auto s = shapes(c);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].size(), 2u);
    const Rings r = ok(rings_of(s));
    EXPECT_DOUBLE_EQ(signed_area(r[0]) + signed_area(r[1]), std::copysign(96.0, signed_area(r[0])));
    EXPECT_DOUBLE_EQ(std::fabs(signed_area(r[1])), 4.0);
    EXPECT_DOUBLE_EQ(area(c), 96.0);
    const auto isl = islands(c);
    ASSERT_EQ(isl.size(), 1u);
    EXPECT_EQ(isl[0].size(), 2u);
  }
}

TEST(PolyopsShapes, DisjointSquaresAreTwoIslands) {
  const auto isl = islands({rect(0, 0, 1, 1), rect(5, 5, 7, 7)});
  ASSERT_EQ(isl.size(), 2u);
  EXPECT_EQ(isl[0].size(), 1u);
  EXPECT_EQ(isl[1].size(), 1u);
  EXPECT_TRUE(region_ok(flat(isl)));
}

TEST(PolyopsShapes, IslandInsideAHoleIsItsOwnShape) {
  const Rings r = ok(normalize({rect(0, 0, 10, 10), rect(2, 2, 8, 8), rect(4, 4, 6, 6)}));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(islands({rect(0, 0, 10, 10), rect(2, 2, 8, 8), rect(4, 4, 6, 6)}).size(), 2u);
  EXPECT_DOUBLE_EQ(area({rect(0, 0, 10, 10), rect(2, 2, 8, 8), rect(4, 4, 6, 6)}), 100.0 - 36.0 + 4.0);
}

TEST(PolyopsShapes, RepeatedClosingDuplicateAndCollinearPointsGo) {
  const Rings in{{{0, 0}, {5, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {0, 0}}};
  const Rings r = ok(normalize(in));
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].size(), 4u);
  for (Pt corner : rect(0, 0, 10, 10)) EXPECT_NE(std::find(r[0].begin(), r[0].end(), corner), r[0].end());
}

TEST(PolyopsShapes, SelfCrossingBowtieResolvesIntoTwoTriangles) {
  const Rings r = ok(normalize({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_DOUBLE_EQ(area({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}), 50.0);
}

TEST(PolyopsShapes, TouchingAndSpikyInputStaysSimple) {
  // A ring pinched at one vertex, a spike, and a hole touching its outer ring.
  const std::vector<Rings> cases{
      {{{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}, {5, 5}}},
      {{{0, 0}, {10, 0}, {10, 5}, {15, 5}, {10, 5}, {10, 10}, {0, 10}}},
      {rect(0, 0, 10, 10), {{0, 0}, {3, 2}, {2, 3}}},
      {rect(0, 0, 10, 10), rect(10, 0, 20, 10), rect(0, 10, 10, 20)},
  };
  for (const Rings& c : cases) ok(normalize(c));
}

TEST(PolyopsShapes, CoordinatesKeepGridPrecision) {
  // 100 mm across: the grid step is about 1.2e-7 mm, so vertices move by less.
  const Ring in{{-50, -50}, {50.0000001, -49.3}, {49.7, 50}, {-13.123456789, 33.3333333}};
  const Rings r = ok(normalize({in}));
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].size(), 4u);
  for (Pt p : in) {
    double best = kInf;
    for (Pt q : r[0]) best = std::min(best, Pt::dist(p, q));
    EXPECT_LT(best, 1.2e-7);
  }
}

TEST(PolyopsShapes, TinyAndFarRegionsKeepTheirArea) {
  EXPECT_NEAR(area({rect(1000, 1000, 1000 + 1e-5, 1000 + 2e-5)}), 2e-10, 1e-17);
  EXPECT_NEAR(area({rect(-1e6, -1e6, 1e6, 1e6)}), 4e12, 1.0);
  EXPECT_NEAR(area({rect(0, 0, 1e150, 1e150)}), 1e300, 1e292);  // the grid step is 2^-29 of the size
}

// Every size the grid serves, from the capped scale far below a micrometre up to 2^499 mm,
// keeps its rings: the square comes back as four corners, grown as four sharp corners.
TEST(PolyopsShapes, RegionsOfEverySizeSurviveTheWayBack) {
  for (const double size : {1e-300, 1e-150, 1e-80, 1.0, 1e80, 1e150, 0x1p499}) {
    const Rings sq{rect(0, 0, size, size)};
    const Rings r = normalize(sq);
    ASSERT_EQ(r.size(), 1u) << size;
    ASSERT_EQ(r[0].size(), 4u) << size;
    for (Pt corner : sq[0]) {
      double best = kInf;
      for (Pt q : r[0]) best = std::min(best, Pt::dist(corner, q));
      EXPECT_LE(best, std::max(size * 0x1p-28, 0x1p-1023)) << size;  // the scale is capped at 2^1023
    }
    EXPECT_EQ(islands(sq).size(), 1u) << size;
    EXPECT_EQ(boolean(sq, {rect(size / 2, 0, 2 * size, size)}, BoolOp::Difference).size(), 1u) << size;
    const Rings grown = offset_joined(sq, size / 10, Join::mitre(4));
    ASSERT_EQ(grown.size(), 1u) << size;
    EXPECT_EQ(grown[0].size(), 4u) << size;
    if (size / 10 > 1e-6) {
      const Rings band = stroke_line(Line{{0, 0}, {size, 0}}, size / 10, false, Join::round());
      ASSERT_EQ(band.size(), 1u) << size;
      EXPECT_EQ(band[0].size(), 4u) << size;
    }
  }
}

// The grid of an 8 mm square: centre (4, 4), half-extent 4 = 2^2, so 2^27 units per mm.
// A notch vertex half a unit off the centre rounds away from zero on either side; a
// quarter unit off it snaps onto the centre.
TEST(PolyopsShapes, GridScaleAndRounding) {
  const double half = 0x1p-28, quarter = 0x1p-29, unit = 0x1p-27;
  struct Case {
    Pt notch, snapped;
  };
  for (const Case& c : {Case{{4 + half, 4 + half}, {4 + unit, 4 + unit}}, Case{{4 - half, 4 - half}, {4 - unit, 4 - unit}},
                        Case{{4 + half, 4 - half}, {4 + unit, 4 - unit}}, Case{{4 + quarter, 4 - quarter}, {4, 4}}}) {
    const Rings r = ok(normalize({{{0, 0}, {8, 0}, c.notch, {8, 8}, {0, 8}}}));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NE(std::find(r[0].begin(), r[0].end(), c.snapped), r[0].end()) << c.notch.x << " " << c.notch.y;
  }
}

TEST(PolyopsShapes, NonFiniteOrHugeInputGivesEmptyResults) {
  const Ring good = rect(0, 0, 10, 10);
  const std::vector<Ring> bad{
      {{0, 0}, {kNaN, 0}, {10, 10}},
      {{0, 0}, {kInf, 0}, {10, 10}},
      {{0, 0}, {10, -kInf}, {10, 10}},
      {{0, 0}, {1e200, 0}, {10, 10}},
      {{0, 0}, {0x1p501, 0}, {10, 10}},
  };
  for (const Ring& b : bad) {
    const Rings in{good, b};
    EXPECT_TRUE(shapes(in).empty());
    EXPECT_TRUE(normalize(in).empty());
    EXPECT_TRUE(from_nonzero(in).empty());
    EXPECT_EQ(area(in), 0.0);
    for (std::uint8_t op = 0; op < 4; ++op) {
      EXPECT_TRUE(boolean({good}, {b}, BoolOp{op}).empty());
      EXPECT_TRUE(boolean({b}, {good}, BoolOp{op}).empty());
    }
    EXPECT_TRUE(offset({b}, 1.0).empty());
    EXPECT_TRUE(offset_joined(in, -1.0, Join::mitre(4)).empty());
    EXPECT_TRUE(stroke_line(b, 1.0, true, Join::round()).empty());
    EXPECT_FALSE(parallel_line(b, 1.0, Join::round()).has_value());
    EXPECT_TRUE(clip_polyline(b, {good}).empty());
    EXPECT_TRUE(clip_polyline(Line{{-5, 5}, {15, 5}}, in).empty());
  }
  EXPECT_TRUE(offset({good}, kNaN).empty());
  EXPECT_TRUE(offset({good}, kInf).empty());
  EXPECT_TRUE(offset({good}, 1e200).empty());
  EXPECT_TRUE(stroke_line(Line{{0, 0}, {1, 0}}, kInf, false, Join::round()).empty());
  EXPECT_TRUE(stroke_line(Line{{0, 0}, {1, 0}}, kNaN, false, Join::round()).empty());
}

TEST(PolyopsBoolean, EmptyFirstOperand) {
  const Rings b{rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(20, 0, 30, 10)};
  const Rings resolved = normalize(b);
  ASSERT_EQ(resolved.size(), 1u);
  struct Case {
    BoolOp op;
    bool gives_b;
  };
  for (const Case c : {Case{BoolOp::Union, true}, Case{BoolOp::Difference, false},
                       Case{BoolOp::Intersection, false}, Case{BoolOp::Xor, true}}) {
    for (const Rings& a : {Rings{}, Rings{{{1, 1}, {2, 2}}}}) {
      const Rings r = ok(boolean(a, b, c.op));
      if (c.gives_b) {
        EXPECT_EQ(r, resolved);
      } else {
        EXPECT_TRUE(r.empty());
      }
    }
  }
}

TEST(PolyopsBoolean, EmptySecondOperand) {
  const Rings a{rect(0, 0, 10, 10)};
  EXPECT_DOUBLE_EQ(area(ok(boolean(a, {}, BoolOp::Union))), 100.0);
  EXPECT_DOUBLE_EQ(area(ok(boolean(a, {}, BoolOp::Difference))), 100.0);
  EXPECT_DOUBLE_EQ(area(ok(boolean(a, {}, BoolOp::Xor))), 100.0);
  EXPECT_TRUE(boolean(a, {}, BoolOp::Intersection).empty());
}

TEST(PolyopsBoolean, OperationsOfOverlappingSquares) {
  // The areas tell the four operations apart, so a wrong mapping to the library shows.
  const Rings a{rect(0, 0, 10, 10)}, b{rect(5, 5, 15, 15)};
  struct Case {
    BoolOp op;
    double area;
    std::size_t rings;
  };
  for (const Case c : {Case{BoolOp::Union, 175, 1}, Case{BoolOp::Difference, 75, 1},
                       Case{BoolOp::Intersection, 25, 1}, Case{BoolOp::Xor, 150, 2}}) {
    const Rings r = ok(boolean(a, b, c.op));
    EXPECT_EQ(r.size(), c.rings) << int(c.op);
    EXPECT_DOUBLE_EQ(area(r), c.area) << int(c.op);
  }
  EXPECT_DOUBLE_EQ(area(ok(boolean(b, a, BoolOp::Difference))), 75.0);
  EXPECT_TRUE(boolean(a, b, BoolOp{4}).empty());
  EXPECT_TRUE(boolean(a, b, BoolOp{255}).empty());
}

TEST(PolyopsBoolean, EdgeSharingAndCovering) {
  const Rings a{rect(0, 0, 10, 10)}, side{rect(10, 0, 20, 10)};
  EXPECT_TRUE(boolean(a, side, BoolOp::Intersection).empty());
  const Rings u = ok(boolean(a, side, BoolOp::Union));
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].size(), 4u);  // the shared edge's end points are collinear and gone
  EXPECT_DOUBLE_EQ(area(u), 200.0);
  EXPECT_TRUE(boolean(a, {rect(-1, -1, 11, 11)}, BoolOp::Difference).empty());
  EXPECT_TRUE(boolean(a, a, BoolOp::Difference).empty());
  EXPECT_TRUE(boolean(a, a, BoolOp::Xor).empty());
  // Difference that cuts a hole.
  const Rings h = ok(boolean(a, {rect(4, 4, 6, 6)}, BoolOp::Difference));
  ASSERT_EQ(h.size(), 2u);
  EXPECT_LT(signed_area(h[0]) * signed_area(h[1]), 0.0);
  EXPECT_DOUBLE_EQ(area(h), 96.0);
}

TEST(PolyopsBoolean, AreasMatchGeosOnRandomShapes) {
  Geos geos;
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> pos(-10, 10);
  for (int trial = 0; trial < 150; ++trial) {
    const Island a = random_star(rng, {pos(rng), pos(rng)}, 3, 12, trial % 2 == 0);
    const Island b = random_star(rng, {pos(rng), pos(rng)}, 2, 10, trial % 3 == 0);
    auto geos_area = [&](BoolOp op) {
      GEOSGeometry* ga = geos.polygons({a});
      GEOSGeometry* gb = geos.polygons({b});
      GEOSGeometry* r = nullptr;
      switch (op) {
        case BoolOp::Union: r = GEOSUnion_r(geos.ctx(), ga, gb); break;
        case BoolOp::Difference: r = GEOSDifference_r(geos.ctx(), ga, gb); break;
        case BoolOp::Intersection: r = GEOSIntersection_r(geos.ctx(), ga, gb); break;
        case BoolOp::Xor: r = GEOSSymDifference_r(geos.ctx(), ga, gb); break;
      }
      GEOSGeom_destroy_r(geos.ctx(), ga);
      GEOSGeom_destroy_r(geos.ctx(), gb);
      return geos.area(r);
    };
    for (std::uint8_t op = 0; op < 4; ++op) {
      const Rings r = ok(boolean(a, b, BoolOp{op}));
      EXPECT_NEAR(area(r), geos_area(BoolOp{op}), 1e-5) << "trial " << trial << " op " << int(op);
    }
    EXPECT_NEAR(area(a), geos.area(geos.polygons({a})), 1e-6);
  }
}

int winding(Pt p, const Rings& rings) {
  int w = 0;
  for (const Ring& r : rings) {
    if (r.size() < 3) continue;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
      const Pt a = r[j], b = r[i];
      if (a.y <= p.y && b.y > p.y && cross(a, b, p) > 0) ++w;
      if (a.y > p.y && b.y <= p.y && cross(a, b, p) < 0) --w;
    }
  }
  return w;
}

double dist_to_rings(Pt p, const Rings& rings) {
  double best = kInf;
  for (const Ring& r : rings)
    if (r.size() >= 2) best = std::min(best, dist_to_ring(p, r));
  return best;
}

// Scribbled rings: random points, half of them on a coarse lattice so that edges overlap,
// vertices fall on edges and rings touch. Each result must hold the invariants and
// contain exactly the points the fill rule puts inside (away from any boundary).
TEST(PolyopsShapes, ScribbledRingsResolveToTheirFillRegion) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coord(0, 6);
  std::uniform_int_distribution<int> lattice(0, 6);
  auto scribble = [&](int trial) {
    Rings rings;
    for (int k = 0, count = 1 + trial % 3; k < count; ++k) {
      Ring r;
      for (int i = 0, n = 3 + (trial * 7 + k) % 9; i < n; ++i)
        r.push_back(trial % 2 ? Pt{double(lattice(rng)), double(lattice(rng))} : Pt{coord(rng), coord(rng)});
      rings.push_back(r);
    }
    return rings;
  };
  std::uniform_real_distribution<double> probe(-0.5, 6.5);
  for (int trial = 0; trial < 300; ++trial) {
    const Rings a = scribble(trial), b = scribble(trial + 1);
    const Rings even = ok(normalize(a)), nonzero = ok(from_nonzero(a));
    EXPECT_TRUE(region_ok(flat(islands(a))));
    Rings ops[4];
    for (std::uint8_t op = 0; op < 4; ++op) ops[op] = ok(boolean(a, b, BoolOp{op}));
    for (int k = 0; k < 200; ++k) {
      const Pt p{probe(rng), probe(rng)};
      if (dist_to_rings(p, a) < 1e-6 || dist_to_rings(p, b) < 1e-6) continue;
      const bool in_a = inside_even_odd(p, a), in_b = inside_even_odd(p, b);
      EXPECT_EQ(inside_even_odd(p, even), in_a) << "trial " << trial;
      EXPECT_EQ(inside_even_odd(p, nonzero), winding(p, a) != 0) << "trial " << trial;
      EXPECT_EQ(inside_even_odd(p, ops[0]), in_a || in_b) << "trial " << trial;
      EXPECT_EQ(inside_even_odd(p, ops[1]), in_a && !in_b) << "trial " << trial;
      EXPECT_EQ(inside_even_odd(p, ops[2]), in_a && in_b) << "trial " << trial;
      EXPECT_EQ(inside_even_odd(p, ops[3]), in_a != in_b) << "trial " << trial;
    }
    // Offsets and strokes of the same scribbles keep the invariants too.
    const double d = trial % 4 == 0 ? -0.3 : 0.3;
    ok(offset_joined(a, d, Join{Join::Kind(trial % 3), 2.5}));
    ok(stroke_line(a[0], 0.25, trial % 2 == 0, Join{Join::Kind(trial % 3), 1.5}));
  }
}

// Many rings: united in small groups of neighbours when each is simple and all run the
// same way round, in one sweep otherwise. Either way the result is the nonzero region:
// exact where the pieces are squares on a lattice, GEOS's union elsewhere, and the
// winding of the input at probe points away from every boundary.
TEST(PolyopsShapes, NonzeroRegionOfManyRings) {
  Geos geos;
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto tiles = [](bool with_middle) {
    Rings r;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        if (with_middle || !(i >= 2 && i < 4 && j >= 2 && j < 4)) r.push_back(rect(i, j, i + 1, j + 1));
    return r;
  };
  auto discs = [&](int count, Pt c, double spread, bool clockwise) {
    Rings r;
    for (int i = 0; i < count; ++i) {
      const Ring d = circle_ring(c + Pt{spread * (unit(rng) - 0.5), spread * (unit(rng) - 0.5)}, 1 + unit(rng), 24);
      r.push_back(clockwise ? reversed(d) : d);
    }
    return r;
  };
  auto join = [](Rings a, const Rings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  Rings necklace;
  for (int i = 0; i < 24; ++i) necklace.push_back(circle_ring(Pt{10 * std::cos(2 * kPi * i / 24), 10 * std::sin(2 * kPi * i / 24)}, 1.5, 24));
  Rings stars;
  for (int i = 0; i < 40; ++i) stars.push_back(random_star(rng, {20 * unit(rng), 20 * unit(rng)}, 1, 4, false)[0]);
  // Rings that wind the other way over tiles of other groups: one undoing nine tiles, and
  // two long ones that cross or touch themselves at (3, 0.5): a clockwise lobe of 1.5 mm²
  // over the tiles' corner, far from their middle, and an anticlockwise one of 121.5 mm²
  // reaching 24 mm past the tiles, 1.5 mm² of it over them.
  const Ring undo = reversed(rect(0, 0, 3, 3));
  const Ring twisted{{0, 1}, {30, -4}, {30, 5}, {0, 0}};
  const Ring figure_eight{{0, 1}, {3, 0.5}, {30, -4}, {30, 5}, {3, 0.5}, {0, 0}};

  constexpr double kFromGeos = -1.0;
  struct Case {
    const char* name;
    Rings rings;
    std::size_t outers, holes;
    double area;
  };
  const Case cases[] = {
      {"tiles sharing edges", tiles(true), 1, 0, 36.0},
      {"tiles round a hole", tiles(false), 1, 1, 32.0},
      {"three far groups", join(join(discs(30, {0, 0}, 2, false), discs(30, {40, 0}, 2, false)), discs(30, {0, 40}, 2, false)),
       3, 0, kFromGeos},
      {"one blob", discs(200, {0, 0}, 3, false), 1, 0, kFromGeos},
      {"one blob, clockwise", discs(200, {5, 5}, 3, true), 1, 0, kFromGeos},
      {"a hole made by many pieces", necklace, 1, 1, kFromGeos},
      {"stars", stars, 0, 0, kFromGeos},
      {"nine tiles undone", join(tiles(true), {undo}), 1, 0, 27.0},
      {"a crossing ring over the tiles", join(tiles(true), {twisted}), 1, 0, 36 + 121.5 - 1.5 - 1.5},
      {"a ring touching itself over the tiles", join(tiles(true), {figure_eight}), 1, 0, 36 + 121.5 - 1.5 - 1.5},
      {"nothing but slivers", Rings(20, Ring{{0, 0}, {1, 1}, {2, 2}}), 0, 0, 0.0},
  };
  for (const Case& c : cases) {
    const Rings r = ok(from_nonzero(c.rings));
    EXPECT_EQ(from_nonzero(c.rings), r) << c.name;
    if (c.outers > 0) {
      std::size_t outers = 0;
      for (const Ring& ring : r) outers += signed_area(ring) * signed_area(r[0]) > 0;
      EXPECT_EQ(outers, c.outers) << c.name;
      EXPECT_EQ(r.size() - outers, c.holes) << c.name;
    }
    double want = c.area;
    if (want == kFromGeos) {
      std::vector<Island> pieces;
      for (const Ring& ring : c.rings) pieces.push_back({ring});
      GEOSGeometry* all = geos.polygons(pieces);
      want = geos.area(GEOSUnaryUnion_r(geos.ctx(), all));
      GEOSGeom_destroy_r(geos.ctx(), all);
    }
    // Crossings snap to the grid (2^-25 mm to 2^-23 mm here), so curved cases agree with
    // GEOS to about 1e-9 of their area.
    EXPECT_NEAR(area(r), want, 1e-8 * std::max(1.0, want)) << c.name;
    const Box b = box_of(c.rings);
    for (int k = 0; k < 300; ++k) {
      const Pt p{b.min_x + (b.max_x - b.min_x) * unit(rng), b.min_y + (b.max_y - b.min_y) * unit(rng)};
      if (dist_to_rings(p, c.rings) < 1e-6) continue;
      EXPECT_EQ(inside_even_odd(p, r), winding(p, c.rings) != 0) << c.name << " at " << p.x << " " << p.y;
    }
  }
}

// ==== offsets ====

TEST(PolyopsOffset, SquareGrownWithEachJoin) {
  const Rings sq{rect(0, 0, 10, 10)};
  // Inscribed arcs in steps of at most 0.05 rad lose at most 1.3e-3 mm² of the circle.
  struct Case {
    Join join;
    double area, tol;
    std::size_t points;  // 0: not checked
  };
  const Case cases[] = {
      {Join::round(), 140 + kPi - 0.7e-3, 0.7e-3, 0},
      {Join::mitre(4), 144, 1e-9, 4},
      {Join::mitre(1.5), 144, 1e-9, 4},  // a right angle needs 1.414
      {Join::mitre(std::sqrt(2.0)), 144, 1e-9, 4},  // exactly 1 / sin(45°): still pointed
      {Join::mitre(std::nextafter(std::sqrt(2.0), 0.0)), 142, 1e-9, 8},
      {Join::mitre(1.2), 142, 1e-9, 8},  // cut flat between the moved edge ends
      {Join::mitre(1.0), 142, 1e-9, 8},
      {Join::mitre(0.0), 142, 1e-9, 8},
      {Join::mitre(kNaN), 142, 1e-9, 8},
      {Join::mitre(kInf), 144, 1e-9, 4},
      {Join::bevel(), 142, 1e-9, 8},
      {Join{Join::Kind{7}, 4.0}, 142, 1e-9, 8},  // unknown kinds act as bevel
  };
  for (const Case& c : cases) {
    const Rings r = ok(offset_joined(sq, 1.0, c.join));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(area(r), c.area, c.tol) << int(c.join.kind) << " " << c.join.mitre_limit;
    if (c.points) {
      EXPECT_EQ(r[0].size(), c.points) << int(c.join.kind) << " " << c.join.mitre_limit;
    }
    const Box b = box_of(r);
    EXPECT_NEAR(b.min_x, -1, 1e-9);
    EXPECT_NEAR(b.max_x, 11, 1e-9);
    EXPECT_NEAR(b.min_y, -1, 1e-9);
    EXPECT_NEAR(b.max_y, 11, 1e-9);
  }
  // Round arcs have radius 1 round the corners.
  const Rings rounded = ok(offset(sq, 1.0));
  for (Pt p : rounded[0]) {
    if (p.x > 10 && p.y > 10) {
      EXPECT_NEAR(Pt::dist(p, {10, 10}), 1.0, 1e-7);
    }
  }
  EXPECT_EQ(offset(sq, 1.0), offset_joined(sq, 1.0, Join::round()));
}

TEST(PolyopsOffset, SharpCornerMitreLimit) {
  // A triangle corner of 2*atan(0.25) ~ 28 degrees needs a ratio of 1/sin(14 deg) ~ 4.12.
  const Rings tri{{{0, 0}, {20, -5}, {20, 5}}};
  const Rings pointed = ok(offset_joined(tri, 0.5, Join::mitre(4.2)));
  const Rings cut = ok(offset_joined(tri, 0.5, Join::mitre(4.0)));
  EXPECT_NEAR(box_of(pointed).min_x, -0.5 * std::sqrt(17.0), 1e-6);
  EXPECT_GT(box_of(cut).min_x, -0.5);
  EXPECT_LT(area(cut), area(pointed));
}

TEST(PolyopsOffset, ShrinkingKeepsInnerCornersSharp) {
  const Rings sq{rect(0, 0, 10, 10)};
  for (const Join j : {Join::round(), Join::mitre(4), Join::mitre(1.2), Join::bevel()}) {
    const Rings r = ok(offset_joined(sq, -1.0, j));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].size(), 4u);
    EXPECT_DOUBLE_EQ(area(r), 64.0);
  }
  EXPECT_TRUE(offset({rect(0, 0, 2, 2)}, -1.5).empty());
  EXPECT_TRUE(offset({rect(0, 0, 2, 2)}, -1.0).empty());
}

TEST(PolyopsOffset, TinyDistanceReturnsTheRegionResolved) {
  const Rings twice{rect(0, 0, 10, 10), rect(0, 0, 10, 10)};
  const Rings closed{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}};
  for (double d : {0.0, 5e-7, -9.9e-7}) {
    EXPECT_TRUE(offset(twice, d).empty());
    EXPECT_EQ(ok(offset(closed, d)), normalize(closed));
  }
  EXPECT_NEAR(area(offset(closed, 1e-6)), 100 + 4e-5, 2e-7);
}

TEST(PolyopsOffset, GrownShapesMergeOnlyWhenTheyOverlap) {
  struct Case {
    Rings in;
    double d;
    Join join;
    std::size_t rings;
    bool sliver = false;  // overlapping by no more than 1e-9 mm²: left apart
  };
  const Case cases[] = {
      {{rect(0, 0, 10, 10), rect(11, 0, 21, 10)}, 1.0, Join::round(), 1},
      {{rect(0, 0, 10, 10), rect(20, 0, 30, 10)}, 1.0, Join::round(), 2},
      {{rect(0, 0, 10, 10), rect(12, 0, 22, 10)}, 1.0, Join::mitre(4), 2},       // boxes only touch
      {{rect(0, 0, 10, 10), rect(11.5, 11.5, 21.5, 21.5)}, 1.0, Join::round(), 2},  // boxes overlap, arcs do not
      {{rect(0, 0, 10, 10), rect(11.5, 11.5, 21.5, 21.5)}, 1.0, Join::mitre(4), 1},
      {{rect(0, 0, 10, 10), rect(10.5, 0, 20, 10)}, -0.1, Join::round(), 2},
      // Grown corners overlapping in a square of side 3e-5 (9e-10 mm²) or 4e-5 (1.6e-9 mm²).
      // The first pair stays apart though its rings cross by that sliver.
      {{rect(0, 0, 10, 10), rect(12 - 3e-5, 12 - 3e-5, 22, 22)}, 1.0, Join::mitre(4), 2, true},
      {{rect(0, 0, 10, 10), rect(12 - 4e-5, 12 - 4e-5, 22, 22)}, 1.0, Join::mitre(4), 1},
  };
  for (const Case& c : cases) {
    const Rings r = offset_joined(c.in, c.d, c.join);
    if (c.sliver) {
      for (const Ring& ring : r) EXPECT_TRUE(region_ok({ring}));
    } else {
      EXPECT_TRUE(region_ok(r, true));
    }
    EXPECT_EQ(r.size(), c.rings) << box_of(c.in).max_x << " " << c.d;
  }
  // Merged, the 1 mm gap fills except for two notches between the corner arcs.
  const Rings merged = ok(offset({rect(0, 0, 10, 10), rect(11, 0, 21, 10)}, 1.0));
  const double notch = 1 - (0.5 * std::sqrt(0.75) + std::asin(0.5));
  EXPECT_NEAR(area(merged), 12 * 23 - 4 + kPi - 2 * notch, 2e-3);
}

TEST(PolyopsOffset, HoleShrinksWhenGrowingAndGrowsWhenShrinking) {
  const Rings holed{rect(0, 0, 10, 10), rect(4.5, 4.5, 5.5, 5.5)};
  const Rings grown = ok(offset(holed, 0.6));
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_NEAR(area(grown), 100 + 40 * 0.6 + kPi * 0.36, 1e-3);

  for (const Join j : {Join::round(), Join::mitre(4)}) {
    const Rings shrunk = ok(offset_joined(holed, -0.6, j));
    ASSERT_EQ(shrunk.size(), 2u);
    const Box hole = box_of({shrunk[1]});
    EXPECT_NEAR(hole.min_x, 3.9, 1e-7);
    EXPECT_NEAR(hole.max_x, 6.1, 1e-7);
    EXPECT_NEAR(hole.min_y, 3.9, 1e-7);
    EXPECT_NEAR(hole.max_y, 6.1, 1e-7);
    const double hole_area = j.kind == Join::Kind::Round ? 1 + 4 * 0.6 + kPi * 0.36 : 2.2 * 2.2;
    EXPECT_NEAR(area(shrunk), 8.8 * 8.8 - hole_area, 1e-3);
  }
}

TEST(PolyopsOffset, ConcaveShapeNarrowNeckSplits) {
  // A dumbbell: two 10 mm squares joined by a 1 mm neck.
  const Rings bell{{{0, 0}, {10, 0}, {10, 4.5}, {14, 4.5}, {14, 0}, {24, 0}, {24, 10},
                    {14, 10}, {14, 5.5}, {10, 5.5}, {10, 10}, {0, 10}}};
  EXPECT_EQ(ok(offset(bell, -0.6)).size(), 2u);
  EXPECT_EQ(ok(offset(bell, -0.4)).size(), 1u);
  EXPECT_EQ(ok(offset(bell, 2.0)).size(), 1u);  // the notch fills in
}

Island many_point_star(std::mt19937& rng);

// A resolved region and the same region in a form the library must resolve first (a
// square listed twice inside it, pieces sharing an edge, rings turned round or listed
// holes first) give exactly the same offset: same rings, same order, same points.
TEST(PolyopsOffset, ResolvedInputGivesWhatItsResolutionGives) {
  const Ring frame = rect(0, 0, 20, 10), hole = reversed(rect(12, 3, 15, 7));
  std::mt19937 rng(3);
  const Island star = many_point_star(rng);
  struct Case {
    const char* name;
    Rings resolved, other;
  };
  const Case cases[] = {
      {"square listed twice inside", {frame, hole}, {frame, hole, rect(2, 2, 4, 4), rect(2, 2, 4, 4)}},
      {"halves sharing an edge", {frame}, {rect(0, 0, 10, 10), rect(10, 0, 20, 10)}},
      {"turned round, hole first", {frame, hole}, {reversed(hole), reversed(frame)}},
      {"many points", star, [&] {
         Rings r = star;
         r.push_back({{0, 0}, {1, 0}, {0, 1}});
         r.push_back({{0, 0}, {1, 0}, {0, 1}});
         return r;
       }()},
  };
  for (const Case& c : cases)
    for (const Join join : {Join::round(), Join::mitre(4), Join::bevel()})
      for (const double d : {0.7, -0.4, 3.0}) {
        const Rings want = ok(offset_joined(c.resolved, d, join));
        EXPECT_FALSE(want.empty()) << c.name;
        EXPECT_EQ(offset_joined(c.other, d, join), want) << c.name << " d " << d << " join " << int(join.kind);
      }
}

// Rings that only touch are taken as they stand; rings that cross or run along each
// other, even where they meet only at a vertex of one of them, are resolved first.
// Either way the region is offset_joined's.
TEST(PolyopsOffset, ResolvedRingsGiveTheRegionOffsetJoinedGives) {
  const Ring square = rect(0, 0, 10, 10);
  struct Case {
    const char* name;
    Rings rings;
  };
  const Case cases[] = {
      {"squares touching at a corner", {square, rect(10, 10, 20, 20)}},
      {"a hole touching its outer edge", {rect(0, 0, 20, 10), reversed({{10, 0}, {14, 5}, {6, 5}})}},
      {"a hole in its outer's corner", {rect(0, 0, 20, 10), reversed({{0, 0}, {5, 2}, {2, 5}})}},
      {"a ring pinched at a vertex", {{{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}}},
      {"a diamond crossing an edge at its vertices", {square, {{10, 2}, {13, 5}, {10, 8}, {7, 5}}}},
      {"a diamond crossing at two corners", {square, {{10, 10}, {5, 5}, {10, 0}, {15, 5}}}},
      {"a diamond along an edge", {square, {{10, 10}, {12, 8}, {14, 10}, {12, 12}, {8, 12}, {8, 10}}}},
      {"squares overlapping", {square, rect(5, 5, 15, 15)}},
      {"a square listed twice", {square, square}},
      {"halves sharing an edge", {rect(0, 0, 10, 10), rect(10, 0, 20, 10)}},
      {"a checkerboard united", [] {
         Rings squares;
         for (int i = 0; i < 6; ++i)
           for (int j = 0; j < 6; ++j)
             if ((i + j) % 2 == 0) squares.push_back(rect(2 * i, 2 * j, 2 * i + 2, 2 * j + 2));
         return from_nonzero(squares);
       }()},
      {"stars united", [] {
         std::mt19937 rng(11);
         Rings all;
         for (int k = 0; k < 3; ++k)
           for (Ring r : many_point_star(rng)) {
             for (Pt& p : r) p.x += 3.0 * k;
             all.push_back(std::move(r));
           }
         return from_nonzero(all);
       }()},
  };
  for (const Case& c : cases)
    for (const double d : {-0.4, 0.7}) {
      const Rings want = offset_joined(c.rings, d, Join::round());
      const Rings got = ok(offset_resolved(c.rings, d, Join::round()));
      EXPECT_NEAR(area(got), area(want), 1e-9) << c.name << " d " << d;
      EXPECT_NEAR(area(boolean(got, want, BoolOp::Xor)), 0.0, 1e-9) << c.name << " d " << d;
    }
}


// regular hole or triangle hole closed up. Each shrinks to a similar polygon, exactly,
// until its inner radius is used up.
TEST(PolyopsOffset, RingsTurningInwardAtEveryCorner) {
  auto regular = [](int n, double r, bool hole) {
    Ring ring = circle_ring({0, 0}, r, n);
    return hole ? reversed(ring) : ring;
  };
  const Ring frame = rect(-10, -10, 10, 10);
  struct Case {
    int corners;
    double r;
    bool hole;
  };
  for (const Case c : {Case{200, 5, false}, Case{200, 5, true}, Case{3, 4, true}, Case{4, 3, false}}) {
    const double apothem = c.r * std::cos(kPi / c.corners);
    const double shape_area = c.corners * c.r * c.r * std::sin(2 * kPi / c.corners) / 2;
    const Rings in = c.hole ? Rings{frame, regular(c.corners, c.r, true)} : Rings{regular(c.corners, c.r, false)};
    const double sign = c.hole ? 1.0 : -1.0;  // growing the frame closes the hole
    for (const double used : {0.3, 0.9, 0.999}) {
      const double t = used * apothem;
      const double left = shape_area * std::pow((apothem - t) / apothem, 2);
      for (const Join join : {Join::round(), Join::mitre(4), Join::bevel()}) {
        const Rings r = ok(offset_joined(in, sign * t, join));
        ASSERT_EQ(r.size(), c.hole ? 2u : 1u) << c.corners << " " << used;
        const double got = c.hole ? std::fabs(signed_area(r[1])) : area(r);
        // Crossings rounded to the grid (2^-25 mm here) move the area by about 1e-7 mm².
        EXPECT_NEAR(got, left, 2e-8 * shape_area) << c.corners << " " << used << " join " << int(join.kind);
      }
    }
    for (const double over : {1.001, 1.5, 3.0}) {
      const Rings r = ok(offset(in, sign * over * apothem));
      EXPECT_EQ(r.size(), c.hole ? 1u : 0u) << c.corners << " " << over;
    }
  }
}

// Outlines sampled finely enough that the moved edges of a valley overlap by many edge
// lengths: the result must still be exactly the region the definition gives, the input
// with every edge's band and every outer corner piece.
TEST(PolyopsOffset, FineWavesMatchTheBandModel) {
  Ring outline;
  for (int i = 0; i < 800; ++i) {
    const double a = 2 * kPi * i / 800, r = 20 + 1.5 * std::sin(23 * a) + 0.8 * std::sin(57 * a);
    outline.push_back({r * std::cos(a), r * std::sin(a)});
  }
  const Rings region{outline, reversed(circle_ring({-6, 0}, 4, 60)), reversed(circle_ring({7, 3}, 3, 60))};
  for (const double d : {1.0, -1.0, 0.3, -0.3, 2.5})
    for (const Join join : {Join::bevel(), Join::mitre(2), Join::mitre(4)}) {
      const double want = area(band_offset(region, d, join, true));
      EXPECT_NEAR(area(ok(offset_joined(region, d, join))), want, 1e-7 * want) << "d " << d << " join " << int(join.kind);
    }
}

TEST(PolyopsOffset, AreasMatchGeosOnRandomShapes) {
  Geos geos;
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> pos(-20, 20), dist(0.05, 3.0);
  for (int trial = 0; trial < 120; ++trial) {
    std::vector<Island> in;
    const int count = 1 + trial % 3;
    for (int i = 0; i < count; ++i) in.push_back(random_star(rng, {pos(rng), pos(rng)}, 2, 8, i == 0));
    // Shapes of a region must not overlap: keep the ones clear of those before.
    std::vector<Island> region;
    for (const Island& s : in)
      if (region.empty() || boolean(flat(region), s, BoolOp::Intersection).empty()) region.push_back(s);
    const Rings rings = flat(region);
    const double d = (trial % 2 ? 1 : -1) * dist(rng);
    // Round joins and flat cuts against GEOS, which simplifies its input a little.
    struct J {
      Join join;
      int geos_join;
      double tol;
    };
    for (const J& j : {J{Join::round(), GEOSBUF_JOIN_ROUND, 5e-3}, J{Join::bevel(), GEOSBUF_JOIN_BEVEL, 1e-3}}) {
      const double ref = geos.area(geos.buffer(geos.polygons(region), d, j.geos_join, GEOSBUF_CAP_ROUND, 5.0));
      EXPECT_NEAR(area(ok(offset_joined(rings, d, j.join))), ref, j.tol * std::max(1.0, ref))
          << "trial " << trial << " d " << d << " join " << int(j.join.kind);
    }
    // Flat cuts and mitres against the band construction, exactly. The two agree while
    // the distance stays below the edge lengths; past them, corner pieces of neighbouring
    // corners stack, and the library's outline (like GEOS's) keeps a little more.
    double shortest = kInf;
    for (const Ring& r : rings)
      for (std::size_t i = 0; i < r.size(); ++i) shortest = std::min(shortest, Pt::dist(r[i], r[(i + 1) % r.size()]));
    const double small = std::copysign(std::min(std::fabs(d), 0.5 * shortest), d);
    for (const Join j : {Join::bevel(), Join::mitre(1.2), Join::mitre(2.0), Join::mitre(4.0), Join::mitre(20.0)}) {
      const double want = area(band_offset(rings, small, j));
      EXPECT_NEAR(area(ok(offset_joined(rings, small, j))), want, 1e-6 * std::max(1.0, want))
          << "trial " << trial << " d " << small << " join " << int(j.kind) << " " << j.mitre_limit;
    }
  }
}

TEST(PolyopsOffset, MitreAreasMatchGeosOnRightAngledShapes) {
  Geos geos;
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> dist(0.05, 2.0);
  for (int trial = 0; trial < 60; ++trial) {
    const Ring stairs = random_staircase(rng);
    const double d = (trial % 2 ? 1 : -1) * dist(rng);
    const Rings r = ok(offset_joined({stairs}, d, Join::mitre(4)));
    const double ref = geos.area(geos.buffer(geos.polygons({{stairs}}), d, GEOSBUF_JOIN_MITRE, GEOSBUF_CAP_FLAT, 4.0));
    EXPECT_NEAR(area(r), ref, 1e-6 * std::max(1.0, ref)) << "trial " << trial << " d " << d;
  }
}

// ==== strokes and parallel lines ====

TEST(PolyopsStroke, DegenerateInputIsEmpty) {
  struct Case {
    Line path;
    double w;
  };
  const Case cases[] = {
      {{}, 1.0}, {{{1, 1}}, 1.0}, {{{0, 0}, {10, 0}}, 1e-6}, {{{0, 0}, {10, 0}}, 0.0}, {{{0, 0}, {10, 0}}, -1.0},
  };
  for (const Case& c : cases)
    for (bool round_ends : {false, true}) EXPECT_TRUE(stroke_line(c.path, c.w, round_ends, Join::round()).empty());
  // A path standing still has no direction to cut across; with round ends it is a disc.
  EXPECT_TRUE(stroke_line(Line{{2, 2}, {2, 2}}, 1.0, false, Join::round()).empty());
  EXPECT_NEAR(area(ok(stroke_line(Line{{2, 2}, {2, 2}}, 1.0, true, Join::round()))), kPi, 2e-3);
}

TEST(PolyopsStroke, StraightBandFlatAndRound) {
  const Line path{{0, 0}, {10, 0}};
  const Rings flat_band = ok(stroke_line(path, 1.0, false, Join::round()));
  ASSERT_EQ(flat_band.size(), 1u);
  ASSERT_EQ(flat_band[0].size(), 4u);
  for (Pt corner : rect(0, -1, 10, 1))
    EXPECT_NE(std::find(flat_band[0].begin(), flat_band[0].end(), corner), flat_band[0].end());

  const Rings round_band = ok(stroke_line(path, 1.0, true, Join::round()));
  ASSERT_EQ(round_band.size(), 1u);
  const Box b = box_of(round_band);
  EXPECT_NEAR(b.min_x, -1, 1e-9);
  EXPECT_NEAR(b.max_x, 11, 1e-9);
  EXPECT_NEAR(b.min_y, -1, 1e-9);
  EXPECT_NEAR(b.max_y, 1, 1e-9);
  EXPECT_NEAR(area(round_band), 20 + kPi, 2e-3);
  for (Pt p : round_band[0]) {
    if (p.x < 0) {
      EXPECT_NEAR(Pt::dist(p, {0, 0}), 1.0, 1e-7);
    }
    if (p.x > 10) {
      EXPECT_NEAR(Pt::dist(p, {10, 0}), 1.0, 1e-7);
    }
  }
}

TEST(PolyopsStroke, CornersFollowTheJoin) {
  const Line l{{0, 0}, {10, 0}, {10, 10}};
  // Two 10 x 2 bands, less the doubled 1 x 1 inner corner, plus the outer corner piece.
  struct Case {
    Join join;
    double corner;
  };
  for (const Case& c : {Case{Join::mitre(4), 1.0}, Case{Join::bevel(), 0.5}, Case{Join::mitre(1.2), 0.5},
                        Case{Join::round(), kPi / 4}}) {
    const Rings r = ok(stroke_line(l, 1.0, false, c.join));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(area(r), 40 - 1 + c.corner, 1e-3) << int(c.join.kind) << " " << c.join.mitre_limit;
  }
}

TEST(PolyopsStroke, SelfCrossingPathEnclosesAHole) {
  const Line loop{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, -3}};
  const auto isl = islands(stroke_line(loop, 1.0, false, Join::mitre(4)));
  ASSERT_EQ(isl.size(), 1u);
  ASSERT_EQ(isl[0].size(), 2u);
  EXPECT_TRUE(region_ok(flat(isl)));
  EXPECT_DOUBLE_EQ(std::fabs(signed_area(isl[0][1])), 64.0);
}

TEST(PolyopsStroke, AreasMatchGeosOnRandomPaths) {
  Geos geos;
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> pos(-10, 10), width(0.1, 2.0);
  for (int trial = 0; trial < 120; ++trial) {
    Line path;
    const int n = 2 + trial % 7;
    for (int i = 0; i < n; ++i) path.push_back({pos(rng), pos(rng)});
    const double w = width(rng);
    struct J {
      Join join;
      int geos_join;
      double tol;
    };
    for (const J& j : {J{Join::round(), GEOSBUF_JOIN_ROUND, 5e-3}, J{Join::bevel(), GEOSBUF_JOIN_BEVEL, 1e-5}})
      for (const bool round_ends : {false, true}) {
        const Rings r = ok(stroke_line(path, w, round_ends, j.join));
        const double ref = geos.area(geos.buffer(geos.line(path), w, j.geos_join,
                                                 round_ends ? GEOSBUF_CAP_ROUND : GEOSBUF_CAP_FLAT, 5.0));
        const double tol = (round_ends || j.join.kind == Join::Kind::Round) ? 5e-3 : j.tol;
        EXPECT_NEAR(area(r), ref, tol * std::max(1.0, ref)) << "trial " << trial;
      }
  }
}

TEST(PolyopsParallel, StraightLineBothSides) {
  const Line path{{0, 0}, {10, 0}};
  EXPECT_EQ(parallel_line(path, 1.0, Join::round()), (Line{{0, 1}, {10, 1}}));
  EXPECT_EQ(parallel_line(path, -1.0, Join::round()), (Line{{0, -1}, {10, -1}}));
  const Line back{{10, 0}, {0, 0}};
  EXPECT_EQ(parallel_line(back, 1.0, Join::round()), (Line{{10, -1}, {0, -1}}));
}

TEST(PolyopsParallel, LPathWithEachJoin) {
  const Line l{{0, 0}, {10, 0}, {10, 10}};
  EXPECT_EQ(parallel_line(l, -1.0, Join::mitre(4)), (Line{{0, -1}, {11, -1}, {11, 10}}));
  EXPECT_EQ(parallel_line(l, 1.0, Join::mitre(4)), (Line{{0, 1}, {9, 1}, {9, 10}}));
  EXPECT_EQ(parallel_line(l, 1.0, Join::round()), (Line{{0, 1}, {9, 1}, {9, 10}}));
  EXPECT_EQ(parallel_line(l, -1.0, Join::bevel()), (Line{{0, -1}, {10, -1}, {11, 0}, {11, 10}}));
  EXPECT_EQ(parallel_line(l, -1.0, Join::mitre(1.2)), (Line{{0, -1}, {10, -1}, {11, 0}, {11, 10}}));

  const auto round = parallel_line(l, -1.0, Join::round());
  ASSERT_TRUE(round.has_value());
  ASSERT_GT(round->size(), 20u);
  EXPECT_EQ(round->front(), (Pt{0, -1}));
  EXPECT_EQ(round->back(), (Pt{11, 10}));
  for (std::size_t i = 1; i + 1 < round->size(); ++i) {
    const Pt p = (*round)[i];
    EXPECT_GE(p.x, 10 - 1e-9);
    EXPECT_LE(p.y, 1e-9);
    EXPECT_NEAR(Pt::dist(p, {10, 0}), 1.0, 1e-7);
  }
}

TEST(PolyopsParallel, NoLine) {
  const Line l{{0, 0}, {10, 0}};
  for (double d : {0.0, 1e-6, -1e-6, kNaN}) EXPECT_FALSE(parallel_line(l, d, Join::round()).has_value());
  EXPECT_FALSE(parallel_line(Line{{1, 1}}, 1.0, Join::round()).has_value());
  EXPECT_FALSE(parallel_line(Line{}, 1.0, Join::round()).has_value());
}

TEST(PolyopsParallel, RandomPathsStayAtTheDistance) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> step(-1.0, 1.0);
  for (int trial = 0; trial < 50; ++trial) {
    // A gently turning path, so that the side line follows it without cutting corners.
    Line path{{0, 0}};
    double heading = 0.0;
    for (int i = 0; i < 6; ++i) {
      heading += 0.4 * step(rng);
      path.push_back(path.back() + Pt{std::cos(heading), std::sin(heading)} * 5.0);
    }
    const double d = trial % 2 ? 0.5 : -0.5;
    const auto line = parallel_line(path, d, Join::round());
    ASSERT_TRUE(line.has_value()) << trial;
    const Pt u0 = (path[1] - path[0]) / Pt::dist(path[1], path[0]);
    EXPECT_LT(Pt::dist(line->front(), path[0] + Pt{-u0.y, u0.x} * d), 1e-6);
    for (Pt p : *line) {
      double best = kInf;
      for (std::size_t i = 0; i + 1 < path.size(); ++i) best = std::min(best, seg_dist(p, path[i], path[i + 1]));
      EXPECT_NEAR(best, 0.5, 1e-6) << trial;
    }
  }
}

// ==== polyline clipping ====

TEST(PolyopsClip, NothingToClip) {
  const Rings sq{rect(0, 0, 10, 10)};
  EXPECT_TRUE(clip_polyline(Line{{5, 5}}, sq).empty());
  EXPECT_TRUE(clip_polyline(Line{}, sq).empty());
  EXPECT_TRUE(clip_polyline(Line{{-5, 5}, {15, 5}}, {}).empty());
  EXPECT_TRUE(clip_polyline(Line{{-5, 5}, {15, 5}}, {{{0, 0}, {10, 10}}, {{1, 1}}}).empty());
  EXPECT_TRUE(clip_polyline(Line{{-5, 5}, {15, 5}}, {rect(0, 0, 10, 10), rect(0, 0, 10, 10)}).empty());
  EXPECT_TRUE(clip_polyline(Line{{5, 5}, {5, 5}, {5, 5}}, sq).empty());
}

TEST(PolyopsClip, Cases) {
  const Rings sq{rect(0, 0, 10, 10)};
  const Rings holed{rect(0, 0, 10, 10), rect(4, 4, 6, 6)};
  struct Case {
    const char* name;
    Line line;
    Rings region;
    std::vector<Line> pieces;
  };
  const Case cases[] = {
      {"through", {{-5, 5}, {15, 5}}, sq, {{{0, 5}, {10, 5}}}},
      {"through backwards", {{15, 5}, {-5, 5}}, sq, {{{10, 5}, {0, 5}}}},
      {"inside", {{2, 2}, {8, 3}}, sq, {{{2, 2}, {8, 3}}}},
      {"hole", {{-5, 5}, {15, 5}}, holed, {{{0, 5}, {4, 5}}, {{6, 5}, {10, 5}}}},
      {"hole backwards", {{15, 5}, {-5, 5}}, holed, {{{10, 5}, {6, 5}}, {{4, 5}, {0, 5}}}},
      {"along an edge", {{0, 0}, {10, 0}}, sq, {}},
      {"along an edge and beyond", {{-5, 10}, {15, 10}}, sq, {}},
      {"along the hole's edge", {{-5, 4}, {15, 4}}, holed, {{{0, 4}, {4, 4}}, {{6, 4}, {10, 4}}}},
      {"outside", {{-5, -5}, {15, -5}}, sq, {}},
      {"through a corner", {{-5, -5}, {5, 5}}, sq, {{{0, 0}, {5, 5}}}},
      {"touching a corner", {{-5, 5}, {5, -5}}, sq, {}},
      {"through the hole's corners", {{2, 8}, {8, 2}}, holed, {{{2, 8}, {4, 6}}, {{6, 4}, {8, 2}}}},
      {"between two squares", {{10, -5}, {10, 15}}, {rect(0, 0, 10, 10), rect(10, 0, 20, 10)}, {{{10, 0}, {10, 10}}}},
      {"zigzag",
       {{-2, 2}, {3, 2}, {3, 12}, {6, 12}, {6, 3}, {12, 3}},
       sq,
       {{{0, 2}, {3, 2}, {3, 10}}, {{6, 10}, {6, 3}, {10, 3}}}},
      {"inside with a bend on the edge", {{2, 5}, {5, 10}, {8, 5}}, sq, {{{2, 5}, {5, 10}, {8, 5}}}},
      {"repeated points", {{-5, 5}, {2, 5}, {2, 5}, {15, 5}}, sq, {{{0, 5}, {2, 5}, {10, 5}}}},
      {"there and back", {{-5, 5}, {15, 5}, {-5, 5}}, sq, {{{0, 5}, {10, 5}}, {{0, 5}, {10, 5}}}},
      {"round the hole",
       {{-5, 3}, {15, 3}, {15, 7}, {-5, 7}},
       holed,
       {{{0, 3}, {10, 3}}, {{10, 7}, {0, 7}}}},
  };
  for (const Case& c : cases) {
    const auto pieces = clip_polyline(c.line, c.region);
    EXPECT_EQ(pieces, c.pieces) << c.name;
  }
}

TEST(PolyopsClip, LengthsMatchGeosOnRandomLines) {
  Geos geos;
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> pos(-15, 15);
  for (int trial = 0; trial < 200; ++trial) {
    const Island region = random_star(rng, {0, 0}, 4, 12, true);
    Line line;
    for (int i = 0, n = 2 + trial % 6; i < n; ++i) line.push_back({pos(rng), pos(rng)});
    const auto pieces = clip_polyline(line, region);
    double total = 0.0;
    for (const Line& p : pieces) {
      ASSERT_GE(p.size(), 2u);
      for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        EXPECT_NE(p[i], p[i + 1]);
        EXPECT_TRUE(inside_even_odd((p[i] + p[i + 1]) / 2, region)) << "trial " << trial;
      }
      total += polyline_length(p);
    }
    GEOSGeometry* poly = geos.polygons({region});
    GEOSGeometry* l = geos.line(line);
    const double ref = geos.length(GEOSIntersection_r(geos.ctx(), l, poly));
    GEOSGeom_destroy_r(geos.ctx(), poly);
    GEOSGeom_destroy_r(geos.ctx(), l);
    EXPECT_NEAR(total, ref, 1e-6) << "trial " << trial;
  }
}

TEST(PolyopsClip, PiecesComeInLineOrder) {
  // A comb of vertical teeth crossed by a line that snakes back and forth.
  Rings comb;
  for (int i = 0; i < 5; ++i) comb.push_back(rect(i * 4.0, 0, i * 4.0 + 2, 10));
  const Line snake{{-1, 2}, {21, 2}, {21, 8}, {-1, 8}};
  const auto pieces = clip_polyline(snake, comb);
  ASSERT_EQ(pieces.size(), 10u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(pieces[i], (Line{{static_cast<double>(i) * 4.0, 2}, {static_cast<double>(i) * 4.0 + 2, 2}}));
    EXPECT_EQ(pieces[5 + i], (Line{{16 - static_cast<double>(i) * 4.0 + 2, 8}, {16 - static_cast<double>(i) * 4.0, 8}}));
  }
}

// A comb on integer coordinates: `teeth` teeth of width 1 standing on a bar, with square
// holes in the bar. Scan lines at whole and half units run along its edges and through
// its vertices.
Rings integer_comb(int teeth) {
  Ring outline{{0, 0}, {2.0 * teeth, 0}, {2.0 * teeth, 3}};
  for (int i = teeth - 1; i >= 0; --i)
    for (Pt p : {Pt{2.0 * i + 1, 3}, Pt{2.0 * i + 1, 6}, Pt{2.0 * i, 6}, Pt{2.0 * i, 3}}) outline.push_back(p);
  Rings comb{outline};
  for (int i = 0; i + 1 < teeth; i += 3) comb.push_back(reversed(rect(2.0 * i + 0.5, 1, 2.0 * i + 1.5, 2)));
  return comb;
}

// A star of many points round the origin with several holes, under 40 mm across: large
// enough that a line only meets a small part of its edges.
Island many_point_star(std::mt19937& rng) {
  std::uniform_real_distribution<double> wobble(0.0, 1.0);
  Island s(1);
  for (int i = 0; i < 600; ++i) {
    const double a = 2 * kPi * i / 600, r = 16 + 3 * std::sin(23 * a) + wobble(rng);
    s[0].push_back({r * std::cos(a), r * std::sin(a)});
  }
  for (Pt c : {Pt{-6, 0}, Pt{5, 4}, Pt{2, -7}}) {
    Ring hole;
    for (int i = 0; i < 60; ++i) {
      const double a = -2 * kPi * i / 60;
      hole.push_back({c.x + (2 + 0.3 * wobble(rng)) * std::cos(a), c.y + (2 + 0.3 * wobble(rng)) * std::sin(a)});
    }
    s.push_back(hole);
  }
  return s;
}

TEST(PolyopsClip, PreparedRegionMatchesOneCallForm) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const Rings comb = integer_comb(40);
  const Island star = many_point_star(rng);
  for (const Rings* rings : {&comb, static_cast<const Rings*>(&star)}) {
    const ClipRegion region(*rings);
    const Box b = box_of(*rings);
    const double w = b.max_x - b.min_x, h = b.max_y - b.min_y;
    auto at = [&](double u, double v) { return Pt{b.min_x + u * w, b.min_y + v * h}; };
    std::vector<Line> lines;
    // Scan lines every half unit, reaching past the region or ending inside it.
    for (double y = std::floor(b.min_y) - 1; y <= b.max_y + 1; y += 0.5) {
      lines.push_back({{b.min_x - 3, y}, {b.max_x + 3, y}});
      lines.push_back({{b.max_x - 0.3 * w, y}, {b.min_x + 0.2 * w, y}});
    }
    for (double x = std::floor(b.min_x) - 1; x <= b.max_x + 1; x += 0.5) lines.push_back({{x, b.min_y - 2}, {x, b.max_y + 2}});
    for (int i = 0; i < 150; ++i) {
      // Slanted rows, random polylines, and lines through two of the region's vertices.
      const double a = kPi * unit(rng);
      const Pt u{std::cos(a), std::sin(a)}, c = at(unit(rng), unit(rng));
      lines.push_back({c - u * (w + h), c + u * (w + h)});
      Line zig;
      for (int k = 0, n = 2 + i % 7; k < n; ++k) zig.push_back(at(1.2 * unit(rng) - 0.1, 1.2 * unit(rng) - 0.1));
      lines.push_back(zig);
      const Ring& r = (*rings)[static_cast<std::size_t>(i) % rings->size()];
      const double n = static_cast<double>(r.size());
      const Pt p = r[static_cast<std::size_t>(unit(rng) * n)], q = r[static_cast<std::size_t>(unit(rng) * n)];
      lines.push_back({p * 2 - q, p, q, q * 2 - p});
    }
    for (const Line& line : lines) ASSERT_EQ(region.clip(line), clip_polyline(line, *rings)) << line.front().x << " " << line.front().y;
  }
}

TEST(PolyopsClip, LargeRegionsMatchGeos) {
  // Regions of hundreds of edges, where a line visits only the edges near it.
  Geos geos;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const Island star = many_point_star(rng);
  const ClipRegion region(star);
  GEOSGeometry* poly = geos.polygons({star});
  for (int i = 0; i < 300; ++i) {
    Line line;
    if (i % 2 == 0) {
      const double a = kPi * unit(rng);
      const Pt u{std::cos(a), std::sin(a)}, c{40 * unit(rng) - 20, 40 * unit(rng) - 20};
      line = {c - u * 30, c + u * 30};
    } else {
      for (int k = 0, n = 2 + i % 9; k < n; ++k) line.push_back({44 * unit(rng) - 22, 44 * unit(rng) - 22});
    }
    double total = 0.0;
    for (const Line& p : region.clip(line)) {
      for (std::size_t k = 0; k + 1 < p.size(); ++k) EXPECT_TRUE(inside_even_odd((p[k] + p[k + 1]) / 2, star)) << i;
      total += polyline_length(p);
    }
    GEOSGeometry* l = geos.line(line);
    const double ref = geos.length(GEOSIntersection_r(geos.ctx(), l, poly));
    GEOSGeom_destroy_r(geos.ctx(), l);
    // The grid step is 2^-24 mm, but where the line meets the wobbly outline at a shallow
    // angle, snapping moves the crossing by the step over the angle's sine. A missed edge
    // would be off by far more.
    EXPECT_NEAR(total, ref, 1e-5) << "line " << i;
  }
  GEOSGeom_destroy_r(geos.ctx(), poly);

  // A row through the comb's 40 teeth gives 40 unit pieces in order; along the teeth's
  // tops, the bar's top and the holes' edges it keeps only what has region on both sides.
  const ClipRegion comb(integer_comb(40));
  const auto teeth = comb.clip(Line{{-1, 4.5}, {81, 4.5}});
  ASSERT_EQ(teeth.size(), 40u);
  for (std::size_t i = 0; i < teeth.size(); ++i) EXPECT_EQ(teeth[i], (Line{{2.0 * static_cast<double>(i), 4.5}, {2.0 * static_cast<double>(i) + 1, 4.5}}));
  EXPECT_TRUE(comb.clip(Line{{-1, 6}, {81, 6}}).empty());
  const auto bases = comb.clip(Line{{81, 3}, {-1, 3}});
  ASSERT_EQ(bases.size(), 40u);
  for (std::size_t i = 0; i < bases.size(); ++i) EXPECT_EQ(bases[i], (Line{{79.0 - 2.0 * static_cast<double>(i), 3}, {78.0 - 2.0 * static_cast<double>(i), 3}}));
  const auto along_holes = comb.clip(Line{{-1, 1}, {81, 1}});
  ASSERT_EQ(along_holes.size(), 14u);
  EXPECT_EQ(along_holes.front(), (Line{{0, 1}, {0.5, 1}}));
  EXPECT_EQ(along_holes[1], (Line{{1.5, 1}, {6.5, 1}}));
  EXPECT_EQ(along_holes.back(), (Line{{73.5, 1}, {80, 1}}));
}

TEST(PolyopsClip, PreparedRegionEdgeCases) {
  const Line through{{-5, 5}, {15, 5}};
  EXPECT_TRUE(ClipRegion().clip(through).empty());
  EXPECT_TRUE(ClipRegion(Rings{}).clip(through).empty());
  EXPECT_TRUE(ClipRegion(Rings{{{0, 0}, {10, 10}}}).clip(through).empty());
  EXPECT_TRUE(ClipRegion(Rings{{{0, 0}, {kNaN, 0}, {10, 10}}}).clip(through).empty());
  const ClipRegion sq(Rings{rect(0, 0, 10, 10)});
  EXPECT_TRUE(sq.clip(Line{{5, 5}}).empty());
  EXPECT_TRUE(sq.clip(Line{{0, 0}, {kInf, 5}}).empty());
  // Copies share the prepared region, which outlives the rings it was made from.
  ClipRegion copy;
  {
    const Rings holed{rect(0, 0, 10, 10), rect(4, 4, 6, 6)};
    copy = ClipRegion(holed);
  }
  const ClipRegion other = copy;
  const std::vector<Line> expected{{{0, 5}, {4, 5}}, {{6, 5}, {10, 5}}};
  EXPECT_EQ(copy.clip(through), expected);
  EXPECT_EQ(other.clip(through), expected);
}

}  // namespace
}  // namespace tavelo::polyops
