// The options bar through the frame driver, on the window's state: what each tool shows
// with a selection and without, fields typed once reaching the selected objects and only
// in what changed, the thread swatches, the Satin tool's drawing methods, the star's
// curved sides, the click-to-stitch switches, and frames that change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "../properties/panel_support.hpp"
#include "app/canvas/paint.hpp"
#include "app/panels/panels.hpp"
#include "app/state/art_support.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/properties/bar_values.hpp"
#include "app/state/auto/auto_state.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "design/design.hpp"

namespace props_panel_test {
namespace options_bar_test {
namespace {

using design::Node;
using design::params::Params;
using design::params::Style;
using design::paths::ShapeKind;
using design::paths::ShapeSpec;

// The bar drawn across the top of the window, as wide as the window's options panel.
class Bar : public Panel {
 public:
  Bar() {
    column_width = 1400.0f;
    // The drawer holds `this` and writes `height` on each frame, so a Bar has to stay where it was
    // built.
    drawer = [this](gui::Region& ui, App& app) {
      gui::Rect r = ui.available();
      // The strip offers 120 units of height. What is measured below is the part the bar really
      // used, not this limit.
      r.max.y = r.min.y + 120.0f;
      auto inner = ui.child_at(r, gui::Layout::down(), "options");
      panels::options_bar(*inner, app);
      height = inner->used_rect().height();
    };
    // The swatch test counts on exactly three threads and picks the third.
    app().front.design.threads.resize(3);
    // Draws the bar before a test touches it, so the accessibility tree the helpers read is
    // already filled.
    frames(2);
  }
  // Follows the pointer from get() unchecked, so the id must belong to an object of the front
  // design.
  design::EmbObject& object(ObjectId id) { return *app().front.design.get(id); }
  float height = 0.0f;  // how high the bar stood in the last frame
  ObjectId add(design::Shape shape, Style style) {
    return app().front.design.add(std::move(shape), style, ThreadIndex{0});
  }
  // A node of this label and role with a place on the screen.
  const gui::AccessNode* field(std::string_view label, gui::Role role = gui::Role::SpinButton) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.role == role && n.bounds) return &n;
    }
    return nullptr;
  }
  // Types `text` into the field named `label` and lets the bar take it.
  void type_into(std::string_view label, std::string_view text) {
    const gui::AccessNode* f = field(label);
    // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
    ASSERT_NE(f, nullptr) << label;
    // Focus is asked for by node id and given two frames to settle before the text is sent, so
    // that the typed characters reach this field.
    driver.ctx().request_focus(f->id);
    frames(2);
    driver.text(std::string(text));
    frames(2);
  }
  // The labels drawn this frame that have a place on the screen, in drawing order.
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.bounds && !n.label.empty()) out.push_back(n.label);
    }
    return out;
  }
  // Needs the whole label to match: "Edit" would not find "Edit points". The role plays no part,
  // so headings, buttons and fields count alike.
  bool has(std::string_view label) {
    const auto all = shown();
    return std::ranges::find(all, label) != all.end();
  }
};

design::Path run_line(double y) { return design::Path{{Node::corner({0, y}), Node::corner({30, y})}, false}; }
// A square with sides of 10, its left edge at x and its first corner on y = 0.
design::Area square(double x) {
  return design::Area{{{Node::corner({x, 0}), Node::corner({x + 10, 0}), Node::corner({x + 10, 10}),
                        Node::corner({x, 10})}}};
}

TEST(OptionsBar, TheSelectToolWithNothingSelectedShowsItsTitleAndHintAlone) {
  Bar bar;
  bar.app().tool = Tool::Select;
  bar.frames(2);
  // Compares the complete list, so one extra label with a place on the screen, or the two in the
  // other order, fails the test.
  EXPECT_EQ(bar.shown(), (std::vector<std::string>{"Select", std::string(bar::select_hint)}));
}

