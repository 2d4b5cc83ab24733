#include "autodigitize/patch/patch.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavelo::autodigitize::patch {
namespace {

using raster::kNoLabel;
using raster::LabelGrid;
using raster::Mask;

// Drawing helpers over a label grid; boxes are half-open.
void rect(LabelGrid& g, std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1, std::uint16_t label) {
  for (std::size_t y = y0; y < y1; ++y)
    for (std::size_t x = x0; x < x1; ++x) g.set(x, y, label);
}

// A square badge: band of `band` cells in label 0 round a square from `at` to `at + side`,
// inside filled with `fill` (kNoLabel leaves a hole).
LabelGrid badge(std::size_t size, std::size_t at, std::size_t side, std::size_t band, std::uint16_t fill) {
  LabelGrid g(size, size, kNoLabel);
  rect(g, at, at, at + side, at + side, 0);
  rect(g, at + band, at + band, at + side - band, at + side - band, fill);
  return g;
}

std::string reason(const LabelGrid& g) {
  const auto r = patch_like(g);
  return r ? std::string("patch") : r.error();
}

TEST(PatchLike, Reasons) {
  struct Case {
    const char* name;
    LabelGrid grid;
    const char* want;
  };
  std::vector<Case> cases;
  {
    LabelGrid g(20, 20, kNoLabel);
    rect(g, 2, 2, 11, 13, 0);  // 99 cells
    cases.push_back({"99 cells", g, "there's too little artwork"});
    g.set(2, 13, 0);  // 100 cells: goes on to the next test
    cases.push_back({"100 cells", g, "its outer band doesn't close round the artwork"});
  }
  {
    LabelGrid g(40, 40, kNoLabel);
    for (std::size_t y = 0; y < 40; ++y)
      for (std::size_t x = 0; x < 40; ++x) {
        const double dx = static_cast<double>(x) - 19.5, dy = static_cast<double>(y) - 19.5;
        if (dx * dx + dy * dy < 15.0 * 15.0) g.set(x, y, 0);
      }
    cases.push_back({"solid disc", g, "its outer band doesn't close round the artwork"});
  }
  {
    LabelGrid ring = badge(40, 5, 30, 4, kNoLabel);
    cases.push_back({"ring round a hole", ring, "nothing is inside its outer band"});
    ring.set(1, 1, 1);  // a speck of another colour outside the ring
    cases.push_back({"ring and a speck", ring, "no one colour fills most of the inside"});
  }
  {
    // 26 x 26 square: exactly 100 edge cells; 89 or 90 of them in the band colour.
    for (const std::size_t other : {11u, 10u}) {
      LabelGrid g = badge(30, 2, 26, 3, 2);
      for (std::size_t k = 0; k < other; ++k) g.set(2 + 2 * k, 2, 1);
      cases.push_back({other == 11 ? "89 of 100" : "90 of 100", g,
                       other == 11 ? "no one colour runs all the way round its edge" : "patch"});
    }
  }
  {
    // Band 2 wide on three sides and 8 wide on the fourth.
    LabelGrid g(40, 40, kNoLabel);
    rect(g, 4, 4, 36, 36, 0);
    rect(g, 6, 6, 34, 28, 1);
    cases.push_back({"uneven band", g, "its outer band isn't an even width all round"});
  }
  cases.push_back({"too wide", badge(40, 5, 30, 6, 1), "its outer band is too wide for a border"});
  {
    // A solid square with a small hole near one corner: the band's distance ridge has only a
    // few cells, too few to measure a width from.
    LabelGrid g(30, 30, kNoLabel);
    rect(g, 2, 2, 14, 14, 0);
    g.set(3, 3, kNoLabel);
    cases.push_back({"too thin", g, "its outer band is too thin to sew as a border"});
  }
  for (const Case& c : cases) EXPECT_EQ(reason(c.grid), c.want) << c.name;
}

TEST(PatchLike, BadgeVerdict) {
  LabelGrid g = badge(40, 5, 30, 4, 2);
  rect(g, 18, 18, 21, 21, 0);  // an island of the band colour inside: not band
  const auto r = patch_like(g);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->border, 0);
  EXPECT_EQ(r->fill, 2);
  EXPECT_DOUBLE_EQ(r->width_px, 3.5);
  std::vector<std::uint32_t> want;
  for (std::size_t y = 5; y < 35; ++y)
    for (std::size_t x = 5; x < 35; ++x)
      if (x < 9 || x >= 31 || y < 9 || y >= 31) want.push_back(static_cast<std::uint32_t>(y * 40 + x));
  EXPECT_EQ(r->band, want);
  for (std::size_t y = 0; y < 40; ++y)
    for (std::size_t x = 0; x < 40; ++x)
      EXPECT_EQ(r->inside.at(x, y), x >= 5 && x < 35 && y >= 5 && y < 35) << x << "," << y;
}

TEST(PatchLike, OnePixelRingAndFillTie) {
  // A ring one cell wide measures 2 x 1 - 0.5; the inside split evenly between labels 1 and
  // 2 goes to the higher.
  LabelGrid g = badge(30, 2, 26, 1, 1);
  rect(g, 3, 3, 27, 15, 2);
  const auto r = patch_like(g);
  ASSERT_TRUE(r) << r.error();
  EXPECT_DOUBLE_EQ(r->width_px, 1.5);
  EXPECT_EQ(r->fill, 2);
  rect(g, 3, 3, 27, 15, 3);
  rect(g, 3, 15, 27, 27, 4);
  ASSERT_TRUE(patch_like(g));
  EXPECT_EQ(patch_like(g)->fill, 4);
}

TEST(FloodFromEdge, ReachesOnlyFromTheBorder) {
  // A closed wall keeps the flood out of the middle; a 1000 x 1000 open grid needs no recursion.
  Mask m(7, 7, true);
  for (std::size_t k = 1; k < 6; ++k) {
    m.set(k, 1, false);
    m.set(k, 5, false);
    m.set(1, k, false);
    m.set(5, k, false);
  }
  const Mask f = flood_from_edge(m);
  EXPECT_TRUE(f.at(0, 0));
  EXPECT_FALSE(f.at(3, 3));
  EXPECT_FALSE(f.at(1, 1));
  const Mask big(1000, 1000, true);
  EXPECT_EQ(raster::count(flood_from_edge(big)), 1000000u);
  EXPECT_EQ(flood_from_edge(Mask()).size(), 0u);
}

TEST(Touches, BorderAndNeighbours) {
  Mask m(5, 5, false);
  EXPECT_TRUE(touches(m, 0));
  EXPECT_TRUE(touches(m, 4 * 5 + 2));
  EXPECT_FALSE(touches(m, 2 * 5 + 2));
  m.set(2, 1, true);
  EXPECT_TRUE(touches(m, 2 * 5 + 2));
  EXPECT_FALSE(touches(m, 3 * 5 + 3));
}

}  // namespace
}  // namespace tavelo::autodigitize::patch
