// The options bar's values on a state over the fake window: which selected objects a
// tool reaches, the first of them loaded into the bar, a frame's change handed to every
// target field by field (styles, shapes between fill and outline, parametric outlines
// and their names), one undo step per frame, nothing at all for idle frames, and the
// bar's star floor, measure readout and titles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/state/properties/bar_values.hpp"
#include "app/state/documents/drawing.hpp"
#include "design/design.hpp"
#include "design/paths/parametric.hpp"
#include "app/state/state_support.hpp"

namespace state_test {
namespace {

using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::Area;
using tavelo::design::Column;
using tavelo::design::EmbObject;
using tavelo::design::Node;
using tavelo::design::Path;
using tavelo::design::params::Params;
using tavelo::design::params::Style;
using tavelo::design::paths::ShapeKind;
using tavelo::design::paths::ShapeSpec;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Path line(double y, bool closed = false) {
  std::vector<Node> nodes{Node::corner({0.0, y}), Node::corner({10.0, y}), Node::corner({10.0, y + 5.0})};
  return Path{std::move(nodes), closed};
}

Column bar_column() {
  Column c;
  c.left = {Node::corner({0, 0}), Node::corner({20, 0})};
  c.right = {Node::corner({0, 4}), Node::corner({20, 4})};
  return c;
}

// A square ring with a square hole.
Area holed() {
  Area a = std::get<Area>(square(0, 0, 20));
  a.rings.push_back(std::get<Area>(square(5, 5, 5)).rings.front());
  return a;
}

class BarValuesTest : public StateTest, public ::testing::Test {
 public:
  EmbObject& object(ObjectId id) { return *app.front.design.get(id); }

  // One frame of the bar: `edit` stands for what the person did in its body; the idle
  // frame after it commits what was marked, as the shell's frame does.
  bool frame(const std::function<void(App&)>& edit = {}) {
    const bar::Frame f = bar::begin(app);
    if (edit) edit(app);
    const bool applied = bar::finish(app, f);
    app.front.history.commit(app.front.design);
    return applied;
  }

