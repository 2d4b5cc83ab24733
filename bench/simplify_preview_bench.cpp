// The Simplify sheet's preview of the largest sample design with every object selected.
//
// BM_PreviewComputed: the first call after the design, selection or tolerance changed,
// which simplifies copies of the selection; BM_PreviewKept: a later call in an unchanged
// frame, which only checks that what the preview was worked out from still stands.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "largest_sample.hpp"

namespace {

namespace fs = std::filesystem;
using tavelo::app::App;
using tavelo::app::FakeHost;

const tavelo::design::Design& sample() {
  static const tavelo::design::Design d = bench_designs::largest_sample();
  return d;
}

// A window state on the sample with every object selected and the sheet's tolerance.
struct Rig {
  FakeHost host;
  App app;
  Rig() : app(make(host)) {
    app.front.design = sample().clone();
    for (const auto& o : app.front.design.objects) app.front.selection.push_back(o.id);
    app.forms.simplify.tolerance = 0.3;
  }
  static App make(FakeHost& host) {
    const fs::path data = fs::temp_directory_path() / ("tavelo-simplify-bench-" + std::to_string(::getpid()));
    fs::create_directories(data);
    ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
    return App::with_library(host, {});
  }
};

void counters(benchmark::State& state, const Rig& rig) {
  const App::SimplifyPreview& p = rig.app.simplify_preview();
  state.counters["objects"] = static_cast<double>(rig.app.front.selection.size());
  state.counters["points_before"] = static_cast<double>(p.before);
  state.counters["points_after"] = static_cast<double>(p.after);
}

void BM_PreviewComputed(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    rig.app.simplify_cache.preview.reset();
    benchmark::DoNotOptimize(&rig.app.simplify_preview());
  }
  counters(state, rig);
}
BENCHMARK(BM_PreviewComputed)->Unit(benchmark::kMillisecond);

void BM_PreviewKept(benchmark::State& state) {
  Rig rig;
  (void)rig.app.simplify_preview();
  const std::uint64_t computed = rig.app.simplify_cache.computed;
  for (auto _ : state) benchmark::DoNotOptimize(&rig.app.simplify_preview());
  if (rig.app.simplify_cache.computed != computed) state.SkipWithError("the kept preview was worked out again");
  counters(state, rig);
}
BENCHMARK(BM_PreviewKept)->Unit(benchmark::kMicrosecond);

}  // namespace
