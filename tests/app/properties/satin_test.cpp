// The satin rows and the spacing chart on the headless host: which rows each kind of
// satin shows, what the buttons ask for, the border's tick, the chart's drag frame by
// frame and that rows only looked at never write.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/properties/properties_satin.hpp"
#include "panel_support.hpp"

namespace props_panel_test {
namespace properties_satin_test {
namespace {

using properties::BorderBend;
using properties::DirectionMode;
using properties::Mixed;
using properties::SettingsAction;
using design::params::AutoSpacing;
using design::params::Params;
using design::params::SpacingRow;
using design::params::Style;
using Kind = SettingsAction::Kind;

// The satin rows drawn alone in the panel's column, over a working copy the test owns.
class SatinRows {
 public:
  // The test owns this copy and the rows edit it by reference, so a change made on one frame is
  // what the next frame draws. Tests set it before drawing and read it back afterwards.
  Params params = Params::for_style(Style::Satin);
  bool centre_line = true;
  DirectionMode direction = DirectionMode::Column;
  bool inches = false;
  // Nothing in these tests sets this, so the rows are drawn as for values that agree. What the
  // rows report back lands in the next field.
  Mixed mixed;
  Mixed touched;  // gathered over every frame until the test clears it
  // Whether a value is held matters as well as the value. Empty gives the rows of a column on its
  // own; tests put false here to get the rows of a selection.
  std::optional<bool> guides;
  // A held value is what brings up the "Faux merrow border" tick. Left empty, that row is missing,
  // which the first table of cases relies on.
  std::optional<BorderBend> border;
  std::vector<SettingsAction> actions;  // every action but None, in order

