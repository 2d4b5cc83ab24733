// The Select and Stitches tools' hooks over the fake surface: the pointer shape each asks
// for reaches the toolkit while the pointer is over the canvas or a drag runs, and
// nothing is asked of it otherwise.
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/layers.hpp"
#include "canvas_support.hpp"
#include "design/design.hpp"
#include "app/state/canvas/canvas_input.hpp"

namespace canvas_test {
namespace {

using tavelo::design::ManualCmd;
using tavelo::design::ManualStitch;
using tavelo::design::params::Style;

// A layer record over the fixture's surface at 10 points a millimetre, the hoop centre
// in the middle of the 800 × 600 canvas.
struct Hooked : CanvasFixture {
  Hooked() {
    view.screen = {{0.0, 0.0}, {800.0, 600.0}};
    view.zoom = 10.0;
    view.zoom_f32 = 10.0f;
  }
  std::vector<canvas::Cursor> run(void (*hook)(const canvas::LayerFrame&, double, bool),
                                  std::optional<canvas::ScreenPt> over) {
    surface.cursors.clear();
    canvas::CanvasInput in;
    in.hovered = over.has_value();
    in.pointer = over;
    const canvas::LayerFrame f{app, surface, surface.recording, view, tokens, in, over};
    hook(f, 0.6, false);
    return surface.cursors;
  }
  canvas::View view;
  const zorl::theme::Tokens tokens = zorl::theme::Tokens::get();
};

TEST(SelectHook, TheKnobShowsTheAliasArrowAndTheBoxTheAllWayArrow) {
  Hooked h;
  h.app.front.design.objects.clear();
  h.app.front.selection = {h.add(state_test::square(0, 0, 10))};
  // The box runs from (396, 296) to (504, 404); the knob stands 26 points above its top.
  EXPECT_EQ(h.run(canvas::select_input, canvas::ScreenPt{450, 270}), std::vector{canvas::Cursor::Alias});
  EXPECT_EQ(h.app.canvas_hint.value_or(""), "Rotate the shape: drag round. Shift snaps to 15°, Esc cancels.");
  EXPECT_EQ(h.run(canvas::select_input, canvas::ScreenPt{450, 350}), std::vector{canvas::Cursor::Move});
  EXPECT_EQ(h.run(canvas::select_input, canvas::ScreenPt{396, 296}), std::vector{canvas::Cursor::ResizeNwSe});
  EXPECT_EQ(h.run(canvas::select_input, canvas::ScreenPt{504, 296}), std::vector{canvas::Cursor::ResizeNeSw});
  EXPECT_TRUE(h.run(canvas::select_input, std::nullopt).empty());
}

TEST(StitchesHook, AStitchUnderThePointerShowsThePointingHand) {
  Hooked h;
  h.app.front.design.objects.clear();
  h.app.front.selection = {h.add(tavelo::design::Stitches{{ManualStitch{{0, 0}, ManualCmd::Jump},
                                                           ManualStitch{{10, 0}, ManualCmd::Stitch}}},
                                 Style::Run)};
  EXPECT_EQ(h.run(canvas::stitches_input, canvas::ScreenPt{500, 300}), std::vector{canvas::Cursor::PointingHand});
  EXPECT_EQ(h.run(canvas::stitches_input, canvas::ScreenPt{450, 330}), std::vector{canvas::Cursor::Default});
  EXPECT_TRUE(h.run(canvas::stitches_input, std::nullopt).empty());
}

}  // namespace
}  // namespace canvas_test
