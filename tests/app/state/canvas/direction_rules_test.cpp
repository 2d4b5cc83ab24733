// The stitch direction on the canvas: the Angle tool's line over fills and satins (its
// targets, the angle it sets, the rung it places, the angle line with Alt, the toasts),
// and the handle's grips turned by the pointer (the −1 grip the other way round,
// normalised angles, regeneration held to every 0.06 s) and by the arrow keys.
#include "app/state/canvas/direction_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/state_support.hpp"
#include "app/state/commands/key_dispatch.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using canvas_test::Pointer;
using design::Node;
using design::params::Style;
using geom::Pt;

// An open path with two corners. It serves the tests as a satin's centre line and as a plain run,
// depending on the style it is added with.
design::Shape angle_line(Pt a, Pt b) { return design::Path{{Node::corner(a), Node::corner(b)}, false}; }

// A column between two horizontal rails from x = 0 to 40, y = 0 and y = 10.
design::Column column(std::vector<design::Rung> rungs = {}) {
  // The first list is the rail at y = 0 and the second the one at y = 10, so a rung's first point
  // lies on the upper rail and its second on the lower.
  return design::Column{{Node::corner({0, 0}), Node::corner({40, 0})},
                        {Node::corner({0, 10}), Node::corner({40, 10})},
                        std::move(rungs)};
}

// Drives the Angle tool through simulated pointer drags on an otherwise empty design. The view
// shows 10 points per millimetre, so design coordinates go through view.s before they reach the
// pointer.
struct AngleTool : ::testing::Test, state_test::StateTest {
  AngleTool() {
    app.front.design.objects.clear();
    app.tool = Tool::Angle;
  }
  View view = canvas_test::view_at(10.0);
  // The lambda captures this and reads app and view on each event, so a test may change the tool,
  // selection or design between drags.
  Pointer pointer{[this](const CanvasInput& in) { return direction_tool_input(app, in, view, 0.6); }};
  double angle(ObjectId id) { return app.front.design.get(id)->params.angle; }
  // Drains the toasts, so each expectation sees just those posted since the last call. The flag in
  // a pair is true in these tests when the line was refused and false when it changed something.
  std::vector<std::pair<std::string, bool>> toasts_now() {
    auto t = toasts();
    app.toasts.clear();
    return t;
  }
};

TEST_F(AngleTool, ALineSetsTheTargetsAngleRoundedWithACountedToast) {
  // Each select_new adds to the selection: the drag below has to turn all three squares.
  const ObjectId a = select_new(state_test::square(0, 0, 10));
  const ObjectId b = select_new(state_test::square(20, 0, 10));
  const ObjectId c = select_new(state_test::square(40, 0, 10));
  // A line drawn away from every object turns the three selected fills.
  pointer.drag(view.s({0, 30}), view.s({10, 40.2}));
  // The line rises by 10.2 over 10 in x, which is atan(1.02) = 45.57°, rounded to 46.
  EXPECT_EQ(angle(a), 46.0);
  EXPECT_EQ(angle(b), 46.0);
  EXPECT_EQ(angle(c), 46.0);
  EXPECT_EQ(toasts_now(), (std::vector<std::pair<std::string, bool>>{{"Stitch direction 46\u00b0 for 3 objects", false}}));
  // Narrowing the selection to one fill also checks the singular "1 object" in the toast.
  app.front.selection = {a};
  pointer.drag(view.s({10, 30}), view.s({0, 30}));
  EXPECT_EQ(angle(a), 180.0) << "a line pointing left is 180, never -180";
  EXPECT_EQ(toasts_now(), (std::vector<std::pair<std::string, bool>>{{"Stitch direction 180\u00b0 for 1 object", false}}));
  EXPECT_FALSE(app.front.drag.has_value());
}

