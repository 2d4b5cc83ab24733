/*
 * Checks the steps that reduce many colours to a few: kmeans picks and refines centres, swatches
 * counts the points at each centre, and merge_similar and merge_to shrink the resulting list.
 * Inputs are small enough to work out by hand, except one clustering run that is compared with a
 * brute-force count. Order matters throughout, because results are read by index and ties go to
 * the earlier entry.
 */
#include "color/reduce.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "color/color.hpp"

namespace tavelo::color {
namespace {

Oklab ok(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return oklab(Rgb{r, g, b}); }

// Ten distinct greys with lightness 0.0 to 0.9, so a centre that equals a point identifies exactly
// one of them.
std::vector<Oklab> ten_points() {
  std::vector<Oklab> p;
  for (std::uint8_t i = 0; i < 10; ++i) p.push_back(Oklab{0.1f * static_cast<float>(i), 0.0f, 0.0f});
  return p;
}

TEST(Kmeans, EmptyInputsGiveNoCentres) {
  EXPECT_TRUE(kmeans({}, 4, 10).empty());
  const auto pts = ten_points();
  EXPECT_TRUE(kmeans(pts, 0, 10).empty());
}

TEST(Kmeans, FirstCentreAndSeedsWithoutIterations) {
  const auto pts = ten_points();
  const auto seeds = kmeans(pts, 1, 0);
  ASSERT_EQ(seeds.size(), 1u);
  EXPECT_EQ(seeds[0], pts[1]);  // integer part of 10 x 0.17545975040345752
  // With no refinement every centre is one of the points, in the order they were picked.
  const auto three = kmeans(pts, 3, 0);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0], pts[1]);
  // Exact lookup works because no mean has been taken yet; after a refinement step a centre need
  // not equal a point.
  for (const Oklab& c : three) EXPECT_NE(std::find(pts.begin(), pts.end(), c), pts.end());
}

TEST(Kmeans, FewerDistinctColoursThanK) {
  std::vector<Oklab> pts;
  // Odd indices are red and even ones blue, 25 of each, so asking for 8 centres can yield no more
  // than two distinct ones.
  for (int i = 0; i < 50; ++i) pts.push_back(i % 2 ? ok(255, 0, 0) : ok(0, 0, 255));
  const auto c = kmeans(pts, 8, 30);
  EXPECT_EQ(c.size(), 2u);
}

TEST(Kmeans, DeterministicAndLabelsEveryPointByItsNearestCentre) {
  // Four known colours with small jitter: the clustering recovers four centres and every
  // point is counted at its nearest one.
  const Rgb known[] = {{230, 30, 30}, {30, 30, 230}, {250, 250, 250}, {20, 150, 40}};
  std::vector<Oklab> pts;
  for (int i = 0; i < 4000; ++i) {
    const Rgb c = known[i % 4];
    const auto j = static_cast<std::uint8_t>(i % 7);
    // Red is lowered when above 128 and blue raised when below it, so the jitter of 0 to 6 cannot
    // wrap a byte: 250 becomes at least 244 and 40 at most 46.
    pts.push_back(ok(static_cast<std::uint8_t>(c.r - (c.r > 128 ? j : 0)), c.g, static_cast<std::uint8_t>(c.b + (c.b < 128 ? j : 0))));
  }
  const auto a = kmeans(pts, 4, 30);
  const auto b = kmeans(pts, 4, 30);
  EXPECT_EQ(a, b);
  ASSERT_EQ(a.size(), 4u);
  for (const Rgb& c : known) {
    bool near = false;
    // Any centre may match, since the order of the centres is not part of what is checked here.
    for (const Oklab& centre : a) near = near || delta_e(oklab_to_rgb(centre), c) < 2.0;
    EXPECT_TRUE(near) << int{c.r} << "," << int{c.g} << "," << int{c.b};
  }
  const auto s = swatches(pts, a);
  std::uint64_t total = 0;
  for (const Swatch& w : s) total += w.count;
  EXPECT_EQ(total, pts.size());
  // Brute force: each point's nearest centre by squared distance, first of equals.
  std::vector<std::uint64_t> counts(a.size());
  for (const Oklab& p : pts) {
    std::size_t best = 0;
    float bd = 0.0f;
    for (std::size_t c = 0; c < a.size(); ++c) {
      const float dl = p.l - a[c].l, da = p.a - a[c].a, db = p.b - a[c].b;
      const float d = dl * dl + da * da + db * db;
      // The first centre is taken unconditionally, so bd needs no large starting value. The strict
      // comparison keeps the earlier centre on a tie, as nearest does.
      if (c == 0 || d < bd) {
        best = c;
        bd = d;
      }
    }
    ++counts[best];
  }
  for (std::size_t c = 0; c < a.size(); ++c) EXPECT_EQ(s[c].count, counts[c]);
}

