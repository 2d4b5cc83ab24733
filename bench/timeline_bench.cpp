// The timeline's frame over a 300,000-stitch plan on the headless host with the product's
// look, drawn across a 1440-point window as the bottom bar: at rest, while the sew-out
// plays (the position moves every frame) and with a new plan every frame, which is what
// every frame cost before the figures were kept per plan; the same at rest in a real
// window. Aim: under 1 ms a frame.
//   build/bench/timeline_bench
//   scripts/with-xvfb.sh build/bench/timeline_bench --benchmark_filter=Window
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

#include "app/panels/panels.hpp"
#include "app_window.hpp"
#include "app/shell/frame.hpp"
#include "app/state/panels/timeline_model.hpp"
#include "pattern/pattern.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "window_bench.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace {

namespace gui = zorl::gui;
using namespace tavelo;
using namespace tavelo::app;
using pattern::Cmd;

// 300,000 stitches in 20 colour blocks, a trim before every change and a stop halfway.
pattern::Pattern big_plan() {
  pattern::Pattern p;
  constexpr int count = 300000;
  p.stitches.reserve(count + 64);
  for (int i = 0; i < count; ++i) {
    p.stitches.push_back({(i * 37) % 1200 - 600, (i * 53) % 1800 - 900, Cmd::Stitch});
    if (i % 15000 == 14999) {
      p.stitches.push_back({0, 0, Cmd::Trim});
      p.stitches.push_back({0, 0, i == count / 2 - 1 ? Cmd::Stop : Cmd::ColorChange});
    }
  }
  p.stitches.push_back({0, 0, Cmd::End});
  p.colours.assign(20, pattern::Colour{{20, 40, 160}, "Blue"});
  return p;
}

// The window's state over the big plan in a context with the product's look.
std::unique_ptr<shell::WindowApp> state_in(gui::Context& ctx) {
  bench_app::install_look(ctx);
  auto window = bench_app::quiet_window(ctx);
  App& app = window->app();
  app.front.design.objects.clear();
  app.front.plan = big_plan();
  app.front.replan = false;
  ++app.front.plan_generation;
  return window;
}

// The bar along the bottom of the root, 44 points high.
void draw_bar(gui::Region& root, App& app) {
  const gui::Rect all = root.available();
  auto bar = root.child_at({{all.min.x, all.max.y - 44.0f}, all.max}, gui::Layout::down(), "timeline");
  panels::timeline(*bar, app);
}

struct TimelineRig {
  gui::FrameDriver driver;
  std::unique_ptr<shell::WindowApp> window;

  TimelineRig() : window(state_in(driver.ctx())) {}
  App& app() { return window->app(); }
  void frame() {
    (void)driver.frame([&](gui::Region& root) { draw_bar(root, app()); });
  }
};

void BM_TimelineFrameAtRest(benchmark::State& state) {
  TimelineRig rig;
  for (int i = 0; i < 5; ++i) rig.frame();  // the fonts' first use
  for (auto _ : state) rig.frame();
}

void BM_TimelineFramePlaying(benchmark::State& state) {
  TimelineRig rig;
  rig.app().front.sewout.held = true;
  rig.app().front.sewout.playing = true;
  for (int i = 0; i < 5; ++i) rig.frame();
  std::size_t at = 0;
  for (auto _ : state) {
    at = (at + 97) % rig.app().front.plan.stitches.size();
    rig.app().front.sewout.position = at;
    rig.frame();
  }
}

// Every frame sees a new plan generation: the figures are worked out again each time, as
// they were on every frame before they were kept.
void BM_TimelineFrameNewPlanEachFrame(benchmark::State& state) {
  TimelineRig rig;
  for (int i = 0; i < 5; ++i) rig.frame();
  for (auto _ : state) {
    ++rig.app().front.plan_generation;
    rig.frame();
  }
}

void BM_TimelineFigures(benchmark::State& state) {
  const pattern::Pattern plan = big_plan();
  const design::Hoop hoop{"Big", 200.0, 300.0, design::HoopShape::Round};
  for (auto _ : state) benchmark::DoNotOptimize(timeline::figures(plan, hoop, {0.0, 0.0}, 1000));
}

void BM_TimelineWindowFrameAtRest(benchmark::State& state) {
  std::unique_ptr<shell::WindowApp> window;
  bench_window::run_in_window(
      state, "timeline", [&](gui::Context& ctx) { window = state_in(ctx); },
      [&](gui::Region& root) { draw_bar(root, window->app()); });
}

void BM_TimelineWindowFramePlaying(benchmark::State& state) {
  std::unique_ptr<shell::WindowApp> window;
  std::size_t at = 0;
  bench_window::run_in_window(
      state, "timeline",
      [&](gui::Context& ctx) {
        window = state_in(ctx);
        window->app().front.sewout.held = true;
        window->app().front.sewout.playing = true;
      },
      [&](gui::Region& root) {
        App& app = window->app();
        at = (at + 97) % app.front.plan.stitches.size();
        app.front.sewout.position = at;
        draw_bar(root, app);
      });
}

BENCHMARK(BM_TimelineFrameAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineFramePlaying)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineFrameNewPlanEachFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineFigures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineWindowFrameAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineWindowFramePlaying)->Unit(benchmark::kMicrosecond);

}  // namespace
