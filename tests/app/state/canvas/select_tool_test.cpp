// The Select tool driven frame by frame through the canvas's pointer record: the knob's
// and the handles' reaches (a press reaches further than the hover), scaling with the
// proportions switch and Shift, factors held off 0, rubber bands, clicks, moves (held
// references, Alt copies), Escape putting every drag back, and one drag as one undo step.
#include "app/state/canvas/select_tool.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/state_support.hpp"
#include "ops/snapping.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/documents/session_steps.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using canvas_test::Pointer;
using design::Node;
using design::params::Style;
using geom::Pt;

// The stored fields alone: the stitch caches come and go with every edit.
design::EmbObject stored(const design::EmbObject& o) {
  design::EmbObject copy = o.clone();
  copy.invalidate();
  return copy;
}
std::vector<design::EmbObject> stored(const design::Design& d) {
  std::vector<design::EmbObject> out;
  for (const design::EmbObject& o : d.objects) out.push_back(stored(o));
  return out;
}

// Two 10 mm squares, A at the hoop centre (selected) and B 30 mm right of it, at 10 points
// a millimetre: A's box on screen is (400, 300)–(500, 400), grown to (396, 296)–(504, 404),
// and its knob stands at (450, 270).
class SelectRig : public state_test::StateTest {
 public:
  SelectRig() {
    app.front.design.objects.clear();
    app.snap = false;
    a = select_new(state_test::square(0, 0, 10));
    b = add(state_test::square(30, 0, 10));
    clear_marks();
  }
  design::EmbObject& object(ObjectId id) { return *app.front.design.get(id); }
  // The box of the geometry, not of stitches a move made on the way.
  geom::BBox box_of(ObjectId id) { return design::object_bbox(stored(object(id))); }
  ScreenPt at(Pt world) const { return view.s(world); }
  std::string said() const { return app.said ? app.said->first : std::string("<nothing>"); }
  // A press at `from` and one move that starts the drag, the button still down.
  void start(ScreenPt from, ScreenPt to) {
    pointer.press(from);
    pointer.move(to);
  }

  const View view = canvas_test::view_at(10.0);
  bool shift = false;
  Pointer pointer{[this](const CanvasInput& in) { return select_tool_input(app, in, view, 0.6, shift); }};
  ObjectId a;
  ObjectId b;
};
class SelectTool : public ::testing::Test, public SelectRig {};

TEST_F(SelectTool, TheBoxHandlesAndKnobStandOnTheGrownBox) {
  const std::optional<Rect> box = selection_box(selection_bbox(app), view);
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (Rect{396, 296, 504, 404}));
  EXPECT_EQ(knob_point(*box), (ScreenPt{450, 270}));
  EXPECT_EQ(handle_point(*box, box_handles[0]), (ScreenPt{396, 296}));
  EXPECT_EQ(handle_point(*box, box_handles[3]), (ScreenPt{504, 350}));
  EXPECT_EQ(handle_point(*box, box_handles[6]), (ScreenPt{396, 404}));
  EXPECT_FALSE(selection_box(geom::BBox{}, view));
}

TEST(SelectToolRules, AHandleAndTheKnobAreReachedFurtherByAPressThanByTheHover) {
  const Rect box{396, 296, 504, 404};
  struct Case {
    ScreenPt at;
    BoxHit hover;
    BoxHit press;
  };
  const Case cases[] = {
      {{450, 260.5f}, {BoxPart::Knob, 0}, {BoxPart::Knob, 0}},      // 9.5 from the knob
      {{450, 259.5f}, {}, {BoxPart::Knob, 0}},                      // 10.5
      {{450, 258.5f}, {}, {}},                                      // 11.5
      {{511.5f, 350}, {BoxPart::Handle, 3}, {BoxPart::Handle, 3}},  // 7.5 from the right handle
      {{512.5f, 350}, {}, {BoxPart::Handle, 3}},                    // 8.5
      {{513.5f, 350}, {}, {}},                                      // 9.5
      {{450, 350}, {BoxPart::Inside, 0}, {BoxPart::Inside, 0}},
      {{504, 320}, {BoxPart::Inside, 0}, {BoxPart::Inside, 0}},  // the edge counts as inside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box_hit(box, c.at, false), c.hover) << c.at.x << ", " << c.at.y;
    EXPECT_EQ(box_hit(box, c.at, true), c.press) << c.at.x << ", " << c.at.y;
  }
}

