#include "ops/curves.hpp"
#include "ops/path_edit.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "design/paths/node_path.hpp"

namespace densify_bounds_test {

using namespace tavelo;
using geom::Pt;

namespace {

TEST(Densify, StepsOfAtMostAFifthOfAMillimetre) {
  const std::vector<Pt> line{{0, 0}, {1, 0}};
  const auto open = ops::densify(line, false);
  ASSERT_EQ(open.size(), 6u);
  for (std::size_t k = 0; k < open.size(); ++k) EXPECT_NEAR(open[k].x, 0.2 * static_cast<double>(k), 1e-12);

  // Each corner, then 1, 2 and 1 points between: the sides need 2, 3 and 2 steps.
  const std::vector<Pt> tri{{0, 0}, {0.3, 0}, {0, 0.3}};
  const auto closed = ops::densify(tri, true);
  ASSERT_EQ(closed.size(), 7u);
  EXPECT_EQ(closed[0], tri[0]);
  EXPECT_EQ(closed[2], tri[1]);
  EXPECT_EQ(closed[5], tri[2]);
  EXPECT_TRUE(ops::densify({}, true).empty());
}

TEST(Densify, KeepsHugeAndBrokenGeometryBounded) {
  // A file can hold a ring a thousand kilometres round; the steps grow instead.
  const std::vector<Pt> huge{{0, 0}, {1e9, 0}, {1e9, 1e9}};
  EXPECT_LE(ops::densify(huge, true).size(), 1'000'010u);
  const std::vector<Pt> broken{{0, 0}, {std::nan(""), 0}, {1, 1}};
  // The segments through the NaN point get nothing between; the last one its 7 points.
  EXPECT_EQ(ops::densify(broken, true).size(), 10u);
}

TEST(Refit, FitsClosedRingsAndDropsShortOnes) {
  const geom::Rings rings{{{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {5, 5}}};
  const auto out = ops::refit(rings);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), 3u);  // three corners
  for (const auto& n : out[0]) EXPECT_EQ(n.kind, design::NodeKind::Corner);
}

}  // namespace

}  // namespace densify_bounds_test
