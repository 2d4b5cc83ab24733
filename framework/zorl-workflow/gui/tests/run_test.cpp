// Whole runs of the driver over the toolkit's port on the headless host: a script clicks a
// button and sets a field while the person's own clicks and keys are dropped, and a failing
// check ends the run with its report and the picture of the window it asked for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "zorl/core/json.hpp"
#include "zorl/gui/app.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/widgets.hpp"
#include "zorl/workflow/driver.hpp"
#include "zorl/workflow_gui/port.hpp"

namespace zorl::workflow {
namespace {

const gui::Vec2 screen{400, 300};

// The application's side: "expect window clicks N" and "expect window text T" read what
// the window did.
struct Shown {
  int clicks = 0;
  int opened = 0;
  std::string text = "old";

  struct Step {
    friend bool operator==(const Step&, const Step&) = default;
  };
  struct Check {
    std::string what;
    std::string want;
    friend bool operator==(const Check&, const Check&) = default;
  };
  static CheckParse<Check> parse_check(std::span<const std::string> words) {
    if (words[0] != "window") return std::optional<Check>();
    if (words.size() != 3) return std::unexpected(std::string("window wants what and a value"));
    return std::optional<Check>(Check{words[1], words[2]});
  }
  std::expected<std::string, std::string> check(const Check& c) {
    const std::string got = c.what == "clicks" ? std::to_string(clicks)
                            : c.what == "opened" ? std::to_string(opened)
                                                 : text;
    if (got == c.want) return got;
    return std::unexpected("the window has " + got);
  }
  std::expected<core::json::Value, std::string> run_command(std::string_view, const core::json::Value&, std::uint8_t) {
    return std::unexpected(std::string("no commands here"));
  }
  std::optional<std::string> font() { return std::nullopt; }
  std::optional<std::string> tool() { return std::nullopt; }
  std::optional<std::string> front() { return std::nullopt; }
  std::vector<std::string> toasts() { return {}; }
  std::optional<ScreenPos> screen_at(Point) { return std::nullopt; }
  std::size_t object_count() { return 0; }
  std::size_t selected_count() { return 0; }
  bool unsaved() { return false; }
  std::size_t open_documents() { return 1; }

  std::optional<Workflow<Shown>> slot;
  static std::optional<Workflow<Shown>>& WORKFLOW(Shown& app) { return app.slot; }
};
static_assert(App<Shown>);

// The window: a button, a label and the field after it, and below them a folder that a
// double click opens on its release, as a file list does, and that is gone once open. The
// driver sees every frame's raw input first, as the application's hook hands it on.
struct Window : gui::FrameApp {
  Shown app;
  gui::Rect save_rect;
  bool open_on_release = false;
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override {
    port::ToolkitFrame frame(ctx, raw);
    drive_in(app, frame);
  }
  void ui(gui::Region& root) override {
    auto column = root.child_at({{10, 10}, {390, 290}}, gui::Layout::down());
    const gui::Response save = ui::widgets::secondary_button(*column, "Save");
    save_rect = save.rect;
    if (save.clicked) ++app.clicks;
    const gui::WidgetId label = gui::WidgetId::named("name_label");
    gui::AccessNode& node = root.ctx().publish_node(label, gui::Role::Label);
    node.label = "Name";
    node.bounds = gui::Rect{{10, 60}, {60, 80}};
    ui::fields::text_field(*column, app.text, "");
    if (app.opened == 0) {
      const gui::Response folder = ui::widgets::secondary_button(*column, "Folder");
      if (folder.double_clicked) {
        open_on_release = true;
      } else if (folder.clicked && open_on_release) {
        ++app.opened;
      }
    }
  }
};

struct ScriptRun {
  std::filesystem::path dir;
  std::filesystem::path script;
  std::filesystem::path log;
  explicit ScriptRun(const std::string& name, std::string_view text) {
    dir = std::filesystem::path(::testing::TempDir()) / ("zorl_workflow_run_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    script = dir / "run.workflow";
    log = dir / "run.log";
    std::ofstream(script, std::ios::binary) << text;
  }
  ~ScriptRun() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Plays the script on a headless window until the driver ends the process. The host hands
// back each screenshot asked for in the next frame; the person clicks the button and types
// all along.
[[noreturn]] void play(const ScriptRun& run) {
  gui::HeadlessHost host(gui::HeadlessOptions{screen, 1, 1.0 / 60.0});
  host.ctx().set_accessibility(true);
  Window window;
  window.app.slot.emplace(start<Shown>(run.script, run.log, "Zorl", std::make_unique<port::ToolkitPort>(host.ctx())));
  bool shot = false;
  // The driver keeps time by the clock, so frames come about as a window's would.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int frame = 0; std::chrono::steady_clock::now() < until; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    gui::RawInput raw;
    if (shot) raw.screenshot = gui::ColorImage{400, 300, std::vector<std::uint8_t>(400 * 300 * 4, 200)};
    const gui::Vec2 at = gui::centre_of(window.save_rect);
    raw.events = {gui::event::PointerMoved{at},
                  gui::event::PointerButton{at, gui::PointerButton::Primary, frame % 2 == 0, {}}, gui::event::Text{"x"}};
    shot = host.run_frame(window, std::move(raw)).screenshot_requested;
  }
  std::fputs(window.app.slot ? "the run did not end\n" : "", stderr);
  std::_Exit(99);
}

TEST(DriverRun, AScriptClicksAndSetsAFieldWhileThePersonsInputIsDropped) {
  const ScriptRun run("pass", "click Save\nset Name Ada\nexpect window clicks 1\nexpect window text Ada\n");
  EXPECT_EXIT(play(run), ::testing::ExitedWithCode(0), "");
  const std::string report = read(run.log);
  EXPECT_NE(report.find("PASSED"), std::string::npos) << report;
  for (const char* line : {"ok      1  click Save", "ok      2  set Name Ada", "ok      3  expect window clicks 1",
                           "ok      4  expect window text Ada"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
  EXPECT_FALSE(std::filesystem::exists(run.log.string() + ".fail.png"));
}

// The folder goes in the frame that takes the double click's release, before anything
// could show that release's click: the presses the window took make the click taken.
TEST(DriverRun, ADoubleClickThatTakesItsControlAwayIsTakenOnce) {
  const ScriptRun run("double", "double-click Folder\nexpect window opened 1\nexpect window clicks 0\n");
  EXPECT_EXIT(play(run), ::testing::ExitedWithCode(0), "");
  const std::string report = read(run.log);
  EXPECT_NE(report.find("PASSED"), std::string::npos) << report;
  EXPECT_NE(report.find("ok      1  double-click Folder  ["), std::string::npos) << report;
  EXPECT_EQ(report.find("clicked again"), std::string::npos) << report;
}

TEST(DriverRun, AFailedCheckEndsTheRunWithTheReportAndThePicture) {
  const ScriptRun run("fail", "click Save\nexpect window clicks 2\n");
  EXPECT_EXIT(play(run), ::testing::ExitedWithCode(1), "");
  const std::string report = read(run.log);
  for (const char* line : {"FAILED at line 2", "ok      1  click Save", "FAIL    2  expect window clicks 2",
                           "the window has 1", "Controls on screen:\n  Button \"Save\"\n  Label \"Name\""}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
  // The picture the window gave: a PNG of its size (IHDR's width and height, big-endian).
  const std::string png = read(run.log.string() + ".fail.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 400u);
  EXPECT_EQ(be32(20), 300u);
}

}  // namespace
}  // namespace zorl::workflow