  // A shape drawn with the Shapes tool from `settings` (so named "{Kind} {id}", pristine),
  // selected alone, with the marks cleared.
  ObjectId drawn_shape(ShapeSpec settings, bool outline = false) {
    app.new_spec = settings;
    app.shape_outline = outline;
    add_shape(app, {0.0, 0.0}, {20.0, 10.0});
    clear_marks();
    app.front.history.commit(app.front.design);
    return app.front.selection.front();
  }
};

TEST_F(BarValuesTest, EachToolReachesItsOwnKindsInDesignOrder) {
  const ObjectId run = add(line(0), Style::Run);
  const ObjectId bean = add(line(10), Style::Bean);
  const ObjectId satin_path = add(line(20), Style::Satin);
  const ObjectId closed_run = add(line(30, true), Style::Run);
  const ObjectId satin_column = add(bar_column(), Style::Satin);
  const ObjectId zigzag_column = add(bar_column(), Style::Zigzag);
  const ObjectId tatami = add(square(0, 0, 10), Style::Tatami);
  const ObjectId stipple = add(square(20, 0, 10), Style::Stipple);
  const ObjectId text = add(tavelo::design::Text{tavelo::design::Lettering::make("A", {0, 0}, 10.0)}, Style::SatinFill);
  // Selected last first: targets still come in the design's order.
  app.front.selection = {text, stipple, tatami, zigzag_column, satin_column, closed_run, satin_path, bean, run};
  const struct {
    Tool tool;
    std::vector<ObjectId> reached;
  } cases[] = {
      {Tool::Run, {run, bean, closed_run}},
      {Tool::Satin, {satin_path, satin_column}},
      {Tool::Fill, {tatami, stipple}},
      {Tool::Shape, {closed_run, tatami, stipple}},
      {Tool::Text, {text}},
      {Tool::Select, {}},
      {Tool::Points, {}},
      {Tool::Width, {}},
      {Tool::Measure, {}},
  };
  // The id counter far beyond the objects (many made and deleted) takes the other search.
  for (const std::uint64_t counter : {app.front.design.next_id.value, std::uint64_t{1} << 40}) {
    app.front.design.next_id = ObjectId{counter};
    for (const auto& c : cases) {
      app.tool = c.tool;
      EXPECT_EQ(bar_targets(app), c.reached) << tool_name(c.tool) << " under counter " << counter;
    }
  }
  // Objects that are not selected are never reached.
  app.front.selection = {bean};
  app.tool = Tool::Run;
  EXPECT_EQ(bar_targets(app), std::vector<ObjectId>{bean});
}

TEST_F(BarValuesTest, TitlesAndStylesFollowTheTool) {
  const struct {
    Tool tool;
    const char* title;
    Style style;  // with line style Bean, fill style Stipple and fills (not outlines) for shapes
  } cases[] = {
      {Tool::Select, "Select", Style::Run},          {Tool::Points, "Edit points", Style::Run},
      {Tool::Stitches, "Edit stitches", Style::Run}, {Tool::Run, "Run stitch", Style::Bean},
      {Tool::Satin, "Satin column", Style::Satin},   {Tool::Width, "Satin width", Style::Run},
      {Tool::Fill, "Fill area", Style::Stipple},     {Tool::Shape, "Shapes", Style::Stipple},
      {Tool::Text, "Lettering", Style::SatinFill},   {Tool::Angle, "Stitch direction", Style::Run},
      {Tool::Measure, "Measure", Style::Run},        {Tool::Pan, "Hand", Style::Run},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bar::tool_title(c.tool, false), c.title);
    EXPECT_EQ(bar::tool_title(c.tool, true), "Fill guide");
    EXPECT_EQ(bar::tool_style(c.tool, Style::Bean, Style::Stipple, false), c.style) << c.title;
  }
  EXPECT_EQ(bar::tool_style(Tool::Shape, Style::Bean, Style::Stipple, true), Style::Bean);
}

TEST_F(BarValuesTest, TheFirstTargetIsLoadedIntoTheBar) {
  app.front.design.threads.resize(3);
  const ObjectId a = add(line(0), Style::Bean);
  const ObjectId b = add(line(10), Style::Run);
  object(a).params.stitch_len = 3.25;
  object(a).color = ThreadIndex{2};
  app.front.selection = {b, a};
  app.tool = Tool::Run;
  const bar::Frame f = bar::begin(app);
  EXPECT_EQ(f.targets, (std::vector<ObjectId>{a, b}));
  EXPECT_EQ(app.line_style, Style::Bean);
  EXPECT_EQ(app.new_params_style, Style::Bean);
  EXPECT_EQ(app.new_params.stitch_len, 3.25);
  EXPECT_EQ(app.front.new_color, ThreadIndex{2});
  EXPECT_EQ(f.old.style, Style::Bean);
  EXPECT_EQ(f.editing, "2 shapes");
  EXPECT_FALSE(f.pristine);

  app.front.selection = {b};
  EXPECT_EQ(bar::begin(app).editing, "Editing " + object(b).name);
  EXPECT_EQ(app.line_style, Style::Run);

  // The Shapes tool takes a closed line as an outline, with its style.
  const ObjectId outline = add(line(30, true), Style::Zigzag);
  app.front.selection = {outline};
  app.tool = Tool::Shape;
  (void)bar::begin(app);
  EXPECT_TRUE(app.shape_outline);
  EXPECT_EQ(app.line_style, Style::Zigzag);
  EXPECT_FALSE(bar::finish(app, bar::begin(app)));
}

TEST_F(BarValuesTest, ASpacingChangeKeepsEachSatinsOwnWidth) {
  app.tool = Tool::Satin;
  std::vector<ObjectId> ids;
  for (const double width : {3.0, 4.0, 5.0}) {
    const ObjectId id = select_new(line(width * 10.0), Style::Satin);
    object(id).params.width = width;
    object(id).params.spacing = 0.4;
    ids.push_back(id);
  }
  EXPECT_TRUE(frame([](App& a) { a.new_params.spacing = 0.3; }));
  EXPECT_EQ(object(ids[0]).params.width, 3.0);
  EXPECT_EQ(object(ids[1]).params.width, 4.0);
  EXPECT_EQ(object(ids[2]).params.width, 5.0);
  for (const ObjectId id : ids) EXPECT_EQ(object(id).params.spacing, 0.3);
  // The bar showed the first of them; a column with two edges takes changes alike.
  const ObjectId two_edges = select_new(bar_column(), Style::Satin);
  EXPECT_TRUE(frame([](App& a) { a.new_params.width = 2.5; }));
  for (const ObjectId id : {ids[0], ids[1], ids[2], two_edges}) EXPECT_EQ(object(id).params.width, 2.5);
}

TEST_F(BarValuesTest, OneFramesChangeIsOneUndoStepMarkedOnce) {
  app.tool = Tool::Fill;
  const ObjectId a = select_new(square(0, 0, 10));
  const ObjectId b = select_new(square(20, 0, 10));
  // The two squares as one step of their own, so undo has a state with them to go to.
  app.front.history.changed = true;
  app.front.history.commit(app.front.design);
  const std::size_t depth = app.front.history.undo_depth();
  EXPECT_TRUE(frame([](App& s) { s.new_params.spacing = 0.6; }));
  EXPECT_TRUE(app.front.edited && app.front.replan);
  EXPECT_FALSE(app.front.history.changed);  // committed by the idle frame
  EXPECT_EQ(app.front.history.undo_depth(), depth + 1);
  ASSERT_TRUE(app.front.history.undo(app.front.design));
  ASSERT_EQ(app.front.design.objects.size(), 2u);
  EXPECT_EQ(object(a).params.spacing, Params::for_style(Style::Tatami).spacing);
  EXPECT_EQ(object(b).params.spacing, Params::for_style(Style::Tatami).spacing);
}

TEST_F(BarValuesTest, IdleFramesEditNothingEvenWithANaNInTheValues) {
  const struct {
    const char* what;
    Tool tool;
    std::function<void(BarValuesTest&)> setup;
  } cases[] = {
      {"a target whose stitch length is not a number", Tool::Run,
       [](BarValuesTest& t) { t.object(t.select_new(line(0), Style::Run)).params.stitch_len = nan; }},
      {"new values with a NaN and no target", Tool::Fill, [](BarValuesTest& t) { t.app.new_params.angle = nan; }},
      {"a pristine star whose depth is not a number", Tool::Shape,
       [](BarValuesTest& t) {
         // At the floor, the depth that a NaN also draws, so the star stays pristine.
         const ObjectId id = t.drawn_shape(ShapeSpec{ShapeKind::Star, 6, 5, 0.05, false});
         t.object(id).spec->inner = nan;
         t.object(id).params.spacing = nan;
       }},
  };
  for (const auto& c : cases) {
    app.front.selection.clear();
    app.tool = c.tool;
    c.setup(*this);
    clear_marks();
    const std::size_t depth = app.front.history.undo_depth();
    const std::vector<EmbObject> before = app.front.design.objects;
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(frame()) << c.what << ", frame " << i;
    EXPECT_EQ(marks(), false) << c.what;
    EXPECT_EQ(app.front.history.undo_depth(), depth) << c.what;
    EXPECT_TRUE(std::isfinite(app.new_params.stitch_len) && std::isfinite(app.new_params.angle) &&
                std::isfinite(app.new_spec.inner))
        << c.what;
    // The objects kept what they had, NaN and all, and their stitches.
    ASSERT_EQ(app.front.design.objects.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(app.front.design.objects[i].name, before[i].name) << c.what;
      EXPECT_TRUE(std::isnan(before[i].params.stitch_len) ==
                  std::isnan(app.front.design.objects[i].params.stitch_len))
          << c.what;
    }
  }
}

TEST_F(BarValuesTest, ChangesWithoutTargetsStayInTheNewObjectValues) {
  const ObjectId fill = select_new(square(0, 0, 10));
  const double spacing = object(fill).params.spacing;
  const struct {
    const char* what;
    Tool tool;
    bool guide;
  } cases[] = {
      {"a tool that does not reach the selection", Tool::Run, false},
      {"while a fill's guide is drawn", Tool::Fill, true},
  };
  for (const auto& c : cases) {
    app.tool = c.tool;
    app.front.guide_for = c.guide ? std::optional<ObjectId>(fill) : std::nullopt;
    clear_marks();
    EXPECT_FALSE(frame([](App& a) { a.new_params.spacing = 1.25; })) << c.what;
    EXPECT_EQ(object(fill).params.spacing, spacing) << c.what;
    EXPECT_EQ(app.new_params.spacing, 1.25) << c.what;
    EXPECT_EQ(marks(), false) << c.what;
  }
}

TEST_F(BarValuesTest, AStyleChangeBringsItsDefaultsUnderTheFramesOwnChanges) {
  app.tool = Tool::Run;
  const ObjectId a = select_new(line(0), Style::Run);
  const ObjectId b = select_new(line(10), Style::Run);
  object(b).params.stitch_len = 4.0;
  EXPECT_TRUE(frame([](App& s) { s.line_style = Style::Bean; }));
  for (const ObjectId id : {a, b}) {
    EXPECT_EQ(object(id).style, Style::Bean);
    Params bean = object(id).params;
    Params want = bean;
    want.apply_style_defaults(Style::Bean);
    EXPECT_EQ(bean, want) << "bean defaults on " << id.value;
  }
  // Style and length in one frame: the typed length wins over the style's default.
  EXPECT_TRUE(frame([](App& s) {
    s.line_style = Style::Zigzag;
    s.new_params.stitch_len = 1.75;
  }));
  for (const ObjectId id : {a, b}) {
    EXPECT_EQ(object(id).style, Style::Zigzag);
    EXPECT_EQ(object(id).params.stitch_len, 1.75);
  }
}

TEST_F(BarValuesTest, ShapeAsConvertsOnlyShapesThatCanChange) {
  app.tool = Tool::Shape;
  app.line_style = Style::Run;
  const struct {
    const char* what;
    tavelo::design::Shape shape;
    Style style;
    bool outline;     // what "Shape as" is switched to
    bool path_after;  // a closed path afterwards, else an area
    Style style_after;
  } cases[] = {
      {"a filled rectangle becomes an outline", square(0, 0, 10), Style::Tatami, true, true, Style::Run},
      {"a holed area stays a fill", holed(), Style::Tatami, true, false, Style::Tatami},
      {"an outline becomes a fill", line(0, true), Style::Run, false, false, Style::Tatami},
  };
  for (const auto& c : cases) {
    app.front.selection.clear();
    const ObjectId id = select_new(c.shape, c.style);
    // Not a default of any of the styles.
    object(id).params.spacing = 0.9;
    const Params own = object(id).params;
    EXPECT_TRUE(frame([&](App& s) { s.shape_outline = c.outline; })) << c.what;
    const EmbObject& o = object(id);
    if (c.path_after) {
      const auto* p = std::get_if<Path>(&o.shape);
      ASSERT_NE(p, nullptr) << c.what;
      EXPECT_TRUE(p->closed) << c.what;
      EXPECT_EQ(p->nodes, std::get<Area>(c.shape).rings.front()) << c.what;
    } else {
      ASSERT_TRUE(std::holds_alternative<Area>(o.shape)) << c.what;
    }
    EXPECT_EQ(o.style, c.style_after) << c.what;
    // A style the new kind had to take comes with its defaults; a kept one keeps its own.
    const bool restyled = c.style_after != c.style;
    Params want = own;
    if (restyled) want.apply_style_defaults(c.style_after);
    EXPECT_EQ(o.params, want) << c.what;
    // Run sews no underlay; the fills bring theirs.
    EXPECT_EQ(o.params.underlay.empty(), c.style_after == Style::Run) << c.what;
    // The next frame loads it again and shows what it is.
    (void)bar::begin(app);
    EXPECT_EQ(app.shape_outline, c.path_after) << c.what;
  }
}

TEST_F(BarValuesTest, APristineShapeTakesTheNewKindAndItsNameFollows) {
  app.tool = Tool::Shape;
  app.front.design.next_id = ObjectId{7};
  const ObjectId id = drawn_shape(ShapeSpec{ShapeKind::Rect, 6, 5, 0.4, false});
  ASSERT_EQ(object(id).name, "Rectangle 7");
  const std::vector<Node> rectangle = std::get<Area>(object(id).shape).rings.front();
  EXPECT_TRUE(frame([](App& s) { s.new_spec.kind = ShapeKind::Star; }));
  const EmbObject& star = object(id);
  EXPECT_EQ(star.name, "Star 7");
  ASSERT_TRUE(star.spec.has_value());
  EXPECT_EQ(star.spec->kind, ShapeKind::Star);
  const auto& ring = std::get<Area>(star.shape).rings;
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring.front(), tavelo::design::paths::outline(*star.spec, 0.0, 0.0, 20.0, 10.0));
  EXPECT_TRUE(tavelo::design::paths::is_pristine(*star.spec, ring.front()));
  EXPECT_NE(ring.front(), rectangle);

