// Rulers and guides in the canvas frame on the fake toolkit: which widgets the frame asks
// for with guides off, rulers hidden, guides locked or in sew-out; a guide pulled out of
// the top ruler and dropped back; the knob's hints, arrows, Delete and Enter; the lines
// and knobs painted and the ruler bands asked for in the person's units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/canvas/guide_rules.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "canvas_support.hpp"
#include "design/design.hpp"

namespace canvas_test {
namespace {

namespace cv = tavelo::app::canvas;

// A test sets the design's guides, may queue a widget answer, runs next_frame and then reads what
// that one frame asked for, painted and changed. The places expected below follow from a view of 4
// points a mm with the hoop centre at (400, 300): a guide running down the canvas at 10 mm stands
// at x 440.
class Guides : public CanvasFixture, public ::testing::Test {
 protected:
  // Number of shapes the recording held before the latest frame. Shapes of older frames stay in
  // front of the new ones, so since() skips this many.
  std::size_t mark = 0;
  // What the last frame painted.
  std::vector<zorl::gui::ClippedShape> since() const {
    // The clamp yields an empty list when the recording is shorter than the mark, where a plain
    // offset would run past the end.
    const auto all = painted();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
  }
  // With no objects and these three snaps off, a pointer place turns straight into millimetres and
  // the tests can expect exact places. Guides start out shown, so a test about hidden guides has
  // to switch them off itself.
  Guides() {
    app.front.design.objects.clear();
    app.front.design.guides.clear();
    app.library.show_guides.value = true;
    app.library.snap_grid.value = false;
    app.library.snap_objects.value = false;
    app.library.snap_hoop.value = false;
  }
  // Counts over every index, so two guides with a knob each give 2 for "guide knob".
  std::size_t asked(std::string_view id) const {
    std::size_t n = 0;
    for (const cv::KnobRequest& k : surface.knobs_asked) n += k.id == id;
    return n;
  }
  // The result points into the surface's list, which next_frame clears, so ask again after each
  // frame. Null means the frame asked for no such widget.
  const cv::KnobRequest* request(std::string_view id, std::int64_t index) const {
    for (const cv::KnobRequest& k : surface.knobs_asked)
      if (k.id == id && k.index == index) return &k;
    return nullptr;
  }
  // The records are emptied and the mark is taken before frame() runs; otherwise a check could
  // pass on what an earlier frame left. The hint is reset for the same reason. Queued answers are
  // left alone here, as answer() replaces them.
  void next_frame() {
    surface.knobs_asked.clear();
    surface.cursors.clear();
    surface.rulers_painted.clear();
    mark = surface.recording.shapes().size();
    app.canvas_hint.reset();
    frame();
  }
  // Drops the earlier answers first, so a single widget reports input and the key or drag of the
  // step before is not queued again. Call it before next_frame.
  void answer(std::string id, std::int64_t index, cv::KnobInput in) {
    surface.indexed_answers.clear();
    surface.indexed_answers.emplace_back(std::move(id), index, in);
  }
  // Triangles filled on the knob places (the knobs painted after the rulers).
  std::size_t knob_triangles() const {
    std::size_t n = 0;
    for (const auto& s : since()) {
      const auto* p = std::get_if<zorl::gui::shape::Path>(&s.shape);
      n += p != nullptr && p->closed && p->points.size() == 3;
    }
    return n;
  }
};

TEST_F(Guides, OffMeansNoWidgetsButTheRulersStillPaint) {
  // The first value is true for a line running down the canvas, false for one running across. The
  // second is its place in mm from the hoop centre, positive to the right or below.
  app.front.design.guides = {{true, 10.0}};
  app.library.show_guides.value = false;
  next_frame();
  EXPECT_EQ(asked("guides from"), 0u);
  EXPECT_EQ(asked("guide knob"), 0u);
  EXPECT_EQ(knob_triangles(), 0u);
  ASSERT_EQ(surface.rulers_painted.size(), 1u);
  EXPECT_EQ(surface.rulers_painted[0].first, "mm");
}

TEST_F(Guides, RulersHiddenKeepTheKnobWidgetsAndLinesButPaintNoKnobs) {
  app.front.design.guides = {{true, 10.0}};
  app.show_rulers = false;
  next_frame();
  EXPECT_EQ(asked("guides from"), 0u);
  EXPECT_EQ(asked("guide knob"), 1u);
  EXPECT_EQ(asked("guide line"), 1u);  // the Select tool drags a guide by its line
  EXPECT_EQ(knob_triangles(), 0u);
  EXPECT_TRUE(surface.rulers_painted.empty());
  // The line starts at the canvas edge.
  bool from_edge = false;
  for (const auto& s : since()) {
    // 10 mm at 4 points a mm puts the line at x 400 + 40 = 440. With no ruler in the way it begins
    // at y 0.
    if (const auto* seg = std::get_if<zorl::gui::shape::Segment>(&s.shape)) from_edge |= seg->a.y == 0.0f && seg->a.x == 440.0f;
  }
  EXPECT_TRUE(from_edge);
}

TEST_F(Guides, PulledOutOfTheTopRulerAndDroppedBack) {
  cv::KnobInput hover;
  hover.hovered = true;
  answer("guides from", 0, hover);
  next_frame();
  EXPECT_EQ(app.canvas_hint, "Drag a guide out of the ruler (a line across the hoop). Drag it back to remove it.");
  EXPECT_EQ(asked("guides from"), 2u);
  ASSERT_NE(request("guides from", 0), nullptr);
  EXPECT_EQ(request("guides from", 0)->area, (Rect{0, 0, 800, 18}));
  EXPECT_EQ(request("guides from", 0)->sense, cv::KnobSense::Band);

  surface.input.buttons[0].down = true;  // held from here to the drop
  cv::KnobInput start;
  start.drag_started = true;
  start.dragged = true;
  // Y 12 is still within the 18-point ruler: the guide joins the design in the frame the drag
  // starts, before the pointer has left the band.
  start.pointer = cv::ScreenPt{300, 12};
  answer("guides from", 0, start);
  next_frame();
  ASSERT_EQ(app.front.design.guides.size(), 1u);
  // The top ruler gives a line across, so only the pointer's y sets its place.
  EXPECT_FALSE(app.front.design.guides[0].down);
  EXPECT_TRUE(app.front.drag);

  cv::KnobInput moved;
  moved.dragged = true;
  moved.pointer = cv::ScreenPt{300, 340};
  answer("guides from", 0, moved);
  next_frame();
  // (340 - 300) / 4 = 10 mm below the centre.
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 10.0);
  ASSERT_NE(request("guide knob", 0), nullptr);
  EXPECT_EQ(request("guide knob", 0)->value, "10.0 mm");
  // The dragged guide's place is labelled by its line.
  bool labelled = false;
  for (const auto& s : since()) {
    if (const auto* t = std::get_if<zorl::gui::shape::Text>(&s.shape)) labelled |= t->galley->text == "10.0 mm";
  }
  EXPECT_TRUE(labelled);

