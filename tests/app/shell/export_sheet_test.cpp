// The Export for machine and machine limits sheets through the real frame on the headless
// host: machine rows, the sewing check boxes and "Review" used by pointer, Return firing
// the primary once, Escape closing; the limits sheet's sixteen bullets in order, each
// bullet at the top of its wrapping row, and Return on "Close".
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/sheet.hpp"
#include "app/shell/frame.hpp"
#include "app/state/production/export_form.hpp"
#include "app/state/production/limits_text.hpp"
#include "sheet_frame.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace tavelo::app::shell {
namespace export_sheet_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

using sheet_frame::published;

// The primary's accessible label: the export icon's glyph, two blanks, the text.
std::string primary(std::string_view ext) {
  return tavelo::ui::widgets::glyph("export") + "  Export " + std::string(ext) + "\u2026";
}

using ExportShell = sheet_frame::SheetFrame;

TEST(ExportSheet, RowsChecksReviewReturnAndEscape) {
  ExportShell s;
  s.app().open_sheet(SheetKind::Export);
  s.frames(3);
  EXPECT_TRUE(s.node("Export for machine"));
  EXPECT_TRUE(s.node(primary("DST")));
  EXPECT_TRUE(s.node(export_form::tc_label)) << "DST shows the TC check box";
  EXPECT_FALSE(s.node(export_form::single_needle)) << "the EOX has fifteen needles";

  // A machine row brings its type, and the primary names it.
  ASSERT_TRUE(published("dialog:list:Brother / Baby Lock   PES"));
  s.click(gui::centre_of(*published("dialog:list:Brother / Baby Lock   PES")));
  EXPECT_EQ(s.app().machine().label, "Brother / Baby Lock");
  EXPECT_EQ(s.app().export_format(), formats::Format::Pes);
  EXPECT_TRUE(s.node(primary("PES")));
  EXPECT_FALSE(s.node(export_form::tc_label));
  EXPECT_TRUE(s.node(export_form::single_needle));

  // A sewing check box edits the design and marks it changed.
  const bool ties = s.app().front.design.sewing.ties;
  s.app().front.edited = false;
  s.click_node(export_form::ties_label);
  EXPECT_NE(s.app().front.design.sewing.ties, ties);
  EXPECT_TRUE(s.app().front.edited);

  // Return fires the primary once: an empty design has nothing to export.
  const std::string nothing = "Nothing to export yet. Add or auto-digitize some stitches first.";
  s.driver.ctx().clear_focus();
  s.frame();
  s.press(gui::Key::Enter);
  s.frames(3);
  EXPECT_EQ(s.toasts_saying(nothing), 1u);
  EXPECT_EQ(s.app().sheet, SheetKind::Export) << "a refused export leaves the sheet open";

  // Failing checks offer "Review", which opens the Checks tab and closes the sheet.
  diagnostics::Warning w;
  w.message = "Too dense";
  w.severity = diagnostics::Severity::Error;
  s.app().front.warnings = {w};
  s.frames(2);
  EXPECT_TRUE(s.node("1 check failing"));
  s.click_node("Review");
  EXPECT_EQ(s.app().left_tab, LeftTab::Checks);
  EXPECT_EQ(s.app().sheet, SheetKind::None);

  // Escape closes it, and the choices outlive it.
  s.app().open_sheet(SheetKind::Export);
  s.frames(3);
  EXPECT_TRUE(s.node(primary("PES")));
  s.press(gui::Key::Escape);
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  EXPECT_EQ(s.app().machine().label, "Brother / Baby Lock");
}

TEST(LimitsSheet, TheBulletsInOrderEachAtTheTopOfItsRow) {
  // A screen narrower than the sheet's own width: the window shrinks to it.
  gui::HeadlessOptions narrow;
  narrow.screen_size = {520.0f, 900.0f};
  ExportShell s(narrow);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    s.app().open_sheet(SheetKind::Limits);
    s.frames(3);
    EXPECT_TRUE(s.node(limits_text::title));
    EXPECT_TRUE(s.node(limits_text::subtitle));
    EXPECT_TRUE(s.node(limits_text::closing_note));
    // Every bullet is followed by its text, in the table's order, headings between.
    std::vector<std::string> expected;
    for (const limits_text::Section& section : limits_text::sections) {
      expected.emplace_back(section.heading);
      for (const std::string_view row : section.rows) expected.emplace_back(row);
    }
    std::vector<std::string> shown;
    std::size_t wrapped = 0;
    const std::vector<gui::AccessNode>& nodes = s.nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const std::string& label = nodes[i].label;
      if (label == "The DST file" || label == "On the Poolin EOX") shown.push_back(label);
      if (label != limits_text::bullet || i + 1 >= nodes.size()) continue;
      const gui::AccessNode& text = nodes[i + 1];
      shown.push_back(text.label);
      ASSERT_TRUE(nodes[i].bounds && text.bounds);
      EXPECT_FLOAT_EQ(nodes[i].bounds->min.y, text.bounds->min.y) << text.label;
      EXPECT_GT(text.bounds->min.x, nodes[i].bounds->max.x) << "the text never runs under the bullet";
      if (text.bounds->height() > 1.5f * nodes[i].bounds->height()) ++wrapped;
    }
    EXPECT_EQ(shown, expected);
    EXPECT_GT(wrapped, 0u) << "the long rows wrap beside their bullets";
    s.driver.ctx().clear_focus();
    s.frame();
    s.press(gui::Key::Enter);  // "Close"
    EXPECT_EQ(s.app().sheet, SheetKind::None);
    // Whatever design is open next, the sheet says the same.
    s.app().front.design.name = "Other";
  }
}

}  // namespace
}  // namespace export_sheet_test
}  // namespace tavelo::app::shell