  // Lays out the same column as the panel's own draw, then calls the rows directly in place of the
  // panel's drawer. Everything the rows need comes from the fields above, so setting a field
  // between frames changes the next frame.
  void draw(gui::Region& root) {
    const gui::Rect all = root.available();
    auto inner = root.child_at({all.min, {all.min.x + Panel::width, all.max.y}}, gui::Layout::down(), "props");
    const SettingsAction a =
        properties::satin_rows(*inner, centre_line, direction, params, inches, mixed, touched, guides, border);
    // Most frames ask for nothing. Dropping None lets a test read the list's size as the number of
    // requests, and an empty list as proof that idle frames asked for none.
    if (a.kind != Kind::None) actions.push_back(a);
  }
  gui::FrameResult frame() {
    return panel.driver.frame([&](gui::Region& root) { draw(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The result points into the last frame's tree, so at least one frame must come first, and the
  // pointer should be used before another is drawn. With a repeated label the first placed node
  // wins.
  const gui::AccessNode* node(std::string_view label) {
    for (const gui::AccessNode& n : panel.driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.bounds) return &n;
    }
    return nullptr;
  }
  bool shows(std::string_view label) { return node(label) != nullptr; }
  // Returns nothing because a failed ASSERT leaves through a plain return. That ends only this
  // function: the calling test goes on, and its next check fails too.
  void click(std::string_view label) {
    const gui::AccessNode* n = node(label);
    ASSERT_NE(n, nullptr) << label;
    (void)panel.driver.click(gui::centre_of(*n->bounds), [&](gui::Region& root) { draw(root); });
    // The three idle frames let the change made by the click reach the tree that the next lookup
    // reads, and the waits keep two clicks in a row apart in time. Actions from these frames are
    // recorded as well.
    for (int i = 0; i < 3; ++i) {
      panel.driver.wait(0.1);
      frame();
    }
  }
  // The spacing chart: the one drag-only widget 70 points high.
  std::optional<gui::Rect> chart(const gui::FrameResult& r) {
    // Searches the responses of the frame passed in, so the rectangle is that frame's. The height
    // is compared exactly, so a chart of another height is not found and the result is empty.
    for (const gui::Response& x : r.responses) {
      if (x.sense.drag && !x.sense.click && x.rect.height() == 70.0f) return x.rect;
    }
    return std::nullopt;
  }

  // Supplies the headless driver with the look installed. Its own draw and drawer are not used
  // here; every frame goes through the draw above.
  Panel panel;
};

// The default table has four rows, which the tests below rely on: 1.0, 2.0, 4.0 and 7.0 mm wide
// with spacings 0.30, 0.36, 0.42 and 0.50 mm.
AutoSpacing standard_table() { return AutoSpacing{}; }

TEST(SatinRowsPanel, RowsFollowTheKindOfSatin) {
  struct Case {
    const char* what;
    bool centre_line;
    bool stops;
    bool selection;
    std::vector<std::string_view> shown;
    std::vector<std::string_view> hidden;
  };
  // Each case lists labels that must be missing as well as present, so a row that leaks from one
  // kind of satin into another fails. Labels are matched whole: "Width" does not match "Width
  // profile".
  const Case cases[] = {
      {"two-edge column alone", false, false, false,
       {"Spacing", "Fixed", "By width", "Turn stitches", "Convert to centre line", "Leave out the last stitch",
        "Push at start", "Extra pull", "Skip stitches under"},
       {"Width", "Taper to a different width", "Corners", "Faux merrow border", "Convert to two edges"}},
      {"centre line alone", true, false, false,
       {"Width", "Taper to a different width", "Shape the width…", "Corners", "Convert to two edges",
        "Turn stitches", "Satin stitches run across the column. Draw lines across it to turn them."},
       {"Width profile", "Leave out the last stitch", "Faux merrow border", "Convert to centre line"}},
      {"centre line with stops", true, true, false,
       {"Width profile", "3 stops, 2.0 mm to 5.0 mm", "Between stops", "Edit in the Width tool (W)"},
       {"Width", "Taper to a different width", "Corners", "Shape the width…"}},
      {"centre lines with stops, selected", true, true, true,
       {"Taper to a different width", "Corners", "Skip stitches under"},
       {"Width profile", "Between stops", "Shape the width…", "Convert to two edges", "Convert to centre line",
        "Push at start", "Turn stitches"}},
  };
  for (const Case& c : cases) {
    SatinRows rows;
    rows.centre_line = c.centre_line;
    // The widest stop is in the middle on purpose. The summary must read 2.0 mm to 5.0 mm, the
    // smallest and largest; taking the first and last stop would give 2.0 mm to 3.0 mm.
    if (c.stops) rows.params.width_stops = {{0.0, 2.0}, {0.5, 5.0}, {1.0, 3.0}};
    if (c.selection) rows.guides = false;
    rows.frames(3);
    for (std::string_view label : c.shown) EXPECT_TRUE(rows.shows(label)) << c.what << ": " << label;
    for (std::string_view label : c.hidden) EXPECT_FALSE(rows.shows(label)) << c.what << ": " << label;
  }
}

TEST(SatinRowsPanel, NotesSitRightUnderTheirLabels) {
  struct Case {
    bool stops;
    bool selection;
    std::string_view label;
    std::string_view note;
  };
  // The first two cases differ only in the selection, and the advice changes with it: a lone
  // column is turned by drawing lines, a selection by reshaping edges.
  const Case cases[] = {
      {false, false, "Stitch direction", "Satin stitches run across the column. Draw lines across it to turn them."},
      {false, true, "Stitch direction", "Satin stitches run across the column. Reshape its edges to turn them."},
      {true, false, "Width profile", "2 stops, 2.0 mm to 3.0 mm"},
  };
  for (const Case& c : cases) {
    SatinRows rows;
    if (c.stops) rows.params.width_stops = {{0.0, 2.0}, {1.0, 3.0}};
    if (c.selection) rows.guides = false;
    rows.frames(3);
    const gui::AccessNode* label = rows.node(c.label);
    const gui::AccessNode* note = rows.node(c.note);
    ASSERT_NE(label, nullptr) << c.label;
    ASSERT_NE(note, nullptr) << c.note;
    // Screen y grows downwards, so this is the space between the label's bottom and the note's
    // top. Below zero they would overlap; above 8 points the note would no longer read as
    // belonging to its label.
    const float gap = note->bounds->min.y - label->bounds->max.y;
    EXPECT_GE(gap, 0.0f) << c.note;
    EXPECT_LE(gap, 8.0f) << c.note;
  }
}

TEST(SatinRowsPanel, ButtonsAskTheirActions) {
  struct Case {
    const char* what;
    bool centre_line;
    bool stops;
    std::string_view button;
    Kind kind;
  };
  const Case cases[] = {
      {"shape the width", true, false, "Shape the width…", Kind::ShapeWidth},
      {"width tool", true, true, "Edit in the Width tool (W)", Kind::WidthTool},
      {"turn stitches", true, false, "Turn stitches", Kind::DirectionTool},
      {"to two edges", true, false, "Convert to two edges", Kind::ToTwoEdges},
      {"to centre line", false, false, "Convert to centre line", Kind::ToCentreLine},
  };
  for (const Case& c : cases) {
    SatinRows rows;
    rows.centre_line = c.centre_line;
    if (c.stops) rows.params.width_stops = {{0.0, 2.0}, {1.0, 3.0}};
    rows.frames(2);
    rows.click(c.button);
    // Covers the frames of the click and the three idle ones after it, so a button that repeated
    // its request on a later frame would fail here.
    ASSERT_EQ(rows.actions.size(), 1u) << c.what;
    EXPECT_EQ(rows.actions[0].kind, c.kind) << c.what;
  }
}

TEST(SatinRowsPanel, FauxMerrowTickAndUntick) {
  struct Case {
    double width;
    double after;
  };
  // A width of 2.0 mm is raised to 4.0 mm when the border is ticked, while 5.0 mm is left alone:
  // the tick widens a narrow column but does not reset a wide one.
  for (const Case c : {Case{2.0, 4.0}, Case{5.0, 5.0}}) {
    SatinRows rows;
    rows.border = BorderBend{};
    rows.params.width = c.width;
    // The end width and foam are set first so that the tick has something to clear. Without them
    // the two checks after the click would pass even if it cleared nothing.
    rows.params.width_end = 1.0;
    rows.params.foam = true;
    rows.frames(2);
    // A held border bend only offers the tick. The border's own rows wait until the merrow setting
    // itself exists.
    EXPECT_FALSE(rows.shows("Look"));
    rows.click("Faux merrow border");
    ASSERT_TRUE(rows.params.merrow.has_value()) << c.width;
    EXPECT_DOUBLE_EQ(rows.params.width, c.after);
    EXPECT_DOUBLE_EQ(rows.params.spacing, 0.35);
    EXPECT_FALSE(rows.params.width_end.has_value());
    EXPECT_FALSE(rows.params.foam);
    // The border's rows, and none of the column's own after "Split stitches over".
    for (std::string_view label : {"Look", "Lean", "Padding", "Overhang", "Spacing", "Split stitches over"}) {
      EXPECT_TRUE(rows.shows(label)) << label;
    }
    for (std::string_view label : {"Taper to a different width", "Corners", "Skip stitches under", "Turn stitches",
                                   "Convert to two edges", "Push at start", "3D foam (raised satin)", "Fixed"}) {
      EXPECT_FALSE(rows.shows(label)) << label;
    }
    // Lean belongs to the look picked before this click; the Wrap look has no such row, so it must
    // go as soon as the look changes.
    rows.click("Wrap");
    EXPECT_EQ(rows.params.merrow->look, design::params::MerrowLook::Wrap);
    EXPECT_FALSE(rows.shows("Lean"));
    rows.click("Faux merrow border");
    EXPECT_FALSE(rows.params.merrow.has_value());
    // Unticking moves the spacing from the border's 0.35 mm to 0.4 mm, so the border's tighter
    // value does not stay behind on a plain column.
    EXPECT_DOUBLE_EQ(rows.params.spacing, 0.4);
    EXPECT_TRUE(rows.shows("Taper to a different width"));
  }
}

TEST(SatinRowsPanel, BendWarningAndRoundCorners) {
  struct Case {
    double radius;
    std::optional<std::string_view> warning;
  };
  // With a 4.0 mm border, a 3.7 mm bend warns and a 3.9 mm bend does not, so the limit lies
  // between them, a little under the full width. A bend of 0.02 mm is worded as a sharp corner
  // instead of being given as a length.
  const Case cases[] = {
      {3.7, "Its tightest bend is 3.7 mm: a 4.0 mm faux merrow bunches on bends tighter than it's wide."},
      {3.9, std::nullopt},
      {0.02, "It has a sharp corner: a 4.0 mm faux merrow bunches on bends tighter than it's wide."},
  };
  for (const Case& c : cases) {
    SatinRows rows;
    rows.params.width = 4.0;
    rows.params.merrow = design::params::Merrow{};
    rows.border = BorderBend{c.radius, true, production::Units::Millimetres};
    rows.frames(2);
    // The outcome line is there whenever the border is on.
    EXPECT_TRUE(rows.shows("These defaults haven't been sewn out yet. Sew a test patch before a run."));
    if (!c.warning) {
      EXPECT_FALSE(rows.shows("Round corners to 4.0 mm")) << c.radius;
      continue;
    }
    EXPECT_TRUE(rows.shows(*c.warning)) << c.radius;
    rows.click("Round corners to 4.0 mm");
    ASSERT_EQ(rows.actions.size(), 1u);
    // The action carries the radius to round to, here the border's 4.0 mm width, the same number
    // as on the button, and not the 3.7 or 0.02 mm bend that was measured.
    EXPECT_EQ(rows.actions[0], (SettingsAction{Kind::RoundCorners, 4.0}));
  }
}

TEST(SatinRowsPanel, SpacingByWidthAndTaperPicks) {
  SatinRows rows;
  rows.params.width = 3.5;
  rows.frames(2);
  rows.click("By width");
  ASSERT_TRUE(rows.params.auto_spacing.has_value());
  EXPECT_EQ(rows.params.auto_spacing->table.size(), 4u);
  EXPECT_TRUE(rows.touched.spacing);
  for (std::string_view label : {"At 1.0 mm wide", "At 2.0 mm wide", "At 4.0 mm wide", "At 7.0 mm wide"}) {
    EXPECT_TRUE(rows.shows(label)) << label;
  }
  rows.click("Fixed");
  EXPECT_FALSE(rows.params.auto_spacing.has_value());

  rows.click("Taper to a different width");
  // The taper starts at half the column's width: 3.5 / 2 = 1.75 mm.
  EXPECT_EQ(rows.params.width_end, std::optional<double>(1.75));
  const gui::AccessNode* end = rows.node("End width");
  ASSERT_NE(end, nullptr);
  rows.click("Mitred");
  EXPECT_EQ(rows.params.corner, design::params::Corner::Miter);
  EXPECT_TRUE(rows.touched.corner);
  // The marks have gathered since the first click, so this covers the whole test: picking a taper
  // and a corner must not report the column's width as changed.
  EXPECT_FALSE(rows.touched.width);
}

TEST(SatinRowsPanel, RowsLookedAtNeverWrite) {
  struct Case {
    const char* what;
    bool centre_line;
    bool border;
    bool merrow;
    bool by_width;
    bool stops;
    bool selection;
    DirectionMode direction = DirectionMode::Column;
  };
  const Case cases[] = {
      {"centre line", true, false, false, false, false, false},
      {"column", false, false, false, false, false, false},
      {"by width", true, false, false, true, false, false},
      {"stops", true, false, false, false, true, false},
      {"border off", true, true, false, false, false, false},
      {"border on", true, true, true, false, false, false},
      {"selection", true, false, false, true, true, true},
      {"selection at an angle", true, false, false, false, false, true, DirectionMode::Angle},
  };
  // Values that show rounded in inches and millimetres alike.
  const auto odd = [](Params& p, const Case& c) {
    // A row that wrote back what it displays would change these: 3.33 mm shown to one decimal
    // place would return as 3.3.
    p.width = 3.33;
    p.spacing = 0.437;
    p.pull_comp = 0.123;
    p.width_end = 1.234;
    p.push_start = 0.07;
    p.angle = 33.3333;
    if (c.merrow) p.merrow = design::params::Merrow{};
    if (c.by_width) p.auto_spacing = AutoSpacing{{{1.3, 0.333}, {4.7, 0.457}}, 0.03};
  };
  // Values beyond what the rows allow, as a pasted setting or another program may leave
  // them: the rows show them held to their ranges and leave them as they are.
  const auto beyond = [](Params& p, const Case& c) {
    p.width = 16.0;
    p.spacing = 5.0;
    p.pull_comp = 2.5;
    p.pull_pct = 60.0;
    p.max_len = 1.5;
    p.min_len = 2.5;
    p.width_end = 20.0;
    p.push_start = 4.5;
    p.push_end = 3.5;
    p.angle = 270.0;
    if (c.merrow) p.merrow = design::params::Merrow{design::params::MerrowLook::Rope, 50.0, 2, 1.5};
    // The spacings 0.05 and 5.0 mm lie on either side of the 0.1 to 3.0 mm that a chart drag is
    // held to, so a chart that clamped its table while drawing would be caught.
    if (c.by_width) p.auto_spacing = AutoSpacing{{{1.3, 0.05}, {4.7, 5.0}}, 0.0};
  };
  for (const Case& c : cases) {
    // Eight cases, two sets of values and two units make 32 runs, each with fresh rows so that no
    // run inherits another's changes.
    for (const bool out_of_range : {false, true}) {
      for (const bool inches : {false, true}) {
        SatinRows rows;
        rows.inches = inches;
        rows.centre_line = c.centre_line;
        rows.direction = c.direction;
        if (out_of_range) {
          beyond(rows.params, c);
        } else {
          odd(rows.params, c);
        }
        if (c.border) rows.border = BorderBend{1.0, true, production::Units::Millimetres};
        if (c.stops) rows.params.width_stops = {{0.0, 2.22}, {1.0, 3.33}};
        if (c.selection) rows.guides = false;
        // Taken after the last setting is made and before the first frame, so any difference found
        // later comes from drawing alone.
        const Params before = rows.params;
        // Ten frames without input also catch a write that comes only once the layout has settled,
        // or a value that drifts a little each frame.
        rows.frames(10);
        const std::string what = std::string(c.what) + (out_of_range ? ", beyond" : "") + (inches ? ", in" : ", mm");
        EXPECT_EQ(rows.params, before) << what;
        EXPECT_FALSE(rows.touched.any()) << what;
        EXPECT_TRUE(rows.actions.empty()) << what;
      }
    }
  }
}

TEST(SatinRowsPanel, ExtraPullStaysInPercentInInches) {
  SatinRows rows;
  rows.inches = true;
  rows.params.pull_pct = 12.5;
  rows.frames(2);
  // Without this flag the test would pass when no node held 12.5 at all, since the loop would then
  // check nothing.
  bool found = false;
  for (const gui::AccessNode& n : rows.panel.driver.ctx().last_access_tree().nodes) {
    if (n.numeric_value && *n.numeric_value == 12.5) {
      found = true;
      EXPECT_EQ(n.value.find(" in"), std::string::npos) << n.label << ": " << n.value;
    }
  }
  EXPECT_TRUE(found);
}

// ---- the chart, frame by frame ----

class SpacingChart : public ::testing::Test {
 protected:
  SpacingChart() { rows.params.auto_spacing = standard_table(); }
  gui::FrameResult frame() { return rows.frame(); }
  // Where the chart sits once the rows above it have settled their layout.
  gui::Rect area() {
    // The first three frames settle the layout; the chart is then looked up in the responses of a
    // fourth. A missing chart is reported and an empty rectangle returned, as a function with a
    // result cannot use ASSERT.
    rows.frames(3);
    const std::optional<gui::Rect> r = rows.chart(frame());
    EXPECT_TRUE(r.has_value());
    return r.value_or(gui::Rect{});
  }
  static properties::ChartArea plot(const gui::Rect& r) { return {r.min.x, r.min.y, r.max.x, r.max.y}; }
  // The pointer `k` points above the bottom of the plot; the host keeps pointer positions
  // on whole points, and k points there stand for k / 54 × 0.5 + 0.2 mm.
  static gui::Vec2 level(const gui::Rect& r, float x, float k) { return {x, r.max.y - 8.0f - k}; }
  // Uses the chart's own mapping, so it lands on a drawn point wherever the mapping puts it. The
  // fixed arithmetic in level is what checks the scale itself.
  gui::Vec2 point(const gui::Rect& r, double width, double spacing) {
    return {static_cast<float>(properties::chart_x(plot(r), width)),
            static_cast<float>(properties::chart_y(plot(r), spacing))};
  }
  std::vector<double> spacings() {
    std::vector<double> out;
    for (const SpacingRow& row : rows.params.auto_spacing->table) out.push_back(row.spacing);
    return out;
  }
  gui::FrameDriver& driver() { return rows.panel.driver; }

  SatinRows rows;
};

TEST_F(SpacingChart, SitsAtItsSizeInTheColumn) {
  const gui::Rect r = area();
  EXPECT_FLOAT_EQ(r.height(), 70.0f);
  EXPECT_FLOAT_EQ(r.width(), 260.0f);  // the column is 320 wide
}

TEST_F(SpacingChart, DragMovesTheGrabbedRowUntilReleased) {
  const gui::Rect r = area();
  const gui::Vec2 four = point(r, 4.0, 0.42);
  struct Step {
    gui::Vec2 to;
    enum { Move, Press, Release } what;
    std::vector<double> spacings;
  };
  // Spacings settle on hundredths. At 20 points up, 20 / 54 × 0.5 + 0.2 = 0.385, which becomes
  // 0.39; at 19 it is 0.376, which becomes 0.38. Far outside the chart the value stops at 0.1 or
  // 3.0. Coming back gives 0.42 again, so the spacing follows where the pointer is and not the
  // distance it has travelled.
  const std::vector<Step> steps{
      {level(r, four.x + 5, 20), Step::Move, {0.30, 0.36, 0.42, 0.50}},
      {level(r, four.x + 5, 20), Step::Press, {0.30, 0.36, 0.39, 0.50}},  // grabbed and followed at once
      {level(r, four.x, 19), Step::Move, {0.30, 0.36, 0.38, 0.50}},
      {{four.x, r.max.y + 500}, Step::Move, {0.30, 0.36, 0.1, 0.50}},    // far below
      {{four.x, r.min.y - 2000}, Step::Move, {0.30, 0.36, 3.0, 0.50}},   // far above
      {{four.x, four.y}, Step::Move, {0.30, 0.36, 0.42, 0.50}},
      {{four.x, four.y}, Step::Release, {0.30, 0.36, 0.42, 0.50}},
      {{four.x, r.max.y + 500}, Step::Move, {0.30, 0.36, 0.42, 0.50}},  // let go: nothing follows
      {{r.min.x + 200, r.min.y + 10}, Step::Press, {0.30, 0.36, 0.42, 0.50}},  // away from every point
      {{r.min.x + 200, r.max.y + 500}, Step::Move, {0.30, 0.36, 0.42, 0.50}},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    // The pointer moves before the button changes, and both fall in the one frame drawn below. A
    // press therefore counts at its new place, and each step's spacings are those after exactly
    // one frame.
    driver().move_to(s.to);
    if (s.what == Step::Press) driver().press();
    if (s.what == Step::Release) driver().release();
    frame();
    const std::vector<double> got = spacings();
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], s.spacings[k], 1e-9) << "step " << i;
  }
  EXPECT_TRUE(rows.touched.spacing);
}

TEST_F(SpacingChart, OverlappingPointsGrabTheLaterRow) {
  // The first two rows share one point, so only the tie decides which is grabbed. The table is set
  // before area() so that the settled layout already belongs to it.
  rows.params.auto_spacing->table = {{3.0, 0.40}, {3.0, 0.40}, {6.0, 0.5}};
  const gui::Rect r = area();
  const gui::Vec2 p = point(r, 3.0, 0.40);
  driver().move_to(p);
  frame();
  driver().press();
  frame();
  driver().move_to(level(r, p.x, 32));  // 0.496 mm
  frame();
  // The earlier row must stay put: moving both would also give the later row its expected 0.50, so
  // this check tells the two apart.
  EXPECT_NEAR(spacings()[0], 0.40, 1e-9);
  EXPECT_NEAR(spacings()[1], 0.50, 1e-9);
  driver().release();
  frame();
}

TEST_F(SpacingChart, ARowTheTableNoLongerHasIsLetGo) {
  const gui::Rect r = area();
  // The last of the four rows, index 3, is grabbed because the shorter table below has only
  // indices 0 and 1. Writing through the old index would then run past its end.
  const gui::Vec2 seven = point(r, 7.0, 0.50);
  driver().move_to(seven);
  frame();
  driver().press();
  frame();
  // Another satin with a shorter table comes under the same rows while the button is held.
  rows.params.auto_spacing->table = {{1.0, 0.30}, {2.0, 0.36}};
  // Clears the marks left by the grab, so that the final check speaks only for the frames after
  // the table was swapped.
  rows.touched = {};
  // Far below the chart, a live drag would pull its row to 0.1 mm, so a drag that wrongly carried
  // on could not go unnoticed.
  driver().move_to({seven.x, r.max.y + 500});
  frame();
  EXPECT_EQ(spacings(), (std::vector<double>{0.30, 0.36}));
  // The table grows back while still held: the drag was forgotten, not resumed.
  rows.params.auto_spacing = standard_table();
  // Index 3 exists again and the button is still down, so a drag that had merely paused would now
  // set the last row to 0.1 in place of 0.50.
  frame();
  EXPECT_EQ(spacings(), (std::vector<double>{0.30, 0.36, 0.42, 0.50}));
  EXPECT_FALSE(rows.touched.spacing);
  driver().release();
  frame();
}

}  // namespace
}  // namespace properties_satin_test
}  // namespace props_panel_test
