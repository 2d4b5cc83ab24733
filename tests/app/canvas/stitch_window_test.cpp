// The stitch layer in a real window on the X server scripts/with-xvfb.sh starts: the
// largest sample planned and drawn on a fabric field, once whole with thread shading,
// once half sewn with stage colours, penetrations and pins, in Tavelo Denim and Tavelo
// Chambray. The screenshots are kept for a person to look at.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/canvas/paint.hpp"
#include "app/canvas/stitch_mesh.hpp"
#include "lettering/lettering.hpp"
#include "product/tavelo.hpp"
#include "samples/fixtures.hpp"
#include "stitch/stitch.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::canvas {
namespace {

namespace zui = zorl::ui;

struct Look {
  zui::look::Appearance appearance;
  bool sewing;  // half sewn, stage colours, penetrations and pins
  const char* file;
  double zoomed_from = 0;  // the zoom of the first three frames, when not the usual one
};

constexpr Color fabric{236, 232, 222, 255};

const pattern::Pattern& logo() {
  static const pattern::Pattern p = [] {
    lettering::FontCache fonts;
    design::Design d = *samples::build("routed-logo", fonts);
    return stitch::plan_design(d, fonts);
  }();
  return p;
}

class Scene final : public gui::FrameApp {
 public:
  Scene(Look look, std::optional<gui::ColorImage>& shot, double& settled_after)
      : look_(look), shot_(shot), settled_after_(settled_after) {}
  bool persist_memory() const override { return false; }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    if (++frame_ == 1) zui::look::app::set_appearance(ctx, look_.appearance);
    zui::look::app::sync(ctx);
    const zorl::theme::Tokens t = zorl::theme::Tokens::get();
    const gui::Rect area = root.max_rect();
    const gui::Painter& p = root.painter();
    p.rect_filled(area, {}, t.viewport_top);
    View view;
    view.screen = {{area.min.x, area.min.y}, {area.max.x, area.max.y}};
    // A zoom goes on over the first frames, a step each (each frame draws the stitches
    // anew), and ends at frame 4.
    const double zoom = look_.zoomed_from > 0 && frame_ < 4 ? look_.zoomed_from * (1 + 0.02 * frame_) : 5.5;
    view.zoom = zoom;
    view.zoom_f32 = static_cast<float>(zoom);
    const ScreenPt a = view.s({-65, -65}), b = view.s({65, 65});
    const Field field{Field::Rounded{{{a.x, a.y}, {b.x, b.y}}, 20}};
    field.fill(p, fabric);
    StitchSource source{&logo(), 1, 1, nullptr, std::nullopt, {}};
    if (look_.sewing) {
      source.sewn = logo().stitches.size() / 2;
      source.show.stages = true;
      source.show.penetrations = true;
      source.show.commands = true;
    }
    display_.paint(ctx, p, view, source, stitch_ink(t, ui::kit::look::classic()[0]));
    if (frame_ == 6) ctx.request_screenshot();
    if (ctx.screenshot() && !shot_) {
      shot_ = ctx.screenshot();
      ctx.send_viewport(close_);
    }
    if (frame_ > 600) ctx.send_viewport(close_);
    const auto now = std::chrono::steady_clock::now();
    if (frame_ == 5) settled_after_ = std::chrono::duration<double>(now - zoomed_at_).count();
    if (frame_ == 4 && look_.zoomed_from > 0) {
      // Nothing of the scene asks for the next frame soon: the window must, to draw the
      // zoomed stitches exactly.
      zoomed_at_ = now;
      ctx.request_repaint_after(5.0);
    } else {
      ctx.request_repaint_after(0.01);
    }
  }

