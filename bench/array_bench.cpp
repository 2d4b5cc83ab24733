// Arrays of copies: the sheet's sewing-order counts and its per-frame preview tests.
//
// BM_CountJob: what one run of the counts job costs, the two plans of the trimmed design
// for a 3 × 2 array of the largest sample (off the window's thread), beside
// BM_PlainPlan: one plan of that design alone, the reference.
// BM_PerFrame: what the canvas works out every frame for a 10 × 10 grid of the selected
// sample: the preview, the outside list and the overlap test (aim: under 2 ms);
// BM_PerFrameAppCalls the App's three calls as other readers make them, and
// BM_PerFrameSheetView the sheet's view (the same tests and the Fit summary), so a frame
// with the sheet open costs about BM_PerFrame plus BM_PerFrameSheetView.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/shapes/array_form.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/canvas/array_copies.hpp"
#include "largest_sample.hpp"
#include "pattern/pattern.hpp"
#include "stitch/plan/plan.hpp"

namespace {

namespace fs = std::filesystem;
namespace af = tavelo::app::array_form;
using tavelo::app::App;
using tavelo::app::FakeHost;

const tavelo::design::Design& sample() {
  static const tavelo::design::Design d = bench_designs::largest_sample();
  return d;
}

std::vector<tavelo::ObjectId> all_ids(const tavelo::design::Design& d) {
  std::vector<tavelo::ObjectId> ids;
  for (const auto& o : d.objects) ids.push_back(o.id);
  return ids;
}

// A window state on the sample with every object selected and the array sheet's layout.
struct Rig {
  FakeHost host;
  App app;
  Rig(std::uint32_t columns, std::uint32_t rows) : app(make(host)) {
    app.front.design = sample();
    app.front.selection = all_ids(app.front.design);
    array_choices(app).layout.columns = columns;
    array_choices(app).layout.rows = rows;
    array_choices(app).layout.count = 0;
  }
  static App make(FakeHost& host) {
    const fs::path data = fs::temp_directory_path() / ("tavelo-array-bench-" + std::to_string(::getpid()));
    fs::create_directories(data);
    ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
    return App::with_library(host, {});
  }
};

void BM_PlainPlan(benchmark::State& state) {
  const tavelo::design::Design& d = sample();
  tavelo::pattern::Pattern plan;
  for (auto _ : state) {
    tavelo::stitch::plan::assemble(plan, d, d.sewing);
    benchmark::DoNotOptimize(plan.stitches.data());
  }
  state.counters["stitches"] = static_cast<double>(plan.stitches.size());
}
BENCHMARK(BM_PlainPlan)->Unit(benchmark::kMillisecond);

// The clone made on the window's thread, then the job's two plans.
void BM_CountJob(benchmark::State& state) {
  Rig rig(3, 2);
  const af::Proposal p = af::proposal(rig.app);
  tavelo::app::ArrayCounts counts;
  for (auto _ : state) {
    tavelo::design::Design trimmed = af::trimmed(rig.app.front.design, p.operands, array_choices(rig.app).layout,
                                                 p.offsets, tavelo::design::ArrayOrder::Stages);
    counts = af::count_both(std::move(trimmed));
    benchmark::DoNotOptimize(counts);
  }
  state.counters["copies"] = static_cast<double>(p.offsets.size());
  state.counters["stage_steps"] = counts.stages.steps;
  state.counters["copy_steps"] = counts.copies.steps;
}
BENCHMARK(BM_CountJob)->Unit(benchmark::kMillisecond);

// The clone alone: what the window's thread pays when a layout changes.
void BM_CountJobClone(benchmark::State& state) {
  Rig rig(3, 2);
  const af::Proposal p = af::proposal(rig.app);
  for (auto _ : state) {
    tavelo::design::Design trimmed = af::trimmed(rig.app.front.design, p.operands, array_choices(rig.app).layout,
                                                 p.offsets, tavelo::design::ArrayOrder::Stages);
    benchmark::DoNotOptimize(trimmed.objects.data());
  }
}
BENCHMARK(BM_CountJobClone)->Unit(benchmark::kMicrosecond);

// The per-frame tests for 100 copies, measured once as the canvas does.
void BM_PerFrame(benchmark::State& state) {
  Rig rig(10, 10);
  array_choices(rig.app).layout.across = 1.0;
  array_choices(rig.app).layout.down = 1.0;
  std::size_t outside = 0;
  for (auto _ : state) {
    const af::Proposal p = af::proposal(rig.app);
    outside = af::outside(p, rig.app.front.design.hoop).size();
    const bool overlaps = af::overlaps(p, array_choices(rig.app).layout);
    benchmark::DoNotOptimize(outside);
    benchmark::DoNotOptimize(overlaps);
  }
  const af::Proposal p = af::proposal(rig.app);
  state.counters["copies"] = static_cast<double>(p.offsets.size());
  state.counters["hull_points"] = static_cast<double>(p.source.hull.size());
  state.counters["outside"] = static_cast<double>(outside);
}
BENCHMARK(BM_PerFrame)->Unit(benchmark::kMicrosecond);

// Its parts: the measure of every stitch point as the first frame after a change pays
// it (later frames reuse it while the objects stay as they were), then the overlap test.
void BM_PerFrameMeasure(benchmark::State& state) {
  Rig rig(10, 10);
  const std::vector<tavelo::ObjectId> ids = array_operands(rig.app);
  for (auto _ : state) benchmark::DoNotOptimize(tavelo::app::array_source(rig.app.front.design.objects, ids));
}
BENCHMARK(BM_PerFrameMeasure)->Unit(benchmark::kMicrosecond);

void BM_PerFrameOverlap(benchmark::State& state) {
  Rig rig(10, 10);
  array_choices(rig.app).layout.across = 1.0;
  array_choices(rig.app).layout.down = 1.0;
  const af::Proposal p = af::proposal(rig.app);
  for (auto _ : state) benchmark::DoNotOptimize(af::overlaps(p, array_choices(rig.app).layout));
}
BENCHMARK(BM_PerFrameOverlap)->Unit(benchmark::kMicrosecond);

// The same three through the App's own calls, each measuring again.
void BM_PerFrameAppCalls(benchmark::State& state) {
  Rig rig(10, 10);
  for (auto _ : state) {
    benchmark::DoNotOptimize(array_preview(rig.app));
    benchmark::DoNotOptimize(array_outside(rig.app));
    benchmark::DoNotOptimize(array_preview_overlaps(rig.app));
  }
}
BENCHMARK(BM_PerFrameAppCalls)->Unit(benchmark::kMicrosecond);

// The sheet's view for a frame, with its own measure and the Fit summary's.
void BM_PerFrameSheetView(benchmark::State& state) {
  Rig rig(10, 10);
  for (auto _ : state) benchmark::DoNotOptimize(af::view(rig.app));
}
BENCHMARK(BM_PerFrameSheetView)->Unit(benchmark::kMicrosecond);

}  // namespace
