// The key pass on the recording host: which presses run which commands, by scope, focus,
// typing, sheets, drags and the clipboard; and the presses collected from the input.
#include "app/shell/keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/shell/gui_host.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "app/state/commands/key_dispatch.hpp"

namespace tavelo::app::shell {
namespace {

using zorl::commands::keymap::Keymap;

input::Event key(std::string name, std::uint8_t modifiers = 0) {
  input::Key k;
  k.key = std::move(name);
  k.pressed = true;
  k.modifiers = modifiers;
  return k;
}

struct Keys {
  FakeHost host;
  App app = App::with_library(host, production::Library{});
  std::vector<std::string> ran;

  Keys() {
    const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> defaults{
        {"window.next_design", {"Cmd+Tab"}},
        {"window.close_design", {"Cmd+W"}},
        {"window.previous_design", {"Cmd+PageUp"}},
        {"edit.delete", {"Delete"}},
        {"tool.run", {"R"}},
        {"edit.escape", {"Shift+Escape"}},
        {"edit.copy", {"Cmd+C"}},
        {"edit.copy_settings", {"Cmd+Alt+C"}},
        {"edit.next_point", {"Tab"}},
        {"edit.paste", {"Cmd+V"}}};
    const std::vector<std::pair<std::string_view, std::string_view>> scopes{{"window.close_design", "window"}};
    app.keymap = Keymap::make(defaults).with_scopes(scopes);
    app.run_command = [this](App& a, std::string_view id) {
      ran.emplace_back(id);
      if (a.press_text) ran.back() += ":" + *a.press_text;
    };
  }
  std::vector<std::string> press(std::vector<input::Event> events) {
    ran.clear();
    host.frame_events = std::move(events);
    keys(app, host);
    return ran;
  }
};

using V = std::vector<std::string>;

TEST(KeyPass, GlobalChordsOnTheCanvas) {
  Keys k;
  EXPECT_EQ(k.press({key("R")}), V{"tool.run"});
  EXPECT_EQ(k.press({key("Delete"), key("R")}), (V{"edit.delete", "tool.run"}));
  EXPECT_EQ(k.press({key("W", modifier::command)}), V{"window.close_design"});
  EXPECT_EQ(k.press({key("Q")}), V{});  // bound to nothing
}

TEST(KeyPass, WindowChordsRunWhileTypingOrUnderASheetTheRestDoNot) {
  Keys k;
  k.app.typing_at_end = true;
  EXPECT_EQ(k.press({key("W", modifier::command), key("R")}), V{"window.close_design"});
  k.app.typing_at_end = false;
  k.app.sheet = SheetKind::Export;
  EXPECT_EQ(k.press({key("W", modifier::command), key("Delete")}), V{"window.close_design"});
  k.app.sheet = SheetKind::None;
  k.app.command_search_open = true;
  EXPECT_EQ(k.press({key("R")}), V{});
}

TEST(KeyPass, AnotherWidgetsFocusLetsOnlyCommandChordsAndTabSwitchesThrough) {
  Keys k;
  canvas_state(k.app).canvas_id = 7;
  k.host.focus = 42;  // the sequence list, say
  EXPECT_EQ(k.press({key("R")}), V{});
  EXPECT_EQ(k.press({key("PageUp", modifier::ctrl | modifier::command)}), V{"window.previous_design"});
  EXPECT_EQ(k.press({key("Tab", modifier::command)}), V{"window.next_design"});
  // Copying settings becomes copying while another widget has the keys.
  EXPECT_EQ(k.press({key("C", modifier::command | modifier::alt)}), V{"edit.copy"});
  k.host.focus = 7;  // the canvas itself
  EXPECT_EQ(k.press({key("R")}), V{"tool.run"});
  EXPECT_EQ(k.press({key("C", modifier::command | modifier::alt)}), V{"edit.copy_settings"});
}

TEST(KeyPass, EscapeDuringADragAndEscapeLeavingAList) {
  Keys k;
  k.app.front.drag = Drag{Drag::Marquee{}};
  EXPECT_EQ(k.press({key("Escape")}), V{"edit.escape"});  // whatever Escape is bound to
  k.app.front.drag.reset();
  canvas_state(k.app).canvas_id = 7;
  k.host.focus = 42;
  k.app.focus_at_end = 42;
  k.press({key("Escape")});
  EXPECT_FALSE(k.host.focus);  // the next keys reach the canvas
}

TEST(KeyPass, TabNeverStepsPointsHereAndPasteCarriesItsText) {
  Keys k;
  EXPECT_EQ(k.press({key("Tab")}), V{});
  EXPECT_EQ(k.press({input::Paste{"hello"}}), V{"edit.paste:hello"});
  EXPECT_FALSE(k.app.press_text);
  // A host that sends the chord besides the clipboard event runs it once.
  EXPECT_EQ(k.press({key("C", modifier::command), input::Copy{}}), V{"edit.copy"});
}

TEST(Presses, CollectedFromTheInput) {
  input::Key released;
  released.key = "A";
  input::Key physical;
  physical.key = "Z";
  physical.physical = "Y";
  physical.pressed = true;
  const std::vector<input::Event> events{key("Escape"), released, physical, input::Cut{}, input::Text{"a"}};
  const auto presses = commands::collect_presses(events);
  ASSERT_EQ(presses.size(), 3u);
  EXPECT_TRUE(presses[0].escape);
  ASSERT_EQ(presses[1].chords.size(), 2u);  // the layout's key and the key at that place
  EXPECT_EQ(presses[1].chords[1].key(), "Y");
  EXPECT_TRUE(presses[2].clipboard);
  EXPECT_TRUE(presses[2].command);
  EXPECT_EQ(presses[2].chords.at(0).text(), "Cmd+X");
}

// Ctrl+C as the window host hands it over: the modifier change, then the copy event the
// platform's clipboard key becomes, then the key's release. Through the toolkit's frame
// and the window's port, "edit.copy" runs once.
TEST(KeyPassInTheToolkit, CtrlCRunsCopyOnce) {
  namespace gui = zorl::gui;
  gui::FrameDriver driver;
  GuiHost window(driver.ctx());
  App app = App::with_library(window, production::Library{});
  const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> defaults{
      {"edit.copy", {"Cmd+C"}}, {"edit.copy_settings", {"Cmd+Alt+C"}}, {"tool.circle", {"C"}}};
  app.keymap = Keymap::make(defaults);
  std::vector<std::string> ran;
  app.run_command = [&](App&, std::string_view id) { ran.emplace_back(id); };
  const auto frame = [&] {
    driver.frame([&](gui::Region&) {
      window.refresh();
      keys(app, window);
    });
  };
  gui::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  ASSERT_EQ(gui::clipboard_action(gui::Key::C, ctrl), gui::ClipboardAction::Copy);
  driver.event(gui::event::ModifiersChanged{ctrl}).event(gui::event::Copy{});
  frame();
  driver.event(gui::event::Key{gui::Key::C, gui::Key::C, false, false, ctrl});
  frame();
  driver.event(gui::event::ModifiersChanged{});
  frame();
  frame();
  EXPECT_EQ(ran, V{"edit.copy"});
}

// Return hands the keys to the value fields: this frame's plain Enter leaves the input,
// for the state's port and for every widget after it; Shift+Enter stays.
TEST(KeyPassInTheToolkit, PlainEnterIsTakenOutOfTheFrame) {
  namespace gui = zorl::gui;
  gui::FrameDriver driver;
  GuiHost window(driver.ctx());
  gui::Modifiers shift;
  shift.shift = true;
  driver.event(gui::event::Key{gui::Key::Enter, gui::Key::Enter, true, false, {}})
      .event(gui::event::Key{gui::Key::A, gui::Key::A, true, false, {}});
  std::size_t taken = 0;
  std::size_t left_for_state = 0;
  std::size_t left_for_widgets = 0;
  driver.frame([&](gui::Region&) {
    window.refresh();
    taken = window.take_plain_enter();
    left_for_state = window.events().size();
    left_for_widgets = driver.ctx().events().size();
  });
  EXPECT_EQ(taken, 1u);
  EXPECT_EQ(left_for_state, 1u);
  EXPECT_EQ(left_for_widgets, 1u);
  driver.event(gui::event::Key{gui::Key::Enter, gui::Key::Enter, true, false, shift});
  driver.frame([&](gui::Region&) {
    window.refresh();
    taken = window.take_plain_enter();
  });
  EXPECT_EQ(taken, 0u);
  EXPECT_FALSE(window.label_text_selected());
}

}  // namespace
}  // namespace tavelo::app::shell
