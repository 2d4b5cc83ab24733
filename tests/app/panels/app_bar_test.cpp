// The app bar on the headless host through the frame driver, drawn across the top of the
// window as the shell does: a click on each item queues the command it stands for (or
// opens the updates sheet), a disabled Undo queues nothing, the tab strip's new-tab
// control runs the same command as the menu, a menu row picked is kept with its
// parameters for the next frame, and the strip is given its words and close key.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../properties/panel_support.hpp"
#include "app/panels/panels.hpp"
#include "app/state/panels/app_bar_model.hpp"
#include "app/state/commands/command_table.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/tabs.hpp"
#include "app/state/core/command_registry.hpp"
#include "formats/formats.hpp"
#include "zorl/update/updater.hpp"

namespace app_bar_test {
namespace {

using namespace props_panel_test;
namespace zui = zorl::ui;
namespace u = zorl::update::updater;

zorl::update::manifest::Manifest release(std::string version) {
  zorl::update::manifest::Manifest m;
  m.version = std::move(version);
  return m;
}

class Bar : public Panel {
 public:
  static constexpr float height = 44.0f;
  Bar() {
    column_width = 1440.0f;
    // The window's command table for the menus and the chords; commands are still only
    // recorded.
    commands::attach(app());
    app().run_command = [this](App&, std::string_view id) { commands.emplace_back(id); };
    drawer = [this](gui::Region& ui, App& a) {
      // What the look's frame step does in the window: only this frame's controls count.
      zui::registry::clear_handles();
      const gui::Rect all = ui.max_rect();
      auto title = ui.child_at({all.min, {all.max.x, all.min.y + height}}, gui::Layout::across(), "title");
      panels::app_bar(*title, a, window->host(), memory);
    };
  }
  // Clicks the control published under this name in the last frame.
  void press(std::string_view name) {
    const std::optional<gui::Vec2> at = zui::registry::handle_at(name);
    ASSERT_TRUE(at.has_value()) << name;
    click_at(*at);
  }
  std::vector<std::string> picked() {
    std::vector<std::string> out = std::move(app().menu_picks);
    app().menu_picks.clear();
    return out;
  }
  panels::AppBarMemory memory;
};

TEST(AppBarFrame, EachItemQueuesItsCommandOnce) {
  Bar bar;
  bar.app().updater().state = u::Available{release("0.12.0")};
  bar.frames(3);
  const struct {
    const char* id;
    const char* command;
  } cases[] = {
      {"open", "file.open"},       {"save", "file.save"},          {"search", "app.command_search"},
      {"settings", "app.preferences"}, {"help", "help.tutorials"}, {"support", "help.support_file"},
      {"auto", "design.auto_digitize"}, {"export", "file.export"},
  };
  for (const auto& c : cases) {
    bar.press(std::string("app_bar:") + c.id);
    EXPECT_EQ(bar.picked(), std::vector<std::string>{c.command}) << c.id;
  }
  // The version, the product's, is shown as a label, not acted on.
  const gui::AccessNode* version = bar.node(tavelo::product().version);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->role, gui::Role::Label);
  bar.press("app_bar:version");
  EXPECT_TRUE(bar.picked().empty());
  EXPECT_EQ(bar.app().sheet, SheetKind::None);
  // The commands run from the next frame's menu step, not while the bar draws.
  EXPECT_TRUE(bar.commands.empty());

