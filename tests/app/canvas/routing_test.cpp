// The pointer's routing through the canvas frame's record: navigation first, the pick
// modes before any tool, the hover kept or recomputed, the modifier snapshot, the
// cursors of the creation tools, and the creation tools reached by their tools.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "app/canvas/layers.hpp"
#include "app/canvas/canvas_support.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "zorl/theme/tokens.hpp"

namespace {

using namespace tavelo::app;
using canvas::CanvasInput;
using canvas::Cursor;
using tavelo::ObjectId;
using tavelo::geom::Pt;

// Drives canvas::route_pointer without a window. Scripted pointer events go through pointer's
// callback into route, which builds the layer record for one frame and hands it over. The tests
// then read what changed in app, canvas_state(app) and surface.cursors. That state carries over
// from one event to the next, so a test can check what a later click does after a mode has ended.
class RoutingFrameRig : public canvas_test::CanvasFixture {
 public:
  RoutingFrameRig() { square = add(state_test::square(0, 0, 10)); }

  void route(const CanvasInput& in) {
    (void)driver.frame([&](zorl::gui::Region& r) {
      surface.ctx = &r.ctx();
      // Taken from the camera anew on each call, so a camera moved between two events is honoured.
      const canvas::View view = canvas::View::of(app.front.camera, surface.rect);
      const zorl::theme::Tokens tokens = zorl::theme::Tokens::get();
      std::optional<canvas::ScreenPt> hover;
      // Both conditions count: a pointer position reported while the canvas is not hovered leaves
      // hover empty.
      if (in.hovered && in.pointer) hover = in.pointer;
      const canvas::LayerFrame f{app, surface, surface.recording, view, tokens, in, hover};
      canvas::route_pointer(f);
    });
  }
  canvas::ScreenPt at(double x, double y) const { return on_screen(x, y); }

