// The raster kernels on a synthetic logo: discs and rings (holes), a thick frame, bars and
// thin text-like strokes, drawn at 1000 and 2000 pixels square.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "raster/raster.hpp"
#include "strokes/strokes.hpp"

namespace raster = tavelo::raster;
namespace strokes = tavelo::strokes;
using tavelo::raster::Mask;

namespace {

// Draws the test mask in a 1000 by 1000 design space and scales every coordinate by s, so both
// sizes hold the same shapes: the frame's 30-unit bars come out 30 pixels thick at n = 1000 and 60
// at n = 2000.
Mask logo(std::size_t n) {
  Mask m(n, n);
  const double s = static_cast<double>(n) / 1000.0;
  // Sets the pixels whose distance from the centre lies in r0 to r1, both ends included; r0 = 0
  // gives a full disc. It never clears a pixel, so a hole has to be cut afterwards.
  auto disc = [&](double cx, double cy, double r0, double r1) {
    for (std::size_t y = 0; y < n; ++y)
      for (std::size_t x = 0; x < n; ++x) {
        const double d = std::hypot(static_cast<double>(x) - cx * s, static_cast<double>(y) - cy * s);
        if (d >= r0 * s && d <= r1 * s) m.set(x, y, true);
      }
  };
  // Half-open: the pixels at x1 and y1 stay out. There is no bounds check here, so callers must
  // keep the corners within 0 to 1000.
  auto rect = [&](double x0, double y0, double x1, double y1) {
    for (auto y = static_cast<std::size_t>(y0 * s); y < static_cast<std::size_t>(y1 * s); ++y)
      for (auto x = static_cast<std::size_t>(x0 * s); x < static_cast<std::size_t>(x1 * s); ++x) m.set(x, y, true);
  };
  rect(30, 30, 970, 60);  // a frame
  rect(30, 940, 970, 970);
  rect(30, 30, 60, 970);
  rect(940, 30, 970, 970);
  disc(300, 300, 0, 180);  // a disc with a hole and an island in it
  disc(300, 300, 0, 90);
  // Clears the band between radii 90 and 130, which leaves an island inside a ring from 130 to
  // 180. It must follow the disc calls, which would fill the band again.
  for (std::size_t y = 0; y < n; ++y)
    for (std::size_t x = 0; x < n; ++x) {
      const double d = std::hypot(static_cast<double>(x) - 300 * s, static_cast<double>(y) - 300 * s);
      if (d > 90 * s && d < 130 * s) m.set(x, y, false);
    }
  disc(700, 300, 120, 160);  // a ring
  // Text-like strokes: letters made of bars 8 to 14 px wide, with diagonals.
  for (int k = 0; k < 10; ++k) {
    // Widths run 8, 10, 12, 14 and repeat. Letters start 80 apart and the widest diagonal ends
    // about 71 past x0, so neighbours never touch and stay separate shapes.
    const double x0 = 100 + 80.0 * k, w = 8 + (k % 4) * 2;
    rect(x0, 600, x0 + w, 800);
    rect(x0, 600, x0 + 50, 600 + w);
    rect(x0, 700, x0 + 40, 700 + w);
    // The diagonal drifts 40 units right over 200 down. Steps of 0.5 are half a pixel at n = 1000
    // and one pixel at n = 2000; a larger mask would need finer steps to avoid gaps.
    for (double t = 0; t < 200; t += 0.5) {
      const double cx = x0 + 25 + t * 0.2, cy = 600 + t;
      for (double dx = -w / 2; dx < w / 2; dx += 0.5) {
        const auto x = static_cast<std::size_t>((cx + dx) * s), y = static_cast<std::size_t>(cy * s);
        if (x < n && y < n) m.set(x, y, true);
      }
    }
  }
  return m;
}

// The first call builds both masks, whichever size it asks for. Benchmarks call this before their
// timed loop, so the drawing is not measured. Any n other than 1000 gets the 2000 mask, so new
// sizes need a mask here too.
const Mask& cached(std::size_t n) {
  static const Mask small = logo(1000);
  static const Mask large = logo(2000);
  return n == 1000 ? small : large;
}

// Counts pixels as items, 1,000,000 per iteration at n = 1000, so the rates of the two sizes
// compare directly. Call it after the loop, when the iteration count is final.
void report(benchmark::State& st, std::size_t n) {
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(n * n));
}

