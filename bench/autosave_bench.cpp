// The idle work that keeps unsaved work safe, and a start that reopens a session:
//  - one recovery copy of the largest sample design, of the 300,000-stitch big design and
//    of a 300,000-stitch machine file imported as hand-placed stitches (the heaviest copy):
//    written whole on the window's thread (encoding and the synced write), and as the
//    autosave step does it, encoding on the window's thread and writing on the copy
//    writer's (the window's share is what is timed; the write's time is a counter);
//  - the window's creation to the end of its first frame, headless, with a session of the
//    largest sample and the big design, against the empty start.
//   build/bench/autosave_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/recovery.hpp"
#include "app/state/core/session.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/documents/session_steps.hpp"
#include "formats/formats.hpp"
#include "lettering/lettering.hpp"
#include "pattern/pattern.hpp"
#include "project/project.hpp"
#include "largest_sample.hpp"
#include "sample_designs.hpp"
#include "samples/fixtures.hpp"
#include "stitch/stitch.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/product/files.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = zorl::gui;
using tavelo::app::App;
using tavelo::app::FakeHost;

fs::path fresh_dir(const std::string& what) {
  const auto dir = fs::temp_directory_path() / ("tavelo-autosave-bench-" + what + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

using bench_designs::largest_sample;

// 300,000 stitches in 12 colours, written as a DST file and imported as the window
// imports a dropped machine file.
tavelo::design::Design imported_machine_file() {
  using tavelo::pattern::Cmd;
  tavelo::pattern::Pattern p;
  constexpr int blocks = 12;
  constexpr int per_block = 25'000;
  for (int b = 0; b < blocks; ++b) {
    if (b > 0) p.stitches.push_back({0, 0, Cmd::ColorChange});
    for (int i = 0; i < per_block; ++i) {
      const int row = i / 200;
      const int col = row % 2 == 0 ? i % 200 : 199 - i % 200;
      p.stitches.push_back({col * 4 - 400 + b, row * 3 - 190, Cmd::Stitch});
    }
    p.colours.push_back({tavelo::Rgb{static_cast<std::uint8_t>(b * 20), 80, 160}, "Colour " + std::to_string(b)});
  }
  p.stitches.push_back({0, 0, Cmd::End});
  const fs::path dir = fresh_dir("dst");
  const fs::path file = dir / "big.dst";
  auto bytes = tavelo::formats::write(tavelo::formats::Format::Dst, p, "big");
  (void)zorl::product::write_atomic(file, std::string(bytes->begin(), bytes->end()));
  tavelo::design::Design d = tavelo::design::Design::make_default();
  const std::vector<fs::path> files{file};
  (void)tavelo::app::place_machine_files(d, files, false, true, false);
  fs::remove_all(dir);
  return d;
}

const tavelo::design::Design& design_of(std::int64_t which) {
  static const tavelo::design::Design sample = largest_sample();
  static const tavelo::design::Design big = bench_designs::big_design();
  static const tavelo::design::Design machine = imported_machine_file();
  return which == 0 ? sample : which == 1 ? big : machine;
}

const char* label_of(std::int64_t which) {
  return which == 0 ? "largest sample" : which == 1 ? "big design" : "300,000-stitch machine file";
}

// The copy written whole on the window's thread: what the autosave step cost before the writer.
void BM_CopyOnWindowThread(benchmark::State& state) {
  const tavelo::design::Design& design = design_of(state.range(0));
  const tavelo::project::AppInfo info{"bench", fresh_dir("sync"), {}};
  std::size_t bytes = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tavelo::project::write_recovery(info, "1000000000000000-0001", design, std::nullopt));
  }
  bytes = fs::file_size(tavelo::project::recovery_file(info.data_dir, "1000000000000000-0001"));
  state.counters["copy_kB"] = static_cast<double>(bytes) / 1000.0;
  state.SetLabel(label_of(state.range(0)));
  fs::remove_all(info.data_dir);
}
BENCHMARK(BM_CopyOnWindowThread)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2);

// The autosave step with the copy writer: the window's thread encodes and hands the text
// over; the write waits for the writer (untimed, its mean is the "write_ms" counter).
void BM_AutosaveStep(benchmark::State& state) {
  const fs::path data = fresh_dir("step");
  ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
  FakeHost host;
  App app = App::with_library(host, {});
  copy_writer(app) = std::make_shared<tavelo::app::CopyWriter>(app);
  set_design(app, design_of(state.range(0)), host);
  double write_seconds = 0.0;
  for (auto _ : state) {
    app.mark_changed();
    host.clock += 31.0;
    autosave(app, host);
    state.PauseTiming();
    const auto began = std::chrono::steady_clock::now();
    copy_writer(app)->drain();
    write_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    state.ResumeTiming();
  }
  if (!app.toasts.empty()) state.SkipWithError(app.toasts.back().text.c_str());
  state.counters["write_ms"] = 1000.0 * write_seconds / static_cast<double>(state.iterations());
  state.SetLabel(label_of(state.range(0)));
  fs::remove_all(data);
}
BENCHMARK(BM_AutosaveStep)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2);

// A plain copy of the design, for comparison: what the window's thread would pay if the
// writer's thread encoded too.
void BM_DesignCopy(benchmark::State& state) {
  const tavelo::design::Design& design = design_of(state.range(0));
  for (auto _ : state) {
    tavelo::design::Design copy = design;
    benchmark::DoNotOptimize(copy.objects.data());
  }
  state.SetLabel(label_of(state.range(0)));
}
BENCHMARK(BM_DesignCopy)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2);

// The window's creation to the end of its first frame, headless: with no session, and
// with a session of the largest sample and the big design (the big design in front).
void BM_StartToFirstFrame(benchmark::State& state) {
  const fs::path data = fresh_dir("start");
  ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
  const bool session = state.range(0) == 1;
  if (session) {
    const fs::path a = data / "sample.tavel";
    const fs::path b = data / "big.tavel";
    (void)tavelo::project::save(design_of(0), a, "bench");
    (void)tavelo::project::save(design_of(1), b, "bench");
    (void)zorl::product::write_atomic(data / "session.json", *tavelo::app::tabs::session_text({{a, b}, 1}));
  }
  std::size_t tabs = 0;
  for (auto _ : state) {
    gui::HeadlessHost host(gui::HeadlessOptions{{1440, 920}, 1.0f});
    auto window = tavelo::app::shell::create_window_app(host.ctx());
    benchmark::DoNotOptimize(host.run_frame(*window));
    state.PauseTiming();
    tabs = static_cast<tavelo::app::shell::WindowApp&>(*window).app().tab_count();
    window.reset();
    state.ResumeTiming();
  }
  state.counters["tabs"] = static_cast<double>(tabs);
  state.SetLabel(session ? "session of two designs" : "empty start");
  fs::remove_all(data);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);

}  // namespace
