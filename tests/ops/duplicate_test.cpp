/*
 * Builds small designs, copies, gathers or detaches objects in them, and compares ids, order,
 * names and links with values worked out by hand. New ids start at 100 in these designs, so an
 * expected id also shows the order in which an operation drew numbers from the design's one
 * counter. Where nothing may change, the design is copied first and compared as a whole
 * afterwards. The link test makes its offset with ops::linked_offsets, because a copied link must
 * also satisfy ops::refresh_links.
 */
#include "ops/duplicate.hpp"

#include <variant>

#include <gtest/gtest.h>

#include "ops/offsets.hpp"
#include "shape_fixture.hpp"

namespace duplicate_test {

using namespace tavelo;
using namespace ops_fixture;
using design::Area;
using design::Design;
using design::OffsetLink;
using design::Path;
using design::params::Style;

namespace {

// The base is the name without trailing white space, "copy" words and a number; the result is one
// past the largest count in use for that base, and at least 2. "Fill 3 copy" has the base "Fill";
// of the names in use "Fill 2" counts 2 while "Fill 3 copy" does not end in digits, so the answer
// is "Fill 3".
TEST(CopyName, NumbersCopiesAfterTheBaseName) {
  struct Case {
    const char* name;
    std::vector<std::string> in_use;
    const char* expect;
  } cases[] = {
      {"Fill", {"Fill", "Fill 2"}, "Fill 3"},
      {"Fill 3 copy", {"Fill", "Fill 2", "Fill 3 copy"}, "Fill 3"},
      {"Fill copy copy  ", {"Fill copy copy  "}, "Fill 2"},
      {"Leaf", {"Leaf"}, "Leaf 2"},
      {"Leaf", {}, "Leaf 2"},
      {"Leaf 07", {"Leaf 07"}, "Leaf 8"},       // the rest is digits: cut, and it counts 7
      {"Leaf 7b", {"Leaf 7b"}, "Leaf 7b 2"},   // not digits: part of the base
      {"Leaf", {"Leaf 0", "Leaf +5", "Leaf x9", "Leaf -9", "Leaf +"}, "Leaf 6"},
      {"Leaf", {"Leaf 99999999999999999999"}, "Leaf 2"},  // past 64 bits: does not count
      {"Leaf", {"Leaf 18446744073709551615"}, "Leaf 18446744073709551616"},  // no wrap to a used name
      // Past the largest count the next names are taken in turn, never one in use.
      {"Leaf", {"Leaf 18446744073709551616", "Leaf 18446744073709551615"}, "Leaf 18446744073709551617"},
      {"Leaf 9", {"Leaf 18446744073709551615", "Leaf 18446744073709551617", "Leaf 18446744073709551616"},
       "Leaf 18446744073709551618"},
      {" 5", {" 5"}, " 5 2"},       // a space first is not a number suffix
      {"Tree\u00a0\u3000", {}, "Tree 2"},  // Unicode white space is trimmed
      {" copy", {}, " 2"},
      {"copy", {"copy"}, "copy 2"},
      {"", {""}, " 2"},
  };
  // Quotes in the failure message show leading and trailing spaces, which matter in several of
  // these names.
  for (const Case& c : cases) EXPECT_EQ(ops::copy_name(c.name, c.in_use), c.expect) << '"' << c.name << '"';
}

TEST(Duplicate, CopiesAreMovedNamedAndInsertedAfterTheSelection) {
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "A"), object(2, Area{{square(0, 0, 1)}}, "Between"),
                          object(3, Area{{square(0, 0, 10)}}, "A"), object(4, Area{{square(0, 0, 1)}}, "After")});
  // The selection is out of order and 42 names no object. Copies are still made in design order, 1
  // then 3, and the unknown id is passed over.
  const auto out = ops::duplicate(d, test_support::oids({3, 1, 42}), 5, -2);
  EXPECT_EQ(out.ids, test_support::oids({100, 101}));
  EXPECT_EQ(out.unlinked, 0u);
  // Both copies land together behind the last selected object, 3, so "Between" keeps its place and
  // "After" moves to the end.
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 2, 3, 100, 101, 4}));
  EXPECT_EQ(d.objects[3].name, "A 2");
  EXPECT_EQ(d.objects[4].name, "A 3");  // the first copy's name is in use for the second
  EXPECT_EQ(std::get<Area>(d.objects[3].shape).rings[0], square(5, -2, 10));
  // The copy lies elsewhere, so it must not carry blocks cached for the original's position; the
  // original keeps its own.
  EXPECT_FALSE(d.objects[3].cached_blocks);
  EXPECT_TRUE(d.objects[0].cached_blocks);
  EXPECT_EQ(d.next_id, ObjectId{102});

  const Design before = d;
  // With no known id in the selection the result is empty and the design stays as it was.
  EXPECT_EQ(ops::duplicate(d, test_support::oids({77}), 1, 1), ops::Duplicated{});
  EXPECT_EQ(d, before);
}

