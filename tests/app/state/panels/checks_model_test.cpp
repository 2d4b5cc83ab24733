// The Checks page's figures and lines, the warnings' order and looks, and the steps
// behind "Show" and "Fix", on plans made by hand and on the state's own re-plan.
#include "app/state/panels/checks_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/state_support.hpp"
#include "diagnostics/diagnostics.hpp"

namespace tavelo::app {
namespace {

using diagnostics::Severity;
using diagnostics::Warning;
using pattern::Cmd;
using pattern::Pattern;
using pattern::Stitch;

// Only the stitches are set. The other fields keep their defaults, so a test that needs colours
// adds them to the result itself.
Pattern plan_of(std::vector<Stitch> stitches) {
  Pattern p;
  p.stitches = std::move(stitches);
  return p;
}

// Stitches at each point (0.1 mm), then the end.
Pattern stitched(const std::vector<std::pair<std::int32_t, std::int32_t>>& points) {
  std::vector<Stitch> out;
  for (const auto& [x, y] : points) out.push_back({x, y, Cmd::Stitch});
  // The End repeats the last point, so it adds nothing to the size. An empty list gets no End,
  // because back() on an empty vector is undefined.
  if (!points.empty()) out.push_back({points.back().first, points.back().second, Cmd::End});
  return plan_of(std::move(out));
}

// Sizes are in millimetres, while stitch points are in tenths of one. The name here does not reach
// the rows, since figure_rows is given its own.
design::Hoop hoop(double w, double h, design::HoopShape shape = design::HoopShape::Rect) {
  return {"Test hoop", w, h, shape};
}

std::string row(const std::array<FigureRow, 8>& rows, std::string_view caption) {
  for (const FigureRow& r : rows)
    if (r.caption == caption) return r.value;
  // A missing caption comes back as text that no expected value equals, so the failed comparison
  // names the absent row.
  return "(no row " + std::string(caption) + ")";
}

TEST(ChecksFigures, AnEmptyPlanCountsNothingAndFitsAnyHoop) {
  // No stitches means a size of zero, which fits even a round hoop 1 mm across. The null density
  // map must read as 0.0 holes, not stop the call.
  const PlanFigures f = plan_figures(Pattern{}, hoop(1.0, 1.0, design::HoopShape::Round), {0, 0}, nullptr);
  const auto rows = figure_rows(f, "Tiny", production::Units::Millimetres);
  const std::vector<std::pair<std::string_view, std::string>> want = {
      {"Stitches", "0"},
      {"Colour blocks", "0"},
      {"Stops", "0"},
      {"Trims", "0"},
      {"Jumps", "0 (0.0 mm travelled)"},
      {"Size", "0.0 mm \u00d7 0.0 mm"},
      {"Hoop", "Tiny (fits)"},
      {"Densest spot", "0.0 holes per mm\u00b2 (limit 11)"},
  };
  // This must stop the test on a mismatch, because the loop below indexes both lists by the same
  // count.
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(rows[i].caption, want[i].first);
    EXPECT_EQ(rows[i].value, want[i].second) << want[i].first;
  }
}

TEST(ChecksFigures, CountsEachCommandAndWritesLengthsInTheDisplayUnits) {
  // A jump 12.7 mm out from the hoop centre, stitches over 25.4 x 50.8 mm, a trim, a stop
  // and a colour change between two blocks.
  Pattern p = plan_of({{127, 0, Cmd::Jump},
                       {0, 0, Cmd::Stitch},
                       {254, 508, Cmd::Stitch},
                       {254, 508, Cmd::Trim},
                       {254, 508, Cmd::Stop},
                       {254, 508, Cmd::ColorChange},
                       {254, 508, Cmd::Stitch},
                       {254, 508, Cmd::End}});
  p.colours = {{{0, 0, 0}, "Black"}, {{255, 0, 0}, "Red"}};
  // The centre is in millimetres: half of the 25.4 x 50.8 mm box that the stitches cover from the
  // origin.
  const PlanFigures f = plan_figures(p, hoop(100, 100), {12.7, 25.4}, nullptr);
  // Only the Stitch commands count. The Jump, Trim, Stop, ColorChange and End are left out, and
  // one colour change makes two blocks.
  EXPECT_EQ(f.stitches, 3u);
  EXPECT_EQ(f.colour_blocks, 2u);
  EXPECT_EQ(f.stops, 1u);
  EXPECT_EQ(f.trims, 1u);
  EXPECT_EQ(f.jumps, 1u);

  struct Case {
    production::Units units;
    std::string jumps, size;
  };
  // The same figures serve both units, as conversion happens only in figure_rows: 12.7 mm / 25.4
  // is 0.50 in, and 50.8 mm is 2.00 in.
  const Case cases[] = {
      {production::Units::Millimetres, "1 (12.7 mm travelled)", "25.4 mm \u00d7 50.8 mm"},
      {production::Units::Inches, "1 (0.50 in travelled)", "1.00 in \u00d7 2.00 in"},
  };
  for (const Case& c : cases) {
    const auto rows = figure_rows(f, "Test hoop", c.units);
    EXPECT_EQ(row(rows, "Jumps"), c.jumps);
    EXPECT_EQ(row(rows, "Size"), c.size);
    // Stitches reach 50.8 mm down from the hoop's centre: partly outside as they lie.
    EXPECT_EQ(row(rows, "Hoop"), "Test hoop (outside)");
  }
}

TEST(ChecksFigures, CountsAboveAThousandAreGrouped) {
  std::vector<std::pair<std::int32_t, std::int32_t>> points;
  // The points run 100 to a row. The End that stitched adds is not a stitch, so the count stays
  // 1,234.
  for (int i = 0; i < 1234; ++i) points.emplace_back(i % 100, i / 100);
  const PlanFigures f = plan_figures(stitched(points), hoop(100, 100), {5, 1.2}, nullptr);
  EXPECT_EQ(row(figure_rows(f, "H", production::Units::Millimetres), "Stitches"), "1,234");
}

TEST(ChecksFigures, TheHoopIsJudgedWithTheDesignCentredInIt) {
  using design::HoopShape;
  constexpr auto inside = diagnostics::HoopFit::Inside;
  constexpr auto off_centre = diagnostics::HoopFit::OffCentre;
  constexpr auto too_big = diagnostics::HoopFit::TooBig;
  struct Case {
    const char* what;
    design::Hoop hoop;
    std::vector<std::pair<std::int32_t, std::int32_t>> points;  // 0.1 mm
    // In millimetres, unlike the points, and handed to plan_figures as given: points from 1000 to
    // 1500 have their middle at 125.
    geom::Pt centre;
    diagnostics::HoopFit fit;
  };
  // Touching the edge still fits: 100.0 mm in 100.0 mm is inside, but 0.01 mm over is not. In
  // round hoops the stitches are judged, not their box: (40, 40) mm lies 56.6 mm out, past the 50
  // mm radius, while points at the ends of the axes pass. For the 120 x 80 oval, (50/60)² +
  // (30/40)² is about 1.26, and above 1 is outside.
  const std::vector<Case> cases = {
      {"100.0 mm in 100.0 mm", hoop(100.0, 60.0), {{-500, 0}, {500, 0}}, {0, 0}, inside},
      {"100.0 mm in 99.99 mm: 0.01 mm too wide", hoop(99.99, 60.0), {{-500, 0}, {500, 0}}, {0, 0}, too_big},
      {"100.1 mm in 100.0 mm", hoop(100.0, 60.0), {{-500, 0}, {501, 0}}, {0.05, 0}, too_big},
      // Outside as it lies: the figure says so, as the hoop check does.
      {"off the middle but fits once centred", hoop(100.0, 60.0), {{1000, 0}, {1500, 100}}, {125, 5}, off_centre},
      {"too high", hoop(100.0, 60.0), {{0, -301}, {0, 301}}, {0, 0}, too_big},
      // A round hoop is an ellipse: a box that fits its bounds may still stick out.
      {"round: a corner of the box outside the circle", hoop(100, 100, HoopShape::Round), {{-400, -400}, {400, 400}},
       {0, 0}, too_big},
      {"round: across the full diameter", hoop(100, 100, HoopShape::Round), {{-500, 0}, {500, 0}, {0, 500}}, {0, 0},
       inside},
      {"oval: the ends of both axes", hoop(120, 80, HoopShape::Round), {{-600, 0}, {600, 0}, {0, -400}, {0, 400}},
       {0, 0}, inside},
      {"oval: between the axes", hoop(120, 80, HoopShape::Round), {{500, 300}}, {0, 0}, too_big},
  };
  for (const Case& c : cases) {
    const PlanFigures f = plan_figures(stitched(c.points), c.hoop, c.centre, nullptr);
    EXPECT_EQ(f.hoop, c.fit) << c.what;
    // Each of the three fits has its own word, so the row can tell a design that only needs moving
    // from one that needs a larger hoop.
    const char* word = c.fit == inside ? "H (fits)" : c.fit == off_centre ? "H (outside)" : "H (too small)";
    EXPECT_EQ(row(figure_rows(f, "H", production::Units::Millimetres), "Hoop"), word) << c.what;
  }
}

TEST(ChecksFigures, TheDensestSpotIsTheFullestCellPerSquareMillimetre) {
  stitch::plan::DensityMap map;
  map.cell = 2.0;
  map.cols = 2;
  map.rows = 2;
  // Counts are per cell, and a 2 mm cell covers 4 mm², so the fullest one gives 46 / 4 = 11.5.
  map.counts = {0, 8, 46, 3};
  EXPECT_DOUBLE_EQ(densest(map), 11.5);
  // The plan is empty here, so the density can only have come from the map passed in. A value over
  // the limit is still printed as it is.
  const PlanFigures f = plan_figures(Pattern{}, hoop(10, 10), {0, 0}, &map);
  EXPECT_EQ(row(figure_rows(f, "H", production::Units::Millimetres), "Densest spot"),
            "11.5 holes per mm\u00b2 (limit 11)");

  map.counts = {0, 0, 0, 0};
  EXPECT_DOUBLE_EQ(densest(map), 0.0);
  // A map made from a plan: 12 stitches in one 2 mm cell are 3 per mm².
  std::vector<std::pair<std::int32_t, std::int32_t>> points(12, {5, 5});
  // A far point in another cell. It also draws the End marker there, so the crowded cell holds
  // just its twelve stitches: 12 / 4 = 3.
  points.emplace_back(100, 100);
  EXPECT_DOUBLE_EQ(densest(stitch::plan::DensityMap::make(stitched(points), 2.0)), 3.0);
}

// The object, point and fix stay unset, so a warning made here can be neither shown nor fixed
// until the test fills them in.
Warning warning(Severity severity, std::string message) {
  Warning w;
  w.severity = severity;
  w.message = std::move(message);
  return w;
}

TEST(ChecksWarnings, MostSevereFirstEqualsInTheirOwnOrder) {
  struct Case {
    std::vector<Severity> severities;
    std::vector<std::size_t> order;
    bool ready;
  };
  // The order holds indices into the list, which itself is not rearranged. In the second case the
  // Error at 1 leads, the Warns at 0 and 2 keep their order, and the Info at 3 is last. Notes
  // alone leave a design ready to sew; one Warn or Error does not.
  const std::vector<Case> cases = {
      {{}, {}, true},
      {{Severity::Warn, Severity::Error, Severity::Warn, Severity::Info}, {1, 0, 2, 3}, false},
      {{Severity::Info, Severity::Info}, {0, 1}, true},
      {{Severity::Info, Severity::Warn}, {1, 0}, false},
      {{Severity::Error, Severity::Info, Severity::Error}, {0, 2, 1}, false},
  };
  for (const Case& c : cases) {
    std::vector<Warning> list;
    for (const Severity s : c.severities) list.push_back(warning(s, std::to_string(list.size())));
    EXPECT_EQ(severity_order(list), c.order);
    EXPECT_EQ(ready_to_sew(list), c.ready);
  }
}

TEST(ChecksWarnings, EachSeverityHasItsIconAndColour) {
  // The icon's name comes first, then the colour's. The outer parentheses keep the comma inside
  // the braces from splitting the macro's arguments.
  EXPECT_EQ(severity_look(Severity::Info), (SeverityLook{"info", "text_dim"}));
  EXPECT_EQ(severity_look(Severity::Warn), (SeverityLook{"warning", "warning"}));
  EXPECT_EQ(severity_look(Severity::Error), (SeverityLook{"error", "error"}));
}

// GoogleTest builds a new fixture for each test, so changes to app do not carry over between
// tests. They do carry over between the cases of a loop within one test.
struct ChecksState : ::testing::Test, state_test::StateTest {};

TEST_F(ChecksState, ShowSelectsTheObjectAndCentresThePoint) {
  const ObjectId a = add(state_test::square(0, 0, 10));
  const ObjectId b = add(state_test::square(20, 0, 10));
  const zorl::canvas::Box screen{{100, 50}, {900, 650}};
  struct Case {
    const char* what;
    double zoom;
    bool flip;
    double max_zoom;
    double zoom_after;
  };
  // Showing a point zooms in to at least 8 and does not zoom out: 3 becomes 8 and 12 stays. The
  // camera's own maximum wins over that, so a limit of 6 gives 6.
  const std::vector<Case> cases = {
      {"zoomed out", 3.0, false, 120.0, 8.0},
      {"zoomed in already", 12.0, false, 120.0, 12.0},
      {"y up", 3.0, true, 120.0, 8.0},
      {"the camera cannot zoom so far", 3.0, false, 6.0, 6.0},
  };
  for (const Case& c : cases) {
    Doc& d = app.front;
    d.camera = zorl::canvas::Camera2d::make(c.zoom, {4.0, -2.0}, 0.3, c.max_zoom, c.flip);
    // A pan left from earlier would push the point off the middle, so the camera starts with one
    // to prove it is dealt with.
    d.camera.pan = {31, -17};
    d.selection = {a};
    Warning w = warning(Severity::Warn, "here");
    w.at = geom::Pt{15.0, 7.5};
    show_warning(d, w);
    EXPECT_DOUBLE_EQ(d.camera.zoom, c.zoom_after) << c.what;
    // The screen box does not start at zero, so its middle is ((100 + 900) / 2, (50 + 650) / 2) =
    // (500, 350).
    const zorl::canvas::Point on = d.camera.world_to_screen(screen, 15.0, 7.5);
    EXPECT_NEAR(on.x, 500.0, 1e-9) << c.what;
    EXPECT_NEAR(on.y, 350.0, 1e-9) << c.what;
    EXPECT_EQ(d.selection, std::vector<ObjectId>{a}) << "a point alone leaves the selection: " << c.what;
  }

  // An object alone: selected by itself, the camera where it was.
  app.front.camera = zorl::canvas::Camera2d::make(3.0, {0, 0}, 0.3, 120.0);
  app.front.camera.pan = {5, 6};
  // Both objects start selected, so ending with b alone shows that the selection is replaced and
  // not added to.
  app.front.selection = {a, b};
  Warning w = warning(Severity::Error, "this one");
  w.object = b;
  show_warning(app.front, w);
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{b});
  EXPECT_DOUBLE_EQ(app.front.camera.zoom, 3.0);
  EXPECT_EQ(app.front.camera.pan, (zorl::canvas::Point{5, 6}));
  EXPECT_TRUE(can_show(w));
  // Without a point or an object there is nothing to go to.
  EXPECT_FALSE(can_show(warning(Severity::Info, "nowhere")));
}

