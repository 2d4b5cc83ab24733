// The width tool driven frame by frame through the canvas's pointer record: edge knobs
// set the width in 0.05 or 0.1 mm steps, centre knobs slide a stop no closer than
// 0.2 mm to its neighbours, clicks add, pick and remove stops or select what lies
// under them, and the brush widens or, with Alt, narrows by the same amount.
#include "app/state/canvas/width_tool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas_input_support.hpp"
#include "ops/width_stops.hpp"
#include "app/state/state_support.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

namespace so = ops::satin_ops;
using canvas_test::Pointer;
using design::Node;
using design::params::Style;
using geom::Pt;

// A front design holding one selected satin, and a pointer over it.
class WidthRig : public state_test::StateTest {
 public:
  WidthRig() {
    app.front.design.objects.clear();
    // A 40 mm centre-line satin, 3 mm wide, along the x axis.
    satin = select_new(design::Path{{Node::corner({-20, 0}), Node::corner({20, 0})}, false}, Style::Satin);
    object().params.width = 3.0;
    clear_marks();
  }
  design::EmbObject& object() { return *app.front.design.get(satin); }
  std::vector<so::WidthStop> stops() { return so::stops_of(object()); }
  void set_stops(std::vector<so::WidthStop> s) {
    so::set_stops(object(), std::move(s));
    clear_marks();
  }
  ScreenPt at(Pt world) const { return view.s(world); }
  so::StopHandle knob(std::size_t index) { return *so::stop_at(object(), stops()[index]); }

  const View view = canvas_test::view_at(10.0);
  Pointer pointer{[this](const CanvasInput& in) { return width_tool_input(app, in, view, 0.6); }};
  ObjectId satin;
};
class WidthTool : public ::testing::Test, public WidthRig {};

TEST_F(WidthTool, AnEdgeKnobSetsTheWidthInSteps) {
  struct Case {
    double from_centre;  // mm
    bool shift;
    double width;
  };
  const Case cases[] = {{1.26, false, 2.5}, {1.26, true, 2.5}, {1.28, false, 2.55}, {1.28, true, 2.6}};
  for (const Case& c : cases) {
    WidthRig t;
    const so::StopHandle k = t.knob(0);
    const Pt n = (k.one - k.centre).norm();
    t.pointer.modifiers = c.shift ? modifier::shift : 0;
    t.pointer.press(t.at(k.one));
    t.pointer.move(t.at(k.centre + n * 3.0));  // far enough to start the drag
    t.pointer.move(t.at(k.centre + n * c.from_centre));
    t.pointer.release();
    EXPECT_NEAR(t.stops()[0].width, c.width, 1e-9) << c.from_centre << (c.shift ? " with Shift" : "");
    EXPECT_EQ(t.app.front.picked_stop, 0u);
    EXPECT_EQ(t.marks(), true);
    EXPECT_FALSE(t.app.front.drag.has_value());
    if (!c.shift && c.width == 2.5) {
      EXPECT_EQ(t.app.canvas_hint, "Width stop 1 at 0.0 mm: 2.5 mm wide");
    }
  }
}

TEST_F(WidthTool, AStopSlidesNoCloserThanTwoTenthsOfAMillimetreToItsNeighbours) {
  set_stops({{0.0, 3.0}, {0.5, 3.0}, {1.0, 3.0}});
  const double margin = 0.2 / 40.0;
  struct Case {
    std::size_t index;
    Pt to;
    double at;
  };
  const Case cases[] = {
      {1, {30, 0}, 1.0 - margin},  // past the last stop
      {1, {-30, 0}, margin},       // past the first
      {0, {-30, 0}, 0.0},          // the first never below 0
      {2, {30, 0}, 1.0},           // the last never above 1
      {1, {5, 2}, 0.625},          // free between them
  };
  for (const Case& c : cases) {
    set_stops({{0.0, 3.0}, {0.5, 3.0}, {1.0, 3.0}});
    pointer.drag(at(knob(c.index).centre), at(c.to));
    ASSERT_EQ(stops().size(), 3u) << c.index;
    EXPECT_NEAR(stops()[c.index].at, c.at, 1e-6) << c.index << " to " << c.to.x;
    EXPECT_EQ(app.canvas_hint->substr(0, 13), "Width stop " + std::to_string(c.index + 1) + " ");
  }
}

TEST_F(WidthTool, ClicksPickAddAndRemoveStops) {
  // Alt-click on a stop of a two-stop profile: refused, nothing changes.
  pointer.modifiers = modifier::alt;
  pointer.click(at(knob(1).centre));
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"A width profile keeps two stops at least", true}}));
  EXPECT_EQ(stops().size(), 2u);
  EXPECT_EQ(marks(), false);

  // A plain click on the body adds a stop there and picks it.
  pointer.modifiers = 0;
  pointer.click(at({0, 0.8}));
  ASSERT_EQ(stops().size(), 3u);
  EXPECT_NEAR(stops()[1].at, 0.5, 1e-9);
  EXPECT_EQ(app.front.picked_stop, 1u);
  EXPECT_EQ(marks(), true);

  // A click on a knob picks it; Alt-click removes it now that three are left.
  pointer.click(at(knob(0).one));
  EXPECT_EQ(app.front.picked_stop, 0u);
  clear_marks();
  pointer.modifiers = modifier::alt;
  pointer.click(at(knob(1).centre));
  EXPECT_EQ(stops().size(), 2u);
  EXPECT_FALSE(app.front.picked_stop.has_value());
  EXPECT_EQ(marks(), true);
}

