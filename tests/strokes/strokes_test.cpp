#include "strokes/strokes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace strokes_test {

using namespace tavelo::strokes;
using tavelo::raster::Mask;

namespace {

void fill_rect(Mask& m, std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1) {
  for (std::size_t y = y0; y < y1; ++y)
    for (std::size_t x = x0; x < x1; ++x) m.set(x, y, true);
}

std::vector<Stroke> strokes_of(const Mask& m, bool wide = false) {
  const Field f(m);
  return strokes(skeleton(m, f, wide), f, wide);
}

TEST(SmoothResample, Table) {
  EXPECT_TRUE(smooth_resample({}, false, 1.5).empty());
  const std::vector<Pt> two{{0, 0}, {3, 1}};
  EXPECT_EQ(smooth_resample(two, false, 1.5), two);
  std::vector<Pt> line;
  for (int i = 0; i <= 10; ++i) line.push_back({double(i), 0});
  EXPECT_EQ(smooth_resample(line, false, 1.5),
            (std::vector<Pt>{{0, 0}, {1.5, 0}, {3, 0}, {4.5, 0}, {6, 0}, {7.5, 0}, {9, 0}, {10, 0}}));
  // The end lies on the last sample: it is not appended again.
  line.resize(10);
  EXPECT_EQ(smooth_resample(line, false, 1.5).back(), (Pt{9, 0}));
  // Ends of an open list never move, whatever the smoothing does inside.
  const std::vector<Pt> zig{{0, 0}, {1, 2}, {2, -1}, {3, 3}, {4, 0}, {5, 1}};
  const auto z = smooth_resample(zig, false, 0.7);
  EXPECT_EQ(z.front(), zig.front());
  EXPECT_EQ(z.back(), zig.back());
  // A closed ring: evenly spaced, not ending on a copy of its start.
  std::vector<Pt> ring;
  for (int k = 0; k < 40; ++k) ring.push_back({10 * std::cos(k * std::numbers::pi / 20), 10 * std::sin(k * std::numbers::pi / 20)});
  const auto r = smooth_resample(ring, true, 1.5);
  ASSERT_GT(r.size(), 30u);
  EXPECT_GE(Pt::dist(r.back(), r.front()), 0.75);
  for (std::size_t i = 1; i < r.size(); ++i) EXPECT_NEAR(Pt::dist(r[i], r[i - 1]), 1.5, 0.05);
  // A spacing that is not positive does not hang.
  EXPECT_EQ(smooth_resample(line, false, 0.0).size(), 2u);
}

TEST(Centreline, MapsToMillimetres) {
  Stroke s{{}, {}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, End::Tip, End::Tip, false};
  const auto c = centreline(s, PixelFrame{{10, 20}, 0.5});
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c.front(), (Pt{10, 20}));
  EXPECT_EQ(c[1], (Pt{10.75, 20}));
  EXPECT_EQ(c.back(), (Pt{11.5, 20}));
}

TEST(Strokes, BarPlusTeeDotAndRing) {
  Mask bar(40, 9);
  fill_rect(bar, 2, 3, 38, 6);
  auto s = strokes_of(bar);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].start, End::Tip);
  EXPECT_EQ(s[0].end, End::Tip);
  EXPECT_FALSE(s[0].closed);

  Mask plus(41, 41);
  fill_rect(plus, 2, 19, 39, 22);
  fill_rect(plus, 19, 2, 22, 39);
  s = strokes_of(plus);
  ASSERT_EQ(s.size(), 2u);
  for (const Stroke& st : s) EXPECT_TRUE(st.through());

  Mask tee(41, 30);
  fill_rect(tee, 2, 2, 39, 5);
  fill_rect(tee, 19, 2, 22, 28);
  s = strokes_of(tee);
  ASSERT_EQ(s.size(), 2u);
  std::size_t tees = 0;
  for (const Stroke& st : s) tees += std::size_t{st.start == End::Tee} + std::size_t{st.end == End::Tee};
  EXPECT_EQ(tees, 1u);

  Mask dot(5, 5);
  dot.set(2, 2, true);
  s = strokes_of(dot);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].pts, (std::vector<Pt>{{2.5, 2.5}}));

  Mask ring(40, 40);
  for (std::size_t y = 0; y < 40; ++y)
    for (std::size_t x = 0; x < 40; ++x) {
      const double d = std::hypot(double(x) - 19.5, double(y) - 19.5);
      ring.set(x, y, d >= 12 && d <= 15);
    }
  s = strokes_of(ring);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(s[0].closed);
  EXPECT_TRUE(strokes(Skeleton{}, Field(Mask(2, 2)), false).empty());
}

// Draws a thick segment: every pixel whose centre lies within r of the segment a-b.
void segment(Mask& m, Pt a, Pt b, double r) {
  for (std::size_t y = 0; y < m.height; ++y)
    for (std::size_t x = 0; x < m.width; ++x) {
      const Pt p{double(x) + 0.5, double(y) + 0.5};
      const Pt ab = b - a;
      const double t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0, 1.0);
      if (Pt::dist(p, a + ab * t) <= r) m.set(x, y, true);
    }
}

