/*
 * Checks the dimension marks and the Measure tool by calling paint_marks and measure_input
 * directly instead of painting a whole canvas. The fixture wraps each call in one driver frame,
 * hands it the fixture's own view, input and hover, and records the shapes in a painter made for
 * that call. The drag, the measured line and the gaps live in the app, so they carry over from one
 * call to the next, and a test plays a gesture by changing the input between calls. Label placing
 * is tested apart from this, on plain rectangles without a frame.
 */
#include "app/canvas/marks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/canvas/layers.hpp"
#include "app/canvas/overlay.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas_input_support.hpp"
#include "canvas_support.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "ops/snapping.hpp"

namespace marks_test {

namespace {

using namespace tavelo::app;
using namespace tavelo::app::canvas;
using state_test::square;
using tavelo::ObjectId;
using tavelo::geom::Pt;
using zorl::gui::ClippedShape;
namespace shape = zorl::gui::shape;
using Shapes = std::vector<ClippedShape>;

// The marks and the Measure tool over an 800 × 600 canvas at 10 points a mm, the hoop
// centre in its middle.
struct MarksTest : ::testing::Test, canvas_test::CanvasFixture {
  MarksTest() { app.front.design.objects.clear(); }

  // Runs the hook as the content of one frame. The surface gets that frame's context before the
  // hook is called, and the shapes are copied out because the painter ends with the frame.
  template <class Hook>
  Shapes run(Hook hook) {
    Shapes out;
    (void)driver.frame([&](zorl::gui::Region& r) {
      surface.ctx = &r.ctx();
      zorl::gui::RecordingPainter painter;
      const LayerFrame f{app, surface, painter, view, tokens, input, hover};
      hook(f);
      out = painter.shapes();
    });
    return out;
  }
  Shapes marks() { return run([](const LayerFrame& f) { paint_marks(f); }); }
  // Drops the shapes: the Measure tool's input is judged by the drag, line and cursor it leaves
  // behind.
  void measure() { (void)run([](const LayerFrame& f) { measure_input(f); }); }
  ScreenPt at(double x, double y) const { return view.s({x, y}); }

