// The objects overlay and the measuring marks in the real window on the X server
// scripts/with-xvfb.sh starts: the largest sample design under each tool, the measure
// line and the gap dimensions, in Tavelo Denim and Tavelo Chambray; a screenshot of each
// and a few pixels checked.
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
#include "app/shell/frame.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/measure_rules.hpp"
#include "lettering/lettering.hpp"
#include "samples/fixtures.hpp"
#include "ui/look.hpp"
#include "zorl/ui/look.hpp"
#include "ops/snapping.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

// The name also becomes the screenshot's file name, and "measure" is looked up by the test to
// check its pixels.
struct Scene {
  std::string name;
  std::function<void(App&)> set;
};

// Carries the view and the measure line of the moment the image arrived, because later scenes
// change the document and the application is gone by the time the pixels are checked.
struct Shot {
  std::string name;
  gui::ColorImage image;
  canvas::View view;
  std::optional<std::pair<geom::Pt, geom::Pt>> measure;
};

// The window's application with the scenes applied one after another, each shot once its
// frames have settled. The scenes set the state the tools would, so the marks show
// whatever the pointer's routing does.
class Scenes final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  // Keeps a reference to `shots`, so the caller's list must outlive the window.
  Scenes(gui::Context& ctx, zui::look::Appearance appearance, design::Design design, std::vector<Scene> scenes,
         std::vector<Shot>& shots)
      : AroundWindow(ctx),
        appearance_(appearance),
        design_(std::move(design)),
        scenes_(std::move(scenes)),
        shots_(shots) {}
  // Runs on a frame counter. Scene k is set at frame 4 + 10k and its screenshot is requested at
  // frame 10 + 10k: scene 0 at 4 and 10, scene 1 at 14 and 20. That leaves six frames to settle,
  // and the image has to arrive before the next scene is set.
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    if (frame_ == 1) {
      zui::look::app::set_appearance(ctx, appearance_);
      // Moves the design out, which is fine only because frame 1 comes once.
      window.app().show_in_tab(std::move(design_), std::nullopt, window.host());
    }
    const int k = (frame_ - 4) / 10;
    // Integer division rounds towards zero, so k is already 0 in frames 1 to 3; the other
    // conditions hold the first scene back until frame 4.
    if (frame_ >= 4 && (frame_ - 4) % 10 == 0 && k < static_cast<int>(scenes_.size())) {
      // Set before the window's own ui call, so the same frame already paints the new state.
      scenes_[static_cast<std::size_t>(k)].set(app);
    }
    window.ui(root);
    if (frame_ % 10 == 0 && frame_ >= 10 && frame_ / 10 - 1 < static_cast<int>(scenes_.size())) {
      // The image arrives through the context without a name, so the scene it belongs to is
      // remembered here. Clearing it afterwards keeps a shot from being stored twice.
      pending_ = frame_ / 10 - 1;
      ctx.request_screenshot();
    }
    if (ctx.screenshot() && pending_) {
      shots_.push_back({scenes_[static_cast<std::size_t>(*pending_)].name, *ctx.screenshot(),
                        canvas::View::of(app.front.camera, app.canvas_rect), app.front.measure});
      pending_.reset();
      if (shots_.size() == scenes_.size()) ctx.send_viewport(close_);
    }
    // A stop for the case that an image never comes. With 8 scenes the last request is made at
    // frame 80 and the window closes after frame 120; the test then fails on the number of shots.
    if (frame_ > 40 + 10 * static_cast<int>(scenes_.size())) ctx.send_viewport(close_);
    // Keeps frames coming without any input; the schedule stands still if the window is not
    // repainted.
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