TEST(OptionsBar, EachToolShowsItsTitleAndSections) {
  // Expected in addition to a case's own labels for Run, Satin and Fill, the three tools counted
  // as drawing below.
  const std::vector<std::string> drawing_common{"Points", "Corner", "Curve", "Snap to", "Thread"};
  const struct Case {
    const char* what;
    Tool tool;
    bool select;  // a selected object the tool reaches (a run for Run, a satin for Satin, ...)
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"Select with a selection", Tool::Select, true, {"Select", "Snap to"}, {std::string(bar::select_hint), "Thread"}},
      {"Points", Tool::Points, false, {"Edit points", "Snap to"}, {"Thread", "Corner"}},
      {"Stitches", Tool::Stitches, false, {"Edit stitches"}, {"Thread", "Snap to"}},
      {"Run", Tool::Run, false, {"Run stitch", "Run", "Bean", "Zigzag", "Length", "Passes"}, {"Strands", "Width"}},
      {"Run with a run", Tool::Run, true, {"Run stitch", "Editing Line 1", "Length"}, {}},
      {"Satin", Tool::Satin, false,
       {"Satin column", "Centre line", "Two edges", "Outline", "Width", "Spacing", "Pull compensation"}, {"Length"}},
      {"Width", Tool::Width, false, {"Satin width"}, {"Thread", "Snap to"}},
      {"Fill", Tool::Fill, false, {"Fill area", "Fill style", "Spacing", "Stitch direction"}, {"Width"}},
      {"Fill with a fill", Tool::Fill, true, {"Editing Shape 1"}, {}},
      {"Shape", Tool::Shape, false,
       {"Shapes", "Rectangle", "Ellipse", "Polygon", "Star", "Star points", "Inner corners", "Curved sides", "Fill",
        "Outline", "Fill style", "Snap to", "Thread"},
       {"Corner", "Sides", std::string(bar::new_shapes_only)}},
      {"Text", Tool::Text, false, {"Lettering", std::string(bar::text_hint), "Thread"}, {"Snap to", "Points"}},
      {"Angle", Tool::Angle, false, {"Stitch direction"}, {"Thread", "Snap to"}},
      {"Measure", Tool::Measure, false, {"Measure", std::string(bar::measure_hint)}, {"Clear", "Thread"}},
      {"Pan", Tool::Pan, false, {"Hand"}, {"Thread", "Snap to", std::string(bar::select_hint)}},
  };
  for (const Case& c : cases) {
    // A new Bar for each case, so no selection, name or tool is left from the one before.
    Bar bar;
    App& app = bar.app();
    if (c.select) {
      // The Fill case needs an area to edit. The other cases with a selection make do with a run
      // line.
      const bool area = c.tool == Tool::Fill;
      const ObjectId id = area ? bar.add(square(0), Style::Tatami) : bar.add(run_line(0), Style::Run);
      bar.object(id).name = area ? "Shape 1" : "Line 1";
      app.front.selection = {id};
    }
    set_tool(app, c.tool);
    bar.frames(3);
    const bool drawing = c.tool == Tool::Run || c.tool == Tool::Satin || c.tool == Tool::Fill;
    for (const std::string& want : c.present) EXPECT_TRUE(bar.has(want)) << c.what << ": " << want;
    if (drawing) {
      for (const std::string& want : drawing_common) EXPECT_TRUE(bar.has(want)) << c.what << ": " << want;
    }
    for (const std::string& not_want : c.absent) EXPECT_FALSE(bar.has(not_want)) << c.what << ": " << not_want;
    // The editing chip only with a target.
    const auto all = bar.shown();
    // The space after "Editing" belongs to the chip's text. Titles such as "Edit points" and "Edit
    // stitches" don't match.
    const bool chip = std::ranges::any_of(all, [](const std::string& s) { return s.starts_with("Editing "); });
    // Checked for each case in both directions. Run with a selected run must show the chip; Select
    // with the same kind of selection must not, and neither may a tool with nothing selected.
    EXPECT_EQ(chip, c.select && c.tool != Tool::Select) << c.what;
  }
}

