// The objects overlay's frame, through a recording painter inside a headless frame: 5,000
// objects selected under the Select tool (every selection outline and the transform
// frame), and the Points tool on one path of 5,000 nodes with a picked node. And the gap
// labels' placement for 200 labels that crowd one another. Aims: each overlay frame under
// 2 ms; the placement well under a frame.
//   build/bench/canvas_overlay_bench
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "app/canvas/layers.hpp"
#include "app/canvas/marks.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/theme/tokens.hpp"

namespace {

using namespace tavelo::app;
using namespace tavelo::app::canvas;
namespace gui = zorl::gui;
using tavelo::design::Node;

// The toolkit as far as the overlay reaches it: text layout and nothing else.
class BenchSurface final : public Surface {
 public:
  gui::Context* ctx = nullptr;
  gui::RecordingPainter recording;
  void drop_enter_and_space() override {}
  Allocation allocate() override { return {}; }
  std::optional<WidgetId> focused() const override { return std::nullopt; }
  void take_focus(WidgetId) override {}
  void lock_arrows(WidgetId) override {}
  void describe(WidgetId, std::string_view, bool, std::optional<std::string>) override {}
  ScreenPt content_size() const override { return {1280, 800}; }
  CanvasState::NavFlags navigate(zorl::canvas::Camera2d&, const NavRequest&) override { return {}; }
  gui::Context& context() override { return *ctx; }
  const gui::Painter& painter() const override { return recording; }
  void set_cursor(Cursor) override {}
  void request_repaint_after(double) override {}
  KnobInput knob(const KnobRequest&) override { return {}; }
  Rect floating_area(FloatArea, ScreenPt at, ScreenPt, bool) override { return Rect{at.x, at.y, at.x, at.y}; }
  std::optional<Rect> area_last_rect(FloatArea) const override { return std::nullopt; }
};

View view_at(double zoom) {
  View v;
  v.screen = {{0, 0}, {1280, 800}};
  v.zoom = zoom;
  v.zoom_f32 = static_cast<float>(zoom);
  return v;
}

// 5,000 small squares in a grid over a large hoop, all selected.
void five_thousand_selected(App& app) {
  tavelo::design::Design& d = app.front.design;
  d.objects.clear();
  d.hoop.width = 360.0;
  d.hoop.height = 360.0;
  for (int i = 0; i < 5000; ++i) {
    const double x = -175.0 + 5.0 * (i % 70);
    const double y = -175.0 + 5.0 * (i / 70);
    tavelo::design::Area a;
    a.rings.push_back({Node::corner({x, y}), Node::corner({x + 4, y}), Node::corner({x + 4, y + 4}),
                       Node::corner({x, y + 4})});
    app.front.selection.push_back(d.add(std::move(a), Style::Tatami, tavelo::ThreadIndex{0}));
  }
  app.tool = Tool::Select;
}

// One closed path of 5,000 smooth nodes round a circle, its 10th node picked.
void five_thousand_nodes(App& app) {
  tavelo::design::Design& d = app.front.design;
  d.objects.clear();
  tavelo::design::Path p;
  p.closed = true;
  for (int i = 0; i < 5000; ++i) {
    const double a = 2.0 * 3.141592653589793 * i / 5000.0;
    p.nodes.push_back(Node{{60.0 * std::cos(a), 60.0 * std::sin(a)}, tavelo::design::NodeKind::Smooth, std::nullopt,
                           std::nullopt});
  }
  app.front.selection = {d.add(std::move(p), Style::Run, tavelo::ThreadIndex{0})};
  app.front.primary_point = 10;
  app.tool = Tool::Points;
}

// state.range(0): 0 the 5,000 selected objects, 1 the Points tool's 5,000 nodes.
void OverlayFrame(benchmark::State& state) {
  App app = App::make_headless();
  if (state.range(0) == 0) {
    five_thousand_selected(app);
  } else {
    five_thousand_nodes(app);
  }
  BenchSurface surface;
  gui::FrameDriver driver;
  const View view = view_at(state.range(0) == 0 ? 2.0 : 5.0);
  const zorl::theme::Tokens tokens = zorl::theme::Tokens::dark();
  const CanvasInput input;
  std::size_t shapes = 0;
  const auto once = [&] {
    driver.frame([&](gui::Region& r) {
      surface.ctx = &r.ctx();
      gui::RecordingPainter painter;
      const LayerFrame f{app, surface, painter, view, tokens, input, std::nullopt};
      paint_objects_overlay(f);
      shapes = painter.shapes().size();
    });
  };
  once();
  for (auto _ : state) once();
  state.counters["shapes"] = static_cast<double>(shapes);
}
BENCHMARK(OverlayFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The empty headless frame the overlay frames include.
void EmptyFrame(benchmark::State& state) {
  gui::FrameDriver driver;
  for (auto _ : state) driver.frame([](gui::Region&) {});
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond);

// 200 gap labels, ten at each of twenty places, so most of them search for room.
void GapPlacement(benchmark::State& state) {
  std::vector<marks::GapLabel> labels;
  for (int i = 0; i < 200; ++i) {
    const float x = 100.0f + 40.0f * static_cast<float>(i % 20);
    labels.push_back({{x, 300}, {x + 60, 300}, i % 3 == 0, {34, 13}});
  }
  const std::vector<gui::Rect> reserved{{{500, 312}, {590, 334}}};
  for (auto _ : state) benchmark::DoNotOptimize(marks::place_gap_labels(labels, reserved));
}
BENCHMARK(GapPlacement)->Unit(benchmark::kMicrosecond);

}  // namespace
