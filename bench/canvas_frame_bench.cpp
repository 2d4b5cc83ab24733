// The canvas's stitch layer, headless: a frame with nothing changed, a frame of panning,
// a frame after a plan change, for the largest sample and a 300,000-stitch design; each
// through a recording painter (the layer's own work) and through a headless frame (the
// toolkit's draw list taking the batches as well). Under a display, the unchanged and the
// panning frames of a real window too, against its empty frame.
#include <benchmark/benchmark.h>

#include <thread>

#include "app/canvas/stitch_mesh.hpp"
#include "lettering/lettering.hpp"
#include "sample_designs.hpp"
#include "samples/fixtures.hpp"
#include "stitch/stitch.hpp"
#include "window_bench.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"

namespace {

using namespace tavelo::app::canvas;
namespace gui = zorl::gui;

const tavelo::pattern::Pattern& plan(int which) {
  static const auto make = [](int w) {
    tavelo::lettering::FontCache fonts;
    tavelo::design::Design d = w == 0 ? *tavelo::samples::build("routed-logo", fonts) : bench_designs::big_design();
    return tavelo::stitch::plan_design(d, fonts, std::max(1u, std::thread::hardware_concurrency()));
  };
  static const tavelo::pattern::Pattern logo = make(0), big = make(1);
  return which == 0 ? logo : big;
}

View view_of(int which, double pan, double zoom_step = 0) {
  View v;
  v.screen = {{0, 0}, {1280, 800}};
  v.zoom = (which == 0 ? 6.0 : 1.0) * (1 + zoom_step);
  v.zoom_f32 = static_cast<float>(v.zoom);
  v.pan = {pan, 0};
  return v;
}

const StitchInk ink{{200, 120, 30, 255}, {255, 255, 255, 255}, {230, 235, 240, 255}};

// state.range(0): 0 the sample, 1 the big design; range(1): 0 unchanged, 1 panning,
// 2 plan changed (the record walk and the screen mesh), 3 zooming (the screen mesh
// alone); range(2): 0 recording painter, 1 headless frame.
void StitchLayer(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int change = static_cast<int>(state.range(1));
  const bool frame = state.range(2) == 1;
  const tavelo::pattern::Pattern& p = plan(which);
  StitchDisplay display;
  StitchSource source{&p, 1, 1, nullptr, std::nullopt, {}};
  gui::FrameDriver driver;
  std::uint64_t n = 0;
  const auto once = [&] {
    ++n;
    if (change == 2) source.generation = n;
    const View v = view_of(which, change == 1 ? static_cast<double>(n % 50) : 0.0,
                           change == 3 ? static_cast<double>(n % 2) * 0.01 : 0.0);
    if (frame) {
      driver.frame([&](gui::Region& root) { display.paint(driver.ctx(), root.painter(), v, source, ink); });
    } else {
      gui::RecordingPainter rec;
      display.paint(driver.ctx(), rec, v, source, ink);
    }
  };
  once();
  for (auto _ : state) once();
  state.counters["records"] = static_cast<double>(p.stitches.size());
  state.counters["walks"] = static_cast<double>(display.builds().segments);
}
BENCHMARK(StitchLayer)->ArgsProduct({{0, 1}, {0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// The empty frame the layer's frames compare with.
void EmptyFrame(benchmark::State& state) {
  gui::FrameDriver driver;
  for (auto _ : state) driver.frame([](gui::Region&) {});
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond);

// A real window's frames (swap and the GPU's share included): state.range(0) the design
// as above, range(1) 0 unchanged or 1 panning; -1 for the design draws nothing.
void StitchLayerInWindow(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const bool panning = state.range(1) == 1;
  struct Run {
    StitchDisplay display;
    StitchSource source;
    std::uint64_t n = 0;
  };
  auto run = std::make_shared<Run>();
  if (which >= 0) run->source = StitchSource{&plan(which), 1, 1, nullptr, std::nullopt, {}};
  bench_window::run_in_window(state, "canvas_frame_bench", [](gui::Context&) {}, [run, which, panning](gui::Region& root) {
    if (which < 0) return;
    ++run->n;
    View v = view_of(which, panning ? static_cast<double>(run->n % 50) : 0.0);
    v.screen = {{0, 0}, {1440, 920}};
    run->display.paint(root.ctx(), root.painter(), v, run->source, ink);
  });
}
BENCHMARK(StitchLayerInWindow)->ArgsProduct({{-1, 0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
