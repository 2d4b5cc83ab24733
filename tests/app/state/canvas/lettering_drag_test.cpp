/*
 * Checks the arithmetic behind dragging letters and baselines, then the same rules as the Points
 * tool applies them to a lettering. The first tests call the rule functions on values of their
 * own. The later ones send pointer events through a fixture whose frame refreshes the glyph boxes
 * and then runs the tool, and read the result from the front document: the lettering, the drag
 * slot, the picked letter and the hint. Handles and letter centres come from those boxes, so a
 * test that edits the lettering directly has to refresh them before it asks for either.
 */
#include "app/state/canvas/lettering_drag.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/canvas/points_tool.hpp"
#include "app/state/state_support.hpp"
#include "app/state/canvas/glyph_boxes.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/commands/key_dispatch.hpp"

namespace {

using namespace tavelo;
using namespace tavelo::app;
using canvas::ScreenPt;
using geom::Pt;

// ---- the rules ----

TEST(LetterAdjust, ANeutralRecordIsWithinABillionthOfTheNewOne) {
  design::GlyphAdjust a;
  EXPECT_TRUE(canvas::neutral(a));
  // Half a billionth on a field that rests at 0 and on one that rests at 1: the comparison is with
  // each field's own resting value.
  a.kern = 5e-10;
  a.scale = 1.0 + 5e-10;
  EXPECT_TRUE(canvas::neutral(a));
  // Changes one field at a time, so a field missing from the comparison is caught. A pull of 0.0
  // counts as a change, since a pull that is set, even to zero, differs from none.
  for (const auto change : std::vector<void (*)(design::GlyphAdjust&)>{
           [](design::GlyphAdjust& g) { g.dx = 2e-9; }, [](design::GlyphAdjust& g) { g.dy = -2e-9; },
           [](design::GlyphAdjust& g) { g.rotate = 1.0; }, [](design::GlyphAdjust& g) { g.kern = 1e-8; },
           [](design::GlyphAdjust& g) { g.scale = 0.5; }, [](design::GlyphAdjust& g) { g.width = 1.1; },
           [](design::GlyphAdjust& g) { g.pull = 0.0; }}) {
    design::GlyphAdjust g;
    change(g);
    EXPECT_FALSE(canvas::neutral(g));
  }
}

TEST(LetterAdjust, DraggingKernsOrMovesTheLetterAloneAndDropsANeutralRecord) {
  design::Lettering l = design::Lettering::make("AB", {0, 0}, 10);
  // The distance along the line goes into the kerning and the distance across it into dy. The
  // return value is the letter's kerning after the step.
  EXPECT_DOUBLE_EQ(canvas::drag_letter(l, 1, 2.0, 0.5, false), 2.0);
  ASSERT_EQ(l.glyphs.size(), 1u);
  EXPECT_EQ(l.glyphs[0].index, 1u);
  EXPECT_DOUBLE_EQ(l.glyphs[0].kern, 2.0);
  EXPECT_DOUBLE_EQ(l.glyphs[0].dy, 0.5);
  EXPECT_DOUBLE_EQ(l.glyphs[0].dx, 0.0);
  // With the last argument true the distance along goes into dx instead, so the kerning returned
  // is still 2.0.
  EXPECT_DOUBLE_EQ(canvas::drag_letter(l, 1, 1.0, 0.0, true), 2.0);
  EXPECT_DOUBLE_EQ(l.glyphs[0].dx, 1.0);
  (void)canvas::drag_letter(l, 1, -1.0, 0.0, true);
  (void)canvas::drag_letter(l, 1, -2.0, -0.5, false);
  // The two steps above take dx from 1 to 0, kern from 2 to 0 and dy from 0.5 to 0, and the record
  // goes with the last of them.
  EXPECT_TRUE(l.glyphs.empty()) << "back where it was: no record";
  // A record with its own pull stays even when its moves cancel.
  l.glyphs.push_back({0, 0, 0, 1, 0, 1, 0, 0.2});
  (void)canvas::drag_letter(l, 0, 1.0, 0.0, false);
  (void)canvas::drag_letter(l, 0, -1.0, 0.0, false);
  EXPECT_EQ(l.glyphs.size(), 1u);
}

TEST(Tilt, AnglesWrapIntoTheHalfOpenCircle) {
  struct Case {
    double in, out;
  };
  // The range excludes -180 and includes 180, so both spellings of the half turn give 180. Several
  // turns come off at once: 540 - 360 = 180 and 725 - 720 = 5.
  for (const Case c : {Case{180, 180}, Case{-180, 180}, Case{190, -170}, Case{-190, 170}, Case{540, 180},
                       Case{0, 0}, Case{725, 5}, Case{-0.5, -0.5}}) {
    EXPECT_DOUBLE_EQ(canvas::wrap_degrees(c.in), c.out) << c.in;
  }
  EXPECT_NEAR(canvas::swept_degrees({0, 0}, {10, 0}, {0, 10}), 90.0, 1e-12) << "clockwise on screen, y down";
  EXPECT_NEAR(canvas::swept_degrees({1, 1}, {2, 1}, {0, 1}), 180.0, 1e-12);
  // A start on the pivot has no direction to measure from, so the sweep is 0 and the baseline
  // doesn't jump.
  EXPECT_EQ(canvas::swept_degrees({0, 0}, {0, 0}, {0, 10}), 0.0);
  EXPECT_EQ(canvas::swept_degrees({0, 0}, {10, 0}, {5e-7, 0}), 0.0);
}

// The bisection's radius against the closed form of the sag over a chord: R (1 − cos(W / 2R)).
TEST(Curve, TheRadiusSagsByTheHandlesDistance) {
  struct Case {
    double width, sag;
  };
  for (const Case c : {Case{40, 2}, Case{40, -2}, Case{100, 0.5}, Case{10, 3}, Case{60, 15}, Case{5, 0.31}}) {
    const double r = canvas::arc_radius(c.width, c.sag);
    // At width / 2π the line would wrap a full circle, which is the lower end of the search. A
    // real solution has to lie above it. The sign of the sag doesn't matter here: 2 and -2 are
    // held to the same equation.
    ASSERT_GT(r, c.width / (2.0 * std::numbers::pi));
    EXPECT_NEAR(r * (1.0 - std::cos(c.width / (2.0 * r))), std::fabs(c.sag), 1e-6 * std::fabs(c.sag))
        << c.width << " / " << c.sag;
  }
  // Past a half circle no radius sags that far: the smallest the search reaches.
  EXPECT_NEAR(canvas::arc_radius(10, 50), 10 / (2.0 * std::numbers::pi), 1e-6);
}

TEST(Curve, NearTheRestOrOnAShortLineTheBaselineIsStraight) {
  const auto is_straight = [](const design::Baseline& b) { return std::holds_alternative<design::StraightBaseline>(b); };
  // A handle 0.29 mm from its rest, on either side, still counts as straight, so the line can be
  // straightened without hitting the exact middle.
  EXPECT_TRUE(is_straight(canvas::curved_baseline(40, 0.29, 10)));
  EXPECT_TRUE(is_straight(canvas::curved_baseline(40, -0.29, 10)));
  // The sag of 5 mm is well past the rest zone; the line of 0.9 mm is what keeps this one
  // straight.
  EXPECT_TRUE(is_straight(canvas::curved_baseline(0.9, 5, 10)));
  const auto over = std::get<design::ArcBaseline>(canvas::curved_baseline(40, 2, 10));
  // The sign of the sag picks the side of the arc: positive gives inside false, negative gives
  // inside true.
  EXPECT_FALSE(over.inside);
  EXPECT_NEAR(over.radius, canvas::arc_radius(40, 2), 1e-12);
  const auto under = std::get<design::ArcBaseline>(canvas::curved_baseline(40, -2, 10));
  EXPECT_TRUE(under.inside);
  // Never tighter than the letters are tall.
  EXPECT_EQ(std::get<design::ArcBaseline>(canvas::curved_baseline(10, 4, 12)).radius, 12.0);
  // A height that is not a number sets no lower limit, so the radius from the search stands and
  // doesn't turn into NaN itself.
  EXPECT_NEAR(std::get<design::ArcBaseline>(canvas::curved_baseline(10, 4, std::nan(""))).radius,
              canvas::arc_radius(10, 4), 1e-12);
}

// ---- the tool on a lettering ----

constexpr double drag_zoom = 5.0;
// Six screen points as millimetres: 6 / 5 = 1.2 mm at this zoom.
constexpr double drag_tol = 6.0 / drag_zoom;

class LetteringTool : public state_test::StateTest, public ::testing::Test {
 public:
  // Each pointer event runs one whole frame. The boxes are refreshed once here as well, because
  // tests read handles and letter centres before the first event.
  LetteringTool() : pointer([this](const canvas::CanvasInput& in) { return frame(in); }) {
    app.tool = Tool::Points;
    id = add(design::Text{design::Lettering::make("ABC", {-20, 10}, 10.0)}, design::params::Style::SatinFill);
    app.front.selection = {id};
    refresh_glyph_boxes(app);
  }
  // The canvas frame's order: the boxes first, then the tool.
  canvas::Cursor frame(const canvas::CanvasInput& in) {
    // A drag edits the lettering on every move, so the boxes of the last frame may no longer fit
    // the letters the tool has to find.
    refresh_glyph_boxes(app);
    return canvas::points_tool_input(app, in, view, drag_tol);
  }
  // Looks the object up again on each call. A reference kept by a test holds just as long as the
  // object and its shape stay in place.
  design::Lettering& lettering() { return std::get<design::Text>(app.front.design.get(id)->shape).lettering(); }
  ScreenPt at(Pt p) const { return view.s(p); }
  Pt centre(std::size_t box) const { return glyph_boxes(app)[box].bbox.center(); }

