// Texture fills of large shapes: contour insets the outline once per ring (up to 2000
// times), the stipple builds and traces a maze of up to 400000 cells, motif and guided
// clip one line per row. These run whenever an object's cache is emptied.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "stitch/textures/textures.hpp"

namespace {

using tavelo::design::params::MotifKind;
using tavelo::design::params::Params;
using tavelo::geom::Pt;
using tavelo::geom::Ring;
using tavelo::geom::Rings;
namespace textures = tavelo::stitch::textures;

// A ring of n points around c whose radius waves by a tenth with `lobes` lobes: a
// complex outline whose insets keep many points and split into islands.
Ring flower(Pt c, double r, int n, int lobes) {
  Ring out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double rr = r * (1.0 + 0.1 * std::sin(lobes * a));
    out.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
  }
  return out;
}

Ring rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A 2000-point flower with three holes, `r` mm across at its widest.
Rings complex_shape(double r) {
  return {flower({0, 0}, r, 2000, 24), flower({-r / 3, 0}, r / 8, 200, 6), flower({r / 3, 0}, r / 8, 200, 6),
          flower({0, r / 3}, r / 8, 200, 6)};
}

template <class F>
void run(benchmark::State& state, F&& fill) {
  std::size_t runs = 0;
  std::size_t points = 0;
  for (auto _ : state) {
    const std::vector<textures::Run> out = fill();
    runs = out.size();
    points = 0;
    for (const auto& r : out) points += r.size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["points"] = static_cast<double>(points);
}

Params with_spacing(double spacing) {
  Params p;
  p.spacing = spacing;
  p.stitch_len = 2.5;
  return p;
}

// A 100 mm flower at 0.4 mm: about 120 rings, an ordinary contour fill.
void BM_Contour_Flower100(benchmark::State& state) {
  const Rings shape = complex_shape(50.0);
  const Params p = with_spacing(0.4);
  run(state, [&] { return textures::contour(shape, p); });
}
BENCHMARK(BM_Contour_Flower100)->Unit(benchmark::kMillisecond);

// A 300 mm flower at 0.2 mm gives about 700 rings.
void BM_Contour_Flower300(benchmark::State& state) {
  const Rings shape = complex_shape(150.0);
  const Params p = with_spacing(0.2);
  run(state, [&] { return textures::contour(shape, p); });
}
BENCHMARK(BM_Contour_Flower300)->Unit(benchmark::kMillisecond)->Iterations(3);

// An 880 mm flower at 0.2 mm reaches the cap of 2000 rings.
void BM_Contour_Flower880AtTheRingCap(benchmark::State& state) {
  const Rings shape = complex_shape(440.0);
  const Params p = with_spacing(0.2);
  run(state, [&] { return textures::contour(shape, p); });
}
BENCHMARK(BM_Contour_Flower880AtTheRingCap)->Unit(benchmark::kMillisecond)->Iterations(1);

// About 70000 cells inside a 300 mm flower at the finest spacing.
void BM_Stipple_Flower300(benchmark::State& state) {
  const Rings shape = complex_shape(150.0);
  const Params p = with_spacing(0.5);
  run(state, [&] { return textures::stipple(shape, p); });
}
BENCHMARK(BM_Stipple_Flower300)->Unit(benchmark::kMillisecond);

// A 631 mm square: 398161 cells, just under the grid cap.
void BM_Stipple_SquareAtTheCellCap(benchmark::State& state) {
  const Rings shape{rect(0, 0, 631, 631)};
  const Params p = with_spacing(0.5);
  run(state, [&] { return textures::stipple(shape, p); });
}
BENCHMARK(BM_Stipple_SquareAtTheCellCap)->Unit(benchmark::kMillisecond);

void BM_Motif_Flower300(benchmark::State& state) {
  const Rings shape = complex_shape(150.0);
  Params p = with_spacing(1.0);
  p.motif = MotifKind::Diamond;
  run(state, [&] { return textures::motif(shape, p); });
}
BENCHMARK(BM_Motif_Flower300)->Unit(benchmark::kMillisecond);

void BM_Guided_Flower300(benchmark::State& state) {
  const Rings shape = complex_shape(150.0);
  const Params p = with_spacing(0.4);
  run(state, [&] { return textures::guided(shape, std::nullopt, p); });
}
BENCHMARK(BM_Guided_Flower300)->Unit(benchmark::kMillisecond);

// A 200 mm plate with 100 holes of 6 to 10 mm on a jittered 10 x 10 grid, 20 mm apart: a
// contour fill's rings branch round every hole, guided rows cross ten holes a row. The
// runs counter shows how often the fill jumps.
Rings plate_with_holes() {
  Rings out{rect(0, 0, 200, 200)};
  std::uint64_t s = 12345;
  const auto uniform = [&](double lo, double hi) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * static_cast<double>(s >> 11) / 9007199254740992.0;
  };
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      const double r = uniform(3.0, 5.0);
      const Pt c{10.0 + 20.0 * i + uniform(-3.0, 3.0), 10.0 + 20.0 * j + uniform(-3.0, 3.0)};
      out.push_back((i + j) % 2 == 0 ? rect(c.x - r, c.y - r, c.x + r, c.y + r) : flower(c, r, 48, 3));
    }
  }
  return out;
}

void BM_Contour_PlateWith100Holes(benchmark::State& state) {
  const Rings shape = plate_with_holes();
  const Params p = with_spacing(0.6);
  run(state, [&] { return textures::contour(shape, p); });
}
BENCHMARK(BM_Contour_PlateWith100Holes)->Unit(benchmark::kMillisecond);

void BM_Guided_PlateWith100Holes(benchmark::State& state) {
  const Rings shape = plate_with_holes();
  const Params p = with_spacing(0.45);
  run(state, [&] { return textures::guided(shape, std::nullopt, p); });
}
BENCHMARK(BM_Guided_PlateWith100Holes)->Unit(benchmark::kMillisecond);

void BM_Motif_PlateWith100Holes(benchmark::State& state) {
  const Rings shape = plate_with_holes();
  const Params p = with_spacing(3.0);
  run(state, [&] { return textures::motif(shape, p); });
}
BENCHMARK(BM_Motif_PlateWith100Holes)->Unit(benchmark::kMillisecond);

// A grid of 40000 cells at the finest spacing, the meander kept clear of 100 holes.
void BM_Stipple_PlateWith100Holes(benchmark::State& state) {
  const Rings shape = plate_with_holes();
  const Params p = with_spacing(0.5);
  run(state, [&] { return textures::stipple(shape, p); });
}
BENCHMARK(BM_Stipple_PlateWith100Holes)->Unit(benchmark::kMillisecond);

}  // namespace
