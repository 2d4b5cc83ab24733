/*
 * Checks the grid helpers, component labelling, distance transform, distance field and boundary
 * tracing, pairing small tables worked out by hand with slow oracles run on random grids. Small
 * masks are drawn as text rows; random ones come from fixed seeds, so a failing round comes back
 * on the next run. The oracles reach the answer by a plainer route, such as repeated sweeps or a
 * search over the whole grid, and most results are compared exactly, floats included. One test
 * reads its expected distances from a text file in the test data directory.
 */
#include "raster/raster.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace raster_test {

using namespace tavelo::raster;

namespace {

// The first row sets the width, so later rows must not be longer; a shorter one leaves its last
// cells clear. Both '#' and '1' set a cell and any other character clears it.
Mask from_rows(const std::vector<std::string>& rows) {
  Mask m(rows.empty() ? 0 : rows[0].size(), rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) m.set(x, y, rows[y][x] == '#' || rows[y][x] == '1');
  return m;
}

// Draws once per cell, in index order, from the caller's generator. Masks in one test therefore
// depend on the draws made before them: an extra draw changes the later ones.
Mask random_mask(std::mt19937& rng, std::size_t w, std::size_t h, double p) {
  std::bernoulli_distribution on(p);
  Mask m(w, h);
  for (std::size_t i = 0; i < m.size(); ++i) m.set(i, on(rng));
  return m;
}

// ---- grid, crop, components ----

TEST(Grid, CountAndBounds) {
  Mask m(8, 9);
  EXPECT_EQ(count(m), 0u);
  EXPECT_FALSE(bounds(m));
  EXPECT_FALSE(bounds(Mask(0, 4)));
  m.set(3, 5, true);
  EXPECT_EQ(count(m), 1u);
  // Bounds are half-open: the single cell (3, 5) gives an end of (4, 6).
  EXPECT_EQ(bounds(m), (CellBox{3, 5, 4, 6}));
  m.set(7, 1, true);
  m.set(0, 8, true);
  EXPECT_EQ(bounds(m), (CellBox{0, 1, 8, 9}));
}

TEST(Grid, MapOrAndNot) {
  const Mask a = from_rows({"##..", "#.#."});
  const Mask b = from_rows({"#.#.", "..##"});
  EXPECT_EQ(or_(a, b), from_rows({"###.", "#.##"}));
  EXPECT_EQ(and_not(a, b), from_rows({".#..", "#..."}));
  const Grid<float> f = map(a, [](bool v) { return v ? 2.5f : -1.0f; });
  EXPECT_EQ(f.width, 4u);
  EXPECT_EQ(f.at(1, 0), 2.5f);
  EXPECT_EQ(f.at(1, 1), -1.0f);
  // A smaller b reads as false where it has no cell.
  EXPECT_EQ(and_not(a, from_rows({"##"})), from_rows({"....", "#.#."}));
}

TEST(Crop, ClipsToTheGrid) {
  // px holds cell indexes y * w + x; mw and mh are the expected crop size, x0 and y0 its top left
  // cell in the full grid.
  struct Case {
    std::size_t w, h;
    std::vector<std::uint32_t> px;
    std::size_t margin;
    std::size_t mw, mh, x0, y0;
  };
  // In the third case the pixels are (19, 5) and (18, 6). With margin 2, x runs from 16 to 19,
  // where the grid ends, and y from 3 to 8, which gives 4 by 6 cells at (16, 3).
  const std::vector<Case> cases = {
      {20, 20, {0}, 1, 2, 2, 0, 0},
      {20, 20, {10 * 20 + 10}, 1, 3, 3, 9, 9},
      {20, 20, {5 * 20 + 19, 6 * 20 + 18}, 2, 4, 6, 16, 3},  // no margin beyond the right edge
      {4, 3, {5}, 100, 4, 3, 0, 0},
  };
  for (const Case& c : cases) {
    const Crop r = crop(LabelGrid(c.w, c.h), c.px, c.margin);
    EXPECT_EQ(r.mask.width, c.mw);
    EXPECT_EQ(r.mask.height, c.mh);
    EXPECT_EQ(r.x0, c.x0);
    EXPECT_EQ(r.y0, c.y0);
    EXPECT_EQ(count(r.mask), c.px.size());
    // Crop coordinates are grid coordinates less the origin. Together with the count above, this
    // shows that exactly the given pixels are set.
    for (std::uint32_t p : c.px) EXPECT_TRUE(r.mask.at(p % c.w - r.x0, p / c.w - r.y0));
  }
  EXPECT_EQ(crop(LabelGrid(4, 4), {}, 1).mask.size(), 0u);
}

TEST(Components, DiagonalsAndUnlabelled) {
  // Equal labels meet only at corners here, so regions joined by sides leave each cell on its own,
  // numbered in scan order.
  LabelGrid g(2, 2);
  g.data = {1, 2, 2, 1};
  const Components c = components(g, false);
  ASSERT_EQ(c.regions.size(), 4u);
  EXPECT_EQ(c.ids.data, (std::vector<std::uint32_t>{0, 1, 2, 3}));

  const LabelGrid none(3, 2, kNoLabel);
  const Components off = components(none, false);
  EXPECT_TRUE(off.regions.empty());
  for (std::uint32_t id : off.ids.data) EXPECT_EQ(id, kNoId);
  const Components on = components(none, true);
  ASSERT_EQ(on.regions.size(), 1u);
  EXPECT_EQ(on.regions[0], (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
}

// A plain recursive-free flood per label, seeded in scan order, as the oracle.
TEST(Components, MatchAFloodOnRandomLabels) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const std::size_t w = 1 + rng() % 30, h = 1 + rng() % 30;
    LabelGrid g(w, h);
    std::uniform_int_distribution<int> lab(0, 3);
    // About one cell in four is unlabelled. The others draw a second time, so label 3 still
    // occurs.
    for (auto& c : g.data) c = lab(rng) == 3 ? kNoLabel : static_cast<std::uint16_t>(lab(rng));
    const bool include = round % 2;
    const Components c = components(g, include);
    std::vector<std::uint32_t> ids(w * h, kNoId);
    std::uint32_t next = 0;
    for (std::size_t s = 0; s < w * h; ++s) {
      if (ids[s] != kNoId || (g.data[s] == kNoLabel && !include)) continue;
      // Grow by repeated sweeps until nothing changes: slow, obviously right.
      ids[s] = next;
      for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < w * h; ++i) {
          if (ids[i] != next) continue;
          const std::size_t x = i % w, y = i / w;
          // A neighbour off the grid is replaced by the cell itself, which already has an id and
          // so is skipped below.
          const std::size_t nb[4] = {x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i, y > 0 ? i - w : i, y + 1 < h ? i + w : i};
          for (std::size_t q : nb)
            if (ids[q] == kNoId && g.data[q] == g.data[s]) {
              ids[q] = next;
              grew = true;
            }
        }
      }
      ++next;
    }
    // Exact equality also fixes the numbering: components must be numbered by their first cell in
    // scan order, not merely split the same way.
    ASSERT_EQ(c.ids.data, ids);
    ASSERT_EQ(c.regions.size(), next);
    for (std::uint32_t k = 0; k < next; ++k) {
      std::vector<std::uint32_t> want;
      for (std::size_t i = 0; i < w * h; ++i)
        if (ids[i] == k) want.push_back(static_cast<std::uint32_t>(i));
      EXPECT_EQ(c.regions[k], want);
    }
  }
}

