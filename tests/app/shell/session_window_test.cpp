// The window on the X server scripts/with-xvfb.sh starts, reopening a session of two
// designs: one is changed, the window is asked to close, the question about the changed
// design comes up (a screenshot is kept), "Don't save" is clicked, and the window closes
// leaving no recovery copy and both files as they were.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "window_support.hpp"
#include "app/state/core/session.hpp"
#include "lettering/lettering.hpp"
#include "production/library.hpp"
#include "project/project.hpp"
#include "samples/fixtures.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/access.hpp"
#include "zorl/product/files.hpp"

namespace tavelo::app::shell {
namespace {

namespace fs = std::filesystem;
namespace gui = zorl::gui;

struct Seen {
  std::size_t tabs_at_start = 0;
  std::optional<gui::ColorImage> question;
  SheetKind sheet_after_close = SheetKind::None;
  std::string front_at_question;
  bool clicked = false;
  int frames = 0;
};

// The window's application with a script around it, frame by frame: change the front
// design, ask to close, photograph the question, click "Don't save".
class Scripted final : public gui::FrameApp {
 public:
  Scripted(gui::Context& ctx, Seen& seen) : inner_(create_window_app(ctx)), seen_(seen) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  bool persist_memory() const override { return false; }
  void on_exit() override { inner_->on_exit(); }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }

  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override {
    // The window's close button, as the host reports it.
    if (frame_ + 1 == close_frame) raw.close_requested = true;
    if (click_at_ && !seen_.clicked) {
      const gui::Vec2 at = *click_at_;
      raw.events.emplace_back(gui::event::PointerMoved{at});
      if (press_frame_ == 0) {
        raw.events.emplace_back(gui::event::PointerButton{at, gui::PointerButton::Primary, true, {}});
        press_frame_ = frame_ + 1;
      } else if (frame_ >= press_frame_ + 1) {
        raw.events.emplace_back(gui::event::PointerButton{at, gui::PointerButton::Primary, false, {}});
        seen_.clicked = true;
      }
    }
    inner_->raw_input_hook(ctx, raw);
  }

  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    seen_.frames = ++frame_;
    if (frame_ == 1) {
      ctx.set_accessibility(true);
      seen_.tabs_at_start = app.tab_count();
      // One stitch object of the front design moves: that design is changed.
      app.front.design.objects.front().translate(2.0, 0.0);
      app.mark_changed();
    }
    window.ui(root);
    if (frame_ == close_frame) {
      seen_.sheet_after_close = app.sheet;
      seen_.front_at_question = app.front.tab_name();
    }
    if (frame_ == close_frame + 4) ctx.request_screenshot();
    if (ctx.screenshot() && !seen_.question) {
      seen_.question = ctx.screenshot();
      // The question's third button, from the accessibility tree of the frame just drawn.
      for (const gui::AccessNode& node : ctx.last_access_tree().nodes) {
        if (node.label == "Don't save" && node.bounds) click_at_ = gui::centre_of(*node.bounds);
      }
    }
    if (frame_ > 240) ctx.send_viewport(close_);  // the script is stuck: give up
    ctx.request_repaint();
  }

  static constexpr int close_frame = 6;

 private:
  std::unique_ptr<gui::FrameApp> inner_;
  Seen& seen_;
  int frame_ = 0;
  int press_frame_ = 0;
  std::optional<gui::Vec2> click_at_;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

TEST(SessionWindow, DontSaveForTheChangedDesignClosesAndLeavesNoCopy) {
  const fs::path data = window_support::data_dir("session-window", true);

  // Two designs in files, the session listing both with the first in front, setup done.
  lettering::FontCache fonts;
  const auto samples = samples::catalogue();
  ASSERT_GE(samples.size(), 2u);
  const fs::path first = data / "first.tavel";
  const fs::path second = data / "second.tavel";
  ASSERT_TRUE(project::save(*samples::build(samples[0].id, fonts), first, "test"));
  ASSERT_TRUE(project::save(*samples::build(samples[1].id, fonts), second, "test"));
  const std::string first_bytes = zorl::product::read_whole_file(first, 1 << 26).value();
  ASSERT_TRUE(zorl::product::write_atomic(data / "session.json", *tabs::session_text({{first, second}, 0})));
  production::Library library;
  library.setup_done = true;
  ASSERT_TRUE(library.save_to(data / "library.json"));

  Seen seen;
  const auto status = window_support::run([&](gui::Context& ctx) { return std::make_unique<Scripted>(ctx, seen); });
  ASSERT_TRUE(status) << status.error().message;

  EXPECT_EQ(seen.tabs_at_start, 2u);
  EXPECT_EQ(seen.sheet_after_close, SheetKind::ConfirmDiscard);
  EXPECT_EQ(seen.front_at_question, "first");
  ASSERT_TRUE(seen.question);
  const gui::ColorImage& shot = *seen.question;
  const auto out = fs::path(TAVELO_TEST_OUTPUT) / "session-question.png";
  fs::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);
  EXPECT_TRUE(seen.clicked);
  // Closed by the answer, long before the script would have given up.
  EXPECT_LT(seen.frames, 200);

