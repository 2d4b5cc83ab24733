// The satin rows' pure pieces: the sections by shape, border and selection, the border's
// tick and untick, the bend warning's threshold and texts, the width texts, and the
// spacing chart's mapping and drag over the table.
#include "app/state/properties/properties_satin.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "app/state/props_fixture.hpp"

namespace tavelo::app {
namespace properties {
namespace {

using design::params::MerrowLook;
using design::params::SpacingRow;
using design::params::WidthStop;
using Sec = SatinSection;

// The table pins a precedence. With border facts present and the merrow flag on, the list is the
// same whether or not there are stops. Otherwise Stops takes the place of Width and Taper for a
// lone centre line, and Ends appears only where the last flag, one, is true. A two-edge column
// gets neither Width, Taper nor Stops.
TEST(PropertiesSatin, SectionsFollowShapeBorderStopsAndSelection) {
  struct Case {
    const char* what;
    SatinRoute route;  // border, centre line, merrow, stops, one
    std::vector<SatinSection> sections;
  };
  // The vectors are compared element by element, so the order of the sections is pinned as well as
  // their presence. For a closed centre line with the border off, for example, MerrowToggle has to
  // come between Width and Taper.
  const Case cases[] = {
      {"centre line alone", {false, true, false, false, true},
       {Sec::Width, Sec::Taper, Sec::Spacing, Sec::Direction, Sec::Pull, Sec::Ends, Sec::Finishing}},
      {"centre line with stops", {false, true, false, true, true},
       {Sec::Stops, Sec::Spacing, Sec::Direction, Sec::Pull, Sec::Ends, Sec::Finishing}},
      // A selection shows the taper even where the first object has stops, but no Width row.
      {"centre lines selected, stops", {false, true, false, true, false},
       {Sec::Taper, Sec::Spacing, Sec::Direction, Sec::Pull, Sec::Finishing}},
      {"centre lines selected", {false, true, false, false, false},
       {Sec::Width, Sec::Taper, Sec::Spacing, Sec::Direction, Sec::Pull, Sec::Finishing}},
      {"two-edge column alone", {false, false, false, false, true},
       {Sec::Spacing, Sec::Direction, Sec::Pull, Sec::Ends, Sec::Finishing}},
      {"two-edge columns selected", {false, false, false, false, false},
       {Sec::Spacing, Sec::Direction, Sec::Pull, Sec::Finishing}},
      {"closed centre line, border off", {true, true, false, false, true},
       {Sec::Width, Sec::MerrowToggle, Sec::Taper, Sec::Spacing, Sec::Direction, Sec::Pull, Sec::Ends, Sec::Finishing}},
      {"closed centre line with stops, border off", {true, true, false, true, true},
       {Sec::MerrowToggle, Sec::Stops, Sec::Spacing, Sec::Direction, Sec::Pull, Sec::Ends, Sec::Finishing}},
      {"closed centre line, border on", {true, true, true, false, true},
       {Sec::BorderWidth, Sec::MerrowToggle, Sec::BorderRows, Sec::BorderSpacing, Sec::Pull}},
      {"border on despite stops", {true, true, true, true, true},
       {Sec::BorderWidth, Sec::MerrowToggle, Sec::BorderRows, Sec::BorderSpacing, Sec::Pull}},
      {"border facts on a column, off", {true, false, false, false, true},
       {Sec::MerrowToggle, Sec::Spacing, Sec::Direction, Sec::Pull, Sec::Ends, Sec::Finishing}},
      {"border facts on a column, on", {true, false, true, false, true},
       {Sec::MerrowToggle, Sec::BorderRows, Sec::BorderSpacing, Sec::Pull}},
      // Without border facts a merrow record changes nothing of the routing.
      {"merrow without border facts", {false, true, true, false, true},
       {Sec::Width, Sec::Taper, Sec::Spacing, Sec::Direction, Sec::Pull, Sec::Ends, Sec::Finishing}},
  };
  for (const Case& c : cases) EXPECT_EQ(satin_sections(c.route), c.sections) << c.what;
}

// GoogleTest does not allow TEST and TEST_F under one suite name, so the tests that need the
// fixture's objects get a suite of their own.
class PropertiesSatinModel : public ::testing::Test, public props_test::PropsTest {};

// A width from 3.0 to 6.0, both ends included, is kept; anything else becomes 4.0 rather than the
// nearer limit, so 6.05 gives 4.0 and not 6.0. NaN must fall on the replaced side too, though it
// compares false against both limits. The overhang depends on the alone flag and not on the width:
// 0.3 when true, 0.0 when false.
TEST_F(PropertiesSatinModel, TickingTheBorderSetsItsStartingValues) {
  struct Case {
    double width;
    bool alone;
    double width_after;
    double overhang;
  };
  const Case cases[] = {
      {2.0, true, 4.0, 0.3},  {5.0, true, 5.0, 0.3}, {3.0, false, 3.0, 0.0},
      {6.0, true, 6.0, 0.3},  {6.05, true, 4.0, 0.3}, {2.95, false, 4.0, 0.0},
      {std::nan(""), true, 4.0, 0.3},
  };
  for (const Case& c : cases) {
    // This is a copy, so what one row does to the params does not reach the fixture's object or
    // the next row.
    Params p = object(ids.satin_closed).params;
    p.width = c.width;
    // The end width, foam and spacing are set to values that ticking has to replace or clear.
    // Without this the checks below could pass on params that already held the expected values.
    p.width_end = 1.5;
    p.foam = true;
    p.spacing = 0.25;
    tick_merrow(p, c.alone);
    EXPECT_DOUBLE_EQ(p.width, c.width_after) << c.width;
    EXPECT_FALSE(p.width_end.has_value()) << c.width;
    EXPECT_FALSE(p.foam) << c.width;
    EXPECT_DOUBLE_EQ(p.spacing, 0.35) << c.width;
    // The lines after this dereference the record, so its absence has to end the test here instead
    // of merely being noted.
    ASSERT_TRUE(p.merrow.has_value()) << c.width;
    EXPECT_EQ(p.merrow->look, MerrowLook::Rope);
    EXPECT_DOUBLE_EQ(p.merrow->lean, 30.0);
    EXPECT_EQ(p.merrow->padding, 2);
    EXPECT_DOUBLE_EQ(p.merrow->overhang, c.overhang) << c.width;
  }
}

TEST_F(PropertiesSatinModel, UntickingTheBorderRestoresTheSatinSpacing) {
  Params p = object(ids.satin_closed).params;
  tick_merrow(p, true);
  // This differs from the 0.35 that ticking writes, so the 0.4 expected at the end can come
  // neither from ticking nor from an edit made while the border was on.
  p.spacing = 0.3;
  p.width = 5.5;
  untick_merrow(p);
  EXPECT_FALSE(p.merrow.has_value());
  EXPECT_DOUBLE_EQ(p.spacing, 0.4);
  EXPECT_DOUBLE_EQ(p.width, 5.5);  // the width stays as the border had it
}

// The warning appears when 0.95 times the width is greater than the radius. At 4.0 mm the limit is
// 3.8 mm, so 3.7 warns and 3.9 does not. A missing or NaN radius gives no warning. The sharp
// corner wording covers 0.0 and 0.02 mm, while 0.05 mm is already reported as a bend and prints as
// 0.1 mm. In inches both lengths take two decimals: 3.7 / 25.4 is about 0.146 and reads 0.15.
TEST(PropertiesSatin, BendWarningOnlyWhenTheBorderIsWiderThanItsBend) {
  using production::Units;
  struct Case {
    std::optional<double> radius;
    double width;
    Units units;
    std::optional<BendWarning> warning;
  };
  const Case cases[] = {
      {3.7, 4.0, Units::Millimetres,
       BendWarning{"Its tightest bend is 3.7 mm: a 4.0 mm faux merrow bunches on bends tighter than it's wide.",
                   "Round corners to 4.0 mm"}},
      {3.9, 4.0, Units::Millimetres, std::nullopt},
      // 0.95 × 4 is exactly 3.8 in binary too: not strictly greater.
      {3.8, 4.0, Units::Millimetres, std::nullopt},
      {0.02, 4.0, Units::Millimetres,
       BendWarning{"It has a sharp corner: a 4.0 mm faux merrow bunches on bends tighter than it's wide.",
                   "Round corners to 4.0 mm"}},
      {0.0, 3.0, Units::Millimetres,
       BendWarning{"It has a sharp corner: a 3.0 mm faux merrow bunches on bends tighter than it's wide.",
                   "Round corners to 3.0 mm"}},
      {0.05, 3.0, Units::Millimetres,
       BendWarning{"Its tightest bend is 0.1 mm: a 3.0 mm faux merrow bunches on bends tighter than it's wide.",
                   "Round corners to 3.0 mm"}},
      {3.7, 4.0, Units::Inches,
       BendWarning{"Its tightest bend is 0.15 in: a 0.16 in faux merrow bunches on bends tighter than it's wide.",
                   "Round corners to 0.16 in"}},
      {std::nullopt, 4.0, Units::Millimetres, std::nullopt},
      {std::nan(""), 4.0, Units::Millimetres, std::nullopt},
  };
  for (const Case& c : cases) {
    BorderBend border;
    border.radius = c.radius;
    border.units = c.units;
    // A missing radius is labelled -1 in a failure message, which no row uses as a real radius.
    EXPECT_EQ(bend_warning(border, c.width), c.warning) << c.radius.value_or(-1.0);
  }
}

TEST(PropertiesSatin, WidthTextsUseTheLengthFormatter) {
  // The widest stop sits in the middle so that the text has to use the smallest and largest
  // widths. Taking the first and last stops would give 2.0 mm to 3.0 mm.
  const std::vector<WidthStop> stops{{0.0, 2.0}, {0.5, 5.0}, {1.0, 3.0}};
  EXPECT_EQ(stops_text(stops, false), "3 stops, 2.0 mm to 5.0 mm");
  EXPECT_EQ(stops_text(stops, true), "3 stops, 0.08 in to 0.20 in");
  // A lone stop is both ends of the range. 4.25 is exact in binary and lies halfway between two
  // tenths, and the text expects 4.2, not 4.3.
  EXPECT_EQ(stops_text(std::vector<WidthStop>{{0.3, 4.25}}, false), "1 stops, 4.2 mm to 4.2 mm");
  EXPECT_EQ(spacing_row_label(4.0, false), "At 4.0 mm wide");
  EXPECT_EQ(spacing_row_label(7.0, true), "At 0.28 in wide");
}

// Both switches work by filling or clearing an optional, so off means no value at all rather than
// a zero.
TEST(PropertiesSatin, TaperAndSpacingByWidthSwitches) {
  Params p = Params::for_style(Style::Satin);
  set_taper(p, true);
  EXPECT_EQ(p.width_end, std::optional<double>(1.75));
  set_taper(p, false);
  EXPECT_FALSE(p.width_end.has_value());

  set_by_width(p, true);
  // Guards the dereferences that follow, here and after the second call.
  ASSERT_TRUE(p.auto_spacing.has_value());
  const std::vector<SpacingRow> standard{{1.0, 0.30}, {2.0, 0.36}, {4.0, 0.42}, {7.0, 0.50}};
  EXPECT_EQ(p.auto_spacing->table, standard);
  EXPECT_DOUBLE_EQ(p.auto_spacing->offset, 0.0);
  // A table of the person's own is kept when "By width" is picked again.
  p.auto_spacing->table = {{3.0, 0.5}};
  p.auto_spacing->offset = 0.05;
  set_by_width(p, true);
  EXPECT_EQ(p.auto_spacing->table, (std::vector<SpacingRow>{{3.0, 0.5}}));
  EXPECT_DOUBLE_EQ(p.auto_spacing->offset, 0.05);
  // Switching off drops the whole record, the edited table and offset included.
  set_by_width(p, false);
  EXPECT_FALSE(p.auto_spacing.has_value());
}

// A chart 260 by 70 at (10, 20): the plot runs from x 18 to 262 and y 28 to 82.
constexpr ChartArea area{10, 20, 270, 90};

TEST(PropertiesSatin, ChartMapsWidthsAndSpacingsIntoThePlot) {
  struct Case {
    double width, spacing;
    double x, y;
  };
  const Case cases[] = {
      {4.0, 0.42, 10 + 8 + 0.5 * 244, 90 - 8 - 0.44 * 54},
      {0.0, 0.2, 18, 82},
      {8.0, 0.7, 262, 28},
      {1.0, 0.1, 18 + 244.0 / 8, 82},    // below the axis: on the bottom edge
      {2.0, 0.95, 18 + 244.0 / 4, 28},   // above it: on the top edge
      {9.0, 0.45, 18 + 9 * 244.0 / 8, 55},  // wider than 8 mm: past the right edge
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(chart_x(area, c.width), c.x, 1e-9) << c.width;
    EXPECT_NEAR(chart_y(area, c.spacing), c.y, 1e-9) << c.spacing;
  }
  // The chart takes the width on offer up to 260, and a negative width counts as 0.
  EXPECT_DOUBLE_EQ(chart_width(400), 260);
  EXPECT_DOUBLE_EQ(chart_width(200), 200);
  EXPECT_DOUBLE_EQ(chart_width(-5), 0);
}

TEST(PropertiesSatin, ChartHeightsRoundToHundredthsHalvesAwayFromZero) {
  // The height a spacing of s stands for, the offset not counted.
  const auto y_of = [](double s) { return 82 - (s - 0.2) / 0.5 * 54; };
  // A plot 50 points high (a chart 66 high) makes a point stand for 0.01 mm exactly.
  constexpr ChartArea exact{0, 0, 100, 66};
  struct Case {
    ChartArea on;
    double y, offset, spacing;
  };
  const Case cases[] = {
      {area, y_of(0.4549), 0.0, 0.45},
      {area, y_of(0.4551), 0.0, 0.46},
      {area, y_of(0.4549), 0.05, 0.40},          // the offset comes off
      {exact, 58 - 12.5, 0.2, 0.13},             // 0.125 exactly: away from zero, not to even
      {exact, 58 - 12.5, 0.45, -0.13},           // -0.125 exactly: away from zero too
      {area, 1000, 0.0, std::round((-(1000.0 - 82) / 54 * 0.5 + 0.2) * 100) / 100},  // not clamped
  };
  for (const Case& c : cases) EXPECT_NEAR(chart_spacing(c.on, c.y, c.offset), c.spacing, 1e-12) << c.y;
}

// Each case is a single frame: the row held before it goes in, and the row held after it comes
// out. A press picks a row less than 8 points away and leaves the table alone. While the button
// stays down, only the pointer's height matters, and the new spacing is kept within 0.1 to 3.0. A
// held index beyond the table is dropped, not used.
TEST(PropertiesSatin, ChartDragGrabsMovesAndLetsGo) {
  const double x4 = chart_x(area, 4.0);
  const double y4 = chart_y(area, 0.42);
  // In these cases pressed is true only on the frame that starts a press, while down stays true
  // for as long as the button is held.
  struct Frame {
    std::optional<geom::Pt> at;
    bool pressed, down;
  };
  struct Case {
    const char* what;
    std::vector<SpacingRow> table;
    std::optional<std::size_t> before;
    Frame frame;
    std::optional<std::size_t> after;
    // True only if a stored spacing differs afterwards. A pointer far below the chart still gives
    // false when the row is already at 0.1.
    bool changed;
    std::vector<double> spacings;
  };
  const std::vector<SpacingRow> standard{{1.0, 0.30}, {2.0, 0.36}, {4.0, 0.42}, {7.0, 0.50}};
  const Case cases[] = {
      {"press on a point grabs it", standard, std::nullopt, {geom::Pt{x4, y4}, true, true}, 2, false,
       {0.30, 0.36, 0.42, 0.50}},
      {"press 7.9 points away grabs it", standard, std::nullopt, {geom::Pt{x4 + 7.9, y4}, true, true}, 2, false,
       {0.30, 0.36, 0.42, 0.50}},
      {"press 8 points away does not", standard, std::nullopt, {geom::Pt{x4, y4 + 8.0}, true, true}, std::nullopt,
       false, {0.30, 0.36, 0.42, 0.50}},
      {"two points on one spot: the later row", {{4.0, 0.42}, {4.0, 0.42}}, std::nullopt,
       {geom::Pt{x4, y4}, true, true}, 1, false, {0.42, 0.42}},
      {"held far below the chart", standard, 2, {geom::Pt{x4, 5000}, false, true}, 2, true,
       {0.30, 0.36, 0.1, 0.50}},
      {"held far above the chart", standard, 2, {geom::Pt{x4, -5000}, false, true}, 2, true,
       {0.30, 0.36, 3.0, 0.50}},
      {"held at a point's own height", standard, 1, {geom::Pt{0, chart_y(area, 0.36)}, false, true}, 1, false,
       {0.30, 0.36, 0.42, 0.50}},
      {"released: forgotten", standard, 2, {geom::Pt{x4, 5000}, false, false}, std::nullopt, false,
       {0.30, 0.36, 0.42, 0.50}},
      {"pointer unknown: kept, unchanged", standard, 2, {std::nullopt, false, true}, 2, false,
       {0.30, 0.36, 0.42, 0.50}},
      {"a row the table no longer has", {{1.0, 0.30}, {2.0, 0.36}}, 3, {geom::Pt{x4, 5000}, false, true},
       std::nullopt, false, {0.30, 0.36}},
      {"already at the clamp: no change", {{1.0, 0.30}, {4.0, 0.1}}, 1, {geom::Pt{x4, 5000}, false, true}, 1,
       false, {0.30, 0.1}},
      {"an empty table", {}, std::nullopt, {geom::Pt{x4, y4}, true, true}, std::nullopt, false, {}},
  };
  for (const Case& c : cases) {
    // Built afresh for each row because the drag edits the table in place.
    AutoSpacing s;
    s.table = c.table;
    ChartPointer pointer{c.frame.at, c.frame.pressed, c.frame.down};
    const ChartDrag d = chart_drag(pointer, c.before, area, s);
    EXPECT_EQ(d.dragged, c.after) << c.what;
    std::vector<double> spacings;
    for (const SpacingRow& r : s.table) spacings.push_back(r.spacing);
    // The loop below indexes both lists by one counter, so unequal sizes must stop the test first.
    ASSERT_EQ(spacings.size(), c.spacings.size()) << c.what;
    for (std::size_t i = 0; i < spacings.size(); ++i) EXPECT_NEAR(spacings[i], c.spacings[i], 1e-12) << c.what;
    EXPECT_EQ(d.changed, c.changed) << c.what;
  }
}

TEST(PropertiesSatin, ChartDragCountsTheOffset) {
  // The table is left as constructed, and the test relies on its row 2 being 4 mm wide with a
  // spacing of 0.42.
  AutoSpacing s;
  s.offset = 0.1;
  // The 4 mm point is drawn at 0.52 mm; a press there grabs it without changing it.
  const geom::Pt on{chart_x(area, 4.0), chart_y(area, 0.52)};
  ChartDrag d = chart_drag({on, true, true}, std::nullopt, area, s);
  EXPECT_EQ(d.dragged, std::optional<std::size_t>(2));
  EXPECT_FALSE(d.changed);
  // The row returned by the press is passed back in, as the drag is told what is held on each
  // call. The pointer at 0.6 stores 0.6 - 0.1 = 0.5, so the drawn point, offset included, follows
  // the pointer.
  d = chart_drag({geom::Pt{on.x, chart_y(area, 0.6)}, false, true}, d.dragged, area, s);
  EXPECT_TRUE(d.changed);
  EXPECT_NEAR(s.table[2].spacing, 0.5, 1e-12);
}

}  // namespace
}  // namespace properties
}  // namespace tavelo::app