// ---- distance transform ----

// Brute force: the nearest target over every cell (and the frame ring when asked).
DistGrid brute_edt(const Mask& m, bool edge) {
  DistGrid out(m.width, m.height);
  const auto w = static_cast<long>(m.width), h = static_cast<long>(m.height);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      // The root of 1e12 is 1e6, the distance reported when there is no target at all.
      double best = 1e12;
      // A ring one cell wide is enough, because the nearest cell outside the grid lies straight
      // across the nearest side.
      for (long ty = -1; ty <= h; ++ty)
        for (long tx = -1; tx <= w; ++tx) {
          const bool frame = tx < 0 || ty < 0 || tx >= w || ty >= h;
          const bool target = frame ? edge : !m.at(static_cast<std::size_t>(tx), static_cast<std::size_t>(ty));
          if (target) best = std::min(best, double((tx - x) * (tx - x) + (ty - y) * (ty - y)));
        }
      out.set(static_cast<std::size_t>(x), static_cast<std::size_t>(y), static_cast<float>(std::sqrt(best)));
    }
  return out;
}

TEST(Edt, MatchesBruteForceOnRandomMasks) {
  std::mt19937 rng(11);
  for (int round = 0; round < 60; ++round) {
    const std::size_t w = 1 + rng() % 25, h = 1 + rng() % 25;
    // Densities run through 0.5, 0.6, 0.7, 0.8 and 0.9; the fuller masks give longer distances.
    const Mask m = random_mask(rng, w, h, 0.5 + 0.5 * (round % 5) / 5.0);
    for (bool edge : {true, false}) ASSERT_EQ(edt(m, edge), brute_edt(m, edge)) << w << "x" << h << " edge " << edge;
  }
}