  View view = canvas_test::view_at(10);
  zorl::theme::Tokens tokens = zorl::theme::Tokens::dark();
  CanvasInput input;
  std::optional<ScreenPt> hover;
};

// Keeps the paint order. Tests compare the whole list, so an extra label or a swapped pair fails
// as well as a missing one.
std::vector<std::string> texts(const Shapes& shapes) {
  std::vector<std::string> out;
  for (const ClippedShape& c : shapes) {
    if (const auto* t = std::get_if<shape::Text>(&c.shape)) out.push_back(t->galley->text);
  }
  return out;
}
// Width and colour together pick out one kind of line, such as 1.6 points for the measure ticks
// and 1.2 for the gaps. The width is compared exactly, so pass the same float literal the painting
// uses.
std::size_t segments(const Shapes& shapes, float width, Color c) {
  std::size_t n = 0;
  for (const ClippedShape& x : shapes) {
    if (const auto* s = std::get_if<shape::Segment>(&x.shape); s && s->stroke.width == width && s->stroke.color == c) ++n;
  }
  return n;
}

// A press, two moves and a release of the primary button, frame by frame.
TEST_F(MarksTest, AMeasureDragSnapsBothEndsAndTheLineStays) {
  app.tool = Tool::Measure;
  input.hovered = true;
  input.pointer = at(0.3, 0.2);
  measure();
  ASSERT_FALSE(surface.cursors.empty());
  EXPECT_EQ(surface.cursors.back(), Cursor::Crosshair);
  // The drag starts 3 points away from where the press began.
  input.press_origin = at(12.3, 7.6);
  // The pointer would snap to x 13. The expected start at x 12 shows that the line begins at the
  // press origin, not where the drag was noticed.
  input.pointer = at(12.6, 7.6);
  input.buttons[0].down = true;
  input.buttons[0].drag_started = true;
  input.buttons[0].dragged = true;
  measure();
  const Drag::Measure* m = app.front.drag ? app.front.drag->as<Drag::Measure>() : nullptr;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->start, (Pt{12, 8})) << "the press snapped to the 1 mm grid";
  // The start flag holds for one frame only; down and dragged stay set while the button is held.
  input.buttons[0].drag_started = false;
  // Snaps to (22, 9), which is 10 right and 1 down from the start. Shift then levels the line but
  // keeps its length, so the end lands at 12 + √101, about 22.05, and off the grid.
  input.pointer = at(22.4, 8.6);
  input.modifiers = modifier::shift;
  measure();
  ASSERT_TRUE(app.front.measure);
  EXPECT_EQ(app.front.measure->first, (Pt{12, 8}));
  EXPECT_NEAR(app.front.measure->second.x, 12 + std::sqrt(101.0), 1e-9) << "10 right and 1 down, kept level";
  EXPECT_NEAR(app.front.measure->second.y, 8.0, 1e-9);
  input.modifiers = 0;
  // Clears down and dragged before the release flags are set, as a button cannot be held and
  // released in one frame here.
  input.buttons[0] = {};
  input.buttons[0].released = true;
  input.buttons[0].drag_stopped = true;
  measure();
  EXPECT_FALSE(app.front.drag) << "released";
  ASSERT_TRUE(app.front.measure) << "the line stays";
  const auto kept = *app.front.measure;
  // Ctrl suspends snapping for the next line; a new press replaces the old line.
  input.buttons[0] = {};
  input.buttons[0].down = true;
  input.buttons[0].drag_started = true;
  input.modifiers = modifier::ctrl;
  input.press_origin = at(-5.55, 3.33);
  // On the 1 mm grid this would become y 13. The looser 1e-4 allows for the trip through float
  // screen points, which snapped places do not show.
  input.pointer = at(-5.55, 13.37);
  measure();
  ASSERT_TRUE(app.front.measure);
  EXPECT_NE(*app.front.measure, kept);
  EXPECT_NEAR(app.front.measure->first.x, -5.55, 1e-4);
  EXPECT_NEAR(app.front.measure->second.y, 13.37, 1e-4);
}

TEST_F(MarksTest, TheMeasureLineAndTheAngleDragCarryTheirLabels) {
  app.tool = Tool::Measure;
  app.front.measure = std::pair{Pt{0, 0}, Pt{10, 0}};
  Shapes s = marks();
  EXPECT_EQ(texts(s), (std::vector<std::string>{"10.0 mm at 0\u00B0\n10.0 mm across, 0.0 mm down"}));
  EXPECT_EQ(segments(s, 1.6f, tokens.accent), 2u) << "a tick at each end";
  EXPECT_EQ(segments(s, 3.0f, overlay::shadow_100), 1u);
  // Y grows downwards, so this line goes up the screen. The label reads 90° and gives the 10.0 mm
  // down without a sign.
  app.front.measure = std::pair{Pt{0, 0}, Pt{0, -10}};
  EXPECT_EQ(texts(marks()), (std::vector<std::string>{"10.0 mm at 90\u00B0\n0.0 mm across, 10.0 mm down"}));
  app.tool = Tool::Select;
  EXPECT_TRUE(texts(marks()).empty()) << "only with the Measure tool";

  app.tool = Tool::Angle;
  // The ends are about 0.007 mm apart, just below the 0.01 mm limit for showing an angle.
  app.front.drag = Drag{Drag::DirectionLine{{}, {1, 1}, {1.005, 1.005}}};
  s = marks();
  EXPECT_TRUE(texts(s).empty()) << "a drag under 0.01 mm shows no angle";
  EXPECT_EQ(segments(s, 1.6f, tokens.text), 1u) << "but its line";
  app.front.drag = Drag{Drag::DirectionLine{{}, {1, 1}, {1, 11}}};
  EXPECT_EQ(texts(marks()), (std::vector<std::string>{"90\u00B0"})) << "design axes: straight down is 90";
}

// One departure from the defaults that the loop sets up, with the number of hover gaps it should
// leave.
struct HoverCase {
  const char* what;
  std::function<void(MarksTest&)> set;
  std::size_t gaps;
};

TEST_F(MarksTest, HoverGapsFollowAltAndAreEmptiedWheneverTheyDoNotApply) {
  const ObjectId mine = add(square(0, 0, 10));
  const ObjectId other = add(square(30, 0, 10));
  const HoverCase cases[] = {
      {"Alt over empty canvas: the hoop edges", [](MarksTest&) {}, 4},
      {"Alt over a selected object: the same", [](MarksTest& t) { t.hover = t.at(5, 5); }, 4},
      {"Alt over another object: only the gaps to it", [](MarksTest& t) { t.hover = t.at(35, 5); }, 1},
      {"without Alt", [](MarksTest& t) { t.input.modifiers = 0; }, 0},
      {"the staged point stands in for the pointer",
       [](MarksTest& t) {
         t.input.modifiers = 0;
         t.hover.reset();
         // Alt is released and the pointer is gone, so the one gap can only come from the staged
         // point, which lies inside the other square.
         canvas_state(t.app).staged_hover = Pt{35, 5};
       },
       1},
      {"distances off", [](MarksTest& t) { t.app.library.distances = false; }, 0},
      {"another tool", [](MarksTest& t) { t.app.tool = Tool::Points; }, 0},
      {"no selection", [](MarksTest& t) { t.app.front.selection.clear(); }, 0},
      {"during a drag", [](MarksTest& t) { t.app.front.drag = Drag{Drag::Pan{}}; }, 0},
  };
  // Puts back everything a case may change before its own setter runs. A new case that touches
  // other state needs a reset here too, or it leaks into the cases after it.
  for (const HoverCase& c : cases) {
    app.tool = Tool::Select;
    app.front.selection = {mine};
    app.front.drag.reset();
    app.library.distances = true;
    canvas_state(app).staged_hover.reset();
    input.modifiers = modifier::alt;
    hover = at(0, 40);
    // Seven matches none of the expected counts, so a list that was left untouched fails even
    // where 0 is expected.
    canvas_state(app).hover_gaps.assign(7, {});  // stale gaps from an earlier frame
    c.set(*this);
    (void)marks();
    EXPECT_EQ(canvas_state(app).hover_gaps.size(), c.gaps) << c.what;
    // A single gap must lead to the hovered object and not to a hoop edge.
    if (c.gaps == 1) {
      EXPECT_EQ(canvas_state(app).hover_gaps[0].to, other) << c.what;
    }
  }
}

TEST_F(MarksTest, GapDimensionsTakeTheirColoursAndKeepClearOfTheSizeLabel) {
  const ObjectId mine = select_new(square(0, 0, 10));
  (void)mine;
  tavelo::ops::arrange::Gap overlap;
  overlap.direction = 1;
  overlap.size = -2.0;
  // Runs backwards from x 10 to x 8, matching the negative size of an overlap.
  overlap.from = {10, 5};
  overlap.until = {8, 5};
  tavelo::ops::arrange::Gap equal;
  equal.direction = 3;
  equal.size = 5.0;
  equal.equal = true;
  equal.from = {5, 10};
  equal.until = {5, 15};
  tavelo::ops::arrange::Gap tiny;
  tiny.size = 0.1;
  tiny.from = {0, 5};
  tiny.until = {-0.1, 5};  // 1 point on screen: not drawn
  app.front.gaps = {overlap, equal, tiny};
  // The gaps of a move show until this time: at 5.0 they are painted, at 11.0 they are gone.
  app.front.gaps_until = 10.0;
  input.time = 5.0;
  Shapes s = marks();
  EXPECT_EQ(texts(s), (std::vector<std::string>{"-2.0 mm", "= 5.0 mm"}));
  EXPECT_EQ(segments(s, 1.2f, tokens.error), 3u) << "the negative gap's line and its two ticks";
  EXPECT_EQ(segments(s, 1.2f, tokens.accent), 3u) << "the equal gap";
  // The time has not run out yet, so it is sew-out that hides the labels.
  app.front.sewout.held = true;
  EXPECT_TRUE(texts(marks()).empty()) << "not in sew-out mode";
  app.front.sewout.held = false;
  input.time = 11.0;
  EXPECT_TRUE(texts(marks()).empty()) << "the move's gaps ran out and nothing is hovered";
}

TEST(GapLabels, ThreeAtOnePlaceStepUpAndDownByWholeHeights) {
  // The two ends of the gap line, whether it is vertical, and the text size. The box adds 5 points
  // at each side and 2 above and below: 30 × 12 becomes 40 × 16.
  const marks::GapLabel one{{100, 100}, {200, 100}, false, {30, 12}};
  const std::vector<marks::GapLabel> labels{one, one, one};
  const auto boxes = marks::place_gap_labels(labels, {});
  ASSERT_EQ(boxes.size(), 3u);
  // 40 × 16 centred on x 150 with its bottom 4 points above the line; a step is 18.
  EXPECT_EQ(boxes[0].min.x, 130.0f);
  EXPECT_EQ(boxes[0].max.y, 96.0f);
  // The first box spans y 80 to 96, this one 62 to 78 and the third 98 to 114, which leaves 2
  // points between neighbours.
  EXPECT_EQ(boxes[1].min.y, boxes[0].min.y - 18.0f) << "k = -1";
  EXPECT_EQ(boxes[2].min.y, boxes[0].min.y + 18.0f) << "k = 1";
  // The middle of the line is y 130, so a box 16 high starts at 122.
  const marks::GapLabel down{{100, 100}, {100, 160}, true, {30, 12}};
  const auto beside = marks::place_gap_labels(std::vector<marks::GapLabel>{down}, {});
  EXPECT_EQ(beside[0].min.x, 106.0f) << "6 points right of a vertical line";
  EXPECT_EQ(beside[0].min.y, 122.0f) << "centred on its middle";
  const gui::Rect reserved = marks::size_label_area({{0, 0}, {200, 80}});
  // The area kept for the size label is 90 × 22, starts 12 points below the selection's box and
  // reaches 4 past its right edge.
  EXPECT_EQ(reserved, (gui::Rect{{114, 92}, {204, 114}}));
  // A reserved area pushes a label just as an earlier label does: the first step tried is upwards.
  const auto moved = marks::place_gap_labels(std::vector<marks::GapLabel>{one}, std::vector<gui::Rect>{boxes[0]});
  EXPECT_EQ(moved[0].min.y, boxes[0].min.y - 18.0f) << "clear of a reserved area";
}

}  // namespace

}  // namespace marks_test