  bar.press("app_bar:update");
  EXPECT_EQ(bar.app().sheet, SheetKind::Updates);
  EXPECT_TRUE(bar.picked().empty());
}

TEST(AppBarFrame, UndoActsOnlyOnceThereIsSomethingToUndo) {
  Bar bar;
  bar.frames(3);
  bar.press("app_bar:undo");
  bar.press("app_bar:redo");
  EXPECT_TRUE(bar.picked().empty());
  ASSERT_NE(bar.node("Undo"), nullptr);
  EXPECT_TRUE(bar.node("Undo")->disabled);

  bar.app().front.history.changed = true;  // an edit, not yet committed
  bar.frames(2);
  EXPECT_FALSE(bar.node("Undo")->disabled);
  EXPECT_TRUE(bar.node("Redo")->disabled);
  bar.press("app_bar:undo");
  EXPECT_EQ(bar.picked(), std::vector<std::string>{"edit.undo"});
}

TEST(AppBarFrame, TheNewTabControlRunsTheMenusCommand) {
  Bar bar;
  bar.frames(3);
  bar.press("tab:new");
  EXPECT_EQ(bar.picked(), std::vector<std::string>{"file.new"});
  EXPECT_EQ(bar.app().tab_count(), 1u) << "the command makes the tab, at the next frame";
}

TEST(AppBarFrame, TabsSwitchAndMoveAtOnce) {
  Bar bar;
  App& app = bar.app();
  app.push_tab(app.blank_doc(tavelo::design::Design::make_default()), bar.window->host());
  ASSERT_EQ(app.tab_count(), 2u);
  ASSERT_EQ(app.front_index, 1u);
  const std::uint64_t first = app.doc_at(0)->id;
  bar.frames(3);
  bar.press("tab:0");
  EXPECT_EQ(app.front.id, first);
  EXPECT_EQ(app.front_index, 0u);
  EXPECT_TRUE(bar.picked().empty());
}

// A menu row picked is kept, with its parameters, for the next frame's menu step; the
// pick is read before the next frame writes the menus afresh.
TEST(AppBarFrame, AMenuRowPickedByKeysIsKeptForTheNextFrame) {
  Bar bar;
  ASSERT_NE(bar.app().key_rows, nullptr);
  bar.frames(3);
  bar.press("app_bar:menu");
  const auto draw = [&](gui::Region& root) { bar.draw(root); };
  // Down to File, into its rows, and the first of them (New design) chosen.
  for (const gui::Key key : {gui::Key::Down, gui::Key::Right}) {
    (void)bar.driver.tap(key, draw);
    bar.frame();
  }
  (void)bar.driver.tap(gui::Key::Enter, draw);
  ASSERT_EQ(bar.memory.picks.size(), 1u);
  EXPECT_EQ(bar.memory.picks[0].id, "file.new");
  EXPECT_TRUE(bar.picked().empty());
  EXPECT_TRUE(bar.commands.empty());
}

// The pointer rests in a submenu, as a hand does, and clicks a row: the press gives the
// row the keyboard, and the submenu must stay open until the button comes up.
TEST(AppBarFrame, AMenuRowPickedWithThePointerInASubmenu) {
  Bar bar;
  bar.frames(3);
  bar.press("app_bar:menu");
  const auto rest_on = [&](std::string_view name) {
    for (int i = 0; i < 3; ++i) {
      const auto at = zui::registry::handle_at(name);
      ASSERT_TRUE(at.has_value()) << name;
      bar.driver.move_to({at->x + static_cast<float>(i), at->y});
      bar.driver.wait(0.2);
      bar.frame();
    }
  };
  rest_on("menu:menu:File");
  rest_on("menu:file.open");
  bar.driver.press();
  bar.frame();
  EXPECT_FALSE(bar.app().typing) << "a menu row is no text field";
  bar.driver.release();
  bar.frame();
  ASSERT_EQ(bar.memory.picks.size(), 1u);
  EXPECT_EQ(bar.memory.picks[0].id, "file.open");
}

// The bar tells the state whether a text field has the keyboard; the rows that do not
// edit text then wait, and the canvas's keys leave the field its letters.
TEST(AppBarFrame, TypingIsATextFieldHoldingTheKeyboard) {
  Bar bar;
  std::string text;
  gui::Rect field = gui::nothing_rect();
  const auto bar_only = bar.drawer;
  bar.drawer = [&](gui::Region& ui, App& a) {
    bar_only(ui, a);
    auto below = ui.child_at({{20, 200}, {220, 230}}, gui::Layout::down(), "field");
    gui::TextEdit edit;
    edit.id = gui::WidgetId::named("bar_test_field");
    field = gui::text_edit(*below, text, edit).response.rect;
  };
  bar.frames(3);
  EXPECT_FALSE(bar.app().typing);
  bar.click_at(gui::centre_of(field));
  EXPECT_TRUE(bar.app().typing);
  bar.press("app_bar:save");
  EXPECT_FALSE(bar.app().typing);
}

TEST(AppBarFrame, TheStripIsGivenItsWordsAndTheCloseKey) {
  Bar bar;
  bar.frames(2);
  gui::Context& ctx = bar.driver.ctx();
  const zui::tabs::TabWords words = zui::tabs::tab_words(ctx);
  EXPECT_EQ(words.open_documents, "Open designs");
  EXPECT_EQ(words.new_tab, "New design");
  EXPECT_EQ(words.more_tabs_named, "{count} more designs");
  EXPECT_EQ(words.working, "{name}, digitizing {percent}%");
  EXPECT_EQ(zui::tabs::tab_close_key(ctx), "Ctrl+W");

  bar.app().keymap.set("file.close", {});
  bar.frames(1);
  EXPECT_EQ(zui::tabs::tab_close_key(ctx), "");
}

TEST(AppBarFrame, TheExportButtonFollowsTheFormatInTheSameFrame) {
  Bar bar;
  bar.frames(2);
  ASSERT_NE(bar.node("Export DST"), nullptr);
  bar.app().export_format() = tavelo::formats::Format::Pes;
  bar.frame();
  EXPECT_NE(bar.node("Export PES"), nullptr);
  EXPECT_EQ(bar.node("Export DST"), nullptr);
  // The two action buttons' glyphs are names of the installed icon set.
  const auto& icons = zorl::look::icons::in_use(bar.driver.ctx());
  EXPECT_EQ(icons.glyph_name(tavelo::app::app_bar::auto_glyph), "magic_wand");
  EXPECT_EQ(icons.glyph_name(tavelo::app::app_bar::export_glyph), "export");
}

}  // namespace
}  // namespace app_bar_test
