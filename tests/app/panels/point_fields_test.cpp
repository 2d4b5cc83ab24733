// The Points tool's fields on the headless host through the frame driver: Return hands
// the keyboard to the first field only, a typed value edits once, idle frames over a
// letter change nothing, the letter fields' summary and reset, the point kind and the
// handle fields it brings, and the curvature readout.
#include <optional>
#include <string>
#include <vector>

#include "../properties/panel_support.hpp"
#include "app/panels/panels.hpp"
#include "design/design.hpp"

namespace props_panel_test {
namespace {

using design::Node;
using design::NodeKind;

class PointFieldsPanel : public Panel {
 public:
  PointFieldsPanel() {
    drawer = [](gui::Region& ui, App& app) {
      ui.scope(gui::Layout::wrapping().centred(), [&](gui::Region& row) { app::panels::node_fields(row, app, false); });
    };
    column_width = 1400.0f;
    app().tool = Tool::Points;
  }

  ObjectId add(design::Shape shape, Style style) {
    const ObjectId id = app().front.design.add(std::move(shape), style, ThreadIndex{0});
    app().front.selection = {id};
    return id;
  }
  // A line with a corner, a smooth point and a corner.
  ObjectId line() {
    design::Path p;
    p.nodes = {Node::corner({0, 0}), Node{{10, 6}, NodeKind::Smooth, std::nullopt, std::nullopt},
               Node::corner({20, 0})};
    return add(std::move(p), Style::Run);
  }
  const design::EmbObject& object(ObjectId id) { return *app().front.design.get(id); }

  // The editable field of that accessible name (its label beside it has the same text).
  const gui::AccessNode* field(std::string_view name) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == name && n.bounds && n.focusable) return &n;
    }
    return nullptr;
  }
  std::optional<gui::WidgetId> focused() { return driver.ctx().focused_id(); }
  // The Return key's request as the shell makes it: set for one frame, cleared at its end.
  void press_return() {
    app().type_values = true;
    frame();
    fields_took_it = !app().type_values;
    app().type_values = false;
    frames(2);
  }
  void type_into(std::string_view name, std::string text) {
    const gui::AccessNode* f = field(name);
    ASSERT_NE(f, nullptr) << name;
    driver.ctx().request_focus(f->id);
    frames(2);
    driver.text(std::move(text));
    frames(2);
  }
  bool fields_took_it = false;
};

class PointFields : public PointFieldsPanel, public ::testing::Test {};

TEST_F(PointFields, ReturnGivesTheKeyboardToTheFirstFieldOnly) {
  const ObjectId id = line();
  struct Case {
    std::string what;
    std::function<void()> pick;
    std::string focused;
  };
  design::Column c;
  // A left rail of one node: the rung's left end reads 0 along it, and its field still
  // comes first.
  c.left = {Node::corner({0, 0})};
  c.right = {Node::corner({0, 4}), Node::corner({20, 4})};
  c.rungs = {{{0, 0}, {10, 4}}};
  const std::vector<Case> cases{
      {"point", [&] { app().front.primary_point = 1; }, "X"},
      {"segment", [&] { app().front.picked_segment = std::pair<std::size_t, std::size_t>{0, 1}; }, "Bulge"},
      {"rung",
       [&] {
         add(c, Style::Satin);
         app().front.picked_rung = 0;
       },
       "Left end"},
  };
  for (const Case& k : cases) {
    app().front.selection = {id};
    app().front.primary_point.reset();
    app().front.picked_segment.reset();
    app().front.picked_rung.reset();
    driver.ctx().clear_focus();
    k.pick();
    frames(2);
    ASSERT_NE(field(k.focused), nullptr) << k.what;
    EXPECT_FALSE(focused()) << k.what;
    press_return();
    EXPECT_TRUE(fields_took_it) << k.what;
    EXPECT_EQ(focused(), field(k.focused)->id) << k.what;
    if (k.what == "point") {
      EXPECT_NE(focused(), field("Y")->id);
    }
  }
  // Without the request nothing takes the keyboard, and a request no field meets is the
  // shell's to drop.
  driver.ctx().clear_focus();
  app().front.picked_rung.reset();
  app().front.selection.clear();
  app().type_values = true;
  frames(2);
  EXPECT_TRUE(app().type_values);
  EXPECT_FALSE(focused());
}

