// The creation tools' rules over the state: where clicks, right clicks, short and long
// pulls put draft points, when a click closes the shape or is too close to count, the
// Shape tool's boxes, the Text tool's click and the click-to-stitch hover over artwork
// analysed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/state/canvas_input_support.hpp"
#include "app/state/art_support.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/creation_rules.hpp"
#include "app/state/state_support.hpp"
#include "app/state/auto/clickstitch.hpp"

namespace {

using namespace tavelo::app;
using canvas_test::Pointer;
using canvas_test::view_at;
using tavelo::geom::Pt;
using namespace tavelo::app::canvas;

// The rig is kept apart from the gtest base so that the click-to-stitch rig can extend it and be
// joined to a fixture of its own. Pointer gestures become input frames, which run() hands to the
// current tool's handler; tests then read the draft, the objects and the cursor.
class CreationRig : public state_test::StateTest {
 public:
  CreationRig() {
    app.snap = false;  // exact positions unless a test snaps
    app.tool = Tool::Run;
  }
  // The routing's modifier snapshot, then the tool.
  Cursor run(const CanvasInput& in) {
    // Stored before the handler is called, so that a rule reading the keys from the state sees
    // those of this frame.
    app.modifiers = App::Modifiers{in.shift(), in.alt(), in.command()};
    canvas_state(app).free_move = app.modifiers.command;
    if (app.tool == Tool::Shape) return shape_input(app, in, view);
    if (app.tool == Tool::Text) return text_input(app, in, view);
    // Run, Fill and Satin share this handler, and the click-to-stitch hover is reached through it
    // too.
    return drawing_input(app, in, view);
  }
  // Converts with the view as it is at the call, so a test that changes the zoom must do so before
  // asking for positions.
  ScreenPt at(double x, double y) const { return view.s({x, y}); }
  // A right click at a design point: the secondary button's click with the pointer there.
  void right_click(double x, double y) {
    // One hand-built frame in which button 1 is both clicked and released. The modifiers are
    // copied from the pointer, so a test sets Alt in the same place for either button.
    CanvasInput in;
    in.hovered = true;
    in.pointer = at(x, y);
    in.buttons[1].clicked = true;
    in.buttons[1].released = true;
    in.modifiers = pointer.modifiers;
    run(in);
  }
  const Doc::Draft& draft() const { return app.front.draft; }

