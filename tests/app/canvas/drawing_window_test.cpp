// The drawing tools' previews in the real window on the X server scripts/with-xvfb.sh
// starts: a fill being drawn with the pointer off its points (the cursor point, the
// dashed closing edge and the segment's length), the same fill with the pointer on its
// first point (the close ring and its label), and a Shape being dragged out; in Tavelo
// Denim and Tavelo Chambray, a screenshot of each and a few pixels checked.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../shell/window_support.hpp"
#include "app/shell/frame.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "ui/look.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

struct Scene {
  std::string name;
  std::function<void(App&)> set;
  geom::Pt pointer;  // mm, where the pointer rests
};

struct Shot {
  std::string name;
  gui::ColorImage image;
  canvas::View view;
  zorl::theme::Color fabric;  // the design's fabric, behind the draft
};

// The window's application with the scenes applied one after another, the pointer held
// at the scene's place, each shot once its frames have settled.
class Scenes final : public gui::FrameApp {
 public:
  Scenes(gui::Context& ctx, zui::look::Appearance appearance, std::vector<Scene> scenes, std::vector<Shot>& shots)
      : inner_(create_window_app(ctx)), appearance_(appearance), scenes_(std::move(scenes)), shots_(shots) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override {
    inner_->raw_input_hook(ctx, raw);
    App& app = static_cast<WindowApp&>(*inner_).app();
    if (current_ && !app.canvas_rect.is_empty()) {
      const canvas::ScreenPt at = canvas::View::of(app.front.camera, app.canvas_rect).s(scenes_[*current_].pointer);
      raw.events.push_back(gui::event::PointerMoved{{at.x, at.y}});
    }
  }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    if (frame_ == 1) zui::look::app::set_appearance(ctx, appearance_);
    // Each scene: set at frame 10·k + 4, shot at 10·k + 10.
    const int k = (frame_ - 4) / 10;
    if (frame_ >= 4 && (frame_ - 4) % 10 == 0 && k < static_cast<int>(scenes_.size())) {
      current_ = static_cast<std::size_t>(k);
      scenes_[*current_].set(app);
    }
    window.ui(root);
    if (frame_ % 10 == 0 && frame_ / 10 - 1 < static_cast<int>(scenes_.size()) && frame_ >= 10) {
      pending_ = frame_ / 10 - 1;
      ctx.request_screenshot();
    }
    if (ctx.screenshot() && pending_) {
      const auto& rgb = app.front.design.fabric;
      shots_.push_back({scenes_[static_cast<std::size_t>(*pending_)].name, *ctx.screenshot(),
                        canvas::View::of(app.front.camera, app.canvas_rect), {rgb.r, rgb.g, rgb.b, 255}});
      pending_.reset();
      if (shots_.size() == scenes_.size()) ctx.send_viewport(close_);
    }
    if (frame_ > 40 + 10 * static_cast<int>(scenes_.size())) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  std::unique_ptr<gui::FrameApp> inner_;
  zui::look::Appearance appearance_;
  std::vector<Scene> scenes_;
  std::vector<Shot>& shots_;
  std::optional<int> pending_;
  std::optional<std::size_t> current_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

void fill_draft(App& a) {
  set_tool(a, Tool::Fill);
  a.front.camera.zoom = 6.0;
  a.front.camera.pan = {0, 0};
  a.front.draft.clear();
  for (const geom::Pt p : {geom::Pt{-30, -20}, geom::Pt{25, -25}, geom::Pt{30, 15}}) a.push_draft(p.x, p.y, false, std::nullopt);
}

std::vector<Scene> scenes() {
  return {
      {"fill-drawing", fill_draft, {-22.3, 24.7}},
      {"fill-closing", fill_draft, {-29.6, -19.7}},
      {"shape-drag",
       [](App& a) {
         a.front.draft.clear();
         set_tool(a, Tool::Shape);
         a.new_spec.kind = design::paths::ShapeKind::Ellipse;
         a.front.drag = Drag{Drag::Shape{{-30, -20}, {30, 20}}};
       },
       {30, 20}},
  };
}

// How far a pixel is from a colour, summed over the three channels.
int distance(const std::uint8_t* px, zorl::theme::Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

class DrawingWindow : public ::testing::TestWithParam<zui::look::Appearance> {};

TEST_P(DrawingWindow, FillAndShapePreviews) {
  const auto data = window_support::data_dir("drawing-window");
  const bool dark = GetParam() == zui::look::Appearance::Dark;
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];
  std::vector<Shot> shots;
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scenes>(ctx, GetParam(), scenes(), shots); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_EQ(shots.size(), scenes().size());
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "canvas-drawing";
  std::filesystem::create_directories(dir);
  for (const Shot& s : shots) {
    const auto out = dir / (s.name + (dark ? "-denim.png" : "-chambray.png"));
    ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(s.image.width), static_cast<int>(s.image.height), 4,
                             s.image.rgba.data(), static_cast<int>(s.image.width) * 4),
              0);
    const auto at = [&](geom::Pt p, float dx = 0, float dy = 0) {
      const canvas::ScreenPt q = s.view.s(p);
      return s.image.pixel(static_cast<std::size_t>(std::lround(q.x + dx)), static_cast<std::size_t>(std::lround(q.y + dy)));
    };
    // The band (the dark thread under its white middle line) stands out of the fabric
    // half way along the draft's first edge.
    if (s.name != "shape-drag") {
      int farthest = 0;
      for (float dy = -3; dy <= 3; dy += 1) farthest = std::max(farthest, distance(at({-2.5, -22.5}, 0, dy), s.fabric));
      EXPECT_GE(farthest, 150) << s.name << " band";
    }
    if (s.name == "fill-closing") {
      // The close ring, 10 points right of the first point.
      bool ring = false;
      for (float d = 8.5f; d <= 11.5f; d += 0.5f) ring |= distance(at({-30, -20}, d, 0), t.accent) <= 90;
      EXPECT_TRUE(ring) << s.name << " ring";
    }
  }
  std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Classic, DrawingWindow,
                         ::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                         [](const ::testing::TestParamInfo<zui::look::Appearance>& p) {
                           return p.param == zui::look::Appearance::Dark ? "Denim" : "Chambray";
                         });

}  // namespace
}  // namespace tavelo::app::shell