TEST(OptionsBar, TheRunToolFollowsItsLineStyle) {
  const struct {
    Style style;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    const char* lit;  // the segment shown chosen; none for a Satin taken over from an outline shape
  } cases[] = {
      {Style::Run, {"Length", "Passes"}, {"Strands", "Width", "Spacing"}, "Run"},
      {Style::Bean, {"Length", "Strands"}, {"Passes", "Width", "Spacing"}, "Bean"},
      {Style::Zigzag, {"Length", "Width", "Spacing"}, {"Passes", "Strands"}, "Zigzag"},
      {Style::Satin, {"Length", "Width", "Spacing"}, {"Passes", "Strands"}, nullptr},
  };
  for (const auto& c : cases) {
    Bar bar;
    App& app = bar.app();
    set_tool(app, Tool::Run);
    app.line_style = c.style;
    bar.frames(2);
    // Looks for spin buttons only, so a segment or caption with the same word can't stand in for
    // the field.
    for (const std::string& want : c.present) EXPECT_NE(bar.field(want), nullptr) << want;
    for (const std::string& not_want : c.absent) EXPECT_EQ(bar.field(not_want), nullptr) << not_want;
    for (const char* segment : {"Run", "Bean", "Zigzag"}) {
      const gui::AccessNode* n = bar.node(segment);
      ASSERT_NE(n, nullptr) << segment;
      // `lit` is tested for null first, because a string_view must not be built from a null
      // pointer. In the Satin case the expected value is therefore false for each of the three
      // segments.
      EXPECT_EQ(n->selected.value_or(false), c.lit != nullptr && std::string_view(segment) == c.lit) << segment;
    }
  }
}

TEST(OptionsBar, WhileAGuideIsDrawnTheBarSaysSoAndReachesNoObject) {
  Bar bar;
  App& app = bar.app();
  const ObjectId fill = bar.add(square(0), Style::Tatami);
  // The fill is selected and the Satin tool is on, so the bar has a selection and a tool title it
  // could show. The guide has to win over both.
  app.front.selection = {fill};
  set_tool(app, Tool::Satin);
  // Names the fill the guide is for. With it set, the title changes from "Satin column" to "Fill
  // guide", and the drawing methods and the thread row go.
  app.front.guide_for = fill;
  bar.frames(3);
  EXPECT_TRUE(bar.has("Fill guide"));
  EXPECT_FALSE(bar.has("Satin column"));
  EXPECT_FALSE(bar.has("Centre line"));
  EXPECT_FALSE(bar.has("Thread"));
}

TEST(OptionsBar, LengthTypedIntoTheBarChangesTheRunsStitchLengthAlone) {
  Bar bar;
  App& app = bar.app();
  const ObjectId run = bar.add(run_line(0), Style::Run);
  bar.object(run).name = "Outline 3";
  // A second run, left unselected, shows that the typed value stays with the selection.
  const ObjectId other = bar.add(run_line(10), Style::Run);
  app.front.selection = {run};
  set_tool(app, Tool::Run);
  bar.frames(3);
  EXPECT_TRUE(bar.has("Editing Outline 3"));
  // Clears what adding, selecting and the first frames may have marked, so marked() below speaks
  // for the typing alone.
  bar.clear_marks();
  const Params before = bar.object(run).params;
  const Params untouched = bar.object(other).params;
  bar.type_into("Length", "3.2");
  // The expected values are the old ones with one member changed. Comparing the whole struct then
  // catches a change to any other member as well.
  Params want = before;
  want.stitch_len = 3.2;
  EXPECT_EQ(bar.object(run).params, want);
  EXPECT_EQ(bar.object(other).params, untouched);
  EXPECT_TRUE(bar.marked());
  // The typed length is also kept as the value for new objects, besides going to the selected run.
  EXPECT_EQ(app.new_params.stitch_len, 3.2);
  // Looked up afresh after the typing. The field must show the new length, not only have passed it
  // on.
  const gui::AccessNode* f = bar.field("Length");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->numeric_value, 3.2);
}

