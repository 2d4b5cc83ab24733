#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "strokes/strokes.hpp"

namespace column_test {

using namespace tavelo::strokes;
using tavelo::raster::Mask;

namespace {

void fill_rect(Mask& m, std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1) {
  for (std::size_t y = y0; y < y1; ++y)
    for (std::size_t x = x0; x < x1; ++x) m.set(x, y, true);
}

// Every rung keeps the left-normal side first: the cross product of the column direction
// and the rung (left to right) is negative in y-down coordinates.
void expect_oriented(const ColumnGeom& g, Pt dir) {
  for (const auto& [l, r] : g.rungs) {
    const Pt w = r - l;
    if (w.len() < 1e-9) continue;
    EXPECT_LT(dir.x * w.y - dir.y * w.x, 0.0);
  }
}

TEST(Column, StraightBar) {
  Mask bar(60, 20);
  fill_rect(bar, 5, 6, 55, 14);  // 8 px wide
  const Field f(bar);
  const Stroke s{{}, {}, {{10.5, 10}, {30, 10}, {49.5, 10}}, End::Tip, End::Tip, false};
  for (bool wide : {false, true}) {
    const auto g = column(s, f, PixelFrame{{0, 0}, 1.0}, 1.0, 0.0, wide);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->left.size(), g->right.size());
    ASSERT_EQ(g->rungs.size(), g->left.size());
    EXPECT_NEAR(g->width, 8.0, 0.05);
    EXPECT_NEAR(g->max_width, 8.0, 0.05);
    for (std::size_t i = 0; i < g->rungs.size(); ++i) {
      const auto& [l, r] = g->rungs[i];
      EXPECT_EQ(l, g->left[i]);
      // Square rungs across the bar, left (+y for a column heading +x) first; the blunt
      // ends get caps when wide.
      if (std::abs(r.x - l.x) < 1e-6 && l.x > 10 && l.x < 50) {
        EXPECT_NEAR(l.y, 14.0, 0.05);
        EXPECT_NEAR(r.y, 6.0, 0.05);
      }
    }
    expect_oriented(*g, {1, 0});
    // The tips run on to the bar's ends; a cap across the blunt end only when wide.
    EXPECT_LT(g->left.front().x, 6.5);
    EXPECT_GT(g->left.back().x, 53.5);
    const auto& last = g->rungs.back();
    EXPECT_EQ(std::abs(last.first.y - last.second.y) > 1.0 && std::abs(last.first.x - 55.0) < 0.3, wide);
  }
}

TEST(Column, PointedTipAndNoColumns) {
  // A wedge narrowing to the right ends in a zero-length rung.
  Mask wedge(60, 21);
  for (std::size_t x = 0; x < 50; ++x) {
    const double h = 8.0 * (50.0 - double(x)) / 50.0;
    for (std::size_t y = 0; y < 21; ++y)
      if (std::abs(double(y) + 0.5 - 10.5) <= h) wedge.set(x, y, true);
  }
  const Field f(wedge);
  const Stroke s{{}, {}, {{3.5, 10.5}, {20.5, 10.5}, {30.5, 10.5}}, End::Junction, End::Tip, false};
  const auto g = column(s, f, PixelFrame{}, 1.0, 0.0, true);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->rungs.back().first, g->rungs.back().second);
  EXPECT_GT(g->rungs.back().first.x, 40.0);
  expect_oriented(*g, {1, 0});

  const Field none(Mask(10, 10));
  EXPECT_FALSE(column(Stroke{{}, {}, {{2, 2}, {3, 3}, {4, 2}}, End::Tip, End::Tip, true}, f, PixelFrame{}, 1.0, 0, true));
  EXPECT_FALSE(column(Stroke{{}, {}, {{2, 2}, {8, 2}}, End::Tip, End::Tip, false}, none, PixelFrame{}, 1.0, 0, true));
}

TEST(Column, DotAndClosedRing) {
  Mask dot(9, 9);
  fill_rect(dot, 3, 3, 6, 6);
  const auto d = column(Stroke{{}, {}, {{4.5, 4.5}}, End::Tip, End::Tip, false}, Field(dot), PixelFrame{}, 0.5, 0, false);
  ASSERT_TRUE(d);
  EXPECT_GE(d->rungs.size(), 1u);

  Mask ring(40, 40);
  std::vector<Pt> centre;
  for (std::size_t y = 0; y < 40; ++y)
    for (std::size_t x = 0; x < 40; ++x) {
      const double r = std::hypot(double(x) + 0.5 - 20, double(y) + 0.5 - 20);
      ring.set(x, y, r >= 11 && r <= 16);
    }
  for (int k = 0; k < 80; ++k) centre.push_back({20 + 13.5 * std::cos(k * 0.0785398), 20 + 13.5 * std::sin(k * 0.0785398)});
  const auto g = column(Stroke{{}, {}, centre, End::Tip, End::Tip, true}, Field(ring), PixelFrame{}, 1.0, 0, true);
  ASSERT_TRUE(g);
  EXPECT_NEAR(g->width, 5.0, 0.6);
  // The first rungs repeat at the end, about two pixels' worth.
  // (Their tangents differ slightly: the first rung looks only forwards.)
  const std::size_t n = g->rungs.size();
  EXPECT_LT(Pt::dist(g->rungs[0].first, g->rungs[n - 2].first), 0.3);
  EXPECT_LT(Pt::dist(g->rungs[1].second, g->rungs[n - 1].second), 0.3);
}

TEST(Column, CornerMitresShareTheCutLine) {
  Mask ell(50, 50);
  fill_rect(ell, 5, 5, 45, 13);
  fill_rect(ell, 37, 5, 45, 45);
  const Field f(ell);
  std::vector<Pt> pts;
  for (int x = 9; x <= 41; ++x) pts.push_back({x + 0.5, 9.5});
  for (int y = 10; y <= 41; ++y) pts.push_back({41.5, y + 0.5});
  auto pieces = split_corners(Stroke{{}, {}, pts, End::Tip, End::Tip, false}, f);
  ASSERT_EQ(pieces.size(), 2u);
  const auto a = column(pieces[0], f, PixelFrame{}, 1.0, 0.0, true);
  const auto b = column(pieces[1], f, PixelFrame{}, 1.0, 0.0, true);
  ASSERT_TRUE(a && b);
  const auto ea = a->rungs.back(), sb = b->rungs.front();
  // The same two outline crossings, each column keeping its own left side first.
  EXPECT_NEAR(Pt::dist(ea.first, sb.first) + Pt::dist(ea.second, sb.second), 0.0, 1e-9);
  EXPECT_NEAR(ea.first.x, 37.0, 0.1);
  EXPECT_NEAR(ea.second.x, 45.0, 0.1);
}

}  // namespace

}  // namespace column_test
