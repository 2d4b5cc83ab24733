#include "autodigitize/analyze/gradients.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tavelo::autodigitize;
using tavelo::color::Oklab;
using tavelo::raster::kNoLabel;
using tavelo::raster::LabelGrid;

namespace {

using Groups = std::vector<std::vector<std::uint16_t>>;

// Horizontal bands, one label per band and `rows` rows each, `w` pixels wide. Every pixel
// gets its band's centre, except that the rows next to a soft boundary get colours a
// little either side of the boundary's middle.
struct Bands {
  LabelGrid labels;
  std::vector<Oklab> colours;
};

Bands bands(std::size_t w, const std::vector<std::uint16_t>& band_labels, const std::vector<std::size_t>& rows,
            const std::vector<Oklab>& centres, const std::vector<bool>& soft) {
  std::size_t h = 0;
  for (std::size_t r : rows) h += r;
  Bands b{LabelGrid(w, h, kNoLabel), std::vector<Oklab>(w * h)};
  std::size_t y = 0;
  for (std::size_t k = 0; k < band_labels.size(); ++k)
    for (std::size_t r = 0; r < rows[k]; ++r, ++y)
      for (std::size_t x = 0; x < w; ++x) {
        b.labels.set(x, y, band_labels[k]);
        b.colours[y * w + x] = centres[band_labels[k]];
      }
  // Soft boundary k between band k and k + 1: the two rows meeting there nearly agree.
  y = 0;
  for (std::size_t k = 0; k + 1 < band_labels.size(); ++k) {
    y += rows[k];
    if (!soft[k]) continue;
    const Oklab a = centres[band_labels[k]], c = centres[band_labels[k + 1]];
    const Oklab mid{(a.l + c.l) / 2, (a.a + c.a) / 2, (a.b + c.b) / 2};
    for (std::size_t x = 0; x < w; ++x) {
      b.colours[(y - 1) * w + x] = {mid.l - 0.001f, mid.a, mid.b};
      b.colours[y * w + x] = {mid.l + 0.001f, mid.a, mid.b};
    }
  }
  return b;
}

const std::vector<Oklab> kNear = {{0.5f, 0.0f, 0.0f}, {0.55f, 0.0f, 0.0f}, {0.6f, 0.0f, 0.0f}, {0.9f, 0.0f, 0.0f}};

TEST(FindGradients, SoftBoundariesJoinHardOnesDoNot) {
  struct Case {
    std::string name;
    std::size_t width;
    std::vector<std::uint16_t> labels;
    std::vector<bool> soft;
    float factor;
    Groups want;
  };
  const std::vector<Case> cases = {
      {"soft blend", 30, {0, 1}, {true}, 0.15f, {{0, 1}}},
      {"hard edge", 30, {0, 1}, {false}, 0.15f, {}},
      {"hard edge at a large factor", 30, {0, 1}, {false}, 1.01f, {{0, 1}}},  // median = gap
      {"19 samples", 19, {0, 1}, {true}, 0.15f, {}},
      {"20 samples", 20, {0, 1}, {true}, 0.15f, {{0, 1}}},
      {"20 or more CIEDE2000 units apart", 30, {0, 3}, {true}, 0.35f, {}},
  };
  for (const Case& c : cases) {
    const Bands b = bands(c.width, c.labels, {3, 3}, kNear, c.soft);
    EXPECT_EQ(tavelo::autodigitize::find_gradients(b.labels, b.colours, kNear, c.factor), c.want) << c.name;
  }
}

TEST(FindGradients, NeedsTwoColours) {
  const Bands b = bands(30, {0, 1}, {3, 3}, kNear, {true});
  const std::vector<Oklab> one(kNear.begin(), kNear.begin() + 1);
  EXPECT_TRUE(tavelo::autodigitize::find_gradients(b.labels, b.colours, one, 0.35f).empty());
  EXPECT_TRUE(tavelo::autodigitize::find_gradients(b.labels, b.colours, {}, 0.35f).empty());
}

TEST(FindGradients, ChainsJoinIntoOneGroupLedByTheLargestMember) {
  // a (2 rows), b (5 rows), c (2 rows): a and c never touch, both boundaries are soft.
  Bands b = bands(30, {0, 1, 2}, {2, 5, 2}, kNear, {true, true});
  const Groups groups = tavelo::autodigitize::find_gradients(b.labels, b.colours, kNear, 0.15f);
  ASSERT_EQ(groups, (Groups{{1, 0, 2}}));  // equal counts of 0 and 2: the smaller index first
  tavelo::autodigitize::relabel(b.labels, groups);
  for (std::size_t i = 0; i < b.labels.size(); ++i) ASSERT_EQ(b.labels[i], 1) << i;

  // Two separate groups come ordered by their smallest member, whatever their sizes.
  const std::vector<Oklab> centres = {{0.2f, 0.0f, 0.0f}, {0.7f, 0.0f, 0.0f}, {0.24f, 0.0f, 0.0f},
                                      {0.74f, 0.0f, 0.0f}};
  const Bands two = bands(30, {1, 3, 0, 2}, {2, 2, 4, 6}, centres, {true, false, true});
  EXPECT_EQ(tavelo::autodigitize::find_gradients(two.labels, two.colours, centres, 0.15f), (Groups{{2, 0}, {1, 3}}));
}

TEST(FindGradients, JudgesAPairOnItsFirstStepsInScanOrder) {
  // 6000 columns: the boundary is soft in the first 4000 and hard after. All 6000 steps
  // would put the median among the hard ones.
  Bands b = bands(6000, {0, 1}, {1, 1}, kNear, {true});
  for (std::size_t x = 4000; x < 6000; ++x) {
    b.colours[x] = kNear[0];
    b.colours[6000 + x] = kNear[1];
  }
  EXPECT_EQ(tavelo::autodigitize::find_gradients(b.labels, b.colours, kNear, 0.15f), (Groups{{0, 1}}));
  // Hard in the first 2000 columns and soft after: judged on the first 4000 steps, half of
  // them hard, the upper-middle median is a hard step; all 6000 would make it a soft one.
  Bands hard_first = bands(6000, {0, 1}, {1, 1}, kNear, {true});
  for (std::size_t x = 0; x < 2000; ++x) {
    hard_first.colours[x] = kNear[0];
    hard_first.colours[6000 + x] = kNear[1];
  }
  EXPECT_TRUE(tavelo::autodigitize::find_gradients(hard_first.labels, hard_first.colours, kNear, 0.15f).empty());
}

TEST(KeepApart, NoGroupJoinsTheBackdropWithTheSubject) {
  // Backdrop colours 1 and 4 fade into each other; the subject's 0 and 3 were chained to
  // them through soft edges.
  const std::uint16_t backdrop[] = {1, 4};
  EXPECT_EQ(tavelo::autodigitize::keep_apart(Groups{{4, 0, 1, 3}, {5, 2}}, backdrop),
            (Groups{{0, 3}, {4, 1}, {5, 2}}));
  // A side left with one colour is no group; without a backdrop nothing changes.
  EXPECT_EQ(tavelo::autodigitize::keep_apart(Groups{{1, 0}}, backdrop), Groups{});
  EXPECT_EQ(tavelo::autodigitize::keep_apart(Groups{{1, 0}}, {}), (Groups{{1, 0}}));
}

TEST(Relabel, LeavesOtherLabelsAlone) {
  LabelGrid g(5, 1, 0);
  g.set(1, 0, 1);
  g.set(2, 0, 2);
  g.set(3, 0, kNoLabel);
  g.set(4, 0, 3);
  tavelo::autodigitize::relabel(g, {{2, 1}, {3, 0}});
  EXPECT_EQ(g.data, (std::vector<std::uint16_t>{3, 2, 2, kNoLabel, 3}));
}

}  // namespace