TEST(OptionsBar, SpacingTypedForThreeSatinsKeepsTheirWidths) {
  Bar bar;
  App& app = bar.app();
  std::vector<ObjectId> ids;
  // Three widths but one shared spacing of 0.4. If the bar wrote its whole set of values to each
  // object, the widths would come out equal and the test would fail.
  for (const double width : {3.0, 4.0, 5.0}) {
    const ObjectId id = bar.add(run_line(width * 10), Style::Satin);
    bar.object(id).params.width = width;
    bar.object(id).params.spacing = 0.4;
    ids.push_back(id);
  }
  app.front.selection = ids;
  set_tool(app, Tool::Satin);
  bar.frames(3);
  // With several objects selected the chip gives their number instead of a name.
  EXPECT_TRUE(bar.has("3 shapes"));
  bar.type_into("Spacing", "0.3");
  // The widths the satins were given above, in the same order as their ids.
  const double widths[] = {3.0, 4.0, 5.0};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(bar.object(ids[i]).params.width, widths[i]);
    EXPECT_EQ(bar.object(ids[i]).params.spacing, 0.3);
  }
}

TEST(OptionsBar, IdleFramesChangeNothing) {
  const struct {
    const char* what;
    double width;  // the selected satin's own width
    double angle;  // a new-object value
  } cases[] = {
      {"ordinary values", 3.0, 45.0},
      // Outside the Width field's range: shown at 15 mm, never written back by itself.
      {"a width beyond the field's range", 20.0, 45.0},
      {"a NaN in the new-object values", 3.0, std::numeric_limits<double>::quiet_NaN()},
  };
  for (const auto& c : cases) {
    Bar bar;
    App& app = bar.app();
    const ObjectId satin = bar.add(run_line(0), Style::Satin);
    bar.object(satin).params.width = c.width;
    // NaN never equals itself, so a bar that compares plain values to find an edit would see a
    // change in this satin on every frame.
    bar.object(satin).params.stitch_len = std::numeric_limits<double>::quiet_NaN();
    app.front.selection = {satin};
    set_tool(app, Tool::Satin);
    // The third case puts a NaN among the new-object values too, where the selection's own values
    // don't hide it.
    app.new_params.angle = c.angle;
    // One frame to settle first, then the marks are cleared. From here on, whatever gets marked
    // comes from idle drawing.
    bar.frame();
    bar.clear_marks();
    for (int i = 0; i < 10; ++i) bar.frame();
    EXPECT_FALSE(bar.marked()) << c.what;
    EXPECT_FALSE(app.front.history.changed || app.front.edited || app.front.replan) << c.what;
    // In the second case the width must still be 20, although the field can show no more than 15.
    EXPECT_EQ(bar.object(satin).params.width, c.width) << c.what;
    // Needs isnan, as an equality check on a NaN fails even when the value was left alone.
    EXPECT_TRUE(std::isnan(bar.object(satin).params.stitch_len)) << c.what;
  }
}

TEST(OptionsBar, ThreadSwatchesShowAndSetTheNewColour) {
  Bar bar;
  App& app = bar.app();
  set_tool(app, Tool::Fill);
  app.front.new_color = ThreadIndex{1};
  bar.frames(2);
  const auto& threads = app.front.design.threads;
  // An ASSERT, because the click further down reads threads[2] and must not run with fewer.
  ASSERT_EQ(threads.size(), 3u);
  EXPECT_TRUE(bar.has("Thread"));
  for (std::size_t i = 0; i < threads.size(); ++i) {
    const gui::AccessNode* swatch = bar.node(canvas::thread_label(threads[i]));
    ASSERT_NE(swatch, nullptr) << i;
    // Exactly one swatch is lit, the one at index 1 that new_color names. A node that reports no
    // selected state counts as not lit.
    EXPECT_EQ(swatch->selected.value_or(false), i == 1) << i;
  }
  bar.click(canvas::thread_label(threads[2]));
  EXPECT_EQ(app.front.new_color, ThreadIndex{2});
  // With the Select tool there is no thread row.
  set_tool(app, Tool::Select);
  bar.frames(2);
  EXPECT_FALSE(bar.has("Thread"));
}