// A 10 mm square at 1 point a millimetre: its grown box (396, 296)–(414, 314) is all
// handle reach, so on the square itself the handles give way and a press moves it; from
// outside it the handles are still there. A box of ordinary size keeps its handles first.
TEST(SelectToolRules, HandlesCrowdingASmallSelectionGiveWayToItsBody) {
  const Rect small{396, 296, 414, 314};
  const Rect wide{396, 296, 504, 314};  // crowded in height alone
  const Rect large{396, 296, 504, 404};
  struct Case {
    const char* what;
    Rect box;
    ScreenPt at;
    BoxHit hit;  // by the hover and by the press alike
  };
  const Case cases[] = {
      {"the middle of the square", small, {405, 305}, {BoxPart::Inside, 0}},
      {"the square's corner", small, {400, 300}, {BoxPart::Inside, 0}},
      {"the square's edge by the right handle", small, {410, 305}, {BoxPart::Inside, 0}},
      {"past the square's corner", small, {395, 295}, {BoxPart::Handle, 0}},
      {"past the square's right edge", small, {415, 305}, {BoxPart::Handle, 3}},
      {"a low strip's middle", wide, {450, 305}, {BoxPart::Inside, 0}},
      {"below a low strip", wide, {450, 316}, {BoxPart::Handle, 5}},
      {"inside a large box by its corner", large, {401, 301}, {BoxPart::Handle, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box_hit(c.box, c.at, false), c.hit) << c.what;
    EXPECT_EQ(box_hit(c.box, c.at, true), c.hit) << c.what;
  }
}

TEST_F(SelectTool, TheHoverAndThePressFollowTheirOwnReaches) {
  struct Case {
    ScreenPt at;
    Cursor cursor;
    bool hint;
    int drag;  // the variant index the press starts
  };
  constexpr int rotate = 5, scale = 4, marquee = 7;
  const Case cases[] = {
      {{450, 260.5f}, Cursor::Alias, true, rotate},   {{450, 259.5f}, Cursor::Default, false, rotate},
      {{450, 258.5f}, Cursor::Default, false, marquee}, {{511.5f, 350}, Cursor::ResizeLeftRight, false, scale},
      {{512.5f, 350}, Cursor::Default, false, scale}, {{513.5f, 350}, Cursor::Default, false, marquee},
  };
  for (const Case& c : cases) {
    SelectRig t;
    t.app.canvas_hint.reset();
    EXPECT_EQ(t.pointer.hover(c.at), c.cursor) << c.at.x << ", " << c.at.y;
    EXPECT_EQ(t.app.canvas_hint.has_value(), c.hint) << c.at.x << ", " << c.at.y;
    if (c.hint) {
      EXPECT_EQ(*t.app.canvas_hint, rotate_hint);
    }
    t.start(c.at, {c.at.x + 5, c.at.y + 5});
    ASSERT_TRUE(t.app.front.drag) << c.at.x << ", " << c.at.y;
    EXPECT_EQ(static_cast<int>(t.app.front.drag->what.index()), c.drag) << c.at.x << ", " << c.at.y;
  }
}

TEST_F(SelectTool, ACornerScalesTheAxesApartWhenShiftEqualsTheProportionsSwitch) {
  struct Case {
    bool keep;
    bool shift;
    geom::BBox box;
  };
  // The bottom-right handle to (20, 15) mm about the top-left corner.
  const Case cases[] = {
      {false, false, {{0, 0}, {20, 15}}},
      {false, true, {{0, 0}, {17.5, 17.5}}},
      {true, false, {{0, 0}, {17.5, 17.5}}},
      {true, true, {{0, 0}, {20, 15}}},
  };
  for (const Case& c : cases) {
    SelectRig t;
    canvas_state(t.app).keep_proportions = c.keep;
    t.shift = c.shift;
    t.pointer.drag({504, 404}, t.at({20, 15}), 6);
    const geom::BBox got = t.box_of(t.a);
    EXPECT_NEAR(got.max.x, c.box.max.x, 1e-6) << c.keep << c.shift;
    EXPECT_NEAR(got.max.y, c.box.max.y, 1e-6) << c.keep << c.shift;
    EXPECT_NEAR(got.min.x, 0.0, 1e-6);
    EXPECT_NEAR(got.min.y, 0.0, 1e-6);
    EXPECT_FALSE(t.app.front.drag);
  }
}

TEST(SelectToolRules, FactorsStayAtLeastTwoHundredthsFromZeroWithTheirSign) {
  struct Case {
    double in, out;
  };
  const Case cases[] = {{-0.01, -0.02}, {0.01, 0.02}, {0.0, 0.02}, {0.019, 0.02}, {-0.5, -0.5}, {0.03, 0.03}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(held_factor(c.in), c.out) << c.in;
  // The right handle dragged just past its anchor flips the selection, no thinner than 0.02.
  EXPECT_EQ(scale_factors({0, 5}, {10, 5}, 1, 0, {-0.1, 7}, false), (Pt{-0.02, 1.0}));
  EXPECT_EQ(scale_factors({0, 5}, {10, 5}, 1, 0, {-5, 7}, false), (Pt{-0.5, 1.0}));
  // A middle handle scales its own axis only; a box with no height is not divided by 0.
  EXPECT_EQ(scale_factors({5, 0}, {5, 10}, 0, 1, {99, 20}, false), (Pt{1.0, 2.0}));
  EXPECT_EQ(scale_factors({5, 0}, {5, 0}, 0, 1, {99, 20}, false), (Pt{1.0, 1.0}));
  // A degenerate diagonal is measured as 1e-9 long, never 0.
  const Pt f = scale_factors({0, 0}, {0, 0}, 1, 1, {0, 0}, false);
  EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y));
  EXPECT_EQ(scale_anchor({{0, 0}, {10, 4}}, -1, 0), (Pt{10, 2}));
  EXPECT_EQ(scale_edge({{0, 0}, {10, 4}}, -1, 0), (Pt{0, 2}));
}