TEST_F(AngleTool, ShiftSnapsTheLineTo15DegreesAndShortLinesDoNothing) {
  const ObjectId a = select_new(state_test::square(0, 0, 10));
  pointer.modifiers = modifier::shift;
  // 21.8 / 15 = 1.45, so the nearest step is one times 15.
  pointer.drag(view.s({0, 30}), view.s({10, 34}));  // 21.8° → 15°
  EXPECT_EQ(angle(a), 15.0);
  // The pointer keeps its modifiers from drag to drag, so Shift has to be released by hand.
  pointer.modifiers = 0;
  // The first drag left its own toast; without this the emptiness check below could not speak for
  // the short line.
  app.toasts.clear();
  // The offset (0.5, 0.2) is 0.539 mm long, or 5.4 points at this zoom. Had it counted, the angle
  // would have become 22, so a remaining 15 shows that the line was dropped.
  pointer.drag(view.s({0, 30}), view.s({0.5, 30.2}));  // 5.4 points
  EXPECT_EQ(angle(a), 15.0);
  EXPECT_TRUE(toasts().empty());
  // Snapping turns the end about the start and keeps the drawn length, here hypot(10, 4) = 10.77,
  // instead of projecting the end onto the 15° ray.
  const Pt end = line_end({0, 0}, {10, 4}, true);
  EXPECT_NEAR(end.len(), std::hypot(10.0, 4.0), 1e-9);
  EXPECT_NEAR(std::atan2(end.y, end.x) * 180.0 / std::numbers::pi, 15.0, 1e-9);
}

TEST_F(AngleTool, WithoutTargetsTheLineSaysWhereToStart) {
  // Nothing is selected and the press lands on empty canvas, so neither source of a target
  // applies.
  pointer.drag(view.s({0, 30}), view.s({10, 30}));
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{std::string(direction_line_untargeted), true}}));
}

TEST_F(AngleTool, APressPicksItsTarget) {
  const ObjectId fill = select_new(state_test::square(0, 0, 10));
  // add leaves the selection alone, unlike select_new, so the first fill is still the only one
  // selected.
  const ObjectId second = add(state_test::square(20, 0, 10));
  const ObjectId satin = add(column(), Style::Satin);
  // Moves the column clear of the fills: its rails now lie at y = 20 and y = 30, and the press at
  // (10, 22) further down falls between them.
  app.front.design.get(satin)->translate(0, 20);
  // A second fill does not take over from the selected one without Alt.
  pointer.drag(view.s({25, 5}), view.s({28, 9}));
  EXPECT_EQ(app.front.selection, std::vector{fill});
  pointer.modifiers = modifier::alt;
  pointer.drag(view.s({25, 5}), view.s({28, 9}));
  EXPECT_EQ(app.front.selection, std::vector{second}) << "with Alt it does";
  pointer.modifiers = 0;
  // A satin always does, even with fills selected.
  app.front.selection = {fill, second};
  pointer.drag(view.s({10, 22}), view.s({12, 33}));
  EXPECT_EQ(app.front.selection, std::vector{satin});
}

TEST_F(AngleTool, ALineAcrossAColumnPlacesOrMovesARung) {
  const ObjectId satin = select_new(column({{{10, 0}, {10, 10}}, {{30, 0}, {30, 10}}}), Style::Satin);
  // Looks the object up and copies its rungs on every call, so the checks see the state after the
  // latest drag and hold no reference across an edit.
  const auto rungs = [&] { return std::get<design::Column>(app.front.design.get(satin)->shape).rungs; };
  // Between the two: inserted in the middle.
  pointer.drag(view.s({20, 0}), view.s({22.5, 10}));
  // The new rung has to land at index 1, because rungs stay in order along the column: 10, 20, 30.
  // picked_rung is an index into that same order.
  ASSERT_EQ(rungs().size(), 3u);
  EXPECT_NEAR(rungs()[1].first.x, 20.0, 1e-3);
  EXPECT_NEAR(rungs()[1].second.x, 22.5, 1e-3);
  EXPECT_EQ(app.front.picked_rung, 1u);
  EXPECT_EQ(toasts_now(), (std::vector<std::pair<std::string, bool>>{{std::string(rung_set_on_column), false}}));
  // Within 1.0 mm of the first rung's left end: that rung moves.
  pointer.drag(view.s({10.8, 0}), view.s({12, 10}));
  // The press is 0.8 mm from the rung at x = 10, so the count stays at three and the rung at index
  // 0 takes the new position.
  ASSERT_EQ(rungs().size(), 3u);
  EXPECT_NEAR(rungs()[0].first.x, 10.8, 1e-3);
  EXPECT_EQ(app.front.picked_rung, 0u);
  EXPECT_EQ(toasts_now().size(), 1u);
  // A line from the edge not reaching the other, even lengthened by half at each end.
  pointer.drag(view.s({35, 0}), view.s({35, 4}));
  // The drawn line covers y = 0 to 4. Half its length added at each end makes that -2 to 6, still
  // short of the rail at y = 10, so no rung is placed.
  EXPECT_EQ(rungs().size(), 3u);
  EXPECT_EQ(toasts_now(), (std::vector<std::pair<std::string, bool>>{{std::string(rung_missed), true}}));
}