  View view = view_at(10.0);
  // The callback holds this rig's address, so the rig must stay where it was built.
  Pointer pointer{[this](const CanvasInput& in) { return run(in); }};
};
class Creation : public ::testing::Test, public CreationRig {};

// ---- placing points ----

TEST_F(Creation, CurveFlagsFollowTheOptionAltAndTheButton) {
  // The eight rows are the full truth table: a right click gives a curve point whatever else is
  // set, and a left click gives one when exactly one of the option and Alt is on.
  struct Case {
    bool curve_points;
    bool alt;
    bool right;
    bool curve;
  } cases[] = {
      {false, false, false, false}, {false, true, false, true}, {false, false, true, true}, {false, true, true, true},
      {true, false, false, true},   {true, true, false, false}, {true, false, true, true},  {true, true, true, true},
  };
  for (const Case& c : cases) {
    // Without this the next click would land on the previous case's point and could be dropped as
    // too close, and index 0 would still show the old flag.
    app.front.draft.clear();
    canvas_state(app).new_point_kind = c.curve_points ? 1 : 0;
    pointer.modifiers = c.alt ? modifier::alt : 0;
    if (c.right) {
      right_click(5, 5);
    } else {
      pointer.click(at(5, 5));
    }
    ASSERT_EQ(draft().points.size(), 1u) << c.curve_points << c.alt << c.right;
    EXPECT_EQ(draft().curves[0], c.curve) << "curve_points " << c.curve_points << " alt " << c.alt << " right "
                                          << c.right;
    // A click leaves the handle unset even on a curve point; a pull is what stores one.
    EXPECT_FALSE(draft().handles[0].has_value());
  }
}

TEST_F(Creation, AClickNoFartherThanTheSpacingFromTheLastPointAddsNothing) {
  // The reach is the smaller of 3 points and 0.3 mm: 0.3 mm at 4 points/mm, 0.15 mm at 20.
  struct Case {
    double zoom;
    double step;
    std::size_t points;
  } cases[] = {{4.0, 0.0, 1}, {4.0, 0.29, 1}, {4.0, 0.31, 2}, {20.0, 0.14, 1}, {20.0, 0.16, 2}, {1.0, 0.5, 2}};
  // At 1 point per mm, 3 points would reach 3 mm, so it is the 0.3 mm cap that lets the 0.5 mm
  // step add a point.
  for (const Case& c : cases) {
    app.front.draft.clear();
    view = view_at(c.zoom);
    pointer.click(at(1, 1));
    pointer.click(at(1 + c.step, 1));
    EXPECT_EQ(draft().points.size(), c.points) << "zoom " << c.zoom << " step " << c.step;
  }
  // The limit itself counts as too close; a hair beyond it does not.
  EXPECT_TRUE(too_close({0, 0}, {0.3, 0}, 4.0));
  EXPECT_FALSE(too_close({0, 0}, {0.3000001, 0}, 4.0));
}

TEST_F(Creation, ShiftKeepsTheDistanceAndTurnsToFifteenDegreeSteps) {
  pointer.click(at(0, 0));
  pointer.modifiers = modifier::shift;
  pointer.click(at(10, 1));  // 5.7°: rounds to 0°
  ASSERT_EQ(draft().points.size(), 2u);
  // The length of the pull is kept, not its x: the point lands about 10.05 mm out, slightly beyond
  // the pointer.
  EXPECT_NEAR(draft().points[1].x, std::hypot(10.0, 1.0), 1e-9);
  EXPECT_NEAR(draft().points[1].y, 0.0, 1e-9);
  // The angle is measured from the previous point (1, 1), not from the origin. 38.7° lies between
  // 30° and 45° and is nearer to 45°, and the length stays hypot(5, 4), about 6.4.
  const Pt locked = angle_locked({1, 1}, {1 + 5, 1 + 4});  // 38.7°: rounds to 45°
  EXPECT_NEAR(locked.x - 1, std::hypot(5.0, 4.0) * std::cos(M_PI / 4), 1e-9);
  EXPECT_NEAR(locked.y - 1, std::hypot(5.0, 4.0) * std::sin(M_PI / 4), 1e-9);
  // Shift with no draft places the point as it is.
  app.front.draft.clear();
  pointer.click(at(3, 7));
  EXPECT_NEAR(draft().points[0].x, 3.0, 1e-6);
  EXPECT_NEAR(draft().points[0].y, 7.0, 1e-6);
}

TEST_F(Creation, TheFirstPointClosesAFillOfThreeOrMorePoints) {
  app.snap = true;  // the first point attracts the pointer
  app.tool = Tool::Fill;
  const std::size_t before = app.front.design.objects.size();
  pointer.click(at(0, 0));
  pointer.click(at(10, 0));
  pointer.click(at(0.2, 0.1));  // snaps onto the first point: with two points that adds one
  EXPECT_EQ(draft().points.size(), 3u);
  // Two points enclose nothing, so a click on the first one is an ordinary point. The closing
  // click further down finds four points already placed.
  EXPECT_EQ(app.front.design.objects.size(), before);
  pointer.click(at(10, 10));
  pointer.click(at(0.05, -0.05));  // onto the first point of four: closed
  // Closing uses up the draft and adds exactly one object, held as an Area.
  EXPECT_TRUE(draft().empty());
  ASSERT_EQ(app.front.design.objects.size(), before + 1);
  EXPECT_TRUE(std::holds_alternative<tavelo::design::Area>(app.front.design.objects.back().shape));
}

TEST_F(Creation, ADraftThatContinuesALineNeverCloses) {
  app.snap = true;
  // While this names a line, the draft's points extend that line, so meeting the draft's own first
  // point must not turn them into a closed shape.
  app.continuing = add(tavelo::design::Path{{tavelo::design::Node::corner({30, 30}), tavelo::design::Node::corner({40, 30})}, false},
                       tavelo::design::params::Style::Run);
  for (const Pt p : {Pt{0, 0}, Pt{10, 0}, Pt{10, 10}}) pointer.click(at(p.x, p.y));
  // With nothing being continued, the same kind of draft does close under the Run tool, so the
  // refusal here comes from the continued line.
  EXPECT_FALSE(closes_draft(app, {0, 0}));
  pointer.click(at(0, 0));
  EXPECT_EQ(draft().points.size(), 4u);
}

TEST_F(Creation, ClosingNeedsAClosableTool) {
  // The points are pushed straight into the draft, so that one draft can be tried under each tool
  // without a click handler acting on it.
  for (const Pt p : {Pt{0, 0}, Pt{10, 0}, Pt{10, 10}}) app.push_draft(p.x, p.y, false, std::nullopt);
  struct Case {
    Tool tool;
    bool outline;
    bool closes;
  } cases[] = {{Tool::Run, false, true},   {Tool::Fill, false, true}, {Tool::Satin, false, false},
               {Tool::Satin, true, true}, {Tool::Shape, false, false}};
  // closes_draft only answers the question and leaves the draft as it was, so the cases can share
  // it. Satin closes when drawn as an outline and not otherwise.
  for (const Case& c : cases) {
    app.tool = c.tool;
    app.satin_outline = c.outline;
    EXPECT_EQ(closes_draft(app, {0, 0}), c.closes) << static_cast<int>(c.tool) << c.outline;
  }
  app.tool = Tool::Run;
  // The position has to match the first point almost exactly: a millionth off already fails. That
  // is why closing by hand relies on snapping, which puts the click on the point itself.
  EXPECT_FALSE(closes_draft(app, {1e-6, 0}));
  EXPECT_TRUE(closes_draft(app, {1e-10, 0}));
}

TEST_F(Creation, ADoubleClickFinishesTheLineOpen) {
  pointer.click(at(0, 0));
  pointer.click(at(10, 0));
  pointer.double_click(at(10, 10));
  EXPECT_TRUE(draft().empty());
  ASSERT_EQ(app.front.design.objects.size(), 1u);
  const auto* path = std::get_if<tavelo::design::Path>(&app.front.design.objects[0].shape);
  ASSERT_NE(path, nullptr);
  // Finishing by double-click leaves the path open, unlike a click on the first point.
  EXPECT_FALSE(path->closed);
  EXPECT_EQ(path->nodes.size(), 3u);  // the double-click's second click added nothing
}

// ---- pulling a handle ----

TEST_F(Creation, APullOfFourPointsOrMoreMakesASmoothPointWithThatHandle) {
  pointer.drag(at(2, 2), at(2.5, 2));  // 5 points at 10 points/mm
  ASSERT_EQ(draft().points.size(), 1u);
  EXPECT_FALSE(app.front.drag.has_value());
  EXPECT_TRUE(draft().curves[0]);
  ASSERT_TRUE(draft().handles[0].has_value());
  // The handle is stored as an offset from its point: released at 2.5 after a press at 2, it is
  // 0.5.
  EXPECT_NEAR(draft().handles[0]->x, 0.5, 1e-6);
  EXPECT_NEAR(draft().handles[0]->y, 0.0, 1e-6);
}

TEST_F(Creation, AShortPullIsAClickPlacedAgainWithoutTheSpacingRule) {
  // This point makes the next press land where a plain click would be refused, which is what shows
  // the short pull skipping the spacing rule.
  pointer.click(at(2, 2));
  // 3.5 points: a drag to the toolkit, too short to pull a handle. Placed again from
  // the press as a click, even on the last point, where a click would be ignored.
  pointer.drag(at(2, 2), at(2.35, 2));
  ASSERT_EQ(draft().points.size(), 2u);
  // The point goes where the button went down, 2.0, not where it came up, 2.35.
  EXPECT_NEAR(draft().points[1].x, 2.0, 1e-6);
  EXPECT_FALSE(draft().curves[1]);
  EXPECT_FALSE(draft().handles[1].has_value());
  // Alt flips it to a curve point, as it would a click.
  pointer.modifiers = modifier::alt;
  pointer.drag(at(5, 5), at(5.3, 5));
  EXPECT_TRUE(draft().curves[2]);
  EXPECT_FALSE(draft().handles[2].has_value());
}

TEST_F(Creation, WhilePullingTheDragFollowsThePointerUnsnapped) {
  app.snap = true;
  pointer.press(at(2, 2));
  // About 20 points of travel, well past the four needed for a handle. The position matches no
  // round value, so any snapping of the pulled end would show.
  pointer.move(at(4.03, 2.01));
  ASSERT_TRUE(app.front.drag.has_value());
  const auto* pull = app.front.drag->as<Drag::DraftHandle>();
  ASSERT_NE(pull, nullptr);
  EXPECT_NEAR(pull->current.x, 4.03, 1e-5);
  EXPECT_NEAR(pull->current.y, 2.01, 1e-5);
  EXPECT_NEAR(pull->anchor.x, 2.0, 1e-9);  // the press, snapped (to the grid here)
  // Releasing both ends the drag and commits the point; until then the pull lives in the drag.
  pointer.release();
  EXPECT_FALSE(app.front.drag.has_value());
  ASSERT_EQ(draft().points.size(), 1u);
}

// ---- the Shape and Text tools ----

TEST_F(Creation, ShapeBoxesAreSquaredByShiftAndCentredByAlt) {
  // Shift takes the longer side and keeps each direction's sign: (4, -2) becomes (4, -4) and (-1,
  // 3) becomes (-3, 3). Alt treats the start as the centre and mirrors the end through it: about
  // (1, 1), the end (3, 2) gives the opposite corner (-1, 0).
  struct Case {
    Pt start, end;
    bool shift, alt;
    ShapeBox box;
  } cases[] = {
      {{0, 0}, {4, 2}, false, false, {{0, 0}, {4, 2}}},
      {{0, 0}, {4, -2}, true, false, {{0, 0}, {4, -4}}},
      {{0, 0}, {-1, 3}, true, false, {{0, 0}, {-3, 3}}},
      {{1, 1}, {3, 2}, false, true, {{-1, 0}, {3, 2}}},
      {{5, 5}, {1, 1}, false, false, {{5, 5}, {1, 1}}},  // drawn backwards: corners as they come
  };
  for (const Case& c : cases) EXPECT_EQ(shape_box(c.start, c.end, c.shift, c.alt), c.box);
}

TEST_F(Creation, AShapeDragMakesTheBoxOrSaysWhyNot) {
  app.tool = Tool::Shape;
  pointer.modifiers = modifier::shift;
  pointer.drag(at(0, 0), at(6, 3));
  ASSERT_EQ(app.front.design.objects.size(), 1u);
  tavelo::geom::BBox box = tavelo::design::object_bbox(app.front.design.objects[0]);
  // The drag was 6 by 3 mm; Shift raises the height to match the longer side.
  EXPECT_NEAR(box.width(), 6.0, 1e-6);
  EXPECT_NEAR(box.height(), 6.0, 1e-6);
  EXPECT_FALSE(app.front.drag.has_value());
  // 0.2 mm high: nothing made, the error said.
  pointer.modifiers = 0;
  pointer.drag(at(10, 10), at(16, 10.2));
  // The count stays at one, since the refused drag must leave nothing behind. The flag true beside
  // the message marks it as an error.
  EXPECT_EQ(app.front.design.objects.size(), 1u);
  EXPECT_EQ(toasts().back(), (std::pair<std::string, bool>{"Drag out both a width and a height, or click for a 10 mm shape", true}));
  // A click: 10 mm about the point.
  pointer.click(at(20, 20));
  ASSERT_EQ(app.front.design.objects.size(), 2u);
  box = tavelo::design::object_bbox(app.front.design.objects[1]);
  // The clicked point is the centre, so 10 mm about 20 runs from 15 to 25.
  EXPECT_NEAR(box.min.x, 15.0, 1e-6);
  EXPECT_NEAR(box.max.y, 25.0, 1e-6);
}

TEST_F(Creation, AltDrawsTheShapeFromItsCentre) {
  app.tool = Tool::Shape;
  pointer.modifiers = modifier::alt;
  pointer.drag(at(10, 10), at(13, 12));
  ASSERT_EQ(app.front.design.objects.size(), 1u);
  const tavelo::geom::BBox box = tavelo::design::object_bbox(app.front.design.objects[0]);
  // The drag covers 3 by 2 mm from the centre (10, 10), so the box reaches that far to both sides:
  // 7 to 13 and 8 to 12.
  EXPECT_NEAR(box.min.x, 7.0, 1e-6);
  EXPECT_NEAR(box.max.x, 13.0, 1e-6);
  EXPECT_NEAR(box.min.y, 8.0, 1e-6);
  EXPECT_NEAR(box.max.y, 12.0, 1e-6);
}

TEST_F(Creation, TextStartsWhereClickedUnsnapped) {
  app.snap = true;
  app.tool = Tool::Text;
  EXPECT_EQ(pointer.hover(at(3.33, 4.44)), Cursor::Text);
  pointer.click(at(3.33, 4.44));
  ASSERT_EQ(app.front.design.objects.size(), 1u);
  const auto* text = std::get_if<tavelo::design::Text>(&app.front.design.objects[0].shape);
  ASSERT_NE(text, nullptr);
  // Snapping is on here, yet the origin keeps the clicked 3.33.
  EXPECT_NEAR(text->lettering().origin.x, 3.33, 1e-4);
  // Placing text switches to the Select tool, so a second text needs the tool set again first.
  EXPECT_EQ(app.tool, Tool::Select);
}

// ---- click-to-stitch ----

class ClickStitchRig : public CreationRig {
 public:
  // Red 12 x 8 mm; Blue 10 x 10 mm round one hole; Gold 5 x 5 mm with two holes.
  ClickStitchRig() {
    // One character is a cell of 1 mm, rows run along y, and a dot is a cell with no part. The
    // dots punched into the blocks below become their holes: Blue's covers x 24 to 25 and y 4 to
    // 5.
    std::vector<std::string> rows(10, std::string(46, '.'));
    for (std::size_t y = 0; y < 8; ++y) rows[y].replace(0, 12, 12, 'r');
    for (std::size_t y = 0; y < 10; ++y) rows[y].replace(20, 10, 10, 'b');
    rows[4][24] = '.';
    for (std::size_t y = 0; y < 5; ++y) rows[y].replace(40, 5, 5, 'y');
    rows[1][41] = rows[1][43] = '.';
    art = art_test::give_map(app, art_test::hand_analysis(rows));
    // Without this option the hover finds no part and clicks draw by hand.
    app.click_stitch = true;
  }
  std::shared_ptr<const clickstitch::ArtMap> art;
};
class ClickStitch : public ::testing::Test, public ClickStitchRig {};

TEST_F(ClickStitch, TheHoverNamesWhatAClickWouldMake) {
  struct Case {
    Tool tool;
    bool round, ignore;
    Pt at;
    std::string label;
    // Segments are cell edges, with those round the holes included: Red has 2 × (12 + 8) = 40,
    // Blue 2 × (10 + 10) + 4 = 44 and Gold 20 + 2 × 4 = 28. Ignoring holes changes the label but
    // not this count.
    std::size_t segments;
  } cases[] = {
      {Tool::Fill, false, false, {5, 5}, "Fill, 12.0 × 8.0 mm · Red", 40},
      {Tool::Fill, false, false, {25, 5}, "Fill, 10.0 × 10.0 mm, 1 hole · Blue", 44},
      {Tool::Fill, false, false, {42, 2.5}, "Fill, 5.0 × 5.0 mm, 2 holes · Gold", 28},
      {Tool::Fill, false, true, {42, 2.5}, "Fill, 5.0 × 5.0 mm · Gold", 28},
      {Tool::Run, true, false, {5, 5}, "Run round its outline, 12.0 × 8.0 mm · Red", 40},
      {Tool::Run, false, false, {5, 5}, "Run along its middle, 12.0 × 8.0 mm · Red", 40},
      {Tool::Satin, false, false, {5, 5}, "Satin, 12.0 × 8.0 mm · Red", 40},
  };
  for (const Case& c : cases) {
    // A record is kept while the pointer stays on the same region, so it is dropped here to make
    // each case build its own label.
    app.front.hovered().reset();
    app.tool = c.tool;
    app.trace_outline = c.round;
    app.ignore_holes = c.ignore;
    EXPECT_EQ(pointer.hover(at(c.at.x, c.at.y)), Cursor::PointingHand) << c.label;
    ASSERT_TRUE(app.front.hovered().has_value()) << c.label;
    EXPECT_EQ(app.front.hovered()->label, c.label);
    EXPECT_EQ(app.front.hovered()->segments.size(), c.segments) << c.label;
    EXPECT_EQ(app.canvas_hint, "Click to make it; Shift-click adds it to the last one made; Esc draws by hand.");
  }
  // Inches are shown with two decimals where millimetres have one: 25.4 mm reads 1.00.
  EXPECT_EQ(stitch_label(stitch_kind(Tool::Fill, false, false, 3), tavelo::production::Units::Inches, 25.4, 50.8, "Teal"),
            "Fill, 1.00 × 2.00 in, 3 holes · Teal");
}

TEST_F(ClickStitch, TheHoverIsBuiltOncePerRegionAndClearedWhenItCannotRun) {
  app.tool = Tool::Fill;
  pointer.hover(at(1, 1));
  // The label is overwritten by hand as a marker: a rebuilt record would replace it, so finding it
  // again proves the record was reused.
  app.front.hovered()->label = "kept";
  pointer.hover(at(6, 6));
  EXPECT_EQ(app.front.hovered()->label, "kept") << "the same part keeps its record";
  pointer.hover(at(25, 5));
  // Regions count from 0, so Blue is 1.
  EXPECT_EQ(app.front.hovered()->region, 1u);
  EXPECT_EQ(pointer.hover(at(100, 100)), Cursor::Crosshair);  // off the artwork
  EXPECT_FALSE(app.front.hovered().has_value());
  EXPECT_EQ(pointer.hover(at(24.5, 4.5)), Cursor::Crosshair);  // in Blue's hole: no part
  EXPECT_FALSE(app.front.hovered().has_value());
  // Two-edge and outline satins are drawn by hand; so is a draft under way.
  app.tool = Tool::Satin;
  // From here on each condition is switched back before the next is tried, so that every check
  // rests on a single cause.
  app.satin_two_edges = true;
  pointer.hover(at(5, 5));
  EXPECT_FALSE(app.front.hovered().has_value());
  app.satin_two_edges = false;
  app.click_stitch = false;
  pointer.hover(at(5, 5));
  EXPECT_FALSE(app.front.hovered().has_value());
  app.click_stitch = true;
  app.front.design.backdrop->visible = false;
  pointer.hover(at(5, 5));
  EXPECT_FALSE(app.front.hovered().has_value()) << "hidden artwork has no map";
  app.front.design.backdrop->visible = true;
  // The point lies off the artwork, so it is the draft itself, not the place pointed at, that
  // stops the hover.
  app.push_draft(50, 50, false, std::nullopt);
  pointer.hover(at(5, 5));
  EXPECT_FALSE(app.front.hovered().has_value());
}

TEST_F(ClickStitch, AClickOverARegionStitchesItAndPlacesNoPoint) {
  app.tool = Tool::Fill;
  pointer.click(at(5, 5));
  // The click goes either to the artwork or to the draft: one that stitches a part must not also
  // start a line.
  EXPECT_TRUE(draft().empty());
  // The click only starts the making, so the check is for work under way and not for a finished
  // object.
  EXPECT_TRUE(app.front.art().making.has_value()) << "the part is being made";
  EXPECT_EQ(pointer.hover(at(5, 5)), Cursor::Progress) << "while it is, the pointer says so";
  // Off every region the click draws by hand.
  pointer.click(at(100, 100));
  EXPECT_EQ(draft().points.size(), 1u);
}

}  // namespace
