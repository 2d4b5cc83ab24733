// The process's command table in the window's frame on the headless host: a chord goes
// through the toolkit's events, the key pass and the table's row once, and a focused text
// field keeps the Edit rows that serve it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/state/commands/command_table.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/commands/menu.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "app/state/core/command_registry.hpp"

namespace tavelo::app::shell {
namespace command_keys_test {

// The state's commands, not the shell's of the same name that another source of a batch may see.
namespace commands = tavelo::app::commands;
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace menu = zorl::commands::menu;

// The window's application joined to the table as the window's start joins it.
struct Shell {
  gui::FrameDriver driver;
  std::unique_ptr<WindowApp> window;
  std::string field_text;
  bool with_field = false;
  const gui::WidgetId field = gui::WidgetId{}.with(std::string_view("test-field"));

  Shell() {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    window = std::make_unique<WindowApp>(driver.ctx(), [](Host& host) {
      App app = App::with_library(host, production::Library{});
      commands::attach(app);
      return app;
    });
  }
  App& app() { return window->app(); }
  void ui(gui::Region& root) {
    window->frame_ui(root);
    if (with_field) {
      gui::TextEdit edit;
      edit.id = field;
      (void)gui::text_edit(root, field_text, edit);
    }
  }
  void frame() {
    driver.frame([&](gui::Region& root) { ui(root); });
  }
  void tap(gui::Key key, gui::Modifiers modifiers) {
    driver.tap(key, [&](gui::Region& root) { ui(root); }, modifiers);
  }
};

// The interface size through the window's own scope: Ctrl+Equals a tenth up from 100 %,
// once, and the size the View menu's title reads follows.
TEST(CommandKeys, CtrlEqualsTakesTheInterfaceTo110Percent) {
  Shell s;
  s.frame();
  ASSERT_FLOAT_EQ(s.driver.ctx().zoom_factor(), 1.0f);
  gui::Modifiers held;
  held.ctrl = true;
  held.command = true;
  s.tap(gui::Key::Equals, held);
  s.frame();
  EXPECT_FLOAT_EQ(s.driver.ctx().zoom_factor(), 1.1f);
}

TEST(CommandKeys, CtrlShiftSAsksForTheSavePanelOnce) {
  Shell s;
  s.frame();
  ASSERT_EQ(s.app().key_rows, &commands::registry());
  gui::Modifiers held;
  held.ctrl = true;
  held.command = true;
  held.shift = true;
  s.tap(gui::Key::S, held);
  s.frame();
  ASSERT_EQ(s.app().panels.size(), 1u);
  EXPECT_EQ(s.app().panels[0].request.kind, panel::Kind::Save);
  EXPECT_EQ(s.app().panels[0].request.save_name, s.app().front.design.name + ".tavel");
  EXPECT_FALSE(s.app().front.path);
}

TEST(CommandKeys, AFocusedTextFieldKeepsUndoAndPasteInTheEditMenu) {
  Shell s;
  s.with_field = true;
  s.frame();
  s.driver.ctx().request_focus(s.field);
  s.frame();
  s.frame();
  ASSERT_TRUE(s.window->host().focused());
  // The app bar noted the field.
  const bool typing = s.app().typing;
  ASSERT_TRUE(typing);

  std::vector<menu::Def> rows;
  for (const std::string_view id : {"edit.undo", "edit.redo", "edit.cut", "edit.copy", "edit.paste",
                                    "edit.select_all", "edit.duplicate", "edit.delete"}) {
    rows.emplace_back(menu::Cmd{id});
  }
  const std::vector<menu::MenuDef> defs{menu::menu("Edit", std::move(rows))};
  const auto state = [&](bool text_field) {
    std::map<std::string_view, std::optional<std::string>> out;
    const menu::MenuBar bar = commands::registry().menus(s.app(), s.app().keymap, defs, false, text_field);
    for (const menu::MenuItem& item : bar.items()) out[item.id] = item.disabled;
    return out;
  };
  // Nothing to undo, nothing copied, nothing selected: the field's rows stay available.
  const auto in_field = state(typing);
  EXPECT_EQ(in_field.at("edit.undo"), std::nullopt);
  EXPECT_EQ(in_field.at("edit.paste"), std::nullopt);
  EXPECT_EQ(in_field.at("edit.cut"), std::nullopt);
  EXPECT_EQ(in_field.at("edit.select_all"), std::nullopt);
  EXPECT_EQ(in_field.at("edit.duplicate"), "Finish typing first");
  EXPECT_EQ(in_field.at("edit.delete"), "Finish typing first");
  // The field let go, the rows grey with their own sentences.
  s.with_field = false;
  s.window->host().clear_focus();
  s.frame();
  s.frame();
  ASSERT_FALSE(s.app().typing);
  const auto on_canvas = state(false);
  EXPECT_EQ(on_canvas.at("edit.undo"), "Nothing to undo");
  EXPECT_EQ(on_canvas.at("edit.paste"), "Nothing copied yet");
}

}  // namespace
}  // namespace command_keys_test
}  // namespace tavelo::app::shell
