// The multi-selection column through the frame driver: the heading, the group members
// card and its pick, the stitch settings card's two forms, and the direction row's edit
// reaching only the objects it applies to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel_support.hpp"

namespace props_panel_test {
namespace {

using design::params::Style;

// Each test gets its own fixture, and so its own panel and design. The helpers add objects
// straight to the app's front design and return their ids; a test then sets the selection, runs
// frames so the panel draws it, and looks up the labels that were drawn.
class MultiPanel : public ::testing::Test {
 protected:
  // An open satin line at `y`.
  ObjectId satin(double y, double spacing) {
    design::Path p{{design::Node::corner({0, y}), design::Node::corner({30, y})}, false};
    const ObjectId id = panel.app().front.design.add(std::move(p), Style::Satin, ThreadIndex{0});
    panel.app().front.design.get(id)->params.spacing = spacing;
    return id;
  }
  ObjectId tatami(double x) {
    design::Area a;
    a.rings.push_back({design::Node::corner({x, 40}), design::Node::corner({x + 20, 40}),
                       design::Node::corner({x + 20, 60}), design::Node::corner({x, 60})});
    return panel.app().front.design.add(std::move(a), Style::Tatami, ThreadIndex{0});
  }
  // Dereferences the lookup, so `id` must belong to an object still in the design.
  design::EmbObject& object(ObjectId id) { return *panel.app().front.design.get(id); }

  Panel panel;
};

TEST_F(MultiPanel, TheHeadingCountsTheSelection) {
  const ObjectId a = satin(0, 0.4);
  const ObjectId b = satin(10, 0.5);
  panel.app().front.selection = {a, b};
  panel.frames(3);
  EXPECT_NE(panel.node("2 objects"), nullptr);
  EXPECT_NE(panel.node("0 stitches together"), nullptr);
  EXPECT_NE(panel.node("Stitch settings"), nullptr);
  EXPECT_EQ(panel.node("In this group"), nullptr);
}

TEST_F(MultiPanel, PickingAGroupMemberSelectsItAndStopsThePanel) {
  const ObjectId a = satin(0, 0.4);
  const ObjectId b = tatami(40);
  object(a).name = "Stem";
  object(b).name = "Leaf";
  // Sharing a group number is what turns the heading into "2 objects, grouped" and brings up the
  // member card.
  object(a).group = 3;
  object(b).group = 3;
  panel.app().front.selection = {a, b};
  panel.frames(3);
  ASSERT_NE(panel.node("2 objects, grouped"), nullptr);
  ASSERT_NE(panel.node("In this group"), nullptr);
  ASSERT_NE(panel.node("Leaf · Tatami fill"), nullptr);
  panel.click("Leaf · Tatami fill");
  EXPECT_EQ(panel.app().front.selection, (std::vector<ObjectId>{b}));
  EXPECT_EQ(panel.app().front.key_object, b);
  EXPECT_FALSE(panel.marked());
}

TEST_F(MultiPanel, MixedStylesShowOnlyTheDirectionRowAndItsNote) {
  const ObjectId s = satin(0, 0.4);
  const ObjectId f = tatami(40);
  panel.app().front.selection = {s, f};
  panel.frames(3);
  EXPECT_NE(panel.node("Stitch direction"), nullptr);
  // The satin is left out of the count: two objects are selected, but only the fill has a
  // direction to set.
  EXPECT_NE(panel.node("Sets the direction of the 1 selected object that has one. Select objects of one stitch type "
                       "to edit the rest of their settings."),
            nullptr);
  EXPECT_EQ(panel.node("Changes apply to every selected object."), nullptr);
}

TEST_F(MultiPanel, TheDirectionRowTurnsTheFillAndLeavesTheSatin) {
  const ObjectId s = satin(0, 0.4);
  const ObjectId f = tatami(40);
  panel.app().front.selection = {s, f};
  // A copy of all the satin's settings, so the comparison at the end catches a change to any of
  // them, not just the angle.
  const design::params::Params satin_before = object(s).params;
  panel.frames(3);
  panel.clear_marks();
  // Typed into the row's number field.
  const gui::AccessNode* field = nullptr;
  // The role is checked too, so another node with the same label is not taken for the number
  // field. `field` points into the last frame's tree, so its id is used before more frames are
  // run.
  for (const gui::AccessNode& n : panel.driver.ctx().last_access_tree().nodes) {
    if (n.label == "Stitch direction" && n.role == gui::Role::SpinButton) field = &n;
  }
  ASSERT_NE(field, nullptr);
  panel.driver.ctx().request_focus(field->id);
  panel.frames(2);
  panel.driver.text("90");
  panel.frames(2);
  EXPECT_EQ(object(f).params.angle, 90.0);
  EXPECT_EQ(object(s).params, satin_before);
  EXPECT_TRUE(panel.marked());
}

TEST_F(MultiPanel, DifferingAnglesShowAsMixed) {
  struct Case {
    double satin_angle;
    bool mixed;
  };
  // The satin's angle counts in the comparison although the row does not turn satins: at 45 it
  // agrees with the fill's untouched starting angle, and at 30 it differs, so the field reads
  // "Mixed".
  for (const Case& c : {Case{45.0, false}, Case{30.0, true}}) {
    // A new panel for each case, so nothing the toolkit remembers from the first reaches the
    // second.
    Panel fresh;
    const auto add = [&](design::Shape shape, Style style) {
      return fresh.app().front.design.add(std::move(shape), style, ThreadIndex{0});
    };
    const ObjectId s = add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({30, 0})}, false},
                           Style::Satin);
    design::Area a;
    a.rings.push_back({design::Node::corner({0, 40}), design::Node::corner({20, 40}), design::Node::corner({20, 60})});
    const ObjectId f = add(std::move(a), Style::Tatami);
    fresh.app().front.design.get(s)->params.angle = c.satin_angle;
    fresh.app().front.selection = {s, f};
    fresh.frames(3);
    const gui::AccessNode* field = nullptr;
    for (const gui::AccessNode& n : fresh.driver.ctx().last_access_tree().nodes) {
      if (n.label == "Stitch direction" && n.role == gui::Role::SpinButton) field = &n;
    }
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->value == "Mixed", c.mixed) << field->value << " with the satin at " << c.satin_angle;
  }
}