// A record is the word mask, the width, the height and the rows, then two lists of w * h values,
// each led by a word and a count. The loop order must match the file: first the run without a
// frame, which the file calls edge, then the one with it, called framed.
TEST(Edt, MatchesScipyReference) {
  std::ifstream in(std::filesystem::path(TAVELO_TEST_DATA_DIR) / "raster/edt_reference.txt");
  ASSERT_TRUE(in);
  std::string word;
  int cases = 0;
  while (in >> word) {
    ASSERT_EQ(word, "mask");
    std::size_t w = 0, h = 0;
    in >> w >> h;
    std::vector<std::string> rows(h);
    for (auto& r : rows) in >> r;
    const Mask m = from_rows(rows);
    for (bool edge : {false, true}) {
      std::size_t n = 0;
      in >> word >> n;
      ASSERT_EQ(word, edge ? "framed" : "edge");
      const DistGrid got = edt(m, edge);
      for (std::size_t i = 0; i < w * h; ++i) {
        double want = 0;
        in >> want;
        ASSERT_EQ(got.data[i], static_cast<float>(want)) << "case " << cases << " cell " << i;
      }
    }
    ++cases;
  }
  // Catches a file that ends early, which the reading loop would otherwise accept.
  EXPECT_EQ(cases, 6);
}

TEST(Edt, Table) {
  const Mask full(5, 5, true);
  const DistGrid d = distance(full);
  // The centre is three cells from the ring around the grid, so distance counts that ring as
  // clear.
  EXPECT_EQ(d.at(2, 2), 3.0f);
  EXPECT_EQ(d.at(0, 0), 1.0f);
  EXPECT_EQ(d.at(2, 0), 1.0f);
  EXPECT_EQ(d.at(0, 2), 1.0f);
  for (float v : distance(Mask(4, 3)).data) EXPECT_EQ(v, 0.0f);
  Mask one(6, 6);
  one.set(2, 3, true);
  EXPECT_EQ(distance(one).at(2, 3), 1.0f);
  Mask corner(4, 4);
  corner.set(0, 0, true);
  const DistGrid t = distance_to(corner);
  EXPECT_EQ(t.at(0, 0), 0.0f);
  EXPECT_EQ(t.at(1, 1), static_cast<float>(std::sqrt(2.0)));
  EXPECT_EQ(t.at(2, 0), 2.0f);
  // With no set cell to measure to, the result is the same 1e6 ceiling that brute_edt uses.
  for (float v : distance_to(Mask(3, 3)).data) EXPECT_EQ(v, 1000000.0f);
  EXPECT_EQ(edt(Mask(0, 5), true).size(), 0u);
}

