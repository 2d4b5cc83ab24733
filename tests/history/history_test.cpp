#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design.hpp"
#include "history/history.hpp"

using namespace tavelo::design;
using tavelo::history::History;
using tavelo::history::max_steps;
using tavelo::geom::Pt;

namespace {

Design with_objects(int n) {
  Design d = Design::make_default();
  for (int i = 0; i < n; ++i) {
    d.add(Path{{Node::corner({0, double(i)}), Node::corner({10, double(i)})}, false}, Style::Run, tavelo::ThreadIndex{0});
  }
  return d;
}

// An edit as the application makes one: change the design, raise the flag.
void edit(Design& d, History& h, const std::string& name) {
  d.name = name;
  h.changed = true;
}

BlockCache blocks() {
  tavelo::Block b;
  b.points = {{0, 0}, {1, 1}};
  return std::make_shared<const std::vector<tavelo::Block>>(std::vector{b});
}

}  // namespace

TEST(History, TwoHundredStepsAndNoMore) {
  Design d = Design::make_default();
  History h(d);
  for (int i = 1; i <= 201; ++i) {
    edit(d, h, "edit " + std::to_string(i));
    h.commit(d);
  }
  EXPECT_EQ(h.undo_depth(), max_steps);
  EXPECT_EQ(max_steps, 200u);
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(h.undo(d)) << i;
  EXPECT_FALSE(h.undo(d));
  EXPECT_EQ(d.name, "edit 1");  // the untouched state is beyond the limit
  EXPECT_EQ(h.redo_depth(), 200u);
  // Redo brings every step back, and never trims the other stack.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(h.redo(d)) << i;
  EXPECT_FALSE(h.redo(d));
  EXPECT_EQ(d.name, "edit 201");
  EXPECT_EQ(h.undo_depth(), 200u);
}

TEST(History, AnUncommittedEditIsOneStep) {
  Design d = with_objects(3);
  const Design before = d;
  History h(d);
  d.objects[1].translate(5, 0);
  d.add(Area{}, Style::Tatami, tavelo::ThreadIndex{1});
  h.changed = true;
  const Design edited = d;
  ASSERT_TRUE(h.undo(d));
  EXPECT_EQ(d, before);
  EXPECT_FALSE(h.changed);
  EXPECT_EQ(h.base(), d);
  ASSERT_TRUE(h.redo(d));
  EXPECT_EQ(d, edited);
  EXPECT_EQ(h.base(), d);
}

TEST(History, AnEditAfterUndoLosesTheRedo) {
  Design d = with_objects(2);
  History h(d);
  edit(d, h, "one");
  h.commit(d);
  ASSERT_TRUE(h.undo(d));
  edit(d, h, "new");
  EXPECT_FALSE(h.redo(d));  // redo commits first, which empties the redo stack
  EXPECT_EQ(d.name, "new");
  EXPECT_EQ(h.redo_depth(), 0u);
  ASSERT_TRUE(h.undo(d));
  EXPECT_EQ(d.name, "Untitled");
}

TEST(History, CommitWithoutChangeKeepsRedo) {
  Design d = with_objects(1);
  History h(d);
  edit(d, h, "one");
  h.commit(d);
  ASSERT_TRUE(h.undo(d));
  ASSERT_EQ(h.redo_depth(), 1u);
  d.name = "not flagged";  // an edit nobody reported is not recorded
  h.commit(d);
  EXPECT_EQ(h.redo_depth(), 1u);
  EXPECT_EQ(h.undo_depth(), 0u);
}

TEST(History, EmptyHistoryAndReset) {
  Design d = with_objects(2);
  const Design start = d;
  History h(d);
  EXPECT_FALSE(h.undo(d));
  EXPECT_FALSE(h.redo(d));
  EXPECT_EQ(d, start);
  for (int i = 0; i < 3; ++i) {
    edit(d, h, std::to_string(i));
    h.commit(d);
  }
  ASSERT_TRUE(h.undo(d));
  edit(d, h, "pending");
  h.reset(d);
  EXPECT_FALSE(h.changed);
  EXPECT_EQ(h.undo_depth(), 0u);
  EXPECT_EQ(h.redo_depth(), 0u);
  EXPECT_FALSE(h.undo(d));
  EXPECT_EQ(d.name, "pending");
  EXPECT_EQ(h.base(), d);
}

