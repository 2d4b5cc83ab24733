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

// A badge whose body carries a mark of label 3, as a patch's body carries its design.
LabelGrid marked(std::size_t size, std::size_t at, std::size_t side, std::size_t band, std::uint16_t fill) {
  LabelGrid g = badge(size, at, side, band, fill);
  const std::size_t mid = at + side / 2, half = side / 10;
  rect(g, mid - half, mid - half, mid + half, mid + half, 3);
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
      LabelGrid g = marked(30, 2, 26, 3, 2);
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
  // Outlined clip-art passes every test above; these tell it from a badge.
  cases.push_back({"marked badge", marked(100, 5, 90, 6, 1), "patch"});
  cases.push_back({"an outline, not a border", marked(100, 5, 90, 2, 1), "its outer band is too thin to sew as a border"});
  {
    // An outlined cross: its arms leave a seventh of its hull empty.
    LabelGrid g(100, 100, kNoLabel);
    rect(g, 30, 10, 70, 90, 0);
    rect(g, 10, 30, 90, 70, 0);
    rect(g, 34, 14, 66, 86, 1);
    rect(g, 14, 34, 86, 66, 1);
    rect(g, 45, 45, 55, 55, 3);
    cases.push_back({"outlined cross", g, "its outline follows the figure's own shape, not a badge's"});
  }
  {
    // Rings in rings: the colour filling most of the inside is itself a ring.
    LabelGrid g = badge(60, 5, 50, 6, 1);
    rect(g, 17, 17, 43, 43, 2);
    rect(g, 21, 21, 39, 39, 3);
    rect(g, 25, 25, 35, 35, 2);
    cases.push_back({"grey rings", g, "what its outer band encloses is more rings, not a body"});
  }
  cases.push_back({"plain outlined shape", badge(40, 5, 30, 4, 2), "nothing but one colour is inside its outer band"});
  for (const Case& c : cases) EXPECT_EQ(reason(c.grid), c.want) << c.name;
}

TEST(PatchLike, BadgeVerdict) {
  LabelGrid g = badge(40, 5, 30, 4, 2);
  rect(g, 17, 17, 21, 21, 0);  // an island of the band colour inside: not band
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

TEST(FloodFromEdge, AgreesWithACellByCellFlood) {
  // Masks of random walls, some dense enough to wall off pockets and winding passages.
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (const std::uint32_t percent : {20u, 40u, 55u, 70u}) {
    Mask m(37, 23);
    for (auto& c : m.data) c = next() % 100 >= percent ? 1 : 0;
    Mask want(m.width, m.height);
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < m.size(); ++i) {
      const std::size_t x = i % m.width, y = i / m.width;
      if (m.data[i] && (x == 0 || y == 0 || x + 1 == m.width || y + 1 == m.height)) todo.push_back(i);
    }
    while (!todo.empty()) {
      const std::size_t i = todo.back();
      todo.pop_back();
      if (want.data[i] || !m.data[i]) continue;
      want.data[i] = 1;
      const std::size_t x = i % m.width, y = i / m.width;
      if (x > 0) todo.push_back(i - 1);
      if (x + 1 < m.width) todo.push_back(i + 1);
      if (y > 0) todo.push_back(i - m.width);
      if (y + 1 < m.height) todo.push_back(i + m.width);
    }
    EXPECT_EQ(flood_from_edge(m), want) << percent;
  }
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