  // A name the person typed stays; the outline still follows.
  object(id).name = "Badge";
  EXPECT_TRUE(frame([](App& s) { s.new_spec.kind = ShapeKind::Ellipse; }));
  EXPECT_EQ(object(id).name, "Badge");
  EXPECT_EQ(object(id).spec->kind, ShapeKind::Ellipse);
}

TEST_F(BarValuesTest, AHandReshapedShapeKeepsOutlineNameAndSpec) {
  app.tool = Tool::Shape;
  app.front.design.next_id = ObjectId{7};
  const ObjectId id = drawn_shape(ShapeSpec{ShapeKind::Rect, 6, 5, 0.4, false});
  std::get<Area>(object(id).shape).rings.front()[1].p.x += 3.0;
  const EmbObject before = object(id);
  // Cached stitches that the change must drop.
  object(id).cached_blocks = std::make_shared<const std::vector<tavelo::Block>>();
  const bar::Frame f = bar::begin(app);
  EXPECT_FALSE(f.pristine);
  app.new_spec.kind = ShapeKind::Star;
  EXPECT_TRUE(bar::finish(app, f));
  EXPECT_EQ(object(id).shape, before.shape);
  EXPECT_EQ(object(id).name, "Rectangle 7");
  EXPECT_EQ(object(id).spec, before.spec);
  EXPECT_EQ(object(id).cached_blocks, nullptr);
}