TEST(Opening, Table) {
  std::mt19937 rng(3);
  const Mask blob = random_mask(rng, 12, 9, 0.7);
  EXPECT_EQ(opening(blob, 0.0f), blob);
  Mask bar(12, 7);
  for (std::size_t y = 2; y < 5; ++y)
    for (std::size_t x = 1; x < 11; ++x) bar.set(x, y, true);
  // The bar's middle row is 2 away from the nearest clear cell, so a radius of exactly 2 must
  // already leave nothing, while 1.5 returns the bar whole, corners included.
  EXPECT_EQ(count(opening(bar, 2.0f)), 0u);
  EXPECT_EQ(opening(bar, 1.5f), bar);
  const Mask empty(5, 4);
  EXPECT_EQ(opening(empty, 1.0f), empty);
  // A two-pixel spike on the bar: its root widens the bar's core there, so opening by 1
  // keeps the spike's first pixel and drops its tip.
  Mask spiked = bar;
  spiked.set(5, 1, true);
  spiked.set(5, 0, true);
  Mask want = bar;
  want.set(5, 1, true);
  EXPECT_EQ(opening(spiked, 1.0f), want);
}

// ---- distance field ----

TEST(Field, SinglePixel) {
  Mask m(8, 8);
  m.set(3, 3, true);
  const Field f(m);
  EXPECT_EQ(f.inside.at(3, 3), 1.0f);
  EXPECT_EQ(count(map(f.inside, [](float v) { return v != 0.0f; })), 1u);
  // Inside, the signed value is the distance less 0.5; outside, it is 0.5 less the distance to the
  // mask. Here that gives 1 - 0.5 and 0.5 - 1, so zero falls on the edge between the two pixels,
  // not on a centre.
  EXPECT_EQ(f.signed_.at(3, 3), 0.5f);
  EXPECT_EQ(f.signed_.at(4, 3), -0.5f);
  // Pixel centres lie at half coordinates, so x = 4.0 is midway between 0.5 at 3.5 and -0.5 at
  // 4.5.
  EXPECT_EQ(Field::sample(f.signed_, 4.0, 3.5, -1.0f), 0.0);
  // At a pixel centre the sample is the cell itself.
  for (std::size_t y = 0; y < 8; ++y)
    for (std::size_t x = 0; x < 8; ++x)
      EXPECT_EQ(Field::sample(f.signed_, static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5, -1.0f),
                static_cast<double>(f.signed_.at(x, y)));
}

TEST(Field, OutsideTheGridAndEmptyMasks) {
  const Field f(Mask(4, 4, true));
  EXPECT_EQ(f.half_width(-1.2, 2.0), 0.0);
  EXPECT_EQ(f.signed_at(2.0, 5.7), -1.0);
  // Half a pixel in from the edge the sample blends the edge cell (inside 1) with 0.
  EXPECT_DOUBLE_EQ(f.half_width(0.25, 1.5), 0.75);
  // On the grid's border the edge cell and the outside weigh the same: 0.5 * 1 + 0.5 * 0.
  EXPECT_DOUBLE_EQ(f.half_width(0.0, 1.5), 0.5);
  // Coordinates far beyond the grid saturate instead of overflowing.
  EXPECT_EQ(f.half_width(1e300, 1.5), 0.0);
  EXPECT_EQ(f.half_width(-1e300, 2.0), 0.0);
  const Field e(Mask(3, 2));
  for (float v : e.inside.data) EXPECT_EQ(v, 0.0f);
  for (float v : e.signed_.data) EXPECT_EQ(v, 0.5f - 1000000.0f);
}

// ---- boundary tracing ----

