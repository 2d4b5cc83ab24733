/*
 * Runs ops::align and ops::distribute on small hand-made designs and checks the returned unit
 * count, the boxes afterwards and, where nothing may change, the design's text. Positions are
 * millimetres with y growing downwards and the hoop centred on the origin; each move is rounded to
 * 0.1 mm, so results can end slightly off the target. The rows built here give exact spans for the
 * rounding and spacing cases, while small_design adds groups, copies and a held reference. Most
 * operations change the design in place, so cases start from a fresh one.
 */
#include "ops/align.hpp"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace align_test {

using namespace tavelo;
using namespace ops_test;
using geom::BBox;
using ops::AlignTarget;
using ops::AlignTo;
using ops::Spacing;
using test_support::oids;

namespace {

// Outlines 1..n spanning [lo, hi] along x (or y when `down`), listed in the design in
// the given order of spans, 1 mm thick on the other axis.
Design row(std::vector<std::pair<double, double>> spans, bool down = false) {
  Design d = Design::make_default();
  std::uint64_t id = 1;
  for (const auto& [lo, hi] : spans) {
    d.objects.push_back(down ? outline(id, 0, lo, 1, hi - lo) : outline(id, lo, 0, hi - lo, 1));
    ++id;
  }
  // Ids run from 1 in list order, so the next free id is one past the last outline, and object i
  // of the list has id i + 1.
  d.next_id = ObjectId{id};
  return d;
}

// The id must be in the design, because the lookup result is dereferenced unchecked.
BBox box(const Design& d, std::uint64_t id) { return design::object_bbox(*d.get(ObjectId{id})); }

TEST(Align, MovesByWholeMachineSteps) {
  Design d = row({{1.04, 5}, {3.00, 6}});
  // Object 1 already sits on the shared left edge, so only object 2 is counted.
  EXPECT_EQ(ops::align(d, oids({1, 2}), AlignTo::Left, AlignTarget::Selection, std::nullopt), 1u);
  EXPECT_DOUBLE_EQ(box(d, 1).min.x, 1.04);
  EXPECT_DOUBLE_EQ(box(d, 2).min.x, 1.0);  // −1.96 rounded to −2.0
  EXPECT_TRUE(d.objects[0].cached_blocks);   // not moved, cache kept
  EXPECT_FALSE(d.objects[1].cached_blocks);
}

TEST(Align, ASingleUnitLinesUpWithTheHoop) {
  // One unit has nothing else to line up with, even when it is its own key, so its centre at 15
  // moves to the hoop's centre at 0.
  for (const AlignTarget target : {AlignTarget::Selection, AlignTarget::Auto, AlignTarget::Key}) {
    Design d = row({{10, 20}});
    EXPECT_EQ(ops::align(d, oids({1}), AlignTo::CentresAcross, target, ObjectId{1}), 1u);
    EXPECT_DOUBLE_EQ(box(d, 1).center().x, 0.0);
  }
  Design d = small_design();  // hoop 100 × 100
  EXPECT_EQ(ops::align(d, oids({4}), AlignTo::Bottom, AlignTarget::Hoop, std::nullopt), 1u);
  EXPECT_DOUBLE_EQ(box(d, 4).max.y, 50.0);
}

TEST(Align, EachEdgeOverTheSmallDesign) {
  // Units {1, 2} (0, 0)-(16, 10), {3} with its copy (30, 0)-(55, 5), {4} (-20, -20)-(-14, -18).
  struct Case {
    AlignTo to;
    std::size_t count;
    double at;  // where the lined-up edge or centre ends
  };
  // The count leaves out units already in place. The selection spans x -20..55 and y -20..10: for
  // Left, unit {4} is already at -20 and two units move, while no unit is centred on 17.5, so all
  // three move.
  const Case cases[] = {
      {AlignTo::Left, 2, -20},       {AlignTo::CentresAcross, 3, 17.5}, {AlignTo::Right, 2, 55},
      {AlignTo::Top, 2, -20},        {AlignTo::CentresDown, 3, -5},     {AlignTo::Bottom, 2, 10},
  };
  for (const auto& c : cases) {
    Design d = small_design();
    const std::vector<ObjectId> ids = oids({1, 2, 3, 4});
    EXPECT_EQ(ops::align(d, ids, c.to, AlignTarget::Selection, std::nullopt), c.count) << int(c.to);
    for (const auto& u : ops::units(d, ids)) {
      const BBox& b = u.bbox;
      // The enum value is used as an index, so this list must keep the order of AlignTo's values:
      // left, centre, right, then top, centre, bottom.
      const double got = std::vector<double>{b.min.x, b.center().x, b.max.x, b.min.y, b.center().y, b.max.y}
          [static_cast<std::size_t>(c.to)];
      EXPECT_DOUBLE_EQ(got, c.at) << int(c.to) << " unit of " << u.ids.front().value;
    }
    // The group moved as one: its members keep their distance.
    EXPECT_DOUBLE_EQ(box(d, 2).min.x - box(d, 1).min.x, 12.0);
    // The undo check starts from its own fresh design, since d has already been aligned.
    expect_undo_restores(small_design(), [&](Design& e) { ops::align(e, ids, c.to, AlignTarget::Selection, {}); });
  }
}

TEST(Align, TheKeyUnitStaysWhenItIsSelected) {
  Design d = small_design();
  EXPECT_EQ(ops::align(d, oids({1, 2, 3, 4}), AlignTo::Left, AlignTarget::Key, ObjectId{3}), 2u);
  EXPECT_DOUBLE_EQ(box(d, 3).min.x, 30.0);
  EXPECT_DOUBLE_EQ(box(d, 1).min.x, 30.0);
  EXPECT_DOUBLE_EQ(box(d, 4).min.x, 30.0);

  // A key in a group holds the whole group; a key outside the selection aligns as Selection.
  d = small_design();
  // Object 2 holds its group with the top at 0, so only object 4 moves, from -20 down to 0.
  EXPECT_EQ(ops::align(d, oids({1, 2, 4}), AlignTo::Top, AlignTarget::Key, ObjectId{2}), 1u);
  EXPECT_DOUBLE_EQ(box(d, 4).min.y, 0.0);
  d = small_design();
  EXPECT_EQ(ops::align(d, oids({1, 2, 3, 4}), AlignTo::Left, AlignTarget::Key, ObjectId{8}), 2u);
  EXPECT_DOUBLE_EQ(box(d, 3).min.x, -20.0);
}

TEST(Align, AHeldReferenceCountsButStays) {
  Design d = small_design();
  // The held reference is counted as 1 although it stays, and object 4 is already at the target,
  // so the text must not change.
  const std::string before = text_of(d);
  // Reference 6 spans x -40..-35, object 4 -20..-14: right edges meet at -14.
  EXPECT_EQ(ops::align(d, oids({4, 6}), AlignTo::Right, AlignTarget::Selection, std::nullopt), 1u);
  EXPECT_EQ(text_of(d), before);
  // Index 5 is object 6. Once unlocked, the same call really moves it, by 21 mm from -35 to -14.
  d.objects[5].role->unlocked = true;
  EXPECT_EQ(ops::align(d, oids({4, 6}), AlignTo::Right, AlignTarget::Selection, std::nullopt), 1u);
  EXPECT_DOUBLE_EQ(box(d, 6).max.x, -14.0);
}

TEST(Align, NothingToAlign) {
  Design d = small_design();
  const std::string before = text_of(d);
  EXPECT_EQ(ops::align(d, {}, AlignTo::Left, AlignTarget::Selection, std::nullopt), 0u);
  // An id that yields no unit is skipped, even when the hoop would give a target without any other
  // unit.
  EXPECT_EQ(ops::align(d, oids({99}), AlignTo::Left, AlignTarget::Hoop, std::nullopt), 0u);
  EXPECT_EQ(text_of(d), before);
}

TEST(Distribute, SpacesCentresAndGaps) {
  struct Case {
    const char* what;
    Spacing spacing;
    std::vector<std::pair<double, double>> spans;  // the design's order
    std::vector<double> lows;                      // each object's low edge afterwards
  };
  // The outermost units stay. With gaps, spans 2, 6 and 4 wide leave 12 of 24 mm free, so each gap
  // is 6 and the middle one starts at 2 + 6 = 8. In the last case each gap is 7 / 3: the third
  // object belongs at 6.667 and moves 2.7 to 6.7, where following the rounded 3.3 would give 6.6.
  const std::vector<Case> cases = {
      {"centres 0, 4, 20", Spacing::Centres, {{-1, 1}, {3, 5}, {19, 21}}, {-1, 9, 19}},
      {"gaps [0,2] [3,9] [20,24]", Spacing::Gaps, {{0, 2}, {3, 9}, {20, 24}}, {0, 8, 20}},
      {"sorted by centre, not by design order", Spacing::Gaps, {{20, 24}, {0, 2}, {3, 9}}, {20, 0, 8}},
      {"four gaps stay unrounded between moves", Spacing::Gaps, {{0, 1}, {2, 3}, {4, 5}, {10, 11}}, {0, 3.3, 6.7, 10}},
  };
  for (const bool down : {false, true}) {
    for (const auto& c : cases) {
      Design d = row(c.spans, down);
      // Id 4 has no object in the rows of three and is skipped.
      const std::vector<ObjectId> ids = oids({1, 2, 3, 4});
      // Unlike align, the count covers every unit taking part, including the two ends that don't
      // move.
      EXPECT_EQ(ops::distribute(d, ids, !down, c.spacing, 0.0, std::nullopt), c.spans.size()) << c.what;
      for (std::size_t i = 0; i < c.lows.size(); ++i) {
        const BBox b = box(d, i + 1);
        EXPECT_NEAR(down ? b.min.y : b.min.x, c.lows[i], 1e-9) << c.what << " object " << i + 1;
      }
      expect_undo_restores(row(c.spans, down), [&](Design& e) {
        ops::distribute(e, ids, !down, c.spacing, 0.0, std::nullopt);
      });
    }
  }
}

TEST(Distribute, ByGapRoundsEachMoveAndFollowsIt) {
  struct Case {
    const char* what;
    std::optional<ObjectId> key;
    std::vector<double> lows;
  };
  // From the first, object 2 should start at 4; its move of 0.96 rounds to 1.0, so it spans
  // 4.04..10 and object 3 starts at 12. From key 3, object 2 ends at 18 and starts at 12.04, so
  // object 1 moves 8.04, rounded to 8.0.
  const Case cases[] = {
      {"from the first", std::nullopt, {0, 4.04, 12}},
      {"from a key, backwards", ObjectId{3}, {8, 12.04, 20}},
      {"from a key in the middle", ObjectId{2}, {-1, 3.04, 11}},
      {"a key outside the selection", ObjectId{9}, {0, 4.04, 12}},
  };
  for (const auto& c : cases) {
    Design d = row({{0, 2}, {3.04, 9}, {20, 24}});
    EXPECT_EQ(ops::distribute(d, oids({1, 2, 3}), true, Spacing::ByGap, 2.0, c.key), 3u) << c.what;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(box(d, i + 1).min.x, c.lows[i], 1e-9) << c.what << " " << i;
  }
  // Two units are enough.
  Design d = row({{0, 2}, {10, 12}});
  EXPECT_EQ(ops::distribute(d, oids({1, 2}), true, Spacing::ByGap, 0.5, std::nullopt), 2u);
  EXPECT_DOUBLE_EQ(box(d, 2).min.x, 2.5);
}

TEST(Distribute, AHeldUnitTakesPartAsIfItHadMoved) {
  Design d = row({{0, 2}, {3.04, 9}, {20, 24}});
  d.objects[1].set_role(design::RoleKind::Reference);
  EXPECT_EQ(ops::distribute(d, oids({1, 2, 3}), true, Spacing::ByGap, 2.0, std::nullopt), 3u);
  EXPECT_DOUBLE_EQ(box(d, 2).min.x, 3.04);
  // Object 3 is placed after the 4.04..10 that object 2 would have reached, not after its real end
  // at 9, which would give 11.
  EXPECT_DOUBLE_EQ(box(d, 3).min.x, 12.0);
}

TEST(Distribute, TooFewUnitsChangeNothing) {
  struct Case {
    Spacing spacing;
    std::vector<ObjectId> ids;
  };
  // Centres and Gaps need a unit between two fixed ends, so three at least; ByGap needs two. The
  // unknown id 99 doesn't make up the number.
  const Case cases[] = {
      {Spacing::Centres, oids({1, 2})}, {Spacing::Gaps, oids({1, 2})},
      {Spacing::ByGap, oids({1})},      {Spacing::Gaps, oids({1, 2, 99})},
  };
  for (const auto& c : cases) {
    Design d = row({{0, 2}, {5, 6}, {20, 24}});
    const std::string before = text_of(d);
    EXPECT_EQ(ops::distribute(d, c.ids, true, c.spacing, 1.0, std::nullopt), 0u);
    EXPECT_EQ(text_of(d), before);
  }
  // A group counts as one unit.
  Design d = small_design();
  const std::string before = text_of(d);
  EXPECT_EQ(ops::distribute(d, oids({1, 2, 4}), true, Spacing::Centres, 0.0, std::nullopt), 0u);
  EXPECT_EQ(text_of(d), before);
}

}  // namespace

}  // namespace align_test