  canvas::View view = canvas_test::view_at(drag_zoom);
  canvas_test::Pointer pointer;
  ObjectId id;
};

TEST_F(LetteringTool, HoverTellsTheHandlesAndLettersApart) {
  const auto handles = baseline_handles(app);
  ASSERT_TRUE(handles);
  EXPECT_EQ(pointer.hover(at(handles->tilt)), canvas::Cursor::Alias);
  EXPECT_EQ(app.canvas_hint, "Drag to tilt the baseline");
  EXPECT_EQ(pointer.hover(at(handles->curve)), canvas::Cursor::ResizeUpDown);
  EXPECT_EQ(app.canvas_hint, "Drag up or down to curve the baseline; back to the middle straightens it");
  EXPECT_EQ(pointer.hover(at(centre(1))), canvas::Cursor::Move);
  EXPECT_EQ(canvas_state(app).hover_letter, 1u);
  EXPECT_EQ(pointer.hover(at({80, 80})), canvas::Cursor::Default);
  EXPECT_FALSE(canvas_state(app).hover_letter);
}

TEST_F(LetteringTool, ALetterDraggedAlongItsBaselineKerns) {
  const Pt from = centre(1);
  pointer.press(at(from));
  // Four moves that end 2.0 mm along and 0.8 mm across from the press. The record holds that
  // total, not the sum of the four distances from the press, which would be 5 mm along.
  for (int i = 1; i <= 4; ++i) pointer.move(at(from + Pt{0.5 * i, -0.2 * i}));
  ASSERT_TRUE(app.front.drag && app.front.drag->as<Drag::Letter>());
  ASSERT_EQ(lettering().glyphs.size(), 1u);
  EXPECT_EQ(lettering().glyphs[0].index, 1u);
  EXPECT_NEAR(lettering().glyphs[0].kern, 2.0, 1e-4);
  EXPECT_NEAR(lettering().glyphs[0].dy, -0.8, 1e-4);
  EXPECT_EQ(lettering().glyphs[0].dx, 0.0);
  EXPECT_EQ(app.canvas_hint, "Kern +2.0 mm");
  EXPECT_EQ(app.front.picked_letter, 1u);
  // Back to the start: the letter is neutral again and loses its record.
  pointer.move(at(from));
  // The record is gone while the drag is still running, so the moves that follow must be able to
  // create it again.
  EXPECT_TRUE(lettering().glyphs.empty());
  EXPECT_EQ(app.canvas_hint, "Kern +0.0 mm");
  pointer.move(at(from + Pt{-1.0, 0}));
  EXPECT_EQ(app.canvas_hint, "Kern -1.0 mm");
  pointer.release();
  EXPECT_FALSE(app.front.drag);
}

TEST_F(LetteringTool, AltMovesTheLetterAlone) {
  const Pt from = centre(0);
  pointer.modifiers = modifier::alt;
  pointer.drag(at(from), at(from + Pt{3, 0}));
  ASSERT_EQ(lettering().glyphs.size(), 1u);
  EXPECT_NEAR(lettering().glyphs[0].dx, 3.0, 1e-4);
  EXPECT_EQ(lettering().glyphs[0].kern, 0.0);
  EXPECT_EQ(app.canvas_hint, "Moving this letter alone");
}

TEST_F(LetteringTool, TheTiltHandleTurnsAboutTheOriginAndWrapsPast180) {
  // Set behind the tool's back, so the boxes are refreshed before the handles are read; otherwise
  // the tilt handle would be where the unturned line had it.
  lettering().rotation = 170.0;
  refresh_glyph_boxes(app);
  const auto handles = baseline_handles(app);
  ASSERT_TRUE(handles);
  const Pt origin = lettering().origin;
  const Pt arm = handles->tilt - origin;
  // Sweep 20 degrees on in small steps.
  pointer.press(at(handles->tilt));
  // Turns the original arm by 2° more each time, which keeps the pointer at the same distance from
  // the origin. The total is 170 + 20 = 190, which wraps to -170.
  for (int i = 1; i <= 10; ++i) {
    const double a = 2.0 * i * std::numbers::pi / 180.0;
    pointer.move(at(origin + Pt{arm.x * std::cos(a) - arm.y * std::sin(a), arm.x * std::sin(a) + arm.y * std::cos(a)}));
  }
  ASSERT_TRUE(app.front.drag && app.front.drag->as<Drag::Baseline>());
  EXPECT_NEAR(lettering().rotation, -170.0, 0.05);
  pointer.release();
  EXPECT_FALSE(app.front.drag);
}

TEST_F(LetteringTool, TheCurveHandleBendsTheLineAndStraightensItNearTheRest) {
  const auto handles = baseline_handles(app);
  ASSERT_TRUE(handles);
  const Pt rest = handles->curve;
  const Pt n = handles->normal;
  pointer.press(at(rest));
  pointer.move(at(rest + n * 1.0));  // the drag starts
  pointer.move(at(rest + n * 3.0));
  const auto* over = std::get_if<design::ArcBaseline>(&lettering().baseline);
  ASSERT_NE(over, nullptr);
  EXPECT_FALSE(over->inside);
  const double w = first_line_length(app, lettering());
  // The expected radius has the letter height of 10 as its floor, the same limit that the rule
  // applies.
  EXPECT_NEAR(over->radius, std::fmax(canvas::arc_radius(w, 3.0), 10.0), 1e-6);
  // 0.2 mm from the rest is inside the straight zone. The drag goes on, and the next move bends
  // the line the other way.
  pointer.move(at(rest + n * 0.2));
  EXPECT_TRUE(std::holds_alternative<design::StraightBaseline>(lettering().baseline));
  pointer.move(at(rest - n * 2.0));
  const auto* under = std::get_if<design::ArcBaseline>(&lettering().baseline);
  ASSERT_NE(under, nullptr);
  EXPECT_TRUE(under->inside);
  // The press's middle and normal hold through the drag, whatever the arc does to the letters.
  EXPECT_EQ(app.front.drag->as<Drag::Baseline>()->middle, handles->middle);
  // The moves have already marked the document as changed. Clearing the mark leaves the release as
  // the one thing that can set it again.
  clear_marks();
  pointer.release();
  EXPECT_TRUE(app.front.history.changed) << "the release marks the change once more";
}

TEST_F(LetteringTool, AFirstLineUnderAMillimetreCannotBeCurved) {
  lettering().text = ".";
  // A dot this small makes the first line shorter than a millimetre. The 5 mm pull is far outside
  // the rest zone, so the length alone keeps the baseline straight.
  lettering().height = 0.5;
  refresh_glyph_boxes(app);
  const auto handles = baseline_handles(app);
  ASSERT_TRUE(handles);
  pointer.drag(at(handles->curve), at(handles->curve + handles->normal * 5.0));
  EXPECT_TRUE(std::holds_alternative<design::StraightBaseline>(lettering().baseline));
}

TEST_F(LetteringTool, EscapeMidBaselineDragPutsTheLetteringBack) {
  clear_marks();
  // A copy by value, taken before the press, so that the later edits can't reach it.
  const design::EmbObject at_press = *app.front.design.get(id);
  const auto handles = baseline_handles(app);
  ASSERT_TRUE(handles);
  pointer.press(at(handles->curve));
  for (int i = 1; i <= 5; ++i) pointer.move(at(handles->curve + handles->normal * static_cast<double>(i)));
  // Makes sure the drag really changed the object; without this, the comparison after Escape would
  // pass even if nothing had been put back.
  ASSERT_NE(*app.front.design.get(id), at_press);
  escape_key(app);
  EXPECT_EQ(*app.front.design.get(id), at_press);
  EXPECT_FALSE(app.front.history.changed);
  pointer.release();
  EXPECT_FALSE(app.front.history.changed) << "the drag was gone before its release";
}

TEST_F(LetteringTool, ClicksPickLettersOrOtherObjects) {
  const ObjectId square = add(state_test::square(40, 40, 10));
  EXPECT_FALSE(app.front.picked_letter);
  pointer.click(at(centre(2)));
  EXPECT_EQ(app.front.picked_letter, 2u);
  // Both ends lie on empty canvas. The selection survives a drag there, while the plain click on
  // empty canvas at the end of the test clears it.
  pointer.drag(at({70, -70}), at({75, -60}));
  EXPECT_FALSE(app.front.drag) << "no rubber band on lettering";
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{id}));
  // The point is inside the square from 40 to 50. Choosing another object also drops the picked
  // letter, whose index means nothing there.
  pointer.click(at({45, 45}));
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{square}));
  EXPECT_FALSE(app.front.picked_letter);
  app.front.selection = {id};
  app.front.picked_letter = 0;
  pointer.click(at({-70, -70}));
  EXPECT_TRUE(app.front.selection.empty());
  EXPECT_FALSE(app.front.picked_letter);
}

TEST_F(LetteringTool, ALetteringGoneMidDragChangesNothing) {
  const Pt from = centre(1);
  pointer.press(at(from));
  pointer.move(at(from + Pt{1, 0}));
  // The drag slot still names the lettering. The copy is taken after the removal, so the next move
  // must neither bring the object back nor touch anything else, and the release must still empty
  // the slot.
  app.front.design.objects.clear();
  const design::Design before = app.front.design;
  pointer.move(at(from + Pt{3, 0}));
  EXPECT_EQ(app.front.design, before);
  pointer.release();
  EXPECT_FALSE(app.front.drag);
}

}  // namespace