  surface.input.buttons[0].down = false;
  cv::KnobInput dropped;
  dropped.drag_stopped = true;
  // Y 6 lies in the ruler's band, which makes this drop a removal.
  dropped.pointer = cv::ScreenPt{300, 6};
  answer("guides from", 0, dropped);
  next_frame();
  EXPECT_TRUE(app.front.design.guides.empty());
  EXPECT_FALSE(app.front.drag);
  // The note names the place from the frame before the drop. The drop point itself would have
  // given (6 - 300) / 4 = -73.5 mm.
  EXPECT_EQ(canvas_state(app).flash_note->first, "Guide, 10.0 mm below centre removed");
}

TEST_F(Guides, KnobHintsArrowsDeleteAndEnter) {
  // One guide of each direction, so that one knob sits in the top ruler and the other in the left
  // one.
  app.front.design.guides = {{true, 10.0}, {false, -4.0}};
  cv::KnobInput hover;
  hover.hovered = true;
  answer("guide knob", 0, hover);
  next_frame();
  EXPECT_EQ(app.canvas_hint, "Guide, 10.0 mm right of centre. Drag to move it, back onto its ruler to remove it; "
                             "double-click to type its place.");
  ASSERT_FALSE(surface.cursors.empty());
  EXPECT_EQ(surface.cursors.back(), cv::Cursor::ResizeLeftRight);
  // The knob is 14 points wide and as deep as the ruler, centred on its line: 440 - 7 to 440 + 7.
  EXPECT_EQ(request("guide knob", 0)->area, (Rect{433, 0, 447, 18}));
  // -4 mm is y 300 - 16 = 284, so the knob spans 277 to 291 in the left ruler.
  EXPECT_EQ(request("guide knob", 1)->area, (Rect{0, 277, 18, 291}));
  EXPECT_EQ(knob_triangles(), 2u);

  cv::KnobInput keys;
  keys.focused = true;
  keys.right = true;
  // Shift makes an arrow step 1 mm, from 10 to 11; without it the next press moves 0.1 mm, to
  // 11.1.
  keys.modifiers = tavelo::app::modifier::shift;
  answer("guide knob", 0, keys);
  next_frame();
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 11.0);
  EXPECT_EQ(canvas_state(app).flash_note->first, "Guide, 11.0 mm right of centre");
  keys.modifiers = 0;
  answer("guide knob", 0, keys);
  next_frame();
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 11.1);
  // Up moves a line across up: y grows downwards.
  cv::KnobInput up;
  up.focused = true;
  up.up = true;
  answer("guide knob", 1, up);
  next_frame();
  EXPECT_DOUBLE_EQ(app.front.design.guides[1].at, -4.1);

  cv::KnobInput enter;
  enter.focused = true;
  enter.enter = true;
  answer("guide knob", 1, enter);
  next_frame();
  // Enter changes no guide: it leaves a request with the guide's index, its direction and its
  // present place.
  EXPECT_EQ(app.guide_sheet, (App::GuideSheetRequest{1, false, -4.1}));

  cv::KnobInput del;
  del.focused = true;
  del.delete_key = true;
  answer("guide knob", 0, del);
  next_frame();
  ASSERT_EQ(app.front.design.guides.size(), 1u);
  // Removing guide 0 moves the other one down to index 0, so an index kept from before a removal
  // names a different guide.
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, -4.1);
  EXPECT_EQ(canvas_state(app).flash_note->first, "Guide, 11.1 mm right of centre removed");
}