TEST(Swatches, UnchosenCentreCountsZero) {
  const std::vector<Oklab> pts{ok(255, 0, 0), ok(250, 0, 0)};
  const std::vector<Oklab> centres{ok(255, 0, 0), ok(0, 0, 255)};
  // Both reds go to centre 0. Centre 1 still gets an entry, so swatch and centre indices stay
  // aligned.
  const auto s = swatches(pts, centres);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].count, 2u);
  EXPECT_EQ(s[1].count, 0u);
  EXPECT_EQ(s[1].lab, centres[1]);
}

TEST(MergeSimilar, RarityBoundIsStrict) {
  struct Case {
    std::uint64_t rare;
    std::size_t left;
  };
  // The counts add up to 10000, so the bound is 0.0015 x 10000 = 15: a count of 14 is below it and
  // merges, 15 is not. Red and blue are far more than 7 apart, so closeness plays no part.
  for (const Case c : {Case{14, 1}, Case{15, 2}}) {
    std::vector<Swatch> list{{10000 - c.rare, ok(255, 0, 0)}, {c.rare, ok(0, 0, 255)}};
    EXPECT_EQ(merge_similar(list, 7.0, 0.0015).size(), c.left) << c.rare;
  }
}

TEST(MergeSimilar, DropsZeroCountsAndMergesCloseColours) {
  std::vector<Swatch> list{{0, ok(0, 255, 0)}, {100, ok(255, 0, 0)}, {50, ok(250, 2, 2)}, {80, ok(0, 0, 255)}};
  // No count is below a rarity bound of 0.0, so closeness alone merges here: 100 and 50 become
  // 150, and blue stays apart with 80.
  const auto out = merge_similar(list, 7.0, 0.0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].count, 150u);
  EXPECT_EQ(out[1].count, 80u);
  std::vector<Swatch> single{{0, ok(1, 2, 3)}, {5, ok(9, 9, 9)}};
  const auto one = merge_similar(single, 7.0, 0.5);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], single[1]);
}

TEST(MergeTo, WeightedMeanAtTheLargerPosition) {
  std::vector<Swatch> list{{10, Oklab{0.4f, 0.0f, 0.0f}}, {30, Oklab{0.8f, 0.0f, 0.0f}}};
  // The mean is weighted by count: (10 x 0.4 + 30 x 0.8) / 40 = 0.7.
  const auto out = merge_to(list, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].count, 40u);
  EXPECT_NEAR(out[0].lab.l, 0.7f, 1e-6f);
  // Equal counts: the first of the pair stays.
  std::vector<Swatch> tie{{7, ok(255, 0, 0)}, {9, ok(0, 255, 0)}, {7, ok(250, 5, 5)}};
  const auto t = merge_to(tie, 2);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].count, 14u);
  EXPECT_EQ(t[1].count, 9u);
}

TEST(MergeTo, TargetsAndZeroCounts) {
  std::vector<Swatch> list{{0, ok(255, 0, 0)}, {0, ok(0, 255, 0)}, {3, ok(0, 0, 255)}};
  // A target of 0 acts as 1: a list that has entries is never merged away to nothing.
  EXPECT_EQ(merge_to(list, 0).size(), 1u);
  EXPECT_EQ(merge_to(list, 1).size(), 1u);
  // A target at or above the size returns the list untouched, zero counts included, whereas
  // merge_similar drops those.
  EXPECT_EQ(merge_to(list, 3), list);
  EXPECT_EQ(merge_to(list, 10), list);
  // Two zero counts merge without dividing by zero.
  std::vector<Swatch> zeros{{0, ok(255, 0, 0)}, {0, ok(250, 0, 0)}};
  const auto z = merge_to(zeros, 1);
  ASSERT_EQ(z.size(), 1u);
  // With a total weight of zero there is no mean, so the merged colour is the default one and not
  // either input's.
  EXPECT_EQ(z[0].lab, Oklab{});
}

}  // namespace
}  // namespace tavelo::color
