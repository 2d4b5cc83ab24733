// Thread grouping as the object count grows: the sewing benchmark's pile of fills and run
// paths in six threads (with 1,000 and 1,500 objects too), a line engraving's hatching of
// thin run paths in one ink, and one beam search run of each beside the plain search that
// scores every ready candidate at every step (same orders; the fingerprint tells), and
// the digitizing benchmark's line engraving's own grouping.
//   taskset -c 2 build/bench/grouping_bench
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "autodigitize/digitize/digitize.hpp"
#include "support/engraving.hpp"
#include "sewing_pile.hpp"
#include "autodigitize/sewing/facts.hpp"
#include "autodigitize/sewing/grouping.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace ad = tavelo::autodigitize;
namespace design = tavelo::design;
using tavelo::ThreadIndex;
using tavelo::image::RgbaImage;

namespace {

using tavelo::bench_pile::fingerprint;
using tavelo::bench_pile::pile;
using tavelo::bench_pile::stitched;

// An engraving's hatching: panels of wavy strokes 1 mm apart, 12 to 52 mm long, in one
// thread; each stroke is a region, and a stroke crossing a panel's gap is cut in two.
std::vector<ad::Made> hatching(std::size_t n) {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  tavelo::lettering::FontCache fonts;
  std::vector<ad::Made> out;
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  };
  for (std::size_t stroke = 0; out.size() < n; ++stroke) {
    const std::size_t panel = stroke / 50;
    const double px = static_cast<double>(panel % 2) * 46.0, py = static_cast<double>(panel / 2) * 58.0;
    const double angle = static_cast<double>(panel * 37 % 180) * 3.14159265358979 / 180.0;
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double len = 12.0 + 40.0 * next();
    const double off = static_cast<double>(stroke % 50) - 25.0, start = -len / 2 + 6.0 * (next() - 0.5);
    const double amp = 0.3 + 0.5 * next(), phase = 6.28 * next();
    const double gap = next() < 0.3 ? start + len * (0.3 + 0.4 * next()) : 1e9;
    std::vector<design::Node> nodes;
    const auto flush = [&] {
      if (nodes.size() >= 2 && out.size() < n) {
        d.add(design::Path{nodes, false}, design::params::Style::Run, ThreadIndex{0});
        out.push_back(stitched(d, fonts, stroke));
      }
      nodes.clear();
    };
    for (double u = start; u <= start + len; u += 1.0) {
      if (u > gap && u < gap + 1.5) {
        flush();
        continue;
      }
      const double v = off + amp * std::sin(u / 3.5 + phase);
      nodes.push_back(design::Node::corner({px + 20.0 + ca * u - sa * v, py + 25.0 + sa * u + ca * v}));
    }
    flush();
  }
  return out;
}

void group(benchmark::State& state, const std::vector<ad::Made>& made) {
  ad::Progress go = [](float) { return true; };
  std::uint64_t print = 0;
  for (auto _ : state) {
    auto g = ad::sewing::group_by_thread(made, 3.0, go);
    benchmark::DoNotOptimize(g);
    print = fingerprint(g);
  }
  state.counters["fingerprint"] = static_cast<double>(print);
}

void BM_GroupPile(benchmark::State& state) { group(state, pile(static_cast<std::size_t>(state.range(0)))); }
BENCHMARK(BM_GroupPile)
    ->Arg(50)
    ->Arg(150)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(1500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_GroupHatching(benchmark::State& state) { group(state, hatching(static_cast<std::size_t>(state.range(0)))); }
BENCHMARK(BM_GroupHatching)
    ->Arg(150)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(1500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The per-object facts alone (boxes, coverage, sew-before and touching lists), which
// every grouping builds first.
void BM_GroupFacts(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto made = state.range(1) == 0 ? pile(n) : hatching(n);
  for (auto _ : state) benchmark::DoNotOptimize(ad::sewing::object_facts(made, 3.0));
}
BENCHMARK(BM_GroupFacts)->ArgsProduct({{300, 1000, 1500}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

// One beam-12 run with every object reversible (the pass table's fourth setting), fast or
// plain, on one thread: the search alone.
void one_run(benchmark::State& state, bool plain) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto made = state.range(1) == 0 ? pile(n) : hatching(n);
  const ad::sewing::Facts facts = ad::sewing::object_facts(made, 3.0);
  const ad::sewing::Context ctx{made, facts, ad::sewing::Predicates(made, facts), 3.0};
  ad::Progress go = [](float) { return true; };
  std::uint64_t print = 0;
  for (auto _ : state) {
    auto r = plain ? ad::sewing::search_run_plain(ctx, {12, true, false}, false, go)
                   : ad::sewing::search_run(ctx, {12, true, false}, false, go);
    benchmark::DoNotOptimize(r);
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t v : r->seq) h = (h ^ v) * 1099511628211ull;
    print = h % 1000000007ull;
  }
  state.counters["fingerprint"] = static_cast<double>(print);
}
void BM_SearchRun(benchmark::State& state) { one_run(state, false); }
void BM_SearchRunPlain(benchmark::State& state) { one_run(state, true); }
// Second argument: 0 the pile, 1 the hatching.
BENCHMARK(BM_SearchRun)->ArgsProduct({{300, 1000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchRunPlain)->ArgsProduct({{300, 1000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);



// The engraving's own grouping inside the digitizer (LineArt, 100 mm wide): from the last
// report of stitch generation to the end of grouping. Grouping ends with one burst of
// reports with no work between them (the questions of the runs done on other threads);
// the first report after a pause past it comes from trial sewing, which is cancelled there.
// TAVELO_BENCH_SAY=1 writes a line when grouping starts, to attach a profiler then.
void BM_EngravingGrouping(benchmark::State& state) {
  const RgbaImage art = test_support::engraving();
  ad::AutoOpts opts = ad::AutoOpts::for_preset(ad::Preset::LineArt);
  opts.width_mm = 100.0;
  using Clock = std::chrono::steady_clock;
  double seconds = 0.0;
  for (auto _ : state) {
    Clock::time_point generated{}, last{};
    std::size_t burst = 0;
    bool grouping = false;
    bool ended = false;
    Clock::time_point burst_end{};
    ad::Progress probe = [&](float f) {
      const auto now = Clock::now();
      if (f < 0.99f) {
        generated = now;
      } else if (!grouping) {
        grouping = true;
        if (std::getenv("TAVELO_BENCH_SAY")) std::fprintf(stderr, "grouping starts\n");
      } else if (burst >= 50 && now - last > std::chrono::milliseconds(50)) {
        ended = true;
        burst_end = last;
        return false;
      } else {
        burst = now - last < std::chrono::microseconds(20) ? burst + 1 : 0;
      }
      last = now;
      return true;
    };
    auto r = ad::digitize(art, opts, nullptr, design::Design::make_default(), probe);
    benchmark::DoNotOptimize(r);
    if (!ended) state.SkipWithError("the grouping's end was not seen");
    seconds = std::chrono::duration<double>(burst_end - generated).count();
  }
  state.counters["grouping_s"] = seconds;
}
BENCHMARK(BM_EngravingGrouping)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
