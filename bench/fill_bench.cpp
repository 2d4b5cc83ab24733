// Area fills end to end (underlay, rows, section order, hidden travel between the
// sections): the bulk of a design's stitches and of its regeneration time.
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "design/design.hpp"
#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "lettering/lettering.hpp"
#include "stitch/area/area.hpp"
#include "block/block.hpp"
#include "stitch/stitch.hpp"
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

// Hidden travel keeps per-thread caches of unions and routes; an edited object misses
// them, a re-plan of an unchanged one hits them. With `cold` every run happens on a
// fresh thread, with empty caches, as after an edit.
void run(benchmark::State& state, const Rings& rings, Style style, const Params& params, bool cold = true) {
  std::size_t stitches = 0;
  std::size_t blocks = 0;
  std::size_t routes = 0;
  for (auto _ : state) {
    std::vector<tavelo::Block> out;
    if (cold) {
      std::thread([&] { out = tavelo::stitch::area_blocks(rings, style, params, std::nullopt); }).join();
    } else {
      out = tavelo::stitch::area_blocks(rings, style, params, std::nullopt);
    }
    stitches = 0;
    routes = 0;
    for (const auto& b : out) {
      stitches += b.points.size();
      if (b.route) ++routes;
    }
    blocks = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["stitches"] = static_cast<double>(stitches);
  state.counters["blocks"] = static_cast<double>(blocks);
  state.counters["routes"] = static_cast<double>(routes);
}

// A 100 x 100 mm square with a 30 mm round hole, tatami with its default underlay
// (edge run and a fill layer) and travel routed inside the shape.
void BM_SquareWithHole(benchmark::State& state) {
  const Rings rings{rect(-50, -50, 50, 50), circle({0, 0}, 15, 96)};
  run(state, rings, Style::Tatami, Params::for_style(Style::Tatami), state.range(0) == 0);
}
// Argument 0: empty caches (after an edit); 1: warm caches (a re-plan).
BENCHMARK(BM_SquareWithHole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the base record's rows and stitches (0.4 mm apart, 2.5 mm long) in
// place of the tatami style's (0.45 mm, 3 mm), on empty caches.
void BM_SquareWithHoleBaseRows(benchmark::State& state) {
  const Rings rings{rect(-50, -50, 50, 50), circle({0, 0}, 15, 96)};
  Params p = Params::for_style(Style::Tatami);
  p.spacing = Params::defaults().spacing;
  p.stitch_len = Params::defaults().stitch_len;
  run(state, rings, Style::Tatami, p);
}
BENCHMARK(BM_SquareWithHoleBaseRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 x 150 mm with 20 round holes in a staggered grid: dozens of sections to order.
Rings holed_plate() {
  Rings rings{rect(-100, -75, 100, 75)};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c)
      rings.push_back(circle({-80 + 40.0 * c + (r % 2) * 15.0, -55 + 36.0 * r}, 9, 48));
  return rings;
}

void BM_TwentyHoles(benchmark::State& state) {
  run(state, holed_plate(), Style::Tatami, Params::for_style(Style::Tatami));
}
BENCHMARK(BM_TwentyHoles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwentyHolesSatinFill(benchmark::State& state) {
  run(state, holed_plate(), Style::SatinFill, Params::for_style(Style::SatinFill));
}
BENCHMARK(BM_TwentyHolesSatinFill)->Unit(benchmark::kMillisecond)->UseRealTime();

// 50 fill objects of a design regenerated in one `ensure_cache`, as a design's first
// stitch-out does: rounded shapes of 20 to 60 mm, some with holes, at varied angles.
// Argument 1: one thread, started fresh for every run so that its caches are empty;
// 0: every core.
Design fifty_fills() {
  Design d = Design::make_default();
  const auto nodes = [](const Ring& ring) {
    std::vector<Node> out;
    for (const Pt p : ring) out.push_back(Node::corner(p));
    return out;
  };
  for (int i = 0; i < 50; ++i) {
    const double size = 20 + (i * 7) % 40;
    const Pt c{(i % 10) * 70.0 - 350, (i / 10) * 70.0 - 175};
    Area area;
    area.rings.push_back(nodes(circle(c, size / 2, 64)));
    if (i % 3 == 0) area.rings.push_back(nodes(circle(c + Pt{size / 8, 0}, size / 6, 32)));
    if (i % 5 == 0) area.rings.push_back(nodes(circle(c - Pt{size / 5, size / 5}, size / 10, 24)));
    const Style style = i % 4 == 3 ? Style::SatinFill : Style::Tatami;
    Params p = Params::for_style(style);
    p.angle = (i * 37) % 180;
    d.add_with(std::move(area), style, p, tavelo::ThreadIndex{0});
  }
  return d;
}

void BM_FiftyFills(benchmark::State& state) {
  Design d = fifty_fills();
  tavelo::lettering::FontCache fonts;
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    d.invalidate_all();
    if (threads == 1) {
      std::thread([&] { tavelo::stitch::ensure_cache(d, fonts, 1); }).join();
    } else {
      tavelo::stitch::ensure_cache(d, fonts, threads);
    }
    benchmark::DoNotOptimize(d.objects.back().cached_blocks.get());
  }
  std::size_t stitches = 0;
  for (const auto& o : d.objects)
    for (const auto& b : *o.cached_blocks) stitches += b.points.size();
  state.counters["stitches"] = static_cast<double>(stitches);
  state.counters["threads"] = threads == 0 ? std::thread::hardware_concurrency() : threads;
}
BENCHMARK(BM_FiftyFills)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
