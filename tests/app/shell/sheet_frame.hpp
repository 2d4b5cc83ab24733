// The sheet tests' window: the real frame on the headless host with the product's look,
// an empty library and accessibility on, driven by pointer and keys as a person would, and
// read back through the last frame's accessibility tree and the published rects.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/frame.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace tavelo::app::shell::sheet_frame {

// The rect published under `name` in the last frame.
inline std::optional<zorl::gui::Rect> published(std::string_view name) {
  std::optional<zorl::gui::Rect> found;
  zorl::ui::registry::visit_rects([&](std::string_view n, const zorl::gui::Rect& r) {
    if (n == name) found = r;
  });
  return found;
}

struct SheetFrame {
  zorl::gui::FrameDriver driver;
  std::unique_ptr<WindowApp> window;

  explicit SheetFrame(zorl::gui::HeadlessOptions options = {}) : driver(options) {
    ui::kit::look::register_hooks();
    zorl::ui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zorl::ui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    driver.ctx().set_accessibility(true);
    window = std::make_unique<WindowApp>(driver.ctx(),
                                         [](Host& host) { return App::with_library(host, production::Library{}); });
    app().library.setup_done = true;
    app().sheet = SheetKind::None;
    app().run_command = [](App&, std::string_view) {};
  }
  App& app() { return window->app(); }
  const App& app() const { return window->app(); }
  void frame() {
    driver.frame([&](zorl::gui::Region& root) { window->frame_ui(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Opens the sheet and lets it settle.
  void open(SheetKind kind) {
    app().open_sheet(kind);
    frames(3);
  }
  void press(zorl::gui::Key key) {
    driver.key(key, true, {});
    frame();
    driver.key(key, false, {});
    frame();
  }
  // Return with nothing holding the keyboard, as the sheet's primary takes it.
  void press_return() {
    driver.ctx().clear_focus();
    frame();
    press(zorl::gui::Key::Enter);
  }
  void click(zorl::gui::Vec2 at) {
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
  const std::vector<zorl::gui::AccessNode>& nodes() { return driver.ctx().last_access_tree().nodes; }
  // The last frame's node with this label and bounds.
  const zorl::gui::AccessNode* find(std::string_view label) {
    for (const zorl::gui::AccessNode& n : nodes()) {
      if (n.label == label && n.bounds) return &n;
    }
    return nullptr;
  }
  // The last frame's last node with this label and bounds: a sheet's own, as the sheet is
  // drawn after the panels, whose cards may have controls of the same names.
  const zorl::gui::AccessNode* sheet_node(std::string_view label) {
    const zorl::gui::AccessNode* found = nullptr;
    for (const zorl::gui::AccessNode& n : nodes()) {
      if (n.label == label && n.bounds) found = &n;
    }
    return found;
  }
  void click_sheet_node(std::string_view label) {
    const zorl::gui::AccessNode* n = sheet_node(label);
    ASSERT_NE(n, nullptr) << label;
    click(zorl::gui::centre_of(*n->bounds));
  }
  // The label of the node holding the keyboard; "" when none does.
  std::string focused_label() {
    const auto id = driver.ctx().focused_id();
    if (!id) return {};
    for (const zorl::gui::AccessNode& n : nodes()) {
      if (n.id == *id) return n.label;
    }
    return "<unlabelled>";
  }
  std::optional<zorl::gui::Rect> node(std::string_view label) {
    const zorl::gui::AccessNode* n = find(label);
    return n != nullptr ? n->bounds : std::nullopt;
  }
  bool enabled(std::string_view label) {
    for (const zorl::gui::AccessNode& n : nodes()) {
      if (n.label == label) return !n.disabled;
    }
    return false;
  }
  void click_node(std::string_view label) {
    const auto at = node(label);
    ASSERT_TRUE(at) << label;
    click(zorl::gui::centre_of(*at));
  }
  std::size_t toasts_saying(std::string_view text) const {
    return static_cast<std::size_t>(std::ranges::count_if(app().toasts, [&](const Toast& t) { return t.text == text; }));
  }
};

}  // namespace tavelo::app::shell::sheet_frame
