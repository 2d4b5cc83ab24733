// Object operations that grow with their input: fitting an array into the hoop and
// turning a filled shape into a satin column through its skeleton.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "design/design.hpp"
#include "design/shape.hpp"
#include "ops/arrange.hpp"
#include "ops/satin_convert.hpp"

using namespace tavelo;
using geom::Pt;

namespace {

std::vector<Pt> circle_points(Pt c, double r, int n) {
  std::vector<Pt> out;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

// The worst grid search: a pitch so small that every one of the 200 x 200 pairs is
// tried, on a round hoop, with a thousand outline points.
void BM_FitTinyPitch(benchmark::State& state) {
  design::ArrayLayout layout;
  layout.spacing = {design::Spacing::Pitch, design::Spacing::Pitch};
  layout.across = 0.01;
  layout.down = 0.01;
  const auto points = circle_points({0.05, 0.05}, 0.05, 1000);
  const geom::BBox box = geom::BBox::of(points);
  const design::Hoop hoop{"round", 100, 100, design::HoopShape::Round};
  for (auto _ : state) benchmark::DoNotOptimize(ops::arrange::fit(layout, box, points, hoop));
}
BENCHMARK(BM_FitTinyPitch)->Unit(benchmark::kMillisecond);

// A bar `length` mm long and 4 mm wide.
void BM_ShapeToSatin(benchmark::State& state) {
  const double length = static_cast<double>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    design::Design d;
    design::EmbObject o;
    o.id = ObjectId{1};
    o.style = design::params::Style::Tatami;
    o.shape = design::Area{{{design::Node::corner({0, 0}), design::Node::corner({length, 0}),
                             design::Node::corner({length, 4}), design::Node::corner({0, 4})}}};
    d.objects.push_back(std::move(o));
    const std::vector<ObjectId> ids{ObjectId{1}};
    state.ResumeTiming();
    benchmark::DoNotOptimize(ops::satin_ops::shape_to_satin(d, ids));
  }
}
BENCHMARK(BM_ShapeToSatin)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);

// A ring 190 mm across, near the 16 million cell cap.
void BM_ShapeToSatinAtTheCap(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    design::Design d;
    design::EmbObject o;
    o.id = ObjectId{1};
    o.style = design::params::Style::Tatami;
    std::vector<design::Node> outer;
    std::vector<design::Node> inner;
    for (const Pt& p : circle_points({0, 0}, 95, 720)) outer.push_back(design::Node::corner(p));
    for (const Pt& p : circle_points({0, 0}, 91, 720)) inner.push_back(design::Node::corner(p));
    o.shape = design::Area{{outer, inner}};
    d.objects.push_back(std::move(o));
    const std::vector<ObjectId> ids{ObjectId{1}};
    state.ResumeTiming();
    benchmark::DoNotOptimize(ops::satin_ops::shape_to_satin(d, ids));
  }
}
BENCHMARK(BM_ShapeToSatinAtTheCap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