TEST_F(ChecksState, ADesign100MillimetresWideFitsAHoopAsWideAndOneAStitchStepWiderDoesNot) {
  // Through the real plan: the hoop row judges the planned stitches as the hoop check does.
  // Needle points land on 0.1 mm steps, so a line 100.01 mm long sews 100.0 mm and fits;
  // one 100.1 mm long does not, even centred.
  struct Case {
    double right;  // the line's right end, mm; it starts at -50
    design::HoopShape shape;
    bool fits;
  };
  const std::vector<Case> cases = {
      {50.0, design::HoopShape::Rect, true},
      {50.01, design::HoopShape::Rect, true},
      {50.1, design::HoopShape::Rect, false},
      {50.0, design::HoopShape::Round, true},
      {50.1, design::HoopShape::Round, false},
  };
  for (const Case& c : cases) {
    // The cases share one document, so the last case's line must go before the next is measured.
    app.front.design.objects.clear();
    app.front.design.hoop = {"Test 100", 100.0, 100.0, c.shape};
    app.front.design.add(design::Path{{design::Node::corner({-50.0, 0.0}), design::Node::corner({c.right, 0.0})}, false},
                         design::params::Style::Run, ThreadIndex{0});
    // The change is marked before the rebuild, so that the figures below are of this case's line
    // and hoop.
    app.mark_changed();
    app.rebuild();
    const PlanFigures f = plan_figures(app.front);
    EXPECT_EQ(f.hoop == diagnostics::HoopFit::Inside, c.fits) << c.right << " wide " << f.width_mm;
    // Row 6 is the Hoop row, counting from zero in the order the empty plan's test fixes.
    EXPECT_EQ(figure_rows(f, app.front.design.hoop.name, production::Units::Millimetres)[6].value,
              c.fits ? "Test 100 (fits)" : "Test 100 (too small)");
  }
}

