// Planning a whole design: 200 objects (fills, satin columns and running lines) in 20
// threads, about 300,000 stitches. Warm: the blocks are cached and this thread's route
// cache holds the answers of an earlier plan, as when the window re-plans after an edit
// that touched no travel. Cold routes: the same on a fresh thread, so every hidden
// travel is routed anew. Cold: the blocks are generated too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "design/design.hpp"
#include "sample_designs.hpp"
#include "lettering/lettering.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/stitch.hpp"

namespace {

using tavelo::design::Design;
using tavelo::design::Node;
using tavelo::design::Style;
using tavelo::pattern::Pattern;
using bench_designs::big_design;

const Design& cached_design() {
  static const Design d = [] {
    Design out = big_design();
    tavelo::lettering::FontCache fonts;
    tavelo::stitch::ensure_cache(out, fonts, std::max(1u, std::thread::hardware_concurrency()));
    return out;
  }();
  return d;
}

void report(benchmark::State& state, const Pattern& p) {
  const auto s = tavelo::stitch::plan::stats(p);
  state.counters["stitches"] = static_cast<double>(s.stitches);
  state.counters["colour_changes"] = static_cast<double>(s.colour_changes);
  state.counters["trims"] = static_cast<double>(s.trims);
}

// The least any plan of this design does: one record and meta per block point, into
// lists as long as the plan's, in units. The reference the plan rows are read against.
void BM_PlanFloor(benchmark::State& state) {
  const Design& d = cached_design();
  Pattern p;
  for (auto _ : state) {
    p.stitches.clear();
    p.metas.clear();
    for (std::size_t i = 0; i < d.objects.size(); ++i) {
      for (const auto& b : *d.objects[i].cached_blocks) {
        for (const auto& pt : b.points) {
          p.stitches.push_back({tavelo::pattern::to_units(pt.x), tavelo::pattern::to_units(pt.y),
                                tavelo::pattern::Cmd::Stitch});
          p.metas.push_back({static_cast<std::uint32_t>(i), b.kind});
        }
      }
    }
    benchmark::DoNotOptimize(p.stitches.data());
  }
  state.counters["stitches"] = static_cast<double>(p.stitches.size());
}
BENCHMARK(BM_PlanFloor)->Unit(benchmark::kMillisecond);

void BM_PlanWarm(benchmark::State& state) {
  const Design& d = cached_design();
  Pattern p;
  tavelo::stitch::plan::assemble(p, d, d.sewing);
  for (auto _ : state) {
    tavelo::stitch::plan::assemble(p, d, d.sewing);
    benchmark::DoNotOptimize(p.stitches.data());
  }
  report(state, p);
}
BENCHMARK(BM_PlanWarm)->Unit(benchmark::kMillisecond);

void BM_PlanColdRoutes(benchmark::State& state) {
  const Design& d = cached_design();
  Pattern p;
  for (auto _ : state) {
    std::thread fresh([&] { tavelo::stitch::plan::assemble(p, d, d.sewing); });
    fresh.join();
    benchmark::DoNotOptimize(p.stitches.data());
  }
  report(state, p);
}
BENCHMARK(BM_PlanColdRoutes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlanCold(benchmark::State& state) {
  const Design source = big_design();
  Pattern p;
  for (auto _ : state) {
    Design d = source.clone();
    std::thread fresh([&] { p = tavelo::stitch::plan_design(d); });
    fresh.join();
    benchmark::DoNotOptimize(p.stitches.data());
  }
  report(state, p);
}
BENCHMARK(BM_PlanCold)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