TEST_F(BarValuesTest, ThreadChangesReachEveryTarget) {
  app.front.design.threads.resize(4);
  app.tool = Tool::Fill;
  const ObjectId a = select_new(square(0, 0, 10));
  const ObjectId b = select_new(square(20, 0, 10));
  object(b).color = ThreadIndex{3};
  EXPECT_TRUE(frame([](App& s) { s.front.new_color = ThreadIndex{1}; }));
  EXPECT_EQ(object(a).color, ThreadIndex{1});
  EXPECT_EQ(object(b).color, ThreadIndex{1});
}

TEST_F(BarValuesTest, CurvedSidesRaiseTheStarToItsFloor) {
  ShapeSpec star{ShapeKind::Star, 6, 5, 0.05, false};
  EXPECT_DOUBLE_EQ(bar::star_floor(star), 5.0);
  bar::set_curved(star, true);
  EXPECT_NEAR(star.inner, 0.3097, 5e-5);
  EXPECT_DOUBLE_EQ(star.inner, std::cos(std::numbers::pi / 5.0) / 3.0 + 0.04);
  EXPECT_DOUBLE_EQ(bar::star_floor(star), 100.0 * star.inner);
  // Straight again, the depth stays where it was; a deep star is never lowered.
  bar::set_curved(star, false);
  EXPECT_NEAR(star.inner, 0.3097, 5e-5);
  ShapeSpec deep{ShapeKind::Star, 6, 5, 0.8, false};
  bar::set_curved(deep, true);
  EXPECT_EQ(deep.inner, 0.8);
  // Fewer than three points counts as three.
  ShapeSpec two{ShapeKind::Star, 6, 2, 0.05, true};
  EXPECT_DOUBLE_EQ(bar::star_floor(two), 100.0 * (std::cos(std::numbers::pi / 3.0) / 3.0 + 0.04));
}

