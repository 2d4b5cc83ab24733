// The title bar's pieces in the real window: the decorations hint, a move and a resize
// handed to a window manager (openbox, started here on the test's own X server) or done by
// the host itself when there is none, maximise and restore, the close request, and the
// caption buttons as they look. The pointer is the X server's own (xdotool), so the window
// manager sees the same presses the window does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "window_support.hpp"
#include "zorl/gui/window_port.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/window_chrome.hpp"

extern char** environ;

namespace zorl::ui::window_chrome {
namespace {

using namespace std::chrono_literals;
using forms_test::near;
using forms_test::Pixels;

// What a command printed, or none when it could not run or failed.
std::optional<std::string> output_of(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int status = pclose(pipe);
  if (status != 0) return std::nullopt;
  return out;
}

bool installed(const char* program) { return output_of(std::string("command -v ") + program).has_value(); }

bool run(const std::string& command) { return output_of(command).has_value(); }

// Whether a window manager has put its check window on the root.
bool manager_running() {
  const auto out = output_of("xprop -root _NET_SUPPORTING_WM_CHECK");
  return out && out->find("window id") != std::string::npos;
}

// Waits for `ready` up to `limit`, looking every 50 ms.
bool wait_for(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return ready();
}

// Openbox on the test's display for the life of the value; stopped by its own pid.
class Openbox {
 public:
  Openbox() {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    char name[] = "openbox", flag[] = "--sm-disable";
    char* argv[] = {name, flag, nullptr};
    if (posix_spawnp(&pid_, "openbox", &files, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
    ready_ = pid_ > 0 && wait_for(manager_running, 10s);
  }
  ~Openbox() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    if (!wait_for([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 5s)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    // Openbox leaves its check window's id on the root; GLFW 3.3 trips over that stale
    // id in its next start (it keeps its X error handler), so the next window would abort.
    run("xprop -root -remove _NET_SUPPORTING_WM_CHECK");
    run("xprop -root -remove _NET_SUPPORTED");
  }
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// The client area of the window titled `title`, in root pixels, as xdotool reports it.
std::optional<Geometry> geometry_of(const std::string& title) {
  const auto id = output_of("xdotool search --name '^" + title + "$' | head -n 1");
  if (!id || id->empty()) return std::nullopt;
  const auto shell = output_of("xdotool getwindowgeometry --shell " + *id);
  if (!shell) return std::nullopt;
  Geometry g;
  int found = 0;
  std::size_t at = 0;
  while (at < shell->size()) {
    const std::size_t end = shell->find('\n', at);
    const std::string line = shell->substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? shell->size() : end + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value, ++found;
    if (key == "Y") g.y = value, ++found;
    if (key == "WIDTH") g.width = value, ++found;
    if (key == "HEIGHT") g.height = value, ++found;
  }
  if (found != 4) return std::nullopt;
  return g;
}

std::string window_property(const std::string& title, const std::string& property) {
  return output_of("xprop -name '" + title + "' " + property).value_or("");
}

// A press at one root point, a short step to start the drag, a rest for the window to
// hand the drag over, then the rest of the way and the release.
void drag(int x, int y, int dx, int dy) {
  run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
  std::this_thread::sleep_for(150ms);
  run("xdotool mousedown 1");
  std::this_thread::sleep_for(200ms);
  run("xdotool mousemove " + std::to_string(x + 10) + " " + std::to_string(y + 10));
  std::this_thread::sleep_for(400ms);
  run("xdotool mousemove " + std::to_string(x + dx) + " " + std::to_string(y + dy));
  std::this_thread::sleep_for(300ms);
  run("xdotool mouseup 1");
  std::this_thread::sleep_for(400ms);
}

// A window whose app bar is the title bar (Custom), while `script` drives the pointer
// from another thread; the window closes when the script ends (or after 60 s). The
// script reads the caption buttons' click points through `handle`.
struct ChromeWindow {
  std::string title;
  std::mutex mutex;
  std::map<std::string, gui::Vec2> handles;
  std::atomic<bool> ready{false};
  std::atomic<bool> done{false};
  std::atomic<int> close_requests{0};

  std::optional<gui::Vec2> handle(const std::string& name) {
    std::lock_guard lock(mutex);
    const auto it = handles.find(name);
    return it == handles.end() ? std::nullopt : std::optional(it->second);
  }

  core::Status run(const std::function<void(ChromeWindow&)>& script) {
    struct App final : gui::FrameApp {
      ChromeWindow* w = nullptr;
      int frame = 0;
      std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
      void ui(gui::Region& root) override {
        registry::clear_handles();
        gui::Context& ctx = root.ctx();
        if (frame++ == 0) apply(TitleBar::Custom, ctx);
        const theme::Tokens t = theme::Tokens::get();
        const gui::Rect screen = ctx.screen_rect();
        root.painter().rect_filled(screen, {}, t.panel);
        const gui::Rect bar{screen.min, {screen.max.x, screen.min.y + 40}};
        root.painter().rect_filled(bar, {}, t.app_bar);
        {
          auto scope = root.child_at(bar, gui::Layout::across(), "bar");
          (void)drag_area(*scope, bar, TitleBar::Custom);
          (void)caption_buttons(*scope, bar, TitleBar::Custom);
        }
        (void)resize_edges(ctx, TitleBar::Custom);
        {
          std::lock_guard lock(w->mutex);
          for (const char* name : {"window:minimize", "window:maximize", "window:close"}) {
            if (const auto p = registry::handle_at(name)) w->handles[name] = *p;
          }
        }
        if (ctx.close_requested()) {
          // As an application with unsaved work: the request is answered with a no.
          ++w->close_requests;
          static const gui::ViewportCommand cancel = gui::viewport::CancelClose{};
          ctx.send_viewport(cancel);
        }
        if (frame > 5) w->ready = true;
        if (w->done || std::chrono::steady_clock::now() - start > 60s) {
          static const gui::ViewportCommand close = gui::viewport::Close{};
          ctx.send_viewport(close);
        } else {
          ctx.request_repaint_after(0.01);
        }
      }
      bool persist_memory() const override { return false; }
    };
    gui::WindowOptions options;
    options.title = title;
    options.inner_size = {640, 400};
    options.min_inner_size = {320, 200};
    std::thread driver([&] {
      if (wait_for([&] { return ready.load() && geometry_of(title).has_value(); }, 20s)) script(*this);
      done = true;
    });
    const test_support::TokensInForce force(forms_test::classic_theme("tavelo-denim"));
    core::Status status = gui::WindowHost(options).run([&](gui::Context& ctx) {
      forms_test::add_font(ctx);
      auto app = std::make_unique<App>();
      app->w = this;
      return app;
    });
    done = true;
    driver.join();
    return status;
  }
};

void click_root(int x, int y) {
  run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
  std::this_thread::sleep_for(150ms);
  run("xdotool click 1");
  std::this_thread::sleep_for(600ms);
}

TEST(ChromeWindow, WithAWindowManagerTheBarMovesResizesAndMaximises) {
  if (!installed("openbox")) GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
  if (!installed("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
  if (manager_running()) GTEST_SKIP() << "another window manager runs on this display";
  Openbox openbox;
  ASSERT_TRUE(openbox.ready()) << "openbox did not start within 10 s";
  ChromeWindow window;
  window.title = "zorl chrome managed";
  std::optional<Geometry> start, moved, resized, maximized, restored;
  std::string hints, state_maximized;
  const core::Status status = window.run([&](ChromeWindow& w) {
    std::this_thread::sleep_for(300ms);
    hints = window_property(w.title, "_MOTIF_WM_HINTS");
    start = geometry_of(w.title);
    if (!start) return;
    drag(start->x + 200, start->y + 20, 130, 90);
    moved = geometry_of(w.title);
    if (!moved) return;
    drag(moved->x + moved->width - 3, moved->y + moved->height - 3, 90, 60);
    resized = geometry_of(w.title);
    if (!resized) return;
    const auto button = w.handle("window:maximize");
    if (!button) return;
    click_root(resized->x + static_cast<int>(button->x), resized->y + static_cast<int>(button->y));
    wait_for([&] { return geometry_of(w.title) && geometry_of(w.title)->width > resized->width + 200; }, 3s);
    maximized = geometry_of(w.title);
    state_maximized = window_property(w.title, "_NET_WM_STATE");
    const auto again = w.handle("window:maximize");
    if (!maximized || !again) return;
    click_root(maximized->x + static_cast<int>(again->x), maximized->y + static_cast<int>(again->y));
    wait_for([&] { return geometry_of(w.title) && geometry_of(w.title)->width < maximized->width; }, 3s);
    restored = geometry_of(w.title);
  });
  ASSERT_TRUE(status) << status.error().message;
  // Decorations off: GLFW's Motif hint with the decorations flag set and no decorations.
  EXPECT_NE(hints.find("0x2, 0x0, 0x0"), std::string::npos) << hints;
  ASSERT_TRUE(start && moved && resized && maximized && restored) << "a step of the script found no window";
  // The manager moves the window by the pointer's way from where the move began.
  EXPECT_NEAR(moved->x - start->x, 120, 3);
  EXPECT_NEAR(moved->y - start->y, 80, 3);
  EXPECT_EQ(moved->width, start->width);
  EXPECT_NEAR(resized->width - moved->width, 80, 3);
  EXPECT_NEAR(resized->height - moved->height, 50, 3);
  EXPECT_EQ(maximized->width, 1920);
  EXPECT_EQ(maximized->height, 1080);
  EXPECT_NE(state_maximized.find("_NET_WM_STATE_MAXIMIZED_VERT"), std::string::npos) << state_maximized;
  EXPECT_EQ(restored->width, resized->width);
  EXPECT_EQ(restored->height, resized->height);
}

TEST(ChromeWindow, WithoutAWindowManagerTheHostMovesAndResizesItself) {
  if (!installed("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
  if (manager_running()) GTEST_SKIP() << "a window manager runs on this display";
  ChromeWindow window;
  window.title = "zorl chrome unmanaged";
  std::optional<Geometry> start, moved, shrunk;
  std::string hints;
  const core::Status status = window.run([&](ChromeWindow& w) {
    hints = window_property(w.title, "_MOTIF_WM_HINTS");
    start = geometry_of(w.title);
    if (!start) return;
    drag(start->x + 200, start->y + 20, 130, 90);
    moved = geometry_of(w.title);
    if (!moved) return;
    // Far past the least size: the window stops at 320 × 200, its top-left corner kept.
    drag(moved->x + moved->width - 3, moved->y + moved->height - 3, -500, -400);
    shrunk = geometry_of(w.title);
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_NE(hints.find("0x2, 0x0, 0x0"), std::string::npos) << hints;
  ASSERT_TRUE(start && moved && shrunk) << "a step of the script found no window";
  // The host follows the pointer from where the move began, as a manager does.
  EXPECT_NEAR(moved->x - start->x, 120, 3);
  EXPECT_NEAR(moved->y - start->y, 80, 3);
  EXPECT_EQ(shrunk->width, 320);
  EXPECT_EQ(shrunk->height, 200);
  EXPECT_EQ(shrunk->x, moved->x);
  EXPECT_EQ(shrunk->y, moved->y);
}

TEST(ChromeWindow, TheCloseButtonAsksAndTheApplicationMayRefuse) {
  if (!installed("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
  ChromeWindow window;
  window.title = "zorl chrome close";
  bool open_after = false;
  const core::Status status = window.run([&](ChromeWindow& w) {
    const auto g = geometry_of(w.title);
    const auto close = w.handle("window:close");
    if (!g || !close) return;
    click_root(g->x + static_cast<int>(close->x), g->y + static_cast<int>(close->y));
    wait_for([&] { return w.close_requests.load() > 0; }, 3s);
    std::this_thread::sleep_for(300ms);
    open_after = geometry_of(w.title).has_value();
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(window.close_requests.load(), 1);
  EXPECT_TRUE(open_after) << "the refused request closed the window";
}

// ---- how the caption buttons look ----

// Whether a pixel of the block x0 … x1, y0 … y1 has gone at least `share` of the way
// from `from` toward `to`: a 1-point line covers two pixel rows half each, depending on
// how the rasteriser rounds, so a glyph's stroke shows as a partial blend.
::testing::AssertionResult any_toward(const Pixels& px, int x0, int x1, int y0, int y1, theme::Color from,
                                      theme::Color to, double share) {
  double best = -1;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const std::uint8_t* p = px(static_cast<float>(x), static_cast<float>(y));
      const double d[] = {double(to.r) - from.r, double(to.g) - from.g, double(to.b) - from.b};
      const double v[] = {double(p[0]) - from.r, double(p[1]) - from.g, double(p[2]) - from.b};
      const double len = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      if (len > 0) best = std::max(best, (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / len);
    }
  }
  if (best >= share) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the strongest pixel in " << x0 << ".." << x1 << " × " << y0 << ".." << y1
                                       << " goes " << best << " of the way, less than " << share;
}

// `top` over `bottom`, both premultiplied, as the renderer blends them.
theme::Color over(theme::Color top, theme::Color bottom) {
  const auto ch = [&](std::uint8_t t, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::lround(t + b * (255.0 - top.a) / 255.0));
  };
  return {ch(top.r, bottom.r), ch(top.g, bottom.g), ch(top.b, bottom.b), 255};
}

class CaptionLook : public ::testing::TestWithParam<const char*> {};

TEST_P(CaptionLook, ButtonsOnTheBar) {
  const theme::Tokens t = forms_test::classic_theme(GetParam());
  const gui::Rect bar{{0, 0}, {320, 40}};
  // Frames 0 to 2 rest; the pointer comes onto the close button at 3 and presses on the
  // maximise button at 8, so the two pictures show the hover fill and the pressed one.
  forms_test::WindowRun runner{"caption " + std::string(GetParam()), {320, 40}, t};
  runner.test_font = true;
  runner.shots = 2;
  runner.input = [](int frame, gui::RawInput& raw) {
    if (frame == 3) raw.events.emplace_back(gui::event::PointerMoved{{297, 20}});
    if (frame == 8) forms_test::press_at(raw, {251, 30});
  };
  runner.frame = [&](gui::Region& root, int frame) {
    root.painter().rect_filled(bar, {}, t.app_bar);
    auto scope = root.child_at(bar, gui::Layout::across(), "bar");
    (void)caption_buttons(*scope, bar, TitleBar::Custom);
    return frame == 6 || frame == 11;
  };
  const auto shots = forms_test::run_window(runner);
  ASSERT_TRUE(shots) << shots.error();
  const std::string name = GetParam();
  ASSERT_TRUE(forms_test::save_png(shots->images[0], "window_chrome_" + name + "_close_hovered.png"));
  ASSERT_TRUE(forms_test::save_png(shots->images[1], "window_chrome_" + name + "_maximize_pressed.png"));
  const Pixels hovered{shots->images[0]}, pressed{shots->images[1]};
  // The bar left of the buttons, a corner of the hovered close button and its cross.
  EXPECT_TRUE(near(hovered(100, 20), t.app_bar, 2));
  EXPECT_TRUE(near(hovered(260, 5), t.app_bar, 2));
  EXPECT_TRUE(near(hovered(280, 5), t.form_error, 2));
  EXPECT_TRUE(any_toward(hovered, 296, 298, 19, 21, t.form_error, actions::on_fill_ink(t, t.form_error), 0.4));
  // The minimise line and the left side of the maximise square in the bar's text colour.
  EXPECT_TRUE(any_toward(hovered, 204, 206, 19, 21, t.app_bar, t.app_bar_text, 0.4));
  EXPECT_TRUE(any_toward(hovered, 245, 247, 19, 21, t.app_bar, t.app_bar_text, 0.4));
  // Between the glyphs only the bar shows.
  EXPECT_TRUE(near(hovered(251, 20), t.app_bar, 2));
  // Pressed: maximise shows the subtle fill over the bar; close is back to the bar.
  EXPECT_TRUE(near(pressed(240, 5), over(t.app_bar_hover_subtle, t.app_bar), 3));
  EXPECT_TRUE(near(pressed(280, 5), t.app_bar, 2));
}

INSTANTIATE_TEST_SUITE_P(Themes, CaptionLook, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::window_chrome
