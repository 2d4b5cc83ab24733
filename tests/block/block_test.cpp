/*
 * Tests two independent parts of the block code. chain walks a list of blocks and turns a block
 * round when that shortens the way from the one before, changing the list in place. The budget is
 * shared state behind the free function take: a Scope object puts a fresh allowance in force for
 * its lifetime, and take draws on the innermost one.
 */
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "block/block.hpp"

using tavelo::geom::Pt;
using tavelo::Block;
using tavelo::chain;
namespace budget = tavelo::budget;

namespace {

Block block(std::vector<Pt> pts, bool reversible = true, bool closed = false) {
  Block b;
  b.points = std::move(pts);
  b.reversible = reversible;
  b.closed = closed;
  return b;
}

}  // namespace

TEST(Chain, ReversesOnlyReversibleOpenBlocksWhoseEndIsStrictlyNearer) {
  const std::vector<Pt> ab{{10, 0}, {0, 0}};  // after a block ending at (0, 0), its end is nearer
  const std::vector<Pt> ba{{0, 0}, {10, 0}};
  struct Case {
    const char* what;
    Block before;
    Block b;
    std::vector<Pt> expected;
  };
  // In the tie the block before ends at (5, 0), 5 away from both ends of the next, so nothing is
  // turned. A block before without points has no end to measure from.
  const Case cases[] = {
      {"end nearer: turned", block({{-5, 0}, {0, 0}}), block(ab), ba},
      {"start nearer: kept", block({{-5, 0}, {0, 0}}), block(ba), ba},
      {"equal distances: kept", block({{5, 5}, {5, 0}}), block(ab), ab},
      {"not reversible: kept", block({{-5, 0}, {0, 0}}), block(ab, false), ab},
      {"closed: kept", block({{-5, 0}, {0, 0}}), block(ab, true, true), ab},
      {"one point: kept", block({{-5, 0}, {0, 0}}), block({{10, 0}}), {{10, 0}}},
      {"block before without points: kept", block({}), block(ab), ab},
  };
  for (const auto& c : cases) {
    std::vector<Block> blocks{c.before, c.b};
    chain(blocks);
    EXPECT_EQ(blocks[1].points, c.expected) << c.what;
    EXPECT_EQ(blocks[0], c.before) << c.what;  // the first block is never turned
  }
}

TEST(Chain, LaterBlocksSeeTheTurnedOnes) {
  // The second block turns to end at (20, 0); the third then starts from there.
  std::vector<Block> blocks{block({{0, 0}, {1, 0}}), block({{20, 0}, {2, 0}}), block({{25, 0}, {21, 0}})};
  // From (1, 0) the second block's start is 19 away and its end 1, so it turns. From (20, 0) the
  // third's start is 5 away and its end 1, so it turns too.
  chain(blocks);
  EXPECT_EQ(blocks[1].points, (std::vector<Pt>{{2, 0}, {20, 0}}));
  EXPECT_EQ(blocks[2].points, (std::vector<Pt>{{21, 0}, {25, 0}}));
}

TEST(Budget, GrantsEverythingOutsideAScope) {
  // With no Scope alive nothing is added up, so the full amount can be taken twice.
  EXPECT_TRUE(budget::take(budget::max_work));
  EXPECT_TRUE(budget::take(budget::max_work));
}

TEST(Budget, RefusesPastTheCapAndEverythingAfter) {
  budget::Scope scope;
  EXPECT_TRUE(budget::take(budget::max_work - 10));
  // Reaching the cap exactly is still granted; only going past it is refused.
  EXPECT_TRUE(budget::take(10));
  EXPECT_FALSE(scope.exceeded());
  EXPECT_FALSE(budget::take(1));
  EXPECT_TRUE(scope.exceeded());
  EXPECT_FALSE(budget::take(0));  // the object stopped where it first ran out of room
}

TEST(Budget, ScopesReplaceAndRestoreEachOther) {
  budget::Scope outer;
  EXPECT_TRUE(budget::take(budget::max_work));
  {
    budget::Scope inner;  // a new object: a full budget of its own
    EXPECT_TRUE(budget::take(budget::max_work));
    EXPECT_FALSE(inner.exceeded());
  }
  // The outer budget was used up before the inner scope began. A refusal here shows that its count
  // came back when the inner scope ended.
  EXPECT_FALSE(budget::take(1));
  EXPECT_TRUE(outer.exceeded());
}