TEST_F(BarValuesTest, MeasureReadout) {
  using tavelo::production::Units;
  const struct {
    tavelo::geom::Pt from, to;
    Units units;
    std::array<const char*, 4> values;
  } cases[] = {
      {{0, 0}, {10, -10}, Units::Millimetres, {"14.1 mm", "45.0\u00b0", "10.0 mm", "10.0 mm"}},
      {{0, 0}, {10, -10}, Units::Inches, {"0.56 in", "45.0\u00b0", "0.39 in", "0.39 in"}},
      {{5, 5}, {5, 25}, Units::Millimetres, {"20.0 mm", "-90.0\u00b0", "0.0 mm", "20.0 mm"}},
      // Level lines read 0° and 180°, never with a minus sign.
      {{0, 0}, {-10, 0}, Units::Millimetres, {"10.0 mm", "180.0\u00b0", "10.0 mm", "0.0 mm"}},
      {{3, 3}, {3, 3}, Units::Millimetres, {"0.0 mm", "0.0\u00b0", "0.0 mm", "0.0 mm"}},
  };
  for (const auto& c : cases) {
    const auto got = bar::measure_readout({c.from, c.to}, c.units);
    const std::array<std::string_view, 4> names{"Length", "Angle", "Across", "Down"};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(got[i].name, names[i]);
      EXPECT_EQ(got[i].value, c.values[i]) << names[i] << " of (" << c.to.x << ", " << c.to.y << ")";
    }
  }
}

TEST_F(BarValuesTest, PointKindHoversNameTheOtherKind) {
  EXPECT_EQ(bar::point_kind_hover(false),
            "Right-click (or Alt-click) for a curve point; drag to pull out handles. Alt-click for a curve point");
  EXPECT_EQ(bar::point_kind_hover(true),
            "Right-click (or Alt-click) for a curve point; drag to pull out handles. Alt-click for a corner point");
}

}  // namespace
}  // namespace state_test
