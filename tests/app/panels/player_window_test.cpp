// The sew-out player in the real window, in the light theme (Tavelo Chambray) and the dark
// one (Tavelo Denim): a sample design stopped and then mid-play. The player is drawn into
// the timeline panel's place on a layer of its own, over the window as the shell draws it.
// The pictures go to test-output/player-window/: the whole window and the timeline strip.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../shell/window_support.hpp"
#include "app/panels/panels.hpp"
#include "app/shell/frame.hpp"
#include "app/state/panels/sewout_player.hpp"
#include "samples/fixtures.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/look.hpp"

namespace player_window_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
using namespace tavelo;
using namespace tavelo::app;

struct Scene {
  std::string name;
  void (*set)(App&);
};

struct Shot {
  std::string name;
  gui::ColorImage image;
  Rect strip;  // the timeline panel, in points
  float scale = 1.0f;
  std::optional<gui::Rect> slider;  // in points, from the last frame's accessibility tree
};

class PlayerScenes final : public gui::FrameApp {
 public:
  PlayerScenes(gui::Context& ctx, std::vector<Scene> scenes, bool dark, std::vector<Shot>& shots)
      : inner_(shell::create_window_app(ctx)), scenes_(std::move(scenes)), dark_(dark), shots_(shots) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override { inner_->raw_input_hook(ctx, raw); }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<shell::WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    if (frame_ == 1) {
      zui::look::app::set_appearance(ctx, dark_ ? zui::look::Appearance::Dark : zui::look::Appearance::Light);
      ctx.set_accessibility(true);
      app.show_in_tab(samples::sampler(), std::nullopt, window.host());
    }
    const int k = (frame_ - 6) / 12;
    if (frame_ >= 6 && (frame_ - 6) % 12 == 0 && k < static_cast<int>(scenes_.size())) {
      scenes_[static_cast<std::size_t>(k)].set(app);
    }
    window.ui(root);
    draw_player(ctx, app);
    if (frame_ >= 16 && (frame_ - 16) % 12 == 0 && (frame_ - 16) / 12 < static_cast<int>(scenes_.size())) {
      pending_ = (frame_ - 16) / 12;
      ctx.request_screenshot();
    }
    if (ctx.screenshot() && pending_) {
      std::optional<gui::Rect> slider;
      for (const gui::AccessNode& n : ctx.last_access_tree().nodes) {
        if (n.label == "Sew-out position" && n.bounds) slider = n.bounds;
      }
      shots_.push_back({scenes_[static_cast<std::size_t>(*pending_)].name, *ctx.screenshot(), app.timeline_rect,
                        ctx.pixels_per_point(), slider});
      pending_.reset();
      if (shots_.size() == scenes_.size()) ctx.send_viewport(close_);
    }
    if (frame_ > 60 + 12 * static_cast<int>(scenes_.size())) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  // Where the timeline will call the player: its left end, inside the panel's margins.
  static void draw_player(gui::Context& ctx, App& app) {
    const Rect t = app.timeline_rect;
    if (t.is_empty() || t.width() < 40.0f) return;
    gui::Area area;
    area.id = gui::WidgetId::named("player window test");
    area.position = {t.min_x + 12.0f, t.min_y};
    area.order = gui::Order::Foreground;
    area.size = gui::Vec2{t.width() - 24.0f, t.height()};
    (void)gui::show_area(ctx, area, [&](gui::Region& ui) {
      auto row = ui.child(gui::Layout::across().centred(), "timeline row");
      panels::player(*row, app, app.front.plan.stitches.size());
    });
  }

  std::unique_ptr<gui::FrameApp> inner_;
  std::vector<Scene> scenes_;
  bool dark_;
  std::vector<Shot>& shots_;
  std::optional<int> pending_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// The part of the picture from (x0, y0), w by h pixels, each pixel `zoom` times as large.
void write_png(const std::filesystem::path& out, const gui::ColorImage& image, std::size_t x0, std::size_t y0,
               std::size_t w, std::size_t h, std::size_t zoom = 1) {
  const std::size_t zw = w * zoom;
  std::vector<std::uint8_t> rows(zw * h * zoom * 4);
  for (std::size_t y = 0; y < h * zoom; ++y) {
    for (std::size_t x = 0; x < zw; ++x) {
      const auto* from = image.rgba.data() + ((y0 + y / zoom) * image.width + x0 + x / zoom) * 4;
      std::copy(from, from + 4, rows.data() + (y * zw + x) * 4);
    }
  }
  EXPECT_NE(stbi_write_png(out.c_str(), static_cast<int>(zw), static_cast<int>(h * zoom), 4, rows.data(),
                           static_cast<int>(zw) * 4),
            0);
}

TEST(PlayerWindow, StoppedAndMidPlayInBothThemes) {
  const std::vector<Scene> scenes{
      {"player-stopped", [](App& app) { show_whole(app.front.sewout, app.front.plan.stitches.size()); }},
      {"player-mid-play",
       [](App& app) {
         Sewout& s = app.front.sewout;
         s.position = app.front.plan.stitches.size() * 6 / 10;
         s.held = true;
         s.playing = true;
         s.speed = 5.0f;  // slow enough that the picture is the same frame after frame
       }},
  };
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "player-window";
  std::filesystem::create_directories(dir);
  for (const bool dark : {false, true}) {
    const auto data = shell::window_support::data_dir(std::string("player") + (dark ? "-dark" : "-light"), true);
    std::vector<Shot> shots;
    const auto status = shell::window_support::run(
        [&](gui::Context& ctx) { return std::make_unique<PlayerScenes>(ctx, scenes, dark, shots); });
    EXPECT_TRUE(status) << status.error().message;
    ASSERT_EQ(shots.size(), scenes.size());
    for (const Shot& s : shots) {
      const std::string name = s.name + (dark ? "-dark" : "-light");
      const gui::ColorImage& img = s.image;
      write_png(dir / (name + ".png"), img, 0, 0, img.width, img.height);
      ASSERT_FALSE(s.strip.is_empty());
      // The panel sized to the shell's empty timeline is lower than the player's buttons.
      const auto y0 = static_cast<std::size_t>(std::max(0.0f, (s.strip.min_y - 12.0f) * s.scale));
      const std::size_t y1 = img.height;
      const std::size_t w = img.width;
      ASSERT_GT(y1, y0);
      // The strip in two halves at twice the size, to look at the slider's pieces.
      write_png(dir / (name + "-strip-left.png"), img, 0, y0, w / 2, y1 - y0, 2);
      write_png(dir / (name + "-strip-right.png"), img, w / 2, y0, w - w / 2, y1 - y0, 2);
    }
    // The track past the knob is shaded mid-play: at 80 % of it the two pictures differ.
    ASSERT_TRUE(shots[0].slider && shots[1].slider);
    const gui::Rect r = *shots[1].slider;
    const float scale = shots[1].scale;
    const auto x = static_cast<std::size_t>((r.min.x + 7.0f + 0.8f * (r.width() - 14.0f)) * scale);
    const auto y = static_cast<std::size_t>((r.min.y + r.max.y) * 0.5f * scale);
    const auto* stopped = shots[0].image.rgba.data() + (y * shots[0].image.width + x) * 4;
    const auto* playing = shots[1].image.rgba.data() + (y * shots[1].image.width + x) * 4;
    int difference = 0;
    for (int c = 0; c < 3; ++c) difference += std::abs(int{stopped[c]} - int{playing[c]});
    EXPECT_GT(difference, 24) << (dark ? "dark" : "light");
    std::filesystem::remove_all(data);
  }
}

}  // namespace
}  // namespace player_window_test
