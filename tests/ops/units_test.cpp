#include "ops/units.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace units_test {

using namespace tavelo;
using namespace ops_test;
using geom::BBox;
using test_support::oids;

namespace {

TEST(Units, KeepOnlySelectedMembersInDesignOrder) {
  const Design d = small_design();
  // Two of a group of three: one unit boxing just the two.
  Design three = d;
  three.objects.push_back(outline(9, 50, 50, 1, 1, 7));
  auto u = ops::units(three, oids({2, 1}));
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].ids, oids({1, 2}));
  EXPECT_EQ(u[0].bbox, (BBox{{0, 0}, {16, 10}}));

  // Units follow the design's order, unknown and repeated ids are skipped.
  u = ops::units(d, oids({4, 99, 3, 4, 1}));
  ASSERT_EQ(u.size(), 3u);
  EXPECT_EQ(u[0].ids, oids({1}));
  EXPECT_EQ(u[1].ids, oids({3}));
  EXPECT_EQ(u[2].ids, oids({4}));
  EXPECT_TRUE(ops::units(d, {}).empty());
}

// A few ids are looked up by walking the design, many through maps made once: both
// find the same units, groups, array copies and design order included, whatever the
// number of ids (unknown and repeated ones pad a selection past the few).
TEST(Units, FewOrManyIdsFindTheSameUnits) {
  Design d = small_design();
  d.objects.push_back(outline(9, 50, 50, 1, 1, 7));
  const std::vector<std::vector<ObjectId>> selections = {oids({2, 1}), oids({9}), oids({3}), oids({8, 3, 4}),
                                                         oids({6, 7, 5, 2})};
  const auto boxes = [](const std::vector<ops::Unit>& units) {
    std::vector<std::pair<std::vector<ObjectId>, BBox>> out;
    for (const ops::Unit& u : units) out.emplace_back(u.ids, u.bbox);
    return out;
  };
  for (const std::vector<ObjectId>& few : selections) {
    std::vector<ObjectId> many = few;
    for (std::uint64_t extra = 0; extra < 12; ++extra) many.push_back(extra % 2 == 0 ? ObjectId{900 + extra} : few[0]);
    SCOPED_TRACE(::testing::PrintToString(few.size()) + " ids");
    const auto expected = boxes(ops::units(d, few));
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(boxes(ops::units(d, many)), expected);
  }
}

TEST(Units, AnObjectWithoutGeometryFormsNoUnit) {
  Design d = small_design();
  d.objects.push_back(object(9, Path{}));
  EXPECT_TRUE(ops::units(d, oids({9})).empty());
  EXPECT_TRUE(ops::unit_bbox(d, oids({9})).is_empty());
}

TEST(UnitBbox, CoversEverySewnArrayCopy) {
  struct Case {
    const char* what;
    std::vector<design::CopyOffset> offsets;
    std::vector<std::uint64_t> skipped;
    BBox expected;
  };
  const BBox member{{30, 0}, {35, 5}};
  const std::vector<Case> cases = {
      {"skipped copy 2 leaves out +40 mm", {{0, 0}, {200, 0}, {400, 0}}, {2}, BBox{{30, 0}, {55, 5}}},
      {"every copy", {{0, 0}, {200, 0}, {400, 0}}, {}, BBox{{30, 0}, {75, 5}}},
      {"copy 0 always counts", {{0, 0}, {200, 0}}, {0}, BBox{{30, 0}, {55, 5}}},
      {"copy 0 alone", {{0, 0}, {0, -150}}, {1}, member},
      {"tenths of a mm on both axes", {{0, 0}, {-5, 25}}, {}, BBox{{29.5, 0}, {35, 7.5}}},
      {"no offsets", {}, {}, BBox{}},
  };
  for (const auto& c : cases) {
    Design d = small_design();
    d.arrays[0].offsets = c.offsets;
    d.arrays[0].skipped = c.skipped;
    EXPECT_EQ(ops::unit_bbox(d, oids({3})), c.expected) << c.what;
  }
}

TEST(UnitBbox, LooksUpTheArrayByTheFirstId) {
  const Design d = small_design();
  // Object 4 is no array member, so the array's copies play no part.
  EXPECT_EQ(ops::unit_bbox(d, oids({4, 3})), (BBox{{-20, -20}, {35, 5}}));
  EXPECT_EQ(ops::unit_bbox(d, oids({3, 4})), (BBox{{-20, -20}, {55, 5}}));
  EXPECT_TRUE(ops::unit_bbox(d, {}).is_empty());
}

