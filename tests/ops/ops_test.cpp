#include "ops/ops.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "design/design.hpp"
#include "design/shape.hpp"
#include "support/ids.hpp"
#include "support/shapes.hpp"

namespace ops_ops_test {

using namespace tavelo;
using design::Area;
using design::Column;
using design::Design;
using design::EmbObject;
using design::Node;
using design::Path;
using geom::Pt;

namespace {

using test_support::nodes::square;
EmbObject object(std::uint64_t id, design::Shape shape, std::optional<std::uint64_t> group = std::nullopt) {
  EmbObject o;
  o.id = ObjectId{id};
  o.shape = std::move(shape);
  o.group = group;
  o.cached_blocks = std::make_shared<const std::vector<Block>>();
  return o;
}

TEST(RoundCorners, RoundsThePathAndItsGroupLookAlikes) {
  Design d;
  d.objects.push_back(object(1, Path{square(0, 0, 10), true}, 7));
  d.objects.push_back(object(2, Area{{square(0, 0, 10)}}, 7));                  // same ring: rounded too
  d.objects.push_back(object(3, Area{{square(0, 0, 10), square(0, 0, 2)}}, 7));       // a hole: untouched
  d.objects.push_back(object(4, Path{square(0, 0, 10), true}, 8));              // other group: untouched
  d.objects.push_back(object(5, Path{square(0, 0, 10), true}, 7));              // same nodes: rounded too
  d.objects[0].spec = tavelo::design::paths::ShapeSpec{};

  EXPECT_EQ(ops::round_corners(d, ObjectId{1}, 1.0), test_support::oids({1, 2, 5}));
  const auto& rounded = std::get<Path>(d.objects[0].shape).nodes;
  EXPECT_GT(rounded.size(), 4u);
  EXPECT_EQ(std::get<Area>(d.objects[1].shape).rings[0], rounded);
  EXPECT_EQ(std::get<Path>(d.objects[4].shape).nodes, rounded);
  EXPECT_TRUE(std::get<Path>(d.objects[0].shape).closed);
  EXPECT_FALSE(d.objects[0].spec);
  EXPECT_FALSE(d.objects[0].cached_blocks);
  EXPECT_FALSE(d.objects[1].cached_blocks);
  EXPECT_TRUE(d.objects[2].cached_blocks);
  EXPECT_TRUE(d.objects[3].cached_blocks);
  EXPECT_EQ(std::get<Path>(d.objects[3].shape).nodes, square(0, 0, 10));
}

TEST(RoundCorners, ChangesNothingWhenThereIsNothingToRound) {
  Design d;
  d.objects.push_back(object(1, Path{square(0, 0, 10), false}, 7));
  d.objects.push_back(object(2, Path{square(0, 0, 10), true}, 7));
  d.objects.push_back(object(3, Area{{square(0, 0, 10)}}));
  d.objects.push_back(object(4, Path{{Node::corner({0, 0}), Node::corner({5, 0})}, false}));
  d.objects[3].spec = tavelo::design::paths::ShapeSpec{};
  // An open path touches no other object of its group.
  EXPECT_EQ(ops::round_corners(d, ObjectId{1}, 1.0), test_support::oids({1}));
  EXPECT_EQ(std::get<Path>(d.objects[1].shape).nodes, square(0, 0, 10));
  // Unknown id, a shape that is not a path, a straight line with no corner.
  EXPECT_TRUE(ops::round_corners(d, ObjectId{99}, 1.0).empty());
  EXPECT_TRUE(ops::round_corners(d, ObjectId{3}, 1.0).empty());
  EXPECT_TRUE(ops::round_corners(d, ObjectId{4}, 1.0).empty());
  EXPECT_TRUE(d.objects[3].spec);
  EXPECT_TRUE(d.objects[3].cached_blocks);
}

}  // namespace

}  // namespace ops_ops_test
