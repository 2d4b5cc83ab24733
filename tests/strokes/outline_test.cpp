#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "strokes/strokes.hpp"

using namespace tavelo::strokes;
using tavelo::raster::Mask;
using tavelo::design::paths::flatten;

namespace {

double area_of(const std::vector<Node>& nodes) {
  const auto p = flatten(nodes, true);
  double s = 0;
  for (std::size_t i = 0; i < p.size(); ++i) s += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  return s / 2;
}

Mask disc(std::size_t size, double cx, double cy, double r0, double r1) {
  Mask m(size, size);
  for (std::size_t y = 0; y < size; ++y)
    for (std::size_t x = 0; x < size; ++x) {
      const double d = std::hypot(double(x) + 0.5 - cx, double(y) + 0.5 - cy);
      m.set(x, y, d >= r0 && d <= r1);
    }
  return m;
}

TEST(SmoothRing, Table) {
  const std::vector<Pt> ring{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_EQ(smooth_ring(ring, 0.2), ring);
  const auto s = smooth_ring(ring, 1.0);
  ASSERT_EQ(s.size(), 4u);
  Pt c{};
  for (Pt p : s) c += p;
  EXPECT_NEAR(c.x / 4, 2.0, 1e-12);  // weights sum to one
  EXPECT_LT(Pt::dist(s[0], {2, 2}), Pt::dist(ring[0], {2, 2}));
  EXPECT_EQ(smooth_ring(ring, 1e9).size(), 4u);  // a huge sigma stays bounded
}

TEST(Outline, EmptySquareRingAndCircle) {
  const TraceOpts opts;
  const PixelFrame frame{{-5, 3}, 0.5};
  EXPECT_TRUE(outline(Mask(10, 10), frame, opts, 0).empty());

  Mask square(20, 20);
  for (std::size_t y = 4; y < 14; ++y)
    for (std::size_t x = 6; x < 16; ++x) square.set(x, y, true);
  auto paths = outline(square, frame, opts, 0);
  ASSERT_EQ(paths.size(), 1u);
  // Snapped corners give back the square: 10 x 10 px at 0.5 mm, placed by the frame.
  EXPECT_NEAR(area_of(paths[0]), 25.0, 0.5);
  EXPECT_EQ(paths[0].size(), 4u);
  double minx = 1e9, miny = 1e9;
  for (const Node& n : paths[0]) minx = std::min(minx, n.p.x), miny = std::min(miny, n.p.y);
  EXPECT_NEAR(minx, -5 + 6 * 0.5, 0.2);
  EXPECT_NEAR(miny, 3 + 4 * 0.5, 0.2);

  const double r = 30;
  paths = outline(disc(80, 40, 40, 0, r), PixelFrame{{0, 0}, 1.0}, opts, 0);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_NEAR(area_of(paths[0]), std::numbers::pi * r * r, 0.01 * std::numbers::pi * r * r);

  paths = outline(disc(80, 40, 40, 15, r), PixelFrame{{0, 0}, 1.0}, opts, 0);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_NEAR(area_of(paths[0]), std::numbers::pi * r * r, 0.01 * std::numbers::pi * r * r);
  EXPECT_NEAR(area_of(paths[1]), -std::numbers::pi * 15 * 15, 0.02 * std::numbers::pi * 15 * 15);
}

TEST(Outline, SmallRegionsAndMinArea) {
  Mask one(5, 5);
  one.set(2, 2, true);
  const TraceOpts opts;
  const auto p = outline(one, PixelFrame{{0, 0}, 1.0}, opts, 0);
  ASSERT_EQ(p.size(), 1u);
  const double a = std::abs(area_of(p[0]));
  EXPECT_GT(a, 0.05);
  EXPECT_LT(a, 1.0);  // the smoothed pixel is rounder and smaller than its square
  EXPECT_TRUE(outline(one, PixelFrame{{0, 0}, 1.0}, opts, 1.0).empty());
  // At a tiny scale the area falls below 1e-9 mm2 and is dropped even with min_area 0.
  EXPECT_TRUE(outline(one, PixelFrame{{0, 0}, 1e-6}, opts, 0).empty());
  // With no smoothing the staircase itself goes to the fitting and encloses more.
  TraceOpts sharp = opts;
  sharp.sigma = 0.01;
  const auto q = outline(one, PixelFrame{{0, 0}, 1.0}, sharp, 0);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_GT(std::abs(area_of(q[0])), 1.2 * a);
}

}  // namespace
