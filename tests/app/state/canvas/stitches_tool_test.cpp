// The Stitches tool driven frame by frame through the canvas's pointer record: the list it
// shows, ties between stitches, insertion only beside sewn lines, the first edit of
// generated stitches making the object's hand-edited list, rubber bands with and
// without Shift, clicks and moves.
#include "app/state/canvas/stitches_tool.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "lettering/lettering.hpp"
#include "app/state/state_support.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using canvas_test::Pointer;
using design::ManualCmd;
using design::ManualStitch;
using design::Node;
using design::params::Style;
using geom::Pt;

// These tests check the stitch-editing tool at two levels. Plain calls to the hit, insertion and
// list-reading functions pin down their distances and ties, while fixture tests send presses,
// moves and clicks through a pointer whose callback runs the tool once per event on a shared app.
// Results are then read back from the design, the picked stitch indices, the selection and the
// change marks. Generated stitches exist only after the stitch cache is built, so tests that need
// them build it before they read the list or touch the pointer.
ManualStitch st(double x, double y) { return {{x, y}, ManualCmd::Stitch}; }
ManualStitch jump(double x, double y) { return {{x, y}, ManualCmd::Jump}; }

// One selected object of hand-placed stitches at 10 points a millimetre: a jump to the
// origin, a stitch 10 mm right, a jump 10 mm down and a stitch 10 mm further right.
class StitchesRig : public state_test::StateTest {
 public:
  // The marks are cleared last, so a later marks() reports what the test did and not this setup.
  // The placed object stays the selected one when the square is added, and the square serves as a
  // second object to click on.
  StitchesRig() {
    app.front.design.objects.clear();
    placed = select_new(design::Stitches{{jump(0, 0), st(10, 0), jump(10, 10), st(20, 10)}}, Style::Run);
    other = add(state_test::square(40, 40, 10));
    set_tool(app, Tool::Stitches);
    clear_marks();
  }
  std::vector<ManualStitch> list(ObjectId id) { return frame_stitches(*app.front.design.get(id)); }
  ScreenPt at(Pt world) const { return view.s(world); }

  const View view = canvas_test::view_at(10.0);
  bool shift = false;
  double tolerance = 0.6;
  // The callback reads tolerance and shift through this at each event, so a test can change either
  // between two gestures and the next event sees it.
  Pointer pointer{[this](const CanvasInput& in) { return stitches_tool_input(app, in, view, tolerance, shift); }};
  ObjectId placed;
  ObjectId other;
};
class StitchesTool : public ::testing::Test, public StitchesRig {};

