// Satin columns and lines as the canvas regenerates them after every edit: a satin line
// along a quarter circle, a column between two quarter-circle edges, and a long wavy
// column, each with its underlay passes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "stitch/satin/satin.hpp"

namespace {

using tavelo::design::params::Params;
using tavelo::design::params::Style;
using tavelo::design::params::UnderlayKind;
using tavelo::geom::Pt;
namespace satin = tavelo::stitch::satin;

// A quarter circle of the given radius, about 0.01 mm from the true arc (as flattening gives it).
std::vector<Pt> arc(double radius) {
  const int n = static_cast<int>(std::ceil(std::numbers::pi / 2.0 / std::acos(1.0 - 0.01 / radius)));
  std::vector<Pt> pts;
  for (int i = 0; i <= n; ++i) {
    const double a = std::numbers::pi / 2.0 * i / n;
    pts.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  return pts;
}

// A wavy column `length` mm long along x, `width` wide, edges sampled every 0.5 mm.
void wavy(double length, double width, std::vector<Pt>& left, std::vector<Pt>& right) {
  const int n = static_cast<int>(length / 0.5);
  for (int i = 0; i <= n; ++i) {
    const double x = length * i / n;
    const double y = 15.0 * std::sin(x / 40.0);
    const Pt t = Pt{1.0, 15.0 / 40.0 * std::cos(x / 40.0)}.norm();
    const Pt normal{-t.y, t.x};
    const double w = width * (1.0 + 0.25 * std::sin(x / 13.0));
    left.push_back({x, y});
    right.push_back(Pt{x, y} + normal * w);
  }
}

Params satin_params() {
  Params p = Params::for_style(Style::Satin);
  p.width = 4.0;
  p.spacing = 0.4;
  p.pull_comp = 0.2;
  p.max_len = 6.5;
  p.short_stitch = true;
  return p;
}

std::size_t points(const std::vector<tavelo::Block>& blocks) {
  std::size_t n = 0;
  for (const auto& b : blocks) n += b.points.size();
  return n;
}

// Times `generate` (which returns a block list) and reports the stitches it makes.
template <typename Generate>
void measure(benchmark::State& state, Generate generate) {
  std::size_t stitches = 0;
  for (auto _ : state) {
    auto blocks = generate();
    stitches = points(blocks);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.counters["stitches"] = static_cast<double>(stitches);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stitches));
}

// The satin line of 60 mm radius, 4 mm wide, with a centre walk and a zigzag under it.
void BM_QuarterCircleLine(benchmark::State& state) {
  const std::vector<Pt> centre = arc(60.0);
  Params p = satin_params();
  p.underlay = {{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0}, {UnderlayKind::Zigzag, 0.3, 2.0, 0.0, 2.0}};
  measure(state, [&] { return satin::path(centre, p); });
}
BENCHMARK(BM_QuarterCircleLine)->Unit(benchmark::kMillisecond);

// The same quarter circle as a column between edges of radius 58 and 62.
void BM_QuarterCircleColumn(benchmark::State& state) {
  const std::vector<Pt> left = arc(58.0);
  const std::vector<Pt> right = arc(62.0);
  Params p = satin_params();
  p.underlay = {{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0}, {UnderlayKind::Zigzag, 0.3, 2.0, 0.0, 2.0}};
  measure(state, [&] { return satin::column_synced(left, right, {}, p, Style::Satin); });
}
BENCHMARK(BM_QuarterCircleColumn)->Unit(benchmark::kMillisecond);

// A 500 mm wavy column with edge and zigzag underlay; with rev 1 its rungs are also
// smoothed, and with auto spacing sampled densely and thinned by width.
void BM_LongColumn(benchmark::State& state) {
  std::vector<Pt> left;
  std::vector<Pt> right;
  wavy(500.0, 4.0, left, right);
  Params p = satin_params();
  p.underlay = {{UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5}, {UnderlayKind::Zigzag, 0.3, 2.0, 0.0, 2.0}};
  p.rev = static_cast<std::uint8_t>(state.range(0));
  if (state.range(1) != 0) p.auto_spacing = tavelo::design::params::AutoSpacing{};
  measure(state, [&] { return satin::column_synced(left, right, {}, p, Style::Satin); });
}
BENCHMARK(BM_LongColumn)->ArgNames({"rev", "auto"})->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

}  // namespace
