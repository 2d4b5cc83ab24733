// Click-to-stitch in the real window on the X server scripts/with-xvfb.sh starts: the
// shipped logo behind the design with the Fill tool, the pointer on the star and its
// outline drawn in the accent; then the star and the disc in its middle made into fills,
// with the pointer back on the star. In Tavelo Denim and Tavelo Chambray, a screenshot of each, a few pixels
// checked.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../shell/window_support.hpp"
#include "app/shell/frame.hpp"
#include "ui/look.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
using Clock = std::chrono::steady_clock;

struct Scene {
  std::string name;
  std::function<void(App&, Host&)> set;
  std::function<bool(const App&)> ready;
  geom::Pt pointer;  // mm, where the pointer rests
};

struct Shot {
  std::string name;
  gui::ColorImage image;
  canvas::View view;
  bool settled = false;
};

// The scenes one after another, the pointer held at the scene's place; each is shot a
// few frames after it is ready (or its time ran out).
class Scenes final : public gui::FrameApp {
 public:
  Scenes(gui::Context& ctx, zui::look::Appearance appearance, std::vector<Scene> scenes, std::vector<Shot>& shots)
      : inner_(create_window_app(ctx)), appearance_(appearance), scenes_(std::move(scenes)), shots_(shots) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override {
    inner_->raw_input_hook(ctx, raw);
    App& app = static_cast<WindowApp&>(*inner_).app();
    if (started_ && next_ < scenes_.size() && !app.canvas_rect.is_empty()) {
      const canvas::ScreenPt at = canvas::View::of(app.front.camera, app.canvas_rect).s(scenes_[next_].pointer);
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
    if (frame_ >= 4 && !asked_ && next_ < scenes_.size()) {
      const Scene& scene = scenes_[next_];
      if (!started_) {
        scene.set(app, window.host());
        started_ = Clock::now();
        settled_frames_ = 0;
      } else {
        const bool ready = scene.ready(app);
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
      shots_.push_back({scenes_[next_].name, *ctx.screenshot(), canvas::View::of(app.front.camera, app.canvas_rect),
                        ready_});
      asked_ = false;
      started_.reset();
      ++next_;
      if (next_ == scenes_.size()) ctx.send_viewport(close_);
    }
    if (frame_ > 20'000) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

  static constexpr std::chrono::seconds wait{40};

 private:
  std::unique_ptr<gui::FrameApp> inner_;
  zui::look::Appearance appearance_;
  std::vector<Scene> scenes_;
  std::vector<Shot>& shots_;
  std::size_t next_ = 0;
  std::optional<Clock::time_point> started_;
  int settled_frames_ = 0;
  bool asked_ = false;
  bool ready_ = false;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// On the logo as it is placed (98 mm wide about the hoop's centre): the star's top arm and
// the disc in its middle. (Its ring is the border the digitizer takes it for a patch by,
// not a part.)
constexpr geom::Pt star{0.0, -24.0};
constexpr geom::Pt disc{0.0, 2.0};

std::vector<Scene> scenes(const std::filesystem::path& logo) {
  return {
      {"fill-hover",
       [logo](App& app, Host& host) {
         app.open_artwork(logo, host);
         app.close_sheet();
         app.set_tool(Tool::Fill);
         app.click_stitch = true;
         app.front.camera.zoom = 5.0;
         app.front.camera.pan = {0, 0};
       },
       [](const App& app) { return app.front.hovered.has_value(); }, star},
      {"fills-made",
       [](App& app, Host&) {
         app.stitch_region_at(star, Tool::Fill, false, false);
         app.stitch_region_at(disc, Tool::Fill, false, false);
       },
       [](const App& app) {
         return app.front.design.objects.size() == 2 && !app.front.art.making && !app.front.replan &&
                app.front.hovered.has_value();
       },
       star},
  };
}

int distance(const std::uint8_t* px, zorl::theme::Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

class ClickStitchWindow : public ::testing::TestWithParam<zui::look::Appearance> {};

TEST_P(ClickStitchWindow, TheHoverOutlineThenTheFillsMade) {
  const std::filesystem::path logo = std::filesystem::path(TAVELO_SOURCE_DIR) / "samples" / "logo.png";
  const auto data = window_support::data_dir("click-stitch-window");
  const bool dark = GetParam() == zui::look::Appearance::Dark;
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];
  std::vector<Shot> shots;
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scenes>(ctx, GetParam(), scenes(logo), shots); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_EQ(shots.size(), 2u);
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "click-stitch-window";
  std::filesystem::create_directories(dir);
  for (const Shot& s : shots) {
    EXPECT_TRUE(s.settled) << s.name << " was not ready within " << Scenes::wait.count() << " s";
    const auto out = dir / (s.name + (dark ? "-denim.png" : "-chambray.png"));
    ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(s.image.width), static_cast<int>(s.image.height), 4,
                             s.image.rgba.data(), static_cast<int>(s.image.width) * 4),
              0);
  }
  // The star's outline in the accent: somewhere on the line up its top arm's left edge.
  const Shot& hover = shots[0];
  int best = 1000;
  for (double y = -33.0; y <= -22.0; y += 0.25) {
    for (double x = -6.0; x <= 0.0; x += 0.1) {
      const canvas::ScreenPt q = hover.view.s({x, y});
      best = std::min(best, distance(hover.image.pixel(static_cast<std::size_t>(std::lround(q.x)),
                                                       static_cast<std::size_t>(std::lround(q.y))),
                                     t.accent));
    }
  }
  EXPECT_LE(best, 60) << "no accent outline on the star";
  std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Classic, ClickStitchWindow,
                         ::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                         [](const ::testing::TestParamInfo<zui::look::Appearance>& p) {
                           return p.param == zui::look::Appearance::Dark ? "Denim" : "Chambray";
                         });

}  // namespace
}  // namespace tavelo::app::shell