void BM_Components(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const Mask& m = cached(n);
  // Set pixels become label 1 and clear ones 0, converted once outside the timing.
  tavelo::raster::LabelGrid lab = tavelo::raster::map(m, [](bool v) { return static_cast<std::uint16_t>(v ? 1 : 0); });
  for (auto _ : st) benchmark::DoNotOptimize(tavelo::raster::components(lab, false));
  report(st, n);
}

void BM_Distance(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const Mask& m = cached(n);
  for (auto _ : st) benchmark::DoNotOptimize(tavelo::raster::distance(m));
  report(st, n);
}

void BM_Opening(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const Mask& m = cached(n);
  // The 3.0f does not scale with n, so at 2000 it meets shapes twice as large in pixels.
  for (auto _ : st) benchmark::DoNotOptimize(tavelo::raster::opening(m, 3.0f));
  report(st, n);
}

void BM_Field(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const Mask& m = cached(n);
  for (auto _ : st) benchmark::DoNotOptimize(tavelo::raster::Field(m));
  report(st, n);
}

void BM_Thin(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const Mask& m = cached(n);
  for (auto _ : st) benchmark::DoNotOptimize(tavelo::raster::thin(m));
  report(st, n);
}

void BM_TidyAndGraph(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const Mask thinned = tavelo::raster::thin(cached(n));
  for (auto _ : st) {
    // Tidying works on the mask it is given, so each iteration starts from a fresh copy of the
    // thinned one; the copy is part of the measured time.
    Mask t = thinned;
    tavelo::raster::tidy_skeleton(t);
    benchmark::DoNotOptimize(tavelo::raster::skeleton_graph(t));
  }
  report(st, n);
}

void BM_SkeletonAndStrokes(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const Mask& m = cached(n);
  // Built before the loop, so this row leaves out the cost that BM_Field measures.
  const tavelo::raster::Field f(m);
  for (auto _ : st) {
    const tavelo::raster::Skeleton s = tavelo::strokes::skeleton(m, f, true);
    benchmark::DoNotOptimize(tavelo::strokes::strokes(s, f, true));
  }
  report(st, n);
}

void BM_Columns(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const Mask& m = cached(n);
  const tavelo::raster::Field f(m);
  // Skeleton and strokes are prepared untimed; one iteration then turns every stroke of the logo
  // into a column. The reported items are still mask pixels, not strokes.
  const auto all = tavelo::strokes::strokes(tavelo::strokes::skeleton(m, f, true), f, true);
  for (auto _ : st)
    for (const auto& s : all) benchmark::DoNotOptimize(tavelo::strokes::column(s, f, tavelo::raster::PixelFrame{{0, 0}, 0.1}, 4.5, 1.0, true));
  report(st, n);
}

void BM_TraceBoundaries(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const Mask& m = cached(n);
  for (auto _ : st) benchmark::DoNotOptimize(tavelo::raster::trace_boundaries(m));
  report(st, n);
}

void BM_Outline(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const Mask& m = cached(n);
  // Works straight from the mask, with no field or skeleton prepared, and uses the same pixel
  // frame as BM_Columns.
  for (auto _ : st) benchmark::DoNotOptimize(tavelo::strokes::outline(m, tavelo::raster::PixelFrame{{0, 0}, 0.1}, tavelo::strokes::TraceOpts{}, 0.05));
  report(st, n);
}

}  // namespace

// The arguments must be sizes that cached() knows. From 1000 to 2000 the pixels quadruple, so a
// kernel linear in pixels takes about four times as long at a steady item rate.
BENCHMARK(BM_Components)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Distance)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opening)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Field)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thin)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TidyAndGraph)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkeletonAndStrokes)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Columns)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceBoundaries)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outline)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