  ObjectId square;
  // The callback captures this, so the rig must stay at the address where it was built. Its
  // returned cursor is a fixed Default; the cursors under test are those recorded in
  // surface.cursors.
  canvas_test::Pointer pointer{[this](const CanvasInput& in) {
    route(in);
    return Cursor::Default;
  }};
};
// GoogleTest builds a new instance for each test, so every test starts with its own app and one
// square.
class RoutingFrame : public ::testing::Test, public RoutingFrameRig {};

TEST_F(RoutingFrame, APickModeClickSetsTheSnappedPointAndNeverReachesTheTool) {
  app.tool = Tool::Run;
  // The flag chooses the end to set: false is the entry point, as here, and true the exit.
  app.front.point_pick = std::pair{square, false};
  canvas_state(app).hover_object = square;
  // The corner (10, 0) is 0.2 mm and 0.3 mm away, about 0.36 mm or 1.4 points, so the entry
  // becomes exactly (10, 0).
  pointer.click(at(9.8, 0.3));  // within 7 points of the corner at 4 points/mm
  EXPECT_TRUE(app.front.draft.empty());
  EXPECT_EQ(app.front.design.get(square)->seq.entry, (Pt{10, 0}));
  EXPECT_FALSE(app.front.point_pick.has_value());
  EXPECT_EQ(canvas_state(app).hover_object, square);  // the pick mode leaves the hover as it was
  ASSERT_FALSE(surface.cursors.empty());
  EXPECT_EQ(surface.cursors.front(), Cursor::Crosshair);
  // The mode ended: the next click is the tool's.
  pointer.click(at(30, 30));
  EXPECT_EQ(app.front.draft.points.size(), 1u);
}

TEST_F(RoutingFrame, WhenNavigationTakesThePointerNothingActs) {
  canvas_state(app).nav_flags.pointer_taken = true;
  app.taking_settings = true;
  app.front.point_pick = std::pair{square, true};
  // The click at (5, 5) lies inside the square, so a recomputed hover would not keep this id.
  canvas_state(app).hover_object = ObjectId{55};
  app.tool = Tool::Run;
  pointer.click(at(5, 5));
  EXPECT_TRUE(app.taking_settings);
  EXPECT_TRUE(app.front.point_pick.has_value());
  EXPECT_FALSE(app.front.design.get(square)->seq.exit.has_value());
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_EQ(canvas_state(app).hover_object, ObjectId{55});
  // With both pick modes off, only pointer_taken, still set, can keep the second click from the
  // Run tool.
  app.front.point_pick.reset();
  app.taking_settings = false;
  pointer.click(at(20, 20));
  EXPECT_TRUE(app.front.draft.empty());
}

TEST_F(RoutingFrame, AMissTurnsThePickerOffAndTheNextClickGoesToTheTool) {
  app.tool = Tool::Fill;
  app.taking_settings = true;
  // The square covers 0 to 10 mm, so (40, 40) hits nothing.
  pointer.hover(at(40, 40));
  EXPECT_EQ(surface.cursors.back(), Cursor::PointingHand);
  pointer.click(at(40, 40));
  EXPECT_FALSE(app.taking_settings);
  // The click that ends the picker is used up by it and leaves no Fill point behind.
  EXPECT_TRUE(app.front.draft.empty());
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(app.toasts[0].text, "Nothing there: Take settings from… is off");
  pointer.click(at(40, 40));
  EXPECT_EQ(app.front.draft.points.size(), 1u);
}

TEST_F(RoutingFrame, TheModifiersAreReadOnceAndTheHintStartsEmpty) {
  app.tool = Tool::Pan;
  app.canvas_hint = "left over";
  pointer.modifiers = tavelo::app::modifier::shift | tavelo::app::modifier::ctrl;
  pointer.hover(at(5, 5));
  // Alt is the middle flag; Shift and Ctrl are the outer two.
  EXPECT_EQ(app.modifiers, (App::Modifiers{true, false, true}));
  EXPECT_TRUE(canvas_state(app).free_move);  // Ctrl suspends snapping
  EXPECT_FALSE(app.canvas_hint.has_value());
  pointer.modifiers = tavelo::app::modifier::alt;
  pointer.hover(at(5, 5));
  EXPECT_EQ(app.modifiers, (App::Modifiers{false, true, false}));
  EXPECT_FALSE(canvas_state(app).free_move);
}

TEST_F(RoutingFrame, PanRunsNoHandlerAndHoversNothing) {
  app.tool = Tool::Pan;
  // Set beforehand so that an empty hover after the click proves it was cleared, even with the
  // pointer over the square.
  canvas_state(app).hover_object = square;
  pointer.click(at(5, 5));
  EXPECT_FALSE(canvas_state(app).hover_object.has_value());
  EXPECT_TRUE(surface.cursors.empty());
  app.tool = Tool::Select;
  pointer.hover(at(5, 5));
  EXPECT_EQ(canvas_state(app).hover_object, square);
  pointer.hover(at(60, 60));
  EXPECT_FALSE(canvas_state(app).hover_object.has_value());
}

TEST_F(RoutingFrame, TheCreationToolsShowTheirCursorsOnlyOverTheCanvas) {
  struct Case {
    Tool tool;
    Cursor cursor;
  } cases[] = {{Tool::Shape, Cursor::Crosshair}, {Tool::Text, Cursor::Text}, {Tool::Run, Cursor::Crosshair},
               {Tool::Fill, Cursor::Crosshair}, {Tool::Satin, Cursor::Crosshair}};
  for (const Case& c : cases) {
    app.tool = c.tool;
    // Emptied for each tool, so the count of one belongs to this tool's single hover frame.
    surface.cursors.clear();
    pointer.hover(at(30, 30));
    ASSERT_EQ(surface.cursors.size(), 1u) << tool_name(c.tool);
    EXPECT_EQ(surface.cursors[0], c.cursor) << tool_name(c.tool);
    CanvasInput away;
    away.pointer = at(30, 30);  // over another widget: not hovered
    // Bypasses pointer, since hovered must stay false while a position is given. The count staying
    // at one means this frame added no cursor.
    route(away);
    EXPECT_EQ(surface.cursors.size(), 1u) << tool_name(c.tool);
  }
}

TEST_F(RoutingFrame, EachCreationToolGetsItsOwnInput) {
  app.snap = false;
  app.tool = Tool::Shape;
  pointer.click(at(30, 30));
  // Counts run on from the rig's square: 2 after Shape, 3 after Satin, 4 after Text.
  EXPECT_EQ(app.front.design.objects.size(), 2u);
  app.tool = Tool::Satin;
  pointer.click(at(0, 30));
  pointer.click(at(10, 30));
  // Satin needs several clicks, and the double click finishes the object; Shape and Text each add
  // theirs with one click.
  pointer.double_click(at(20, 30));
  ASSERT_EQ(app.front.design.objects.size(), 3u);
  EXPECT_EQ(app.front.design.objects.back().style, tavelo::design::params::Style::Satin);
  app.tool = Tool::Text;
  pointer.click(at(-20, -20));
  EXPECT_EQ(app.front.design.objects.size(), 4u);
}

}  // namespace