TEST_F(Guides, LockedGuidesKeepTheirHintsAndEnterOnly) {
  app.front.design.guides = {{true, 10.0}};
  app.front.design.guides_locked = true;
  clear_marks();
  // Every input comes in one frame, so a lock that let one through would show: the drag would put
  // the guide at (500 - 400) / 4 = 25 mm, the arrow at 10.1, and Delete would empty the list.
  cv::KnobInput all;
  all.hovered = true;
  all.focused = true;
  all.drag_started = true;
  all.dragged = true;
  all.pointer = cv::ScreenPt{500, 300};
  all.right = true;
  all.delete_key = true;
  all.enter = true;
  answer("guide knob", 0, all);
  next_frame();
  EXPECT_EQ(asked("guides from"), 0u);  // no new guides out of the rulers
  EXPECT_EQ(asked("guide line"), 0u);
  EXPECT_EQ(app.canvas_hint, "Guide, 10.0 mm right of centre. Guides are locked (View ▸ Guides).");
  ASSERT_EQ(app.front.design.guides.size(), 1u);
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 10.0);
  EXPECT_FALSE(app.front.drag);
  EXPECT_FALSE(app.front.edited);
  EXPECT_EQ(app.guide_sheet, (App::GuideSheetRequest{0, true, 10.0}));
}

TEST_F(Guides, SewOutOffersNoNewGuidesAndInchesRuleTheRulers) {
  // The fixture leaves guides shown and unlocked, so sew-out alone accounts for the missing ruler
  // widgets.
  app.front.sewout.held = true;
  app.library.units = tavelo::production::Units::Inches;
  clear_marks();
  next_frame();
  EXPECT_EQ(asked("guides from"), 0u);
  ASSERT_EQ(surface.rulers_painted.size(), 1u);
  EXPECT_EQ(surface.rulers_painted[0].first, "in");
  EXPECT_FALSE(surface.rulers_painted[0].second);  // nothing selected, nothing marked
}

TEST_F(Guides, ALineDragInTheSelectToolMovesItsGuide) {
  app.front.design.guides = {{false, 0.0}};
  cv::KnobInput grab;
  grab.drag_started = true;
  grab.dragged = true;
  // (320 - 300) / 4 = 5 mm. The guide moves in the same frame the drag starts, and x plays no part
  // for a line across.
  grab.pointer = cv::ScreenPt{500, 320};
  answer("guide line", 0, grab);
  next_frame();
  EXPECT_DOUBLE_EQ(app.front.design.guides[0].at, 5.0);
  cv::KnobInput end;
  end.drag_stopped = true;
  end.pointer = cv::ScreenPt{500, 320};
  answer("guide line", 0, end);
  next_frame();
  EXPECT_FALSE(app.front.drag);
  EXPECT_EQ(canvas_state(app).flash_note->first, "Guide, 5.0 mm below centre");
  // Another tool has no line widgets: only the knob moves a guide there.
  app.tool = tavelo::app::Tool::Run;
  next_frame();
  EXPECT_EQ(asked("guide line"), 0u);
}

}  // namespace
}  // namespace canvas_test
