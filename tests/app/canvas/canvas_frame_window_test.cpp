// The canvas frame in the real window on the X server scripts/with-xvfb.sh starts: the
// largest sample design ("routed-logo") on a plain, wooden, round and cap hoop, the grid at
// two zooms, stitch shading, stage colours, density, pins and a half-sewn sew-out, in
// Tavelo Denim and Tavelo Chambray; a screenshot of each and a few pixels checked.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../shell/window_support.hpp"
#include "app/canvas/field.hpp"
#include "app/shell/frame.hpp"
#include "lettering/lettering.hpp"
#include "samples/fixtures.hpp"
#include "ui/look.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

struct Scene {
  std::string name;
  std::function<void(App&)> set;
};

struct Shot {
  std::string name;
  gui::ColorImage image;
  canvas::View view;
  design::Hoop hoop;
};

// The window's application with the scenes applied one after another, each shot once
// its frames have settled.
class Scenes final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  Scenes(gui::Context& ctx, zui::look::Appearance appearance, design::Design design, std::vector<Scene> scenes,
         std::vector<Shot>& shots)
      : AroundWindow(ctx),
        appearance_(appearance),
        design_(std::move(design)),
        scenes_(std::move(scenes)),
        shots_(shots) {}
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    if (frame_ == 1) {
      zui::look::app::set_appearance(ctx, appearance_);
      window.app().show_in_tab(std::move(design_), std::nullopt, window.host());
    }
    // Each scene: set at frame 10·k + 4, shot at 10·k + 10.
    const int k = (frame_ - 4) / 10;
    if (frame_ >= 4 && (frame_ - 4) % 10 == 0 && k < static_cast<int>(scenes_.size())) scenes_[static_cast<std::size_t>(k)].set(app);
    window.ui(root);
    if (frame_ % 10 == 0 && frame_ / 10 - 1 < static_cast<int>(scenes_.size()) && frame_ >= 10) {
      pending_ = frame_ / 10 - 1;
      ctx.request_screenshot();
    }
    if (ctx.screenshot() && pending_) {
      shots_.push_back({scenes_[static_cast<std::size_t>(*pending_)].name, *ctx.screenshot(), canvas::View::of(app.front.camera, app.canvas_rect),
                        app.front.design.hoop});
      pending_.reset();
      if (shots_.size() == scenes_.size()) ctx.send_viewport(close_);
    }
    if (frame_ > 40 + 10 * static_cast<int>(scenes_.size())) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  zui::look::Appearance appearance_;
  design::Design design_;
  std::vector<Scene> scenes_;
  std::vector<Shot>& shots_;
  std::optional<int> pending_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

int distance(const std::uint8_t* px, zorl::theme::Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

// A fresh view of the hoop: fitted again on the next frame.
void refit(App& app) { app.front.fit_view = true; }

std::vector<Scene> scenes() {
  return {
      {"plain", [](App& a) { a.hide_hoop_wood = true; }},
      {"wooden", [](App& a) { a.hide_hoop_wood = false; }},
      {"round",
       [](App& a) {
         a.front.design.hoop = {"Round 150", 150, 150, design::HoopShape::Round};
         refit(a);
       }},
      {"cap",
       [](App& a) {
         a.front.design.hoop = {"Cap 130 x 60", 130, 60, design::HoopShape::Cap};
         refit(a);
       }},
      {"grid-near",
       [](App& a) {
         a.front.design.hoop = {"Plain 130 x 180", 130, 180, design::HoopShape::Rect};
         a.front.camera.zoom = 12.0;
         a.front.camera.pan = {0, 0};
         a.tool = Tool::Run;
       }},
      {"grid-far",
       [](App& a) {
         a.front.camera.zoom = 2.0;
         a.tool = Tool::Select;
       }},
      {"stages-density-pins",
       [](App& a) {
         refit(a);
         a.show_stages = true;
         a.show_density = true;
         a.show_commands = true;
         a.show_penetrations = true;
         a.show_jumps = true;
       }},
      {"sewout-half",
       [](App& a) {
         a.show_stages = false;
         a.show_density = false;
         a.front.sewout.held = true;
         a.front.sewout.position = a.front.plan.stitches.size() / 2;
       }},
  };
}

class CanvasFrameWindow : public ::testing::TestWithParam<zui::look::Appearance> {};

TEST_P(CanvasFrameWindow, RoutedLogoOnEachHoop) {
  const auto data = window_support::data_dir("canvas-frame-window");
  lettering::FontCache fonts;
  auto design = samples::build("routed-logo", fonts);
  ASSERT_TRUE(design);
  const bool dark = GetParam() == zui::look::Appearance::Dark;
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];
  const zorl::theme::Color fabric{design->fabric.r, design->fabric.g, design->fabric.b, 255};

  std::vector<Shot> shots;
  const auto status = window_support::run([&](gui::Context& ctx) {
    return std::make_unique<Scenes>(ctx, GetParam(), std::move(*design), scenes(), shots);
  });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_EQ(shots.size(), scenes().size());
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "canvas-frame";
  std::filesystem::create_directories(dir);
  for (const Shot& s : shots) {
    const auto out = dir / (s.name + (dark ? "-denim.png" : "-chambray.png"));
    ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(s.image.width), static_cast<int>(s.image.height), 4,
                             s.image.rgba.data(), static_cast<int>(s.image.width) * 4),
              0);
    const auto at = [&](canvas::ScreenPt p) {
      return s.image.pixel(static_cast<std::size_t>(p.x), static_cast<std::size_t>(p.y));
    };
    const gui::Rect hoop = canvas::hoop_rect(s.view, s.hoop.width, s.hoop.height);
    const float mid_y = (hoop.min.y + hoop.max.y) / 2;
    const float w = canvas::ring_width(s.view.zoom_f32);
    // Fabric just inside the hoop's left edge, clear of the grid lines and the design.
    const canvas::ScreenPt inside = s.view.s({-s.hoop.width / 2 + 7.3, 2.7});
    if (s.name == "grid-near") continue;  // the left edge is off screen at this zoom
    EXPECT_LE(distance(at(inside), fabric), 24) << s.name << " fabric";
    if (s.name == "plain") {
      EXPECT_LE(distance(at({hoop.min.x - 6, mid_y}), t.viewport_top), 12) << s.name << " outside";
    } else if (s.name == "wooden" || s.name == "round") {
      EXPECT_LE(distance(at({hoop.min.x - 0.25f * w, mid_y}), {185, 138, 85, 255}), 30) << s.name << " ring";
    } else if (s.name == "cap") {
      // The cap frame's ring, above the field (a cap has no tension block there).
      EXPECT_LE(distance(at({(hoop.min.x + hoop.max.x) / 2, hoop.min.y - 0.25f * w}), {154, 164, 178, 255}), 30)
          << s.name;
    }
  }
  std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Classic, CanvasFrameWindow,
                         ::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                         [](const ::testing::TestParamInfo<zui::look::Appearance>& p) {
                           return p.param == zui::look::Appearance::Dark ? "Denim" : "Chambray";
                         });

}  // namespace
}  // namespace tavelo::app::shell
