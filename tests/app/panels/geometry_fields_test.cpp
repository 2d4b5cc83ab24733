// The Select tool's geometry fields through the frame driver, in a bar as wide as a roomy
// window: a typed X moves once, a locked reference stays put, a linked offset's distance is
// held off zero as soon as it is drawn, the array's chip, copy field and skip button, the
// "Align to" button's target and the summary's announcement.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../properties/panel_support.hpp"
#include "app/panels/panels.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/commands/command_table.hpp"
#include "app/state/properties/geometry_model.hpp"
#include "ops/units.hpp"
#include "ops/align.hpp"
#include "app/state/canvas/arrange.hpp"

namespace props_panel_test {
namespace geometry_fields_test {
namespace {

using design::Node;

design::Shape square(double x, double y, double side) {
  design::Area area;
  area.rings.push_back({Node::corner({x, y}), Node::corner({x + side, y}), Node::corner({x + side, y + side}),
                        Node::corner({x, y + side})});
  return area;
}

class Fields : public Panel {
 public:
  Fields() {
    column_width = 1600.0f;
    drawer = [this](gui::Region& ui, App& app) {
      ui.scope(gui::Layout::wrapping().centred(), [&](gui::Region& row) { panels::geometry_fields(row, app, inches); });
    };
    commands::attach(app());
    app().run_command = [this](App&, std::string_view id) { commands.emplace_back(id); };
  }
  bool inches = false;  // the lengths in inches, else millimetres
  ObjectId add(design::Shape shape) { return app().front.design.add(std::move(shape), Style::Tatami, ThreadIndex{0}); }
  design::EmbObject& object(ObjectId id) { return *app().front.design.get(id); }
  geom::BBox box_of(ObjectId id) { return ops::unit_bbox(app().front.design, std::vector<ObjectId>{id}); }
  // The field named `name`, as agents find it.
  const gui::AccessNode* field(std::string_view name) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == name && n.role == gui::Role::SpinButton) return &n;
    }
    return nullptr;
  }
  const gui::AccessNode* any(std::string_view label) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label) return &n;
    }
    return nullptr;
  }
  // Gives the field the keyboard focus and lets the frames run.
  void focus(std::string_view name) {
    const gui::AccessNode* f = field(name);
    ASSERT_NE(f, nullptr) << name;
    driver.ctx().request_focus(f->id);
    frames(2);
  }
  // A 10 mm square, selected and shown, its sizes free and its place read at the corner.
  ObjectId selected_square() {
    app().library.xy_reference.value = 0;
    canvas_state(app()).keep_proportions = false;
    const ObjectId id = add(square(0, 0, 10));
    app().front.selection = {id};
    frames(3);
    return id;
  }
  // Focuses the field, types `text` over what it shows and lets the frames run.
  void type(std::string_view name, std::string text) {
    focus(name);
    driver.text(std::move(text));
    frames(2);
    // Tab leaves the field, as a person finishing a number does.
    (void)driver.tap(gui::Key::Tab, [&](gui::Region& root) { draw(root); });
    frames(2);
  }
};

TEST(GeometryFields, NothingIsDrawnForASelectionWithoutOutline) {
  Fields bar;
  bar.frames(2);
  EXPECT_EQ(bar.field("X"), nullptr);
  bar.app().front.selection = {ObjectId{4242}};
  bar.frames(2);
  EXPECT_EQ(bar.field("X"), nullptr);
}

TEST(GeometryFields, ATypedXMovesTheSelectionOnce) {
  Fields bar;
  bar.app().library.xy_reference.value = 0;  // top left
  const ObjectId id = bar.add(square(-3.004, 1.0, 10));
  bar.app().front.selection = {id};
  bar.frames(3);
  ASSERT_NE(bar.field("X"), nullptr);
  EXPECT_EQ(bar.field("X")->numeric_value, std::optional<double>(-3.0));
  for (const char* name : {"Y", "W", "H", "Rotate by"}) EXPECT_NE(bar.field(name), nullptr) << name;
  bar.clear_marks();
  bar.type("X", "10");
  EXPECT_NEAR(bar.box_of(id).min.x, 10.0, 1e-9);
  EXPECT_NEAR(bar.box_of(id).min.y, 1.0, 1e-9);
  EXPECT_TRUE(bar.marked());
  // The frames after it show the new place and move nothing more.
  bar.clear_marks();
  bar.frames(5);
  EXPECT_NEAR(bar.box_of(id).min.x, 10.0, 1e-9);
  EXPECT_FALSE(bar.marked());
}

