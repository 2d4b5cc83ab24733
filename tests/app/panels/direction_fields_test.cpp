// The Stitch direction section through the frame driver: its hints, the angle field's text
// ("Mixed" or the degrees), the preset segments with their minus signs and which one shows
// selected, and what a preset picked or an angle typed stores in every target.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../properties/panel_support.hpp"
#include "app/panels/panels.hpp"
#include "design/design.hpp"

namespace props_panel_test {
namespace direction_fields_test {
namespace {

using tavelo::ObjectId;
using tavelo::ThreadIndex;
using Style = design::params::Style;

// The section in a bar-wide wrapping row, as the options bar lays it out.
class Section : public Panel {
 public:
  Section() {
    column_width = 1200.0f;
    drawer = [](gui::Region& ui, App& app) {
      ui.scope(gui::Layout::wrapping().centred(), [&](gui::Region& row) { panels::direction_fields(row, app, false); });
    };
    app().tool = Tool::Angle;
  }
  ObjectId fill_at(double angle) {
    design::Area area;
    area.rings.push_back({design::Node::corner({0, 0}), design::Node::corner({10, 0}),
                          design::Node::corner({10, 10}), design::Node::corner({0, 10})});
    const ObjectId id = app().front.design.add(std::move(area), Style::Tatami, ThreadIndex{0});
    app().front.design.get(id)->params.angle = angle;
    app().front.selection.push_back(id);
    return id;
  }
  double angle(ObjectId id) { return app().front.design.get(id)->params.angle; }
  const gui::AccessNode* with_role(std::string_view label, gui::Role role) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.role == role && n.bounds) return &n;
    }
    return nullptr;
  }
  const gui::AccessNode* field() { return with_role("Stitch direction", gui::Role::SpinButton); }
  // The preset segment whose label is `label`.
  const gui::AccessNode* segment(std::string_view label) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.clickable && n.bounds) return &n;
    }
    return nullptr;
  }
  // The labels of the preset segments shown selected.
  std::vector<std::string> selected_presets() {
    std::vector<std::string> out;
    for (const char* label : {"0°", "45°", "90°", "\u221245°"}) {
      const gui::AccessNode* s = segment(label);
      if (s != nullptr && s->selected == true) out.emplace_back(label);
    }
    return out;
  }
  void enter(std::string text) {
    const gui::AccessNode* f = field();
    ASSERT_NE(f, nullptr);
    driver.ctx().request_focus(f->id);
    frames(2);
    driver.text(std::move(text));
    frame();
    driver.tap(gui::Key::Enter, [&](gui::Region& root) { draw(root); });
    frames(2);
  }
};

TEST(DirectionFields, WithoutTargetsOnlyTheHintShows) {
  struct Case {
    bool satin_selected;
    std::string hint;
  };
  for (const Case& c : {Case{false, "Drag a line across a fill, or select fills first."},
                        Case{true, "The selection has no stitch direction: satins follow their column, contours "
                                   "their outline."}}) {
    Section s;
    if (c.satin_selected) {
      const ObjectId id = s.app().front.design.add(
          design::Path{{design::Node::corner({0, 0}), design::Node::corner({20, 0})}, false}, Style::Satin,
          ThreadIndex{0});
      s.app().front.selection = {id};
    }
    s.frames(2);
    EXPECT_NE(s.node(c.hint), nullptr) << c.hint;
    EXPECT_EQ(s.field(), nullptr);
    EXPECT_EQ(s.segment("45°"), nullptr);
  }
}

TEST(DirectionFields, OneFillShowsItsAngleItsPresetAndTheCount) {
  Section s;
  s.fill_at(45);
  s.frames(2);
  ASSERT_NE(s.field(), nullptr);
  EXPECT_EQ(s.field()->value, "45°");
  EXPECT_NE(s.node("Direction"), nullptr);
  EXPECT_NE(s.node("1 object with a direction"), nullptr);
  EXPECT_EQ(s.selected_presets(), std::vector<std::string>{"45°"});
  // The presets in their order, the last with a minus sign, each telling what it sets.
  for (const char* label : {"0°", "45°", "90°", "\u221245°"}) {
    const gui::AccessNode* seg = s.segment(label);
    ASSERT_NE(seg, nullptr) << label;
    EXPECT_EQ(seg->description, std::string("Stitch direction ") + label);
  }
  EXPECT_LT(s.segment("90°")->bounds->min.x, s.segment("\u221245°")->bounds->min.x);
  EXPECT_EQ(s.segment("-45°"), nullptr);
  EXPECT_FALSE(s.app().front.history.changed) << "drawing alone changes nothing";
}

TEST(DirectionFields, TwoDifferingFillsShowMixedAndAPresetSetsBoth) {
  Section s;
  const ObjectId a = s.fill_at(45);
  const ObjectId b = s.fill_at(50);
  s.frames(3);
  EXPECT_EQ(s.field()->value, "Mixed");
  EXPECT_TRUE(s.selected_presets().empty());
  EXPECT_NE(s.node("2 objects with a direction"), nullptr);
  s.clear_marks();
  s.click("90°");
  EXPECT_EQ(s.angle(a), 90.0);
  EXPECT_EQ(s.angle(b), 90.0);
  EXPECT_TRUE(s.marked());
  EXPECT_EQ(s.field()->value, "90°");
  EXPECT_EQ(s.selected_presets(), std::vector<std::string>{"90°"});
}

TEST(DirectionFields, ThePresetMinus45OnAFillAt135StoresMinus45AndShowsSelected) {
  Section s;
  const ObjectId f = s.fill_at(135);
  s.frames(2);
  EXPECT_TRUE(s.selected_presets().empty());
  s.click("\u221245°");
  EXPECT_EQ(s.angle(f), -45.0);
  EXPECT_EQ(s.selected_presets(), std::vector<std::string>{"\u221245°"});
  EXPECT_EQ(s.field()->value, "-45°");
}

// An angle stored beyond a half turn selects the preset of its direction, and the section
// leaves it as it is until the person changes it.
TEST(DirectionFields, AStoredAngleBeyondAHalfTurnIsShownNotRewritten) {
  Section s;
  const ObjectId f = s.fill_at(405);
  s.frames(3);
  EXPECT_EQ(s.selected_presets(), std::vector<std::string>{"45°"});
  EXPECT_EQ(s.angle(f), 405.0);
  EXPECT_FALSE(s.marked());
}

TEST(DirectionFields, ATypedAngleIsStoredNormalisedInEveryTarget) {
  struct Case {
    std::string typed;
    double stored;
  };
  const std::vector<Case> cases = {
      {"540", 180}, {"-180", 180}, {"-540", 180}, {"181", -179}, {"270", -90}, {"12.5", 12.5}, {"30°", 30},
  };
  for (const Case& c : cases) {
    Section s;
    const ObjectId a = s.fill_at(10);
    const ObjectId b = s.fill_at(20);
    s.frames(2);
    s.enter(c.typed);
    EXPECT_EQ(s.angle(a), c.stored) << c.typed;
    EXPECT_EQ(s.angle(b), c.stored) << c.typed;
  }
}

}  // namespace
}  // namespace direction_fields_test
}  // namespace props_panel_test