 private:
  Look look_;
  std::optional<gui::ColorImage>& shot_;
  double& settled_after_;  // how long the frame after the zoom came after it, in seconds
  StitchDisplay display_;
  int frame_ = 0;
  std::chrono::steady_clock::time_point zoomed_at_;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// The scene in a real window: its screenshot, and how long the frame after its zoom took
// to come.
std::optional<gui::ColorImage> shoot(const Look& look, double* settled_after = nullptr) {
  // A data folder of its own, so no settings of another run count.
  const auto data = std::filesystem::temp_directory_path() / ("tavelo-stitch-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data);
  ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
  ui::kit::look::register_hooks();
  std::optional<gui::ColorImage> shot;
  gui::WindowOptions options;
  options.title = "tavelo-stitch-window-test";
  options.inner_size = {900, 800};
  double settled = 0;
  const auto status = gui::WindowHost(options).run([&](gui::Context& ctx) {
    zorl::ui::look::install_product(ctx, tavelo::product(), tavelo::classic_themes(), zorl::look::icons::base::SET);
    zorl::ui::look::install_classic(ctx, ui::kit::look::themes(), &ui::theme::style);
    return std::make_unique<Scene>(look, shot, settled);
  });
  if (settled_after != nullptr) *settled_after = settled;
  std::filesystem::remove_all(data);
  EXPECT_TRUE(status) << status.error().message;
  return shot;
}

class StitchWindow : public ::testing::TestWithParam<Look> {};

TEST_P(StitchWindow, TheSampleIsDrawnOnTheFabric) {
  const std::optional<gui::ColorImage> shot = shoot(GetParam());
  ASSERT_TRUE(shot);
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / GetParam().file;
  std::filesystem::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot->width), static_cast<int>(shot->height), 4,
                           shot->rgba.data(), static_cast<int>(shot->width) * 4),
            0);
  // Inside the field: much of it thread, much of it still bare fabric.
  const double scale = static_cast<double>(shot->width) / 900.0;
  std::size_t thread = 0, bare = 0, total = 0;
  for (int y = 120; y < 680; y += 4) {
    for (int x = 120; x < 780; x += 4) {
      const std::size_t i =
          (static_cast<std::size_t>(y * scale) * shot->width + static_cast<std::size_t>(x * scale)) * 4;
      const int dr = shot->rgba[i] - fabric.r, dg = shot->rgba[i + 1] - fabric.g, db = shot->rgba[i + 2] - fabric.b;
      const int off = std::abs(dr) + std::abs(dg) + std::abs(db);
      ++total;
      if (off <= 6) ++bare;
      if (off > 60) ++thread;
    }
  }
  EXPECT_GT(thread, total / 20) << "stitches cover part of the field";
  EXPECT_GT(bare, total / 10) << "fabric shows between them";
}

INSTANTIATE_TEST_SUITE_P(Looks, StitchWindow,
                         ::testing::Values(Look{zui::look::Appearance::Dark, false, "stitches-denim.png"},
                                           Look{zui::look::Appearance::Dark, true, "stitches-sewing-denim.png"},
                                           Look{zui::look::Appearance::Light, false, "stitches-chambray.png"},
                                           Look{zui::look::Appearance::Light, true, "stitches-sewing-chambray.png"}),
                         [](const auto& case_info) {
                           std::string n = case_info.param.file;
                           n = n.substr(0, n.find('.'));
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

// A zoom shows the stitches of the new view exactly once it stops, in the frame right
// after it even when nothing else asks for one: what a window that only ever drew that
// view shows, within a few pixels of the renderer's rounding.
TEST(StitchWindowZoom, AZoomEndsOnTheExactPictureInTheNextFrame) {
  const std::optional<gui::ColorImage> direct = shoot({zui::look::Appearance::Dark, false, ""});
  double settled_after = 99;
  const std::optional<gui::ColorImage> zoomed = shoot({zui::look::Appearance::Dark, false, "", 4.0}, &settled_after);
  ASSERT_TRUE(direct && zoomed);
  ASSERT_EQ(direct->width, zoomed->width);
  ASSERT_EQ(direct->height, zoomed->height);
  std::size_t differ = 0;
  for (std::size_t i = 0; i + 3 < direct->rgba.size(); i += 4) {
    int off = 0;
    for (std::size_t k = 0; k < 3; ++k) off = std::max(off, std::abs(direct->rgba[i + k] - zoomed->rgba[i + k]));
    if (off > 16) ++differ;
  }
  EXPECT_LT(differ, direct->rgba.size() / 4 / 1000) << "pixels off the picture of the view drawn alone";
  EXPECT_LT(settled_after, 2.5) << "the frame after the zoom waited for the scene's own repaint";
}

}  // namespace
}  // namespace tavelo::app::canvas
