// The canvas's pieces in a real window on the X server scripts/with-xvfb.sh starts: a
// canvas region with rulers, the hoop's field, outlines, the five node markers, both
// states of the direction handle, a pin and a tag, in Tavelo Denim and Tavelo Chambray.
// Real wheel turns, with and without Ctrl, and a middle-button drag come from xdotool;
// the camera must follow them, and the screenshot is kept for a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>
#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/paint.hpp"
#include "design/design.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/canvas_gui/navigate.hpp"
#include "zorl/canvas_gui/rulers.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::canvas {
namespace {

namespace zui = zorl::ui;
namespace cg = zorl::canvas_gui;
using zorl::canvas::Camera2d;

constexpr const char* window_title = "tavelo-canvas-window-test";

// What the scripted pointer did, and the camera after each step.
struct Seen {
  std::atomic<int> stage{0};          // raised by the xdotool thread after each step
  std::vector<Camera2d> after;        // the camera when each stage was first seen
  std::optional<gui::ColorImage> shot;
};

design::Design scene_design() {
  design::Design d = design::Design::make_default();
  const auto sq = [](double x, double y, double s) {
    return std::vector<design::Node>{design::Node::corner({x, y}), design::Node::corner({x + s, y}),
                                     design::Node::corner({x + s, y + s}), design::Node::corner({x, y + s})};
  };
  d.add(design::Area{{sq(-40, -30, 30)}}, design::Style::Tatami, ThreadIndex{0});
  d.add(design::Column{{design::Node::corner({10, -30}), design::Node::corner({20, 10})},
                       {design::Node::corner({18, -30}), design::Node::corner({28, 10})}, {}},
        design::Style::Satin, ThreadIndex{0});
  d.add(design::Path{{design::Node::corner({-40, 20}), design::Node{{-10, 35}, design::NodeKind::Smooth, {}, {}},
                      design::Node::corner({20, 20}), design::Node::corner({-40, 20})},
                     false},
        design::Style::Run, ThreadIndex{0});
  return d;
}

class Scene final : public gui::FrameApp {
 public:
  Scene(zui::look::Appearance appearance, Seen& seen) : appearance_(appearance), seen_(seen) {}
  bool persist_memory() const override { return false; }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    if (++frame_ == 1) zui::look::app::set_appearance(ctx, appearance_);
    zui::look::app::sync(ctx);
    const zorl::theme::Tokens t = zorl::theme::Tokens::get();
    const gui::Rect area = root.max_rect();
    const gui::Response r = root.interact(gui::WidgetId::named("canvas"), area, gui::Sense::click_and_drag());
    (void)cg::navigate(root, r, camera_, {});
    const gui::Painter& p = root.painter();
    p.rect_filled(area, {}, t.panel);

    const View view = View::of(camera_, Rect{area.min.x, area.min.y, area.max.x, area.max.y});
    // The hoop's field, 130 by 180 mm about the centre.
    geom::BBox hoop;
    hoop.include({-65, -90});
    hoop.include({65, 90});
    const Rect field = view.rect(hoop);
    const Field f{Field::Rounded{{{field.min_x, field.min_y}, {field.max_x, field.max_y}}, 6}};
    f.fill(p, t.field);
    f.stroke(p, {1, t.border});
    for (const auto& object : design_.objects) stroke_object(p, view, object, {1.5f, t.accent});

    // The five node markers along the top of the field.
    const design::NodeKind kinds[] = {design::NodeKind::Corner, design::NodeKind::Smooth, design::NodeKind::Curve,
                                      design::NodeKind::Symmetric, design::NodeKind::Tangent};
    for (int i = 0; i < 5; ++i) {
      const ScreenPt at = view.s({-40.0 + 15.0 * i, -60.0});
      paint_node(p, at.x, at.y, 9, kinds[i], zorl::theme::white);
    }
    const ScreenPt pivot = view.s({-25, 42});
    paint_direction_handle(ctx, p, {{pivot.x, pivot.y}, {pivot.x + 40, pivot.y - 30}, {pivot.x - 40, pivot.y + 30}, 36.87, false},
                           true, true, true, t);
    const ScreenPt idle = view.s({30, 42});
    paint_direction_handle(ctx, p, {{idle.x, idle.y}, {idle.x + 40, idle.y}, {idle.x - 40, idle.y}, 0, true}, false, false,
                           false, t);
    const ScreenPt pin = view.s({-40, -30});
    marker(ctx, p, pin.x, pin.y, "S", zorl::theme::white, zorl::theme::Color{0x2E, 0x9E, 0x55, 0xFF});
    const ScreenPt tag = view.s({10, 15});
    widget_label(ctx, p, tag.x, tag.y, "Madeira 1147  Red", t);

    cg::RulerOptions ro;
    zorl::canvas::Box extent{{-40, -30}, {-10, 0}};
    ro.extent = extent;
    cg::rulers(root, camera_, area, ro);

    const int stage = seen_.stage.load();
    while (static_cast<int>(seen_.after.size()) < stage) seen_.after.push_back(camera_);
    if (stage == 4 && !asked_) {
      ctx.request_screenshot();
      asked_ = true;
    }
    if (ctx.screenshot() && !seen_.shot) {
      seen_.shot = ctx.screenshot();
      ctx.send_viewport(close_);
    }
    if (frame_ > 3000) ctx.send_viewport(close_);
    ctx.request_repaint_after(0.01);
  }