// The revision names a state: a step back and forth brings its number back, so a
// document saved at one can tell when undo returns it there; new states and new
// histories never repeat a number.
TEST(History, EachStateKeepsItsRevision) {
  Design d = with_objects(2);
  History h(d);
  const std::uint64_t saved = h.revision();
  edit(d, h, "one");
  EXPECT_EQ(h.revision(), saved);  // pending: the base is still the saved state
  h.commit(d);
  const std::uint64_t one = h.revision();
  EXPECT_NE(one, saved);
  edit(d, h, "two");
  ASSERT_TRUE(h.undo(d));  // the pending edit becomes a step of its own first
  EXPECT_EQ(h.revision(), one);
  const std::uint64_t two = h.redo_stack().back().revision;
  EXPECT_NE(two, one);
  EXPECT_NE(two, saved);
  ASSERT_TRUE(h.undo(d));
  EXPECT_EQ(h.revision(), saved);
  EXPECT_EQ(d.name, "Untitled");
  ASSERT_TRUE(h.redo(d));
  ASSERT_TRUE(h.redo(d));
  EXPECT_EQ(h.revision(), two);
  EXPECT_EQ(d.name, "two");
  // A new edit after undo is a new state, never the one it replaced.
  ASSERT_TRUE(h.undo(d));
  edit(d, h, "other");
  h.commit(d);
  EXPECT_NE(h.revision(), two);
  EXPECT_NE(h.revision(), one);
  // Another history, or this one started over, hands out numbers of its own.
  const History other(d);
  EXPECT_NE(other.revision(), h.revision());
  const std::uint64_t before_reset = h.revision();
  h.reset(d);
  EXPECT_NE(h.revision(), before_reset);
  EXPECT_NE(h.revision(), other.revision());
}

// A change that is no edit (a save counting up the design's revision) goes into the
// base under the same revision: undo past a later edit does not take it back.
TEST(History, RebaseTakesAChangeWithoutAStep) {
  Design d = with_objects(1);
  History h(d);
  const std::uint64_t saved = h.revision();
  d.info.revision = 7;
  h.rebase(d);
  EXPECT_EQ(h.revision(), saved);
  EXPECT_EQ(h.undo_depth(), 0u);
  EXPECT_EQ(h.base(), d);
  edit(d, h, "edited");
  h.commit(d);
  ASSERT_TRUE(h.undo(d));
  EXPECT_EQ(h.revision(), saved);
  EXPECT_EQ(d.info.revision, 7u);
  EXPECT_EQ(d.name, "Untitled");
  // A pending edit is not swallowed: it stays to be committed as its own step.
  edit(d, h, "pending");
  h.rebase(d);
  EXPECT_TRUE(h.changed);
  EXPECT_EQ(h.base().name, "Untitled");
}

TEST(History, SnapshotsKeepTheCachesTheyWereTakenWith) {
  Design d = with_objects(3);
  const auto cache = blocks();
  d.objects[0].cached_blocks = cache;
  History h(d);
  d.objects[0].translate(1, 0);  // drops the live object's cache
  h.changed = true;
  h.commit(d);
  EXPECT_EQ(d.objects[0].cached_blocks, nullptr);
  const auto refilled = blocks();
  d.objects[0].cached_blocks = refilled;  // the next frame regenerates it
  ASSERT_TRUE(h.undo(d));
  EXPECT_EQ(d.objects[0].cached_blocks, cache);  // restored without regenerating
  ASSERT_TRUE(h.redo(d));
  EXPECT_EQ(d.objects[0].cached_blocks, refilled);  // the live design was moved, caches and all
}