TEST_F(SelectTool, ScalingStartsFromTheSavedCopiesEveryFrame) {
  const design::EmbObject before = stored(object(a));
  pointer.press({504, 350});
  for (const float x : {600.0f, 700.0f, 380.0f, 402.0f, 500.0f}) pointer.move({x, 350});
  // Over the right edge again: the factor is 1 and nothing has drifted.
  EXPECT_EQ(stored(object(a)), before);
  pointer.move({600, 350});
  EXPECT_NEAR(box_of(a).max.x, 20.0, 1e-6);
  pointer.release();
}

TEST_F(SelectTool, RotatingTurnsAboutTheBoxCentreInFifteenDegreeStepsWithShift) {
  // From the knob straight above the centre (5, 5) to the right of it: a quarter turn.
  EXPECT_NEAR(rotation({5, 5}, -std::numbers::pi / 2, {15, 5}, false), std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(rotation({0, 0}, 0.0, {std::cos(0.2), std::sin(0.2)}, true), std::numbers::pi / 12, 1e-12);
  EXPECT_NEAR(rotation({0, 0}, 0.0, {std::cos(0.1), std::sin(0.1)}, true), 0.0, 1e-12);
  shift = true;
  pointer.drag({450, 270}, at({15.2, 5.3}), 5);
  const geom::BBox got = box_of(a);
  EXPECT_NEAR(got.min.x, 0.0, 1e-6);
  EXPECT_NEAR(got.max.y, 10.0, 1e-6);
  // The square's first corner went a quarter turn about (5, 5).
  const auto& ring = std::get<design::Area>(object(a).shape).rings[0];
  EXPECT_NEAR(ring[0].p.x, 10.0, 1e-9);
  EXPECT_NEAR(ring[0].p.y, 0.0, 1e-9);
}

TEST(SelectToolRules, ABandTakesWhatItEnclosesThatIsShownWithItsGroup) {
  state_test::StateTest t;
  design::Design& d = t.app.front.design;
  d.objects.clear();
  const ObjectId a = t.add(state_test::square(0, 0, 10));
  const ObjectId b = t.add(state_test::square(20, 0, 10));
  const ObjectId hidden_ref = t.add(state_test::square(2, 2, 2));
  d.get(hidden_ref)->set_role(design::RoleKind::Reference);
  d.get(hidden_ref)->role->hidden = true;
  const ObjectId cut = t.add(state_test::square(4, 4, 2));
  d.get(cut)->set_role(design::RoleKind::CutLine);
  const ObjectId hidden = t.add(state_test::square(6, 6, 2));
  d.get(hidden)->visible = false;
  const ObjectId mate = t.add(state_test::square(60, 60, 5));
  d.get(a)->group = 7;
  d.get(mate)->group = 7;
  struct Case {
    const char* what;
    geom::BBox band;
    std::vector<ObjectId> selected;
    std::vector<ObjectId> added;
  };
  const Case cases[] = {
      {"touching a box selects nothing", {{5, -1}, {25, 11}}, {}, {}},
      {"an exact box counts, its group comes along", {{0, 0}, {10, 10}}, {}, {a, cut, mate}},
      {"both squares, in design order", {{-1, -1}, {31, 11}}, {}, {a, b, cut, mate}},
      {"what is selected is skipped", {{-1, -1}, {31, 11}}, {mate, a}, {b, cut}},
      {"an empty band", {{100, 100}, {101, 101}}, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(band_pick(d, c.band, c.selected), c.added) << c.what;
}

TEST_F(SelectTool, ABandReplacesTheSelectionAndWithShiftAddsToIt) {
  app.front.selection = {b};
  pointer.drag(at({-2, -2}), at({12, 12}));
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{a});
  shift = true;
  pointer.drag(at({28, -2}), at({42, 12}));
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{a, b}));
  shift = false;
  pointer.drag(at({-2, 30}), at({12, 40}));
  EXPECT_TRUE(app.front.selection.empty());
  EXPECT_EQ(marks(), false);
}

