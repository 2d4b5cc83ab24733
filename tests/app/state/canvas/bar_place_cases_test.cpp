// The bar of actions' place as its contents expect it: above the selection with a gap
// that keeps clear of the direction handle, below it when the top of the canvas (or the
// ruler band) leaves no room, its centre held 200 points inside the canvas, and no bar at
// all while any hiding condition holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/canvas/bar_place.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

// A shown bar over a 1000 by 700 canvas at (0, 0), rulers off, for a selection box.
BarFacts facts(Rect box) {
  BarFacts f;
  f.selected = true;
  f.box = box;
  f.canvas = Rect{0, 0, 1000, 700};
  return f;
}

TEST(SelectionBarPlaceCases, AboveOrBelowAndTheGap) {
  struct Case {
    const char* what;
    Rect box;
    bool handle, rulers;
    bool above;
    ScreenPt at;
    float lift;
  };
  const std::vector<Case> cases{
      // Plenty of room: bottom centre 4 + 40 above the box.
      {"room above", {400, 300, 600, 400}, false, false, true, {500, 256}, 0},
      // A 20-point selection with a handle: H 28, lift 46 − 14 = 32, gap 44.
      {"flat with handle", {400, 300, 600, 320}, true, false, true, {500, 296 - 44}, 32},
      {"flat without handle", {400, 300, 600, 320}, false, false, true, {500, 256}, 0},
      // A tall box needs no clearance for the handle.
      {"tall with handle", {400, 200, 600, 300}, true, false, true, {500, 156}, 0},
      // Near the top: top − gap − 44 = 96 − 40 − 44 = 12 > 0 fits, but not past the rulers.
      {"near the top", {400, 100, 600, 150}, false, false, true, {500, 56}, 0},
      {"near the top with rulers", {400, 100, 600, 150}, false, true, false, {500, 154 + 14}, 0},
      // Exactly at the limit is no room: 84 − 40 − 44 = 0 is not above the canvas top.
      {"at the limit", {400, 88, 600, 150}, false, false, false, {500, 168}, 0},
      {"one point past the limit", {400, 89, 600, 150}, false, false, true, {500, 45}, 0},
      {"under the rulers", {400, 10, 600, 40}, false, true, false, {500, 58}, 0},
      {"under the top with a handle", {400, 10, 600, 30}, true, false, false, {500, 34 + 14 + 32}, 32},
  };
  for (const Case& c : cases) {
    BarFacts f = facts(c.box);
    f.direction_handle = c.handle;
    f.rulers = c.rulers;
    const BarPlace p = selection_bar_place(f);
    ASSERT_TRUE(p.shown) << c.what;
    EXPECT_EQ(p.above, c.above) << c.what;
    EXPECT_FLOAT_EQ(p.at.x, c.at.x) << c.what;
    EXPECT_FLOAT_EQ(p.at.y, c.at.y) << c.what;
    EXPECT_FLOAT_EQ(p.lift, c.lift) << c.what;
    EXPECT_EQ(p.pivot, c.above ? (ScreenPt{0.5f, 1.0f}) : (ScreenPt{0.5f, 0.0f})) << c.what;
  }
}

TEST(SelectionBarPlaceCases, TheCentreStaysInsideTheCanvas) {
  struct Case {
    const char* what;
    Rect canvas, box;
    float x;
  };
  for (const Case& c : {Case{"far left", {0, 0, 1000, 700}, {10, 300, 50, 400}, 200},
                        Case{"far right", {0, 0, 1000, 700}, {950, 300, 990, 400}, 800},
                        Case{"wider than the canvas", {0, 0, 1000, 700}, {-500, 300, 3000, 400}, 800},
                        Case{"off screen left", {100, 0, 900, 700}, {-900, 300, -800, 400}, 300},
                        Case{"canvas under 400 points", {50, 0, 400, 700}, {300, 300, 340, 400}, 250}}) {
    BarFacts f = facts(c.box);
    f.canvas = c.canvas;
    const BarPlace p = selection_bar_place(f);
    ASSERT_TRUE(p.shown) << c.what;
    EXPECT_FLOAT_EQ(p.at.x, c.x) << c.what;
  }
}

// With the bar's width known, it stays on the canvas: the window at its smallest leaves
// a canvas of about 280 points, where a bar 200 wide centred 200 points in ran 20 points
// over the properties panel.
TEST(SelectionBarPlaceCases, TheBarStaysOffTheNeighbouringPanels) {
  struct Case {
    const char* what;
    Rect canvas, box;
    float width;
    float x;
  };
  for (const Case& c : {
           // Where it fits, the width changes nothing.
           Case{"wide canvas", {0, 0, 1000, 700}, {400, 300, 600, 400}, 200, 500},
           Case{"wide canvas, far right", {0, 0, 1000, 700}, {950, 300, 990, 400}, 200, 800},
           Case{"under 400 points, room enough", {50, 0, 400, 700}, {300, 300, 340, 400}, 200, 250},
           Case{"not drawn yet", {348, 0, 628, 700}, {460, 300, 580, 400}, 0, 548},
           // The smallest window: 628 − 4 − 100.5.
           Case{"smallest window", {348, 0, 628, 700}, {460, 300, 580, 400}, 201, 523.5f},
           Case{"smallest window, box at the left", {348, 0, 628, 700}, {350, 300, 360, 400}, 201, 523.5f},
           // Too narrow for the bar: its left edge stays on the canvas.
           Case{"narrower than the bar", {100, 0, 250, 700}, {150, 300, 200, 400}, 201, 204.5f},
           // A bar wider than 392 points would run over the left panel: pushed right.
           Case{"a very wide bar", {0, 0, 1000, 700}, {10, 300, 50, 400}, 500, 254},
       }) {
    BarFacts f = facts(c.box);
    f.canvas = c.canvas;
    f.width = c.width;
    const BarPlace p = selection_bar_place(f);
    ASSERT_TRUE(p.shown) << c.what;
    EXPECT_FLOAT_EQ(p.at.x, c.x) << c.what;
  }
}

TEST(SelectionBarPlaceCases, EachHidingCondition) {
  struct Case {
    const char* what;
    void (*set)(BarFacts&);
  };
  const std::vector<Case> cases{
      {"bar switched off", [](BarFacts& f) { f.bar_on = false; }},
      {"another tool", [](BarFacts& f) { f.select_tool = false; }},
      {"nothing selected", [](BarFacts& f) { f.selected = false; }},
      {"a drag", [](BarFacts& f) { f.dragging = true; }},
      {"a sheet open", [](BarFacts& f) { f.sheet_open = true; }},
      {"the timeline rewound", [](BarFacts& f) { f.sewout_held = true; }},
      {"a point pick", [](BarFacts& f) { f.picking = true; }},
      {"an empty box", [](BarFacts& f) { f.box = Rect::empty(); }},
  };
  EXPECT_TRUE(selection_bar_place(facts({400, 300, 600, 400})).shown);
  for (const Case& c : cases) {
    BarFacts f = facts({400, 300, 600, 400});
    c.set(f);
    EXPECT_FALSE(selection_bar_place(f).shown) << c.what;
  }
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