  // Nothing of the dropped change is kept: no copy, the file as it was, no lock left.
  std::size_t left = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(project::recovery_dir(data), ec)) {
    ++left;
    ADD_FAILURE() << "left in Recovery: " << entry.path();
  }
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(zorl::product::read_whole_file(first, 1 << 26).value(), first_bytes);
  // The exit steps wrote the session: both files, the first in front.
  EXPECT_EQ(tabs::read_session(data / "session.json"), (tabs::Session{{first, second}, 0}));
  fs::remove_all(data);
}

// The window started on a data folder whose start files are damaged: it starts, the three
// files are set aside, and one toast says so in one sentence on the first frames.
class Watching final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  Watching(gui::Context& ctx, std::vector<std::string>& toasts, std::vector<std::string>& labels,
           std::optional<gui::ColorImage>& shot)
      : AroundWindow(ctx), toasts_(toasts), labels_(labels), shot_(shot) {}
  void on_exit() override { inner_->on_exit(); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    if (++frame_ == 1) ctx.set_accessibility(true);
    window.ui(root);
    for (const Toast& t : window.app().toasts) {
      if (std::find(toasts_.begin(), toasts_.end(), t.text) == toasts_.end()) toasts_.push_back(t.text);
    }
    if (frame_ == 8) {
      for (const gui::AccessNode& node : ctx.last_access_tree().nodes) labels_.push_back(node.label);
      ctx.request_screenshot();
    }
    if (ctx.screenshot() && !shot_) shot_ = ctx.screenshot();
    if (shot_ || frame_ > 120) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  std::vector<std::string>& toasts_;
  std::vector<std::string>& labels_;
  std::optional<gui::ColorImage>& shot_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

TEST(SessionWindow, DamagedStartFilesAreSetAsideAndToldInOneToast) {
  const fs::path data = window_support::data_dir("start-files", true, true);
  std::ofstream(data / "library.json") << R"({"setup_done": tr)";
  fs::create_directories(data / "session.json");  // a folder where the list should be
  fs::create_directories(project::recovery_dir(data));
  std::ofstream(project::recovery_file(data, "1000000000000000-0001")) << "";

  std::vector<std::string> toasts, labels;
  std::optional<gui::ColorImage> shot;
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Watching>(ctx, toasts, labels, shot); });
  ASSERT_TRUE(status) << status.error().message;

  // Told once, in one sentence that names all three and what each means.
  std::vector<std::string> told;
  for (const std::string& t : toasts) {
    if (t.starts_with("Couldn't read")) told.push_back(t);
  }
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(toasts);
  const std::string& notice = told.front();
  for (const char* part : {"the library (library.json) was kept as ", "preference are back to their defaults",
                           "the list of open designs (session.json) was kept as ", "were not reopened",
                           "a recovery copy of unsaved work (1000000000000000-0001.tavel) was kept as ",
                           "not offered to recover"}) {
    EXPECT_NE(notice.find(part), std::string::npos) << part << " in " << notice;
  }
  EXPECT_TRUE(notice.ends_with(".") && notice.find(". ") == std::string::npos) << notice;
  // On screen, not only in the list.
  EXPECT_NE(std::find(labels.begin(), labels.end(), notice), labels.end()) << ::testing::PrintToString(labels);
  ASSERT_TRUE(shot);
  const auto out = fs::path(TAVELO_TEST_OUTPUT) / "start-files-notice.png";
  fs::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot->width), static_cast<int>(shot->height), 4,
                           shot->rgba.data(), static_cast<int>(shot->width) * 4),
            0);
  // Each one kept beside where it was; a new list was written in the list's place.
  std::size_t kept = 0;
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    if (entry.path().filename().string().find(".unreadable-") != std::string::npos) ++kept;
  }
  EXPECT_EQ(kept, 3u);
  EXPECT_FALSE(fs::exists(project::recovery_file(data, "1000000000000000-0001")));
  fs::remove_all(data);
}