long long shoelace2(const std::vector<CornerPt>& r) {
  long long s = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const CornerPt a = r[i], b = r[(i + 1) % r.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s;
}

TEST(Boundaries, SmallCases) {
  EXPECT_TRUE(trace_boundaries(Mask(5, 5)).empty());
  const auto one = trace_boundaries(from_rows({"...", ".#.", "..."}));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (std::vector<CornerPt>{{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
  // Pixels touching only at a corner are separate regions with their own boundaries.
  const auto diag = trace_boundaries(from_rows({"#.", ".#"}));
  ASSERT_EQ(diag.size(), 2u);
  EXPECT_EQ(diag[0], (std::vector<CornerPt>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(diag[1], (std::vector<CornerPt>{{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
  // A pixel inside a hole inside a region: three rings in the scan order of their first
  // upper side: the outer one, the island, then the hole (first met on its lower side).
  const auto nested = trace_boundaries(from_rows({"#####", "#...#", "#.#.#", "#...#", "#####"}));
  ASSERT_EQ(nested.size(), 3u);
  // The three values add up to 50 + 2 - 18 = 34, twice the 17 set pixels, which is the rule the
  // random test applies.
  EXPECT_EQ(shoelace2(nested[0]), 2 * 25);
  EXPECT_EQ(shoelace2(nested[1]), 2 * 1);
  EXPECT_EQ(shoelace2(nested[2]), -2 * 9);
  // This is the left end of the upper side of pixel (1, 4), in the set row beneath the hole.
  EXPECT_EQ(nested[2].front(), (CornerPt{1, 4}));
}

// Oracles on random masks: one positive ring per 4-connected component, one negative ring
// per enclosed 8-connected background region, and the signed areas add up to the pixels.
TEST(Boundaries, RingsMatchComponentsOnRandomMasks) {
  std::mt19937 rng(5);
  for (int round = 0; round < 80; ++round) {
    const std::size_t w = 1 + rng() % 24, h = 1 + rng() % 24;
    const Mask m = random_mask(rng, w, h, 0.3 + 0.5 * (round % 4) / 4.0);
    const auto rings = trace_boundaries(m);
    long long area = 0;
    std::size_t outer = 0, holes = 0;
    for (const auto& r : rings) {
      ASSERT_GE(r.size(), 4u);
      for (std::size_t i = 0; i < r.size(); ++i) {
        const CornerPt a = r[i], b = r[(i + 1) % r.size()];
        ASSERT_TRUE((a.x == b.x) != (a.y == b.y)) << "steps are axis-parallel and turn at every point";
      }
      const long long s = shoelace2(r);
      area += s;
      (s > 0 ? outer : holes)++;
    }
    EXPECT_EQ(area, 2 * static_cast<long long>(count(m)));
    LabelGrid lab(w, h);
    for (std::size_t i = 0; i < m.size(); ++i) lab.data[i] = m[i] ? 1 : kNoLabel;
    EXPECT_EQ(outer, components(lab, false).regions.size());
    // Background regions, 8-connected, through a frame that joins everything outside.
    Mask bg(w + 2, h + 2, true);
    // Shifting by one leaves the outermost cells of bg true, so background touching any side of
    // the mask joins one region.
    for (std::size_t y = 0; y < h; ++y)
      for (std::size_t x = 0; x < w; ++x) bg.set(x + 1, y + 1, !m.at(x, y));
    std::vector<std::uint8_t> seen(bg.size(), 0);
    std::size_t regions = 0;
    for (std::size_t s = 0; s < bg.size(); ++s) {
      if (!bg[s] || seen[s]) continue;
      ++regions;
      std::vector<std::size_t> st{s};
      // Cells are marked when pushed, not when popped, so none enters the stack twice.
      seen[s] = 1;
      while (!st.empty()) {
        const std::size_t c = st.back();
        st.pop_back();
        const long cx = static_cast<long>(c % bg.width), cy = static_cast<long>(c / bg.width);
        for (long dy = -1; dy <= 1; ++dy)
          for (long dx = -1; dx <= 1; ++dx) {
            const long nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= static_cast<long>(bg.width) || ny >= static_cast<long>(bg.height)) continue;
            const std::size_t q = static_cast<std::size_t>(ny) * bg.width + static_cast<std::size_t>(nx);
            if (bg[q] && !seen[q]) {
              seen[q] = 1;
              st.push_back(q);
            }
          }
      }
    }
    // The frame guarantees one region outside the mask, which has no negative ring of its own.
    EXPECT_EQ(holes, regions - 1);
  }
}

}  // namespace

}  // namespace raster_test