// Sums the differences of red, green and blue, from 0 for equal to 765 for black against white.
// Alpha is ignored.
int distance(const std::uint8_t* px, zorl::theme::Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

// The first object of the design whose shape is of kind S.
template <class S>
std::optional<ObjectId> first_of(const App& app) {
  for (const design::EmbObject& o : app.front.design.objects) {
    if (std::holds_alternative<S>(o.shape)) return o.id;
  }
  return std::nullopt;
}

// Without an id the selection ends up empty, so a sample that lacks a shape kind still gives a
// picture.
void pick(App& app, std::optional<ObjectId> id) {
  app.front.selection.clear();
  if (id) app.front.selection.push_back(*id);
}

// The order matters, as each scene starts from the state the one before it left. "points-column"
// relies on the Points tool set by "points", and outlines and stitch angles are switched off by
// the scene that follows the one using them.
std::vector<Scene> scenes() {
  return {
      {"select",
       [](App& a) {
         a.tool = Tool::Select;
         // Uses the first three objects: two selected and the third hovered, so the design needs
         // at least three.
         pick(a, a.front.design.objects.front().id);
         a.front.selection.push_back(a.front.design.objects[1].id);
         canvas_state(a).hover_object = a.front.design.objects[2].id;
       }},
      {"select-one-outlines",
       [](App& a) {
         a.show_outlines = true;
         pick(a, first_of<design::Area>(a));
       }},
      {"points",
       [](App& a) {
         a.show_outlines = false;
         a.tool = Tool::Points;
         // Falls back to an area when the design has no path, so there are nodes to show either
         // way.
         pick(a, first_of<design::Path>(a) ? first_of<design::Path>(a) : first_of<design::Area>(a));
         a.front.primary_point = 1;
         a.front.picked_segment = std::pair<std::size_t, std::size_t>{0, 2};
       }},
      {"points-column",
       [](App& a) {
         pick(a, first_of<design::Column>(a) ? first_of<design::Column>(a) : first_of<design::Area>(a));
         a.front.primary_point = 0;
         a.front.picked_rung = 0;
       }},
      {"stitches",
       [](App& a) {
         a.tool = Tool::Stitches;
         pick(a, first_of<design::Area>(a));
       }},
      {"angle",
       [](App& a) {
         a.tool = Tool::Angle;
         a.show_stitch_angles = true;
         a.front.selection.clear();
         for (const design::EmbObject& o : a.front.design.objects) a.front.selection.push_back(o.id);
       }},
      {"measure",
       [](App& a) {
         a.show_stitch_angles = false;
         a.tool = Tool::Measure;
         a.front.selection.clear();
         a.front.measure = std::pair{geom::Pt{-30, -20}, geom::Pt{25, 12}};
       }},
      {"gaps",
       [](App& a) {
         a.tool = Tool::Select;
         pick(a, first_of<design::Area>(a));
         // Computed after the pick, because the gaps are measured from the current selection.
         const auto gaps = canvas::gaps_toward(a.front.design, a.front.selection, std::nullopt);
         a.front.gaps.assign(gaps.begin(), gaps.end());
         // Far beyond any time the run reaches, so the gaps are still showing when the shot is
         // taken.
         a.front.gaps_until = 1e12;
       }},
  };
}

class OverlayWindow : public ::testing::TestWithParam<zui::look::Appearance> {};

TEST_P(OverlayWindow, TheSampleUnderEachTool) {
  const auto data = window_support::data_dir("overlay-window");
  lettering::FontCache fonts;
  auto design = samples::build("routed-logo", fonts);
  ASSERT_TRUE(design);
  const bool dark = GetParam() == zui::look::Appearance::Dark;
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];

  std::vector<Shot> shots;
  const auto status = window_support::run([&](gui::Context& ctx) {
    // Moves the design into the scenes, so this factory can serve one window only.
    return std::make_unique<Scenes>(ctx, GetParam(), std::move(*design), scenes(), shots);
  });
  ASSERT_TRUE(status) << status.error().message;
  // Catches a run that was closed by the frame limit before it had an image of each scene.
  ASSERT_EQ(shots.size(), scenes().size());
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "overlay";
  std::filesystem::create_directories(dir);
  for (const Shot& s : shots) {
    const auto out = dir / (s.name + (dark ? "-denim.png" : "-chambray.png"));
    ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(s.image.width), static_cast<int>(s.image.height), 4,
                             s.image.rgba.data(), static_cast<int>(s.image.width) * 4),
              0);
    if (s.name == "measure") {
      ASSERT_TRUE(s.measure);
      // The tick across the start: the accent a few points above and below the line's end.
      const canvas::ScreenPt a = s.view.s(s.measure->first);
      // Larger than the greatest possible distance of 765, so the first pixel looked at replaces
      // it.
      int best = 1000;
      // Searches 11 rows of 7 pixels around the line's start and keeps the closest colour, since
      // smoothing may blend or shift the tick. The limit of 40 is for the three channels together:
      // 13 off in each gives 39 and passes.
      for (int dy = -5; dy <= 5; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
          const auto* px = s.image.pixel(static_cast<std::size_t>(a.x + static_cast<float>(dx)),
                                         static_cast<std::size_t>(a.y + static_cast<float>(dy)));
          best = std::min(best, distance(px, t.accent));
        }
      }
      EXPECT_LE(best, 40) << "the measure line's tick in the accent";
    }
  }
  std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Classic, OverlayWindow,
                         ::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                         [](const ::testing::TestParamInfo<zui::look::Appearance>& p) {
                           // Becomes part of the test's name, where GoogleTest accepts no spaces
                           // or dashes.
                           return p.param == zui::look::Appearance::Dark ? "Denim" : "Chambray";
                         });

}  // namespace
}  // namespace tavelo::app::shell
