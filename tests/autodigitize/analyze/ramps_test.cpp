#include "autodigitize/analyze/ramps.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tavelo;
using namespace tavelo::autodigitize;
using tavelo::color::Oklab;
using tavelo::autodigitize::Mat3;
using tavelo::autodigitize::Vec3;

namespace {

// The dominant eigenvector of a symmetric 3 x 3 matrix in closed form: the largest root of
// the characteristic polynomial by the trigonometric formula, then the cross product of
// two rows of (A - lambda I).
Vec3 closed_form_axis(const Mat3& a) {
  const double p1 = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
  const double q = (a[0][0] + a[1][1] + a[2][2]) / 3.0;
  const double p2 = (a[0][0] - q) * (a[0][0] - q) + (a[1][1] - q) * (a[1][1] - q) + (a[2][2] - q) * (a[2][2] - q) + 2 * p1;
  const double p = std::sqrt(p2 / 6.0);
  Mat3 b{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) b[i][j] = (a[i][j] - (i == j ? q : 0.0)) / p;
  const double det_b = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) - b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                       b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
  const double r = std::clamp(det_b / 2.0, -1.0, 1.0);
  const double lambda = q + 2.0 * p * std::cos(std::acos(r) / 3.0);
  Mat3 m = a;
  for (std::size_t i = 0; i < 3; ++i) m[i][i] -= lambda;
  // The largest cross product of two rows is the most accurate null vector.
  Vec3 best{};
  double best_len = -1.0;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = i + 1; j < 3; ++j) {
      const Vec3 c{m[i][1] * m[j][2] - m[i][2] * m[j][1], m[i][2] * m[j][0] - m[i][0] * m[j][2],
                   m[i][0] * m[j][1] - m[i][1] * m[j][0]};
      const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      if (len > best_len) {
        best_len = len;
        best = {c[0] / len, c[1] / len, c[2] / len};
      }
    }
  return best;
}

TEST(PrincipalAxis, AgreesWithTheClosedFormEigenvector) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  int checked = 0;
  for (std::size_t round = 0; round < 200; ++round) {
    // A = R diag(l1, l2, l3) R^T with a clear gap between the largest two eigenvalues.
    const double l1 = 1.0 + std::fabs(u(rng)), l2 = l1 * (0.1 + 0.3 * std::fabs(u(rng))), l3 = l2 * std::fabs(u(rng));
    Vec3 e1{u(rng), u(rng), u(rng)};
    const double n1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    for (double& x : e1) x /= n1;
    Vec3 t{u(rng), u(rng), u(rng)};
    const double d = t[0] * e1[0] + t[1] * e1[1] + t[2] * e1[2];
    Vec3 e2{t[0] - d * e1[0], t[1] - d * e1[1], t[2] - d * e1[2]};
    const double n2 = std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
    for (double& x : e2) x /= n2;
    const Vec3 e3{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    // The start vector must not be nearly orthogonal to the axis.
    if (std::fabs(e1[0] + e1[1] + e1[2]) < 0.3) continue;
    Mat3 a{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) a[i][j] = l1 * e1[i] * e1[j] + l2 * e2[i] * e2[j] + l3 * e3[i] * e3[j];
    const auto v = tavelo::autodigitize::principal_axis(a);
    ASSERT_TRUE(v);
    Vec3 want = closed_form_axis(a);
    // The iteration keeps the side of the start vector (1, 1, 1).
    if (want[0] + want[1] + want[2] < 0)
      for (double& x : want) x = -x;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR((*v)[i], want[i], 1e-9) << round;
    ++checked;
  }
  EXPECT_GT(checked, 100);
  EXPECT_FALSE(tavelo::autodigitize::principal_axis(Mat3{}));
}

