// The linked offsets' per-frame refresh.
//
// BM_UnchangedFrame/200: App::refresh_links in a frame where nothing changed, with 200
// linked offsets (of 200 squares) in the front design, beside BM_UnchangedFrame/0, the same
// 200 squares with no offsets (aim: within 0.1 ms of each other).
// BM_EveryKeyHashed/200: what the same frame would cost if it went through the links anyway
// (ops::refresh_links hashing every key and recomputing nothing): what the idle skip saves.
// BM_FirstFrameAfterSourceEdit/200: the frame after one source moved: every key hashed and
// that source's offset recomputed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/shapes/offset_form.hpp"
#include "ops/offsets.hpp"
#include "lettering/lettering.hpp"

namespace {

namespace fs = std::filesystem;
using tavelo::ObjectId;
using tavelo::app::App;
using tavelo::app::FakeHost;
using tavelo::design::Node;

struct Rig {
  FakeHost host;
  App app;
  std::vector<ObjectId> sources;
  explicit Rig(int offsets) : app(make(host)) {
    auto& d = app.front.design;
    d.objects.clear();
    for (int i = 0; i < 200; ++i) {
      const double x = (i % 20) * 12.0 - 120.0;
      const double y = (i / 20) * 12.0 - 60.0;
      tavelo::design::Area a;
      a.rings.push_back(
          {Node::corner({x, y}), Node::corner({x + 8, y}), Node::corner({x + 8, y + 8}), Node::corner({x, y + 8})});
      sources.push_back(d.add(std::move(a), tavelo::design::params::Style::Tatami, tavelo::ThreadIndex{0}));
    }
    app.fonts = std::make_unique<tavelo::lettering::FontCache>();
    if (offsets > 0) {
      tavelo::design::OffsetLink link = offset_settings(app).link;
      link.distance = 1.0;
      (void)tavelo::ops::linked_offsets(d, sources, link, 1, 1.5, *app.fonts);
    }
    app.front.replan = true;
    // The first look stores the keys; the plan after it is one more change to look at.
    refresh_links(app);
    app.rebuild();
    refresh_links(app);
  }
  static App make(FakeHost& host) {
    const fs::path data = fs::temp_directory_path() / ("tavelo-offsets-bench-" + std::to_string(::getpid()));
    fs::create_directories(data);
    ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
    return App::with_library(host, {});
  }
};

void BM_UnchangedFrame(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    refresh_links(rig.app);
    benchmark::DoNotOptimize(links_seen(rig.app).passes);
  }
  state.counters["passes"] = static_cast<double>(links_seen(rig.app).passes);
}
BENCHMARK(BM_UnchangedFrame)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_EveryKeyHashed(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto report = tavelo::ops::refresh_links(rig.app.front.design, *rig.app.fonts);
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_EveryKeyHashed)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_FirstFrameAfterSourceEdit(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  double step = 0.5;
  for (auto _ : state) {
    state.PauseTiming();
    rig.app.front.design.get(rig.sources[17])->translate(step, 0.0);
    step = -step;
    // The edit's plan, as the frame before this one made it.
    ++rig.app.front.plan_generation;
    state.ResumeTiming();
    refresh_links(rig.app);
  }
  state.counters["passes"] = static_cast<double>(links_seen(rig.app).passes);
}
BENCHMARK(BM_FirstFrameAfterSourceEdit)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
