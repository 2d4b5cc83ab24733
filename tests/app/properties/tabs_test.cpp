// The Design and Production tabs through the frame driver: the cards and their rows, a
// hoop picked from the dropdown, the Job fields typed into, the machine and output rows,
// and the idle frames over stored NaNs that must neither mark nor take undo steps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/state/properties/properties_design.hpp"
#include "app/state/properties/properties.hpp"
#include "app/state/properties/properties_state.hpp"
#include "panel_support.hpp"
#include "production/production.hpp"

namespace props_panel_test {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

class Tabs : public ::testing::Test, public Panel {
 public:
  Tabs() {
    app().front.selection.clear();
    properties_state(app()).panel_tab = properties::PanelTab::Design;
    frames(3);
    clear_marks();
  }
  design::Design& d() { return app().front.design; }
  // The first node whose label ends with `tail`, with a place on the screen.
  const gui::AccessNode* ending(std::string_view tail) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.bounds && n.label.ends_with(tail)) return &n;
    }
    return nullptr;
  }
  // The node with this label and role that has a place on the screen.
  const gui::AccessNode* with_role(std::string_view label, gui::Role role) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.bounds && n.label == label && n.role == role) return &n;
    }
    return nullptr;
  }
  // Opens the dropdown named `label` and picks the entry whose label ends with `entry`.
  void pick(std::string_view label, std::string_view entry) {
    const gui::AccessNode* box = with_role(label, gui::Role::ComboBox);
    ASSERT_NE(box, nullptr) << label;
    click_at(gui::centre_of(*box->bounds));
    const gui::AccessNode* item = ending(entry);
    ASSERT_NE(item, nullptr) << entry;
    click_at(gui::centre_of(*item->bounds));
  }
  // Frames as the window runs them while the pointer rests: a pending undo step is taken.
  void idle_frames(int n) {
    for (int i = 0; i < n; ++i) {
      frame();
      app().front.history.commit(app().front.design);
    }
  }
  // Replaces the text of the number field named `label` with `text` and commits it.
  void enter_number(std::string_view label, std::string text) {
    const gui::AccessNode* field = with_role(label, gui::Role::SpinButton);
    ASSERT_NE(field, nullptr) << label;
    // Focus by the keyboard selects the whole text, as Tab does.
    driver.ctx().request_focus(field->id);
    frames(2);
    driver.text(std::move(text));
    frame();
    driver.tap(gui::Key::Enter, [&](gui::Region& root) { draw(root); });
    frames(2);
  }
  std::string shown(std::string_view label) {
    const gui::AccessNode* field = with_role(label, gui::Role::SpinButton);
    return field != nullptr ? field->value : std::string("(none)");
  }
  void type(std::string_view label, gui::Role role, std::string text) {
    const gui::AccessNode* box = with_role(label, role);
    ASSERT_NE(box, nullptr) << label;
    click_at(gui::centre_of(*box->bounds));
    driver.text(std::move(text));
    frames(2);
  }
};

TEST_F(Tabs, TheDesignTabShowsItsFiveCards) {
  for (const char* title : {"Hoop", "Artwork", "Fabric and thread", "Joining objects", "Keyboard shortcuts"}) {
    EXPECT_NE(node(title), nullptr) << title;
  }
  // The open cards' rows are drawn; the closed ones' are not.
  for (const char* row : {"Name", "Shape", "Fabric colour", "Units", "Fabric", "Stabilizer", "Thread weight"}) {
    EXPECT_NE(node(row), nullptr) << row;
  }
  EXPECT_NE(ending("Import artwork…"), nullptr);
  EXPECT_EQ(node("Trim moves over"), nullptr);
  EXPECT_EQ(node("Ctrl+P"), nullptr);
  EXPECT_FALSE(marked());
}

TEST_F(Tabs, PickingAHoopCopiesItRaisesTheFitAndMarks) {
  app().front.fit_view = false;
  pick("Hoop", "  Cap (60×130)");
  EXPECT_EQ(d().hoop, design::hoop_presets()[8]);
  EXPECT_TRUE(app().front.fit_view);
  EXPECT_TRUE(marked());
  // The summary follows from the next frame once the card is closed.
  EXPECT_EQ(properties::design_cards(d())[0].summary, "Cap (60×130), cap frame");
}