TEST(GeometryFields, ALockedReferenceStaysWhereItIs) {
  Fields bar;
  const ObjectId id = bar.add(square(0, 0, 10));
  bar.object(id).role = design::Role{design::RoleKind::Reference, false, false};
  bar.app().front.selection = {id};
  bar.frames(3);
  const design::Shape before = bar.object(id).shape;
  bar.type("X", "25");
  bar.type("W", "30");
  EXPECT_EQ(bar.object(id).shape, before);
  EXPECT_FALSE(bar.marked());
}

TEST(GeometryFields, AnOffsetAtZeroIsHeldOffItAsSoonAsItIsDrawn) {
  const struct {
    double stored;
    double shown;
  } cases[] = {{0.0, 0.05}, {-0.01, -0.05}, {2.0, 2.0}};
  for (const auto& c : cases) {
    Fields bar;
    const ObjectId source = bar.add(square(0, 0, 10));
    bar.object(source).name = "Badge";
    const ObjectId offset = bar.add(square(-1, -1, 12));
    design::OffsetLink link;
    link.source = source;
    link.distance = c.stored;
    bar.object(offset).link = link;
    bar.app().front.selection = {offset};
    bar.clear_marks();
    bar.frames(2);
    EXPECT_EQ(bar.object(offset).link->distance, c.shown) << c.stored;
    EXPECT_EQ(bar.marked(), c.stored != c.shown) << c.stored;
    // The offset block alone: no position fields.
    EXPECT_NE(bar.field("Offset distance"), nullptr);
    EXPECT_EQ(bar.field("X"), nullptr);
    EXPECT_NE(bar.any("Holes too"), nullptr);
    EXPECT_EQ(bar.any("Lines"), nullptr);
    EXPECT_NE(bar.node("From Badge"), nullptr);
    bar.click("From Badge");
    EXPECT_EQ(bar.app().front.selection, (std::vector<ObjectId>{source}));
  }
}

TEST(GeometryFields, AnOffsetWithoutItsSourceOnlyDetaches) {
  Fields bar;
  const ObjectId offset = bar.add(square(-1, -1, 12));
  design::OffsetLink link;
  link.source = ObjectId{999};
  link.distance = 1.0;
  bar.object(offset).link = link;
  bar.app().front.selection = {offset};
  bar.frames(2);
  EXPECT_EQ(bar.any("Holes too"), nullptr);
  bar.click("Detach");
  EXPECT_FALSE(bar.object(offset).link);
  EXPECT_TRUE(bar.marked());
}

TEST(GeometryFields, TheArrayBlockPicksAndSkipsACopy) {
  Fields bar;
  const ObjectId m = bar.add(square(0, 0, 10));
  bar.object(m).name = "Star";
  design::ArrayRec a;
  a.id = ObjectId{500};
  a.members = {m};
  for (int k = 0; k < 4; ++k) a.offsets.emplace_back(200 * k, 0);
  bar.app().front.design.arrays.push_back(a);
  bar.app().front.selection = {m};
  bar.frames(3);
  EXPECT_NE(bar.any("\uE296 Array of 4"), nullptr);
  // The whole array is selected: no size, rotate or mirror.
  EXPECT_EQ(bar.field("W"), nullptr);
  EXPECT_EQ(bar.field("Rotate by"), nullptr);
  EXPECT_EQ(bar.node("Skip this copy"), nullptr);
  bar.type("Picked copy", "3");
  ASSERT_TRUE(bar.app().front.picked_copy);
  EXPECT_EQ(*bar.app().front.picked_copy, (std::pair{a.id, std::size_t{2}}));
  bar.frames(2);
  EXPECT_NE(bar.any("Copy 3 of 4 of Star"), nullptr);
  bar.click("Skip this copy");
  EXPECT_EQ(bar.app().front.design.arrays.back().skipped, (std::vector<std::uint64_t>{2}));
  bar.frames(2);
  EXPECT_NE(bar.any("\uE296 Array of 3"), nullptr);
  EXPECT_NE(bar.node("Sew this copy"), nullptr);
  bar.click("Edit array\u2026");
  EXPECT_EQ(bar.commands, (std::vector<std::string>{"object.array"}));
}