TEST_F(SelectTool, ClicksSelectToggleWithShiftAndAnEmptyShiftClickKeepsTheSelection) {
  pointer.click(at({35, 0}));  // B's edge
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{b});
  shift = true;
  pointer.click(at({0, 5}));
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{b, a}));
  pointer.click(at({-50, -50}));
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{b, a}));
  pointer.click(at({35, 0}));
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{a});
  shift = false;
  pointer.click(at({-50, -50}));
  EXPECT_TRUE(app.front.selection.empty());
}

TEST_F(SelectTool, AClickOnAStageGroupMemberPicksTheGroup) {
  const ObjectId group = app.front.design.next_id;
  app.front.design.stage_groups.push_back({group, {a, b}});
  ++app.front.design.next_id.value;
  pointer.click(at({35, 0}));
  EXPECT_EQ(app.front.picked_copy, (std::pair{group, std::size_t{0}}));
  pointer.click(at({-50, -50}));
  EXPECT_FALSE(app.front.picked_copy);
}

TEST_F(SelectTool, AClickOrDoubleClickOnAnArrayCopyTakesItsObject) {
  design::ArrayRec rec;
  rec.id = app.front.design.next_id;
  ++app.front.design.next_id.value;
  rec.members = {b};
  rec.offsets = {{0, 0}, {0, 200}};  // copy 1 sewn 20 mm lower
  app.front.design.arrays.push_back(rec);
  app.front.selection.clear();
  pointer.click(at({35, 25}));
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{b});
  EXPECT_EQ(app.front.picked_copy, (std::pair{rec.id, std::size_t{1}}));
  pointer.double_click(at({35, 25}));
  EXPECT_EQ(app.tool, Tool::Points);
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{b});
}