// The hoop figure and the hoop check read one measure: a design lying partly outside the
// hoop that would fit once centred is not said to fit while the check says it is outside.
TEST_F(ChecksState, TheHoopFigureAndTheHoopCheckAgree) {
  struct Case {
    const char* what;
    double left;  // the line's ends, mm
    double right;
    const char* figure;
    const char* check;  // the start of the hoop warning, or empty for none
  };
  // The hoop reaches 50 mm each way. The line from 20 to 80 is only 60 mm long but ends 30 mm past
  // the edge, so it is outside yet not too big; the one from -60 to 60 is 120 mm and cannot fit.
  const std::vector<Case> cases = {
      {"inside", -40.0, 40.0, "Test 100 (fits)", ""},
      {"off to the right", 20.0, 80.0, "Test 100 (outside)", "Part of the design is outside the Test 100 hoop."},
      {"too wide", -60.0, 60.0, "Test 100 (too small)", "The design is"},
  };
  for (const Case& c : cases) {
    app.front.design.objects.clear();
    app.front.design.hoop = {"Test 100", 100.0, 100.0, design::HoopShape::Rect};
    app.front.design.add(design::Path{{design::Node::corner({c.left, 0.0}), design::Node::corner({c.right, 0.0})}, false},
                         design::params::Style::Run, ThreadIndex{0});
    app.mark_changed();
    app.rebuild();
    EXPECT_EQ(figure_rows(plan_figures(app.front), app.front.design.hoop.name, production::Units::Millimetres)[6].value,
              c.figure)
        << c.what;
    std::string said;
    for (const Warning& w : app.front.warnings) {
      // Warnings of other categories may be in the list too and are passed over.
      if (w.category == diagnostics::Category::Hoop) said = w.message;
    }
    // Every text starts with an empty string, so the second half is what demands silence when no
    // warning is expected.
    EXPECT_TRUE(std::string_view(said).starts_with(c.check) && (said.empty() == (*c.check == 0))) << c.what << ": " << said;
  }
}