TEST(OtherUnits, ListEligibleUnselectedObjects) {
  Design d = small_design();
  // Hidden 5 and the hidden cut line 7 are out; the reference 6 is shown and counts
  // although it is not visible. Of the group only the unselected member remains.
  auto u = ops::other_units(d, oids({1, 4}));
  std::vector<std::vector<ObjectId>> ids;
  for (const auto& unit : u) ids.push_back(unit.ids);
  EXPECT_EQ(ids, (std::vector<std::vector<ObjectId>>{oids({2}), oids({3}), oids({6}), oids({8})}));

  d.objects[6].role->hidden = false;  // the cut line shown
  d.objects[5].role->hidden = true;   // the reference hidden
  ids.clear();
  for (const auto& unit : ops::other_units(d, oids({1, 2, 3, 4, 8}))) ids.push_back(unit.ids);
  EXPECT_EQ(ids, (std::vector<std::vector<ObjectId>>{oids({7})}));
}

TEST(Ordered, GivesEachPositionOnceAscending) {
  const Design d = small_design();
  EXPECT_EQ(ops::ordered(d, oids({7, 3, 7})), (std::vector<std::size_t>{2, 6}));
  EXPECT_EQ(ops::ordered(d, oids({99, 8, 1})), (std::vector<std::size_t>{0, 7}));
  EXPECT_TRUE(ops::ordered(d, {}).empty());
}

TEST(Group, TakesTheCounterOnlyForTwoOrMoreIds) {
  Design d = small_design();
  const std::string before = text_of(d);
  EXPECT_FALSE(ops::group(d, oids({4})));
  EXPECT_FALSE(ops::group(d, {}));
  EXPECT_EQ(text_of(d), before);

  EXPECT_TRUE(ops::group(d, oids({4, 8})));
  EXPECT_EQ(d.next_id, ObjectId{101});
  EXPECT_EQ(d.get(ObjectId{4})->group, 100u);
  EXPECT_EQ(d.get(ObjectId{8})->group, 100u);
  EXPECT_EQ(d.get(ObjectId{1})->group, 7u);

  // One real id and a stale one still form a group, of one object.
  EXPECT_TRUE(ops::group(d, oids({3, 99})));
  EXPECT_EQ(d.next_id, ObjectId{102});
  EXPECT_EQ(d.get(ObjectId{3})->group, 101u);

  ops::ungroup(d, oids({1, 4, 99}));
  EXPECT_FALSE(d.get(ObjectId{1})->group);
  EXPECT_FALSE(d.get(ObjectId{4})->group);
  EXPECT_EQ(d.get(ObjectId{2})->group, 7u);
  EXPECT_EQ(d.get(ObjectId{8})->group, 100u);
}

TEST(Group, UndoTakesItBack) {
  expect_undo_restores(small_design(), [](Design& d) { ops::group(d, oids({4, 8})); });
  expect_undo_restores(small_design(), [](Design& d) { ops::ungroup(d, oids({1, 2})); });
}

TEST(AlignTarget, ResolvesToWhatAnAlignUses) {
  using ops::AlignTarget;
  struct Case {
    AlignTarget target;
    std::size_t units;
    bool key_in;
    AlignTarget expected;
  };
  const Case cases[] = {
      {AlignTarget::Key, 1, true, AlignTarget::Hoop},
      {AlignTarget::Key, 3, false, AlignTarget::Selection},
      {AlignTarget::Key, 2, true, AlignTarget::Key},
      {AlignTarget::Auto, 0, false, AlignTarget::Hoop},
      {AlignTarget::Auto, 2, false, AlignTarget::Selection},
      {AlignTarget::Selection, 1, true, AlignTarget::Hoop},
      {AlignTarget::Selection, 5, true, AlignTarget::Selection},
      {AlignTarget::Hoop, 5, true, AlignTarget::Hoop},
      {AlignTarget::Hoop, 0, false, AlignTarget::Hoop},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ops::resolve(c.target, c.units, c.key_in), c.expected)
        << int(c.target) << " " << c.units << " " << c.key_in;
  }
  EXPECT_EQ(ops::label(AlignTarget::Auto), "each other");
  EXPECT_EQ(ops::label(AlignTarget::Key), "The key object");
  EXPECT_EQ(ops::help(AlignTarget::Hoop), "Centres to the hoop's centre lines, edges to its sewing field's edges");
}

}  // namespace

}  // namespace units_test
