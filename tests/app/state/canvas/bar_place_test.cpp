// The floating bar's place beside the selection: above when there is room under the top
// of the drawing area (the ruler band counts), else below; clear of the direction
// handle's reach; its centre kept 200 points inside both canvas edges; and every
// condition that hides it.
#include "app/state/canvas/bar_place.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/state/core/app.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/state_support.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

constexpr Rect wide{0.0f, 0.0f, 1000.0f, 700.0f};

BarFacts shown_for(Rect box, bool handle = false, bool rulers = false, Rect canvas = wide) {
  BarFacts f;
  f.selected = true;
  f.box = box;
  f.direction_handle = handle;
  f.canvas = canvas;
  f.rulers = rulers;
  return f;
}

TEST(BarPlace, StandsAboveOrBelowTheGrownBox) {
  struct Case {
    std::string what;
    BarFacts facts;
    bool above;
    ScreenPt at;
    float lift;
  };
  const Case cases[] = {
      // Grown top 296, gap 40: bottom centre at 256.
      {"room above", shown_for({400, 300, 600, 400}), true, {500, 256}, 0},
      // Grown top 84: 84 - 40 - 44 = 0 is not above the canvas top, so it hangs below.
      {"near the top", shown_for({400, 88, 600, 188}), false, {500, 192 + 14}, 0},
      // One point lower and it fits above.
      {"just room", shown_for({400, 89, 600, 189}), true, {500, 45}, 0},
      // The ruler band takes 18 points of the room: the same box flips below.
      {"rulers take the room", shown_for({400, 89, 600, 189}, false, true), false, {500, 193 + 14}, 0},
      {"rulers, 18 points lower", shown_for({400, 107, 600, 207}, false, true), true, {500, 63}, 0},
      // A flat fill 20 points tall with a handle: H 28, lift 32, gap 44.
      {"flat fill with a handle", shown_for({400, 300, 600, 320}, true), true, {500, 296 - 44}, 32},
      {"flat fill without one", shown_for({400, 300, 600, 320}), true, {500, 256}, 0},
      // A grown box 92 points tall needs no clearance.
      {"92 points tall", shown_for({400, 300, 600, 384}, true), true, {500, 256}, 0},
      {"a point with a handle", shown_for({500, 300, 500, 300}, true), true, {500, 296 - 54}, 42},
      // Below, the handle's reach is added under the box too.
      {"below with a handle", shown_for({400, 30, 600, 50}, true), false, {500, 54 + 14 + 32}, 32},
      // The centre keeps 200 points from either edge.
      {"far left", shown_for({10, 300, 50, 340}), true, {200, 256}, 0},
      {"far right", shown_for({950, 300, 990, 340}), true, {800, 256}, 0},
      {"wider than the canvas", shown_for({-500, 300, 1600, 340}), true, {550, 256}, 0},
      {"narrow canvas", shown_for({10, 300, 300, 340}, false, false, {0, 0, 350, 700}), true, {200, 256}, 0},
      {"narrow, box at the right", shown_for({300, 300, 340, 340}, false, false, {50, 0, 390, 700}), true,
       {250, 256}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BarPlace p = selection_bar_place(c.facts);
    EXPECT_TRUE(p.shown);
    EXPECT_EQ(p.above, c.above);
    EXPECT_FLOAT_EQ(p.at.x, c.at.x);
    EXPECT_FLOAT_EQ(p.at.y, c.at.y);
    EXPECT_FLOAT_EQ(p.lift, c.lift);
    EXPECT_EQ(p.pivot, (c.above ? ScreenPt{0.5f, 1.0f} : ScreenPt{0.5f, 0.0f}));
  }
}

TEST(BarPlace, EachConditionHidesIt) {
  struct Case {
    std::string what;
    void (*change)(BarFacts&);
  };
  const Case cases[] = {
      {"switched off", [](BarFacts& f) { f.bar_on = false; }},
      {"another tool", [](BarFacts& f) { f.select_tool = false; }},
      {"nothing selected", [](BarFacts& f) { f.selected = false; }},
      {"a drag", [](BarFacts& f) { f.dragging = true; }},
      {"a sheet", [](BarFacts& f) { f.sheet_open = true; }},
      {"sew-out", [](BarFacts& f) { f.sewout_held = true; }},
      {"a point pick", [](BarFacts& f) { f.picking = true; }},
      {"an empty box", [](BarFacts& f) { f.box = Rect::empty(); }},
  };
  ASSERT_TRUE(selection_bar_place(shown_for({400, 300, 600, 400})).shown);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BarFacts f = shown_for({400, 300, 600, 400});
    c.change(f);
    EXPECT_EQ(selection_bar_place(f), BarPlace{});
  }
}

// The facts read from the state: a selected square's box through the view, and the
// states the Part names as hiding the bar.
TEST(BarPlace, FactsComeFromTheFrontDocument) {
  state_test::StateTest t;
  App& app = t.app;
  app.canvas_rect = {0, 0, 800, 600};
  const View view = canvas_test::view_at(4.0);
  EXPECT_FALSE(selection_bar_place(bar_facts(app, view)).shown);  // nothing selected

  t.select_new(state_test::square(0, 0, 10));
  const BarFacts f = bar_facts(app, view);
  EXPECT_EQ(f.box, (Rect{400, 300, 440, 340}));
  EXPECT_TRUE(f.direction_handle);  // a Tatami fill turns its stitches
  const BarPlace p = selection_bar_place(f);
  ASSERT_TRUE(p.shown);
  EXPECT_TRUE(p.above);
  EXPECT_FLOAT_EQ(p.lift, 46.0f - 24.0f);
  EXPECT_FLOAT_EQ(p.at.x, 420.0f);
  EXPECT_FLOAT_EQ(p.at.y, 296.0f - 40.0f);

  app.front.sewout.held = true;
  EXPECT_FALSE(selection_bar_place(bar_facts(app, view)).shown);
  app.front.sewout.held = false;
  app.front.drag = Drag{Drag::Marquee{}};
  EXPECT_FALSE(selection_bar_place(bar_facts(app, view)).shown);
  app.front.drag.reset();
  app.tool = Tool::Points;
  EXPECT_FALSE(selection_bar_place(bar_facts(app, view)).shown);
  app.tool = Tool::Select;
  app.sheet = SheetKind::Array;
  EXPECT_FALSE(selection_bar_place(bar_facts(app, view)).shown);
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
