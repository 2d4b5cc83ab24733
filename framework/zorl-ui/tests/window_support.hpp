// What the tests of the real window share: the product's Classic pair as the
// application embeds it ("tavelo-chambray", "tavelo-denim") beside the shared Classic 95,
// the test font, the run of a window up to its screenshots, the folder they are written
// to, and the check of a pixel's colour.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <stb_image_write.h>

#include "ui_test_support.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/look/themes.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/ui/look.hpp"

namespace zorl::ui::forms_test {

const std::vector<theme::files::Source>& classic();

inline theme::Tokens classic_theme(std::string_view id) {
  auto files = theme::files::read_builtin(classic());
  EXPECT_TRUE(files) << (files ? "" : files.error().message);
  for (const auto& f : *files) {
    if (f.id == id) return theme::files::resolve(f);
  }
  ADD_FAILURE() << "no theme " << id;
  return theme::Tokens::dark();
}

// A theme by its id: one of the Classic pair, else one of the themes every product shares
// (Classic 95).
inline theme::Tokens theme_tokens(std::string_view id) {
  if (id == "tavelo-denim" || id == "tavelo-chambray") return classic_theme(id);
  auto files = theme::files::read_builtin(zorl::look::themes::shared());
  EXPECT_TRUE(files) << (files ? "" : files.error().message);
  for (const auto& f : *files) {
    if (f.id == id) return theme::files::resolve(f);
  }
  ADD_FAILURE() << "no theme " << id;
  return theme::Tokens::light();
}

// The name of a test run in one theme: "Denim", "Chambray" or "Classic95".
inline std::string theme_name(const ::testing::TestParamInfo<const char*>& p) {
  const std::string_view id = p.param;
  if (id == "tavelo-denim") return "Denim";
  if (id == "tavelo-chambray") return "Chambray";
  if (id == "classic-95") return "Classic95";
  ADD_FAILURE() << "no test name for theme " << id;
  return "Unknown";
}

inline void add_font(gui::Context& ctx) {
  std::ifstream in(std::filesystem::path(TAVELO_TEST_FONTS) / "Ubuntu-R.ttf", std::ios::binary);
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                 std::istreambuf_iterator<char>());
  ASSERT_TRUE(ctx.fonts().add_font({"ui", bytes, {}}));
  ASSERT_TRUE(ctx.fonts().set_family("", {"ui"}));
}

inline std::filesystem::path output(const std::string& name) {
  std::filesystem::create_directories(TAVELO_TEST_OUTPUT);
  return std::filesystem::path(TAVELO_TEST_OUTPUT) / name;
}

// A key press or release as the window host sends it.
inline gui::InputEvent key(gui::Key k, bool pressed) {
  gui::event::Key e;
  e.key = k;
  e.physical_key = k;
  e.pressed = pressed;
  return e;
}

// The pointer moves to `at` and presses its primary button there.
inline void press_at(gui::RawInput& raw, gui::Vec2 at) {
  raw.events.emplace_back(gui::event::PointerMoved{at});
  raw.events.emplace_back(gui::event::PointerButton{at, gui::PointerButton::Primary, true, {}});
}

// The primary button comes up at `at`.
inline void release_at(gui::RawInput& raw, gui::Vec2 at) {
  raw.events.emplace_back(gui::event::PointerButton{at, gui::PointerButton::Primary, false, {}});
}

// Writes `image` as a PNG of that name into the screenshot folder.
inline ::testing::AssertionResult save_png(const gui::ColorImage& image, const std::string& name) {
  const auto png = output(name);
  if (stbi_write_png(png.c_str(), static_cast<int>(image.width), static_cast<int>(image.height), 4, image.rgba.data(),
                     static_cast<int>(image.width) * 4) == 0) {
    return ::testing::AssertionFailure() << "could not write " << png;
  }
  return ::testing::AssertionSuccess();
}

// The pixel of a picture under a point (the window draws one pixel a point).
struct Pixels {
  const gui::ColorImage& image;
  const std::uint8_t* operator()(float x, float y) const {
    return image.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
  }
};