// The plane t = a + gx x + gy y through the normal equations, by Gaussian elimination.
std::array<double, 3> normal_equations(const std::vector<std::uint32_t>& px, const std::vector<double>& t, std::size_t w) {
  double m[3][4] = {};
  for (std::size_t k = 0; k < px.size(); ++k) {
    const double row[3] = {1.0, static_cast<double>(px[k] % w), static_cast<double>(px[k] / w)};
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) m[i][j] += row[i] * row[j];
      m[i][3] += row[i] * t[k];
    }
  }
  for (std::size_t c = 0; c < 3; ++c) {
    std::size_t piv = c;
    for (std::size_t r = c + 1; r < 3; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[piv][c])) piv = r;
    for (std::size_t j = 0; j < 4; ++j) std::swap(m[c][j], m[piv][j]);
    for (std::size_t r = 0; r < 3; ++r) {
      if (r == c) continue;
      const double f = m[r][c] / m[c][c];
      for (std::size_t j = 0; j < 4; ++j) m[r][j] -= f * m[c][j];
    }
  }
  return {m[0][3] / m[0][0], m[1][3] / m[1][1], m[2][3] / m[2][2]};
}

TEST(PlaneGradient, AgreesWithTheNormalEquations) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::bernoulli_distribution keep(0.3);
  const std::size_t w = 40;
  for (std::size_t round = 0; round < 50; ++round) {
    std::vector<std::uint32_t> px;
    std::vector<double> t;
    const double gx = u(rng), gy = u(rng), a = u(rng);
    for (std::uint32_t i = 0; i < w * 30; ++i)
      if (keep(rng)) {
        px.push_back(i);
        t.push_back(a + gx * static_cast<double>(i % w) + gy * static_cast<double>(i / w) + 0.2 * u(rng));
      }
    const auto g = tavelo::autodigitize::plane_gradient(px, t, w);
    ASSERT_TRUE(g);
    const auto want = normal_equations(px, t, w);
    EXPECT_NEAR((*g)[0], want[1], 1e-9);
    EXPECT_NEAR((*g)[1], want[2], 1e-9);
  }
  // Pixels on one row (or one column) fix no plane.
  std::vector<std::uint32_t> row;
  std::vector<double> t;
  for (std::uint32_t x = 0; x < 30; ++x) {
    row.push_back(5 * 40 + x);
    t.push_back(x);
  }
  EXPECT_FALSE(tavelo::autodigitize::plane_gradient(row, t, 40));
}

// A part `w` x `h` pixels at the grid's top-left corner whose grey runs from `lo` at the
// left to `hi` at the right (Oklab lightness).
struct Part {
  std::vector<std::uint32_t> pixels;
  std::vector<Oklab> colours;
};
constexpr std::size_t kGrid = 64;
Part grey_part(std::size_t w, std::size_t h, float lo, float hi) {
  Part p{{}, std::vector<Oklab>(kGrid * kGrid, Oklab{0.5f, 0.0f, 0.0f})};
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t i = y * kGrid + x;
      p.pixels.push_back(static_cast<std::uint32_t>(i));
      const float f = w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0.0f;
      p.colours[i] = {lo + (hi - lo) * f, 0.0f, 0.0f};
    }
  return p;
}

TEST(ColourSpan, EndsAndDirection) {
  const Part p = grey_part(20, 10, 0.3f, 0.8f);
  const auto s = tavelo::autodigitize::colour_span(p.pixels, p.colours, kGrid);
  ASSERT_TRUE(s);
  EXPECT_LT(s->rgb_a.r, s->rgb_b.r);  // dark end first: the start vector leans to lightness
  EXPECT_EQ(s->rgb_a.r, s->rgb_a.g);
  EXPECT_NEAR(s->dir[0], 1.0, 1e-9);
  EXPECT_NEAR(s->dir[1], 0.0, 1e-9);
  // The same ramp running from light on the left: still dark first, pointing left.
  const Part q = grey_part(20, 10, 0.8f, 0.3f);
  const auto r = tavelo::autodigitize::colour_span(q.pixels, q.colours, kGrid);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->rgb_a, s->rgb_a);
  EXPECT_NEAR(r->dir[0], -1.0, 1e-9);
}