TEST_F(ChecksState, FixAppliesTheRepairMarksTheDocumentAndSaysSo) {
  const ObjectId a = add(state_test::square(0, 0, 10));
  app.front.design.get(a)->params.spacing = 0.3;
  Warning fixable = warning(Severity::Warn, "too dense");
  fixable.fix = diagnostics::Fix{diagnostics::FixKind::Spacing, a, 0.55};
  app.front.warnings = {warning(Severity::Info, "a note"), fixable};
  // Setting up the object must not count as a change, so that flags found set below come from
  // apply_checks.
  clear_marks();

  struct Case {
    const char* what;
    ChecksAsks asks;
    bool fixed;
  };
  // The second field is an index into the warnings. The case that repairs must stay last, because
  // flags and toasts build up from case to case and the others expect none.
  const std::vector<Case> cases = {
      {"nothing asked", {}, false},
      {"a warning without a fix", {std::nullopt, 0}, false},
      {"past the end of the list", {std::nullopt, 5}, false},
      {"the fixable one", {std::nullopt, 1}, true},
  };
  for (const Case& c : cases) {
    apply_checks(app, c.asks);
    EXPECT_EQ(app.front.history.changed && app.front.edited && app.front.replan, c.fixed) << c.what;
    EXPECT_EQ(app.toasts.size(), c.fixed ? 1u : 0u) << c.what;
  }
  // The spacing began at 0.3, so 0.55 can only be the value carried by the fix.
  EXPECT_DOUBLE_EQ(app.front.design.get(a)->params.spacing, 0.55);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(app.toasts[0].text, "Fixed");
  EXPECT_FALSE(app.toasts[0].error);
}