TEST_F(AngleTool, ACentreLineSatinBecomesAColumnFirst) {
  // Here the path is the middle of the satin. It has no rails for a rung to stand on, so the tool
  // must convert the shape before it can place one.
  const ObjectId satin = select_new(angle_line({0, 0}, {40, 0}), Style::Satin);
  app.front.design.get(satin)->params.width = 4.0;
  pointer.drag(view.s({20, -2.5}), view.s({20, 5}));
  // This points into the stored shape, so it is used up before the next object is added to the
  // design.
  const auto* c = std::get_if<design::Column>(&app.front.design.get(satin)->shape);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(toasts().back(), (std::pair<std::string, bool>{std::string(rung_set_on_new_column), false}));
  // Searches for the rung rather than indexing it, which leaves the conversion free to create
  // rungs of its own. Both ends must stand at x = 20, as the drawn line is vertical.
  EXPECT_TRUE(std::any_of(c->rungs.begin(), c->rungs.end(), [](const design::Rung& r) {
    return std::fabs(r.first.x - 20.0) < 1e-6 && std::fabs(r.second.x - 20.0) < 1e-6;
  }));
  // A zigzag the engine cannot make a column of: its own sentence, nothing else.
  app.toasts.clear();
  const ObjectId closed = select_new(design::Path{{Node::corner({0, 20}), Node::corner({10, 20}), Node::corner({5, 28})}, true},
                                     Style::Satin);
  // Leaves the converted satin out of the selection, so the refusal can only concern the closed
  // path.
  app.front.selection = {closed};
  pointer.drag(view.s({5, 20.2}), view.s({5, 26}));
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_TRUE(toasts()[0].second);
  EXPECT_EQ(toasts()[0].first, "A closed satin outline can't have two edges: it has no ends.");
}

TEST_F(AngleTool, AltAddsAnAngleLineToAFill) {
  const ObjectId fill = select_new(state_test::square(0, 0, 10));
  pointer.modifiers = modifier::alt;
  pointer.drag(view.s({1, 1}), view.s({9, 5}));
  // The fill's present angle stands as a line of its own beside the new one.
  EXPECT_EQ(app.front.design.get(fill)->params.angle_lines.size(), 2u);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{std::string(angle_line_added), false}}));
  // The direct call returns false for a run: only a suitable object can take an angle line. The
  // run is added without being selected, since the function is given its id.
  EXPECT_FALSE(fill_angle_line(app, add(angle_line({0, 50}, {10, 50}), Style::Run), {0, 0}, {1, 1}));
}

TEST_F(AngleTool, AClickSelectsOrClears) {
  const ObjectId fill = add(state_test::square(0, 0, 10));
  pointer.click(view.s({5, 5}));
  EXPECT_EQ(app.front.selection, std::vector{fill});
  pointer.click(view.s({50, 50}));
  EXPECT_TRUE(app.front.selection.empty());
  // Hovering over a fill, with no button pressed, still shows the tool's own cursor.
  EXPECT_EQ(pointer.hover(view.s({1, 1})), Cursor::Crosshair);
}

// ---- the handle ----

struct Handle : ::testing::Test, state_test::StateTest {
  // Two squares spanning x = 0 to 30 and y = 0 to 10 together, which puts the centre of the handle
  // at (15, 5). The order of selection matters: a is the first target and supplies the angle
  // shown.
  Handle() {
    app.front.design.objects.clear();
    a = select_new(state_test::square(0, 0, 10));
    b = select_new(state_test::square(20, 0, 10));
  }
  View view = canvas_test::view_at(10.0);
  ObjectId a, b;
  // Computed afresh from app for each frame, so a grip sees the angles that the previous frame
  // set. If the handle is missing, the expectation fails and a default state keeps the test from
  // reading an empty optional.
  DirectionHandleState state() {
    auto h = direction_handle_state(app);
    EXPECT_TRUE(h.has_value());
    return h.value_or(DirectionHandleState{});
  }
  // One frame of a grip with the pointer at `at` (screen).
  GripEffect grip(int g, KnobInput k, double time) { return direction_grip_input(app, state(), g, k, view, time); }
  // Only the frame that begins a drag passes start as true; the following frames just move the
  // pointer.
  static KnobInput drag_at(ScreenPt at, bool start = false) {
    KnobInput k;
    k.dragged = true;
    k.drag_started = start;
    k.pointer = at;
    return k;
  }
  // A screen point 100 points from the handle's centre in the given direction. Screen y grows
  // downwards and the sine is added unflipped, which matches the sense of the stitch angles.
  ScreenPt towards(double degrees) {
    const ScreenPt c = view.s({15, 5});
    const double r = degrees * std::numbers::pi / 180.0;
    return {c.x + static_cast<float>(100 * std::cos(r)), c.y + static_cast<float>(100 * std::sin(r))};
  }
  double angle(ObjectId id) { return app.front.design.get(id)->params.angle; }
};

