// The readouts and floating areas in the canvas frame on the fake toolkit: the empty
// state at the hoop centre, the layout readout's pill with its published node and its
// repaint, the help line instead of it, the sew-out readout, the pills' places and the
// view pill's narrow form, the bar's place, and the drop hint with the condition given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_support.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "design/design.hpp"

namespace canvas_test {
namespace {

namespace cv = tavelo::app::canvas;
using cv::FloatArea;

class Readouts : public CanvasFixture, public ::testing::Test {
 protected:
  std::size_t mark = 0;
  // What the last frame painted.
  std::vector<zorl::gui::ClippedShape> since() const {
    const auto all = painted();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
  }
  Readouts() { app.front.design.guides.clear(); }
  void next_frame() {
    surface.knobs_asked.clear();
    surface.areas.clear();
    surface.repaints.clear();
    mark = surface.recording.shapes().size();
    app.canvas_hint.reset();
    frame();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& s : since()) {
      if (const auto* t = std::get_if<zorl::gui::shape::Text>(&s.shape)) out.push_back(t->galley->text);
    }
    return out;
  }
  bool painted_text(std::string_view text) const {
    for (const std::string& t : texts())
      if (t == text) return true;
    return false;
  }
  const FakeSurface::AreaShown* area(FloatArea a) const {
    for (const auto& s : surface.areas)
      if (s.area == a) return &s;
    return nullptr;
  }
};

TEST_F(Readouts, EmptyStateAtTheHoopCentreOnlyForAnEmptyDesign) {
  app.front.design.objects.clear();
  next_frame();
  const auto* empty = area(FloatArea::EmptyState);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->at, on_screen(0, 0));
  EXPECT_EQ(empty->pivot, (cv::ScreenPt{0.5f, 0.5f}));
  // The Run tool shows its help line, not the empty state.
  app.tool = Tool::Run;
  next_frame();
  EXPECT_EQ(area(FloatArea::EmptyState), nullptr);
  EXPECT_TRUE(painted_text("Run stitch: click to place points, right-click for a curve point, drag to pull out handles. "
                           "Shift locks angles."));
}

TEST_F(Readouts, TheLayoutReadoutTakesTheHelpLinesPlace) {
  const auto id = select_new(state_test::square(0, 0, 10));
  (void)id;
  canvas_state(app).flash_note = std::pair{std::string("Guide, 10.0 mm right of centre"), std::optional<double>{}};
  next_frame();
  EXPECT_TRUE(painted_text("Guide, 10.0 mm right of centre"));
  bool node = false;
  for (const cv::KnobRequest& k : surface.knobs_asked) {
    if (k.id != "layout readout") continue;
    node = true;
    EXPECT_EQ(k.sense, cv::KnobSense::Label);
    ASSERT_TRUE(k.area);
    EXPECT_FLOAT_EQ(k.area->min_y, 32.0f);  // 14 below the top, under the ruler
  }
  EXPECT_TRUE(node);
  EXPECT_EQ(surface.repaints, std::vector<double>{0.25});
  // The note goes 4 s after its first showing; a hint never shows with a selection.
  app.canvas_hint = "hovering";
  EXPECT_EQ(canvas_state(app).flash_note->second, 0.0);
  canvas_state(app).flash_note->second = -4.0;
  next_frame();
  EXPECT_FALSE(painted_text("Guide, 10.0 mm right of centre"));
  EXPECT_TRUE(surface.repaints.empty());
}

TEST_F(Readouts, SewOutReadoutNearTheBottom) {
  app.front.sewout.held = true;
  app.front.sewout.position = 1;
  app.front.plan.stitches = {{0, 0, tavelo::pattern::Cmd::Stitch}, {0, 0, tavelo::pattern::Cmd::End}};
  app.front.plan.colours.resize(1);
  next_frame();
  EXPECT_TRUE(painted_text("Block 1 of 1 ·  ·  · first stitch"));
  // Sew-out hides the selection bar.
  select_new(state_test::square(0, 0, 10));
  next_frame();
  EXPECT_EQ(area(FloatArea::SelectionBar), nullptr);
}

TEST_F(Readouts, PillsAndTheBar) {
  surface.rect = {0, 0, 600, 500};
  next_frame();
  const auto* view = area(FloatArea::ViewPill);
  const auto* zoom = area(FloatArea::ZoomPill);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(view->at, (cv::ScreenPt{14, 486}));
  EXPECT_EQ(view->pivot, (cv::ScreenPt{0, 1}));
  EXPECT_TRUE(view->compact);  // 600 points and no zoom pill size yet
  EXPECT_EQ(zoom->at, (cv::ScreenPt{586, 486}));
  EXPECT_EQ(zoom->pivot, (cv::ScreenPt{1, 1}));
  surface.last_rects = {{FloatArea::ZoomPill, Rect{400, 450, 586, 486}}};
  next_frame();
  EXPECT_FALSE(area(FloatArea::ViewPill)->compact);  // 186 + 322 = 508 fits
  surface.last_rects = {{FloatArea::ZoomPill, Rect{300, 450, 586, 486}}};
  next_frame();
  EXPECT_TRUE(area(FloatArea::ViewPill)->compact);

  select_new(state_test::square(0, 0, 10));
  next_frame();
  const auto* bar = area(FloatArea::SelectionBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->pivot, (cv::ScreenPt{0.5f, 1.0f}));
  EXPECT_FLOAT_EQ(bar->at.x, on_screen(5, 0).x);
}

TEST_F(Readouts, DropHintWhileFilesHover) {
  next_frame();
  const std::string hint = "Drop artwork (PNG, JPG, SVG), a .tavel design, or a DST/PES/JEF file to edit";
  EXPECT_FALSE(painted_text(hint));
  surface.hovering_files = true;
  next_frame();
  EXPECT_TRUE(painted_text(hint));
  bool frame_drawn = false;
  for (const auto& s : since()) {
    const auto* r = std::get_if<zorl::gui::shape::Rect>(&s.shape);
    frame_drawn |= r != nullptr && r->rect.min.x == 10.0f && r->rect.max.y == 590.0f && r->stroke.width == 2.0f;
  }
  EXPECT_TRUE(frame_drawn);
}

}  // namespace
}  // namespace canvas_test