TEST(Duplicate, AGroupGetsOneFreshNumberInterleavedWithTheIds) {
  Design d = design_with({object(1, Area{{square(0, 0, 1)}}), object(2, Area{{square(0, 0, 1)}}),
                          object(3, Area{{square(0, 0, 1)}}), object(4, Area{{square(0, 0, 1)}})});
  // Objects 1 and 2 share a group, 3 is alone in another and 4 has none, which covers a number
  // used twice, one used once and no number at all.
  d.objects[0].group = 40;
  d.objects[1].group = 40;
  d.objects[2].group = 41;
  const auto out = ops::duplicate(d, test_support::oids({1, 2, 3, 4}), 0, 0);
  // Copy of 1 takes 100 and group 40's new number 101; copy of 2 takes 102; copy of 3
  // takes 103 and group 41's number 104; copy of 4 takes 105.
  EXPECT_EQ(out.ids, test_support::oids({100, 102, 103, 105}));
  // Both copies share the new number, so they form a group of their own instead of joining the
  // originals in 40.
  EXPECT_EQ(d.objects[4].group, 101u);
  EXPECT_EQ(d.objects[5].group, 101u);
  EXPECT_EQ(d.objects[6].group, 104u);
  EXPECT_FALSE(d.objects[7].group);
  // Four ids and two group numbers were drawn: 100 + 6 = 106.
  EXPECT_EQ(d.next_id, ObjectId{106});
}

TEST(Duplicate, LinksFollowTheSourcesCopyOrAreRemoved) {
  auto fonts = ops_fixture::fonts();
  Design d = design_with({object(1, Area{{square(0, 0, 10)}}, "Leaf")});
  // The source id is left unset here, as linked_offsets fills it in from the selection. The offset
  // becomes object 100.
  ASSERT_TRUE(ops::linked_offsets(d, test_support::oids({1}), OffsetLink{ObjectId{}, 1.0}, 1, 0.0, fonts));
  ASSERT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 100}));

  // Works on a copy, so that the second case below starts from the same linked pair.
  Design both = d;
  const auto together = ops::duplicate(both, test_support::oids({1, 100}), 20, 0);
  EXPECT_EQ(together.unlinked, 0u);
  const auto& source_copy = both.objects[2];
  const auto& offset_copy = both.objects[3];
  ASSERT_TRUE(offset_copy.link);
  // The copied link must point at the copied source; left on object 1, the next refresh would pull
  // the offset back to the original's place.
  EXPECT_EQ(offset_copy.link->source, source_copy.id);
  EXPECT_EQ(offset_copy.link_key, ops::link_key(source_copy, *offset_copy.link, offset_copy.shape));
  // The key was taken after the move, so the first refresh finds nothing to redo.
  EXPECT_TRUE(ops::refresh_links(both, fonts).refreshed.empty());

  Design alone = d;
  const auto by_itself = ops::duplicate(alone, test_support::oids({100}), 20, 0);
  // The original source is still in the design, yet the copy does not follow it: the link goes,
  // and is counted so that the caller can report it.
  EXPECT_EQ(by_itself.unlinked, 1u);
  EXPECT_FALSE(alone.objects[2].link);
  EXPECT_FALSE(alone.objects[2].link_key);
}

TEST(Duplicate, RecordsAreCopiedOnlyWhenAllTheirMembersAre) {
  Design d = design_with({object(1, Area{{square(0, 0, 1)}}), object(2, Area{{square(0, 0, 1)}}),
                          object(3, Area{{square(0, 0, 1)}})});
  design::ArrayRec array;
  array.id = ObjectId{50};
  // Listed against design order, so that the copied record shows members being mapped one by one
  // and not sorted: 2, 1 becomes 101, 100.
  array.members = test_support::oids({2, 1});
  array.offsets = {{0, 0}, {100, 0}};
  array.skipped = {1};
  d.arrays.push_back(array);
  d.stage_groups.push_back(design::StageGroup{ObjectId{51}, test_support::oids({1, 2})});
  // Object 3 is in neither selection below, so this group is not copied in either case.
  d.stage_groups.push_back(design::StageGroup{ObjectId{52}, test_support::oids({2, 3})});

  // Copying object 1 alone leaves each record short of a member, so none is copied.
  Design some = d;
  ops::duplicate(some, test_support::oids({1}), 0, 0);
  EXPECT_EQ(some.arrays, d.arrays);
  EXPECT_EQ(some.stage_groups, d.stage_groups);

  ops::duplicate(d, test_support::oids({1, 2}), 0, 0);  // copies 100 (of 1) and 101 (of 2)
  ASSERT_EQ(d.arrays.size(), 2u);
  design::ArrayRec expect = array;
  // Records draw their ids after all the object copies, the array first with 102 and then the
  // stage group with 103. Offsets and skipped places carry over unchanged.
  expect.id = ObjectId{102};
  expect.members = test_support::oids({101, 100});
  EXPECT_EQ(d.arrays[1], expect);
  ASSERT_EQ(d.stage_groups.size(), 3u);
  EXPECT_EQ(d.stage_groups[2], (design::StageGroup{ObjectId{103}, test_support::oids({100, 101})}));
  EXPECT_EQ(d.next_id, ObjectId{104});
}