TEST(OptionsBar, PickingHowTheSatinIsDrawnDiscardsTheLineBeingDrawn) {
  Bar bar;
  App& app = bar.app();
  set_tool(app, Tool::Satin);
  bar.frames(2);
  // One Bar serves all three clicks, so the order matters: "Centre line" comes last and has to
  // turn off the outline flag the click before it set.
  const struct {
    const char* segment;
    bool two_edges;
    bool outline;
  } cases[] = {{"Two edges", true, false}, {"Outline", false, true}, {"Centre line", false, false}};
  for (const auto& c : cases) {
    // Filled again for each case, since the previous click emptied it. Each click therefore has a
    // line, an outline and its cross lines to discard.
    app.front.draft.points = {{0, 0}, {5, 5}};
    // One entry for each of the two points above.
    app.front.draft.curves = {false, false};
    app.front.satin_outline = std::vector<Node>{Node::corner({0, 0}), Node::corner({5, 0}), Node::corner({5, 5})};
    app.front.outline_lines = {{{1, -1}, {1, 6}}};
    bar.click(c.segment);
    EXPECT_EQ(app.satin_two_edges, c.two_edges) << c.segment;
    EXPECT_EQ(app.satin_outline, c.outline) << c.segment;
    EXPECT_TRUE(app.front.draft.empty()) << c.segment;
    EXPECT_FALSE(app.front.satin_outline.has_value()) << c.segment;
    EXPECT_TRUE(app.front.outline_lines.empty()) << c.segment;
  }
}

TEST(OptionsBar, CurvedSidesRaiseAShallowStarToItsFloor) {
  Bar bar;
  App& app = bar.app();
  set_tool(app, Tool::Shape);
  // The inner value 0.05 is a share of one, and the field shows it as a percentage, 5.0.
  app.new_spec = ShapeSpec{ShapeKind::Star, 6, 5, 0.05, false};
  bar.frames(2);
  const gui::AccessNode* inner = bar.field("Inner corners");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->numeric_value, 5.0);
  bar.click("Curved sides");
  EXPECT_TRUE(app.new_spec.curved);
  // Turning on curved sides lifts 0.05 to the floor of about 0.3097. The tolerance accepts what
  // rounds to these four decimals.
  EXPECT_NEAR(app.new_spec.inner, 0.3097, 5e-5);
  // The click drew new frames, so the node is looked up again instead of reusing the old pointer.
  inner = bar.field("Inner corners");
  ASSERT_NE(inner, nullptr);
  // The same floor as a percentage, with the tolerance a hundred times wider to match.
  EXPECT_NEAR(inner->numeric_value.value_or(0.0), 30.97, 5e-3);
}

TEST(OptionsBar, AHandReshapedShapeSaysNewShapesOnly) {
  Bar bar;
  App& app = bar.app();
  set_tool(app, Tool::Shape);
  app.new_spec = ShapeSpec{ShapeKind::Star, 6, 5, 0.4, false};
  add_shape(app, {0, 0}, {20, 20});
  bar.frames(2);
  // Fresh from add_shape the star still agrees with its spec, so the note must be absent. This
  // makes the check after the corner is moved mean something.
  EXPECT_FALSE(bar.has(bar::new_shapes_only));
  // The new star is the last object in the list. std::get throws if its shape is not an Area.
  auto& ring = std::get<design::Area>(app.front.design.objects.back().shape).rings.front();
  // Moves one corner straight in the design, past the app's edit functions. The bar has to notice
  // from the outline itself that it no longer fits the spec.
  ring[0].p.x -= 4.0;
  bar.frames(2);
  EXPECT_TRUE(bar.has(bar::new_shapes_only));
}