TEST(Strokes, YRingWithBarAndWide) {
  // Three arms 120 degrees apart: nothing links, every stroke ends in a Junction.
  Mask y(81, 81);
  const Pt c{40.5, 40.5};
  for (int k = 0; k < 3; ++k) {
    const double a = -std::numbers::pi / 2 + k * 2 * std::numbers::pi / 3;
    segment(y, c, c + Pt{std::cos(a), std::sin(a)} * 35, 1.6);
  }
  auto s = strokes_of(y);
  ASSERT_EQ(s.size(), 3u);
  for (const Stroke& st : s) {
    EXPECT_FALSE(st.through());
    EXPECT_EQ((st.start == End::Junction) + (st.end == End::Junction), 1);
  }

  // A ring crossed by a bar: the ring's arcs link at both junctions and come out of the
  // second pass as one closed stroke; the bar pieces end at Tees.
  Mask rb(61, 61);
  for (std::size_t yy = 0; yy < 61; ++yy)
    for (std::size_t x = 0; x < 61; ++x) {
      const double d = std::hypot(double(x) + 0.5 - 30.5, double(yy) + 0.5 - 30.5);
      if (d >= 18 && d <= 21) rb.set(x, yy, true);
    }
  segment(rb, {1, 30.5}, {60, 30.5}, 1.6);
  s = strokes_of(rb);
  std::size_t closed = 0, tees = 0;
  for (const Stroke& st : s) {
    closed += st.closed;
    tees += std::size_t{st.start == End::Tee} + std::size_t{st.end == End::Tee};
  }
  EXPECT_EQ(closed, 1u);
  EXPECT_GE(tees, 2u);

  // Without wide no point moves off a pixel centre.
  for (const Stroke& st : strokes_of(rb, false))
    for (Pt p : st.pts) {
      EXPECT_EQ(p.x - std::floor(p.x), 0.5);
      EXPECT_EQ(p.y - std::floor(p.y), 0.5);
    }
}

// A field of an empty mask has half width 0 everywhere: the corner window is 3 px.
const Field& flat_field() {
  static const Field f{Mask(1, 1)};
  return f;
}

std::vector<Pt> polyline(const std::vector<Pt>& corners, bool closed) {
  std::vector<Pt> out;
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
    const Pt a = corners[i], b = corners[(i + 1) % n];
    const int k = int(std::lround(Pt::dist(a, b)));
    for (int j = 0; j < k; ++j) out.push_back(a + (b - a) * (double(j) / k));
  }
  if (!closed) out.push_back(corners.back());
  return out;
}

TEST(SplitCorners, Table) {
  const Stroke four{{}, {}, {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, End::Tip, End::Tip, false};
  EXPECT_EQ(split_corners(four, flat_field()), std::vector<Stroke>{four});

  Stroke ell{{}, {}, polyline({{0, 0}, {20, 0}, {20, 20}}, false), End::Tip, End::Tee, false};
  auto pieces = split_corners(ell, flat_field());
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].start, End::Tip);
  EXPECT_EQ(pieces[0].end, End::Corner);
  EXPECT_EQ(pieces[1].start, End::Corner);
  EXPECT_EQ(pieces[1].end, End::Tee);
  EXPECT_EQ(pieces[0].pts.back(), (Pt{20, 0}));
  ASSERT_TRUE(pieces[0].end_cut && pieces[1].start_cut);
  EXPECT_EQ(*pieces[0].end_cut, *pieces[1].start_cut);
  EXPECT_NEAR(pieces[0].end_cut->x, -std::sqrt(0.5), 1e-9);  // bisects the elbow
  EXPECT_NEAR(pieces[0].end_cut->y, std::sqrt(0.5), 1e-9);
  EXPECT_FALSE(pieces[0].start_cut);

  // A turn closer to an open end than the window is not seen.
  Stroke hook{{}, {}, polyline({{0, 0}, {20, 0}, {20, 1}}, false), End::Tip, End::Tip, false};
  EXPECT_EQ(split_corners(hook, flat_field()).size(), 1u);

  Stroke square{{}, {}, polyline({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true), End::Tip, End::Tip, true};
  pieces = split_corners(square, flat_field());
  ASSERT_EQ(pieces.size(), 4u);
  for (const Stroke& p : pieces) {
    EXPECT_FALSE(p.closed);
    EXPECT_EQ(p.start, End::Corner);
    EXPECT_EQ(p.end, End::Corner);
    EXPECT_EQ(p.pts.size(), 21u);
  }

  std::vector<Pt> circle;
  for (int k = 0; k < 60; ++k) circle.push_back({20 * std::cos(k * std::numbers::pi / 30), 20 * std::sin(k * std::numbers::pi / 30)});
  circle[10] = circle[10] * 1.01;  // a slight bump makes every other point straighter
  Stroke round{{}, {}, circle, End::Tip, End::Tip, true};
  pieces = split_corners(round, flat_field());
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0].closed);
  EXPECT_EQ(pieces[0].pts.size(), circle.size());
}

}  // namespace

}  // namespace strokes_test
