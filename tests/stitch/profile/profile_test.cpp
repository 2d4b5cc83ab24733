#include "stitch/profile/profile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tavelo::design::params::AutoSpacing;
using tavelo::design::params::WidthStop;
using tavelo::geom::Pt;
namespace profile = tavelo::stitch::profile;

const AutoSpacing small_text{{{0.8, 0.42}, {1.5, 0.44}, {3.0, 0.48}}, 0.0};

TEST(SpacingFor, ReadsTheTableWithASmoothStep) {
  struct Case {
    AutoSpacing table;
    double width;
    double want;
  };
  const Case cases[] = {
      {small_text, 0.5, 0.42},     // below the first row
      {small_text, 5.0, 0.48},     // beyond the last row
      {small_text, 1.15, 0.43},    // the middle of the first step
      {small_text, 1.5, 0.44},     // on a row
      {small_text, 0.8 + 0.7 * 0.25, 0.42 + 0.02 * 0.15625},  // t = 1/4: t²(3 − 2t) = 5/32
      {AutoSpacing{{}, 0.0}, 3.0, 0.4},
      {AutoSpacing{{}, 0.1}, 3.0, 0.5},
      {AutoSpacing{{{2.0, 0.3}}, 0.0}, 9.0, 0.3},
      {AutoSpacing{small_text.table, 0.05}, 5.0, 0.53},
      {AutoSpacing{small_text.table, -1.0}, 5.0, 0.1},  // never below 0.1
  };
  for (const Case& c : cases) EXPECT_NEAR(profile::spacing_for(c.table, c.width), c.want, 1e-12) << c.width;
}