// Reach is measured in screen points and ends just short of 8: at 10 points a millimetre, 0.79 mm
// is 7.9 points and hits, 0.8 mm misses. In the second case the last stitch is 1 point away and
// beats two at 2.5, so order matters only in a tie.
TEST(StitchesToolRules, TheNearestStitchWinsAndTheEarlierTakesATie) {
  const View view = canvas_test::view_at(10.0);
  struct Case {
    std::vector<ManualStitch> list;
    Pt pointer;
    std::optional<std::size_t> found;
  };
  const Case cases[] = {
      {{st(0, 0), st(0.5, 0)}, {0.25, 0}, 0},          // 2.5 points from both
      {{st(0.5, 0), st(0, 0), st(0.25, 0.1)}, {0.25, 0}, 2},
      {{st(0, 0), st(0, 0)}, {0.1, 0}, 0},             // two stitches on one spot
      {{st(0, 0)}, {0.79, 0}, 0},
      {{st(0, 0)}, {0.8, 0}, std::nullopt},            // 8 points is out of reach
      {{}, {0, 0}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(stitch_under(c.list, view.s(c.pointer), view), c.found) << c.pointer.x;
}

// The index returned is that of the stitch ending the line, so inserting there splits the line in
// two. A line counts as sewn when it ends in a stitch, which rules out the one into the jump at
// (10, 10). Reach is twice the tolerance: 0.6 gives 1.2 mm, so 1.14 is in and 1.26 is out.
TEST(StitchesToolRules, AStitchGoesInOnlyBesideASewnLine) {
  const std::vector<ManualStitch> list{jump(0, 0), st(10, 0), jump(10, 10), st(20, 10)};
  struct Case {
    const char* what;
    Pt p;
    double tolerance;
    std::optional<std::size_t> at;
  };
  // At (10.1, 5) the first line's end is about 5.001 mm away and the last line exactly 5, both
  // within the 6 mm that a tolerance of 3.0 allows, so 3 wins. At (25, 10) the distance runs to
  // the line's end, 5 mm, and the answer is still 3: a stitch is never appended after the last.
  const Case cases[] = {
      {"on the first line", {5, 0.1}, 0.6, 1},
      {"1.9 × the tolerance off it", {5, 1.14}, 0.6, 1},
      {"2.1 × the tolerance off it", {5, 1.26}, 0.6, std::nullopt},
      {"beside the jump, nothing sewn near", {10.1, 5}, 0.6, std::nullopt},
      {"beside the jump, the nearer sewn line", {10.1, 5}, 3.0, 3},
      {"past the last stitch", {25, 10}, 3.0, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(insertion_at(list, c.p, c.tolerance), c.at) << c.what;
  // Two sewn lines at one distance: the earlier.
  const std::vector<ManualStitch> twin{st(0, 0), st(10, 0), st(10, 2), st(0, 2)};
  EXPECT_EQ(insertion_at(twin, {5, 1}, 1.0), std::optional<std::size_t>{1});
  // A line shorter than 1e-6 mm is measured from its start.
  const std::vector<ManualStitch> dot{st(3, 3), st(3, 3)};
  EXPECT_EQ(insertion_at(dot, {3.5, 3}, 0.6), std::optional<std::size_t>{1});
}

TEST(StitchesToolRules, TheListShownIsTheOwnTheHandEditedOrTheGeneratedOne) {
  state_test::StateTest t;
  design::Design& d = t.app.front.design;
  d.objects.clear();
  const ObjectId own = t.add(design::Stitches{{jump(1, 1), st(2, 1)}}, Style::Run);
  const ObjectId satin = t.add(design::Path{{Node::corner({0, 0}), Node::corner({20, 0})}, false}, Style::Satin);
  lettering::FontCache fonts;
  stitch::ensure_cache(d, fonts);
  const std::vector<ManualStitch> generated = stitch::blocks_to_manual(*d.get(satin)->cached_blocks);
  // Guards the comparison below from passing on an empty or trivial list.
  ASSERT_GT(generated.size(), 10u);
  EXPECT_EQ(frame_stitches(*d.get(own)), (std::vector<ManualStitch>{jump(1, 1), st(2, 1)}));
  EXPECT_EQ(frame_stitches(*d.get(satin)), generated);
  // The generated blocks are still cached here, so this shows that a hand-edited list takes
  // precedence over them.
  d.get(satin)->manual = std::vector<ManualStitch>{st(5, 5)};
  EXPECT_EQ(frame_stitches(*d.get(satin)), std::vector<ManualStitch>{st(5, 5)});
  d.get(satin)->manual.reset();
  // Both sources have to go: with the hand-edited list reset but the cache kept, the generated
  // stitches would show again.
  d.get(satin)->invalidate();
  EXPECT_TRUE(frame_stitches(*d.get(satin)).empty());
  // Without stitches of either kind nothing can be inserted.
  EXPECT_FALSE(insert_stitch(*d.get(satin), 0, {1, 1}));
  // A refused insertion must not leave an empty hand-edited list behind, since that would count as
  // the object having one.
  EXPECT_FALSE(d.get(satin)->manual);
}

TEST_F(StitchesTool, ADoubleClickBesideAJumpInsertsOnTheNearestSewnLine) {
  tolerance = 3.0;
  pointer.double_click(at({10.1, 5}));
  EXPECT_EQ(list(placed),
            (std::vector<ManualStitch>{jump(0, 0), st(10, 0), jump(10, 10), st(10.1, 5), st(20, 10)}));
  EXPECT_EQ(app.front.picked_stitches, std::vector<std::size_t>{3});
  EXPECT_EQ(marks(), true);
  clear_marks();
  tolerance = 0.6;
  const auto before = list(placed);
  // The nearest sewn line is 20 mm away and the reach is back to 1.2 mm, so neither the list nor
  // the marks may change.
  pointer.double_click(at({10.1, 30}));
  EXPECT_EQ(list(placed), before);
  EXPECT_EQ(marks(), false);
}

TEST_F(StitchesTool, TheFirstInsertOnASatinMakesItsHandEditedListAndPicksTheNewStitch) {
  const ObjectId satin = add(design::Path{{Node::corner({0, 20}), Node::corner({20, 20})}, false}, Style::Satin);
  app.front.design.get(satin)->params.width = 4.0;
  app.front.selection = {satin};
  lettering::FontCache fonts;
  stitch::ensure_cache(app.front.design, fonts);
  const std::vector<ManualStitch> generated = list(satin);
  // The longest sewn line, crossed in its middle, far from every needle point.
  std::size_t longest = 0;
  // Line i runs from stitch i - 1 to stitch i, so index 0 can stand for none found yet. Testing
  // for it first also keeps longest - 1 from wrapping below zero.
  for (std::size_t i = 1; i < generated.size(); ++i) {
    if (generated[i].cmd != ManualCmd::Stitch) continue;
    if (longest == 0 || Pt::dist(generated[i - 1].p, generated[i].p) >
                            Pt::dist(generated[longest - 1].p, generated[longest].p)) {
      longest = i;
    }
  }
  ASSERT_GT(longest, 0u);
  const Pt middle = (generated[longest - 1].p + generated[longest].p) * 0.5;
  clear_marks();
  pointer.double_click(at(middle));
  const design::EmbObject& o = *app.front.design.get(satin);
  ASSERT_TRUE(o.manual);
  ASSERT_EQ(o.manual->size(), generated.size() + 1);
  // The generated list with one plain stitch put in where the double click was, picked.
  ASSERT_EQ(app.front.picked_stitches.size(), 1u);
  // The index is taken from the pick and not assumed to be longest, because another sewn line may
  // pass just as near the middle.
  const std::size_t at_index = app.front.picked_stitches[0];
  std::vector<ManualStitch> expected = generated;
  expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at_index), st(0, 0));
  // The expected point makes the same trip to the screen and back as the click, so rounding on the
  // way cannot break the exact comparison.
  expected[at_index].p = view.w(at(middle));
  EXPECT_EQ(*o.manual, expected);
  EXPECT_GE(at_index, 1u);
  // The cached blocks were made without the new stitch, so they must be dropped.
  EXPECT_FALSE(o.cached_blocks);
  EXPECT_EQ(marks(), true);
  // From now on the tool shows the hand-edited list.
  EXPECT_EQ(list(satin), *o.manual);
}

// Each band starts about 14 points from the nearest stitch, beyond the 8-point reach; a press on a
// stitch would move it instead. Jumps are picked like stitches, as indices 0 and 2 show.
TEST_F(StitchesTool, ABandReplacesThePicksAndWithShiftAddsToThem) {
  pointer.drag(at({-1, -1}), at({11, 1}));
  EXPECT_EQ(app.front.picked_stitches, (std::vector<std::size_t>{0, 1}));
  shift = true;
  pointer.drag(at({19, 9}), at({21, 11}));
  EXPECT_EQ(app.front.picked_stitches, (std::vector<std::size_t>{0, 1, 3}));
  pointer.drag(at({-1, -1}), at({1, 1}));  // already picked: not twice
  EXPECT_EQ(app.front.picked_stitches, (std::vector<std::size_t>{0, 1, 3}));
  shift = false;
  pointer.drag(at({9, 9}), at({11, 11}));
  EXPECT_EQ(app.front.picked_stitches, std::vector<std::size_t>{2});
  EXPECT_FALSE(app.front.drag);
  EXPECT_EQ(marks(), false);
}

TEST_F(StitchesTool, ClicksPickToggleWithShiftAndAMissClearsThePicksOnly) {
  pointer.click(at({10, 0}));
  EXPECT_EQ(app.front.picked_stitches, std::vector<std::size_t>{1});
  shift = true;
  pointer.click(at({20, 10}));
  EXPECT_EQ(app.front.picked_stitches, (std::vector<std::size_t>{1, 3}));
  pointer.click(at({10, 0}));
  EXPECT_EQ(app.front.picked_stitches, std::vector<std::size_t>{3});
  shift = false;
  pointer.click(at({-30, -30}));
  EXPECT_TRUE(app.front.picked_stitches.empty());
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{placed});
  EXPECT_EQ(pointer.hover(at({10, 0})), Cursor::PointingHand);
  EXPECT_EQ(pointer.hover(at({5, 5})), Cursor::Default);
  // A click on another object edits that one.
  pointer.click(at({45, 45}));
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{other});
  EXPECT_EQ(marks(), false);
}

