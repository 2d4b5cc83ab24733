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
#include "autodigitize/sewing/facts.hpp"
#include "autodigitize/sewing/grouping.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace ad = tavelo::autodigitize;
namespace design = tavelo::design;
using tavelo::ThreadIndex;
using tavelo::image::RgbaImage;

namespace {

ad::Made stitched(design::Design& d, tavelo::lettering::FontCache& fonts, std::optional<std::size_t> region) {
  design::EmbObject o = d.objects.back().clone();
  auto g = tavelo::stitch::generate(o, fonts);
  o.cached_blocks = std::make_shared<const std::vector<tavelo::Block>>(std::move(g.blocks));
  o.cached_outlines = std::make_shared<const tavelo::geom::Rings>(std::move(g.outlines));
  return {std::move(o), {}, region, ad::Layer::Fill};
}

// The sewing benchmark's pile: fills on a jittered grid in six threads, overlapping their
// neighbours, with a run path over every fifth.
std::vector<ad::Made> pile(std::size_t n) {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  tavelo::lettering::FontCache fonts;
  std::vector<ad::Made> out;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i % 20) * 6.0 + std::fmod(static_cast<double>(i) * 1.7, 2.0);
    const double y = static_cast<double>(i / 20) * 6.0 + std::fmod(static_cast<double>(i) * 0.9, 2.0);
    const ThreadIndex t{(i * 7 / 5) % 6};
    if (i % 5 == 4) {
      d.add(design::Path{{design::Node::corner({x, y}), design::Node::corner({x + 9.0, y + 4.0})}, false},
            design::params::Style::Run, t);
    } else {
      std::vector<design::Node> ring{design::Node::corner({x, y}), design::Node::corner({x + 7.0, y}),
                                     design::Node::corner({x + 7.0, y + 6.5}), design::Node::corner({x, y + 6.5})};
      d.add(design::Area{{ring}}, design::params::Style::Tatami, t);
    }
    out.push_back(stitched(d, fonts, i / 3));
  }
  return out;
}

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

std::uint64_t fingerprint(const std::optional<ad::sewing::Grouping>& g) {
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  if (g) {
    for (const auto& list : g->candidates) {
      for (const auto& o : list) {
        mix(o.id.value);
        mix(o.seq.entry ? std::bit_cast<std::uint64_t>(o.seq.entry->x) ^ std::bit_cast<std::uint64_t>(o.seq.entry->y)
                        : 7u);
        mix(o.seq.branch ? 1u : 0u);
      }
    }
  }
  return h % 1000000007ull;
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


// The digitizing benchmark's generated line engraving, pixel for pixel: panels of wavy
// hatching, 3 px strokes of 120 to 520 px, in one ink on paper, and contour rings.
RgbaImage engraving() {
  constexpr std::uint32_t w = 1000, h = 1800;
  std::vector<bool> ink(std::size_t{w} * h, false);
  const auto stamp = [&](double cx, double cy, double r) {
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r) + 1; ++y)
      for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r) + 1; ++x) {
        if (x < 0 || y < 0 || x >= static_cast<int>(w) || y >= static_cast<int>(h)) continue;
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) ink[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = true;
      }
  };
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  };
  std::size_t strokes = 0;
  for (int panel = 0; panel < 6; ++panel) {
    const double px = 60 + (panel % 2) * 460, py = 60 + (panel / 2) * 580;
    const double angle = (panel * 37 % 180) * 3.14159265358979 / 180.0;
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (int k = 0; k < 50; ++k, ++strokes) {
      const double len = 120 + 400 * next();
      const double off = 10 * k - 250, start = -len / 2 + 60 * (next() - 0.5);
      const double amp = 3 + 5 * next(), phase = 6.28 * next();
      for (double s = 0; s <= len; s += 0.7) {
        const double u = start + s, v = off + amp * std::sin(u / 35.0 + phase);
        const double x = px + 200 + ca * u - sa * v, y = py + 250 + sa * u + ca * v;
        if (x >= px && x < px + 420 && y >= py && y < py + 540) stamp(x, y, 1.5);
      }
    }
  }
  for (int ring = 0; ring < 8; ++ring, ++strokes) {
    const double r = 300 + 40 * ring;
    for (double t = 0; t < 6.2832; t += 0.7 / r) stamp(500 + r * std::cos(t) * 0.9, 900 + r * std::sin(t) * 1.6, 1.5);
  }
  (void)strokes;
    RgbaImage img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)};
  for (std::size_t i = 0; i < ink.size(); ++i) {
    if (!ink[i]) {
      img.rgba[i * 4] = 250, img.rgba[i * 4 + 1] = 250, img.rgba[i * 4 + 2] = 248;
    } else {
      img.rgba[i * 4] = 20, img.rgba[i * 4 + 1] = 20, img.rgba[i * 4 + 2] = 30;
    }
  }
  return img;
}

// The engraving's own grouping inside the digitizer (LineArt, 100 mm wide): from the last
// report of stitch generation to the end of grouping. Grouping ends with one burst of
// reports with no work between them (the questions of the runs done on other threads);
// the first report after a pause past it comes from trial sewing, which is cancelled there.
// TAVELO_BENCH_SAY=1 writes a line when grouping starts, to attach a profiler then.
void BM_EngravingGrouping(benchmark::State& state) {
  const RgbaImage art = engraving();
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
