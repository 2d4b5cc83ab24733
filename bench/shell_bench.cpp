// The design window's frame and start: the window's start to its first frame with no
// session (headless, and the program as a process on the X server scripts/with-xvfb.sh
// gives), an unchanged frame with the largest sample design and the 300,000-stitch design
// open against the toolkit's empty frame, and planning both designs.
//   scripts/with-xvfb.sh build/bench/shell_bench
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "lettering/lettering.hpp"
#include "largest_sample.hpp"
#include "sample_designs.hpp"
#include "window_bench.hpp"
#include "samples/fixtures.hpp"
#include "stitch/stitch.hpp"
#include "zorl/gui/headless.hpp"

extern char** environ;

namespace {

namespace gui = zorl::gui;
using tavelo::app::App;
using tavelo::app::Host;
using tavelo::app::shell::WindowApp;

using bench_designs::largest_sample;

tavelo::design::Design design_of(std::int64_t which) {
  return which == 0 ? largest_sample() : bench_designs::big_design();
}

std::filesystem::path fresh_data_dir() {
  const auto dir = std::filesystem::temp_directory_path() / ("tavelo-shell-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

struct EmptyApp final : gui::FrameApp {
  void ui(gui::Region&) override {}
};

// The toolkit's own frame with nothing in it: the floor the window's frame is measured against.
void BM_EmptyFrameHeadless(benchmark::State& state) {
  gui::HeadlessHost host(gui::HeadlessOptions{{1440, 920}, 1.0f});
  EmptyApp app;
  for (int i = 0; i < 3; ++i) host.run_frame(app);
  for (auto _ : state) benchmark::DoNotOptimize(host.run_frame(app));
}
BENCHMARK(BM_EmptyFrameHeadless)->Unit(benchmark::kMicrosecond);

// A frame in which nothing changed, with the design open and planned: no engine work.
void BM_UnchangedFrameHeadless(benchmark::State& state) {
  ::setenv("TAVELO_DATA_DIR", fresh_data_dir().c_str(), 1);
  gui::HeadlessHost host(gui::HeadlessOptions{{1440, 920}, 1.0f});
  auto window = tavelo::app::shell::create_window_app(host.ctx());
  auto& shell = static_cast<WindowApp&>(*window);
  shell.app().library.setup_done = true;
  shell.app().show_in_tab(design_of(state.range(0)), std::nullopt, shell.host());
  for (int i = 0; i < 3; ++i) host.run_frame(*window);
  const std::uint64_t generation = shell.app().front.plan_generation;
  for (auto _ : state) benchmark::DoNotOptimize(host.run_frame(*window));
  state.counters["stitches"] = static_cast<double>(shell.app().front.plan.stitches.size());
  state.counters["replans"] = static_cast<double>(shell.app().front.plan_generation - generation);
  state.SetLabel(state.range(0) == 0 ? "largest sample" : "big design");
}
BENCHMARK(BM_UnchangedFrameHeadless)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(1);

// The same two frames in a real window under the X server, drawn by llvmpipe.
void BM_EmptyFrameWindow(benchmark::State& state) {
  bench_window::run_in_window(state, "shell_bench empty", [](gui::Context&) {}, [](gui::Region&) {});
}
BENCHMARK(BM_EmptyFrameWindow)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_UnchangedFrameWindow(benchmark::State& state) {
  ::setenv("TAVELO_DATA_DIR", fresh_data_dir().c_str(), 1);
  std::unique_ptr<gui::FrameApp> window;
  std::uint64_t generation = 0;
  bench_window::run_in_window(
      state, "shell_bench design",
      [&](gui::Context& ctx) {
        window = tavelo::app::shell::create_window_app(ctx);
        auto& shell = static_cast<WindowApp&>(*window);
        shell.app().library.setup_done = true;
        shell.app().show_in_tab(design_of(state.range(0)), std::nullopt, shell.host());
      },
      [&](gui::Region& root) {
        auto& shell = static_cast<WindowApp&>(*window);
        shell.ui(root);
        // The first frames plan; the measured ones must not.
        if (root.ctx().pass() <= 4) generation = shell.app().front.plan_generation;
      });
  if (window) {
    auto& shell = static_cast<WindowApp&>(*window);
    state.counters["replans"] = static_cast<double>(shell.app().front.plan_generation - generation);
  }
  state.SetLabel(state.range(0) == 0 ? "largest sample, llvmpipe" : "big design, llvmpipe");
}
BENCHMARK(BM_UnchangedFrameWindow)->Unit(benchmark::kMicrosecond)->Iterations(200)->Arg(0)->Arg(1);

void BM_PlanDesign(benchmark::State& state) {
  const tavelo::design::Design source = design_of(state.range(0));
  tavelo::lettering::FontCache fonts;
  std::size_t stitches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tavelo::design::Design d = source;
    d.invalidate_all();
    state.ResumeTiming();
    stitches = tavelo::stitch::plan_design(d, fonts).stitches.size();
  }
  state.counters["stitches"] = static_cast<double>(stitches);
  state.SetLabel(state.range(0) == 0 ? "largest sample" : "big design");
}
BENCHMARK(BM_PlanDesign)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

// The window's creation to the end of its first frame, headless, with no session.
void BM_StartToFirstFrameHeadless(benchmark::State& state) {
  ::setenv("TAVELO_DATA_DIR", fresh_data_dir().c_str(), 1);
  for (auto _ : state) {
    gui::HeadlessHost host(gui::HeadlessOptions{{1440, 920}, 1.0f});
    auto window = tavelo::app::shell::create_window_app(host.ctx());
    benchmark::DoNotOptimize(host.run_frame(*window));
  }
}
BENCHMARK(BM_StartToFirstFrameHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);

bool window_mapped() {
  FILE* p = ::popen("xwininfo -root -tree 2>/dev/null", "r");
  if (p == nullptr) return false;
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out.find("\"Tavelo\"") != std::string::npos;
}

// `tavelo` started with no arguments and a fresh data folder until its window is mapped.
void BM_StartToWindowProcess(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display: run under scripts/with-xvfb.sh");
    return;
  }
  for (auto _ : state) {
    const auto data = fresh_data_dir();
    ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
    ::setenv("TAVELO_BACKGROUND", "", 1);
    char exe[] = TAVELO_EXE;
    char* argv[] = {exe, nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, exe, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("could not start tavelo");
      return;
    }
    const auto began = std::chrono::steady_clock::now();
    while (!window_mapped() && std::chrono::steady_clock::now() - began < std::chrono::seconds(30)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    state.PauseTiming();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToWindowProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
