// The properties panel in the real window on the X server scripts/with-xvfb.sh starts:
// a design opened in a tab, then scene after scene (each sets the selection and whatever
// else it needs on the window's state), a screenshot of each once the panel has settled,
// in the light theme (Tavelo Chambray) and the dark one (Tavelo Denim). The pictures go to
// test-output/<folder>/<scene>-<light|dark>.png (folder "properties-window" unless given);
// a check may look at them too.
#pragma once

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../shell/window_support.hpp"
#include "app/shell/frame.hpp"
#include "design/design.hpp"
#include "zorl/ui/look.hpp"

namespace props_window_test {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
using namespace tavelo;
using namespace tavelo::app;

struct Scene {
  std::string name;
  std::function<void(App&)> set;
  // Input added to every frame of the scene (a wheel over the panel, say), when given.
  std::function<void(gui::RawInput&)> input = {};
};

struct Shot {
  std::string name;
  gui::ColorImage image;
  Rect panel;  // where the side panel was, in screen points
};

class Scenes final : public gui::FrameApp {
 public:
  Scenes(gui::Context& ctx, design::Design design, std::vector<Scene> scenes, bool dark, std::vector<Shot>& shots)
      : inner_(shell::create_window_app(ctx)),
        design_(std::move(design)),
        scenes_(std::move(scenes)),
        dark_(dark),
        shots_(shots) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override {
    inner_->raw_input_hook(ctx, raw);
    if (current_ && scenes_[*current_].input) scenes_[*current_].input(raw);
  }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<shell::WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    if (frame_ == 1) {
      zui::look::app::set_appearance(ctx, dark_ ? zui::look::Appearance::Dark : zui::look::Appearance::Light);
      app.show_in_tab(std::move(design_), std::nullopt, window.host());
    }
    const int k = (frame_ - 6) / 12;
    if (frame_ >= 6 && (frame_ - 6) % 12 == 0 && k < static_cast<int>(scenes_.size())) {
      scenes_[static_cast<std::size_t>(k)].set(app);
      current_ = static_cast<std::size_t>(k);
    }
    window.ui(root);
    if (frame_ >= 16 && (frame_ - 16) % 12 == 0 && (frame_ - 16) / 12 < static_cast<int>(scenes_.size())) {
      pending_ = (frame_ - 16) / 12;
      ctx.request_screenshot();
    }
    if (ctx.screenshot() && pending_) {
      const Rect panel{app.canvas_rect.max_x, app.canvas_rect.min_y, app.canvas_rect.max_x + app.props_width,
                       app.canvas_rect.max_y};
      shots_.push_back({scenes_[static_cast<std::size_t>(*pending_)].name, *ctx.screenshot(), panel});
      pending_.reset();
      if (shots_.size() == scenes_.size()) ctx.send_viewport(close_);
    }
    if (frame_ > 60 + 12 * static_cast<int>(scenes_.size())) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  std::unique_ptr<gui::FrameApp> inner_;
  design::Design design_;
  std::vector<Scene> scenes_;
  bool dark_;
  std::vector<Shot>& shots_;
  std::optional<int> pending_;
  std::optional<std::size_t> current_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// Runs the scenes over `design` in both themes and writes every picture; answers the
// shots, light ones first.
inline std::vector<Shot> run_scenes(std::string_view name, const design::Design& design,
                                    const std::vector<Scene>& scenes,
                                    std::string_view folder = "properties-window") {
  std::vector<Shot> all;
  for (const bool dark : {false, true}) {
    const auto data = shell::window_support::data_dir(std::string(name) + (dark ? "-dark" : "-light"), true);
    std::vector<Shot> shots;
    const auto status = shell::window_support::run(
        [&](gui::Context& ctx) { return std::make_unique<Scenes>(ctx, design, scenes, dark, shots); });
    EXPECT_TRUE(status) << status.error().message;
    EXPECT_EQ(shots.size(), scenes.size());
    const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / folder;
    std::filesystem::create_directories(dir);
    for (Shot& s : shots) {
      s.name += dark ? "-dark" : "-light";
      const auto out = dir / (s.name + ".png");
      EXPECT_NE(stbi_write_png(out.c_str(), static_cast<int>(s.image.width), static_cast<int>(s.image.height), 4,
                               s.image.rgba.data(), static_cast<int>(s.image.width) * 4),
                0);
      all.push_back(std::move(s));
    }
    std::filesystem::remove_all(data);
  }
  return all;
}

}  // namespace props_window_test
