/*
 * Checks that branching pulls same-thread objects into one consecutive run under a new group, and
 * that unbranching clears the mark while leaving order and group alone. Refusals are compared
 * through the design's text form, and the undo helper gets edits of its own to run on a design.
 */
#include "ops/branching.hpp"

#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace branching_test {

using namespace tavelo;
using namespace ops_test;
using test_support::oid;
using test_support::oids;

namespace {

std::vector<ObjectId> order_of(const Design& d) {
  std::vector<ObjectId> out;
  for (const auto& o : d.objects) out.push_back(o.id);
  return out;
}

TEST(Branch, GathersTheObjectsIntoOneRun) {
  Design d = small_design();  // ids 1..8 at positions 0..7
  // Object 8 starts in thread 1, and branching refuses mixed threads, so it is recoloured first.
  d.objects[7].color = ThreadIndex{0};
  const auto done = ops::branch(d, oids({8, 3, 6, 99, 6}));
  ASSERT_TRUE(done);
  // The unknown id 99 and the repeated 6 don't count.
  EXPECT_EQ(*done, 3u);
  // The run forms at the place of its earliest member, object 3, and keeps design order: 6 and 8
  // move up behind it although 8 was selected first.
  EXPECT_EQ(order_of(d), oids({1, 2, 3, 6, 8, 4, 5, 7}));
  // The group's number, 100, comes from the same counter as object ids, which therefore moves on
  // by one.
  EXPECT_EQ(d.next_id, oid(101));
  for (const std::size_t i : {2u, 3u, 4u}) EXPECT_EQ(d.objects[i].group, 100u) << i;
  EXPECT_TRUE(d.objects[2].seq.branch);
  EXPECT_TRUE(d.objects[3].seq.branch);
  // The last member carries no mark, as no member of the run follows it.
  EXPECT_FALSE(d.objects[4].seq.branch);
}

TEST(Branch, MovesObjectsOutOfTheirGroups) {
  Design d = small_design();
  d.objects[7].color = ThreadIndex{0};
  ASSERT_EQ(ops::branch(d, oids({2, 4, 8})), 3u);
  // Objects 4 and 8 move up behind 2, and object 3, which wasn't selected, slides back behind the
  // run.
  EXPECT_EQ(order_of(d), oids({1, 2, 4, 8, 3, 5, 6, 7}));
  EXPECT_EQ(d.get(oid(2))->group, 100u);
  EXPECT_EQ(d.get(oid(1))->group, 7u);  // the rest of the old group stays
  EXPECT_FALSE(d.get(oid(3))->group);
  expect_undo_restores(small_design(), [](Design& e) { ASSERT_TRUE(ops::branch(e, oids({5, 1, 4}))); });
}

TEST(Branch, Refusals) {
  struct Case {
    std::vector<ObjectId> ids;
    const char* message;
  };
  // Repeated and unknown ids are dropped before counting, so 3, 3, 99 is one object.
  const Case cases[] = {
      {oids({3}), "Select two or more objects to branch."},
      {oids({3, 3, 99}), "Select two or more objects to branch."},
      {{}, "Select two or more objects to branch."},
      // Object 8 is sewn in thread 1, the others in thread 0.
      {oids({1, 4, 8}), "Branching joins objects sewn in the same thread; these use different threads."},
      {oids({8, 4}), "Branching joins objects sewn in the same thread; these use different threads."},
  };
  for (const auto& c : cases) {
    Design d = small_design();
    const std::string before = text_of(d);
    const auto done = ops::branch(d, c.ids);
    ASSERT_FALSE(done) << c.message;
    EXPECT_EQ(done.error().message, c.message);
    EXPECT_EQ(text_of(d), before);
  }
}

TEST(Unbranch, ClearsOnlyTheMark) {
  Design d = small_design();
  ASSERT_TRUE(ops::branch(d, oids({1, 3, 4})));
  const auto before = order_of(d);
  // Clearing object 1 leaves object 3 marked; the unknown id is ignored.
  ops::unbranch(d, oids({1, 99}));
  EXPECT_FALSE(d.get(oid(1))->seq.branch);
  EXPECT_TRUE(d.get(oid(3))->seq.branch);
  EXPECT_EQ(d.get(oid(1))->group, 100u);
  EXPECT_EQ(order_of(d), before);
  // The last of a run has no mark to clear.
  const std::string text = text_of(d);
  ops::unbranch(d, oids({4}));
  EXPECT_EQ(text_of(d), text);
  expect_undo_restores(d, [](Design& e) { ops::unbranch(e, oids({1, 3})); });
}

}  // namespace

}  // namespace branching_test