TEST(OptionsBar, ClickToStitchSwitchesNeedShownArtwork) {
  const struct {
    const char* what;
    Tool tool;
    bool artwork;
    bool two_edges;
    bool outline;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"no artwork", Tool::Fill, false, false, false, {}, {"Click to stitch", "Ignore holes"}},
      {"fill", Tool::Fill, true, false, false, {"Click to stitch", "Ignore holes"}, {"Middle"}},
      {"run", Tool::Run, true, false, false, {"Click to stitch", "Middle", "Outline"}, {"Ignore holes"}},
      {"centre-line satin", Tool::Satin, true, false, false, {"Click to stitch"}, {"Find the other edge"}},
      {"two-edge satin", Tool::Satin, true, true, false, {"Find the other edge"}, {"Click to stitch"}},
      {"outline satin", Tool::Satin, true, false, true, {}, {"Click to stitch", "Find the other edge"}},
      {"shapes", Tool::Shape, true, false, false, {}, {"Click to stitch"}},
  };
  for (const auto& c : cases) {
    Bar bar;
    App& app = bar.app();
    // The last value makes the artwork visible; further down `visible` is turned off to show that
    // artwork in place but hidden counts as none.
    if (c.artwork) app.front.design.backdrop = design::Backdrop{"art.png", {0, 0}, 80.0, 0.55f, true};
    set_tool(app, c.tool);
    // Set directly after the tool is chosen, without a click on a segment, so the case tests what
    // the bar shows and not how the method is picked.
    app.satin_two_edges = c.two_edges;
    app.satin_outline = c.outline;
    // Set in each case, even the one without artwork. If the text is missing, the bar left it out;
    // it was not for want of something hovered.
    app.front.hovered() = clickstitch::Hovered{{}, "Red shape, 12 × 8 mm", 0};
    bar.frames(3);
    for (const std::string& want : c.present) EXPECT_TRUE(bar.has(want)) << c.what << ": " << want;
    for (const std::string& not_want : c.absent) EXPECT_FALSE(bar.has(not_want)) << c.what << ": " << not_want;
    // The hovered text follows the group, not the switches: an outline satin has neither switch
    // and must still show it.
    const bool group = c.artwork && c.tool != Tool::Shape;
    EXPECT_EQ(bar.has("Red shape, 12 × 8 mm"), group) << c.what;
  }
  // Switched off, the Fill tool drops the holes switch; hidden artwork drops the group.
  Bar bar;
  App& app = bar.app();
  app.front.design.backdrop = design::Backdrop{"art.png", {0, 0}, 80.0, 0.55f, true};
  set_tool(app, Tool::Fill);
  // The main switch has to stay, or there would be no way to turn click-to-stitch on again. Only
  // the holes switch that depends on it goes.
  app.click_stitch = false;
  bar.frames(2);
  EXPECT_TRUE(bar.has("Click to stitch"));
  EXPECT_FALSE(bar.has("Ignore holes"));
  app.front.design.backdrop->visible = false;
  bar.frames(2);
  EXPECT_FALSE(bar.has("Click to stitch"));
}

TEST(OptionsBar, SaysTheArtworkIsBeingReadUntilItsMapIsThere) {
  Bar bar;
  App& app = bar.app();
  set_tool(app, Tool::Fill);
  // Gives the app artwork together with a finished map that fits where the artwork now stands.
  art_test::give_map(app, art_test::hand_analysis({"rr", "rr"}));
  // A job whose answer has not come: the map in hand is for another placement.
  using Job = auto_::Pending<clickstitch::SharedMap>;
  // Nothing fills this slot, so the job stays pending for the whole test and no answer can arrive
  // between the frames.
  app.front.art().job = Job{Job::Running{std::make_shared<Job::Slot>()}};
  // Shifting the artwork by 5 makes the map in hand one for the old place, and that is when the
  // message must appear.
  app.front.design.backdrop->center.x += 5.0;
  bar.frames(2);
  EXPECT_TRUE(bar.has("Reading the artwork\u2026"));
  // Back at the old place the map fits again. The message must go although the job is still
  // pending, so a running job alone is not enough to show it.
  app.front.design.backdrop->center.x -= 5.0;
  bar.frames(2);
  EXPECT_FALSE(bar.has("Reading the artwork\u2026")) << "the map matches again";
}

TEST(OptionsBar, TheMeasureReadoutAndItsClearButton) {
  Bar bar;
  App& app = bar.app();
  set_tool(app, Tool::Measure);
  // The length is the root of 10² + 10² = 200, or 14.14, shown as 14.1. The end point has a
  // smaller y and the angle is a positive 45, so angles count upward on the screen. "Down" shows
  // the distance without its sign.
  app.front.measure = std::pair<geom::Pt, geom::Pt>{{0, 0}, {10, -10}};
  bar.frames(2);
  for (const char* pair : {"Length 14.1 mm", "Angle 45.0\u00b0", "Across 10.0 mm", "Down 10.0 mm"}) {
    EXPECT_TRUE(bar.has(pair)) << pair;
  }
  bar.click("Clear");
  EXPECT_FALSE(app.front.measure.has_value());
  // With the measurement gone the hint takes the readout's place again.
  EXPECT_TRUE(bar.has(bar::measure_hint));
}

