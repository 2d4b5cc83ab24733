// The canvas's floating areas in the real window on the X server scripts/with-xvfb.sh
// starts: an empty design with its card, then "routed-logo" with a satin selected (the bar
// above it, then below it near the top) and both forms of the view pill, in Tavelo Denim
// and Tavelo Chambray; a screenshot of each and a few pixels checked.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "app/shell/canvas_areas.hpp"
#include "app/shell/frame.hpp"
#include "app/state/canvas/area_rules.hpp"
#include "app/state/canvas/bar_place.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "lettering/lettering.hpp"
#include "samples/fixtures.hpp"
#include "ui/look.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace cv = ::tavelo::app::canvas;

struct Scene {
  std::string name;
  std::function<void(App&)> set;
  bool compact = false;
};

struct Shot {
  std::string name;
  gui::ColorImage image;
  std::optional<gui::Rect> bar, card, view_pill, zoom_pill;
  Rect canvas;
  Rect selection = Rect::empty();  // the selection's box on screen
  bool compact = false;             // the view pill is folded
};

// Where the areas stand over the canvas: the card on the hoop centre, the pills in the
// bottom corners and the bar where the placement rule puts it. Only areas the canvas did
// not show itself this frame are shown here, so the scenes hold with or without it.
void place_areas(gui::Context& ctx, App& app, bool compact) {
  const Rect c = app.canvas_rect;
  if (c.is_empty()) return;
  const cv::View view = cv::View::of(app.front.camera, c);
  const auto show = [&](cv::FloatArea which, gui::Vec2 at, gui::Vec2 pivot) {
    const gui::WidgetId id = gui::WidgetId::named(cv::float_area_ids[static_cast<std::size_t>(which)]);
    if (ctx.access_node(id) != nullptr) return;
    gui::Area placed;
    placed.id = id;
    placed.position = at;
    placed.pivot = pivot;
    placed.order = which == cv::FloatArea::SelectionBar ? gui::Order::Foreground : gui::Order::Middle;
    (void)gui::show_area(ctx, placed, [&](gui::Region& r) { area_content(which, r, app, compact); });
  };
  if (cv::empty_state_shown(app)) {
    const cv::ScreenPt o = view.s({0.0, 0.0});
    show(cv::FloatArea::EmptyState, {o.x, o.y}, {0.5f, 0.5f});
  }
  show(cv::FloatArea::ViewPill, {c.min_x + 14, c.max_y - 14}, {0.0f, 1.0f});
  show(cv::FloatArea::ZoomPill, {c.max_x - 14, c.max_y - 14}, {1.0f, 1.0f});
  const cv::BarPlace bar = cv::selection_bar_place(cv::bar_facts(app, view));
  if (bar.shown) show(cv::FloatArea::SelectionBar, {bar.at.x, bar.at.y}, {bar.pivot.x, bar.pivot.y});
}

// The window's application with the scenes applied one after another, each shot once
// its frames have settled.
class Scenes final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  Scenes(gui::Context& ctx, zui::look::Appearance appearance, std::vector<Scene> scenes, std::vector<Shot>& shots)
      : AroundWindow(ctx), appearance_(appearance), scenes_(std::move(scenes)), shots_(shots) {}
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    if (frame_ == 1) {
      zui::look::app::set_appearance(ctx, appearance_);
      ctx.set_accessibility(true);
    }
    const int k = (frame_ - 4) / 10;
    if (frame_ >= 4 && (frame_ - 4) % 10 == 0 && k < static_cast<int>(scenes_.size())) {
      current_ = static_cast<std::size_t>(k);
      scenes_[current_].set(app);
    }
    window.ui(root);
    // The canvas folds the view pill by its own rule once it places the pills itself.
    const bool by_canvas = ctx.access_node(gui::WidgetId::named("view_pill")) != nullptr;
    const auto zoom_last = gui::area_last_rect(ctx, gui::WidgetId::named("zoom_pill"));
    const bool compact = by_canvas ? cv::view_pill_compact(app.canvas_rect.width(),
                                                           zoom_last ? std::optional<float>(zoom_last->width()) : std::nullopt)
                                   : scenes_[current_].compact;
    place_areas(ctx, app, compact);
    if (frame_ % 10 == 0 && frame_ / 10 - 1 < static_cast<int>(scenes_.size()) && frame_ >= 10) {
      pending_ = frame_ / 10 - 1;
      ctx.request_screenshot();
    }
    if (ctx.screenshot() && pending_) {
      const auto last = [&](cv::FloatArea a) {
        return gui::area_last_rect(ctx, gui::WidgetId::named(cv::float_area_ids[static_cast<std::size_t>(a)]));
      };
      Shot shot{scenes_[static_cast<std::size_t>(*pending_)].name, *ctx.screenshot(), std::nullopt, std::nullopt,
                last(cv::FloatArea::ViewPill), last(cv::FloatArea::ZoomPill), app.canvas_rect};
      shot.compact = compact;
      if (!app.front.selection.empty()) {
        shot.bar = last(cv::FloatArea::SelectionBar);
        shot.selection = cv::View::of(app.front.camera, app.canvas_rect).rect(selection_bbox(app));
      }
      if (cv::empty_state_shown(app)) shot.card = last(cv::FloatArea::EmptyState);
      shots_.push_back(std::move(shot));
      pending_.reset();
      if (shots_.size() == scenes_.size()) ctx.send_viewport(close_);
    }
    if (frame_ > 40 + 10 * static_cast<int>(scenes_.size())) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  zui::look::Appearance appearance_;
  std::vector<Scene> scenes_;
  std::vector<Shot>& shots_;
  std::optional<int> pending_;
  std::size_t current_ = 0;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// The first satin of the design (a satin-filled star of the logo), alone in the selection.