TEST(Gather, MakesTheObjectsConsecutiveAtTheFirst) {
  Design d = design_with({object(1, Area{}), object(2, Area{}), object(3, Area{}), object(4, Area{}), object(5, Area{}),
                          object(6, Area{}), object(7, Area{})});
  // The block forms where the first selected object stands. 4 and 6 move up behind 1 in design
  // order, whatever the order of the selection, and the unknown 99 is ignored.
  ops::gather(d, test_support::oids({6, 1, 4, 99}));
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 4, 6, 2, 3, 5, 7}));
  ops::gather(d, test_support::oids({}));
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 4, 6, 2, 3, 5, 7}));
}

TEST(Detach, AnOutlineOffsetSplitsIntoOnePathPerRing) {
  Design d = design_with({object(1, Area{{square(0, 0, 30)}}, "Source"),
                          object(2, Area{{square(0, 0, 5), square(10, 0, 5), square(20, 0, 5)}}, "Offset", Style::Run),
                          object(3, Area{{square(0, 0, 5), square(10, 0, 5)}}, "Tatami offset"),
                          object(4, Area{}, "Last")});
  // The key is set only so that its removal can be seen below.
  for (std::size_t i : {1u, 2u}) {
    d.objects[i].link = OffsetLink{ObjectId{1}, -1.0};
    d.objects[i].link_key = 7;
  }
  // In a line style each ring becomes a closed path. The first keeps id 2 and the others take new
  // ids right behind it, so the stacking order against objects 3 and 4 holds.
  const auto ids = ops::detach(d, ObjectId{2});
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, test_support::oids({2, 100, 101}));
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 2, 100, 101, 3, 4}));
  const char* names[] = {"Offset", "Offset 2", "Offset 3"};
  for (std::size_t k = 0; k < 3; ++k) {
    const auto& o = d.objects[1 + k];
    EXPECT_EQ(o.name, names[k]);
    EXPECT_EQ(std::get<Path>(o.shape), (Path{square(10.0 * static_cast<double>(k), 0, 5), true}));
    EXPECT_FALSE(o.link);
    EXPECT_FALSE(o.link_key);
    EXPECT_EQ(o.style, Style::Run);
  }

  // Object 3 was not given Style::Run, so it stays one area with both its rings; only the link and
  // the cached blocks go.
  const auto tatami = ops::detach(d, ObjectId{3});
  ASSERT_TRUE(tatami);
  EXPECT_EQ(*tatami, test_support::oids({3}));
  EXPECT_EQ(std::get<Area>(d.objects[4].shape).rings.size(), 2u);
  EXPECT_FALSE(d.objects[4].link);
  EXPECT_FALSE(d.objects[4].cached_blocks);
}

TEST(Detach, AnOutlineOffsetWithNoRingsStaysOneObject) {
  // An offset shrunk to nothing keeps its place rather than vanishing from the design.
  Design d = design_with({object(1, Area{{square(0, 0, 30)}}, "Source"), object(2, Area{}, "Gone", Style::Run)});
  d.objects[1].link = OffsetLink{ObjectId{1}, -40.0};
  const auto ids = ops::detach(d, ObjectId{2});
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, test_support::oids({2}));
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(d.objects[1].name, "Gone");
  EXPECT_FALSE(d.objects[1].link);
}

TEST(Detach, RefusalsChangeNothing) {
  Design d = design_with({object(1, Area{{square(0, 0, 5)}}, "Plain")});
  const Design before = d;
  // An unknown id and an object without a link get messages of their own, and neither touches the
  // design.
  EXPECT_EQ(ops::detach(d, ObjectId{9}).error().message, "Nothing selected.");
  EXPECT_EQ(ops::detach(d, ObjectId{1}).error().message, "This isn't a linked offset.");
  EXPECT_EQ(d, before);
}

}  // namespace

}  // namespace duplicate_test
