// The personalise sheet through the real frame on the headless host: the add button, Return
// laying the grid out once, the header close button and Escape.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/frame.hpp"
#include "app/shell/production_sheets.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "sheet_frame.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace tavelo::app::shell {
namespace personalize_sheet_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

using sheet_frame::published;

using Shell = sheet_frame::SheetFrame;

void show_lettering(App& app, std::string text) {
  app.front.design = design::Design::make_default();
  app.front.design.add(design::Text{design::Lettering::make(std::move(text), {0, 0}, 10.0)}, design::Style::SatinFill,
                       ThreadIndex{0});
}

TEST(PersonaliseSheet, ReturnLaysOutTheGridOnceAndTheSheetIsClosable) {
  Shell s;
  show_lettering(s.app(), "{name}");
  sheet_forms(s.app()).personalize.names = "Anna\nBen\n\nCara";
  s.open(SheetKind::Personalize);
  EXPECT_TRUE(s.node("3 names."));
  EXPECT_TRUE(s.node("One DST file per name\u2026"));
  EXPECT_FALSE(s.node("Add lettering with the field first."));
  EXPECT_TRUE(published("dialog:close"));
  // The names box has the keyboard when the sheet opens, so Return there is a new line.
  EXPECT_TRUE(s.driver.ctx().focused_id());

  s.press_return();
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  EXPECT_EQ(s.app().front.design.objects.size(), 3u);
  s.press_return();
  EXPECT_EQ(s.toasts_saying("Laid out 3 copies"), 1u);
  EXPECT_EQ(s.app().front.design.objects.size(), 3u);

  s.open(SheetKind::Personalize);
  s.press(gui::Key::Escape);
  EXPECT_EQ(s.app().sheet, SheetKind::None);
}

TEST(PersonaliseSheet, TheAddButtonMakesTheFieldAndReturnWaitsForIt) {
  Shell s;
  show_lettering(s.app(), "{name}");
  sheet_forms(s.app()).personalize.field = "team";
  s.open(SheetKind::Personalize);
  EXPECT_TRUE(s.node("No lettering contains {team} yet."));
  EXPECT_TRUE(s.node("Add lettering with the field first."));
  // Not ready: Return lays nothing out.
  s.press_return();
  EXPECT_EQ(s.app().sheet, SheetKind::Personalize);
  EXPECT_EQ(s.app().front.design.objects.size(), 1u);

  s.click_node("Add a {team} lettering");
  ASSERT_EQ(s.app().front.design.objects.size(), 2u);
  EXPECT_EQ(s.app().front.selection, std::vector<ObjectId>{s.app().front.design.objects.back().id});
  EXPECT_FALSE(s.node("No lettering contains {team} yet."));
  EXPECT_FALSE(s.node("Add lettering with the field first."));
  EXPECT_EQ(s.app().sheet, SheetKind::Personalize);
}

}  // namespace
}  // namespace personalize_sheet_test
}  // namespace tavelo::app::shell
namespace tavelo::app::shell {
namespace personalize_sheet_test {
namespace {
// The names box has the keyboard as the sheet opens; a person's first click on the add
// button above it is the button's, not only the end of the typing.
TEST(PersonaliseSheet, TheFirstClickWhileTheNamesBoxTypesReachesTheButton) {
  Shell s;
  show_lettering(s.app(), "{name}");
  sheet_forms(s.app()).personalize.field = "team";
  s.open(SheetKind::Personalize);
  ASSERT_TRUE(s.driver.ctx().focused_id());
  s.click_node("Add a {team} lettering");
  EXPECT_EQ(s.app().front.design.objects.size(), 2u);
}
}  // namespace
}  // namespace personalize_sheet_test
}  // namespace tavelo::app::shell
