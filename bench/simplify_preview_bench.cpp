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
#include "app/state/shapes/simplify_upgrade.hpp"
#include "largest_sample.hpp"
#include "app/state/shapes/shape_forms.hpp"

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
    shape_forms(app).simplify.tolerance = 0.3;
  }
  static App make(FakeHost& host) {
    const fs::path data = fs::temp_directory_path() / ("tavelo-simplify-bench-" + std::to_string(::getpid()));
    fs::create_directories(data);
    ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
    return App::with_library(host, {});
  }
};

void counters(benchmark::State& state, const Rig& rig) {
  const tavelo::app::SimplifyPreview& p = simplify_preview(rig.app);
  state.counters["objects"] = static_cast<double>(rig.app.front.selection.size());
  state.counters["points_before"] = static_cast<double>(p.before);
  state.counters["points_after"] = static_cast<double>(p.after);
}

void BM_PreviewComputed(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    simplify_cache(rig.app).preview.reset();
    benchmark::DoNotOptimize(&simplify_preview(rig.app));
  }
  counters(state, rig);
}
BENCHMARK(BM_PreviewComputed)->Unit(benchmark::kMillisecond);

void BM_PreviewKept(benchmark::State& state) {
  Rig rig;
  (void)simplify_preview(rig.app);
  const std::uint64_t computed = simplify_cache(rig.app).computed;
  for (auto _ : state) benchmark::DoNotOptimize(&simplify_preview(rig.app));
  if (simplify_cache(rig.app).computed != computed) state.SkipWithError("the kept preview was worked out again");
  counters(state, rig);
}
BENCHMARK(BM_PreviewKept)->Unit(benchmark::kMicrosecond);

}  // namespace
