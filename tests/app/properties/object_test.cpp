// The one-object view through the headless frame driver: which cards each kind of object
// shows and how they start, the header's name field and the rename request, the style
// tiles under the keyboard, the shape card's "Closed loop", the role section, and a
// conversion that removes the object in the frame it is picked.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/properties/properties_object.hpp"
#include "panel_support.hpp"
#include "app/state/commands/menus.hpp"

namespace props_panel_test {
namespace {

using design::Node;
using design::params::Params;
using design::params::Style;
namespace props = tavelo::app::properties;

std::vector<Node> ring(double x, double y, double side) {
  return {Node::corner({x, y}), Node::corner({x + side, y}), Node::corner({x + side, y + side}),
          Node::corner({x, y + side})};
}

class ObjectView : public ::testing::Test {
 protected:
  ObjectId add(design::Shape shape, Style style) {
    return app().front.design.add(std::move(shape), style, ThreadIndex{0});
  }
  design::EmbObject& object(ObjectId id) { return *app().front.design.get(id); }
  // Selects the object alone and lets the panel settle.
  void show(ObjectId id) {
    app().front.selection = {id};
    panel.frames(3);
    panel.clear_marks();
  }
  App& app() { return panel.app(); }
  // A card heading by its title: present, and whether it is open.
  std::optional<bool> heading(std::string_view title) {
    for (const gui::AccessNode& n : panel.driver.ctx().last_access_tree().nodes) {
      if (n.label == title && n.role == gui::Role::DisclosureTriangle && n.bounds) return n.expanded.value_or(false);
    }
    return std::nullopt;
  }
  std::optional<gui::WidgetId> focused() { return panel.driver.ctx().focused_id(); }
  void tab() {
    (void)panel.driver.tap(gui::Key::Tab, [&](gui::Region& root) { panel.draw(root); });
    panel.frame();
  }