TEST_F(SelectTool, DraggingAnUnselectedObjectMovesItAloneAndShiftAddsIt) {
  pointer.drag(at({35, 0}), at({35, 20}));
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{b});
  EXPECT_NEAR(box_of(b).min.y, 20.0, 1e-9);
  EXPECT_NEAR(box_of(a).min.y, 0.0, 1e-9);
  EXPECT_TRUE(said().starts_with("Moved 20.0 mm down")) << said();
  shift = true;
  pointer.drag(at({0, 5}), at({0, 25}));
  // Shift keeps the move on its longer axis and both squares went with it.
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{b, a}));
  EXPECT_NEAR(box_of(b).min.y, 40.0, 1e-9);
  EXPECT_NEAR(box_of(a).min.y, 20.0, 1e-9);
  EXPECT_TRUE(app.front.snap_units.empty());
}

TEST_F(SelectTool, AHeldReferenceMovesNothingAndSaysSo) {
  object(a).set_role(design::RoleKind::Reference);
  const auto before = stored(app.front.design);
  pointer.drag({450, 350}, {550, 380});
  EXPECT_EQ(stored(app.front.design), before);
  EXPECT_EQ(said(), reference_held);
  object(a).role->unlocked = true;
  pointer.drag({450, 350}, {550, 350});
  EXPECT_NEAR(box_of(a).min.x, 10.0, 1e-9);
}

TEST_F(SelectTool, AnAltDragMovesCopiesAndEscapeTakesThemAway) {
  const auto before = stored(app.front.design);
  pointer.modifiers = modifier::alt;
  pointer.press({450, 350});
  pointer.move({500, 350});
  pointer.move({550, 350});
  ASSERT_EQ(app.front.design.objects.size(), 3u);
  EXPECT_EQ(stored(object(a)), before[0]);  // the source stays
  const ObjectId copy = app.front.selection.at(0);
  EXPECT_NE(copy, a);
  EXPECT_NEAR(box_of(copy).min.x, 10.0, 1e-9);
  escape_key(app);
  EXPECT_EQ(stored(app.front.design), before);
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{a});
  EXPECT_FALSE(app.front.drag);
  EXPECT_FALSE(app.front.history.changed);
  pointer.release();
}

TEST_F(SelectTool, EscapeMidDragPutsEveryObjectBackAsThePressFoundIt) {
  enum class Grip { Inside, Corner, Knob };
  for (const Grip grip : {Grip::Inside, Grip::Corner, Grip::Knob}) {
    SelectRig t;
    t.app.front.selection = {t.a, t.b};
    const Rect box = *selection_box(selection_bbox(t.app), t.view);
    const ScreenPt from = grip == Grip::Inside   ? ScreenPt{450, 350}
                          : grip == Grip::Corner ? handle_point(box, box_handles[4])
                                                 : knob_point(box);
    const auto before = stored(t.app.front.design);
    t.pointer.press(from);
    for (float i = 1; i <= 5; ++i) t.pointer.move({from.x + 17.0f * i, from.y + 9.0f * i});
    const int kind = static_cast<int>(grip);
    ASSERT_TRUE(t.app.front.drag) << kind;
    EXPECT_EQ(static_cast<int>(t.app.front.drag->what.index()), 3 + kind);  // Move, Scale, Rotate
    EXPECT_NE(stored(t.app.front.design), before) << kind;
    escape_key(t.app);
    EXPECT_EQ(stored(t.app.front.design), before) << kind;
    EXPECT_FALSE(t.app.front.history.changed) << kind;
    t.pointer.release();
    EXPECT_EQ(stored(t.app.front.design), before) << kind;
  }
}