TEST_F(PointFields, AValueTypedOnceEditsOnce) {
  const ObjectId id = line();
  app().front.primary_point = 1;
  app().front.picked_points = {2};
  frames(2);
  clear_marks();
  type_into("X", "15");
  // Both picked points moved by the same 5 mm, once.
  EXPECT_EQ(object(id).shape.points(), (std::vector<geom::Pt>{{0, 0}, {15, 6}, {25, 0}}));
  EXPECT_TRUE(marked());
  clear_marks();
  frames(5);
  EXPECT_FALSE(marked());
  EXPECT_EQ(object(id).shape.points(), (std::vector<geom::Pt>{{0, 0}, {15, 6}, {25, 0}}));
  EXPECT_NE(node("2 points"), nullptr);
  EXPECT_NE(node("Harmonize"), nullptr);
}

TEST_F(PointFields, IdleFramesOverALetterChangeNothing) {
  design::Lettering l = design::Lettering::make("Abc", {0, 0}, 10.0);
  design::GlyphAdjust wide;
  wide.index = 1;
  wide.width = 1.01;
  l.glyphs.push_back(wide);
  const ObjectId id = add(design::Text(std::move(l)), Style::SatinFill);
  app().front.picked_letter = 1;
  frames(1);
  clear_marks();
  const std::size_t depth = app().front.history.undo_depth();
  frames(10);
  EXPECT_FALSE(marked());
  EXPECT_EQ(app().front.history.undo_depth(), depth);
  const auto& glyphs = std::get<design::Text>(object(id).shape).lettering().glyphs;
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0], wide);
  EXPECT_NE(node("Letter \u201cb\u201d"), nullptr);
  EXPECT_NE(node("Its own: width 101%"), nullptr);
}

TEST_F(PointFields, ALettersOwnValuesAreSummedUpAndResetToTheWords) {
  // The letter is counted in characters: the third of "été" is its second "é".
  const auto lettering = [](PointFieldsPanel& p) {
    const ObjectId id = p.add(design::Text(design::Lettering::make("\u00e9t\u00e9", {0, 0}, 10.0)), Style::SatinFill);
    p.app().front.picked_letter = 2;
    p.frames(2);
    return id;
  };
  const auto glyphs = [](PointFieldsPanel& p, ObjectId id) {
    return std::get<design::Text>(p.object(id).shape).lettering().glyphs;
  };
  {
    // 100 percent typed over no adjustment leaves none.
    PointFieldsPanel fresh;
    const ObjectId id = lettering(fresh);
    EXPECT_NE(fresh.node("Letter \u201c\u00e9\u201d"), nullptr);
    EXPECT_EQ(fresh.node("Reset to the word's"), nullptr);
    fresh.type_into("Letter width", "100");
    EXPECT_TRUE(glyphs(fresh, id).empty());
  }
  const ObjectId id = lettering(*this);
  type_into("Letter width", "101");
  ASSERT_EQ(glyphs(*this, id).size(), 1u);
  EXPECT_EQ(glyphs(*this, id)[0].index, 2u);
  EXPECT_EQ(glyphs(*this, id)[0].width, 1.01);
  EXPECT_NE(node("Its own: width 101%"), nullptr);
  clear_marks();
  click("Reset to the word's");
  EXPECT_TRUE(glyphs(*this, id).empty());
  EXPECT_TRUE(marked());
  frames(2);
  EXPECT_EQ(node("Reset to the word's"), nullptr);
}

TEST_F(PointFields, APullTypedBecomesTheLettersOwn) {
  const ObjectId id = add(design::Text(design::Lettering::make("Ab", {0, 0}, 10.0)), Style::SatinFill);
  app().front.design.get(id)->params.pull_comp = 0.35;
  app().front.picked_letter = 0;
  frames(2);
  // Without its own pull the letter shows the object's.
  ASSERT_NE(field("Letter pull"), nullptr);
  EXPECT_EQ(field("Letter pull")->value, "0.35 mm");
  type_into("Letter pull", "0.5");
  const auto& glyphs = std::get<design::Text>(object(id).shape).lettering().glyphs;
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].pull, 0.5);
  EXPECT_NE(node("Its own: pull 0.5 mm"), nullptr);
}