// Picked stitches share one offset: dragging stitch 1 by (2, 1) also takes stitch 3 from (20, 10)
// to (22, 11). The later press on stitch 0 replaces those picks, so they stay put.
TEST_F(StitchesTool, ADragMovesThePickedStitches) {
  pointer.click(at({20, 10}));
  shift = true;
  // Pressing an unpicked stitch with Shift adds it, and both move.
  pointer.drag(at({10, 0}), at({12, 1}));
  EXPECT_EQ(list(placed), (std::vector<ManualStitch>{jump(0, 0), st(12, 1), jump(10, 10), st(22, 11)}));
  shift = false;
  // Without Shift a press on an unpicked stitch moves it alone.
  pointer.drag(at({0, 0}), at({0, -2}));
  EXPECT_EQ(list(placed), (std::vector<ManualStitch>{jump(0, -2), st(12, 1), jump(10, 10), st(22, 11)}));
  EXPECT_EQ(app.front.picked_stitches, std::vector<std::size_t>{0});
  EXPECT_EQ(marks(), true);
}

TEST_F(StitchesTool, TheFirstMoveOfGeneratedStitchesGivesTheObjectItsOwnList) {
  const ObjectId satin = add(design::Path{{Node::corner({0, 20}), Node::corner({20, 20})}, false}, Style::Satin);
  app.front.selection = {satin};
  lettering::FontCache fonts;
  stitch::ensure_cache(app.front.design, fonts);
  const std::vector<ManualStitch> generated = list(satin);
  const Pt first = generated.at(0).p;
  // If another needle point shares this spot, the earlier index wins the tie, so it is stitch 0
  // that moves.
  pointer.drag(at(first), at(first + Pt{0, -3}));
  const design::EmbObject& o = *app.front.design.get(satin);
  ASSERT_TRUE(o.manual);
  ASSERT_EQ(o.manual->size(), generated.size());
  // A small tolerance allows for rounding through screen coordinates; the untouched stitches below
  // must match exactly.
  EXPECT_LT(Pt::dist((*o.manual)[0].p, first + Pt{0, -3}), 1e-4);
  for (std::size_t i = 1; i < generated.size(); ++i) EXPECT_EQ((*o.manual)[i], generated[i]) << i;
}

TEST_F(StitchesTool, WithNothingSelectedAClickChoosesTheObjectToEdit) {
  app.front.selection.clear();
  pointer.click(at({-30, -30}));
  EXPECT_TRUE(app.front.selection.empty());
  pointer.click(at({45, 45}));
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{other});
  EXPECT_FALSE(app.front.drag);
}

TEST_F(StitchesTool, AnObjectGoneMidDragIsLeftAlone) {
  pointer.press(at({10, 0}));
  pointer.move(at({11, 0}));
  // The object disappears after the first move has begun the drag, so the next move and the
  // release must cope with an id that finds nothing.
  std::erase_if(app.front.design.objects, [&](const design::EmbObject& o) { return o.id == placed; });
  pointer.move(at({13, 0}));
  pointer.release();
  EXPECT_FALSE(app.front.drag);
  EXPECT_EQ(app.front.design.objects.size(), 1u);
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
