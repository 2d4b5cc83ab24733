// Polygon operations at the sizes stitch generation meets: many overlapping rings, long
// outlines, and thousands of scan lines clipped one call at a time. Each has a GEOS
// counterpart in the same run (the *Geos benchmarks), so ratios come from one machine state.
#include <benchmark/benchmark.h>
#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "polyops/polyops.hpp"
#include "support/geos.hpp"

namespace {

using tavelo::geom::Pt;
using tavelo::geom::Ring;
using tavelo::geom::Rings;
namespace polyops = tavelo::polyops;
using test_support::Geos;

constexpr double kPi = std::numbers::pi;

Ring circle(Pt c, double r, int n) {
  Ring ring;
  for (int i = 0; i < n; ++i) ring.push_back({c.x + r * std::cos(2 * kPi * i / n), c.y + r * std::sin(2 * kPi * i / n)});
  return ring;
}

// 1,000 circles of 24 points scattered over 100 mm, all the same way round.
Rings overlapping_rings() {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> pos(-50, 50), rad(2, 6);
  Rings rings;
  for (int i = 0; i < 1000; ++i) rings.push_back(circle({pos(rng), pos(rng)}, rad(rng), 24));
  return rings;
}

// A wavy closed outline of 2,000 points, about 80 mm across.
Ring wavy_outline() {
  Ring ring;
  for (int i = 0; i < 2000; ++i) {
    const double a = 2 * kPi * i / 2000;
    const double r = 40 + 3 * std::sin(37 * a) + 1.5 * std::sin(91 * a);
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return ring;
}

// A 2,000-point outline with three round holes of 200 points each.
Rings holed_outline() {
  Ring h1 = circle({-15, 0}, 8, 200), h2 = circle({15, 5}, 6, 200), h3 = circle({0, -20}, 5, 200);
  return {wavy_outline(), Ring(h1.rbegin(), h1.rend()), Ring(h2.rbegin(), h2.rend()), Ring(h3.rbegin(), h3.rend())};
}

// ---- union ----

void BM_UnionNonzero1000Rings(benchmark::State& state) {
  const Rings rings = overlapping_rings();
  for (auto _ : state) benchmark::DoNotOptimize(polyops::from_nonzero(rings));
}
BENCHMARK(BM_UnionNonzero1000Rings)->Unit(benchmark::kMillisecond);

void BM_UnionNonzero1000RingsGeos(benchmark::State& state) {
  const Geos geos;
  GEOSGeometry* all = geos.collection(overlapping_rings());
  for (auto _ : state) {
    GEOSGeometry* u = GEOSUnaryUnion_r(geos.ctx(), all);
    benchmark::DoNotOptimize(u);
    geos.destroy(u);
  }
  geos.destroy(all);
}
BENCHMARK(BM_UnionNonzero1000RingsGeos)->Unit(benchmark::kMillisecond);

void BM_UnionBoolean500And500Rings(benchmark::State& state) {
  // Each operand resolved on its own first, so that its overlaps do not cancel.
  const Rings rings = overlapping_rings();
  const Rings a = polyops::from_nonzero(Rings(rings.begin(), rings.begin() + 500));
  const Rings b = polyops::from_nonzero(Rings(rings.begin() + 500, rings.end()));
  for (auto _ : state) benchmark::DoNotOptimize(polyops::boolean(a, b, polyops::BoolOp::Union));
}
BENCHMARK(BM_UnionBoolean500And500Rings)->Unit(benchmark::kMillisecond);

void BM_UnionBoolean500And500RingsGeos(benchmark::State& state) {
  const Geos geos;
  const Rings rings = overlapping_rings();
  GEOSGeometry* a0 = geos.collection(Rings(rings.begin(), rings.begin() + 500));
  GEOSGeometry* b0 = geos.collection(Rings(rings.begin() + 500, rings.end()));
  GEOSGeometry* a = GEOSUnaryUnion_r(geos.ctx(), a0);
  GEOSGeometry* b = GEOSUnaryUnion_r(geos.ctx(), b0);
  for (auto _ : state) {
    GEOSGeometry* u = GEOSUnion_r(geos.ctx(), a, b);
    benchmark::DoNotOptimize(u);
    geos.destroy(u);
  }
  for (GEOSGeometry* g : {a0, b0, a, b}) geos.destroy(g);
}
BENCHMARK(BM_UnionBoolean500And500RingsGeos)->Unit(benchmark::kMillisecond);

// ---- offsets ----

void BM_Offset2000PointOutline(benchmark::State& state) {
  const Rings outline{wavy_outline()};
  const polyops::Join joins[] = {polyops::Join::round(), polyops::Join::mitre(4), polyops::Join::mitre(1.2),
                                 polyops::Join::bevel()};
  const polyops::Join join = joins[state.range(0)];
  const double d = state.range(1) ? 1.0 : -1.0;
  for (auto _ : state) benchmark::DoNotOptimize(polyops::offset_joined(outline, d, join));
}
BENCHMARK(BM_Offset2000PointOutline)
    ->ArgNames({"join", "grow"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_OffsetHoledOutline(benchmark::State& state) {
  const Rings region = holed_outline();
  const double d = state.range(0) ? 1.0 : -1.0;
  for (auto _ : state) benchmark::DoNotOptimize(polyops::offset(region, d));
}
BENCHMARK(BM_OffsetHoledOutline)->ArgName("grow")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Round joins of 32 segments per quarter circle: steps of 0.049 rad, as fine as the module's.
void BM_OffsetHoledOutlineGeos(benchmark::State& state) {
  const Geos geos;
  GEOSGeometry* poly = geos.polygon(holed_outline());
  GEOSBufferParams* p = GEOSBufferParams_create_r(geos.ctx());
  GEOSBufferParams_setJoinStyle_r(geos.ctx(), p, GEOSBUF_JOIN_ROUND);
  GEOSBufferParams_setQuadrantSegments_r(geos.ctx(), p, 32);
  const double d = state.range(0) ? 1.0 : -1.0;
  for (auto _ : state) {
    GEOSGeometry* out = GEOSBufferWithParams_r(geos.ctx(), poly, p, d);
    benchmark::DoNotOptimize(out);
    geos.destroy(out);
  }
  GEOSBufferParams_destroy_r(geos.ctx(), p);
  geos.destroy(poly);
}
BENCHMARK(BM_OffsetHoledOutlineGeos)->ArgName("grow")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Clipper's own offsetter on the region already on a grid of 2^23 units per mm (what the
// module fits to it), arcs in steps of 0.05 rad: the floor of a library offset alone.
void BM_OffsetHoledOutlineClipper(benchmark::State& state) {
  namespace cl = ClipperLib;
  constexpr double kScale = 0x1p23;
  cl::Paths paths;
  for (const Ring& r : holed_outline()) {
    cl::Path& p = paths.emplace_back();
    for (Pt q : r) p.push_back({std::llround(q.x * kScale), std::llround(q.y * kScale)});
  }
  const double delta = (state.range(0) ? 1.0 : -1.0) * kScale;
  for (auto _ : state) {
    cl::ClipperOffset offsetter(2.0, std::fabs(delta) * (1 - std::cos(0.025)));
    offsetter.AddPaths(paths, cl::jtRound, cl::etClosedPolygon);
    cl::PolyTree out;
    offsetter.Execute(out, delta);
    benchmark::DoNotOptimize(out.Total());
  }
}
BENCHMARK(BM_OffsetHoledOutlineClipper)->ArgName("grow")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- strokes ----

void BM_Stroke2000PointPath(benchmark::State& state) {
  const Ring outline = wavy_outline();
  for (auto _ : state) benchmark::DoNotOptimize(polyops::stroke_line(outline, 0.5, true, polyops::Join::round()));
}
BENCHMARK(BM_Stroke2000PointPath)->Unit(benchmark::kMillisecond);

// ---- clipping ----

void BM_Clip10000ScanLines(benchmark::State& state) {
  // An outline of 2,000 points with three round holes, scanned every 0.01 mm.
  const Rings region{wavy_outline(), circle({-15, 0}, 8, 200), circle({15, 5}, 6, 200), circle({0, -20}, 5, 200)};
  for (auto _ : state) {
    std::size_t pieces = 0;
    for (int i = 0; i < 10000; ++i) {
      const double y = -45 + 90.0 * i / 10000;
      const std::vector<Pt> line{{-50, y}, {50, y}};
      pieces += polyops::clip_polyline(line, region).size();
    }
    benchmark::DoNotOptimize(pieces);
  }
}
BENCHMARK(BM_Clip10000ScanLines)->Unit(benchmark::kMillisecond);

void BM_Clip10000ScanLinesPrepared(benchmark::State& state) {
  // The same scan as above against the region prepared once, as fill rows are.
  const polyops::ClipRegion region(
      Rings{wavy_outline(), circle({-15, 0}, 8, 200), circle({15, 5}, 6, 200), circle({0, -20}, 5, 200)});
  for (auto _ : state) {
    std::size_t pieces = 0;
    for (int i = 0; i < 10000; ++i) {
      const double y = -45 + 90.0 * i / 10000;
      const std::vector<Pt> line{{-50, y}, {50, y}};
      pieces += region.clip(line).size();
    }
    benchmark::DoNotOptimize(pieces);
  }
}
BENCHMARK(BM_Clip10000ScanLinesPrepared)->Unit(benchmark::kMillisecond);

// The same scan, each line intersected with the polygon built once.
void BM_Clip10000ScanLinesGeos(benchmark::State& state) {
  const Geos geos;
  GEOSGeometry* poly = geos.polygon(holed_outline());
  for (auto _ : state) {
    int pieces = 0;
    for (int i = 0; i < 10000; ++i) {
      const double y = -45 + 90.0 * i / 10000;
      GEOSGeometry* line = geos.line({{-50, y}, {50, y}});
      GEOSGeometry* cut = GEOSIntersection_r(geos.ctx(), line, poly);
      pieces += GEOSGetNumGeometries_r(geos.ctx(), cut);
      geos.destroy(cut);
      geos.destroy(line);
    }
    benchmark::DoNotOptimize(pieces);
  }
  geos.destroy(poly);
}
BENCHMARK(BM_Clip10000ScanLinesGeos)->Unit(benchmark::kMillisecond);

void BM_Clip1000SlantedRowsPrepared(benchmark::State& state) {
  // Fill rows at 30 degrees, each a two-point line reaching past the region.
  const polyops::ClipRegion region(
      Rings{wavy_outline(), circle({-15, 0}, 8, 200), circle({15, 5}, 6, 200), circle({0, -20}, 5, 200)});
  const Pt u{std::cos(kPi / 6), std::sin(kPi / 6)}, n{-u.y, u.x};
  for (auto _ : state) {
    std::size_t pieces = 0;
    for (int i = 0; i < 1000; ++i) {
      const Pt c = n * (-45 + 90.0 * i / 1000);
      const std::vector<Pt> line{c - u * 50, c + u * 50};
      pieces += region.clip(line).size();
    }
    benchmark::DoNotOptimize(pieces);
  }
}
BENCHMARK(BM_Clip1000SlantedRowsPrepared)->Unit(benchmark::kMillisecond);

}  // namespace