TEST_F(Handle, ShowsOverTheTargetsBoxesAndSaysMixed) {
  app.front.design.get(a)->params.angle = 30;
  app.front.design.get(b)->params.angle = 45;
  const DirectionHandleState h = state();
  EXPECT_EQ(h.centre, (Pt{15, 5}));
  EXPECT_TRUE(h.mixed);
  // With 30 and 45 selected, the handle stands at the first target's angle, not at an average.
  EXPECT_EQ(h.angle, 30.0);
  EXPECT_NE(direction_hint(h).find("Stitch direction mixed: drag"), std::string::npos);
  // At angle 0 the two grips lie on a horizontal line, 46 points to either side of the centre.
  const ScreenPt tip = grip_centre(view, h.centre, 0, 1), tail = grip_centre(view, h.centre, 0, -1);
  EXPECT_FLOAT_EQ(tip.x - view.s(h.centre).x, 46.0f);
  EXPECT_FLOAT_EQ(tail.x - view.s(h.centre).x, -46.0f);
  app.tool = Tool::Points;
  EXPECT_FALSE(direction_handle_state(app)) << "only Select and Angle";
  // Each condition is put back before the next is tried, so every missing handle has a single
  // cause.
  app.tool = Tool::Select;
  app.front.sewout.held = true;
  EXPECT_FALSE(direction_handle_state(app)) << "not in the sew-out view";
  app.front.sewout.held = false;
  app.front.design.get(a)->style = Style::Satin;
  app.front.design.get(b)->style = Style::Contour;
  EXPECT_FALSE(direction_handle_state(app)) << "no targets";
}

TEST_F(Handle, DraggingTurnsEveryTargetNormalised) {
  app.front.design.get(a)->params.angle = 30;
  app.front.design.get(b)->params.angle = 45;
  const ScreenPt tip = grip_centre(view, {15, 5}, 30, 1);
  const GripEffect started = grip(1, drag_at(tip, true), 1.0);
  EXPECT_EQ(started.cursor, Cursor::Grabbing);
  ASSERT_TRUE(app.front.drag && app.front.drag->as<Drag::Direction>());
  // The drag remembers each target's own starting angle, which is what Escape needs to bring back
  // different values.
  EXPECT_EQ(app.front.drag->as<Drag::Direction>()->kept, (std::vector<std::pair<ObjectId, double>>{{a, 30}, {b, 45}}));
  struct Case {
    int grip;
    double pointer;
    bool shift;
    double want;
  };
  // Angles are kept above -180 and up to 180: 181 becomes 181 - 360 = -179, and -180 becomes 180.
  // With Shift, 52 goes to the nearest multiple of 15, which is 45. The -1 grip points the
  // opposite way, so a pointer at 10 means 10 - 180 = -170.
  const Case cases[] = {
      {1, 180.0, false, 180.0}, {1, -180.0, false, 180.0}, {1, 181.0, false, -179.0},
      {1, 50.4, false, 50.0},   {1, 52.0, true, 45.0},     {-1, 10.0, false, -170.0},
  };
  for (const Case& c : cases) {
    // The drag was started on grip 1. Changing its grip in place lets one drag run through the
    // cases for both ends.
    app.front.drag->as<Drag::Direction>()->grip = c.grip;
    KnobInput k = drag_at(towards(c.pointer));
    if (c.shift) k.modifiers = modifier::shift;
    (void)grip(c.grip, k, 1.0);
    EXPECT_EQ(angle(a), c.want) << c.pointer << " grip " << c.grip;
    EXPECT_EQ(angle(b), c.want) << "the second target turns with the first";
  }
  EXPECT_FALSE(state().mixed) << "never mixed while turning";
  KnobInput stop;
  // The release is sent to grip -1, because the last case left the drag on that grip.
  stop.drag_stopped = true;
  (void)grip(-1, stop, 1.2);
  EXPECT_FALSE(app.front.drag.has_value());
}

