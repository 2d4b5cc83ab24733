// The library sheet through the real frame on the headless host: the section control,
// the hoops' save and remove buttons, typing a chart and adding it, removing it again,
// and the footer's "Done" on Return and Escape.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/frame.hpp"
#include "app/shell/production_sheets.hpp"
#include "app/state/production/library_form.hpp"
#include "sheet_frame.hpp"
#include "product/tavelo.hpp"
#include "production/palettes.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::shell {
namespace library_sheet_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

struct Shell : sheet_frame::SheetFrame {
  void open() { SheetFrame::open(SheetKind::Library); }
};

TEST(LibrarySheet, TheSectionControlSwitchesSections) {
  Shell s;
  s.open();
  ASSERT_TRUE(s.node("Library section"));
  EXPECT_TRUE(s.node("Stabilizers"));
  struct Case {
    const char* segment;
    std::uint8_t section;
    const char* shows;
  };
  for (const Case c : {Case{"Thread charts", 1, "Add your own from CSV"}, Case{"Styles", 2, "Stitch styles"},
                       Case{"Patches", 3, "Round 3 in (76 mm)"}, Case{"Hoops", 4, "None saved yet."},
                       Case{"Fabrics", 0, "Thread weight"}}) {
    SCOPED_TRACE(c.segment);
    s.click_node(c.segment);
    EXPECT_EQ(library_sheet(s.app()).section, c.section);
    EXPECT_TRUE(s.node(c.shows));
  }
  // No remove button on a built-in entry.
  s.click_node("Styles");
  EXPECT_FALSE(s.node("Remove this style"));
}

TEST(LibrarySheet, SavingAndRemovingTheCurrentHoop) {
  Shell s;
  library_sheet(s.app()).section = 7;  // past the last: the hoops
  s.open();
  EXPECT_TRUE(s.node("None saved yet."));
  s.click_node("Save the current hoop to the library");
  ASSERT_EQ(s.app().library.hoops.size(), 1u);
  EXPECT_EQ(s.app().library.hoops[0], s.app().front.design.hoop);
  EXPECT_TRUE(s.node("The current hoop is saved"));
  EXPECT_FALSE(s.enabled("The current hoop is saved"));
  EXPECT_FALSE(s.node("None saved yet."));

  s.click_node("Remove this hoop");
  EXPECT_TRUE(s.app().library.hoops.empty());
  EXPECT_TRUE(s.node("None saved yet."));
  EXPECT_TRUE(s.enabled("Save the current hoop to the library"));
}

TEST(LibrarySheet, ATypedChartIsAddedAndRemoved) {
  Shell s;
  library_sheet(s.app()).section = 1;
  s.open();
  EXPECT_FALSE(s.enabled("Add chart"));
  EXPECT_EQ(library_sheet(s.app()).chart_name, "My threads");
  s.click_node("CSV lines");
  s.driver.text("1001,Snow White,#ffffff");
  s.frames(2);
  EXPECT_EQ(library_sheet(s.app()).chart_csv, "1001,Snow White,#ffffff");
  EXPECT_TRUE(s.enabled("Add chart"));
  s.driver.ctx().clear_focus();
  s.frame();
  s.click_node("Add chart");
  ASSERT_EQ(s.app().library.palettes.size(), 1u);
  EXPECT_EQ(s.app().library.palettes[0].name, "My threads");
  EXPECT_EQ(library_sheet(s.app()).chart_csv, "");
  EXPECT_TRUE(s.node("My threads  (1 thread)"));

  // The built-in charts have no remove button, so the only one is the new chart's.
  s.click_node("Remove this chart");
  EXPECT_TRUE(s.app().library.palettes.empty());
  EXPECT_FALSE(s.node("My threads  (1 thread)"));
  EXPECT_FALSE(s.node("Remove this chart"));

  // A built-in chart's name offers the correction instead.
  library_sheet(s.app()).chart_name = "  janome (jef chart)";
  s.frames(2);
  EXPECT_TRUE(s.node("Correct Janome (JEF chart)"));
  EXPECT_FALSE(s.node("Add chart"));
}

TEST(LibrarySheet, ReturnIsDoneOnceAndEscapeCloses) {
  Shell s;
  s.open();
  s.driver.ctx().clear_focus();
  s.frame();
  s.press(gui::Key::Enter);
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  // The Return was used up by the first "Done": the sheet opened again stays.
  s.open();
  s.frames(3);
  EXPECT_EQ(s.app().sheet, SheetKind::Library);

  s.press(gui::Key::Escape);
  EXPECT_EQ(s.app().sheet, SheetKind::None);

  s.open();
  s.click_node("Done");
  EXPECT_EQ(s.app().sheet, SheetKind::None);
}

}  // namespace
}  // namespace library_sheet_test
}  // namespace tavelo::app::shell
