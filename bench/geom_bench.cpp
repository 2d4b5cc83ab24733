// Flattening and nearest-point queries on long node paths: they run under every canvas
// drag and every stitch generator.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "design/paths/node_path.hpp"
#include "geom/geom.hpp"

namespace {

using tavelo::design::paths::Node;
using tavelo::design::paths::NodeKind;
using tavelo::geom::Pt;

// A wavy spiral of n nodes, every node of the given kind, stored handles on every third.
std::vector<Node> long_path(std::size_t n, NodeKind kind) {
  std::vector<Node> nodes;
  nodes.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The angle steps 0.05 rad a node, so a turn takes about 126 nodes and 10000 nodes make about
    // 80 turns. The radius grows about 1.26 per turn, and the wobble equals sin(14a), which
    // repeats in phase on every turn, so neighbouring turns nest instead of crossing.
    const double a = static_cast<double>(i) * 0.05;
    const double r = 20.0 + 0.01 * static_cast<double>(i) + 2.0 * std::sin(static_cast<double>(i) * 0.7);
    Node node{{r * std::cos(a), r * std::sin(a)}, kind, {}, {}};
    // Corner paths keep both handles empty on every node; for the other kinds, nodes 0, 3, 6 and
    // so on get an opposed pair.
    if (i % 3 == 0 && kind != NodeKind::Corner) {
      node.h_in = Pt{-0.3, 0.2};
      node.h_out = Pt{0.3, -0.2};
    }
    nodes.push_back(node);
  }
  return nodes;
}

void BM_Flatten(benchmark::State& state, NodeKind kind) {
  // Built before the loop, so path construction stays out of the timing.
  const auto nodes = long_path(static_cast<std::size_t>(state.range(0)), kind);
  for (auto _ : state) {
    auto pts = tavelo::design::paths::flatten(nodes, true);
    benchmark::DoNotOptimize(pts.data());
  }
  // Items are input nodes, not output points, so rates compare across kinds however many points
  // each yields.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_Flatten, corner, NodeKind::Corner)->Arg(10000);
BENCHMARK_CAPTURE(BM_Flatten, smooth, NodeKind::Smooth)->Arg(10000);
BENCHMARK_CAPTURE(BM_Flatten, curve, NodeKind::Curve)->Arg(10000);

void BM_FlattenTol(benchmark::State& state) {
  // The same input as the curve capture of BM_Flatten, so the two times can be set side by side.
  const auto nodes = long_path(static_cast<std::size_t>(state.range(0)), NodeKind::Curve);
  for (auto _ : state) {
    auto pts = tavelo::design::paths::flatten_tol(nodes, true, 0.002);
    benchmark::DoNotOptimize(pts.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlattenTol)->Arg(10000);

void BM_NearestSegment(benchmark::State& state, NodeKind kind) {
  const auto nodes = long_path(static_cast<std::size_t>(state.range(0)), kind);
  // About 7.6 from the origin, while no node comes nearer to it than 18: the query sits in the
  // spiral's empty middle.
  const Pt q{3.0, -7.0};
  for (auto _ : state) {
    auto hit = tavelo::design::paths::nearest_segment(nodes, true, q);
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_NearestSegment, corner, NodeKind::Corner)->Arg(10000);
BENCHMARK_CAPTURE(BM_NearestSegment, curve, NodeKind::Curve)->Arg(10000);

void BM_DistToPolyline(benchmark::State& state) {
  const auto pts = tavelo::design::paths::flatten(long_path(static_cast<std::size_t>(state.range(0)), NodeKind::Curve), true);
  const Pt q{3.0, -7.0};
  for (auto _ : state) benchmark::DoNotOptimize(tavelo::geom::dist_to_polyline(q, pts, true));
  // Items here are flattened points, so this rate is not per node as in the benchmarks above.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pts.size()));
}
BENCHMARK(BM_DistToPolyline)->Arg(10000);

}  // namespace
