// The window's port over the toolkit: its events as plain records, and file panels that
// fall back to the window's own dialog where no desktop panel can be shown.
#include "app/shell/gui_host.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <stdlib.h>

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

// The own panel that a script asks for opens at once, never a desktop one; it starts in
// the design's folder, else in the last folder used for that kind of file (kept in the
// window's memory), else at home.
TEST(GuiHost, TheOwnPanelStartsInTheDesignsFolderElseTheLastOneOfItsKind) {
  namespace fs = std::filesystem;
  char name[] = "/tmp/tavelo-gui-host-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const fs::path root = name;
  for (const char* d : {"home", "work", "art"}) fs::create_directory(root / d);
  for (const fs::path& f : {root / "home" / "hat.tavel", root / "work" / "rose.tavel", root / "art" / "rose.tavel"}) {
    std::ofstream(f) << "x";
  }
  const char* kept_home = std::getenv("HOME");
  const std::string home_before = kept_home != nullptr ? kept_home : "";
  ::setenv("HOME", (root / "home").c_str(), 1);

  gui::FrameDriver driver;
  int desktop = 0;
  const auto counted = [&desktop](const gui::file_panel::Request&, std::stop_token) {
    ++desktop;
    return gui::file_panel::Answer{gui::file_panel::Status::Cancelled, {}};
  };
  GuiHost host(driver.ctx(), {counted});
  const auto frame = [&] { driver.frame([&](gui::Region&) { host.show_file_dialogs(); }); };
  // Opens a panel for `place` from `folder`, types the first letter of a file there and
  // presses Enter: the file it answers shows where the panel started.
  const auto pick = [&](fs::path folder, std::string place, const std::string& letter) {
    panel::Request request{panel::Kind::OpenOne, {{"Design", {"tavel"}}}, {}, {}};
    request.folder = std::move(folder);
    request.place = std::move(place);
    request.own = true;
    const panel::Ticket ticket = host.open_panel(request);
    EXPECT_TRUE(host.file_dialog_open());
    for (int i = 0; i < 3; ++i) frame();
    driver.text(letter);
    frame();
    driver.key(gui::Key::Enter, true);
    frame();
    driver.key(gui::Key::Enter, false);
    frame();
    const panel::Answer answer = host.poll_panel(ticket);
    return answer.paths.empty() ? fs::path() : answer.paths.front();
  };
  EXPECT_EQ(pick(root / "work", "designs", "r"), root / "work" / "rose.tavel");
  EXPECT_EQ(pick({}, "designs", "r"), root / "work" / "rose.tavel");
  EXPECT_EQ(pick({}, "artwork", "h"), root / "home" / "hat.tavel");
  EXPECT_EQ(pick(root / "art", "artwork", "r"), root / "art" / "rose.tavel");
  EXPECT_EQ(pick({}, "designs", "r"), root / "work" / "rose.tavel");
  EXPECT_EQ(pick({}, "artwork", "r"), root / "art" / "rose.tavel");
  EXPECT_EQ(desktop, 0);

  ::setenv("HOME", home_before.c_str(), 1);
  fs::remove_all(root);
}

}  // namespace
}  // namespace tavelo::app::shell
