// Scenes in the real window, one after another: each sets the window's state, then frames
// run until it is ready (or its time runs out), a few more for the textures, and the
// screenshot is taken, with the canvas view it was drawn with. A scene may hold the
// pointer at a place on the design while it is shown.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::shell::window_scenes {

struct Scene {
  std::string name;
  std::function<void(App&, Host&)> set;
  std::function<bool(const App&)> ready;           // none: ready at once
  std::optional<geom::Pt> pointer = std::nullopt;  // mm, where the pointer rests
};

struct Shot {
  std::string name;
  zorl::gui::ColorImage image;
  canvas::View view;
  bool settled = false;  // ready before the bound ran out
};

class Scenes final : public zorl::gui::FrameApp {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds wait{40};

  Scenes(zorl::gui::Context& ctx, zorl::ui::look::Appearance appearance, std::vector<Scene> scenes,
         std::vector<Shot>& shots)
      : inner_(create_window_app(ctx)), appearance_(appearance), scenes_(std::move(scenes)), shots_(shots) {}
  void logic(zorl::gui::Context& ctx) override { inner_->logic(ctx); }
  void raw_input_hook(zorl::gui::Context& ctx, zorl::gui::RawInput& raw) override {
    inner_->raw_input_hook(ctx, raw);
    App& app = static_cast<WindowApp&>(*inner_).app();
    if (started_ && next_ < scenes_.size() && scenes_[next_].pointer && !app.canvas_rect.is_empty()) {
      const canvas::ScreenPt at = canvas::View::of(app.front.camera, app.canvas_rect).s(*scenes_[next_].pointer);
      raw.events.push_back(zorl::gui::event::PointerMoved{{at.x, at.y}});
    }
  }
  bool persist_memory() const override { return false; }
  zorl::gui::ClearColor clear_color(const zorl::gui::Visuals& v) const override { return inner_->clear_color(v); }
  void ui(zorl::gui::Region& root) override {
    zorl::gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    if (frame_ == 1) zorl::ui::look::app::set_appearance(ctx, appearance_);
    if (frame_ >= 4 && !asked_ && next_ < scenes_.size()) {
      const Scene& scene = scenes_[next_];
      if (!started_) {
        scene.set(app, window.host());
        started_ = Clock::now();
        settled_frames_ = 0;
      } else {
        const bool ready = !scene.ready || scene.ready(app);
        if (ready || Clock::now() - *started_ > wait) ++settled_frames_;
        if (settled_frames_ == 8) {
          ready_ = ready;
          asked_ = true;
          ctx.request_screenshot();
        }
      }
    }
    window.ui(root);
    if (asked_ && ctx.screenshot()) {
      shots_.push_back(
          {scenes_[next_].name, *ctx.screenshot(), canvas::View::of(app.front.camera, app.canvas_rect), ready_});
      asked_ = false;
      started_.reset();
      ++next_;
      if (next_ == scenes_.size()) ctx.send_viewport(close_);
    }
    if (frame_ > 20'000) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  std::unique_ptr<zorl::gui::FrameApp> inner_;
  zorl::ui::look::Appearance appearance_;
  std::vector<Scene> scenes_;
  std::vector<Shot>& shots_;
  std::size_t next_ = 0;
  std::optional<Clock::time_point> started_;
  int settled_frames_ = 0;
  bool asked_ = false;
  bool ready_ = false;
  int frame_ = 0;
  const zorl::gui::ViewportCommand close_ = zorl::gui::viewport::Close{};
};

}  // namespace tavelo::app::shell::window_scenes