  Panel panel;
};

TEST_F(ObjectView, EachKindShowsItsOwnCardsInTheirFirstState) {
  struct Case {
    std::string name;
    design::Shape shape;
    Style style;
    std::vector<std::pair<std::string, bool>> shown;  // title, open at first
    std::vector<std::string> hidden;
  };
  design::Area holed;
  holed.rings = {ring(0, 0, 30), ring(10, 10, 10)};
  design::Column column;
  column.left = {Node::corner({0, 0}), Node::corner({0, 30})};
  column.right = {Node::corner({5, 0}), Node::corner({5, 30})};
  design::Stitches stitches;
  stitches.pts = {{{0, 0}, design::ManualCmd::Stitch}, {{5, 0}, design::ManualCmd::Stitch}};
  // Hand-placed stitches have a test of their own: their card shares "card_shape" with the
  // shape cards, and the toolkit remembers the first state it showed under that id.
  const std::vector<Case> cases{
      {"open satin",
       design::Path{{Node::corner({0, 0}), Node::corner({30, 0})}, false},
       Style::Satin,
       {{"Stitch type", true}, {"Stitch settings", true}, {"Underlay", true}, {"How it sews", true}, {"Path", false}},
       {"Plain stitches", "Applique stages"}},
      {"holed tatami",
       holed,
       Style::Tatami,
       {{"Stitch type", true}, {"Stitch settings", true}, {"Underlay", true}, {"Shape", false}},
       {"How it sews", "Path"}},
      {"applique", holed, Style::Applique, {{"Applique stages", true}, {"Shape", false}}, {"Underlay", "How it sews"}},
      {"column", column, Style::Satin, {{"How it sews", true}, {"Satin column", false}}, {"Path", "Shape"}},
      {"run line",
       design::Path{{Node::corner({0, 0}), Node::corner({30, 0})}, false},
       Style::Run,
       {{"Stitch type", true}, {"Path", false}},
       {"Underlay", "How it sews"}},
  };
  for (const Case& c : cases) {
    app().front.design.objects.clear();
    show(add(c.shape, c.style));
    ASSERT_NE(panel.node("Object name"), nullptr) << c.name;
    for (const auto& [title, open] : c.shown) {
      EXPECT_EQ(heading(title), std::optional<bool>(open)) << c.name << ": " << title;
    }
    for (const std::string& title : c.hidden) EXPECT_FALSE(heading(title).has_value()) << c.name << ": " << title;
    EXPECT_FALSE(panel.marked()) << c.name << ": an idle frame edits nothing";
  }
}

TEST_F(ObjectView, AnIdOutsideTheDesignShowsNothing) {
  add(design::Path{ring(0, 0, 10), true}, Style::Satin);
  app().front.selection = {ObjectId{424242}};
  panel.frames(2);
  EXPECT_EQ(panel.node("Object name"), nullptr);
  EXPECT_FALSE(heading("Stitch type").has_value());
}

TEST_F(ObjectView, ARoleObjectShowsItsSectionAndNoCards) {
  const ObjectId cut = add(design::Path{ring(0, 0, 20), true}, Style::Run);
  object(cut).set_role(design::RoleKind::CutLine);
  show(cut);
  EXPECT_NE(panel.node("Role"), nullptr);
  EXPECT_EQ(panel.node("Held in place"), nullptr);
  EXPECT_FALSE(heading("Stitch type").has_value());

  object(cut).role->kind = design::RoleKind::Reference;
  panel.frames(2);
  ASSERT_NE(panel.node("Held in place"), nullptr);
  panel.click("Held in place");
  EXPECT_TRUE(object(cut).role->unlocked);  // a reference starts held; the click lets it go
  EXPECT_TRUE(panel.marked());

  panel.click("\uE82E  Sew it instead");
  EXPECT_FALSE(object(cut).role.has_value());
  EXPECT_TRUE(object(cut).visible);
  panel.frames(2);
  EXPECT_TRUE(heading("Stitch type").has_value());
}

TEST_F(ObjectView, UngroupTakesTheWholeGroupApart) {
  const ObjectId a = add(design::Path{{Node::corner({0, 0}), Node::corner({20, 0})}, false}, Style::Run);
  const ObjectId b = add(design::Path{ring(0, 10, 10), true}, Style::Satin);
  object(a).group = 3;
  object(b).group = 3;
  show(a);
  panel.click("Ungroup");
  EXPECT_FALSE(object(a).group.has_value());
  EXPECT_FALSE(object(b).group.has_value());
  EXPECT_TRUE(panel.marked());
  EXPECT_EQ(panel.node("Ungroup"), nullptr);
}

TEST_F(ObjectView, HandEditedStitchesLeadToTheStitchTool) {
  const ObjectId id = add(design::Path{{Node::corner({0, 0}), Node::corner({20, 0})}, false}, Style::Run);
  object(id).manual = std::vector<design::ManualStitch>{{{0, 0}, design::ManualCmd::Stitch},
                                                      {{5, 0}, design::ManualCmd::Stitch}};
  show(id);
  ASSERT_NE(panel.node("Discard hand edits"), nullptr);
  panel.click("Edit stitches");
  EXPECT_EQ(panel.commands, std::vector<std::string>{"tool.stitches"});
  panel.click("Discard hand edits");
  EXPECT_FALSE(object(id).manual.has_value());
  EXPECT_EQ(panel.node("Discard hand edits"), nullptr);
}

TEST_F(ObjectView, TheRenameRequestFocusesTheNameFieldOnce) {
  const ObjectId id = add(design::Path{ring(0, 0, 10), true}, Style::Satin);
  show(id);
  const gui::AccessNode* name = panel.node("Object name");
  ASSERT_NE(name, nullptr);
  EXPECT_NE(focused(), std::optional<gui::WidgetId>(name->id));
  app().rename_request = true;
  panel.frames(2);
  EXPECT_FALSE(app().rename_request);
  name = panel.node("Object name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(focused(), std::optional<gui::WidgetId>(name->id));

  const std::string before = object(id).name;
  panel.driver.text("X");
  panel.frames(2);
  EXPECT_EQ(object(id).name, before + "X");
  EXPECT_TRUE(panel.marked());
}

TEST_F(ObjectView, TilesTakeTheKeyboardInOrderAndSpacePicksOne) {
  const ObjectId id = add(design::Path{{Node::corner({0, 0}), Node::corner({30, 0})}, false}, Style::Run);
  show(id);
  const std::vector<std::string> order{"Running stitch", "Bean stitch", "Zigzag", "Satin"};
  std::vector<gui::WidgetId> tiles;
  for (const std::string& label : order) {
    const gui::AccessNode* n = panel.node(label);
    ASSERT_NE(n, nullptr) << label;
    EXPECT_EQ(n->selected, std::optional<bool>(label == "Running stitch")) << label;
    tiles.push_back(n->id);
  }
  // Tab from wherever the focus starts until the first tile holds it.
  for (int i = 0; i < 40 && focused() != std::optional<gui::WidgetId>(tiles[0]); ++i) tab();
  ASSERT_EQ(focused(), std::optional<gui::WidgetId>(tiles[0]));
  for (std::size_t i = 1; i < tiles.size(); ++i) {
    tab();
    EXPECT_EQ(focused(), std::optional<gui::WidgetId>(tiles[i])) << order[i];
  }
  // Back to Zigzag, and Space picks it.
  (void)panel.driver.tap(gui::Key::Tab, [&](gui::Region& root) { panel.draw(root); }, gui::Modifiers{.shift = true});
  panel.frame();
  ASSERT_EQ(focused(), std::optional<gui::WidgetId>(tiles[2]));
  (void)panel.driver.tap(gui::Key::Space, [&](gui::Region& root) { panel.draw(root); });
  panel.frames(2);
  EXPECT_EQ(object(id).style, Style::Zigzag);
  EXPECT_TRUE(panel.marked());
  EXPECT_EQ(panel.node("Zigzag")->selected, std::optional<bool>(true));
}

TEST_F(ObjectView, PickingTheCurrentTileChangesNothing) {
  const ObjectId id = add(design::Path{{Node::corner({0, 0}), Node::corner({30, 0})}, false}, Style::Satin);
  object(id).params.width = 5.5;
  show(id);
  panel.click("Satin");
  EXPECT_FALSE(panel.marked());
  EXPECT_DOUBLE_EQ(object(id).params.width, 5.5);
  panel.click("Bean stitch");
  EXPECT_EQ(object(id).style, Style::Bean);
  EXPECT_TRUE(panel.marked());
}

TEST_F(ObjectView, UntickingClosedLoopOffersTheColumnAtOnce) {
  const ObjectId id = add(design::Path{ring(0, 0, 20), true}, Style::Satin);
  show(id);
  ASSERT_EQ(heading("Path"), std::optional<bool>(false));
  // The cards above it closed, so the shape card is within the panel's height.
  for (const char* title : {"Stitch type", "Stitch settings", "Underlay", "How it sews"}) panel.click(title);
  panel.click("Path");
  ASSERT_EQ(heading("Path"), std::optional<bool>(true));
  EXPECT_EQ(panel.node("Shape the width point by point\u2026"), nullptr);
  panel.clear_marks();
  // The click's own frame: the tick writes the flag before the button is decided.
  const gui::AccessNode* closed = panel.node("Closed loop");
  ASSERT_NE(closed, nullptr);
  (void)panel.driver.click(gui::centre_of(*closed->bounds), [&](gui::Region& root) { panel.draw(root); });
  EXPECT_FALSE(std::get<design::Path>(object(id).shape).closed);
  EXPECT_NE(panel.node("Shape the width point by point\u2026"), nullptr);
  EXPECT_TRUE(panel.marked());
}

TEST_F(ObjectView, HowItSewsTellsTheLastChangeOfTheStitchCountForFourSeconds) {
  const auto cache = [](std::size_t n) {
    Block b;
    for (std::size_t i = 0; i < n; ++i) {
      b.points.push_back({static_cast<double>(i) * 0.4, static_cast<double>(i % 2) * 3.0});
    }
    return std::make_shared<const std::vector<Block>>(std::vector<Block>{b});
  };
  const auto shows = [&](std::string_view text) { return panel.node(text) != nullptr; };
  const ObjectId id = add(design::Path{{Node::corner({0, 0}), Node::corner({30, 0})}, false}, Style::Satin);
  const ObjectId other = add(design::Path{{Node::corner({0, 9}), Node::corner({30, 9})}, false}, Style::Satin);
  show(id);
  // The cards above it closed, so the card's body is within the panel's height.
  for (const char* title : {"Stitch type", "Stitch settings", "Underlay"}) panel.click(title);
  ASSERT_EQ(heading("How it sews"), std::optional<bool>(true));

  // Nothing cached yet: 0 is remembered, so the first stitches count from it.
  object(id).cached_blocks = cache(120);
  panel.frame();
  EXPECT_TRUE(shows("+120 stitches with that change"));
  object(id).cached_blocks = cache(118);
  panel.frame();
  EXPECT_TRUE(shows("-2 stitches with that change"));
  EXPECT_FALSE(shows("+120 stitches with that change"));
  panel.driver.wait(3.8);
  panel.frame();
  EXPECT_TRUE(shows("-2 stitches with that change")) << "under 4 s";
  panel.driver.wait(0.3);
  panel.frame();
  EXPECT_FALSE(shows("-2 stitches with that change")) << "4 s on";

  // Stitches dropped for regenerating record no change; the next count is told against 0.
  object(id).invalidate();
  panel.frame();
  EXPECT_FALSE(shows("-118 stitches with that change"));
  object(id).cached_blocks = cache(118);
  panel.frame();
  EXPECT_TRUE(shows("+118 stitches with that change"));

  // Another satin keeps its own count: its first showing tells nothing.
  object(other).cached_blocks = cache(50);
  app().front.selection = {other};
  panel.frames(2);
  EXPECT_FALSE(shows("+50 stitches with that change"));
  EXPECT_FALSE(shows("+118 stitches with that change"));
}

TEST_F(ObjectView, AConversionThatRemovesTheObjectEndsTheViewSafely) {
  design::Area a;
  a.rings = {ring(0, 0, 20)};
  const ObjectId id = add(a, Style::Tatami);
  // The command removes the object, as a conversion that replaces it does.
  app().run_command = [&](App& state, std::string_view command) {
    panel.commands.emplace_back(command);
    state.front.design.objects.clear();
  };
  show(id);
  const auto bar = convert_menu(app());
  const auto items = bar.items();
  ASSERT_FALSE(items.empty());
  const std::string label = items.front().get().label;
  panel.click("Convert the shape\u2026");
  const gui::AccessNode* item = panel.node(label);
  ASSERT_NE(item, nullptr) << label;
  panel.click_at(gui::centre_of(*item->bounds));
  EXPECT_EQ(panel.commands, std::vector<std::string>{std::string(items.front().get().id)});
  EXPECT_TRUE(app().front.design.objects.empty());
  panel.frames(2);
  EXPECT_EQ(panel.node("Object name"), nullptr);
}

// A conversion may keep the object's id and change what it is: into plain stitches, or
// into a role object. The cards planned for the old kind must not be drawn over the new.
TEST_F(ObjectView, AConversionThatKeepsTheIdButChangesTheKindEndsTheViewSafely) {
  struct Case {
    std::string name;
    std::function<void(design::EmbObject&)> convert;
    std::string shown_after;  // a label the next frames show for the new kind
  };
  const std::vector<Case> cases{
      {"into plain stitches",
       [](design::EmbObject& o) {
         design::Stitches stitches;
         stitches.pts = {{{0, 0}, design::ManualCmd::Stitch}, {{5, 0}, design::ManualCmd::Stitch}};
         o.shape = stitches;
       },
       "Plain stitches"},
      {"into a cut line", [](design::EmbObject& o) { o.set_role(design::RoleKind::CutLine); }, "Role"},
  };
  for (const Case& c : cases) {
    app().front.design.objects.clear();
    panel.commands.clear();
    design::Area a;
    a.rings = {ring(0, 0, 20)};
    const ObjectId id = add(a, Style::Tatami);
    app().run_command = [&](App& state, std::string_view command) {
      panel.commands.emplace_back(command);
      c.convert(*state.front.design.get(id));
    };
    show(id);
    const auto bar = convert_menu(app());
    const auto items = bar.items();
    ASSERT_FALSE(items.empty()) << c.name;
    const std::string label = items.front().get().label;
    panel.click("Convert the shape\u2026");
    const gui::AccessNode* item = panel.node(label);
    ASSERT_NE(item, nullptr) << c.name << ": " << label;
    panel.click_at(gui::centre_of(*item->bounds));
    ASSERT_EQ(panel.commands.size(), 1u) << c.name;
    ASSERT_NE(app().front.design.get(id), nullptr) << c.name;
    panel.frames(2);
    EXPECT_NE(panel.node("Object name"), nullptr) << c.name;
    EXPECT_NE(panel.node(c.shown_after), nullptr) << c.name;
    EXPECT_FALSE(heading("Stitch settings").has_value()) << c.name;
  }
}

TEST_F(ObjectView, PlainStitchesShowTheirOwnCardAndNoStitchType) {
  design::Stitches stitches;
  stitches.pts = {{{0, 0}, design::ManualCmd::Stitch}, {{5, 0}, design::ManualCmd::Stitch}};
  show(add(stitches, Style::Run));
  EXPECT_EQ(heading("Plain stitches"), std::optional<bool>(true));
  for (const char* title : {"Stitch type", "Stitch settings", "Underlay", "Path", "Shape"}) {
    EXPECT_FALSE(heading(title).has_value()) << title;
  }
  panel.click("\uE82E  Edit stitches");
  EXPECT_EQ(panel.commands, std::vector<std::string>{"tool.stitches"});
}

// ---- idle frames: a panel only looked at never marks the document ----

// Values no row shows exactly, or values beyond what the rows allow (as a pasted setting,
// a style switch or another program leaves them), with underlay layers the rows hold to
// a half turn or a range and an applique's stages.
Params idle_values(Style style, bool beyond) {
  using design::params::UnderlayKind;
  Params p = Params::for_style(style);
  if (!beyond) {
    p.spacing = 0.4237;
    p.stitch_len = 2.7771;
    p.width = 2.2222;
    p.width_end = 1.234;
    p.pull_comp = 0.1234;
    p.overlap = 0.0777;
    p.min_len = 0.3333;
    p.max_len = 7.0777;
    p.motif_scale = 4.4444;
    p.angle = 33.3333;
    p.push_start = 0.07;
    p.seed = 777;
    p.gradient = design::params::Gradient{0.4237, 1.2345};
    p.blend = ThreadIndex{0};
    p.follow = design::params::FollowCurves{0.1111, 1.2345};
    p.underlay = {{UnderlayKind::Fill, 0.1111, 2.7777, 270.0, 3.1111}, {UnderlayKind::Zigzag, 0.3333, 1.2345, 0, 2.4444}};
  } else {
    p.spacing = 25.0;
    p.stitch_len = 0.1;
    p.width = 16.0;
    p.width_end = 20.0;
    p.pull_comp = 2.5;
    p.pull_pct = 60.0;
    p.overlap = 4.0;
    p.min_len = 2.5;
    p.max_len = 1.5;
    p.motif_scale = 45.0;
    p.angle = 200.0;
    p.push_start = 4.5;
    p.push_end = 3.5;
    p.repeats = 12;
    p.bean = 2;
    p.seed = 123456;
    p.gradient = design::params::Gradient{0.1, 25.0};
    p.follow = design::params::FollowCurves{1.5, 0.1};
    p.underlay = {{UnderlayKind::Fill, 5.5, 0.1, 270.0, 14.0}, {UnderlayKind::Edge, 7.0, 0.0, -200.0, 0.2}};
  }
  p.applique.tack_inset = 0.4237;
  p.applique.tack_width = 1.2345;
  p.applique.cover_width = 2.7777;
  p.applique.cut_offset = 0.1111;
  p.applique.frame_out = true;
  p.applique.frame_out_mm = 55.5555;
  return p;
}

// A shape that takes the style: an open line for the line and column styles, a square
// for the fills and the applique.
design::Shape idle_shape(Style style, double at) {
  if (design::params::is_area(style)) {
    design::Area a;
    a.rings = {ring(at, 0, 30)};
    return a;
  }
  return design::Path{{Node::corner({at, 0}), Node::corner({at + 30, 0})}, false};
}

// One of the document's three change marks set.
bool any_mark(App& app) { return app.front.history.changed || app.front.edited || app.front.replan; }

TEST(IdleFrames, TenFramesOfEachStyleLeaveTheDocumentUnmarked) {
  for (const Style style : design::params::all_styles) {
    for (const bool beyond : {false, true}) {
      for (const production::Units units : {production::Units::Millimetres, production::Units::Inches}) {
        Panel panel;
        App& app = panel.app();
        app.library.units = units;
        const ObjectId id = app.front.design.add(idle_shape(style, 0), style, ThreadIndex{0});
        app.front.design.get(id)->params = idle_values(style, beyond);
        const Params before = app.front.design.get(id)->params;
        app.front.selection = {id};
        panel.clear_marks();
        panel.frames(10);
        const std::string what = std::string(properties::style_name(style)) + (beyond ? ", beyond" : ", odd") +
                                 (units == production::Units::Inches ? ", in" : ", mm");
        ASSERT_NE(panel.node("Object name"), nullptr) << what;
        EXPECT_FALSE(any_mark(app)) << what;
        EXPECT_EQ(app.front.design.get(id)->params, before) << what;
      }
    }
  }
}

TEST(IdleFrames, TenFramesOfASelectionLeaveTheDocumentUnmarked) {
  // Two objects of each style, the second with its own spacing so the row shows "Mixed";
  // then three styles together, which show the direction row alone.
  std::vector<std::vector<Style>> selections;
  for (const Style style : design::params::all_styles) selections.push_back({style, style});
  selections.push_back({Style::Satin, Style::Tatami, Style::Run});
  for (const std::vector<Style>& styles : selections) {
    for (const bool beyond : {false, true}) {
      for (const production::Units units : {production::Units::Millimetres, production::Units::Inches}) {
        Panel panel;
        App& app = panel.app();
        app.library.units = units;
        std::vector<Params> before;
        for (std::size_t i = 0; i < styles.size(); ++i) {
          const ObjectId id = app.front.design.add(idle_shape(styles[i], 40.0 * static_cast<double>(i)), styles[i],
                                                   ThreadIndex{0});
          Params& p = app.front.design.get(id)->params;
          p = idle_values(styles[i], beyond);
          if (i == 1) p.spacing += 0.01;
          before.push_back(p);
          app.front.selection.push_back(id);
        }
        panel.clear_marks();
        panel.frames(10);
        std::string what(properties::style_name(styles.front()));
        if (styles.size() > 2) what += " and others";
        what += std::string(beyond ? ", beyond" : ", odd") + (units == production::Units::Inches ? ", in" : ", mm");
        ASSERT_NE(panel.node("Stitch settings"), nullptr) << what;
        EXPECT_FALSE(any_mark(app)) << what;
        for (std::size_t i = 0; i < styles.size(); ++i) {
          EXPECT_EQ(app.front.design.objects[i].params, before[i]) << what << ", object " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace props_panel_test