TEST_F(PointFields, CornerBringsTheHandleFieldsAndSmoothTheOwnHandlesBox) {
  const ObjectId id = line();
  app().front.primary_point = 1;
  frames(2);
  EXPECT_NE(node("Own handles"), nullptr);
  EXPECT_EQ(field("In handle angle"), nullptr);
  EXPECT_NE(node("Point 2 of 3"), nullptr);
  click("Corner");
  EXPECT_EQ(std::get<design::Path>(object(id).shape).nodes[1].kind, NodeKind::Corner);
  frames(2);
  EXPECT_EQ(node("Own handles"), nullptr);
  // A corner without handles has no handle to show.
  EXPECT_EQ(field("In handle angle"), nullptr);
  click("Smooth");
  click("Own handles");
  EXPECT_TRUE(std::get<design::Path>(object(id).shape).nodes[1].h_out.has_value());
  frames(2);
  ASSERT_NE(field("Out handle angle"), nullptr);
  ASSERT_NE(field("In handle length"), nullptr);
}

TEST_F(PointFields, AnAngleTypedTurnsTheHandleCounterClockwiseOnTheScreen) {
  design::Path p;
  // The out handle 3 right and 4 up the screen (Y grows downwards): 53.13 degrees, 5 mm.
  p.nodes = {Node::corner({0, 0}), Node{{10, 0}, NodeKind::Corner, std::nullopt, geom::Pt{3, -4}},
             Node::corner({20, 0})};
  const ObjectId id = add(std::move(p), Style::Run);
  app().front.primary_point = 1;
  frames(2);
  ASSERT_NE(field("Out handle angle"), nullptr);
  EXPECT_EQ(field("In handle angle"), nullptr);
  EXPECT_EQ(field("Out handle length")->value, "5.00 mm");
  type_into("Out handle angle", "90");
  const design::Node& n = std::get<design::Path>(object(id).shape).nodes[1];
  ASSERT_TRUE(n.h_out);
  EXPECT_NEAR(n.h_out->x, 0.0, 1e-9);
  EXPECT_NEAR(n.h_out->y, -5.0, 1e-9);
  EXPECT_EQ(n.kind, NodeKind::Corner);
  type_into("Out handle length", "2");
  EXPECT_NEAR(n.h_out->y, -2.0, 1e-9);
}

TEST_F(PointFields, TheReadoutWarnsOfASatinTooTightForItsWidth) {
  design::Path p;
  p.nodes = {Node::corner({0, 0}), Node{{4, 3}, NodeKind::Symmetric, std::nullopt, std::nullopt}, Node::corner({8, 0})};
  const ObjectId id = add(std::move(p), Style::Satin);
  app().front.design.get(id)->params.width = 30.0;
  app().show_curvature = true;
  frames(2);
  bool warned = false;
  bool told = false;
  for (const std::string& l : labels()) {
    warned = warned || l == "Too tight for this 30.0 mm satin";
    told = told || l.starts_with("Tightest curve ");
  }
  EXPECT_TRUE(told);
  EXPECT_TRUE(warned);
  click("Curvature");
  EXPECT_FALSE(app().show_curvature);
  for (const std::string& l : labels()) EXPECT_FALSE(l.starts_with("Tightest curve ")) << l;
  EXPECT_NE(node("Close path"), nullptr);
  EXPECT_NE(node("Click a point, or drag the curve to bend it."), nullptr);
}

TEST_F(PointFields, StatesWithoutPointsSayWhy) {
  frames(2);
  EXPECT_NE(node("Click a shape to edit its points."), nullptr);
  design::Stitches st;
  st.pts = {{{0, 0}, design::ManualCmd::Stitch}, {{1, 0}, design::ManualCmd::Stitch}};
  add(std::move(st), Style::Run);
  frames(2);
  EXPECT_NE(node("Plain stitches have no points; use the stitch tool (E) to move single stitches."), nullptr);
  const ObjectId linked = line();
  app().front.design.get(linked)->link = design::OffsetLink{};
  frames(2);
  EXPECT_NE(node("This offset follows its source, so its points come from it."), nullptr);
  EXPECT_NE(node("Detach"), nullptr);
  app().front.selection = {ObjectId{999}};
  frames(2);
  EXPECT_EQ(node("Detach"), nullptr);
  EXPECT_EQ(node("Click a shape to edit its points."), nullptr);
}

}  // namespace
}  // namespace props_panel_test