 private:
  zui::look::Appearance appearance_;
  Seen& seen_;
  Camera2d camera_ = new_camera();
  design::Design design_ = scene_design();
  int frame_ = 0;
  bool asked_ = false;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// Runs one xdotool command line on the window; false when it failed.
bool xdo(const std::string& args) {
  const std::string cmd = "xdotool search --sync --name '" + std::string(window_title) + "' " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }

class CanvasWindow : public ::testing::TestWithParam<zui::look::Appearance> {};

TEST_P(CanvasWindow, FollowsRealWheelTurnsAndAMiddleDrag) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  // A data folder of its own, so no settings of another run count.
  const auto data = std::filesystem::temp_directory_path() / ("tavelo-canvas-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data);
  ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
  ui::kit::look::register_hooks();
  Seen seen;
  std::atomic<bool> script_ok{true};
  std::thread script([&] {
    // The window is found by its title; the pointer goes to (500, 400) inside it.
    bool ok = xdo("mousemove --window %1 500 400");
    pause();
    seen.stage = 1;  // before any turn
    pause();
    ok = ok && xdo("mousemove --window %1 500 400 click 4");
    pause();
    seen.stage = 2;
    ok = ok && std::system("xdotool keydown ctrl click 4 keyup ctrl >/dev/null 2>&1") == 0;
    pause();
    seen.stage = 3;
    ok = ok && std::system("xdotool mousedown 2 sleep 0.15 mousemove_relative 20 10 sleep 0.15 mousemove_relative 40 20 sleep 0.15 mouseup 2 >/dev/null 2>&1") == 0;
    pause();
    seen.stage = 4;
    script_ok = ok;
  });
  gui::WindowOptions options;
  options.title = window_title;
  options.inner_size = {1100, 760};
  options.min_inner_size = {600, 400};
  const auto status = gui::WindowHost(options).run(
      [&](gui::Context& ctx) {
        // The product's fonts, icons and Classic pair, as the application's window installs them.
        zorl::ui::look::install_product(ctx, tavelo::product(), tavelo::classic_themes(), zorl::look::icons::base::SET);
        zorl::ui::look::install_classic(ctx, ui::kit::look::themes(), &ui::theme::style);
        return std::make_unique<Scene>(GetParam(), seen);
      });
  script.join();
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(script_ok) << "xdotool did not drive the window";
  ASSERT_GE(seen.after.size(), 4u);

  const Camera2d& start = seen.after[0];
  const Camera2d& wheel = seen.after[1];
  const Camera2d& ctrl = seen.after[2];
  const Camera2d& dragged = seen.after[3];
  EXPECT_EQ(start.zoom, 4.0);
  // One notch up: 50 points of plain wheel.
  EXPECT_NEAR(wheel.zoom / start.zoom, std::exp(0.0018 * 50), 1e-9);
  // The world point under the pointer stayed there.
  const zorl::canvas::Box screen{{0, 0}, {1100, 760}};
  const zorl::canvas::Point under = start.screen_to_world(screen, 500, 400);
  const zorl::canvas::Point back = wheel.world_to_screen(screen, under.x, under.y);
  EXPECT_NEAR(back.x, 500, 1e-6);
  EXPECT_NEAR(back.y, 400, 1e-6);
  // With Ctrl the same notch zooms at the command rate.
  EXPECT_NEAR(ctrl.zoom / wheel.zoom, std::exp(0.005 * 50), 1e-9);
  // The middle drag moved the view by the pointer's whole way, zoom untouched.
  EXPECT_EQ(dragged.zoom, ctrl.zoom);
  EXPECT_NEAR(dragged.pan.x - ctrl.pan.x, 60, 1e-6);
  EXPECT_NEAR(dragged.pan.y - ctrl.pan.y, 30, 1e-6);

  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  const bool dark = GetParam() == zui::look::Appearance::Dark;
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / (dark ? "canvas-denim.png" : "canvas-chambray.png");
  std::filesystem::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4, shot.rgba.data(),
                           static_cast<int>(shot.width) * 4),
            0);
  // The corner square of the rulers is the panel colour, the top band another.
  const auto px = [&](std::size_t x, std::size_t y) {
    const std::size_t i = (y * shot.width + x) * 4;
    return std::array<int, 3>{shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]};
  };
  const double scale = static_cast<double>(shot.width) / 1100.0;
  const auto at = [&](double x, double y) { return px(static_cast<std::size_t>(x * scale), static_cast<std::size_t>(y * scale)); };
  EXPECT_NE(at(2, 2), at(600, 2)) << "the corner square stands apart from the band";
  EXPECT_NE(at(600, 9), at(600, 300)) << "the band stands apart from the canvas";
  // Denim is dark and Chambray light: the canvas ground tells them apart.
  const auto ground = at(100, 300);
  EXPECT_EQ(ground[0] + ground[1] + ground[2] < 3 * 128, dark);
  std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Classic, CanvasWindow,
                         ::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                         [](const ::testing::TestParamInfo<zui::look::Appearance>& p) {
                           return std::string(p.param == zui::look::Appearance::Dark ? "Denim" : "Chambray");
                         });

}  // namespace
}  // namespace tavelo::app::canvas