TEST_F(ChecksState, TheDensityMapIsBuiltOnceUntilTheNextReplan) {
  add(state_test::square(0, 0, 10));
  app.rebuild();
  // A rebuild does not make the map itself; it exists only once ensure_density is called.
  ASSERT_FALSE(app.front.density);
  ensure_density(app.front);
  ASSERT_TRUE(app.front.density);
  EXPECT_DOUBLE_EQ(app.front.density->cell, density_cell);
  // Zeroed counts act as a marker: a second build from the same square would bring back counts
  // above zero.
  app.front.density->counts.assign(app.front.density->counts.size(), 0);
  ensure_density(app.front);
  EXPECT_DOUBLE_EQ(densest(*app.front.density), 0.0) << "kept, not built again";
  // The figures read the map kept in the document, so the marker shows here too.
  EXPECT_EQ(plan_figures(app.front).densest, 0.0);

  app.mark_changed();
  app.rebuild();
  // A new plan drops the old map, which would otherwise describe stitches that are gone. The next
  // ensure_density builds it afresh, and the marker's zeros disappear.
  EXPECT_FALSE(app.front.density);
  ensure_density(app.front);
  EXPECT_GT(plan_figures(app.front).densest, 0.0);
  EXPECT_GT(plan_figures(app.front).stitches, 0u);
}

}  // namespace
}  // namespace tavelo::app