TEST(History, UnchangedObjectsAreSharedBetweenSnapshots) {
  const Design start = with_objects(50);
  Design d = start;
  History h(d);
  // Each step changes one object, deletes one or reorders: every other object stays shared.
  d.objects[7].translate(0, 1);
  h.changed = true;
  h.commit(d);
  d.objects.erase(d.objects.begin() + 3);
  h.changed = true;
  h.commit(d);
  std::swap(d.objects[0], d.objects[10]);
  d.name = "swapped";
  h.changed = true;
  h.commit(d);
  ASSERT_EQ(h.undo_depth(), 3u);
  const auto& s0 = h.undo_stack()[0];  // the start
  const auto& s1 = h.undo_stack()[1];  // object 7 moved
  const auto& s2 = h.undo_stack()[2];  // object 3 deleted
  EXPECT_EQ(s0.rest, s1.rest);         // the other fields are shared while they stay equal
  for (std::size_t i = 0; i < 50; ++i) {
    if (i == 7) {
      EXPECT_NE(s0.objects[i], s1.objects[i]);
    } else {
      EXPECT_EQ(s0.objects[i], s1.objects[i]) << i;
    }
  }
  ASSERT_EQ(s2.objects.size(), 49u);
  for (std::size_t i = 0; i < 49; ++i) EXPECT_EQ(s2.objects[i], s1.objects[i < 3 ? i : i + 1]) << i;

  std::vector<Design> states{d};
  while (h.undo(d)) states.push_back(d);
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[3], start);
  EXPECT_EQ(states[2].objects[7].shape.points(), (std::vector<Pt>{{0, 8}, {10, 8}}));
  EXPECT_EQ(states[0].name, "swapped");
  EXPECT_EQ(states[0].objects[0].id, tavelo::ObjectId{12});
  // Restored states are plain values: editing one leaves the history untouched.
  d.objects[0].name = "changed after undo";
  d.objects[0].params.width = 9;
  for (std::size_t i = 1; i < states.size(); ++i) ASSERT_TRUE(h.redo(d));
  EXPECT_EQ(d, states[0]);
}

TEST(History, RandomEditsUndoAndRedoExactly) {
  std::uint64_t seed = 99;
  const auto next = [&](std::uint64_t mod) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % mod;
  };
  Design d = with_objects(10);
  History h(d);
  std::vector<Design> states{d};  // states[k]: after k committed steps
  std::size_t at = 0;
  for (int round = 0; round < 300; ++round) {
    switch (next(6)) {
      case 0:
      case 1: {  // an edit, committed
        if (!d.objects.empty()) d.objects[next(d.objects.size())].translate(1, 0);
        if (next(3) == 0) d.add(Path{{Node::corner({1, 1})}, false}, Style::Run, tavelo::ThreadIndex{0});
        if (next(4) == 0 && !d.objects.empty()) d.objects.erase(d.objects.begin() + static_cast<std::ptrdiff_t>(next(d.objects.size())));
        if (next(4) == 0) d.threads.push_back(Thread::make("x", {1, 2, 3}));
        h.changed = true;
        h.commit(d);
        states.resize(at + 1);
        states.push_back(d);
        ++at;
        break;
      }
      case 2:
      case 3:
        if (h.undo(d)) --at;
        break;
      default:
        if (h.redo(d)) ++at;
        break;
    }
    ASSERT_EQ(d, states[at]) << round;
    ASSERT_EQ(h.base(), d);
  }
}

TEST(History, PlannedObjectsAreSharedWhileTheirStitchCacheIsTheStoredOne) {
  Design d = with_objects(6);
  for (auto& o : d.objects) o.cached_blocks = blocks();
  const Design start = d;
  History h(d);
  // A setting that leaves the cache, a cache made again over the same points, and a move
  // that drops it: three objects stored anew, the other three shared.
  d.objects[0].params.width = 7;
  const auto refilled = blocks();
  d.objects[2].cached_blocks = refilled;
  d.objects[4].translate(2, 0);
  h.changed = true;
  h.commit(d);
  edit(d, h, "next");
  h.commit(d);
  ASSERT_EQ(h.undo_depth(), 2u);
  const auto& s0 = h.undo_stack()[0];
  const auto& s1 = h.undo_stack()[1];
  for (std::size_t i = 0; i < 6; ++i) {
    if (i == 0 || i == 2 || i == 4) {
      EXPECT_NE(s0.objects[i], s1.objects[i]) << i;
    } else {
      EXPECT_EQ(s0.objects[i], s1.objects[i]) << i;
    }
  }
  EXPECT_EQ(s1.objects[2]->cached_blocks, refilled);
  ASSERT_TRUE(h.undo(d));
  ASSERT_TRUE(h.undo(d));
  EXPECT_EQ(d, start);
}