TEST_F(Tabs, ShapeChangesRelabelTheSizeRowsAndKeepTheName) {
  EXPECT_NE(node("Sewing width"), nullptr);
  const std::string name = d().hoop.name;
  app().front.fit_view = false;
  click("Round or oval");
  EXPECT_EQ(d().hoop.shape, design::HoopShape::Round);
  EXPECT_EQ(d().hoop.name, name);
  EXPECT_NE(node("Field width"), nullptr);
  EXPECT_NE(node("Field height"), nullptr);
  EXPECT_EQ(node("Sewing width"), nullptr);
  EXPECT_FALSE(app().front.fit_view);
  EXPECT_TRUE(marked());
}

TEST_F(Tabs, SizesShowInTheUnitsInForceAndATypedSizeRenamesTheHoop) {
  app().library.units = production::Units::Inches;
  frames(2);
  EXPECT_EQ(shown("Sewing width"), "5.118 in");
  EXPECT_EQ(shown("Sewing height"), "7.087 in");
  EXPECT_FALSE(marked());

  app().library.units = production::Units::Millimetres;
  app().front.fit_view = false;
  frames(2);
  EXPECT_EQ(shown("Sewing width"), "130 mm");
  enter_number("Sewing width", "126.5");
  EXPECT_EQ(d().hoop.name, "Custom 126.5×180 mm");
  EXPECT_EQ(d().hoop.width, 126.5);
  EXPECT_EQ(d().hoop.height, 180.0);
  EXPECT_TRUE(marked());
  EXPECT_FALSE(app().front.fit_view);
  // The hoop no longer equals a preset: the dropdown shows the name and marks nothing.
  EXPECT_EQ(with_role("Hoop", gui::Role::ComboBox)->value, "Custom 126.5×180 mm");
}

TEST_F(Tabs, OpacityShowsAsAPercentAndIsStoredClamped) {
  d().backdrop = design::Backdrop{"/art/logo.png", {0, 0}, 80.0, 0.55f, true};
  frames(2);
  EXPECT_EQ(shown("Opacity"), "55%");
  enter_number("Opacity", "150");
  EXPECT_FLOAT_EQ(d().backdrop->opacity, 1.0f);
  EXPECT_TRUE(marked());
}

// The tab's width is the whole image's on the fabric, as the canvas draws it; resizing it
// resizes what a digitize sews of it alike, so the finished width follows.
TEST_F(Tabs, TheArtworksWidthIsTheWholeImagesAndTheFinishedWidthFollowsIt) {
  d().backdrop = design::Backdrop{"/art/logo.png", {0, 0}, 240.0, 0.55f, true, 0.375};
  frames(2);
  EXPECT_EQ(shown("Width"), "240.0 mm");
  enter_number("Width", "160");
  EXPECT_EQ(d().backdrop->width_mm, 160.0);
  EXPECT_EQ(d().backdrop->sewn_share, 0.375);
  EXPECT_EQ(design::finished_width(*d().backdrop), 60.0);
  EXPECT_TRUE(marked());
}

TEST_F(Tabs, AFabricPickAppliesItAndTheStabiliserRowReadsItInTheSameFrame) {
  pick("Fabric", "Knit polo");
  EXPECT_EQ(d().info.fabric, "Knit polo");
  EXPECT_EQ(d().info.stabilizer, "No-show mesh cutaway");
  EXPECT_TRUE(marked());
  ASSERT_EQ(app().toasts.size(), 1u);
  EXPECT_TRUE(app().toasts[0].text.starts_with("Set up for Knit polo: pull compensation "));
  EXPECT_EQ(with_role("Stabilizer", gui::Role::ComboBox)->value, "No-show mesh cutaway");
  // The same fabric again is applied again.
  pick("Fabric", "Knit polo");
  EXPECT_EQ(app().toasts.size(), 2u);
}

TEST_F(Tabs, TheStabiliserPickMarksThroughTheTabsFlag) {
  pick("Stabilizer", "Water-soluble topping");
  EXPECT_EQ(d().info.stabilizer, "Water-soluble topping");
  EXPECT_TRUE(marked());
  EXPECT_TRUE(app().toasts.empty());
}

