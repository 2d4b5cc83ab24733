// The readers of a planned stitch list and the sewing-order optimiser. Checks: every
// stitch-out check over a 300,000-stitch plan of 200 objects (the plan built once), then
// the density map, the travel that shows and the arrivals on their own. Optimise: the
// proposal for 500 cached objects in 25 threads scattered over the hoop, both plans
// included.
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "design/design.hpp"
#include "sample_designs.hpp"
#include "lettering/lettering.hpp"
#include "stitch/optimize/optimize.hpp"
#include "diagnostics/diagnostics.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/plan/survey/survey.hpp"
#include "stitch/stitch.hpp"

namespace {

using tavelo::design::Design;
using tavelo::design::Node;
using tavelo::design::params::Style;
using tavelo::pattern::Pattern;

std::vector<Node> square(double x, double y, double s) {
  return {Node::corner({x, y}), Node::corner({x + s, y}), Node::corner({x + s, y + s}), Node::corner({x, y + s})};
}

void add_threads(Design& d, int count) {
  d.threads.clear();
  for (int t = 0; t < count; ++t)
    d.threads.push_back(tavelo::design::Thread::make(
        "T" + std::to_string(t), {static_cast<std::uint8_t>(t * 9), static_cast<std::uint8_t>(255 - t * 9), 90}));
}

void cache(Design& d) {
  tavelo::lettering::FontCache fonts;
  tavelo::stitch::ensure_cache(d, fonts, std::max(1u, std::thread::hardware_concurrency()));
}

// The plan benchmark's design, planned once: about 300,000 stitches.
struct Planned {
  Design design;
  Pattern pattern;
};

const Planned& planned() {
  static const Planned p = [] {
    Planned out{bench_designs::big_design(), {}};
    Design& d = out.design;
    // A hoop that holds the whole grid, so the hoop check speaks of no stitch.
    d.hoop = {"Big", 1200.0, 700.0, tavelo::design::HoopShape::Rect};
    tavelo::lettering::FontCache fonts;
    out.pattern = tavelo::stitch::plan_design(d, fonts, std::max(1u, std::thread::hardware_concurrency()));
    return out;
  }();
  return p;
}

void stitches_counter(benchmark::State& state, const Pattern& p) {
  state.counters["stitches"] = static_cast<double>(tavelo::stitch::plan::stats(p).stitches);
}

// Every check over a plan, as a plan from nothing runs them.
void check_every_time(benchmark::State& state, const Design& design, const Pattern& pattern) {
  tavelo::lettering::FontCache fonts;
  std::size_t warnings = 0;
  for (auto _ : state) {
    auto ws = tavelo::diagnostics::check(design, pattern, fonts);
    warnings = ws.size();
    benchmark::DoNotOptimize(ws);
  }
  stitches_counter(state, pattern);
  state.counters["warnings"] = static_cast<double>(warnings);
}

void BM_CheckAll(benchmark::State& state) {
  const Planned& p = planned();
  check_every_time(state, p.design, p.pattern);
}
BENCHMARK(BM_CheckAll)->Unit(benchmark::kMillisecond);

void BM_DensityMap(benchmark::State& state) {
  const Planned& p = planned();
  for (auto _ : state) benchmark::DoNotOptimize(tavelo::stitch::plan::DensityMap::make(p.pattern, 2.0));
  stitches_counter(state, p.pattern);
}
BENCHMARK(BM_DensityMap)->Unit(benchmark::kMillisecond);

void BM_TravelShowing(benchmark::State& state) {
  const Planned& p = planned();
  for (auto _ : state)
    benchmark::DoNotOptimize(tavelo::stitch::plan::travel_showing(p.pattern, p.design.objects.size()));
  stitches_counter(state, p.pattern);
}
BENCHMARK(BM_TravelShowing)->Unit(benchmark::kMillisecond);

void BM_Arrivals(benchmark::State& state) {
  const Planned& p = planned();
  for (auto _ : state) benchmark::DoNotOptimize(tavelo::stitch::plan::arrivals(p.pattern, p.design.objects.size()));
  stitches_counter(state, p.pattern);
}
BENCHMARK(BM_Arrivals)->Unit(benchmark::kMillisecond);

// 500 small fills and lines, threads and places mixed so the greedy pass has work.
const Design& scattered() {
  static const Design d = [] {
    Design out = Design::make_default();
    add_threads(out, 25);
    out.hoop = {"Big", 400.0, 400.0, tavelo::design::HoopShape::Rect};
    std::uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 500; ++i) {
      const double x = -190.0 + 370.0 * next(), y = -190.0 + 370.0 * next();
      const tavelo::ThreadIndex thread{static_cast<std::size_t>(next() * 25) % 25};
      if (i % 3 == 2)
        out.add(tavelo::design::Path{{Node::corner({x, y}), Node::corner({x + 12, y + 4})}, false}, Style::Run, thread);
      else
        out.add(tavelo::design::Area{{square(x, y, 6.0 + 6.0 * next())}}, Style::Tatami, thread);
    }
    cache(out);
    return out;
  }();
  return d;
}

