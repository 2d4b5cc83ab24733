// Running stitches along long lines and the object cache of a large design, on one
// thread and on all cores: the path every line object and every redraw after an edit
// takes.
#include <cmath>
#include <cstddef>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "design/design.hpp"
#include "geom/geom.hpp"
#include "lettering/lettering.hpp"
#include "stitch/run/run.hpp"
#include "stitch/stitch.hpp"

namespace {

using tavelo::design::Design;
using tavelo::design::Node;
using tavelo::design::NodeKind;
using tavelo::design::Params;
using tavelo::design::Path;
using tavelo::design::Style;
using tavelo::geom::Pt;

// A wave 20 mm high and 100 mm long per period, a vertex every millimetre, as long as
// asked: what a flattened drawn line looks like to the running stitch.
std::vector<Pt> wave(double length_mm) {
  std::vector<Pt> pts;
  double walked = 0.0;
  for (double x = 0.0; walked < length_mm; x += 1.0) {
    const Pt p{x, 10.0 * std::sin(x * 2.0 * 3.141592653589793 / 100.0)};
    if (!pts.empty()) walked += Pt::dist(pts.back(), p);
    pts.push_back(p);
  }
  return pts;
}

void BM_RunStitch(benchmark::State& state) {
  const auto line = wave(static_cast<double>(state.range(0)));
  std::size_t points = 0;
  for (auto _ : state) {
    auto out = tavelo::stitch::run::run_stitch(line, 2.5);
    points = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["stitches"] = static_cast<double>(points);
}
BENCHMARK(BM_RunStitch)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The whole line pipeline of a path object: running line, repeats, length limit.
void BM_PathBlocks(benchmark::State& state) {
  const auto line = wave(static_cast<double>(state.range(0)));
  const Params params = Params::for_style(Style::Run);
  std::size_t points = 0;
  for (auto _ : state) {
    auto blocks = tavelo::stitch::path_blocks(line, Style::Run, params, false);
    points = blocks.front().points.size();
    benchmark::DoNotOptimize(blocks.data());
  }
  state.counters["stitches"] = static_cast<double>(points);
}
BENCHMARK(BM_PathBlocks)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// 2,000 curved running-stitch objects of about 150 mm each.
Design big_design() {
  Design d = Design::make_default();
  for (int i = 0; i < 2000; ++i) {
    const double y = (i % 100) * 1.5;
    const double x = (i / 100) * 7.0;
    std::vector<Node> nodes;
    for (int k = 0; k < 8; ++k) {
      Node n = Node::corner({x + k * 20.0, y + ((k % 2) ? 5.0 : -5.0)});
      n.kind = NodeKind::Smooth;
      n.h_in = Pt{-6.0, 0.0};
      n.h_out = Pt{6.0, 0.0};
      nodes.push_back(n);
    }
    d.add_with(Path{nodes, false}, Style::Run, Params::for_style(Style::Run), tavelo::ThreadIndex{0});
  }
  return d;
}

void BM_EnsureCache(benchmark::State& state) {
  Design d = big_design();
  tavelo::lettering::FontCache fonts;
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    d.invalidate_all();
    tavelo::stitch::ensure_cache(d, fonts, threads);
    benchmark::DoNotOptimize(d.objects.back().cached_blocks.get());
  }
  std::size_t points = 0;
  for (const auto& o : d.objects) points += o.cached_blocks->front().points.size();
  state.counters["stitches"] = static_cast<double>(points);
  state.counters["threads"] = threads == 0 ? std::thread::hardware_concurrency() : threads;
}
// 0: every core.
BENCHMARK(BM_EnsureCache)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
