// The auto-digitize sheet's settings column on the headless host through the frame
// driver, with the product's look: the window's state, the column drawn alone every frame
// into a column of the sheet's usual width inside a scroll area, and hand-made previews.
// Controls are found by their accessible labels in the last frame's tree, or by the names
// they are published under.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/auto/auto.hpp"
#include "app/shell/frame.hpp"
#include "app/state/auto/auto_column.hpp"
#include "app/state/auto/auto_state.hpp"
#include "color/color.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace auto_column_test {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
using namespace tavelo;
using namespace tavelo::app;

class Column {
 public:
  static constexpr float width = 380.0f;

  Column() : driver(gui::HeadlessOptions{{1440.0f, 2400.0f}}) {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    driver.ctx().set_accessibility(true);
    window = std::make_unique<shell::WindowApp>(
        driver.ctx(), [](Host& host) { return App::with_library(host, production::Library{}); });
    app().library.setup_done = true;
    app().sheet = SheetKind::None;
    app().run_command = [](App&, std::string_view) {};
    app().front.design.objects.clear();
  }
  App& app() { return window->app(); }
  auto_::AutoState& state() { return app().front.auto_state(); }

  void draw(gui::Region& root) {
    // Only this frame's controls are published.
    zui::registry::clear_handles();
    const gui::Rect all = root.available();
    const gui::Rect column{all.min, {all.min.x + width, all.max.y}};
    auto inner = root.child_at(column, gui::Layout::down(), "column");
    gui::ScrollArea area;
    area.id_salt = "auto column";
    (void)gui::scroll_area(*inner, area, [&](gui::Region& body) { auto_::auto_settings_column(body, app()); });
  }
  gui::FrameResult frame() {
    return driver.frame([&](gui::Region& root) { draw(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // A current preview of this analysis: of the generation in force, options counted.
  void show(autodigitize::Analysis analysis) {
    state().preview.emplace();
    state().preview->analysis = std::move(analysis);
    state().generation = 3;
    state().preview->generation = 3;
    state().last = std::pair{app().auto_settings, false};
  }

  const gui::AccessNode* node(std::string_view label) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.bounds) return &n;
    }
    return nullptr;
  }
  const gui::AccessNode* with_role(std::string_view label, gui::Role role) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.bounds && n.label == label && n.role == role) return &n;
    }
    return nullptr;
  }
  std::string labels() {
    std::string all;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes)
      if (!n.label.empty() && n.bounds) all += n.label + " | ";
    return all;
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
    ASSERT_NE(n, nullptr) << label << ": " << labels();
    click_at(gui::centre_of(*n->bounds));
  }
  // Rests the pointer on the control published under `name`, then clicks it.
  void press(std::string_view name) {
    std::optional<gui::Vec2> at = zui::registry::handle_at(name);
    ASSERT_TRUE(at.has_value()) << name;
    for (int i = 0; i < 3; ++i) {
      driver.move_to({at->x + static_cast<float>(i), at->y});
      driver.wait(0.2);
      frame();
      at = zui::registry::handle_at(name);
      ASSERT_TRUE(at.has_value()) << name;
    }
    click_at(*at);
  }
  // Replaces the text of the number field named `label` with `text` and commits it.
  void enter_number(std::string_view label, std::string text) {
    const gui::AccessNode* field = with_role(label, gui::Role::SpinButton);
    ASSERT_NE(field, nullptr) << label << ": " << labels();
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
  bool marked() { return app().front.history.changed && app().front.edited && app().front.replan; }
  void clear_marks() {
    app().front.history.changed = false;
    app().front.edited = false;
    app().front.replan = false;
  }

  gui::FrameDriver driver;
  std::unique_ptr<shell::WindowApp> window;
};

// A filled square of `side` mm with its corner at (x, y).
inline design::Shape square(double x, double y, double side) {
  design::Area area;
  area.rings.push_back({design::Node::corner({x, y}), design::Node::corner({x + side, y}),
                        design::Node::corner({x + side, y + side}), design::Node::corner({x, y + side})});
  return area;
}

// Found colours with a thread each, "Thread i" coded "C{i}", each the colour of one part.
inline autodigitize::Analysis analysis_of(const std::vector<Rgb>& colours) {
  autodigitize::Analysis a;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    a.swatches.push_back({1, color::oklab(colours[i])});
    design::Thread t = design::Thread::make("Thread " + std::to_string(i), colours[i]);
    t.code = "C" + std::to_string(i);
    a.threads.push_back(t);
    autodigitize::Region r;
    r.colour = static_cast<autodigitize::ColourIndex>(i);
    a.regions.push_back(r);
  }
  a.colours_found = colours.size();
  return a;
}

}  // namespace auto_column_test
