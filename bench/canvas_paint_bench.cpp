// The canvas's painting helpers per frame: every object of the big sample design (200
// outlines: fills, satin columns and runs) stroked at three zooms, with one pair of
// rulers. Once into a recording (the helpers' own work) and once through a headless
// frame, where the toolkit's draw list turns the lines into triangles as the window does.
//   build/bench/canvas_paint_bench
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "app/canvas/paint.hpp"
#include "sample_designs.hpp"
#include "zorl/canvas/camera.hpp"
#include "zorl/canvas_gui/rulers.hpp"
#include "zorl/gui/app.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/theme/tokens.hpp"

namespace {

namespace canvas = tavelo::app::canvas;
namespace gui = zorl::gui;

const tavelo::design::Design& design() {
  static const tavelo::design::Design d = bench_designs::big_design();
  return d;
}

// Zooms: the whole design in view (1 point a millimetre), the starting view and close in.
constexpr double zooms[] = {1.0, 4.0, 20.0};
const gui::Rect screen{{0, 0}, {1440, 920}};

zorl::canvas::Camera2d camera_at(double zoom) { return zorl::canvas::Camera2d::make(zoom, {}, 0.3, 120.0); }

void paint_frame(gui::Context& ctx, const gui::Painter& painter, double zoom, const zorl::theme::Tokens& tokens) {
  const zorl::canvas::Camera2d cam = camera_at(zoom);
  const canvas::View view = canvas::View::of(cam, tavelo::app::Rect{0, 0, 1440, 920});
  const gui::Stroke pen{1.5f, tokens.text};
  for (const auto& object : design().objects) canvas::stroke_object(painter, view, object, pen);
  zorl::canvas_gui::paint_rulers(ctx, painter, cam, screen, {}, gui::Vec2{700, 400}, tokens);
}

void BM_StrokeObjectsRecorded(benchmark::State& state) {
  const double zoom = zooms[state.range(0)];
  const zorl::theme::Tokens tokens = zorl::theme::Tokens::dark();
  gui::FrameDriver driver;
  (void)driver.frame([&](gui::Region& root) {
    for (auto _ : state) {
      gui::RecordingPainter rec;
      paint_frame(root.ctx(), rec, zoom, tokens);
      benchmark::DoNotOptimize(rec.shapes().data());
    }
  });
  state.SetLabel("zoom " + std::to_string(zoom));
}
BENCHMARK(BM_StrokeObjectsRecorded)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A headless frame that paints the canvas at one zoom, or nothing.
class CanvasApp final : public gui::FrameApp {
 public:
  explicit CanvasApp(std::optional<double> zoom) : zoom_(zoom) {}
  void ui(gui::Region& root) override {
    if (zoom_) paint_frame(root.ctx(), root.painter(), *zoom_, tokens_);
  }

 private:
  std::optional<double> zoom_;
  zorl::theme::Tokens tokens_ = zorl::theme::Tokens::dark();
};

void BM_StrokeObjectsFrame(benchmark::State& state) {
  const double zoom = zooms[state.range(0)];
  gui::HeadlessHost host;
  CanvasApp app(zoom);
  for (auto _ : state) benchmark::DoNotOptimize(host.run_frame(app));
  state.SetLabel("zoom " + std::to_string(zoom));
}
BENCHMARK(BM_StrokeObjectsFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// An empty frame of the same host, to take off the frame figures above.
void BM_EmptyFrame(benchmark::State& state) {
  gui::HeadlessHost host;
  CanvasApp app(std::nullopt);
  for (auto _ : state) benchmark::DoNotOptimize(host.run_frame(app));
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