TEST(ColourSpan, NoRampWithoutAClearGradient) {
  struct Case {
    std::string name;
    Part part;
    bool want;
  };
  const std::vector<Case> cases = {
      {"49 pixels", grey_part(7, 7, 0.3f, 0.8f), false},
      {"50 pixels", grey_part(10, 5, 0.3f, 0.8f), true},
      {"one flat colour", grey_part(20, 10, 0.5f, 0.5f), false},
      {"spread under 6 units", grey_part(20, 10, 0.5f, 0.52f), false},
      {"one row", grey_part(60, 1, 0.3f, 0.8f), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tavelo::autodigitize::colour_span(c.part.pixels, c.part.colours, kGrid).has_value(), c.want) << c.name;
}

Region region_of(const Part& p, ColourIndex colour, RegionKind kind, double width) {
  Region r;
  r.pixels = p.pixels;
  r.colour = colour;
  r.kind = kind;
  r.auto_kind = kind;
  r.width = width;
  r.arms = kind == RegionKind::Satin;
  return r;
}

TEST(AddRamps, SelectionThreadsAndKinds) {
  using design::Thread;
  const Part p = grey_part(20, 10, 0.3f, 0.8f);
  const std::vector<std::vector<ColourIndex>> groups = {{1, 0}};
  const std::vector<Thread> colour_threads = {Thread::make("c0", {60, 60, 60}), Thread::make("c1", {200, 200, 200})};
  const std::vector<Thread> chart = {Thread::make("Dark", {50, 50, 50}), Thread::make("Light", {210, 210, 210}),
                                     Thread::make("Red", {220, 0, 0})};
  const std::vector<Thread> one_grey = {Thread::make("Grey", {128, 128, 128}), Thread::make("Red", {220, 0, 0})};
  auto run = [&](std::vector<Region> regions, bool photo, std::span<const std::vector<ColourIndex>> g,
                 std::span<const Thread> list) {
    tavelo::autodigitize::add_ramps(regions, {g, p.colours, kGrid, photo, colour_threads, list, {}});
    return regions;
  };
  {
    // Logo: only the first colour of a group is examined; threads from the list.
    const auto out = run({region_of(p, 1, RegionKind::Fill, 5.0), region_of(p, 0, RegionKind::Fill, 5.0)}, false, groups, chart);
    ASSERT_TRUE(out[0].ramp);
    EXPECT_EQ(out[0].ramp->thread_a.name, "Dark");
    EXPECT_EQ(out[0].ramp->thread_b.name, "Light");
    EXPECT_FALSE(out[1].ramp);
  }
  EXPECT_FALSE(run({region_of(p, 1, RegionKind::Fill, 5.0)}, false, {}, chart)[0].ramp);  // no groups
  EXPECT_FALSE(run({region_of(p, 1, RegionKind::Fill, 5.0)}, false, groups, one_grey)[0].ramp);  // one thread both ends
  {
    // Photo: every part, threads of the found colours only.
    const auto out = run({region_of(p, 0, RegionKind::Fill, 5.0)}, true, {}, chart);
    ASSERT_TRUE(out[0].ramp);
    EXPECT_EQ(out[0].ramp->thread_a.name, "c0");
    EXPECT_EQ(out[0].ramp->thread_b.name, "c1");
  }
  {
    // No thread list: the ends are named after the machine charts and keep their colours.
    const auto out = run({region_of(p, 1, RegionKind::Fill, 5.0)}, false, groups, {});
    ASSERT_TRUE(out[0].ramp);
    EXPECT_EQ(out[0].ramp->thread_a.rgb, out[0].ramp->rgb_a);
    EXPECT_TRUE(out[0].ramp->thread_a.code.empty());
  }
  {
    const auto out = run({region_of(p, 1, RegionKind::Satin, 3.0), region_of(p, 1, RegionKind::Satin, 1.5)}, false,
                         groups, chart);
    ASSERT_TRUE(out[0].ramp && out[1].ramp);
    EXPECT_EQ(out[0].kind, RegionKind::Fill);
    EXPECT_EQ(out[0].auto_kind, RegionKind::Fill);
    EXPECT_FALSE(out[0].arms);
    EXPECT_EQ(out[1].kind, RegionKind::Satin);
    EXPECT_TRUE(out[1].arms);
  }
}


TEST(AddRamps, EndsAndThreadsStayWithinTheArtsColours) {
  // A khaki ramp whose bottom row is the dark green of a neighbouring outline, blended in:
  // measured alone its dark end lies far darker than any colour of the art, and the chart's
  // nearest thread to it is a dark green. Within the art, both ends and both threads lie
  // within the palette's tolerance of the found khakis.
  using design::Thread;
  const Rgb light{195, 176, 128}, dark{150, 135, 90}, green{20, 50, 25};
  Part p{{}, std::vector<Oklab>(kGrid * kGrid, Oklab{0.5f, 0.0f, 0.0f})};
  for (std::size_t y = 0; y < 12; ++y)
    for (std::size_t x = 0; x < 24; ++x) {
      const std::size_t i = y * kGrid + x;
      p.pixels.push_back(static_cast<std::uint32_t>(i));
      const double f = static_cast<double>(x) / 23.0;
      const Rgb c = y >= 10 ? green
                            : Rgb{static_cast<std::uint8_t>(std::lround(dark.r + (light.r - dark.r) * f)),
                                  static_cast<std::uint8_t>(std::lround(dark.g + (light.g - dark.g) * f)),
                                  static_cast<std::uint8_t>(std::lround(dark.b + (light.b - dark.b) * f))};
      p.colours[i] = color::oklab(c);
    }
  const std::vector<std::vector<ColourIndex>> groups = {{0, 1}};
  const std::vector<color::Swatch> found = {{100, color::oklab(dark)}, {100, color::oklab(light)}};
  const std::vector<Thread> found_threads = {Thread::make("Khaki", dark), Thread::make("Sand", light)};
  const std::vector<Thread> chart = {Thread::make("Forest", {25, 60, 30}), Thread::make("Sand", light)};
  const auto de = [](Rgb a, Rgb b) { return color::ciede2000(color::cielab(a), color::cielab(b)); };
  const auto nearest = [&](Rgb c) { return std::fmin(de(c, dark), de(c, light)); };
  for (const bool photo : {false, true}) {
    SCOPED_TRACE(photo ? "photo" : "logo");
    const double tolerance = photo ? 3.0 : 7.0;
    auto run = [&](std::span<const color::Swatch> swatches) {
      std::vector<Region> regions{region_of(p, 0, RegionKind::Fill, 5.0)};
      tavelo::autodigitize::add_ramps(regions, {groups, p.colours, kGrid, photo, found_threads, chart, swatches});
      return regions[0].ramp;
    };
    const auto measured = run({});
    ASSERT_TRUE(measured);
    EXPECT_GT(nearest(measured->rgb_a), tolerance) << "the fixture must show the fault";
    const auto ramp = run(found);
    ASSERT_TRUE(ramp);
    for (const Rgb end : {ramp->rgb_a, ramp->rgb_b}) EXPECT_LE(nearest(end), tolerance + 0.05);
    for (const Thread& t : {ramp->thread_a, ramp->thread_b}) {
      EXPECT_NE(t.name, "Forest");
      EXPECT_LE(nearest(t.rgb), tolerance + 0.05) << t.name;
      // A photo keeps to the threads of its found colours.
      if (photo) {
        EXPECT_NE(std::find(found_threads.begin(), found_threads.end(), t), found_threads.end()) << t.name;
      }
    }
  }
}

}  // namespace