TEST_F(Handle, StitchesRegenerateAtMostEvery60ms) {
  const ScreenPt tip = grip_centre(view, {15, 5}, 45, 1);
  (void)grip(1, drag_at(tip, true), 0.0);
  // A non-null but empty block list acts as a marker: an edit that regenerates the stitches drops
  // the pointer, and an edit of the angle alone leaves it.
  const auto blocks = std::make_shared<const std::vector<Block>>();
  // Tells whether the marker was dropped since the last call, then plants it again and clears the
  // marks, so each check covers only the frames in between.
  const auto regenerated = [&] {
    const bool dropped = app.front.design.get(a)->cached_blocks == nullptr;
    app.front.design.get(a)->cached_blocks = blocks;
    clear_marks();
    return dropped;
  };
  (void)regenerated();
  // The first update at 0 s follows the press in the same instant: the angle only.
  EXPECT_TRUE(grip(1, drag_at(towards(60)), 0.0).repaint_after.has_value());
  EXPECT_FALSE(regenerated());
  EXPECT_EQ(angle(a), 60.0);
  const GripEffect at_30ms = grip(1, drag_at(towards(70)), 0.03);
  EXPECT_FALSE(regenerated()) << "0.03 s: the angle only";
  // 0.06 s less the 0.03 s already gone leaves 0.03 s. Without this request a pointer that stopped
  // moving would leave the stitches at an old angle.
  EXPECT_NEAR(at_30ms.repaint_after.value_or(0), 0.03, 1e-9) << "a frame is asked for when the interval is up";
  EXPECT_EQ(angle(a), 70.0);
  EXPECT_FALSE(grip(1, drag_at(towards(80)), 0.07).repaint_after.has_value());
  EXPECT_TRUE(regenerated()) << "0.07 s: the stitches regenerate";
  // Only 0.01 s has passed since the regeneration at 0.07 s, so this frame is held back and asks
  // for another.
  EXPECT_FALSE(grip(1, drag_at(towards(85)), 0.08).repaint_after == std::nullopt);
  EXPECT_FALSE(regenerated()) << "the interval runs from the last regeneration";
  (void)grip(1, drag_at(towards(85)), 0.08);
  // The pointer has not moved since the frame before, and regenerated() cleared the marks in
  // between, so this looks at the repeated frame alone.
  EXPECT_EQ(marks(), std::nullopt) << "the angle-only frames mark history and document, not the plan";
}

TEST_F(Handle, ArrowKeysTurnByADegreeOr15) {
  app.front.design.get(a)->params.angle = 175;
  struct Case {
    bool left, right, shift;
    double want;
  };
  // The cases run on from one another: 175 + 1 = 176, 176 + 15 = 191 or -169, and -169 - 15 = -184
  // or 176. With both keys down the right one wins, giving 177, and the last step goes back to
  // 176.
  const Case cases[] = {{false, true, false, 176}, {false, true, true, -169}, {true, false, true, 176},
                        {true, true, false, 177}, {true, false, false, 176}};
  for (const Case& c : cases) {
    KnobInput k;
    k.focused = true;
    k.left = c.left;
    k.right = c.right;
    if (c.shift) k.modifiers = modifier::shift;
    clear_marks();
    (void)grip(1, k, 0);
    EXPECT_EQ(angle(a), c.want);
    // The second target takes the first one's new angle; it is not stepped from its own.
    EXPECT_EQ(angle(b), c.want);
    // Every key is sent at time 0, so these steps do not wait for the drag's interval.
    EXPECT_EQ(marks(), true);
  }
}

TEST_F(Handle, ADragWithNoButtonDownEndsAndEscapeRestores) {
  app.front.design.get(a)->params.angle = 30;
  app.front.design.get(b)->params.angle = 45;
  (void)grip(1, drag_at(grip_centre(view, {15, 5}, 30, 1), true), 0.0);
  (void)grip(1, drag_at(towards(90)), 0.1);
  escape_key(app);
  // Both squares stood at 90 during the drag, and each returns to its own earlier angle.
  EXPECT_EQ(angle(a), 30.0);
  EXPECT_EQ(angle(b), 45.0);
  (void)grip(1, drag_at(grip_centre(view, {15, 5}, 30, 1), true), 0.0);
  (void)grip(1, drag_at(towards(90)), 0.1);
  CanvasInput held;
  // While the button is still down the call must leave the drag alone.
  held.buttons[0].down = true;
  finish_direction_without_button(app, held);
  EXPECT_TRUE(app.front.drag.has_value());
  finish_direction_without_button(app, CanvasInput{});
  EXPECT_FALSE(app.front.drag.has_value());
  // Ending this way keeps the turned angle, in contrast to Escape.
  EXPECT_EQ(angle(b), 90.0);
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
