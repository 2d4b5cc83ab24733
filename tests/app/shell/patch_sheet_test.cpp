// The patch sheet through the real frame on the headless host: a row, a shape and the border
// choice by pointer, Cancel keeping the edits, Return adding the patch once, Escape.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/frame.hpp"
#include "app/shell/production_sheets.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

std::optional<gui::Rect> published(std::string_view name) {
  std::optional<gui::Rect> found;
  zui::registry::visit_rects([&](std::string_view n, const gui::Rect& r) {
    if (n == name) found = r;
  });
  return found;
}

struct Shell {
  gui::FrameDriver driver;
  std::unique_ptr<WindowApp> window;

  Shell() {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    driver.ctx().set_accessibility(true);
    window = std::make_unique<WindowApp>(driver.ctx(),
                                         [](Host& host) { return App::with_library(host, production::Library{}); });
    app().library.setup_done = true;
    app().sheet = SheetKind::None;
    app().run_command = [](App&, std::string_view) {};
  }
  App& app() { return window->app(); }
  void frame() {
    driver.frame([&](gui::Region& root) { window->frame_ui(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void open(SheetKind kind) {
    app().open_sheet(kind);
    frames(3);
  }
  void press(gui::Key key) {
    driver.key(key, true, {});
    frame();
    driver.key(key, false, {});
    frame();
  }
  // Return with nothing holding the keyboard, as the sheet's primary takes it.
  void press_return() {
    driver.ctx().clear_focus();
    frame();
    press(gui::Key::Enter);
  }
  void click(gui::Vec2 at) {
    driver.move_to({at.x, at.y - 200.0f});
    frame();
    driver.move_to(at);
    frame();
    driver.press();
    frame();
    driver.release();
    frame();
    // Clicks a person makes are apart in time too.
    for (int i = 0; i < 30; ++i) {
      driver.wait(0.05);
      frame();
    }
  }
  // The last frame's node with this label, when it has bounds.
  std::optional<gui::Rect> node(std::string_view label) const {
    for (const gui::AccessNode& n : const_cast<Shell*>(this)->driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.bounds) return n.bounds;
    }
    return std::nullopt;
  }
  void click_node(std::string_view label) {
    const auto at = node(label);
    ASSERT_TRUE(at) << label;
    click(gui::centre_of(*at));
  }
  std::size_t toasts_saying(std::string_view text) const {
    std::size_t n = 0;
    for (const Toast& t : const_cast<Shell*>(this)->app().toasts) n += t.text == text ? 1u : 0u;
    return n;
  }
};

TEST(PatchSheetWindow, RowsShapeAndBorderByPointerThenReturnAddsThePatchOnce) {
  Shell s;
  s.open(SheetKind::Patch);
  EXPECT_FALSE(published("dialog:close")) << "no close button in the header";
  EXPECT_TRUE(s.node("Size and border"));
  EXPECT_FALSE(s.node("Round corners")) << "the first template is round";
  const auto hexagon = published("dialog:list:Hexagon 3 in");
  ASSERT_TRUE(hexagon);
  s.click(gui::centre_of(*hexagon));
  EXPECT_EQ(s.app().patch_choice, 3u);
  EXPECT_FALSE(s.app().patch_edits);
  EXPECT_TRUE(s.node("Round corners"));

  s.click_node("Ellipse");
  ASSERT_TRUE(s.app().patch_edits);
  EXPECT_EQ(s.app().patch_edits->spec.kind, design::paths::ShapeKind::Ellipse);
  EXPECT_FALSE(s.node("Round corners"));
  s.click_node("Faux merrow");
  ASSERT_TRUE(s.app().patch_edits);
  EXPECT_EQ(s.app().patch_edits->merrow, production::MerrowLook::Rope);
  EXPECT_TRUE(s.node("Look"));

  // Cancel leaves everything for the next opening.
  s.app().patch_name = "Mine";
  s.click_node("Cancel");
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  s.open(SheetKind::Patch);
  ASSERT_TRUE(s.app().patch_edits);
  EXPECT_EQ(s.app().patch_edits->spec.kind, design::paths::ShapeKind::Ellipse);
  EXPECT_EQ(s.app().patch_choice, 3u);
  EXPECT_EQ(s.app().patch_name, "Mine");

  s.press_return();
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  ASSERT_EQ(s.app().front.design.objects.size(), 2u);
  EXPECT_EQ(s.app().front.design.objects[0].style, design::Style::Applique);
  EXPECT_EQ(s.app().front.selection.size(), 2u);
  s.press_return();
  EXPECT_EQ(s.toasts_saying("Patch added. Put decoration between the base and the border in the sequence."), 1u);
  EXPECT_EQ(s.app().front.design.objects.size(), 2u);
}

TEST(PatchSheetWindow, EscapeClosesAndTheAppliqueButtonWantsOneArea) {
  Shell s;
  using design::Node;
  design::Area area;
  area.rings.push_back({Node::corner({0, 0}), Node::corner({20, 0}), Node::corner({20, 20}), Node::corner({0, 20})});
  const ObjectId id = s.app().front.design.add(std::move(area), design::Style::Tatami, ThreadIndex{0});
  s.open(SheetKind::Patch);
  EXPECT_FALSE(s.node("Make the selected shape an applique"));
  s.press(gui::Key::Escape);
  EXPECT_EQ(s.app().sheet, SheetKind::None);

  s.app().front.selection = {id};
  s.open(SheetKind::Patch);
  s.click_node("Make the selected shape an applique");
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  EXPECT_EQ(s.app().front.design.get(id)->style, design::Style::Applique);
  EXPECT_EQ(s.app().front.design.objects.size(), 1u);
}

}  // namespace
}  // namespace tavelo::app::shell