TEST_F(MultiPanel, SatinsShowTheSharedCardAndNothingIsWrittenUntilEdited) {
  const ObjectId a = satin(0, 0.4);
  const ObjectId b = satin(10, 0.5);
  panel.app().front.selection = {a, b};
  panel.frames(3);
  EXPECT_NE(panel.node("Changes apply to every selected object."), nullptr);
  // Satins of a selection show the column's note under their direction label.
  EXPECT_NE(panel.node("Stitch direction"), nullptr);
  EXPECT_NE(panel.node("Satin stitches run across the column. Reshape its edges to turn them."), nullptr);
  // Drawing alone edits nothing.
  EXPECT_FALSE(panel.marked());
  // The two spacings differ, and drawing such a row must not write the first object's 0.4 over the
  // second's 0.5.
  EXPECT_EQ(object(a).params.spacing, 0.4);
  EXPECT_EQ(object(b).params.spacing, 0.5);
}

TEST_F(MultiPanel, SpacingByWidthReachesEverySatin) {
  const ObjectId a = satin(0, 0.4);
  const ObjectId b = satin(10, 0.4);
  // Only the second satin gets this length. If the click copied the first object's whole settings
  // instead of the one being changed, 3.1 would be lost.
  object(b).params.stitch_len = 3.1;
  panel.app().front.selection = {a, b};
  panel.frames(3);
  panel.clear_marks();
  panel.click("By width");
  // Asserted first, because the equality below would also hold with neither satin changed.
  ASSERT_TRUE(object(a).params.auto_spacing);
  EXPECT_EQ(object(b).params.auto_spacing, object(a).params.auto_spacing);
  EXPECT_EQ(object(b).params.stitch_len, 3.1);
  EXPECT_TRUE(panel.marked());
  // "Fixed" takes both tables away again.
  panel.click("Fixed");
  EXPECT_FALSE(object(a).params.auto_spacing);
  EXPECT_FALSE(object(b).params.auto_spacing);
  EXPECT_EQ(object(b).params.spacing, 0.4);
}

// The first object already has 0.4, so typing 0.4 changes nothing in it. An edit judged against
// the first object alone would be dropped; the second must still go from 0.5 to 0.4 and the
// document be marked.
TEST_F(MultiPanel, TheFirstObjectsValueTypedIntoAMixedRowReachesEveryObject) {
  const ObjectId a = satin(0, 0.4);
  const ObjectId b = satin(10, 0.5);
  panel.app().front.selection = {a, b};
  panel.frames(3);
  panel.clear_marks();
  const gui::AccessNode* field = nullptr;
  for (const gui::AccessNode& n : panel.driver.ctx().last_access_tree().nodes) {
    if (n.label == "Spacing" && n.role == gui::Role::SpinButton) field = &n;
  }
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(field->value, "Mixed");
  panel.driver.ctx().request_focus(field->id);
  panel.frames(2);
  panel.driver.text("0.4");
  panel.frames(2);
  EXPECT_EQ(object(a).params.spacing, 0.4);
  EXPECT_EQ(object(b).params.spacing, 0.4);
  EXPECT_TRUE(panel.marked());
}

TEST_F(MultiPanel, HandPlacedStitchesWithAFillShowNoStitchTypeCard) {
  const ObjectId f = tatami(40);
  design::Stitches st;
  st.pts = {{{0, 100}, design::ManualCmd::Stitch}, {{5, 100}, design::ManualCmd::Stitch}};
  // `add` takes a style even here, so the object carries Run though its shape is a list of points.
  // The type card must stay hidden in spite of it.
  const ObjectId h = panel.app().front.design.add(std::move(st), Style::Run, ThreadIndex{0});
  panel.app().front.selection = {f, h};
  panel.frames(3);
  EXPECT_EQ(panel.node("Stitch type"), nullptr);
  // The fill alone has settings; the styles differ and it sets a direction.
  EXPECT_NE(panel.node("Stitch direction"), nullptr);
}

}  // namespace
}  // namespace props_panel_test