void BM_Optimize500(benchmark::State& state) {
  const Design& d = scattered();
  tavelo::stitch::optimize::Proposal p;
  for (auto _ : state) {
    p = tavelo::stitch::optimize::optimize(d, d.sewing);
    benchmark::DoNotOptimize(p);
  }
  state.counters["cc_before"] = p.before.colour_changes;
  state.counters["cc_after"] = p.after.colour_changes;
  state.counters["jump_before_mm"] = p.before.jump_mm;
  state.counters["jump_after_mm"] = p.after.jump_mm;
}
BENCHMARK(BM_Optimize500)->Unit(benchmark::kMillisecond);

// ---- the checks after an edit of a large design ----

// 2,000 small objects in rows of 50, as a digitized picture breaks into them, planned
// once: about 300,000 stitches.
struct Grid {
  Design design;
  Pattern pattern;
};

Design grid_design() {
  Design d = Design::make_default();
  add_threads(d, 40);
  for (int i = 0; i < 2000; ++i) {
    const double x = -262.0 + (i % 50) * 10.5, y = -210.0 + (i / 50) * 10.5;
    const tavelo::ThreadIndex thread{static_cast<std::size_t>(i / 50)};
    switch (i % 5) {
      case 0:
      case 1:
      case 2: d.add(tavelo::design::Area{{square(x, y, 10.0)}}, Style::Tatami, thread); break;
      case 3:
        d.add(tavelo::design::Column{{Node::corner({x, y}), Node::corner({x + 8.0, y + 9.5})},
                                     {Node::corner({x + 2.5, y}), Node::corner({x + 10.0, y + 7.5})},
                                     {}},
              Style::Satin, thread);
        break;
      default:
        d.add(tavelo::design::Path{{Node::corner({x, y}), Node::corner({x + 9.5, y + 2.0}), Node::corner({x + 1.0, y + 9.5})},
                                   false},
              Style::Run, thread);
        break;
    }
  }
  return d;
}

const Grid& grid() {
  static const Grid g = [] {
    Grid out{grid_design(), {}};
    tavelo::lettering::FontCache fonts;
    out.pattern = tavelo::stitch::plan_design(out.design, fonts, std::max(1u, std::thread::hardware_concurrency()));
    return out;
  }();
  return g;
}

// Every check over the 2,000-object plan, as a plan from nothing runs them.
void BM_CheckLargeGrid(benchmark::State& state) {
  const Grid& g = grid();
  check_every_time(state, g.design, g.pattern);
}
BENCHMARK(BM_CheckLargeGrid)->Unit(benchmark::kMillisecond);

// The same after one object moved, with what the last run kept: the moved object is
// judged again, the others' findings and extents are taken as they were. The plan is
// the one before the move, as the stitch-list checks cost the same on either.
void BM_CheckLargeGridAfterEdit(benchmark::State& state) {
  const Grid& g = grid();
  Design design = g.design.clone();
  tavelo::lettering::FontCache fonts;
  tavelo::diagnostics::CheckMemory memory;
  (void)tavelo::diagnostics::check(design, g.pattern, fonts, memory);
  double dx = 0.5;
  std::size_t warnings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    design.objects[1000].translate(dx, 0.0);
    dx = -dx;
    tavelo::stitch::ensure_cache(design, fonts);
    state.ResumeTiming();
    auto ws = tavelo::diagnostics::check(design, g.pattern, fonts, memory);
    warnings = ws.size();
    benchmark::DoNotOptimize(ws);
  }
  stitches_counter(state, g.pattern);
  state.counters["warnings"] = static_cast<double>(warnings);
}
BENCHMARK(BM_CheckLargeGridAfterEdit)->Unit(benchmark::kMillisecond);

}  // namespace