TEST_F(Tabs, StoredNaNsNeitherMarkNorTakeUndoStepsOnIdleFrames) {
  // Both cards that compare numbers are open and hold a NaN.
  click("Joining objects");
  ASSERT_NE(node("Trim moves over"), nullptr);
  d().sewing.trim_len = nan;
  d().sewing.max_move = nan;
  d().hoop.width = nan;
  d().backdrop = design::Backdrop{"/art/logo.png", {0, 0}, nan, std::numeric_limits<float>::quiet_NaN(), true};
  frames(2);
  clear_marks();
  const std::size_t steps = app().front.history.undo_depth();
  idle_frames(8);
  EXPECT_FALSE(app().front.history.changed);
  EXPECT_FALSE(app().front.edited);
  EXPECT_EQ(app().front.history.undo_depth(), steps);
  EXPECT_TRUE(std::isnan(d().sewing.trim_len));
  EXPECT_TRUE(std::isnan(d().hoop.width));
}

TEST_F(Tabs, TheJoiningCheckboxesMarkInTheirFrame) {
  click("Joining objects");
  for (const char* box :
       {"Lock stitches at starts and ends", "Travel under stitching instead of jumping", "Return to the start when done"}) {
    clear_marks();
    const design::params::Sewing before = d().sewing;
    click(box);
    EXPECT_NE(d().sewing, before) << box;
    EXPECT_TRUE(marked()) << box;
  }
}

TEST_F(Tabs, TheShortcutsCardShowsItsNineteenRows) {
  click("Keyboard shortcuts");
  for (const properties::Shortcut& s : properties::shortcut_rows()) {
    EXPECT_NE(node(s.description), nullptr) << s.keys;
  }
}

TEST_F(Tabs, RemovingTheArtworkBringsTheImportButtonBack) {
  d().backdrop = design::Backdrop{"/art/logo.png", {0, 0}, 80.0, 0.55f, true};
  frames(2);
  EXPECT_NE(node("Show artwork"), nullptr);
  EXPECT_NE(node("logo.png"), nullptr);
  click("Remove");
  EXPECT_FALSE(d().backdrop);
  EXPECT_TRUE(marked());
  EXPECT_NE(ending("Import artwork…"), nullptr);
}

// ---- the Production tab ----

class ProductionTab : public Tabs {
 public:
  ProductionTab() {
    properties_state(app()).panel_tab = properties::PanelTab::Production;
    frames(3);
    clear_marks();
  }
};

TEST_F(ProductionTab, TypingTheCustomerMarksTheDocument) {
  for (const char* title : {"Job", "Machine", "Output"}) EXPECT_NE(node(title), nullptr) << title;
  EXPECT_NE(node("0 (goes up on every save)"), nullptr);
  type("Customer or job", gui::Role::TextInput, "Acme Bowls Club");
  EXPECT_EQ(d().info.customer, "Acme Bowls Club");
  EXPECT_TRUE(marked());
  clear_marks();
  type("Notes for the operator", gui::Role::MultilineTextInput, "Blue hat  ");
  EXPECT_EQ(d().info.notes, "Blue hat  ");
  EXPECT_TRUE(marked());
  // The revision is a label, not a field.
  EXPECT_EQ(d().info.revision, 0u);
}

TEST_F(ProductionTab, AFamilyPickChangesTheMachineOnly) {
  EXPECT_NE(ending("Threads on the needles…"), nullptr);  // the EOX has 15 needles
  pick("Model", "Brother / Baby Lock");
  EXPECT_EQ(app().machine(), production::machines()[2]);
  EXPECT_EQ(app().export_format(), formats::Format::Pes);
  EXPECT_FALSE(marked());
  EXPECT_NE(ending("Export PES…"), nullptr);
  EXPECT_EQ(ending("Threads on the needles…"), nullptr);
}

TEST_F(ProductionTab, TheOutputButtonsRunTheirCommands) {
  const gui::AccessNode* exp = ending("Export DST…");
  ASSERT_NE(exp, nullptr);
  click_at(gui::centre_of(*exp->bounds));
  const gui::AccessNode* sheet = ending("Worksheet…");
  ASSERT_NE(sheet, nullptr);
  click_at(gui::centre_of(*sheet->bounds));
  const gui::AccessNode* threads = ending("Threads on the needles…");
  ASSERT_NE(threads, nullptr);
  click_at(gui::centre_of(*threads->bounds));
  EXPECT_EQ(commands, (std::vector<std::string>{"file.export", "file.print_worksheet", "design.threads"}));
  EXPECT_FALSE(marked());
}

}  // namespace
}  // namespace props_panel_test
