// The personalise sheet through the real frame on the headless host: the add button, Return
// laying the grid out once, the header close button and Escape.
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

void show_lettering(App& app, std::string text) {
  app.front.design = design::Design::make_default();
  app.front.design.add(design::Text{design::Lettering::make(std::move(text), {0, 0}, 10.0)}, design::Style::SatinFill,
                       ThreadIndex{0});
}

TEST(PersonaliseSheet, ReturnLaysOutTheGridOnceAndTheSheetIsClosable) {
  Shell s;
  show_lettering(s.app(), "{name}");
  s.app().forms.personalize.names = "Anna\nBen\n\nCara";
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
  s.app().forms.personalize.field = "team";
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
}  // namespace tavelo::app::shell
