// The window's port over the toolkit: its events as plain records, and file panels that
// fall back to the window's own dialog where no desktop panel can be shown.
#include "app/shell/gui_host.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "zorl/gui/frame_driver.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;

TEST(GuiHost, EventsAsPlainRecords) {
  gui::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  const auto key = plain_event(gui::event::Key{gui::Key::PageUp, gui::Key::Num1, true, false, ctrl});
  ASSERT_TRUE(key);
  const auto& k = std::get<input::Key>(*key);
  EXPECT_EQ(k.key, "PageUp");
  EXPECT_EQ(k.physical, "1");  // the key table's own name, which the key map reads
  EXPECT_EQ(k.modifiers, modifier::ctrl | modifier::command);
  const auto button = plain_event(gui::event::PointerButton{{3, 4}, gui::PointerButton::Secondary, true, {}});
  ASSERT_TRUE(button);
  EXPECT_EQ(std::get<input::PointerButton>(*button), (input::PointerButton{3, 4, input::Button::Secondary, true, 0}));
  EXPECT_EQ(plain_event(gui::event::Paste{"x"}), input::Event{input::Paste{"x"}});
  EXPECT_FALSE(plain_event(gui::event::Touch{}));
}

TEST(GuiHost, NoDesktopPanelOpensTheWindowsOwnDialog) {
  gui::FrameDriver driver;
  const auto none = [](const gui::file_panel::Request&, std::stop_token) {
    return gui::file_panel::Answer{gui::file_panel::Status::Unavailable, {}};
  };
  GuiHost host(driver.ctx(), {none});
  const panel::Ticket ticket = host.open_panel({panel::Kind::OpenOne, {{"Design", {"tavel"}}}, {}, {}});
  panel::Answer answer;
  for (int i = 0; i < 200 && !host.file_dialog_open(); ++i) {
    answer = host.poll_panel(ticket);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(host.file_dialog_open());
  EXPECT_EQ(answer.status, panel::Status::Waiting);
  const auto frame = [&] { driver.frame([&](gui::Region&) { host.show_file_dialogs(); }); };
  frame();
  EXPECT_EQ(host.poll_panel(ticket).status, panel::Status::Waiting);
  driver.key(gui::Key::Escape, true);
  frame();
  driver.key(gui::Key::Escape, false);
  frame();
  EXPECT_EQ(host.poll_panel(ticket).status, panel::Status::Cancelled);
  EXPECT_EQ(host.poll_panel(ticket).status, panel::Status::Unavailable);  // answered once, then forgotten
}

}  // namespace
}  // namespace tavelo::app::shell
