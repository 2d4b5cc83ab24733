// One tatami fill with many holes, generated and planned from empty caches as after an
// edit: the travel between its sections has to find its way round every hole. Beside
// the time, each row reports how that travel looks (travel_figures.hpp): mm sewn as
// travel, mm of it shown, the worst shown run, trims and jumps inside the object, and
// mm of travel closer than 0.2 mm to a rim or outside it.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "design/design.hpp"
#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "lettering/lettering.hpp"
#include "polyops/polyops.hpp"
#include "samples/fixtures.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/plan/travel_figures.hpp"
#include "stitch/stitch.hpp"
#include "support/scattered_holes.hpp"
#include "support/shapes.hpp"

namespace {

using tavelo::design::Area;
using tavelo::design::Design;
using tavelo::design::Node;
using tavelo::design::params::Params;
using tavelo::design::params::Style;
using tavelo::geom::Pt;
using tavelo::geom::Ring;
using tavelo::geom::Rings;

using test_support::rings::circle;
using test_support::rings::rect;

// 100 x 100 mm with one 30 mm hole.
Rings one_hole() { return {rect(-50, -50, 50, 50), circle({0, 0}, 15, 96)}; }

// 200 x 150 mm with 20 holes of 18 mm in staggered rows, every hole inside the plate
// (at least 3.5 mm from its edges): one connected area.
Rings twenty_holes() {
  Rings rings{rect(-100, -75, 100, 75)};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) rings.push_back(circle({-87.5 + 40.0 * c + (r % 2) * 15.0, -54 + 36.0 * r}, 9, 48));
  return rings;
}

// 200 mm square with a 10 x 10 grid of 8 mm holes.
Rings hundred_holes() {
  Rings rings{rect(-100, -100, 100, 100)};
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) rings.push_back(circle({-90 + 20.0 * c, -90 + 20.0 * r}, 4, 32));
  return rings;
}

Design design_of(const Rings& rings) {
  Design d = Design::make_default();
  Area area;
  for (const Ring& ring : rings) {
    std::vector<Node> nodes;
    for (const Pt p : ring) nodes.push_back(Node::corner(p));
    area.rings.push_back(std::move(nodes));
  }
  Params p = Params::for_style(Style::Tatami);
  p.spacing = 0.4;
  p.stitch_len = 3.0;
  d.add_with(std::move(area), Style::Tatami, p, tavelo::ThreadIndex{0});
  d.sewing.hidden_travel = true;
  return d;
}

// The plate with its holes moved so that the last hole of every other row comes within
// 1 mm of the right edge: still one connected area, joined there by strips that leave
// travel 0.6 mm between the rims.
Rings twenty_holes_near_the_edge() {
  Rings rings{rect(-100, -75, 100, 75)};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) rings.push_back(circle({-80 + 40.0 * c + (r % 2) * 10.0, -55 + 36.0 * r}, 9, 48));
  return rings;
}

// The plate with its rows shifted 15 mm from x = -80: the last hole of every other row
// pokes 4 mm past the right edge, and what lies outside the edge is a part of fill of
// its own, reached by a trim. Not one connected area; kept to compare with earlier figures.
Rings twenty_holes_past_the_edge() {
  Rings rings{rect(-100, -75, 100, 75)};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) rings.push_back(circle({-80 + 40.0 * c + (r % 2) * 15.0, -55 + 36.0 * r}, 9, 48));
  return rings;
}

Rings shape(int which) {
  switch (which) {
    case 0: return one_hole();
    case 1: return twenty_holes();
    case 2: return hundred_holes();
    case 3: return twenty_holes_near_the_edge();
    default: return twenty_holes_past_the_edge();
  }
}

// Without rings, no figure of travel near or outside the rims.
void report(benchmark::State& state, const tavelo::pattern::Pattern& p, const Rings& rings) {
  // Travel is to stay half a thread width inside the rims.
  const Rings inner = tavelo::polyops::offset_joined(rings, -0.2, tavelo::polyops::Join::round());
  const travel_figures::Figures f = travel_figures::measure(p, rings.empty() ? nullptr : &inner);
  state.counters["travel_mm"] = f.sewn;
  state.counters["shown_mm"] = f.shown;
  state.counters["over_sewn_mm"] = f.over_sewn;
  state.counters["longest_mm"] = f.longest_run;
  state.counters["trims"] = static_cast<double>(f.inner_trims);
  state.counters["jumps"] = static_cast<double>(f.inner_jumps);
  state.counters["rim_mm"] = f.outside;
  // A digest of every stitch, so that a change meant to keep the plan as it was shows
  // when it does not.
  std::uint64_t digest = 1469598103934665603ull;
  for (const auto& st : p.stitches)
    for (const auto v : {static_cast<std::uint64_t>(static_cast<std::uint32_t>(st.x)),
                         static_cast<std::uint64_t>(static_cast<std::uint32_t>(st.y)),
                         static_cast<std::uint64_t>(st.cmd)})
      digest = (digest ^ v) * 1099511628211ull;
  std::fprintf(stderr, "stitch digest %016llx\n", static_cast<unsigned long long>(digest));
}