TEST_F(SelectTool, AMoveOfTwentyFramesIsOneUndoStepAtTheNextIdleFrame) {
  app.front.history.reset(app.front.design);
  const std::size_t depth = app.front.history.undo_depth();
  const auto before = stored(app.front.design);
  const auto frame_then_idle = [&](auto&& step) {
    host.button_down = true;
    step();
    autosave(app, host);
  };
  frame_then_idle([&] { pointer.press({450, 350}); });
  for (float i = 1; i <= 20; ++i) frame_then_idle([&] { pointer.move({450.0f + 5.0f * i, 350}); });
  EXPECT_EQ(app.front.history.undo_depth(), depth);
  host.button_down = false;
  pointer.release();
  autosave(app, host);
  EXPECT_EQ(app.front.history.undo_depth(), depth + 1);
  EXPECT_NEAR(box_of(a).min.x, 10.0, 1e-9);
  app.undo();
  EXPECT_EQ(stored(app.front.design), before);
}

TEST_F(SelectTool, AMarkerDragsTheEntryPointAndAnObjectGoneMidDragChangesNothing) {
  object(a).seq.entry = Pt{0, 0};
  // The pin's head stands 14 points above its point.
  pointer.press({400, 286});
  pointer.move({420, 286});
  ASSERT_TRUE(app.front.drag && app.front.drag->as<Drag::Marker>());
  pointer.move({430, 306});
  EXPECT_EQ(object(a).seq.entry, (Pt{3, 0.6}));
  EXPECT_EQ(marks(), true);
  pointer.release();
  EXPECT_FALSE(app.front.drag);

  // A move whose object an agent deleted meanwhile moves what is left and ends cleanly.
  app.front.selection = {a, b};
  pointer.press({450, 350});
  pointer.move({460, 350});
  std::erase_if(app.front.design.objects, [&](const design::EmbObject& o) { return o.id == a; });
  pointer.move({500, 350});
  EXPECT_NEAR(box_of(b).min.x, 35.0, 1e-9);
  pointer.release();
  EXPECT_FALSE(app.front.drag);
}

TEST_F(SelectTool, ADoubleClickOpensTheObjectInThePointsTool) {
  app.front.selection = {a, b};
  app.front.measure = std::pair{Pt{0, 0}, Pt{1, 1}};
  pointer.double_click(at({-50, -50}));
  EXPECT_EQ(app.tool, Tool::Select);
  pointer.double_click(at({35, 0}));
  EXPECT_EQ(app.tool, Tool::Points);
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{b});
  EXPECT_FALSE(app.front.measure);
}

TEST_F(SelectTool, AnArraySelectionHasNoKnobOrHandlesButMovesFromInsideItsBox) {
  design::ArrayRec rec;
  rec.id = app.front.design.next_id;
  ++app.front.design.next_id.value;
  rec.members = {a, b};
  app.front.design.arrays.push_back(rec);
  app.front.selection = {a, b};
  ASSERT_TRUE(selection_is_array(app));
  // The box runs from (396, 296) to (804, 404): its knob would stand at (600, 270).
  EXPECT_EQ(pointer.hover({600, 270}), Cursor::Default);
  EXPECT_EQ(pointer.hover({804, 350}), Cursor::Default);
  EXPECT_EQ(pointer.hover(at({20, 5})), Cursor::Default);
  start({600, 270}, {605, 275});
  EXPECT_TRUE(app.front.drag && app.front.drag->as<Drag::Marquee>());
  pointer.release();
  app.front.selection = {a, b};
  // Between the squares nothing is hit, but the press is inside the box.
  pointer.drag(at({20, 5}), at({25, 5}));
  EXPECT_NEAR(box_of(a).min.x, 5.0, 1e-9);
  EXPECT_NEAR(box_of(b).min.x, 35.0, 1e-9);
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
