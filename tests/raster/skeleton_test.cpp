/*
 * Checks thinning, skeleton tidying, the skeleton graph and spur pruning on small masks drawn as
 * text. thin is also compared with a direct, whole-image version on random discs. The graph tests
 * fix what the pruning tests build on: line ends, junctions and closed rings give nodes, and an
 * edge's pixel list includes both of its end pixels.
 */
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raster/raster.hpp"

namespace skeleton_test {

using namespace tavelo::raster;

namespace {

Mask from_rows(const std::vector<std::string>& rows) {
  Mask m(rows.empty() ? 0 : rows[0].size(), rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) m.set(x, y, rows[y][x] == '#');
  return m;
}

// Zhang-Suen written out directly over the whole image, as the oracle for the border-list form.
Mask thin_reference(Mask m) {
  // m is the function's own copy and is thinned in place. Neighbours of border cells lie at -1 or
  // one past the end, so reads go through get, which has to answer for cells off the mask.
  auto at = [&](long x, long y) { return m.get(x, y) ? 1 : 0; };
  for (bool changed = true; changed;) {
    changed = false;
    for (int sub = 0; sub < 2; ++sub) {
      // Cells in a sub-pass are all judged on the same image, so removals wait until the scan is
      // over. Clearing them at once would change their neighbours' tests and make the result
      // depend on scan order.
      std::vector<std::size_t> del;
      for (long y = 0; y < static_cast<long>(m.height); ++y)
        for (long x = 0; x < static_cast<long>(m.width); ++x) {
          if (!at(x, y)) continue;
          // Clockwise from north, with north repeated at the end so that p[k + 1] closes the
          // circle at k = 7.
          const int p[9] = {at(x, y - 1), at(x + 1, y - 1), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1),
                            at(x - 1, y + 1), at(x - 1, y), at(x - 1, y - 1), at(x, y - 1)};
          int b = 0, a = 0;
          // b counts the set neighbours, a the steps from clear to set around the circle. Inside a
          // horizontal line only east and west are set, so a is 2 and the pixel stays, which keeps
          // the line in one piece.
          for (int k = 0; k < 8; ++k) b += p[k], a += !p[k] && p[k + 1];
          // The first sub-pass takes cells with east or south clear, or both north and west; the
          // second mirrors it, with north or west clear, or both east and south.
          const bool c = sub == 0 ? (p[0] * p[2] * p[4] == 0 && p[2] * p[4] * p[6] == 0)
                                  : (p[0] * p[2] * p[6] == 0 && p[0] * p[4] * p[6] == 0);
          if (b >= 2 && b <= 6 && a == 1 && c) del.push_back(static_cast<std::size_t>(y) * m.width + static_cast<std::size_t>(x));
        }
      for (std::size_t i : del) m.set(i, false);
      changed = changed || !del.empty();
    }
  }
  return m;
}

TEST(Thin, Examples) {
  const Mask rect(5, 3, true);
  Mask want(5, 3);
  want.set(1, 1, true);
  want.set(2, 1, true);
  // By the rules in thin_reference the first sub-pass clears the right column, the bottom row and
  // the top left corner. The second clears the rest of the top row and both ends of what is left
  // of the middle row, so two cells remain, off centre.
  EXPECT_EQ(thin(rect), want);
  const Mask line = from_rows({"......", ".####.", "......"});
  EXPECT_EQ(thin(line), line);
  const Mask dot = from_rows({"...", ".#.", "..."});
  EXPECT_EQ(thin(dot), dot);
}

TEST(Thin, MatchesTheDirectFormOnRandomBlobs) {
  std::mt19937 rng(9);
  for (int round = 0; round < 30; ++round) {
    const std::size_t w = 5 + rng() % 40, h = 5 + rng() % 40;
    Mask m(w, h);
    // Discs of random size, so that thinning runs for several iterations.
    for (int k = 0; k < 4; ++k) {
      const double cx = static_cast<double>(rng() % w), cy = static_cast<double>(rng() % h), r = 1.0 + static_cast<double>(rng() % 9);
      for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
          if (std::hypot(static_cast<double>(x) - cx, static_cast<double>(y) - cy) <= r) m.set(x, y, true);
    }
    ASSERT_EQ(thin(m), thin_reference(m)) << round;
  }
}

TEST(Tidy, Table) {
  struct Case {
    std::vector<std::string> in, out;
  };
  // In the first case the corner goes because its two neighbours still touch diagonally without
  // it.
  const std::vector<Case> cases = {
      {{"##", "#."}, {".#", "#."}},
      {{"#####"}, {"#####"}},
      {{"#..", ".##", ".#."}, {"#..", ".##", ".#."}},           // E, S and NW: two groups, stays
      {{"#####", "..#..", "..#.."}, {"##.##", "..#..", "..#.."}},  // the centre of a T goes
  };
  for (const Case& c : cases) {
    Mask m = from_rows(c.in);
    tidy_skeleton(m);
    EXPECT_EQ(m, from_rows(c.out)) << c.in[0];
  }
}

TEST(SkeletonGraph, Lines) {
  const Skeleton line = skeleton_graph(from_rows({"............", ".##########.", "............"}));
  ASSERT_EQ(line.nodes.size(), 2u);
  EXPECT_EQ(line.nodes[0], (Px{1, 1}));
  EXPECT_EQ(line.nodes[1], (Px{10, 1}));
  ASSERT_EQ(line.edges.size(), 1u);
  EXPECT_EQ(line.edges[0].pixels.size(), 10u);
  EXPECT_EQ(line.edges[0].a, 0u);
  EXPECT_EQ(line.edges[0].b, 1u);

  const Skeleton dot = skeleton_graph(from_rows({"#"}));
  EXPECT_EQ(dot.nodes.size(), 1u);
  EXPECT_TRUE(dot.edges.empty());

  const Skeleton diag = skeleton_graph(from_rows({"#.", ".#"}));
  ASSERT_EQ(diag.nodes.size(), 2u);
  ASSERT_EQ(diag.edges.size(), 1u);
  EXPECT_EQ(diag.edges[0].pixels, (std::vector<Px>{{0, 0}, {1, 1}}));
}

TEST(SkeletonGraph, RingAndJunctions) {
  const Skeleton ring = skeleton_graph(from_rows({"..##..", ".#..#.", ".#..#.", "..##.."}));
  // No pixel here is an end or a junction, so the first one in scan order serves as the node. The
  // edge starts and finishes there, which makes 9 entries for 8 pixels and counts twice towards
  // the degree.
  ASSERT_EQ(ring.nodes.size(), 1u);
  EXPECT_EQ(ring.nodes[0], (Px{2, 0}));
  ASSERT_EQ(ring.edges.size(), 1u);
  EXPECT_EQ(ring.edges[0].a, 0u);
  EXPECT_EQ(ring.edges[0].b, 0u);
  EXPECT_EQ(ring.edges[0].pixels.front(), (Px{2, 0}));
  EXPECT_EQ(ring.edges[0].pixels.back(), (Px{2, 0}));
  EXPECT_EQ(ring.edges[0].pixels.size(), 9u);
  EXPECT_EQ(degree(ring, 0), 2u);

  // A plus: the centre and its four side neighbours all have three or more neighbours and
  // form one junction node.
  const Skeleton plus = skeleton_graph(from_rows({"...#...", "...#...", "...#...", "#######", "...#...", "...#...", "...#..."}));
  std::size_t junctions = 0;
  for (std::uint32_t n = 0; n < plus.nodes.size(); ++n) junctions += degree(plus, n) > 2;
  EXPECT_EQ(junctions, 1u);
  EXPECT_EQ(plus.nodes.size(), 5u);
  EXPECT_EQ(plus.edges.size(), 4u);
  for (const SkelEdge& e : plus.edges) {
    for (std::size_t k = 1; k < e.pixels.size(); ++k) {
      EXPECT_LE(std::abs(int(e.pixels[k].x) - int(e.pixels[k - 1].x)), 1);
      EXPECT_LE(std::abs(int(e.pixels[k].y) - int(e.pixels[k - 1].y)), 1);
    }
  }
}

// The returned rule holds its own copy of v and ignores the graph and the index it is given.
SpurRule constant(double v) {
  return [v](const Skeleton&, std::uint32_t) { return v; };
}

double length(const SkelEdge& e) {
  double l = 0;
  for (std::size_t k = 1; k < e.pixels.size(); ++k)
    l += std::hypot(double(e.pixels[k].x) - double(e.pixels[k - 1].x), double(e.pixels[k].y) - double(e.pixels[k - 1].y));
  return l;
}

TEST(Prune, YMergesTheLongArms) {
  // Two diagonal arms of 5 steps meet a stem of 2 steps at the single pixel (10, 5).
  std::vector<std::string> rows(9, std::string(21, '.'));
  for (std::size_t k = 0; k <= 5; ++k) rows[5 - k][10 - k] = rows[5 - k][10 + k] = '#';
  rows[6][10] = rows[7][10] = '#';
  const Skeleton g = skeleton_graph(from_rows(rows));
  ASSERT_EQ(g.edges.size(), 3u);
  // The stem is 2 long and each arm 5 * sqrt(2), about 7.07, so a limit of 4 takes only the stem.
  // With it gone the junction joins just two arms, and they become one edge of 5 + 1 + 5 pixels.
  const Skeleton p = prune(g, constant(4.0), false);
  ASSERT_EQ(p.edges.size(), 1u);
  EXPECT_EQ(p.nodes.size(), g.nodes.size());  // nodes are never removed
  EXPECT_EQ(p.edges[0].pixels.size(), 11u);
  const Px ends[2] = {p.edges[0].pixels.front(), p.edges[0].pixels.back()};
  EXPECT_TRUE((ends[0] == Px{5, 0} && ends[1] == Px{15, 0}) || (ends[0] == Px{15, 0} && ends[1] == Px{5, 0}));
  EXPECT_EQ(degree(p, p.edges[0].a), 1u);
  // A rule below the stem's length keeps everything.
  EXPECT_EQ(prune(g, constant(2.0), false).edges, g.edges);
}

TEST(Prune, XKeepsTheLongestArmAndLinesAndLoopsStay) {
  std::vector<std::string> rows(11, std::string(13, '.'));
  for (std::size_t x = 1; x < 12; ++x) rows[5][x] = '#';  // arms of 5 to the left, 6 to the right
  for (std::size_t y = 1; y < 10; ++y) rows[y][6] = '#';  // arms of 4 up and down
  // Makes the right arm the only longest one, so that a tie does not decide which arm survives.
  rows[5][12] = '#';
  const Skeleton g = skeleton_graph(from_rows(rows));
  ASSERT_EQ(g.edges.size(), 4u);
  const Skeleton p = prune(g, constant(100.0), true);
  ASSERT_EQ(p.edges.size(), 1u);
  double longest = 0;
  for (const SkelEdge& e : g.edges) longest = std::max(longest, length(e));
  EXPECT_EQ(length(p.edges[0]), longest);

  const Skeleton line = skeleton_graph(from_rows({"#####"}));
  // A line with two free ends has no junction to be a spur of, so it stays however short it is; so
  // does the ring below.
  EXPECT_EQ(prune(line, constant(100.0), true).edges.size(), 1u);
  const Skeleton ring = skeleton_graph(from_rows({".##.", "#..#", ".##."}));
  EXPECT_EQ(prune(ring, constant(100.0), true).edges, ring.edges);
}

}  // namespace

}  // namespace skeleton_test