void select_satin(App& app) {
  for (const auto& o : app.front.design.objects) {
    if (o.style == design::params::Style::Satin || o.style == design::params::Style::SatinFill) {
      app.front.selection = {o.id};
      return;
    }
  }
}

std::vector<Scene> scenes(std::shared_ptr<design::Design> logo) {
  return {
      {"empty-card", [](App&) {}},
      {"bar-above",
       [logo](App& a) {
         a.show_in_tab(*logo, std::nullopt, *a.host);
         select_satin(a);
       }},
      {"bar-below",
       [](App& a) {
         // The satin pushed up under the ruler band: no room above it.
         const geom::BBox box = selection_bbox(a);
         const cv::View view = cv::View::of(a.front.camera, a.canvas_rect);
         const Rect s = view.rect(box);
         a.front.camera.pan.y -= static_cast<double>(s.min_y - a.canvas_rect.min_y - 30.0f);
       }},
      {"pills-compact", [](App&) {}, true},
  };
}

class CanvasAreasWindow : public ::testing::TestWithParam<zui::look::Appearance> {};

TEST_P(CanvasAreasWindow, CardBarAndPills) {
  const auto data = window_support::data_dir("canvas-areas-window");
  lettering::FontCache fonts;
  auto design = samples::build("routed-logo", fonts);
  ASSERT_TRUE(design);
  const bool dark = GetParam() == zui::look::Appearance::Dark;
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];
  auto logo = std::make_shared<design::Design>(std::move(*design));

  std::vector<Shot> shots;
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scenes>(ctx, GetParam(), scenes(logo), shots); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_EQ(shots.size(), 4u);
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "canvas-areas";
  std::filesystem::create_directories(dir);
  for (const Shot& s : shots) {
    const auto out = dir / (s.name + (dark ? "-denim.png" : "-chambray.png"));
    ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(s.image.width), static_cast<int>(s.image.height), 4,
                             s.image.rgba.data(), static_cast<int>(s.image.width) * 4),
              0);
  }
  const auto near = [&](const Shot& s, gui::Vec2 p, zorl::theme::Color c) {
    const std::uint8_t* px = s.image.pixel(static_cast<std::size_t>(p.x), static_cast<std::size_t>(p.y));
    return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b) <= 24;
  };
  // The card on the hoop centre, drawn on the dialog body.
  ASSERT_TRUE(shots[0].card);
  EXPECT_TRUE(near(shots[0], {shots[0].card->min.x + 12, gui::centre_of(*shots[0].card).y}, t.dialog_body));
  // The bar above the satin, then below it; the pills in their corners, folded last.
  ASSERT_TRUE(shots[1].bar && shots[2].bar);
  EXPECT_LE(shots[1].bar->max.y, shots[1].selection.min_y - 40);
  EXPECT_GE(shots[2].bar->min.y, shots[2].selection.max_y + 14);
  ASSERT_TRUE(shots[1].view_pill && shots[3].view_pill && shots[1].zoom_pill);
  EXPECT_NEAR(shots[1].view_pill->min.x, shots[1].canvas.min_x + 14, 1.5f);
  EXPECT_NEAR(shots[1].zoom_pill->max.x, shots[1].canvas.max_x - 14, 1.5f);
  if (shots[3].compact) {
    EXPECT_LT(shots[3].view_pill->width(), shots[1].view_pill->width() / 2);
  }
  EXPECT_TRUE(near(shots[1], {gui::centre_of(*shots[1].zoom_pill).x, shots[1].zoom_pill->min.y + 2}, t.panel));
  std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Classic, CanvasAreasWindow,
                         ::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                         [](const ::testing::TestParamInfo<zui::look::Appearance>& p) {
                           return p.param == zui::look::Appearance::Dark ? "Denim" : "Chambray";
                         });

}  // namespace
}  // namespace tavelo::app::shell
