// Saving and loading: a recovery copy is written for every changed document every 30 s
// on the window's thread, so writing a large design must stay well under a frame budget.
#include <cmath>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "design/design.hpp"
#include "design/design_json.hpp"
#include "design/project/project.hpp"

namespace {

using namespace tavelo;
using design::Design;
using design::Node;
using design::Style;
using geom::Pt;

constexpr std::string_view app_version = "0.0.0";

// A design of `objects` closed paths of `nodes` smooth nodes each.
Design sample(int objects, int nodes) {
  Design d = Design::make_default();
  for (int o = 0; o < objects; ++o) {
    std::vector<Node> ring;
    for (int i = 0; i < nodes; ++i) {
      const double a = 2 * M_PI * i / nodes;
      Node n;
      n.p = Pt{o + 10 * std::cos(a), 10 * std::sin(a)};
      n.kind = design::NodeKind::Smooth;
      ring.push_back(n);
    }
    d.add(design::Path{std::move(ring), true}, Style::Run, 0);
  }
  return d;
}

void BM_SaveText(benchmark::State& state) {
  const Design d = sample(static_cast<int>(state.range(0)), 50);
  for (auto _ : state) {
    auto text = design::project::to_json(d, app_version);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 50);
}
BENCHMARK(BM_SaveText)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The writing alone, without the read-back check that a save adds.
void BM_StreamText(benchmark::State& state) {
  namespace json = zorl::core::json;
  const Design d = sample(static_cast<int>(state.range(0)), 50);
  for (auto _ : state) {
    auto text = json::to_text(d, json::Layout::Pretty, json::NonFinite::Zero);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 50);
}
BENCHMARK(BM_StreamText)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LoadText(benchmark::State& state) {
  const auto text = design::project::to_json(sample(static_cast<int>(state.range(0)), 50), app_version).value();
  for (auto _ : state) {
    auto loaded = design::project::from_json(text);
    benchmark::DoNotOptimize(loaded);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 50);
}
BENCHMARK(BM_LoadText)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