TEST(GeometryFields, AlignToNamesTheHoopForOneObjectAndTheSummarySpeaks) {
  Fields bar;
  const ObjectId id = bar.add(square(0, 0, 10));
  bar.app().front.selection = {id};
  bar.frames(3);
  const gui::AccessNode* align = bar.node("Align to");
  ASSERT_NE(align, nullptr);
  EXPECT_EQ(align->value, "the hoop");
  const gui::AccessNode* summary = bar.node("1 object");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->value, "1 object");
  say(bar.app(), "Moved 2 mm right");
  bar.frames(2);
  EXPECT_EQ(bar.node("1 object")->value, "Moved 2 mm right");
  // The rotate buttons turn the object by the step.
  bar.click("Rotate clockwise by this much");
  EXPECT_TRUE(bar.marked());
}

TEST(GeometryFields, TheKeepProportionsButtonDecidesWhatWDoes) {
  const struct {
    bool keep;
    double w;
    double h;
  } cases[] = {{true, 20.0, 20.0}, {false, 20.0, 10.0}};
  for (const auto& c : cases) {
    Fields bar;
    bar.app().library.xy_reference.value = 0;  // sized about the top left
    const ObjectId id = bar.add(square(0, 0, 10));
    bar.app().front.selection = {id};
    bar.frames(3);
    // It starts on; a click turns it off.
    ASSERT_TRUE(canvas_state(bar.app()).keep_proportions);
    if (!c.keep) bar.click("Keep proportions");
    EXPECT_EQ(canvas_state(bar.app()).keep_proportions, c.keep);
    bar.type("W", "20");
    EXPECT_NEAR(bar.box_of(id).max.x, c.w, 1e-6) << c.keep;
    EXPECT_NEAR(bar.box_of(id).max.y, c.h, 1e-6) << c.keep;
  }
}

TEST(GeometryFields, IdleFramesEditNothing) {
  const struct {
    const char* what;
    bool array;
    bool offset;
  } cases[] = {{"plain", false, false}, {"array", true, false}, {"offset", false, true}};
  for (const auto& c : cases) {
    Fields bar;
    // A box whose edges fall between hundredths: shown rounded, never resized to that.
    const ObjectId id = bar.add(square(-3.3337, 1.0049, 10.0061));
    bar.app().front.selection = {id};
    if (c.array) {
      design::ArrayRec a;
      a.id = ObjectId{700};
      a.members = {id};
      a.offsets = {{0, 0}, {150, 0}, {300, 0}};
      bar.app().front.design.arrays.push_back(a);
    }
    if (c.offset) {
      const ObjectId o = bar.add(square(-5, -5, 20));
      design::OffsetLink link;
      link.source = id;
      link.distance = 1.25;
      bar.object(o).link = link;
      bar.app().front.selection = {o};
    }
    const design::Design before = bar.app().front.design;
    bar.clear_marks();
    bar.frames(10);
    EXPECT_FALSE(bar.marked()) << c.what;
    EXPECT_EQ(bar.app().front.design.objects, before.objects) << c.what;
  }
}

TEST(GeometryFields, AValueFinerThanShownEditsOnce) {
  const struct {
    const char* field;
    const char* typed;
    double left;
    double right;
  } cases[] = {{"X", "10.004", 10.004, 20.004}, {"W", "20.004", 0.0, 20.004}};
  for (const auto& c : cases) {
    Fields bar;
    const ObjectId id = bar.selected_square();
    bar.focus(c.field);
    bar.driver.text(c.typed);
    bar.frames(2);
    EXPECT_NEAR(bar.box_of(id).min.x, c.left, 1e-9) << c.field;
    EXPECT_NEAR(bar.box_of(id).max.x, c.right, 1e-9) << c.field;
    // Still in the field, the typed text differs from the rounded value every frame.
    const design::Shape there = bar.object(id).shape;
    bar.clear_marks();
    bar.frames(10);
    EXPECT_FALSE(bar.marked()) << c.field;
    EXPECT_EQ(bar.object(id).shape, there) << c.field;
  }
}

