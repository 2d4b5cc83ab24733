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
#include "lettering/lettering.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/stitch.hpp"

namespace {

using tavelo::design::Design;
using tavelo::design::Node;
using tavelo::design::Style;
using tavelo::stitch::plan::Pattern;

std::vector<Node> square(double x, double y, double s) {
  return {Node::corner({x, y}), Node::corner({x + s, y}), Node::corner({x + s, y + s}), Node::corner({x, y + s})};
}

// A 10 x 20 grid of cells 54 mm apart; every tenth object starts a new thread, so the 20
// threads come in runs of ten objects, as digitized designs group them.
Design big_design() {
  Design d = Design::make_default();
  d.threads.clear();
  for (int t = 0; t < 20; ++t) {
    d.threads.push_back(tavelo::design::Thread::make("T" + std::to_string(t),
                                                     {static_cast<std::uint8_t>(t * 12), static_cast<std::uint8_t>(255 - t * 12), 90}));
  }
  for (int i = 0; i < 200; ++i) {
    const double x = -540.0 + (i % 20) * 54.0, y = -270.0 + (i / 20) * 54.0;
    const tavelo::ThreadIndex thread{static_cast<std::size_t>(i / 10)};
    switch (i % 4) {
      case 0:
      case 1: d.add(tavelo::design::Area{{square(x, y, 52.0)}}, Style::Tatami, thread); break;
      case 2: {
        tavelo::design::Column c{{Node::corner({x, y}), Node::corner({x + 26, y + 26})},
                                 {Node::corner({x + 6, y}), Node::corner({x + 28, y + 22})}, {}};
        d.add(c, Style::Satin, thread);
        break;
      }
      default:
        d.add(tavelo::design::Path{{Node::corner({x, y}), Node::corner({x + 28, y + 6}), Node::corner({x + 2, y + 28})}, false},
              Style::Run, thread);
        break;
    }
  }
  return d;
}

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
          p.stitches.push_back({tavelo::stitch::plan::to_units(pt.x), tavelo::stitch::plan::to_units(pt.y),
                                tavelo::stitch::plan::Cmd::Stitch});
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
    std::thread fresh([&] {
      tavelo::lettering::FontCache fonts;
      tavelo::stitch::ensure_cache(d, fonts);
      tavelo::stitch::plan::assemble(p, d, d.sewing);
    });
    fresh.join();
    benchmark::DoNotOptimize(p.stitches.data());
  }
  report(state, p);
}
BENCHMARK(BM_PlanCold)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
