// The restore sheet's previews: the background job's work for one design (a full stitch
// generation, assembly and picture) for the largest sample (routed-logo) and the
// 300,000-stitch big design, against what the window's thread pays per frame while that
// job runs (the sheet drawn on the headless host) and an empty frame with no sheet.
// Making the previews on the window's thread would put the job's time into one frame.
//   build/bench/restore_sheet_bench
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include "largest_sample.hpp"
#include "sample_designs.hpp"

#include "app/shell/frame.hpp"
#include "app/state/documents/restore.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace {

namespace gui = zorl::gui;
namespace app = tavelo::app;

tavelo::design::Design design_of(int which) {
  return which == 0 ? bench_designs::largest_sample() : bench_designs::big_design();
}

void BM_PreviewJob(benchmark::State& state) {
  const tavelo::design::Design design = design_of(static_cast<int>(state.range(0)));
  std::uint64_t stitches = 0;
  for (auto _ : state) {
    const app::restore::Preview p = app::restore::make_preview(design.clone());
    stitches = p.stitches;
    benchmark::DoNotOptimize(p);
  }
  state.counters["stitches"] = static_cast<double>(stitches);
}
BENCHMARK(BM_PreviewJob)->Arg(0)->Arg(1)->ArgNames({"big"})->Unit(benchmark::kMillisecond);

struct Window {
  gui::FrameDriver driver;
  std::unique_ptr<app::shell::WindowApp> window;
  Window() {
    tavelo::ui::kit::look::register_hooks();
    zorl::ui::look::install_product(driver.ctx(), tavelo::product(), tavelo::classic_themes(),
                                    zorl::look::icons::base::SET);
    zorl::ui::look::install_classic(driver.ctx(), tavelo::ui::kit::look::themes(), &tavelo::ui::theme::style);
    window = std::make_unique<app::shell::WindowApp>(driver.ctx(), [](app::Host& host) {
      return app::App::with_library(host, tavelo::production::Library{});
    });
    window->app().library.setup_done = true;
    window->app().sheet = app::SheetKind::None;
    window->app().run_command = [](app::App&, std::string_view) {};
  }
  void frame() {
    driver.frame([&](gui::Region& root) { window->frame_ui(root); });
  }
};

// Frames with nothing open: the yardstick.
void BM_EmptyFrame(benchmark::State& state) {
  Window w;
  for (int i = 0; i < 5; ++i) w.frame();
  for (auto _ : state) w.frame();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// The first frames of the restore sheet, the design's preview job still running: each
// timed batch opens the sheet afresh, so the job is always in flight.
void BM_RestoreFramesWhileTheJobRuns(benchmark::State& state) {
  Window w;
  app::RecoveredWork work;
  work.design = design_of(static_cast<int>(state.range(0)));
  work.age = "2 hours ago";
  for (int i = 0; i < 5; ++i) w.frame();
  std::size_t in_flight = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    app::App& a = w.window->app();
    a.close_sheet();
    w.frame();  // leaving the sheet lets go of the last job and its pictures
    sheet_forms(a).recovered = {work};
    a.open_sheet(app::SheetKind::Recover);
    state.ResumeTiming();
    for (int i = 0; i < 4; ++i) {
      w.frame();
      ++frames;
      const auto& p = app::restore::previews_of(a);
      if (p.job) ++in_flight;
    }
  }
  state.counters["frames_with_job_running"] = static_cast<double>(in_flight) / static_cast<double>(frames);
  state.counters["per_frame_us"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate |
                                                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_RestoreFramesWhileTheJobRuns)->Arg(0)->Arg(1)->ArgNames({"big"})->Unit(benchmark::kMicrosecond);

}  // namespace
