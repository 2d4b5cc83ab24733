/*
 * Checks navigation on two levels. The NavigateStep tests call step directly with hand-built
 * records, so the pan flag and the button states are given, not produced. The Navigate tests run
 * CanvasUi in a FrameDriver, where the camera moves have to come out of queued events and the flag
 * has to survive from one frame to the next in the toolkit's memory.
 */
#include "zorl/canvas_gui/navigate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "zorl/gui/context.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/text_edit.hpp"

namespace navigate_test {

namespace {

using zorl::canvas::Box;
using zorl::canvas::Camera2d;
using zorl::canvas::Point;
namespace cg = zorl::canvas_gui;
namespace gui = zorl::gui;
using gui::Vec2;

const gui::Rect canvas_rect{{100, 50}, {900, 650}};
// The same rectangle as canvas_rect in the type the camera takes; the two have to change together.
const Box canvas_box{{100, 50}, {900, 650}};

// Zoom 4 and no pan: the tests divide by this 4 and read pans as plain distances from zero.
Camera2d design_camera() { return Camera2d::make(4.0, {}, 0.3, 120.0); }

// A pointer resting over the canvas with no button down and no drag. hovered is set even for a
// position outside the rectangle, so a point such as 950, 200 tests step's own rectangle check.
cg::PanInput over(Vec2 at) {
  cg::PanInput in;
  in.rect = canvas_rect;
  in.hovered = true;
  in.hover_pos = at;
  return in;
}

cg::Frame wheel(float y, bool command = false) {
  cg::Frame f;
  if (command) {
    // Both fields are filled, as read_frame does, because step pans by the first and zooms by the
    // second.
    f.command_wheel = {0, y};
    f.command_zoom = y;
  } else {
    f.scroll = {0, y};
  }
  return f;
}

TEST(NavigateStep, WheelZoomsAboutThePointerAsThePreferencesSay) {
  const Vec2 at{300, 200};
  struct Case {
    std::string why;
    cg::Frame frame;
    cg::NavOptions options;
    double factor;  // expected zoom ratio
    Point pan_moved;  // expected pan change on top of the zoom's
  };
  cg::NavOptions up_out;
  up_out.navigation.zoom_up_in = false;
  cg::NavOptions fast;
  fast.navigation.zoom_speed = 4.0;
  cg::NavOptions pans;
  pans.navigation.wheel_pans = true;
  cg::NavOptions command_pans;
  command_pans.navigation.command_zooms = false;
  // The written-out 1.094174283705210 is exp(0.0018 * 50), one notch at the plain rate and speed
  // 1.
  const Case cases[] = {
      {"one notch up zooms in", wheel(50), {}, 1.094174283705210, {}},
      {"up_out zooms out by the inverse", wheel(50), up_out, 1 / 1.094174283705210, {}},
      {"the speed multiplies the rate", wheel(50), fast, std::exp(0.0018 * 4 * 50), {}},
      {"with the command key the zoom rate is the command one", wheel(50, true), {}, std::exp(0.005 * 50), {}},
      {"a plain wheel that pans", cg::Frame{{7, 50}, 1, {}, 0, false}, pans, 1.0, {7, 50}},
      {"the command key zooms while the wheel pans", wheel(50, true), pans, std::exp(0.005 * 50), {}},
      {"the command wheel pans when it may not zoom", cg::Frame{{0, 50}, 1, {3, 20}, 20, false}, command_pans,
       std::exp(0.0018 * 50), {3, 20}},
      {"a horizontal scroll is ignored while the wheel zooms", cg::Frame{{40, 0}, 1, {}, 0, false}, {}, 1.0, {}},
      {"a pinch multiplies in", cg::Frame{{}, 2.0f, {}, 0, false}, {}, 2.0, {}},
      {"a pinch that is not a positive number counts as none", cg::Frame{{}, -1.0f, {}, 0, false}, {}, 1.0, {}},
  };
  for (const Case& c : cases) {
    Camera2d cam = design_camera();
    cam.pan = {12, -8};
    // Pan moves first, then the zoom keeps the point under the pointer where it is.
    Camera2d want = cam;
    want.pan.x += c.pan_moved.x;
    want.pan.y += c.pan_moved.y;
    // The expected pan is not worked out by hand. Instead the world point under the pointer, taken
    // after the case's own pan, has to land on the same screen position once step has run.
    const Point anchor = want.screen_to_world(canvas_box, at.x, at.y);
    const cg::StepResult r = cg::step(c.frame, over(at), cam, c.options, false);
    EXPECT_NEAR(cam.zoom / 4.0, c.factor, 1e-9) << c.why;
    const Point back = cam.world_to_screen(canvas_box, anchor.x, anchor.y);
    EXPECT_NEAR(back.x, at.x, 1e-9) << c.why;
    EXPECT_NEAR(back.y, at.y, 1e-9) << c.why;
    // A zoom or a pan alone is enough for a change, so the horizontal scroll and the negative
    // pinch are the cases that expect none.
    EXPECT_EQ(r.outcome.changed, c.factor != 1.0 || c.pan_moved != Point{}) << c.why;
    // Wheel and pinch leave the pointer to the tools; grabbing needs a pan drag, the pan tool or
    // Space.
    EXPECT_FALSE(r.outcome.grabbed) << c.why;
  }
}

TEST(NavigateStep, TheWheelDoesNothingAwayFromTheCanvas) {
  struct Case {
    std::string why;
    cg::PanInput input;
    cg::NavOptions options;
  };
  cg::PanInput covered = over({300, 200});
  covered.hovered = false;
  cg::PanInput unknown = over({300, 200});
  unknown.hover_pos.reset();
  cg::NavOptions no_zoom;
  no_zoom.zoom_enabled = false;
  const Case cases[] = {
      {"another layer covers the pointer", covered, {}},
      {"the pointer's position is not known", unknown, {}},
      {"the pointer lies outside the rectangle", over({950, 200}), {}},
      {"zooming is switched off", over({300, 200}), no_zoom},
  };
  for (const Case& c : cases) {
    Camera2d cam = design_camera();
    const Camera2d before = cam;
    cg::NavOptions pans = c.options;
    // Each input also runs with a wheel that pans, since step puts wheel panning behind the same
    // condition as zooming. That is why zoom_enabled = false stops both.
    pans.navigation.wheel_pans = true;
    for (const cg::NavOptions& o : {c.options, pans}) {
      const cg::StepResult r = cg::step(wheel(50), c.input, cam, o, false);
      EXPECT_EQ(cam.zoom, before.zoom) << c.why;
      EXPECT_EQ(cam.pan, before.pan) << c.why;
      EXPECT_FALSE(r.outcome.changed) << c.why;
    }
  }
  // On the rectangle's edge the wheel still works.
  Camera2d cam = design_camera();
  (void)cg::step(wheel(50), over({900, 650}), cam, {}, false);
  // The far corner meets both upper bounds with equality, which inside accepts.
  EXPECT_GT(cam.zoom, 4.0);
}

TEST(NavigateStep, PanDragsStartByButtonAndToolAndCatchUpFromThePress) {
  struct Case {
    std::string why;
    bool primary, secondary, middle;
    bool pan_tool, space, secondary_pans;
    bool pans;
  };
  const Case cases[] = {
      {"a middle drag pans with any tool", false, false, true, false, false, true, true},
      {"a secondary drag pans when the canvas lets it", false, true, false, false, false, true, true},
      {"a secondary drag does not when it may not", false, true, false, false, false, false, false},
      {"a primary drag does not pan with a drawing tool", true, false, false, false, false, true, false},
      {"a primary drag pans with the Pan tool", true, false, false, true, false, true, true},
      {"a primary drag pans while Space is held", true, false, false, false, true, true, true},
  };
  for (const Case& c : cases) {
    cg::NavOptions o;
    o.pan_tool = c.pan_tool;
    o.secondary_pans = c.secondary_pans;
    cg::Frame f;
    f.space = c.space;
    Camera2d cam = design_camera();
    cg::PanInput start = over({320, 230});
    start.drag_started = start.dragged = true;
    start.primary_down = c.primary;
    start.secondary_down = c.secondary;
    start.middle_down = c.middle;
    // From 300, 200 to 320, 230 the catch-up is 20, 30; adding the delta on top would give 25, 35.
    start.press_pos = Vec2{300, 200};
    start.delta = {5, 5};  // the frame's own movement is inside the catch-up
    const cg::StepResult first = cg::step(f, start, cam, o, false);
    EXPECT_EQ(first.pan_flag, c.pans) << c.why;
    EXPECT_EQ(first.outcome.panning, c.pans) << c.why;
    // A refused drag must leave the camera untouched, and the later frames below make sense only
    // for a running pan.
    if (!c.pans) {
      EXPECT_EQ(cam.pan, (Point{})) << c.why;
      continue;
    }
    EXPECT_EQ(cam.pan, (Point{20, 30})) << c.why << ": the whole way from the press";
    EXPECT_TRUE(first.outcome.grabbed && first.outcome.changed) << c.why;
    EXPECT_EQ(first.cursor, cg::HandCursor::Closed) << c.why;

    // Later frames move by the pointer's movement; the buttons no longer matter.
    cg::PanInput next = over({330, 225});
    next.dragged = true;
    next.delta = {10, -5};
    // The frame, the options and the buttons are all at their defaults here, so the pan goes on
    // through the flag passed as true and through dragged. The pan becomes 20 + 10 and 30 - 5.
    const cg::StepResult second = cg::step({}, next, cam, {}, true);
    EXPECT_EQ(cam.pan, (Point{30, 25})) << c.why;
    EXPECT_TRUE(second.pan_flag && second.outcome.panning && second.outcome.grabbed) << c.why;

    // The release frame ends the drag and clears the flag.
    cg::PanInput end = next;
    end.delta = {1, 1};
    // dragged stays true beside it, just as read_pan_input reports a release, so the last 1, 1 is
    // still added.
    end.drag_stopped = true;
    const cg::StepResult last = cg::step({}, end, cam, {}, true);
    EXPECT_EQ(cam.pan, (Point{31, 26})) << c.why;
    EXPECT_FALSE(last.pan_flag || last.outcome.panning) << c.why;
  }
}

TEST(NavigateStep, GrabsThePointerForSpaceAndThePanTool) {
  struct Case {
    std::string why;
    bool space, pan_tool, hovered;
    bool grabbed;
    cg::HandCursor cursor;
  };
  // The open hand and the grab both need the pointer over the canvas, so Space elsewhere gives
  // neither.
  const Case cases[] = {
      {"Space over the canvas", true, false, true, true, cg::HandCursor::Open},
      {"the Pan tool over the canvas", false, true, true, true, cg::HandCursor::Open},
      {"Space away from the canvas", true, false, false, false, cg::HandCursor::None},
      {"neither", false, false, true, false, cg::HandCursor::None},
  };
  for (const Case& c : cases) {
    cg::Frame f;
    f.space = c.space;
    cg::NavOptions o;
    o.pan_tool = c.pan_tool;
    cg::PanInput in = over({300, 200});
    in.hovered = c.hovered;
    Camera2d cam = design_camera();
    const cg::StepResult r = cg::step(f, in, cam, o, false);
    EXPECT_EQ(r.outcome.grabbed, c.grabbed) << c.why;
    EXPECT_EQ(r.cursor, c.cursor) << c.why;
    // Hovering grabs the pointer without a drag, so there is nothing to carry into the next frame.
    EXPECT_FALSE(r.pan_flag) << c.why;
  }
  // A drag that starts and ends in one frame still grabs the pointer.
  cg::PanInput quick = over({300, 200});
  quick.drag_started = quick.dragged = quick.drag_stopped = true;
  quick.middle_down = true;
  // The catch-up of 300 - 290 is the whole pan, as no later frame continues it.
  quick.press_pos = Vec2{290, 200};
  Camera2d cam = design_camera();
  const cg::StepResult r = cg::step({}, quick, cam, {}, false);
  EXPECT_TRUE(r.outcome.grabbed);
  EXPECT_FALSE(r.outcome.panning || r.pan_flag);
  EXPECT_EQ(cam.pan, (Point{10, 0}));
}

// ---- the adapter on the toolkit ----

struct CanvasUi {
  // Lives across frames, so zooms and pans add up until a test puts a new camera here.
  Camera2d camera = design_camera();
  cg::NavOptions options;
  cg::NavOutcome outcome;
  bool with_edit = false;
  std::string text;
  void operator()(gui::Region& r) {
    // Lies outside the canvas rectangle, which starts at 100, 50, where a click at 20, 10 can
    // reach it.
    if (with_edit) (void)gui::text_edit(r, text, gui::TextEdit{});
    // navigate derives its memory key from this identity, and the flag test below rebuilds that
    // key by name.
    const gui::Response canvas = r.interact(gui::WidgetId::named("canvas"), canvas_rect, gui::Sense::click_and_drag());
    outcome = cg::navigate(r, canvas, camera, options);
  }
};

TEST(Navigate, ReadsScrollEventsWithAndWithoutTheCommandKey) {
  gui::FrameDriver d;
  CanvasUi ui;
  // step ignores the wheel unless the canvas is hovered, so the pointer is placed and one frame
  // run before the first scroll.
  d.move_to({300, 200});
  (void)d.frame(std::ref(ui));
  gui::Modifiers ctrl;
  // read_frame sorts turns by command alone; with just ctrl set, this would count as a plain turn.
  ctrl.ctrl = ctrl.command = true;

  d.event(gui::event::Scroll{{0, 50}, {}});
  (void)d.frame(std::ref(ui));
  EXPECT_NEAR(ui.camera.zoom, 4.0 * 1.094174283705210, 1e-9);
  EXPECT_TRUE(ui.outcome.changed);

  ui.camera = design_camera();
  d.event(gui::event::Scroll{{0, 50}, ctrl});
  (void)d.frame(std::ref(ui));
  EXPECT_NEAR(ui.camera.zoom, 4.0 * std::exp(0.005 * 50), 1e-9);

  // Both kinds in one frame: each counted once, in its own rate.
  ui.camera = design_camera();
  d.event(gui::event::Scroll{{0, 50}, {}}).event(gui::event::Scroll{{0, -50}, ctrl});
  (void)d.frame(std::ref(ui));
  // That is exp(0.09 - 0.25), about 0.85, so the two turns together zoom out.
  EXPECT_NEAR(ui.camera.zoom, 4.0 * std::exp(0.0018 * 50) * std::exp(-0.005 * 50), 1e-9);

  // The command wheel pans when the command key may not zoom.
  ui.camera = design_camera();
  ui.options.navigation.command_zooms = false;
  d.event(gui::event::Scroll{{0, 50}, ctrl});
  (void)d.frame(std::ref(ui));
  // The command turn stays out of the factor here, and with no plain turn exp(0) is 1, so the zoom
  // is unchanged to the last bit.
  EXPECT_EQ(ui.camera.zoom, 4.0);
  EXPECT_EQ(ui.camera.pan, (Point{0, 50}));
}

TEST(Navigate, AMiddleDragPansTheWholeWayAndKeepsItsFlag) {
  gui::FrameDriver d;
  CanvasUi ui;
  // Built from the canvas's identity in the same way as in navigate, to look at the stored flag
  // from outside.
  const gui::WidgetId flag = gui::WidgetId::named("canvas").with("zorl_canvas_pan");
  d.move_to({300, 200});
  (void)d.frame(std::ref(ui));
  d.press(gui::PointerButton::Middle);
  (void)d.frame(std::ref(ui));
  // A press that has not moved past the click distance is no drag yet.
  EXPECT_EQ(ui.camera.pan, (Point{}));
  d.move_to({340, 230});
  (void)d.frame(std::ref(ui));
  // The first drag frame takes the whole way from the press, 340 - 300 and 230 - 200.
  EXPECT_EQ(ui.camera.pan, (Point{40, 30}));
  EXPECT_TRUE(ui.outcome.panning && ui.outcome.grabbed);
  ASSERT_NE(d.ctx().memory().find_temp<bool>(flag), nullptr);
  EXPECT_TRUE(*d.ctx().memory().find_temp<bool>(flag));
  const auto out = d.move_to({350, 220}).frame(std::ref(ui));
  // With the flag set, the frame adds just its own movement of 10, -10.
  EXPECT_EQ(ui.camera.pan, (Point{50, 20}));
  EXPECT_EQ(out.output.cursor, gui::CursorIcon::Grabbing);
  d.release(gui::PointerButton::Middle);
  (void)d.frame(std::ref(ui));
  EXPECT_FALSE(ui.outcome.panning);
  // The entry remains in memory with the value false, which is why it can still be dereferenced.
  EXPECT_FALSE(*d.ctx().memory().find_temp<bool>(flag));
  // A plain primary drag afterwards leaves the camera alone.
  d.press();
  (void)d.frame(std::ref(ui));
  d.move_to({400, 300});
  (void)d.frame(std::ref(ui));
  // The response reports this primary drag, but without the pan tool or Space step starts no pan.
  // It also shows that the middle drag left no flag behind to continue.
  EXPECT_EQ(ui.camera.pan, (Point{50, 20}));
  EXPECT_FALSE(ui.outcome.grabbed);
}

TEST(Navigate, SpaceCountsOnlyWhileNoTextIsEdited) {
  gui::FrameDriver d;
  CanvasUi ui;
  d.move_to({300, 200}).key(gui::Key::Space, true);
  auto out = d.frame(std::ref(ui));
  // No button is down: Space over the canvas is enough to grab the pointer.
  EXPECT_TRUE(ui.outcome.grabbed);
  EXPECT_EQ(out.output.cursor, gui::CursorIcon::Grab);
  d.key(gui::Key::Space, false);
  (void)d.frame(std::ref(ui));
  EXPECT_FALSE(ui.outcome.grabbed);

  // With a text field being edited, Space is typing.
  CanvasUi typing;
  typing.with_edit = true;
  gui::FrameDriver e;
  (void)e.click({20, 10}, std::ref(typing));
  // If the field were not being edited, Space would count and the checks below would not test the
  // text_editing condition.
  ASSERT_TRUE(e.ctx().text_editing());
  e.move_to({300, 200}).key(gui::Key::Space, true);
  out = e.frame(std::ref(typing));
  EXPECT_FALSE(typing.outcome.grabbed);
  // The pointer is over the canvas as before, so the missing hand comes from read_frame leaving
  // space false.
  EXPECT_NE(out.output.cursor, gui::CursorIcon::Grab);
}

}  // namespace

}  // namespace navigate_test
