// The properties panel on the headless host through the frame driver, with the product's
// look: the window's state, its command runner recording the ids it is asked to run, and
// the panel drawn every frame into a column of the side panel's usual width. Controls are
// found by their accessible labels in the last frame's tree.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/properties/cards.hpp"
#include "app/shell/frame.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace props_panel_test {

namespace gui = zorl::gui;
using namespace tavelo;
using namespace tavelo::app;

class Panel {
 public:
  // The panel's column: 320 points wide, as tall as the window.
  static constexpr float width = 320.0f;

  Panel() {
    ui::kit::look::register_hooks();
    zorl::ui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zorl::ui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    driver.ctx().set_accessibility(true);
    window = std::make_unique<shell::WindowApp>(
        driver.ctx(), [](Host& host) { return App::with_library(host, production::Library{}); });
    app().library.setup_done = true;
    app().sheet = SheetKind::None;
    app().run_command = [this](App&, std::string_view id) { commands.emplace_back(id); };
    app().front.design.objects.clear();
  }
  App& app() { return window->app(); }

  // What is drawn in the column each frame: the properties panel unless a test of another
  // panel puts its own drawing here, and how wide the column is.
  std::function<void(gui::Region&, App&)> drawer = [](gui::Region& ui, App& app) {
    properties::properties_panel(ui, app);
  };
  float column_width = width;

  void draw(gui::Region& root) {
    const gui::Rect all = root.available();
    const gui::Rect column{all.min, {all.min.x + column_width, all.max.y}};
    auto inner = root.child_at(column, gui::Layout::down(), "props");
    drawer(*inner, app());
  }
  gui::FrameResult frame() {
    return driver.frame([&](gui::Region& root) { draw(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The node with this label that has a place on the screen, else none.
  const gui::AccessNode* node(std::string_view label) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.bounds) return &n;
    }
    return nullptr;
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) out.push_back(n.label);
    return out;
  }
  void click_at(gui::Vec2 at) {
    (void)driver.click(at, [&](gui::Region& root) { draw(root); });
    // Clicks a person makes are apart in time.
    for (int i = 0; i < 3; ++i) {
      driver.wait(0.1);
      frame();
    }
  }
  void click(std::string_view label) {
    const gui::AccessNode* n = node(label);
    ASSERT_NE(n, nullptr) << label;
    click_at(gui::centre_of(*n->bounds));
  }
  // The three change marks of the front document, all set.
  bool marked() { return app().front.history.changed && app().front.edited && app().front.replan; }
  void clear_marks() {
    app().front.history.changed = false;
    app().front.edited = false;
    app().front.replan = false;
  }

  gui::FrameDriver driver;
  std::unique_ptr<shell::WindowApp> window;
  std::vector<std::string> commands;
};

}  // namespace props_panel_test