// Generation of the fill's blocks on a fresh thread (empty route caches).
void generate_fill(benchmark::State& state, const Rings& rings) {
  const Design source = design_of(rings);
  for (auto _ : state) {
    Design d = source.clone();
    std::thread([&] {
      tavelo::lettering::FontCache fonts;
      tavelo::stitch::ensure_cache(d, fonts, 1);
    }).join();
    benchmark::DoNotOptimize(d.objects.front().cached_blocks.get());
  }
}

// Argument: 0 one hole, 1 twenty holes, 2 a hundred holes, 3 twenty holes near the edge, 4 twenty holes past
// the edge.
void BM_HolesGenerate(benchmark::State& state) { generate_fill(state, shape(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_HolesGenerate)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The plan of the fill's generated blocks on a fresh thread, with the travel figures;
// those near the rims only when `rims`.
void plan_fill(benchmark::State& state, const Rings& rings, bool rims) {
  Design d = design_of(rings);
  tavelo::lettering::FontCache fonts;
  tavelo::stitch::ensure_cache(d, fonts, 1);
  tavelo::pattern::Pattern p;
  for (auto _ : state) {
    std::thread([&] { tavelo::stitch::plan::assemble(p, d, d.sewing); }).join();
    benchmark::DoNotOptimize(p.stitches.data());
  }
  report(state, p, rims ? rings : Rings{});
}

void BM_HolesPlan(benchmark::State& state) { plan_fill(state, shape(static_cast<int>(state.range(0))), true); }
BENCHMARK(BM_HolesPlan)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Plates with holes scattered at random (tests/support/scattered_holes.hpp). Argument
// pairs: the seed and the number of holes; 50 holes on 200 mm, 400 on 380 mm, 8 to 16 mm
// across and 3 mm apart. Generation of the blocks, and the plan of them with the travel
// figures, each from empty caches on a fresh thread as after an edit. The 400-hole plate
// leaves out the figure of travel near the rims, whose measure alone takes minutes.
test_support::ScatteredHoles scattered(std::int64_t seed, std::int64_t holes) {
  test_support::ScatteredHoles s;
  s.seed = static_cast<std::uint32_t>(seed);
  s.holes = static_cast<int>(holes);
  s.side = holes > 50 ? 380.0 : 200.0;
  return s;
}

void BM_ScatteredHolesGenerate(benchmark::State& state) {
  generate_fill(state, test_support::scattered_holes(scattered(state.range(0), state.range(1))));
}
BENCHMARK(BM_ScatteredHolesGenerate)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 16, 1), {50}})
    ->Args({1, 400})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

void BM_ScatteredHolesPlan(benchmark::State& state) {
  plan_fill(state, test_support::scattered_holes(scattered(state.range(0), state.range(1))), state.range(1) <= 50);
}
BENCHMARK(BM_ScatteredHolesPlan)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 16, 1), {50}})
    ->Args({1, 400})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Fixtures from `tavelo fixtures`: the routed multicolour logo (its lettering on a
// ribbon sewn before it) and the fills with holes.
void BM_FixturePlan(benchmark::State& state, const char* name) {
  tavelo::lettering::FontCache fonts;
  Design d = *tavelo::samples::build(name, fonts);
  tavelo::stitch::ensure_cache(d, fonts, 1);
  tavelo::pattern::Pattern p;
  for (auto _ : state) {
    std::thread([&] { tavelo::stitch::plan::assemble(p, d, d.sewing); }).join();
    benchmark::DoNotOptimize(p.stitches.data());
  }
  Rings all;
  for (const auto& o : d.objects) {
    const auto rings = tavelo::design::area_rings(o);
    if (rings) all.insert(all.end(), rings->begin(), rings->end());
  }
  report(state, p, all);
}
BENCHMARK_CAPTURE(BM_FixturePlan, routed_logo, "routed-logo")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_FixturePlan, fills_with_holes, "fills-with-holes")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
