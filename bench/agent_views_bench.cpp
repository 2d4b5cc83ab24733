// The views agents read, built from the state on every request: the design view (one pass
// over the front plan's records) and the objects view, of the shared big design (about
// 300,000 stitches in 200 objects) and of a design of 5,000 objects. Aim: under 5 ms each.
//   build/bench/agent_views_bench
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "app/state/agents/agent_views.hpp"
#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "production/library.hpp"
#include "sample_designs.hpp"
#include "zorl/control/protocol.hpp"

namespace {

using tavelo::app::App;
using tavelo::app::FakeHost;

// A state whose front document holds the design with its caches and plan built.
struct Front {
  FakeHost host;
  App app = App::with_library(host, tavelo::production::Library{});

  explicit Front(tavelo::design::Design design) {
    app.front.design = std::move(design);
    app.front.replan = true;
    app.rebuild();
    for (const auto& o : app.front.design.objects) app.front.selection.push_back(o.id);
  }
};

Front& big() {
  static Front f(bench_designs::big_design());
  return f;
}
Front& many() {
  static Front f(bench_designs::closed_paths(5000, 8));
  return f;
}

void figures(benchmark::State& state, const App& app) {
  state.counters["objects"] = static_cast<double>(app.front.design.objects.size());
  state.counters["records"] = static_cast<double>(app.front.plan.stitches.size());
}

void BM_DesignView(benchmark::State& state, Front& (*front)()) {
  const App& app = front().app;
  for (auto _ : state) {
    auto view = design_view(app);
    benchmark::DoNotOptimize(view);
  }
  figures(state, app);
}
BENCHMARK_CAPTURE(BM_DesignView, big_design, big)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesignView, objects_5000, many)->Unit(benchmark::kMillisecond);

void BM_ObjectsView(benchmark::State& state, Front& (*front)()) {
  const App& app = front().app;
  for (auto _ : state) {
    auto view = objects_view(app, 5000);
    benchmark::DoNotOptimize(view);
  }
  figures(state, app);
}
BENCHMARK_CAPTURE(BM_ObjectsView, big_design, big)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ObjectsView, objects_5000, many)->Unit(benchmark::kMillisecond);

// What an agent waits for beyond the build: the reply text the channel writes.
void BM_ObjectsViewWritten(benchmark::State& state) {
  const App& app = many().app;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = zorl::control::protocol::write(*objects_view(app, 5000));
    bytes = text.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ObjectsViewWritten)->Unit(benchmark::kMillisecond);

}  // namespace
