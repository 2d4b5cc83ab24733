/*
 * Checks what a Design does with its records: which objects move as one, how tidy_records mends
 * arrays and stage groups, how add hands out ids and names, how threads are matched and removed,
 * and how bounding boxes are found. The builders at the top fill in objects and records directly
 * instead of going through Design::add, so a test can begin from untidy or contradictory data.
 * Tests of adding and of thread removal use add itself, which takes ids from the design's counter.
 * Erasing from the object list does not touch the arrays and stage groups; they catch up only when
 * tidy_records runs.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design.hpp"
#include "support/ids.hpp"

using namespace tavelo::design;
using tavelo::ObjectId;
using tavelo::Rgb;
using tavelo::ThreadIndex;
using tavelo::geom::Pt;
using test_support::oid;
using test_support::oids;
using test_support::tid;

namespace {

using Ids = std::vector<std::uint64_t>;

// The shape is an open line from (0, 0) to (1, 0), enough for tests that look only at ids and
// groups. The name, parameters and caches keep their default state, since nothing here passes
// through Design::add.
EmbObject obj(std::uint64_t id, std::optional<std::uint64_t> group = std::nullopt) {
  EmbObject o;
  o.id = ObjectId{id};
  o.group = group;
  o.shape = Path{{Node::corner({0, 0}), Node::corner({1, 0})}, false};
  return o;
}

// Offsets and skipped numbers are stored exactly as given. The tests rely on this to hand
// tidy_records a list without (0, 0) in front, or skipped numbers that are repeated or out of
// range.
ArrayRec array(std::uint64_t id, Ids members, std::vector<CopyOffset> offsets, Ids skipped = {}) {
  ArrayRec a;
  a.id = ObjectId{id};
  for (const std::uint64_t m : members) a.members.push_back(ObjectId{m});
  a.offsets = std::move(offsets);
  a.skipped = std::move(skipped);
  return a;
}

// Members are neither checked for existence nor counted, so a group with no members or with
// deleted ones can be built for the tidy tests.
StageGroup stage_group(std::uint64_t id, Ids members) {
  StageGroup g{ObjectId{id}, {}};
  for (const std::uint64_t m : members) g.members.push_back(ObjectId{m});
  return g;
}

// Replaces the object list of a default design but leaves next_id where it was. Calling add
// afterwards could therefore give out an id that one of these objects already has.
Design with_objects(std::initializer_list<EmbObject> objs) {
  Design d = Design::make_default();
  d.objects = objs;
  return d;
}

}  // namespace

// ---- units of movement and record upkeep ----

TEST(Units, ArrayBeatsGroupAndUnknownIsAlone) {
  // Objects 1, 2 and 4 share group 9, while 3 and 5 have none. The array below ties object 1 to
  // object 3, so object 1 belongs to two kinds of unit at once.
  Design d = with_objects({obj(1, 9), obj(2, 9), obj(3), obj(4, 9), obj(5)});
  d.arrays = {array(10, {3, 1}, {{0, 0}, {50, 0}})};
  // The members come back in the order of the array record, 3 before 1, not in the order of the
  // object list.
  EXPECT_EQ(d.unit_of(oid(1)), oids({3, 1}));  // array member that is also grouped
  EXPECT_EQ(d.group_of(oid(1)), oids({1, 2, 4}));
  // Units need not be mutual: object 2 moves with object 1 through the group, yet the unit of
  // object 1 is the array, which does not hold object 2.
  EXPECT_EQ(d.unit_of(oid(2)), oids({1, 2, 4}));
  EXPECT_EQ(d.unit_of(oid(5)), oids({5}));
  // An id that no object has still gives a unit of one, so callers get a list with the id itself
  // rather than an empty one.
  EXPECT_EQ(d.unit_of(oid(77)), oids({77}));
  EXPECT_EQ(d.group_of(oid(77)), oids({77}));
  EXPECT_EQ(d.group_of(oid(3)), oids({3}));
}

TEST(Units, LookupsTakeTheFirstMatch) {
  Design d = with_objects({obj(1), obj(2), obj(3)});
  // Object 1 is in both arrays and object 2 only in the second. In the stage groups below it is
  // object 2 that is in both. Each lookup thus has one id where the list order decides and one
  // where it does not.
  d.arrays = {array(10, {1}, {{0, 0}, {5, 0}}), array(11, {2, 1}, {{0, 0}, {9, 0}})};
  d.stage_groups = {stage_group(20, {3, 2}), stage_group(21, {2, 1})};
  ASSERT_NE(d.array_of(oid(1)), nullptr);
  EXPECT_EQ(d.array_of(oid(1))->id, oid(10));
  EXPECT_EQ(d.array_of(oid(2))->id, oid(11));
  EXPECT_EQ(d.array_of(oid(3)), nullptr);
  EXPECT_EQ(d.stage_group_of(oid(2))->id, oid(20));
  EXPECT_EQ(d.stage_group_of(oid(1))->id, oid(21));
  EXPECT_EQ(d.stage_group_of(oid(9)), nullptr);
  ASSERT_NE(d.array_mut(oid(11)), nullptr);
  // The change is made through the returned pointer and then read from the design, which shows
  // that array_mut points into the stored record and not at a copy.
  d.array_mut(oid(11))->skipped = {1};
  EXPECT_EQ(d.arrays[1].skipped, (Ids{1}));
  EXPECT_EQ(d.array_mut(oid(1)), nullptr);  // object ids are not array ids
}

// Tidying first makes sure that offset (0, 0) is in front, then reduces the skipped numbers to
// sorted, distinct ones from 1 up to the last offset. Copy 0 can't be skipped, so a 0 in the list
// is dropped.
TEST(Tidy, RepairsOffsetsAndSkipped) {
  struct Case {
    std::vector<CopyOffset> offsets;
    Ids skipped;
    std::vector<CopyOffset> want_offsets;
    Ids want_skipped;
  };
  // In the first row there are four offsets, so of 0, 5, 2, 2 only a single 2 is left. In the
  // third, (0, 0) goes in front of two offsets and makes three, so 2 and 1 are kept and sorted
  // while 3 is dropped. The last row shows that a second (0, 0) offset is not removed as a
  // duplicate.
  const std::vector<Case> cases = {
      {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {0, 5, 2, 2}, {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {2}},
      {{{10, 0}, {20, 0}}, {}, {{0, 0}, {10, 0}, {20, 0}}, {}},
      // skipped is filtered after copy 0 is put first: 2 becomes valid
      {{{10, 0}, {20, 0}}, {2, 3, 1}, {{0, 0}, {10, 0}, {20, 0}}, {1, 2}},
      {{{0, 0}, {0, 0}}, {1, 1}, {{0, 0}, {0, 0}}, {1}},
  };
  for (const auto& c : cases) {
    Design d = with_objects({obj(1)});
    // Member 1 exists in the design; otherwise the array would lose its only member and be removed
    // before its offsets could be compared.
    d.arrays = {array(10, {1}, c.offsets, c.skipped)};
    d.tidy_records();
    ASSERT_EQ(d.arrays.size(), 1u);
    EXPECT_EQ(d.arrays[0].offsets, c.want_offsets);
    EXPECT_EQ(d.arrays[0].skipped, c.want_skipped);
  }
}

TEST(Tidy, PrunesAndRemovesRecords) {
  Design d = with_objects({obj(1, 4), obj(2, 4), obj(3)});
  d.arrays = {
      array(10, {7, 8}, {{0, 0}, {5, 0}}),         // every member deleted
      array(11, {1}, {{0, 0}}),                    // just copy 0
      array(12, {}, {}),                           // nothing at all: (0, 0) alone
      array(13, {9, 2, 8, 1}, {{0, 0}, {5, 0}}),   // pruned, kept in order
  };
  // A stage group needs two living members. Group 20 is left with object 1 alone and goes, as do
  // 22 and 23, which have none. An array, by contrast, may live on with one member as long as it
  // has two offsets.
  d.stage_groups = {stage_group(20, {1, 9}), stage_group(21, {3, 2, 1}), stage_group(22, {}), stage_group(23, {8, 9})};
  d.tidy_records();
  ASSERT_EQ(d.arrays.size(), 1u);
  EXPECT_EQ(d.arrays[0].id, oid(13));
  // Removing 9 and 8 from 9, 2, 8, 1 leaves 2, 1. The order is that of the record and isn't sorted
  // by id.
  EXPECT_EQ(d.arrays[0].members, oids({2, 1}));
  ASSERT_EQ(d.stage_groups.size(), 1u);
  EXPECT_EQ(d.stage_groups[0].id, oid(21));
  EXPECT_EQ(d.stage_groups[0].members, oids({3, 2, 1}));
  EXPECT_EQ(d.objects[0].group, 4u);  // group values untouched
  EXPECT_EQ(d.objects[1].group, 4u);
}

// Builds small random designs, tidies them and checks the rules that the tests above show by
// example, plus that a second tidy changes nothing.
TEST(Tidy, InvariantsHoldOverRandomRecords) {
  // A fixed seed makes each run build the same designs, so a failing round can be repeated.
  std::uint64_t seed = 12345;
  const auto next = [&](std::uint64_t mod) {
    // Unsigned arithmetic wraps at 64 bits, which this generator depends on. The low bits of such
    // a sequence repeat after a short period, so the next line uses the high ones.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % mod;
  };
  for (int round = 0; round < 200; ++round) {
    Design d = with_objects({});
    for (std::uint64_t id = 1; id <= 6; ++id) {
      // Ids 1 to 6 each exist about half of the time, while members are drawn from 1 to 8. Members
      // 7 and 8 are therefore never alive and pruning has work to do.
      if (next(2)) d.objects.push_back(obj(id));
    }
    for (int k = 0; k < 3; ++k) {
      ArrayRec a;
      a.id = oid(100 + static_cast<std::uint64_t>(k));
      for (std::uint64_t m = next(4); m > 0; --m) a.members.push_back(oid(1 + next(8)));
      for (std::uint64_t m = next(4); m > 0; --m) {
        // The x values are 0, 1 or 2, so (0, 0) may be in front, further back, repeated or
        // missing.
        a.offsets.push_back({static_cast<std::int32_t>(next(3)), 0});
      }
      // Values run from 0 to 5, but a tidied record can hold at most four offsets here, the three
      // drawn and one put in front. Out-of-range and repeated numbers therefore turn up often.
      for (std::uint64_t m = next(5); m > 0; --m) a.skipped.push_back(next(6));
      d.arrays.push_back(a);
      StageGroup g{oid(200 + static_cast<std::uint64_t>(k)), {}};
      for (std::uint64_t m = next(4); m > 0; --m) g.members.push_back(oid(1 + next(8)));
      d.stage_groups.push_back(g);
    }
    d.tidy_records();
    const auto live = [&](ObjectId id) {
      return std::any_of(d.objects.begin(), d.objects.end(), [&](const EmbObject& o) { return o.id == id; });
    };
    for (const auto& a : d.arrays) {
      ASSERT_FALSE(a.members.empty());
      // This has to stop the test when it fails, since the next line reads offsets[0].
      ASSERT_GE(a.offsets.size(), 2u);
      EXPECT_EQ(a.offsets[0], (CopyOffset{0, 0}));
      for (auto m : a.members) EXPECT_TRUE(live(m));
      for (std::size_t i = 0; i < a.skipped.size(); ++i) {
        EXPECT_GE(a.skipped[i], 1u);
        EXPECT_LT(a.skipped[i], a.offsets.size());
        // Strictly rising neighbours prove two things at once: the list is sorted and has no
        // duplicates.
        if (i > 0) {
          EXPECT_LT(a.skipped[i - 1], a.skipped[i]);
        }
      }
    }
    for (const auto& g : d.stage_groups) {
      ASSERT_GE(g.members.size(), 2u);
      for (auto m : g.members) EXPECT_TRUE(live(m));
    }
    // Compares whole designs, so a second tidy that reordered or rewrote even one record would
    // show up.
    Design again = d;
    again.tidy_records();
    EXPECT_EQ(again, d);  // a tidy design stays as it is
  }
}

// ---- adding and finding objects ----

namespace {

Node at(double x, double y) { return Node::corner({x, y}); }

// The shape is built on the first call and lives until the program ends, so the reference stays
// valid in the case tables of later tests. The same holds for the three helpers below.
const Shape& open_path() {
  static const Shape s = Path{{at(0, 0), at(5, 0)}, false};
  return s;
}
const Shape& closed_path() {
  static const Shape s = Path{{at(0, 0), at(5, 0), at(0, 5)}, true};
  return s;
}
const Shape& area() {
  static const Shape s = Area{{{at(0, 0), at(5, 0), at(0, 5)}}};
  return s;
}
const Shape& column() {
  static const Shape s = Column{{at(0, 0), at(0, 9)}, {at(2, 0), at(2, 9)}, {}};
  return s;
}

}  // namespace

// The number comes from next_id and not from the object list. Starting at 7 in an empty design
// tells the two apart, and clearing the list shows that an id isn't given out again after its
// object is gone.
TEST(Add, IdsComeFromTheCounterAndAreNeverReused) {
  Design d = Design::make_default();
  d.next_id = oid(7);
  EXPECT_EQ(d.add(column(), Style::Satin, tid(2)), oid(7));
  EXPECT_EQ(d.next_id, oid(8));
  EXPECT_EQ(d.objects.back().name, "Satin 7");
  d.objects.clear();
  EXPECT_EQ(d.add(column(), Style::Satin, tid(2)), oid(8));
  EXPECT_EQ(d.objects.back().name, "Satin 8");
}

// The name is the label of the style if that style suits the shape, and otherwise a word for the
// shape, followed by the new id. An area with Style::Guided is a "Curved fill", but the same area
// with Style::Satin is only a "Shape".
TEST(Add, DefaultNames) {
  struct Case {
    Shape shape;
    Style style;
    const char* name;
  };
  const std::vector<Case> cases = {
      {closed_path(), Style::Tatami, "Outline 1"},  // the style does not suit the shape
      {open_path(), Style::Applique, "Line 1"},
      {open_path(), Style::Bean, "Bean stitch 1"},
      {area(), Style::Guided, "Curved fill 1"},
      {area(), Style::Satin, "Shape 1"},
      {column(), Style::Zigzag, "Zigzag 1"},
      {column(), Style::Tatami, "Column 1"},
      {Text(Lettering::make("A", {}, 5)), Style::Guided, "Lettering 1"},
      {Text(Lettering::make("A", {}, 5)), Style::Run, "Running stitch 1"},
      {Stitches{}, Style::Run, "Stitches 1"},  // never a style label
  };
  for (const auto& c : cases) {
    Design d = Design::make_default();
    d.add(c.shape, c.style, tid(0));
    EXPECT_EQ(d.objects[0].name, c.name);
    EXPECT_EQ(d.objects[0].style, c.style);  // stored even when not allowed
  }
}

TEST(Add, NewObjectHasValidatedParamsAndNothingElse) {
  Design d = Design::make_default();
  Params p;
  // Both values lie outside their ranges, so the record that add_with stores must differ from the
  // one passed in.
  p.stitch_len = 1000;
  p.spacing = -3;
  Params want = p;
  want.validate();
  // Guards the comparison below. If validate() left 1000 as it was, the test would pass even when
  // add_with did no validation.
  ASSERT_NE(want.stitch_len, 1000);
  d.add_with(area(), Style::Tatami, p, tid(99));  // the thread index is not checked
  const EmbObject& o = d.objects.back();
  EXPECT_EQ(o.params, want);
  EXPECT_EQ(o.color, tid(99));
  EXPECT_TRUE(o.visible);
  EXPECT_EQ(o.seq, Seq{});
  EXPECT_FALSE(o.group || o.spec || o.guide || o.manual || o.link || o.role || o.stop_note || o.link_key);
  EXPECT_FALSE(o.cached_blocks || o.cached_outlines);
  EXPECT_EQ(o.shape, area());

  // Without explicit parameters the object gets the defaults of the requested style, here satin,
  // even though the shape is an open line.
  d.add(open_path(), Style::Satin, tid(1));
  EXPECT_EQ(d.objects.back().params, Params::for_style(Style::Satin));
}

TEST(Add, GetAndIndexOf) {
  Design d = Design::make_default();
  d.add(open_path(), Style::Run, tid(0));
  d.add(area(), Style::Tatami, tid(0));
  // Ids count from 1 in a default design and positions from 0, so id 2 is found at index 1. The
  // two differ further once an object is deleted.
  EXPECT_EQ(d.index_of(oid(2)), 1u);
  ASSERT_NE(d.get(oid(2)), nullptr);
  EXPECT_EQ(d.get(oid(2))->name, "Tatami fill 2");
  EXPECT_EQ(d.get(oid(3)), nullptr);
  EXPECT_EQ(d.index_of(oid(3)), std::nullopt);
  EXPECT_EQ(d.index_of(oid(0)), std::nullopt);
  // get on a design that isn't const gives a pointer for writing, and the const version then has
  // to see the new name.
  d.get(oid(1))->name = "renamed";
  const Design& cd = d;
  EXPECT_EQ(cd.get(oid(1))->name, "renamed");
}

// ---- threads ----

namespace {

std::uint32_t pk(Rgb c) { return packed(c); }

}  // namespace

// A default design has five threads, 0 to 4. An index past them gives a grey thread named Unknown
// instead of failing, which matters because add accepts thread indices without checking them.
TEST(Threads, LookupPastTheEndIsUnknownGrey) {
  const Design d = Design::make_default();
  EXPECT_EQ(d.thread(tid(4)).name, "White");
  EXPECT_EQ(d.thread(tid(5)), (Thread{"Unknown", {128, 128, 128}, "", "", 0}));
  EXPECT_EQ(Thread::make("Sky", {1, 2, 3}), (Thread{"Sky", {1, 2, 3}, "", "", 0}));
  // Red goes into the lowest byte and blue into the highest of the three: 0x56, 0x34, 0x12 becomes
  // 0x123456.
  EXPECT_EQ(pk({0x56, 0x34, 0x12}), 0x123456u);
}

// A colour is matched to the first thread whose distance is below 2.0, and if there is none, a new
// thread with the given name is added at the end. The returned index is valid either way.
TEST(Threads, ForRgbTakesTheFirstBelowTwo) {
  const Rgb grey{100, 100, 100};
  const Rgb near_19{105, 105, 105};   // 1.88 from the grey
  const Rgb near_04{101, 101, 101};   // 0.37
  const Rgb far_23{106, 106, 106};    // 2.27
  const Rgb below_2{100, 102, 100};   // 1.97
  // The distances are pinned before they are used. If delta_e changes, these lines fail first and
  // show that the cases below no longer test what they claim to.
  ASSERT_LT(delta_e(pk(near_19), pk(grey)), 2.0);
  ASSERT_GT(delta_e(pk(near_19), pk(grey)), 1.8);
  ASSERT_LT(delta_e(pk(near_04), pk(grey)), 0.5);
  ASSERT_GT(delta_e(pk(far_23), pk(grey)), 2.0);
  ASSERT_LT(delta_e(pk(below_2), pk(grey)), 2.0);
  ASSERT_GT(delta_e(pk(below_2), pk(grey)), 1.95);

  Design d = Design::make_default();
  d.threads = {Thread::make("A", near_19), Thread::make("B", near_04)};
  EXPECT_EQ(d.thread_for_rgb(pk(grey), "Grey"), tid(0));  // the first qualifies, though the second is nearer
  EXPECT_EQ(d.threads.size(), 2u);

  d.threads = {Thread::make("Far", far_23), Thread::make("Below", below_2)};
  // Far is 2.27 away and is passed over, while Below at 1.97 is close enough, so the search
  // returns index 1 without adding a thread.
  EXPECT_EQ(d.thread_for_rgb(pk(grey), "Grey"), tid(1));

  d.threads = {Thread::make("Far", far_23)};
  // Index 1 here is a new thread. The list held only Far, so Grey was appended behind it.
  EXPECT_EQ(d.thread_for_rgb(pk(grey), "Grey"), tid(1));
  EXPECT_EQ(d.threads[1], Thread::make("Grey", grey));

  d.threads.clear();
  // With red in the low byte, 0xFF0000 is pure blue. The 0xAB above it must not reach the stored
  // colour.
  EXPECT_EQ(d.thread_for_rgb(0xFF0000u | 0xAB000000u, "Blue"), tid(0));  // the top byte is no colour
  EXPECT_EQ(d.threads[0], Thread::make("Blue", {0, 0, 255}));

  // Black, white and red: a red 1.58 away reuses thread 2.
  d.threads = {Thread::make("Black", {0, 0, 0}), Thread::make("White", {255, 255, 255}), Thread::make("Red", {200, 30, 40})};
  ASSERT_LT(delta_e(pk({194, 26, 40}), pk({200, 30, 40})), 2.0);
  EXPECT_EQ(d.thread_for_rgb(pk({194, 26, 40}), "Other red"), tid(2));
  EXPECT_EQ(d.thread_for_rgb(pk({30, 200, 40}), "Green"), tid(3));
}

// Removal has two steps for each index: the removed one turns into the replacement, then anything
// above the removed one moves down by one. In the first row 1 becomes 3 and then 2, while 2
// becomes 1 and 4 becomes 3. The result counts just the objects that used the removed thread,
// which is two there.
TEST(Threads, RemoveRecoloursAndRenumbers) {
  struct Case {
    std::size_t removed;
    std::size_t replacement;
    std::vector<std::uint64_t> before;
    std::vector<std::uint64_t> after;
    std::size_t used;
  };
  const std::vector<Case> cases = {
      {1, 3, {0, 1, 2, 3, 4, 1}, {0, 2, 1, 2, 3, 2}, 2},
      {3, 1, {0, 1, 2, 3, 4}, {0, 1, 2, 1, 3}, 1},
      {0, 4, {0, 1, 4}, {3, 0, 3}, 1},
      {4, 0, {4, 3, 9}, {0, 3, 8}, 1},  // an index past the end is renumbered by the same rule
  };
  for (const auto& c : cases) {
    Design d = Design::make_default();
    ASSERT_EQ(d.threads.size(), 5u);
    for (auto col : c.before) d.add(open_path(), Style::Run, tid(col));
    // Picks a thread that isn't the one being removed, so that its presence afterwards shows the
    // right entry was erased.
    const auto kept = d.threads[c.removed == 0 ? 1 : 0];
    EXPECT_EQ(d.remove_thread(tid(c.removed), tid(c.replacement)), c.used);
    std::vector<std::uint64_t> got;
    for (const auto& o : d.objects) got.push_back(o.color.value);
    EXPECT_EQ(got, c.after) << c.removed << " -> " << c.replacement;
    EXPECT_EQ(d.threads.size(), 4u);
    EXPECT_NE(std::find(d.threads.begin(), d.threads.end(), kept), d.threads.end());
  }
}

// Removal is refused when only one thread or none exists, when a thread would replace itself, and
// when either index is past the end. The object uses thread 0, so a return of 0 in the rows that
// remove thread 0 means refusal and not an unused thread.
TEST(Threads, RemoveNothingWhenItCannot) {
  struct Case {
    std::size_t threads;
    std::size_t removed;
    std::size_t replacement;
  };
  const Case cases[] = {{1, 0, 0}, {1, 0, 1}, {5, 2, 2}, {5, 5, 1}, {5, 1, 5}, {0, 0, 1}};
  for (const auto& c : cases) {
    Design d = Design::make_default();
    d.threads.resize(c.threads);
    d.add(open_path(), Style::Run, tid(0));
    const Design before = d;
    EXPECT_EQ(d.remove_thread(tid(c.removed), tid(c.replacement)), 0u);
    EXPECT_EQ(d, before);
  }
}

// Stitches depend on the blend thread but not on the object's own colour. Caches are therefore
// dropped where the blend index changes, even if, as for object 2, it only moves down with its
// thread.
TEST(Threads, OnlyABlendChangeDropsTheCaches) {
  Design d = Design::make_default();
  for (int i = 0; i < 4; ++i) d.add(area(), Style::Tatami, tid(1));
  d.objects[0].params.blend = tid(1);  // the removed thread: becomes the replacement
  d.objects[1].params.blend = tid(0);  // below the removed one: unchanged
  d.objects[2].params.blend = tid(4);  // above: moves down
  tavelo::Block b;
  b.points = {{0, 0}};
  // The objects share one list, so comparing pointers later shows whether the very same cache was
  // kept and not an equal one built again.
  const BlockCache cache = std::make_shared<const std::vector<tavelo::Block>>(std::vector{b});
  for (auto& o : d.objects) o.cached_blocks = cache;
  EXPECT_EQ(d.remove_thread(tid(1), tid(3)), 4u);
  // The removed thread 1 was replaced by 3, and 3 moved down to 2 when thread 1 left the list. The
  // same steps turn the colour of the four objects into 2.
  EXPECT_EQ(d.objects[0].params.blend, tid(2));
  EXPECT_EQ(d.objects[1].params.blend, tid(0));
  EXPECT_EQ(d.objects[2].params.blend, tid(3));
  EXPECT_EQ(d.objects[3].params.blend, std::nullopt);
  EXPECT_EQ(d.objects[0].cached_blocks, nullptr);
  EXPECT_EQ(d.objects[1].cached_blocks, cache);  // recoloured only: the stitches stand
  EXPECT_EQ(d.objects[2].cached_blocks, nullptr);
  EXPECT_EQ(d.objects[3].cached_blocks, cache);
  for (const auto& o : d.objects) EXPECT_EQ(o.color, tid(2));
}

// nearest_by gets its candidates, a target colour and a function that reads the colour of a
// candidate. It returns the best candidate itself, or nothing for an empty list.
TEST(Threads, NearestByKeepsTheEarliestOfEqualDistances) {
  const std::vector<Thread> chart = {Thread::make("Navy", {0, 0, 128}), Thread::make("Red", {200, 0, 0}),
                                     Thread::make("Red again", {200, 0, 0}), Thread::make("Pink", {255, 150, 150})};
  const auto colour = [](const Thread& t) { return packed(t.rgb); };
  EXPECT_EQ(nearest_by(chart, pk({190, 10, 10}), colour)->name, "Red");
  EXPECT_EQ(nearest_by(chart, pk({250, 160, 150}), colour)->name, "Pink");
  EXPECT_EQ(nearest_by(std::vector<Thread>{}, 0u, colour), std::nullopt);
  // Positions work as candidates too.
  const std::vector<std::size_t> positions{3, 2, 1};
  // Threads 1 and 2 have the same colour. Position 2 wins because it comes earlier in the
  // candidate list, though its number is higher.
  EXPECT_EQ(nearest_by(positions, pk({200, 0, 0}), [&](std::size_t i) { return packed(chart[i].rgb); }), 2u);
}

// ---- boxes ----

namespace {

// The side is twice the given half, centred on the origin, so the expected boxes can be read
// straight from the numbers. It has no cached stitches, which makes the box come from the outline.
EmbObject square(std::uint64_t id, double half) {
  EmbObject o = obj(id);
  o.shape = Area{{{at(-half, -half), at(half, -half), at(half, half), at(-half, half)}}};
  o.style = Style::Tatami;
  return o;
}

// Wraps the points in a single block, in the shared read-only form that cached_blocks holds.
BlockCache stitched(std::vector<Pt> pts) {
  tavelo::Block b;
  b.points = std::move(pts);
  return std::make_shared<const std::vector<tavelo::Block>>(std::vector{b});
}

tavelo::geom::BBox box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y1}}; }

}  // namespace

// Copy offsets are in tenths of a millimetre and boxes in millimetres. Offset 500 moves the square
// by 50, so its right edge at 5 goes to 55. Skipping copy 2 keeps out the one whose edge would be
// at 105.
TEST(Boxes, ArrayCopiesCountUnlessSkipped) {
  Design d = with_objects({square(1, 5)});
  d.arrays = {array(10, {1}, {{0, 0}, {500, 0}, {1000, 0}}, {2})};
  EXPECT_EQ(d.bbox(), box(-5, -5, 55, 5));
  d.arrays[0].skipped.clear();
  EXPECT_EQ(d.bbox(), box(-5, -5, 105, 5));
  d.arrays[0].offsets = {{0, 0}, {-15, 25}};
  // The offset (-15, 25) is -1.5 and 2.5 mm. The copy reaches left to -6.5 and up to 7.5, while
  // the object itself still sets the other two edges.
  EXPECT_EQ(d.bbox(), box(-6.5, -5, 5, 7.5));
}

// Copy 0 is sewn whatever `skipped` says, also in a record that was never tidied and
// holds a displacement for it.
TEST(Boxes, CopyZeroAlwaysCounts) {
  Design d = with_objects({square(1, 5)});
  // Both copies are listed as skipped, but this holds only for copy 1, which would reach 65 mm.
  d.arrays = {array(10, {1}, {{300, 0}, {600, 0}}, {0, 1})};
  EXPECT_EQ(d.bbox(), box(-5, -5, 35, 5));  // the object itself, and copy 0 at 30 mm
  d.arrays[0].offsets.clear();                // no copies at all: only the object
  EXPECT_EQ(d.bbox(), box(-5, -5, 5, 5));
}

// Cut lines and reference objects don't count towards the design's box, nor do their array copies.
// A member id without an object is passed over.
TEST(Boxes, RolesAndMissingMembersAddNothing) {
  Design d = with_objects({square(1, 5), square(2, 1)});
  d.objects[0].set_role(RoleKind::CutLine);
  // translate works in millimetres, unlike copy offsets, so the half-1 square now spans 19 to 21.
  d.objects[1].translate(20, 0);
  d.arrays = {array(10, {1, 7}, {{0, 0}, {100, 0}})};  // the only member left is a cut line
  EXPECT_EQ(d.bbox(), box(19, -1, 21, 1));
  d.objects[1].set_role(RoleKind::Reference);
  EXPECT_TRUE(d.bbox().is_empty());
  EXPECT_TRUE(Design::make_default().bbox().is_empty());
}

// The box comes from the best source at hand: cached stitches, then paths or cached outlines, then
// single points such as a text's origin. Only a shape with none of these gives an empty box.
TEST(Boxes, ObjectBoxPrefersStitchesThenPathsThenPoints) {
  EmbObject satin = obj(1);  // a satin line from (0, 0) to (1, 0)
  satin.style = Style::Satin;
  satin.cached_blocks = stitched({{0, -2}, {1, 2}});
  EXPECT_EQ(object_bbox(satin), box(0, -2, 1, 2));
  // Dropping the caches makes the box fall back to the bare line. The satin width isn't added
  // here; outline_bbox does that.
  satin.invalidate();
  EXPECT_EQ(object_bbox(satin), box(0, 0, 1, 0));

  EmbObject text = obj(2);
  text.shape = Text(Lettering::make("A", {3, 4}, 5));
  EXPECT_EQ(object_bbox(text), box(3, 4, 3, 4));  // no outlines yet: its origin
  text.cached_outlines = std::make_shared<const tavelo::geom::Rings>(tavelo::geom::Rings{{{0, 0}, {2, 0}, {2, 6}}});
  EXPECT_EQ(object_bbox(text), box(0, 0, 2, 6));

  EmbObject nothing = obj(3);
  nothing.shape = Stitches{};
  EXPECT_TRUE(object_bbox(nothing).is_empty());
  nothing.shape = Stitches{{{{4, 4}, ManualCmd::Jump}}};  // no run, but a point
  EXPECT_EQ(object_bbox(nothing), box(4, 4, 4, 4));
  // The pointer is set but the list has no blocks. This must count as having no stitches, or the
  // box would be empty instead of falling back to the point.
  nothing.cached_blocks = std::make_shared<const std::vector<tavelo::Block>>();  // an empty list
  EXPECT_EQ(object_bbox(nothing), box(4, 4, 4, 4));
}

// A satin or zigzag line grows by half of its larger end width: widths 4 and 6 give 3, while 4 and
// 1 give 2. A running stitch has no band and doesn't grow, whatever its width says.
TEST(Boxes, OutlineGrowsBySatinHalfWidth) {
  struct Case {
    Style style;
    double width;
    std::optional<double> width_end;
    double grow;
    // The default values here let the plain rows leave out the last two fields.
    bool closed = false;
    std::optional<params::Merrow> merrow = std::nullopt;
  };
  const params::Merrow merrow{params::MerrowLook::Rope, 30, 2, 0.3};
  const Case cases[] = {
      {Style::Satin, 4, 6, 3}, {Style::Zigzag, 4, std::nullopt, 2}, {Style::Satin, 4, 1, 2}, {Style::Run, 4, 6, 0},
      // A merrow border's band lies inside its closed line, its overhang past it; on an
      // open line it is sewn as a plain satin, centred on the line.
      {Style::Satin, 4, std::nullopt, 0.3, true, merrow},
      {Style::Satin, 4, std::nullopt, 2, false, merrow},
  };
  for (const auto& c : cases) {
    EmbObject o = obj(1);
    o.shape = Path{{at(0, 0), at(10, 0), at(10, 5)}, c.closed};
    o.style = c.style;
    o.params.width = c.width;
    o.params.width_end = c.width_end;
    o.params.merrow = c.merrow;
    o.cached_blocks = stitched({{-50, -50}, {50, 50}});  // the outline ignores stitches
    EXPECT_EQ(outline_bbox(o), box(-c.grow, -c.grow, 10 + c.grow, 5 + c.grow)) << c.grow;
  }
  // An area in satin style is not grown, and a shape without paths falls back.
  EmbObject a = square(1, 5);
  a.style = Style::Satin;
  EXPECT_EQ(outline_bbox(a), box(-5, -5, 5, 5));
  EmbObject text = obj(2);
  text.shape = Text(Lettering::make("A", {3, 4}, 5));
  text.style = Style::Satin;
  EXPECT_EQ(outline_bbox(text), box(3, 4, 3, 4));
}

TEST(Tidy, AfterDeletingObjectsTheUnitsFollow) {
  Design d = with_objects({obj(1, 5), obj(2, 5), obj(3), obj(4)});
  // The array spans objects 1 and 3, and object 1 is also in group 5. The steps below delete one
  // object at a time to show which ties are left.
  d.arrays = {array(10, {1, 3}, {{0, 0}, {40, 0}, {80, 0}}, {2})};
  d.stage_groups = {stage_group(11, {3, 4})};
  EXPECT_EQ(d.unit_of(oid(2)), oids({1, 2}));
  // Cut object 3: the array keeps object 1, the stage group is left with one member.
  d.objects.erase(d.objects.begin() + 2);
  d.tidy_records();
  ASSERT_EQ(d.arrays.size(), 1u);
  EXPECT_EQ(d.arrays[0].members, oids({1}));
  // Skipped copy 2 stays, because losing a member doesn't change the three offsets that the number
  // refers to.
  EXPECT_EQ(d.arrays[0].skipped, (Ids{2}));
  EXPECT_TRUE(d.stage_groups.empty());
  EXPECT_EQ(d.unit_of(oid(1)), oids({1}));
  EXPECT_EQ(d.unit_of(oid(2)), oids({1, 2}));  // the group stands: group values are untouched
  EXPECT_EQ(d.stage_group_of(oid(4)), nullptr);
  // Cut object 1 too: the array goes, and object 2's group is all that is left of it.
  d.objects.erase(d.objects.begin());
  d.tidy_records();
  EXPECT_TRUE(d.arrays.empty());
  // With the array gone and object 1 deleted, the group still stands but has only object 2 in it.
  EXPECT_EQ(d.unit_of(oid(2)), oids({2}));
  EXPECT_EQ(d.objects[0].group, 5u);
}