TEST(OptionsBar, TheFillStyleDropdownNamesTheStyleAndItsDirectionField) {
  Bar bar;
  App& app = bar.app();
  set_tool(app, Tool::Fill);
  const struct {
    Style style;
    const char* shown;
    // Whether the style has a stitch direction to set: Contour, Stipple and Applique have none.
    bool direction;
  } cases[] = {{Style::Tatami, "Tatami fill", true},  {Style::SatinFill, "Satin fill", true},
               {Style::Contour, "Contour fill", false}, {Style::Guided, "Curved fill", true},
               {Style::Motif, "Motif fill", true},     {Style::Stipple, "Stipple", false},
               {Style::Applique, "Applique", false}};
  for (const auto& c : cases) {
    // Written straight to the state, so the dropdown must follow it from frame to frame without
    // having been opened.
    app.fill_style = c.style;
    bar.frames(2);
    // Asks for the combo box by role, as field() looks for spin buttons unless told otherwise.
    const gui::AccessNode* dropdown = bar.field("Fill style", gui::Role::ComboBox);
    ASSERT_NE(dropdown, nullptr) << c.shown;
    EXPECT_EQ(dropdown->value, c.shown);
    // The field must be there exactly when the style has a direction. A field left over from the
    // style before fails just as a missing one does.
    EXPECT_EQ(bar.field("Stitch direction") != nullptr, c.direction) << c.shown;
  }
}

// The panels below the bar stay put as tools and selections change: the bar stands as high
// for every tool, with a selection or without.
TEST(OptionsBar, StandsAsHighForEveryTool) {
  Bar bar;
  App& app = bar.app();
  const ObjectId fill = bar.add(square(0), Style::Tatami);
  set_tool(app, Tool::Select);
  bar.frames(2);
  // The height for Select with nothing selected is the measure for the rest, and one Bar runs
  // through all the combinations so that they share it.
  const float height = bar.height;
  EXPECT_GT(height, 0.0f);
  for (const Tool tool : {Tool::Select, Tool::Points, Tool::Stitches, Tool::Run, Tool::Satin, Tool::Width, Tool::Fill,
                          Tool::Shape, Tool::Text, Tool::Angle, Tool::Measure, Tool::Pan}) {
    for (const bool selected : {false, true}) {
      // The selection from the round before must go, or the unselected round would only repeat the
      // selected one.
      app.front.selection.clear();
      if (selected) app.front.selection = {fill};
      set_tool(app, tool);
      bar.frames(2);
      // Compared exactly, not within a tolerance: the smallest difference would shift the panels
      // below.
      EXPECT_EQ(bar.height, height) << tool_name(tool) << (selected ? " with a selection" : "");
    }
  }
}

