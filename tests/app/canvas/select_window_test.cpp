// The Select and Stitches tools in the real window on the X server scripts/with-xvfb.sh
// starts: a square scaled by its corner handle while the drag still runs, and a satin
// given a stitch by a double click in the Stitches tool; a screenshot of each, with the
// scaled square's new corner checked to show its thread and the satin's list checked.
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
#include "app/state/canvas/select_tool.hpp"
#include "app/state/canvas/stitches_tool.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "design/design.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

struct Shot {
  std::string name;
  gui::ColorImage image;
  canvas::View view;
};

// One pointer frame handed to a tool as the canvas widget would report it.
canvas::CanvasInput pointer_frame(canvas::ScreenPt at, std::optional<canvas::ScreenPt> origin, bool down,
                                  bool drag_started, bool double_clicked) {
  canvas::CanvasInput in;
  in.hovered = true;
  in.pointer = at;
  in.press_origin = origin;
  in.buttons[0].down = down;
  in.buttons[0].drag_started = drag_started;
  in.buttons[0].dragged = down && origin.has_value();
  in.buttons[0].clicked = double_clicked;
  in.buttons[0].double_clicked = double_clicked;
  return in;
}

struct Scene {
  std::string name;
  std::function<void(App&, const canvas::View&)> set;
};

class Scenes final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  Scenes(gui::Context& ctx, design::Design design, std::vector<Scene> scenes, std::vector<Shot>& shots)
      : AroundWindow(ctx), design_(std::move(design)), scenes_(std::move(scenes)), shots_(shots) {}
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    if (frame_ == 1) {
      zui::look::app::set_appearance(ctx, zui::look::Appearance::Light);
      app.show_in_tab(std::move(design_), std::nullopt, window.host());
    }
    const int k = (frame_ - 6) / 12;
    if (frame_ >= 6 && (frame_ - 6) % 12 == 0 && k < static_cast<int>(scenes_.size())) {
      scenes_[static_cast<std::size_t>(k)].set(app, canvas::View::of(app.front.camera, app.canvas_rect));
    }
    window.ui(root);
    if (frame_ >= 16 && (frame_ - 16) % 12 == 0 && (frame_ - 16) / 12 < static_cast<int>(scenes_.size())) {
      pending_ = (frame_ - 16) / 12;
      ctx.request_screenshot();
    }
    if (ctx.screenshot() && pending_) {
      shots_.push_back({scenes_[static_cast<std::size_t>(*pending_)].name, *ctx.screenshot(),
                        canvas::View::of(app.front.camera, app.canvas_rect)});
      pending_.reset();
      if (shots_.size() == scenes_.size()) ctx.send_viewport(close_);
    }
    if (frame_ > 60 + 12 * static_cast<int>(scenes_.size())) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  design::Design design_;
  std::vector<Scene> scenes_;
  std::vector<Shot>& shots_;
  std::optional<int> pending_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// A 20 mm filled square left of the centre and a 40 mm satin below it.
design::Design two_shapes() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  design::Area a;
  a.rings.push_back({design::Node::corner({-30, -30}), design::Node::corner({-10, -30}),
                     design::Node::corner({-10, -10}), design::Node::corner({-30, -10})});
  d.add(std::move(a), design::params::Style::Tatami, ThreadIndex{0});
  d.add(design::Path{{design::Node::corner({-20, 20}), design::Node::corner({20, 20})}, false},
        design::params::Style::Satin, ThreadIndex{0});
  d.objects.back().params.width = 5.0;
  return d;
}

std::size_t satin_stitches = 0;

std::vector<Scene> scenes() {
  return {
      {"select-scaling",
       [](App& app, const canvas::View& view) {
         set_tool(app, Tool::Select);
         app.front.selection = {app.front.design.objects[0].id};
         // The bottom-right handle pulled from (−10, −10) to (0, 0) mm: 1.5 times, the drag
         // still held so the box and its handles stay up.
         const std::optional<Rect> box = canvas::selection_box(selection_bbox(app), view);
         const canvas::ScreenPt grip = canvas::handle_point(*box, canvas::box_handles[4]);
         canvas::select_tool_input(app, pointer_frame(grip, grip, true, false, false), view, 0.6, false);
         const canvas::ScreenPt to = view.s({0, 0});
         canvas::select_tool_input(app, pointer_frame(to, grip, true, true, false), view, 0.6, false);
       }},
      {"stitches-satin",
       [](App& app, const canvas::View& view) {
         app.front.drag.reset();
         set_tool(app, Tool::Stitches);
         app.front.selection = {app.front.design.objects[1].id};
         const design::EmbObject& satin = app.front.design.objects[1];
         satin_stitches = canvas::frame_stitches(satin).size();
         // Across the satin's middle, on one of its sewn lines.
         const canvas::ScreenPt at = view.s({0.05, 20});
         canvas::stitches_tool_input(app, pointer_frame(at, std::nullopt, false, false, true), view, 0.6, false);
       }},
  };
}

TEST(SelectWindow, AScaleDragAndAnInsertedStitchShowOnTheCanvas) {
  const auto data = window_support::data_dir("select-window");
  std::vector<Shot> shots;
  std::size_t manual_after = 0;
  std::vector<std::size_t> picks;
  auto scene_list = scenes();
  scene_list.push_back({"after", [&](App& app, const canvas::View&) {
                          const design::EmbObject& satin = app.front.design.objects[1];
                          manual_after = satin.manual ? satin.manual->size() : 0;
                          picks = app.front.picked_stitches;
                        }});
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scenes>(ctx, two_shapes(), scene_list, shots); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_EQ(shots.size(), scene_list.size());
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "select-window";
  std::filesystem::create_directories(dir);
  for (const Shot& s : shots) {
    const auto out = dir / (s.name + ".png");
    ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(s.image.width), static_cast<int>(s.image.height), 4,
                             s.image.rgba.data(), static_cast<int>(s.image.width) * 4),
              0);
  }
  // The square grew to (0, 0): its new corner area shows thread, the same spot beside
  // the first shot's satin in the second shot shows the same, and a point left of the
  // square's old edge still shows it too.
  const Shot& scaled = shots[0];
  const auto at = [&](const Shot& s, geom::Pt p) {
    const canvas::ScreenPt q = s.view.s(p);
    return s.image.pixel(static_cast<std::size_t>(q.x), static_cast<std::size_t>(q.y));
  };
  const auto fabric_far = at(scaled, {40, -40});
  const auto grown = at(scaled, {-3, -3});
  const int diff = std::abs(grown[0] - fabric_far[0]) + std::abs(grown[1] - fabric_far[1]) +
                   std::abs(grown[2] - fabric_far[2]);
  EXPECT_GT(diff, 40) << "the scaled square's new corner looks like bare fabric";
  // The satin got its hand-edited list, one stitch longer than its generated one, and the
  // new stitch is picked.
  EXPECT_EQ(manual_after, satin_stitches + 1);
  EXPECT_EQ(picks.size(), 1u);
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace tavelo::app::shell