// Whether a pixel is within `tol` of (r, g, b) in every channel; the pixel shows when not.
inline ::testing::AssertionResult near(const std::uint8_t* px, int r, int g, int b, int tol) {
  if (std::abs(px[0] - r) <= tol && std::abs(px[1] - g) <= tol && std::abs(px[2] - b) <= tol) {
    return ::testing::AssertionSuccess() << "pixel " << int(px[0]) << " " << int(px[1]) << " " << int(px[2])
                                         << " is within " << tol << " of " << r << " " << g << " " << b;
  }
  return ::testing::AssertionFailure() << "pixel " << int(px[0]) << " " << int(px[1]) << " " << int(px[2])
                                       << " is not within " << tol << " of " << r << " " << g << " " << b;
}

inline ::testing::AssertionResult near(const std::uint8_t* px, theme::Color c, int tol) {
  return near(px, c.r, c.g, c.b, tol);
}

// A window test: the window's size and theme, and what each of its frames does. Frames
// are counted from 0; `input` adds the events that reach frame `frame`, `frame` draws it
// and says whether its picture is to be taken.
struct WindowRun {
  std::string title;
  gui::Vec2 size;
  theme::Tokens tokens;      // in force for the panel and applied to the window's style
  bool test_font = false;    // the Ubuntu test font instead of the look's own fonts
  bool focus_window = true;  // the window reports focus before frame 1
  std::size_t shots = 1;     // the pictures to wait for before the window closes
  int frame_limit = 80;      // frames after which the window closes, pictures or not
  std::function<void(gui::Context&)> install{};  // more on the context, once its look is set
  std::function<void(int frame, gui::RawInput&)> input{};
  std::function<bool(gui::Region& root, int frame)> frame{};
};

// What a window test caught: its pictures in the order taken, and the rects published in
// the frame of the first.
struct WindowShots {
  std::vector<gui::ColorImage> images;
  std::map<std::string, gui::Rect> rects;
};

// Opens the window, runs its frames until the pictures asked for have arrived, closes
// it; fails with the host's message, or when the window closed short of a picture.
inline std::expected<WindowShots, std::string> run_window(const WindowRun& run) {
  struct App final : gui::FrameApp {
    const WindowRun* run = nullptr;
    WindowShots* shots = nullptr;
    int frame = 0;
    bool asked = false;
    void raw_input_hook(gui::Context&, gui::RawInput& raw) override {
      if (run->focus_window && frame == 1) raw.events.emplace_back(gui::event::WindowFocus{true});
      if (run->input) run->input(frame, raw);
    }
    void ui(gui::Region& root) override {
      registry::clear_handles();
      gui::Context& ctx = root.ctx();
      const bool take = run->frame(root, frame);
      ++frame;
      if (take) {
        ctx.request_screenshot();
        if (!asked) {
          registry::visit_rects([&](std::string_view n, const gui::Rect& r) { shots->rects[std::string(n)] = r; });
        }
        asked = true;
      }
      if (ctx.screenshot()) shots->images.push_back(*ctx.screenshot());
      if (shots->images.size() >= run->shots || frame > run->frame_limit) {
        static const gui::ViewportCommand close = gui::viewport::Close{};
        ctx.send_viewport(close);
      } else {
        ctx.request_repaint();
      }
    }
    gui::ClearColor clear_color(const gui::Visuals&) const override { return {0, 0, 0, 1}; }
    bool persist_memory() const override { return false; }
  };
  WindowShots shots;
  gui::WindowOptions options;
  options.title = run.title;
  options.inner_size = run.size;
  options.min_inner_size = {100, 100};
  core::Status status;
  {
    const test_support::TokensInForce force(run.tokens);
    status = gui::WindowHost(options).run([&](gui::Context& ctx) {
      if (run.test_font) {
        add_font(ctx);
      } else {
        EXPECT_TRUE(ctx.fonts().set_definitions(look::fonts()));
      }
      gui::apply_pair(ctx, run.tokens, run.tokens);
      if (run.install) run.install(ctx);
      auto app = std::make_unique<App>();
      app->run = &run;
      app->shots = &shots;
      return app;
    });
  }
  if (!status) return std::unexpected(status.error().message);
  if (shots.images.size() < run.shots) {
    return std::unexpected("the window closed with " + std::to_string(shots.images.size()) + " of " +
                           std::to_string(run.shots) + " pictures");
  }
  return shots;
}

}  // namespace zorl::ui::forms_test