// A size typed key by key, as a person does: the leading 0 is applied at once and the
// selection takes it as a small share of its size, but the digits after it still go
// onto the typed text and the size ends as typed (before, 0.6 in ended as 0.005 in).
TEST(GeometryFields, ASizeTypedKeyByKeyEndsAsTyped) {
  const struct {
    const char* what;
    bool inches;
    const char* field;
    std::vector<std::string> keys;
    double w;  // millimetres
    double h;
  } cases[] = {
      {"W in inches", true, "W", {"0", ".", "6"}, 0.6 * 25.4, 10},
      {"H in inches", true, "H", {"0", ".", "2", "5"}, 10, 0.25 * 25.4},
      {"W in millimetres", false, "W", {"0", "8"}, 8, 10},
      {"H in millimetres", false, "H", {"0", ".", "5"}, 10, 0.5},
  };
  for (const auto& c : cases) {
    Fields bar;
    bar.inches = c.inches;
    const ObjectId id = bar.selected_square();
    bar.focus(c.field);
    for (const std::string& key : c.keys) {
      bar.driver.text(key);
      bar.frames(2);
    }
    (void)bar.driver.tap(gui::Key::Enter, [&](gui::Region& root) { bar.draw(root); });
    bar.frames(2);
    EXPECT_NEAR(bar.box_of(id).width(), c.w, 1e-6) << c.what;
    EXPECT_NEAR(bar.box_of(id).height(), c.h, 1e-6) << c.what;
  }
}

TEST(GeometryFields, NextCopyFieldsFollowDuplicateAndNameItsChord) {
  Fields bar;
  const ObjectId id = bar.add(square(0, 0, 10));
  bar.app().front.selection = {id};
  bar.frames(2);
  EXPECT_EQ(bar.field("Next copy across"), nullptr);
  duplicate_selected(bar.app());
  bar.frames(3);
  ASSERT_NE(bar.field("Next copy across"), nullptr);
  EXPECT_EQ(bar.field("Next copy across")->numeric_value, std::optional<double>(5.0));
  EXPECT_EQ(bar.field("Next copy down")->numeric_value, std::optional<double>(5.0));
  EXPECT_EQ(geometry::chord_text(bar.app(), "edit.duplicate"), "Ctrl+D");
  bar.type("Next copy across", "8");
  EXPECT_EQ(bar.app().front.last_duplicate->second, (geom::Pt{8.0, 5.0}));
  // Another selection: the fields go.
  bar.app().front.selection = {id};
  bar.frames(2);
  EXPECT_EQ(bar.field("Next copy across"), nullptr);
}

TEST(GeometryFields, TheAlignToMenuPicksTheTarget) {
  Fields bar;
  const ObjectId a = bar.add(square(0, 0, 10));
  const ObjectId b = bar.add(square(20, 0, 10));
  bar.app().front.selection = {a, b};
  bar.frames(3);
  EXPECT_EQ(bar.node("Align to")->value, "each other");
  bar.click("Align to");
  bar.frames(2);
  const gui::AccessNode* hoop = bar.any("The hoop");
  ASSERT_NE(hoop, nullptr);
  ASSERT_TRUE(hoop->bounds);
  bar.click_at(gui::centre_of(*hoop->bounds));
  EXPECT_EQ(bar.app().align_to, static_cast<std::uint8_t>(ops::AlignTarget::Hoop));
  bar.frames(2);
  EXPECT_EQ(bar.node("Align to")->value, "the hoop");
  // An align button runs its command.
  bar.click("Align left edges to the hoop");
  EXPECT_EQ(bar.commands, (std::vector<std::string>{"object.align.left"}));
}

TEST(GeometryFields, TheRotateStepKeepsToItsLimits) {
  const struct {
    const char* typed;
    double step;
  } cases[] = {{"500", 180.0}, {"0", 0.1}, {"22.5", 22.5}};
  for (const auto& c : cases) {
    Fields bar;
    const ObjectId id = bar.add(square(0, 0, 10));
    bar.app().front.selection = {id};
    bar.frames(3);
    EXPECT_EQ(bar.app().rotate_step, 15.0);
    bar.type("Rotate by", c.typed);
    EXPECT_EQ(bar.app().rotate_step, c.step) << c.typed;
  }
}

}  // namespace
}  // namespace geometry_fields_test
}  // namespace props_panel_test