TEST_F(WidthTool, AClickOffTheSatinSelectsWhatIsThere) {
  const ObjectId a = add(state_test::square(30, 20, 10));
  const ObjectId b = add(state_test::square(50, 20, 10));
  object().group = 7;
  app.front.design.get(a)->group = 3;
  app.front.design.get(b)->group = 3;
  app.front.picked_stop = 1;
  app.front.picked_points = {2};
  pointer.click(at({35, 25}));
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{a, b})) << "the whole group";
  EXPECT_TRUE(app.front.picked_points.empty());
  EXPECT_FALSE(app.front.picked_stop.has_value());

  app.front.picked_stop = 0;
  pointer.click(at({0, 40}));
  EXPECT_TRUE(app.front.selection.empty());
  EXPECT_FALSE(app.front.picked_stop.has_value());
}

TEST_F(WidthTool, TheCursorAndHintFollowThePointer) {
  struct Case {
    const char* what;
    Pt world;
    Cursor cursor;
  };
  const so::StopHandle k = knob(0);
  const Case cases[] = {
      {"an edge knob", k.two, Cursor::ResizeLeftRight},
      {"a centre knob", k.centre, Cursor::OpenHand},
      {"the satin's body", {0, 2.4}, Cursor::Crosshair},  // within half of 3 mm plus 1 mm
      {"beside it", {0, 2.6}, Cursor::Default},
  };
  for (const Case& c : cases) {
    app.canvas_hint.reset();
    EXPECT_EQ(pointer.hover(at(c.world)), c.cursor) << c.what;
    EXPECT_EQ(app.canvas_hint.has_value(), c.cursor == Cursor::Crosshair) << c.what;
  }
  pointer.hover(at({0, 2.4}));
  EXPECT_EQ(app.canvas_hint, "Click to add a width stop here, or drag to add one and set its width.");
  canvas_state(app).width_brush = true;
  EXPECT_EQ(pointer.hover(at({0, 40})), Cursor::Crosshair);
}

TEST_F(WidthTool, ADragOnTheBodyAddsAStopAndSetsItsWidth) {
  pointer.drag(at({0, 0}), at({0, 2.0}));
  ASSERT_EQ(stops().size(), 3u);
  EXPECT_NEAR(stops()[1].at, 0.5, 1e-9);
  EXPECT_NEAR(stops()[1].width, 4.0, 1e-9);
  EXPECT_EQ(app.front.picked_stop, 1u);
}

TEST_F(WidthTool, AStopThatWentAwayMidDragDoesNothing) {
  set_stops({{0.0, 3.0}, {0.5, 3.0}, {1.0, 3.0}});
  pointer.press(at(knob(2).centre));
  pointer.move(at({15, 0}));
  ASSERT_TRUE(app.front.drag.has_value());
  set_stops({{0.0, 3.0}, {1.0, 2.0}});  // the profile changed under the drag
  const design::EmbObject before = object();
  pointer.move(at({10, 0}));
  pointer.release();
  EXPECT_EQ(object(), before);
  EXPECT_EQ(marks(), false);
}

TEST_F(WidthTool, EscapePutsTheSatinBackAsTheDragFoundIt) {
  const std::vector<so::WidthStop> start = stops();
  pointer.press(at(knob(0).one));
  pointer.move(at({-20, 3.0}));
  ASSERT_NE(stops(), start);
  escape_key(app);
  EXPECT_EQ(stops(), start);
  EXPECT_FALSE(app.front.drag.has_value());
}

TEST_F(WidthTool, TheBrushNeedsASatinAndAltNarrowsByTheSameAmount) {
  canvas_state(app).width_brush = true;
  const ObjectId run = add(design::Path{{Node::corner({-20, 20}), Node::corner({20, 20})}, false}, Style::Run);
  app.front.selection.clear();
  const design::Design before = app.front.design;
  for (const Pt start : {Pt{0, 40}, Pt{0, 20}}) {  // empty canvas, then a running line
    app.toasts.clear();
    pointer.drag(at(start), at(start + Pt{5, 0}));
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Start the brush on a satin", true}}));
    EXPECT_EQ(app.front.design.objects, before.objects);
    EXPECT_FALSE(app.front.drag.has_value());
  }
  (void)run;

  const double w0 = so::width_there(object(), 0.5);
  double changed[2] = {};
  for (const bool alt : {false, true}) {
    WidthRig t;
    canvas_state(t.app).width_brush = true;
    t.pointer.modifiers = alt ? modifier::alt : 0;
    t.pointer.drag(t.at({-2, 0}), t.at({2, 0}));
    changed[alt ? 1 : 0] = so::width_there(t.object(), 0.5) - w0;
    EXPECT_EQ(t.marks(), true);
    EXPECT_EQ(t.app.front.selection, std::vector<ObjectId>{t.satin});
  }
  EXPECT_GT(changed[0], 0.0);
  EXPECT_NEAR(changed[1], -changed[0], 1e-9);
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
