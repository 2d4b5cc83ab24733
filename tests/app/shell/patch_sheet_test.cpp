// The patch sheet through the real frame on the headless host: a row, a shape and the border
// choice by pointer, Cancel keeping the edits, Return adding the patch once, Escape.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/frame.hpp"
#include "app/shell/production_sheets.hpp"
#include "app/state/production/patch_form.hpp"
#include "sheet_frame.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace tavelo::app::shell {
namespace patch_sheet_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

using sheet_frame::published;

using Shell = sheet_frame::SheetFrame;

// One long session on a single sheet: each step starts from the state the step before it left, so
// the order of the clicks matters.
TEST(PatchSheetWindow, RowsShapeAndBorderByPointerThenReturnAddsThePatchOnce) {
  Shell s;
  s.open(SheetKind::Patch);
  EXPECT_FALSE(published("dialog:close")) << "no close button in the header";
  EXPECT_TRUE(s.node("Size and border"));
  EXPECT_FALSE(s.node("Round corners")) << "the first template is round";
  // The list row is found by its published rect and clicked in the middle. The ASSERT has to come
  // before the rect is used, as the optional is empty when the row was not drawn.
  const auto hexagon = published("dialog:list:Hexagon 3 in");
  ASSERT_TRUE(hexagon);
  s.click(gui::centre_of(*hexagon));
  EXPECT_EQ(patch_sheet(s.app()).choice, 3u);
  // Picking a template only changes the choice. The edits stay empty until a control of the patch
  // itself is touched, as the Ellipse click below does.
  EXPECT_FALSE(patch_sheet(s.app()).edits);
  EXPECT_TRUE(s.node("Round corners"));

  s.click_node("Ellipse");
  ASSERT_TRUE(patch_sheet(s.app()).edits);
  EXPECT_EQ(patch_sheet(s.app()).edits->spec.kind, design::paths::ShapeKind::Ellipse);
  // Round corners comes and goes with the shape: shown for the hexagon, gone again for the
  // ellipse.
  EXPECT_FALSE(s.node("Round corners"));
  s.click_node("Faux merrow");
  ASSERT_TRUE(patch_sheet(s.app()).edits);
  EXPECT_EQ(patch_sheet(s.app()).edits->merrow, production::MerrowLook::Rope);
  // The Look choice is there once the border is a faux merrow.
  EXPECT_TRUE(s.node("Look"));

  // Cancel leaves everything for the next opening.
  patch_sheet(s.app()).name = "Mine";
  s.click_node("Cancel");
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  // Edits, choice and name are all checked again on reopening, since Cancel closes the sheet
  // without resetting its form.
  s.open(SheetKind::Patch);
  ASSERT_TRUE(patch_sheet(s.app()).edits);
  EXPECT_EQ(patch_sheet(s.app()).edits->spec.kind, design::paths::ShapeKind::Ellipse);
  EXPECT_EQ(patch_sheet(s.app()).choice, 3u);
  EXPECT_EQ(patch_sheet(s.app()).name, "Mine");

  s.press_return();
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  // A patch is two objects, the applique base first, and both end up selected.
  ASSERT_EQ(s.app().front.design.objects.size(), 2u);
  EXPECT_EQ(s.app().front.design.objects[0].style, design::Style::Applique);
  EXPECT_EQ(s.app().front.selection.size(), 2u);
  // The sheet is closed by now, so this Return must add nothing: still one toast and two objects.
  s.press_return();
  EXPECT_EQ(s.toasts_saying("Patch added. Put decoration between the base and the border in the sequence."), 1u);
  EXPECT_EQ(s.app().front.design.objects.size(), 2u);
}

TEST(PatchSheetWindow, EscapeClosesAndTheAppliqueButtonWantsOneArea) {
  Shell s;
  using design::Node;
  design::Area area;
  // A closed 20 by 20 square, the one area the applique button needs.
  area.rings.push_back({Node::corner({0, 0}), Node::corner({20, 0}), Node::corner({20, 20}), Node::corner({0, 20})});
  const ObjectId id = s.app().front.design.add(std::move(area), design::Style::Tatami, ThreadIndex{0});
  s.open(SheetKind::Patch);
  // The shape exists but is not selected, so the button is not drawn at all.
  EXPECT_FALSE(s.node("Make the selected shape an applique"));
  s.press(gui::Key::Escape);
  EXPECT_EQ(s.app().sheet, SheetKind::None);

  s.app().front.selection = {id};
  s.open(SheetKind::Patch);
  s.click_node("Make the selected shape an applique");
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  // The shape is converted in place: the same id now has the applique style and the design still
  // holds one object.
  EXPECT_EQ(s.app().front.design.get(id)->style, design::Style::Applique);
  EXPECT_EQ(s.app().front.design.objects.size(), 1u);
}

}  // namespace
}  // namespace patch_sheet_test
}  // namespace tavelo::app::shell
