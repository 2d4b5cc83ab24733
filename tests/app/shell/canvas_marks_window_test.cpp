// The canvas's guides, readouts, help line, pills and toasts in a real window on the X
// server scripts/with-xvfb.sh starts, in Tavelo Denim and Tavelo Chambray: the routed
// logo with two guides, a satin selected under its layout readout and the bar of actions,
// three toasts over the canvas; then the Run tool's help line with one point down and
// the sew-out readout. The pictures go to build/test-output.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "window_support.hpp"
#include "lettering/lettering.hpp"
#include "samples/fixtures.hpp"
#include "ui/ui.hpp"
#include "zorl/ui/look.hpp"
#include "app/state/canvas/arrange.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

struct Seen {
  std::optional<gui::ColorImage> arranging;  // guides, the layout readout, toasts
  std::optional<gui::ColorImage> drawing;    // the help line and the sew-out readout
  Rect canvas;
};

class Scripted final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  Scripted(gui::Context& ctx, zui::look::Appearance appearance, Seen& seen)
      : AroundWindow(ctx), appearance_(appearance), seen_(seen) {}
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    if (frame_ == 1) {
      zui::look::app::set_appearance(ctx, appearance_);
      lettering::FontCache fonts;
      auto d = samples::build("routed-logo", fonts);
      if (d) app.show_in_tab(std::move(*d), std::nullopt, window.host());
    }
    if (frame_ == 3) {
      Doc& d = app.front;
      d.design.guides = {{true, 20.0}, {false, -25.0}};
      for (const design::EmbObject& o : d.design.objects) {
        if (o.style == design::params::Style::Satin) {
          d.selection = {o.id};
          break;
        }
      }
      if (d.selection.empty() && !d.design.objects.empty()) d.selection = {d.design.objects.front().id};
      canvas_state(app).flash_note = std::pair{guide_name(false, 20.0, true), std::optional<double>{}};
      app.toast("Centred in the hoop");
      app.toast_err("The file could not be written: the disk is full.");
      Toast offer;
      offer.text = "This shape is wide for a satin.";
      offer.action = std::pair{std::string("Make it a fill"), ToastAction{ToastAction::StitchRegion{Tool::Fill, {}}}};
      app.toasts.push_back(offer);
    }
    // The guide's note shows for four seconds; a loaded machine can take longer than
    // that to reach the first picture, so the note is fresh on every frame until it is taken.
    if (frame_ > 3 && !seen_.arranging) {
      canvas_state(app).flash_note = std::pair{guide_name(false, 20.0, true), std::optional<double>{}};
    }
    window.ui(root);
    if (frame_ == 10 || frame_ == 22) ctx.request_screenshot();
    // A screenshot arrives after the frame that asked for it; each is taken once.
    if (ctx.screenshot()) {
      if (!seen_.arranging && frame_ > 10) {
        seen_.arranging = ctx.screenshot();
        seen_.canvas = app.canvas_rect;
        // The next picture: the Run tool with one point, the sew-out readout.
        app.front.selection.clear();
        app.toasts.clear();
        set_tool(app, Tool::Run);
        app.front.draft.points = {{-30.0, 30.0}};
        app.front.draft.curves = {false};
        app.front.draft.handles = {std::nullopt};
        app.front.sewout.held = true;
        app.front.sewout.position = app.front.plan.stitches.size() / 3;
      } else if (seen_.arranging && frame_ > 22 && !seen_.drawing) {
        seen_.drawing = ctx.screenshot();
        ctx.send_viewport(close_);
      }
    }
    if (frame_ > 80) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  zui::look::Appearance appearance_;
  Seen& seen_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

void write(const gui::ColorImage& shot, const std::string& name) {
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / name;
  std::filesystem::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);
}

int distance(const std::uint8_t* px, zorl::theme::Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

class CanvasMarksWindow : public ::testing::TestWithParam<zui::look::Appearance> {};

TEST_P(CanvasMarksWindow, GuidesReadoutsHelpLineAndToasts) {
  const auto data = window_support::data_dir("canvas-marks-window");
  const bool dark = GetParam() == zui::look::Appearance::Dark;
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];
  Seen seen;
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scripted>(ctx, GetParam(), seen); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.arranging);
  ASSERT_TRUE(seen.drawing);
  const std::string theme = dark ? "denim" : "chambray";
  write(*seen.arranging, "canvas-marks-arranging-" + theme + ".png");
  write(*seen.drawing, "canvas-marks-drawing-" + theme + ".png");

  // The top pill (the readout, then the help line) stands centred 32 points down, under
  // the ruler: the panel colour scaled by 0.95, premultiplied, so 5 % of the canvas
  // shows through.
  const Rect c = seen.canvas;
  const float cx = (c.min_x + c.max_x) * 0.5f;
  const zorl::theme::Color pill = t.panel;
  for (const gui::ColorImage* shot : {&*seen.arranging, &*seen.drawing}) {
    std::size_t near = 0;
    for (float x = cx - 60; x < cx + 60; x += 1.0f) {
      near += distance(shot->pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(c.min_y + 34)), pill) <= 24;
    }
    EXPECT_GT(near, 20u) << "no pill under the ruler";
  }
  std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Classic, CanvasMarksWindow,
                         ::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                         [](const ::testing::TestParamInfo<zui::look::Appearance>& p) {
                           return p.param == zui::look::Appearance::Dark ? "Denim" : "Chambray";
                         });

}  // namespace
}  // namespace tavelo::app::shell