// The window reopening a session whose one design is large: the first frame shows its
// tab, opening with its progress on the tab and the busy card's Cancel (a screenshot is
// kept), and a later frame shows the design with its stitches.
struct Opening {
  bool opening_at_first = false;
  std::vector<std::string> labels;
  std::optional<gui::ColorImage> shot;
  int landed_at = 0;
  std::size_t objects = 0;
  bool stitched = false;
};

class WatchOpening final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  WatchOpening(gui::Context& ctx, Opening& seen) : AroundWindow(ctx), seen_(seen) {}
  void on_exit() override { inner_->on_exit(); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    if (++frame_ == 1) {
      ctx.set_accessibility(true);
      seen_.opening_at_first = app.front.opening != nullptr;
    }
    window.ui(root);
    if (frame_ == 3 && app.front.opening) {
      for (const gui::AccessNode& node : ctx.last_access_tree().nodes) seen_.labels.push_back(node.label);
      ctx.request_screenshot();
    }
    if (ctx.screenshot() && !seen_.shot) seen_.shot = ctx.screenshot();
    if (seen_.landed_at == 0 && !app.front.opening && !app.front.background_plan) {
      seen_.landed_at = frame_;
      seen_.objects = app.front.design.objects.size();
      seen_.stitched = !app.front.plan.stitches.empty();
    }
    if ((seen_.landed_at != 0 && seen_.shot) || frame_ > 3000) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  Opening& seen_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

TEST(SessionWindow, ALargeDesignReopensInItsTabWithItsProgressThenItsStitches) {
  const fs::path data = window_support::data_dir("session-opening", true);
  design::Design big = design::Design::make_default();
  for (int i = 0; i < 900; ++i) {
    const double x = -60.0 + (i % 30) * 4.0, y = -60.0 + (i / 30) * 4.0;
    design::Area area;
    area.rings.push_back({design::Node::corner({x, y}), design::Node::corner({x + 3.5, y}),
                          design::Node::corner({x + 3.5, y + 3.5}), design::Node::corner({x, y + 3.5})});
    big.add(area, design::Style::Tatami, ThreadIndex{0});
  }
  const fs::path file = data / "big.tavel";
  ASSERT_TRUE(project::save(big, file, "test"));
  ASSERT_TRUE(zorl::product::write_atomic(data / "session.json", *tabs::session_text({{file}, 0})));

  Opening seen;
  const auto status = window_support::run([&](gui::Context& ctx) { return std::make_unique<WatchOpening>(ctx, seen); });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_TRUE(seen.opening_at_first) << "the first frame does not wait for the file";
  ASSERT_NE(seen.landed_at, 0);
  EXPECT_EQ(seen.objects, 900u);
  EXPECT_TRUE(seen.stitched);
  if (seen.shot) {
    // Still opening at the third frame, as on every computer but a very fast one.
    const auto has = [&](std::string_view label) {
      return std::find(seen.labels.begin(), seen.labels.end(), label) != seen.labels.end();
    };
    EXPECT_TRUE(has("Opening big.tavel")) << ::testing::PrintToString(seen.labels);
    EXPECT_TRUE(has("Cancel"));
    const gui::ColorImage& shot = *seen.shot;
    const auto out = fs::path(TAVELO_TEST_OUTPUT) / "session-opening.png";
    fs::create_directories(out.parent_path());
    ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                             shot.rgba.data(), static_cast<int>(shot.width) * 4),
              0);
  }
  fs::remove_all(data);
}

}  // namespace
}  // namespace tavelo::app::shell
