// The auto-digitize sheet's preview: how long after the person's last change the preview
// is there (the 0.3 s pause, the run on its worker and the take-up on a later frame),
// against the engine's whole digitize of the same 1000 x 1000 image in the same run (what
// `tavelo digitize` runs); and what the window's thread pays while a run is under way: the
// scheduler's step, and a whole frame of the quiet window, beside the same frames idle.
//   build/bench/auto_preview_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "app_window.hpp"
#include "app/state/auto/auto_preview.hpp"
#include "app/state/auto/auto_state.hpp"
#include "autodigitize/digitize/digitize.hpp"
#include "image/image.hpp"
#include "zorl/gui/frame_driver.hpp"

namespace {

namespace gui = zorl::gui;
namespace app = tavelo::app;
namespace ad = tavelo::autodigitize;
using Clock = std::chrono::steady_clock;

// The shipped logo resampled to 1000 x 1000.
const tavelo::image::RgbaImage& artwork() { return bench_app::artwork_1000(TAVELO_SAMPLE_LOGO); }

ad::AutoOpts options() { return ad::AutoOpts::for_preset(ad::Preset::Logo); }

tavelo::design::Design blank() { return app::auto_::blank_design(tavelo::design::Design::make_default()); }

// From the change to the frame that takes the preview up, frames `range(0)` ms apart: 16
// while the window draws at 60 Hz, 60 when it only wakes for the sheet's repaint requests.
void BM_PreviewAfterLastChange(benchmark::State& state) {
  const auto frame_gap = std::chrono::milliseconds(state.range(0));
  const auto& art = artwork();
  const auto opts = options();
  const auto design = blank();
  std::size_t frames = 0, stitches = 0;
  for (auto _ : state) {
    app::JobWorkers workers;
    app::auto_::AutoState sheet;
    const app::auto_::Spawn spawn = [&](app::auto_::RunStart run) {
      return app::auto_::start_run(workers, std::move(run), art, design.clone(), std::nullopt, std::nullopt, nullptr);
    };
    const Clock::time_point start = Clock::now();
    const auto now = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    while (!(sheet.preview && sheet.preview->generation == sheet.generation)) {
      app::auto_::schedule(sheet, opts, now(), spawn);
      ++frames;
      std::this_thread::sleep_for(frame_gap);
    }
    stitches = sheet.preview->stitches;
  }
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["stitches"] = static_cast<double>(stitches);
}
BENCHMARK(BM_PreviewAfterLastChange)->Arg(16)->Arg(60)->ArgNames({"frame_ms"})->UseRealTime()->Unit(benchmark::kMillisecond);

// The command line's digitize of the same image and options, for comparison.
void BM_EngineDigitize(benchmark::State& state) {
  const auto& art = artwork();
  const auto opts = options();
  const auto design = blank();
  ad::Progress go = [](float) { return true; };
  std::size_t objects = 0;
  for (auto _ : state) {
    auto made = ad::digitize(art, opts, nullptr, design, go);
    objects = made ? made->result.objects : 0;
    benchmark::DoNotOptimize(made);
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_EngineDigitize)->UseRealTime()->Unit(benchmark::kMillisecond);

// The run alone on this thread: analysis, build, plan and picture.
void BM_MakePreview(benchmark::State& state) {
  const auto& art = artwork();
  const auto opts = options();
  const auto design = blank();
  const std::atomic<bool> cancel{false};
  for (auto _ : state) {
    auto p = app::auto_::make_preview(art, opts, nullptr, design.clone(), 1, cancel, std::nullopt);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_MakePreview)->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps one preview run going on a worker for as long as it lives.
struct RunUnderWay {
  app::JobWorkers workers;
  app::auto_::AutoState sheet;
  ad::AutoOpts opts = options();
  tavelo::design::Design design = blank();
  std::size_t frames = 0, busy = 0;
  double t = 0.0;
  void step() {
    // Half a second on the scheduler's clock a frame: a run starts on the frame after a
    // change, and a taken-up preview is followed by a change, so a run is nearly always
    // under way.
    t += 0.5;
    app::auto_::schedule(sheet, opts, t, [&](app::auto_::RunStart run) {
      return app::auto_::start_run(workers, std::move(run), artwork(), design.clone(), std::nullopt, std::nullopt,
                                   nullptr);
    });
    if (sheet.preview && sheet.preview->generation == sheet.generation) {
      opts.spacing_mm = opts.spacing_mm == 0.4 ? 0.41 : 0.4;
    }
    ++frames;
    if (sheet.job) ++busy;
    workers.reap();
  }
};

// The scheduler's share of a frame: a run under way (its slot tried, nothing there) and a
// current preview (nothing to do).
void BM_ScheduleStep(benchmark::State& state) {
  const bool running = state.range(0) != 0;
  app::auto_::AutoState sheet;
  const auto opts = options();
  sheet.last.emplace(opts, false);
  sheet.generation = 1;
  if (running) {
    sheet.job.emplace();
    sheet.job->generation = 1;
  } else {
    sheet.preview.emplace();
    sheet.preview->generation = 1;
  }
  const app::auto_::Spawn never = [](app::auto_::RunStart) { return false; };
  for (auto _ : state) benchmark::DoNotOptimize(app::auto_::schedule(sheet, opts, 10.0, never));
}
BENCHMARK(BM_ScheduleStep)->Arg(0)->Arg(1)->ArgNames({"running"})->Unit(benchmark::kNanosecond);

using bench_app::Window;

// A frame of the quiet window, idle or with a preview run on a worker beside it.
void BM_WindowFrame(benchmark::State& state) {
  const bool running = state.range(0) != 0;
  Window w;
  for (int i = 0; i < 5; ++i) w.frame();
  std::optional<RunUnderWay> run;
  if (running) run.emplace();
  for (auto _ : state) {
    if (run) {
      state.PauseTiming();
      run->step();
      state.ResumeTiming();
    }
    w.frame();
  }
  if (run) state.counters["frames_with_run"] = static_cast<double>(run->busy) / static_cast<double>(run->frames);
}
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(1)->ArgNames({"running"})->Unit(benchmark::kMicrosecond);

// A frame of the window with the auto-digitize sheet open on the 1000 x 1000 artwork: its
// preview current and nothing running, or its own runs kept under way by a setting that
// changes whenever a preview arrives. The sheet's step, both columns and the textures are
// in the frame; the run itself is on a worker.
void BM_SheetFrame(benchmark::State& state) {
  const bool running = state.range(0) != 0;
  Window w;
  app::App& a = w.window->app();
  a.front.artwork = artwork();
  a.front.artwork_texture = w.window->host().load_texture(
      "artwork", app::TextureImage{artwork().width, artwork().height, artwork().rgba});
  a.front.design.backdrop = tavelo::design::Backdrop{"logo.png", {0.0, 0.0}, 90.0, 0.55f, true};
  a.open_sheet(app::SheetKind::AutoDigitize);
  // Up to a minute of real time for the first preview.
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (!a.front.auto_state().current() && Clock::now() < until) {
    w.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!a.front.auto_state().current()) {
    state.SkipWithError("no preview arrived");
    return;
  }
  for (int i = 0; i < 5; ++i) w.frame();
  std::size_t frames = 0, busy = 0;
  for (auto _ : state) {
    if (running && a.front.auto_state().current()) {
      a.auto_settings.spacing_mm = a.auto_settings.spacing_mm == 0.4 ? 0.41 : 0.4;
    }
    w.frame();
    ++frames;
    if (a.front.auto_state().job) ++busy;
  }
  state.counters["frames_with_run"] = static_cast<double>(busy) / static_cast<double>(frames);
  a.stop_jobs();
}
BENCHMARK(BM_SheetFrame)->Arg(0)->Arg(1)->ArgNames({"running"})->Unit(benchmark::kMicrosecond);

}  // namespace