TEST(WidthAt, EndsAndStraightInterpolation) {
  const std::vector<WidthStop> two{{0.0, 2.0}, {1.0, 4.0}};
  const std::vector<WidthStop> inner{{0.2, 2.0}, {0.6, 5.0}};
  struct Case {
    std::vector<WidthStop> stops;
    bool straight;
    double t;
    double want;
  };
  const Case cases[] = {
      {{}, false, 0.5, 0.0},
      {{{0.3, 1.7}}, false, 0.9, 1.7},
      {two, true, 0.5, 3.0},
      {two, false, 0.5, 3.0},
      {two, true, 0.25, 2.5},
      {two, false, 0.25, 2.0 * (2 * 0.015625 - 3 * 0.0625 + 1) + 4.0 * (3 * 0.0625 - 2 * 0.015625)},
      {inner, false, 0.1, 2.0},   // before the first stop
      {inner, false, 0.9, 5.0},   // after the last
      {inner, true, 0.4, 3.5},
      {two, false, std::nan(""), 2.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(profile::width_at(c.stops, c.straight, c.t), c.want, 1e-12) << c.t;
}

TEST(WidthAt, SmoothProfileIsFlatAtAPeakAndNeverOvershoots) {
  const std::vector<WidthStop> peak{{0.0, 2.0}, {0.5, 4.0}, {1.0, 2.0}};
  EXPECT_DOUBLE_EQ(profile::width_at(peak, false, 0.5), 4.0);
  // Flat at the middle stop: the width falls off with the square of the distance.
  const double e = 1e-3;
  EXPECT_NEAR(profile::width_at(peak, false, 0.5 - e), 4.0, 1e-4);
  EXPECT_NEAR(profile::width_at(peak, false, 0.5 + e), 4.0, 1e-4);
  for (int i = 0; i <= 1000; ++i) {
    const double t = i / 1000.0;
    const double w = profile::width_at(peak, false, t);
    EXPECT_LE(w, 4.0) << t;
    EXPECT_GE(w, 2.0) << t;
  }

  // Rising stops rise everywhere between them, with no dip or bump.
  const std::vector<WidthStop> rising{{0.0, 1.0}, {0.1, 1.2}, {0.5, 5.0}, {0.6, 5.1}, {1.0, 5.2}};
  double before = 0.0;
  for (int i = 0; i <= 2000; ++i) {
    const double w = profile::width_at(rising, false, i / 2000.0);
    EXPECT_GE(w, before - 1e-12) << i;
    before = w;
  }
}

// The interior slopes against scipy's monotone cubic, read from the stored reference.
TEST(WidthAt, InteriorSegmentsMatchAnIndependentMonotoneCubic) {
  std::ifstream in(std::filesystem::path(TAVELO_TEST_DATA_DIR) / "stitch/profile/pchip_interior.txt");
  ASSERT_TRUE(in) << "missing reference values";
  std::vector<WidthStop> stops;
  std::string line;
  std::size_t samples = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    if (line.rfind("stops", 0) == 0) {
      std::string tag;
      words >> tag;
      std::vector<double> widths;
      for (double w = 0.0; words >> w;) widths.push_back(w);
      ASSERT_GE(widths.size(), 4u);
      stops.clear();
      for (std::size_t i = 0; i < widths.size(); ++i) {
        stops.push_back({static_cast<double>(i) / static_cast<double>(widths.size() - 1), widths[i]});
      }
      continue;
    }
    double t = 0.0;
    double want = 0.0;
    ASSERT_TRUE(words >> t >> want) << line;
    EXPECT_NEAR(profile::width_at(stops, false, t), want, 1e-9) << "t " << t << " stops " << stops.size();
    ++samples;
  }
  EXPECT_GT(samples, 100u);
}

// Straight rails along x, `count` rungs `step` apart, `width` wide.
std::pair<std::vector<Pt>, std::vector<Pt>> ladder(std::size_t count, double step, double width) {
  std::vector<Pt> l;
  std::vector<Pt> r;
  for (std::size_t i = 0; i < count; ++i) {
    l.push_back({static_cast<double>(i) * step, 0.0});
    r.push_back({static_cast<double>(i) * step, width});
  }
  return {l, r};
}

std::vector<double> xs(const std::vector<Pt>& pts) {
  std::vector<double> out;
  for (const Pt& p : pts) out.push_back(p.x);
  return out;
}

TEST(Respace, KeepsARungEveryHalfSpacing) {
  const auto [l, r] = ladder(201, 0.02, 3.0);  // 4 mm sampled every 0.02 mm
  const auto out = profile::respace(l, r, [](double) { return 0.4; });
  ASSERT_EQ(out.left.size(), out.right.size());
  ASSERT_EQ(out.left.size(), 21u);
  for (std::size_t i = 0; i < out.left.size(); ++i) {
    EXPECT_NEAR(out.left[i].x, 0.2 * static_cast<double>(i), 1e-9) << i;
    EXPECT_EQ(out.left[i].x, out.right[i].x);
  }
  EXPECT_EQ(out.left.front(), l.front());
  EXPECT_EQ(out.left.back(), l.back());
}

TEST(Respace, TheLastRungNeverLeavesASliver) {
  struct Case {
    std::size_t count;            // rungs 0.02 apart
    std::vector<double> want_x;
  };
  const Case cases[] = {
      // 1.04 mm: 0.04 after the rung at 1.0 is under half of 0.2, so the end replaces it.
      {53, {0.0, 0.2, 0.4, 0.6, 0.8, 1.04}},
      // 1.12 mm: 0.12 is at least half, so the end is added.
      {57, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.12}},
      // Only the first and the last rung: nothing to replace.
      {3, {0.0, 0.04}},
  };
  for (const Case& c : cases) {
    const auto [l, r] = ladder(c.count, 0.02, 2.0);
    const auto got = xs(profile::respace(l, r, [](double) { return 0.4; }).left);
    ASSERT_EQ(got.size(), c.want_x.size()) << c.count;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want_x[i], 1e-9) << c.count << " " << i;
  }
}

TEST(Respace, SpacingFollowsTheWidthAndShortInputIsCopied) {
  // A taper from 1 mm to 7 mm: the rung gap follows half the spacing of each width.
  std::vector<Pt> l;
  std::vector<Pt> r;
  for (int i = 0; i <= 1000; ++i) {
    const double x = i * 0.02;
    const double w = 1.0 + 6.0 * x / 20.0;
    l.push_back({x, 0.0});
    r.push_back({x, w});
  }
  const auto f = [](double w) { return w < 4.0 ? 0.3 : 0.6; };
  const auto out = profile::respace(l, r, f);
  for (std::size_t i = 1; i + 1 < out.left.size(); ++i) {
    const double gap = out.left[i].x - out.left[i - 1].x;
    const double w = Pt::dist(out.left[i], out.right[i]);
    EXPECT_NEAR(gap, f(w) / 2.0, 0.021) << i;
  }

  const std::vector<Pt> two{{0, 0}, {1, 0}};
  const std::vector<Pt> three{{0, 1}, {1, 1}, {2, 1}};
  const auto copied = profile::respace(two, three, f);
  EXPECT_EQ(copied.left, two);
  EXPECT_EQ(copied.right, (std::vector<Pt>{{0, 1}, {1, 1}}));
  EXPECT_TRUE(profile::respace({}, three, f).left.empty());
}

}  // namespace