// Controls a person aims at stay put while what the tool adds comes and goes: the editing
// chip of a selection, the fields of a shape kind or line style already shown once, the
// switches of click-to-stitch and what the pointer hovers on the artwork.
TEST(OptionsBar, FixedControlsKeepTheirPlaceWhateverTheToolAdds) {
  using Change = std::function<void(Bar&, App&)>;
  // Shared by the Shape and the Fill case. It adds a square and selects it, which brings up the
  // editing chip.
  const auto select_new = [](Bar& bar, App& app) {
    const ObjectId id = app.front.design.add(square(0), Style::Tatami, ThreadIndex{0});
    // A long name makes a wide chip, so controls placed after it would visibly move.
    bar.object(id).name = "A shape with a long name";
    app.front.selection = {id};
  };
  const struct Case {
    const char* what;
    Tool tool;
    Change before;  // the state the person aims from
    Change after;   // what changes while the pointer travels
    std::vector<std::string> fixed;
  } cases[] = {
      {"a shape gets selected",
       Tool::Shape,
       [](Bar&, App&) {},
       select_new,
       {"Rectangle", "Ellipse", "Polygon", "Star", "Fill", "Outline", "Fill style", "Snap to"}},
      {"the star's fields go with the ellipse",
       Tool::Shape,
       [](Bar&, App&) {},
       [](Bar&, App& app) { app.new_spec.kind = ShapeKind::Ellipse; },
       {"Fill", "Outline", "Snap to"}},
      {"outline shapes swap the fill style for the line style",
       Tool::Shape,
       [](Bar&, App&) {},
       [](Bar&, App& app) { app.shape_outline = true; },
       {"Snap to"}},
      {"a fill gets selected",
       Tool::Fill,
       [](Bar&, App&) {},
       select_new,
       {"Fill style", "Spacing", "Corner", "Curve", "Snap to"}},
      {"a fill style without a direction",
       Tool::Fill,
       [](Bar&, App&) {},
       [](Bar&, App& app) { app.fill_style = Style::Stipple; },
       {"Corner", "Curve", "Snap to"}},
      {"back to a single run after zigzag",
       Tool::Run,
       [](Bar& bar, App& app) {
         // Zigzag is drawn for two frames first so that its extra fields have been shown once. The
         // switch back to Run must then leave their room in place.
         app.line_style = Style::Zigzag;
         bar.frames(2);
       },
       [](Bar&, App& app) { app.line_style = Style::Run; },
       {"Run", "Bean", "Zigzag", "Length", "Corner", "Snap to"}},
      {"the pointer over a shape of the artwork",
       Tool::Fill,
       [](Bar&, App& app) {
         // The artwork is there from the start, so the switches already stand and only the hovered
         // text arrives later.
         app.front.design.backdrop = design::Backdrop{"art.png", {0, 0}, 80.0, 0.55f, true};
       },
       [](Bar&, App& app) {
         // Creates the hovered entry first, as its label can only be set once the optional holds
         // something.
         app.front.hovered() = clickstitch::Hovered{};
         app.front.hovered()->label = "Tatami fill of a shape 40 x 30 mm";
       },
       {"Click to stitch", "Fill style", "Spacing", "Corner", "Snap to"}},
      {"click to stitch brings its hole switch",
       Tool::Fill,
       [](Bar& bar, App& app) {
         // Drawn with click-to-stitch on before it is switched off, so the holes switch has had
         // its place once. Turning it on again must not push the fields along.
         app.front.design.backdrop = design::Backdrop{"art.png", {0, 0}, 80.0, 0.55f, true};
         bar.frames(2);
         app.click_stitch = false;
       },
       [](Bar&, App& app) { app.click_stitch = true; },
       {"Fill style", "Spacing", "Corner", "Snap to"}},
  };
  for (const Case& c : cases) {
    Bar bar;
    App& app = bar.app();
    set_tool(app, c.tool);
    c.before(bar, app);
    // Lets the layout settle before the places are noted; otherwise the first frames of a new tool
    // could pass for movement.
    bar.frames(2);
    std::vector<gui::Rect> places;
    for (const std::string& name : c.fixed) {
      const gui::AccessNode* n = bar.node(name);
      // Both parts are needed: a node can be in the tree without a place on the screen, and its
      // bounds are read right after.
      ASSERT_TRUE(n != nullptr && n->bounds) << c.what << ": " << name;
      // Keeps a copy of the rectangle, as the node itself belongs to a tree that later frames
      // replace.
      places.push_back(*n->bounds);
    }
    c.after(bar, app);
    bar.frames(3);
    for (std::size_t i = 0; i < c.fixed.size(); ++i) {
      // Looked up again by name after the change, so a fixed control that has vanished fails here
      // and not as a wrong position.
      const gui::AccessNode* n = bar.node(c.fixed[i]);
      ASSERT_TRUE(n != nullptr && n->bounds) << c.what << ": " << c.fixed[i];
      // Only the left and top edges are held. A control may change its width or height as long as
      // it starts where the person was aiming.
      EXPECT_EQ(n->bounds->min.x, places[i].min.x) << c.what << ": " << c.fixed[i];
      EXPECT_EQ(n->bounds->min.y, places[i].min.y) << c.what << ": " << c.fixed[i];
    }
  }
}

}  // namespace
}  // namespace options_bar_test
}  // namespace props_panel_test
