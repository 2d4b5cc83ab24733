// The ordering of digitized objects: thread grouping (ten beam-search runs) over a design
// of 300 objects, how much of a travel shows over wavy fills of many points (the question
// the search asks of every candidate under the needle), and the whole digitizer, artwork to finished design, on a 1000 x 1000 px
// logo with six colours and a word.
#include <benchmark/benchmark.h>

#include <bit>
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
#include "sewing_pile.hpp"

namespace ad = tavelo::autodigitize;
namespace design = tavelo::design;
using tavelo::ThreadIndex;

namespace {

using tavelo::bench_pile::pile;

// Builds the pile before the loop, so only the grouping and the fingerprint are timed. The two
// counters describe the last pass.
void BM_GroupByThread(benchmark::State& state) {
  // A second argument of 0 makes every object region-less: the pools are widest then.
  const auto made = pile(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  ad::Progress go = [](float) { return true; };
  std::size_t candidates = 0;
  double fingerprint = 0.0;
  for (auto _ : state) {
    auto g = ad::sewing::group_by_thread(made, 3.0, go);
    // A run that returns no grouping reports zero candidates; the fingerprint accepts that empty
    // result too.
    candidates = g ? g->candidates.size() : 0;
    benchmark::DoNotOptimize(candidates);
    // The hash comes back reduced below 1000000007, which a double counter holds exactly, so
    // figures from two builds can be compared digit for digit.
    fingerprint = static_cast<double>(tavelo::bench_pile::fingerprint(g));
  }
  state.counters["candidates"] = static_cast<double>(candidates);
  state.counters["fingerprint"] = fingerprint;
}
// Each pair is the object count and the region switch: {300, 1} gives 100 regions of three
// objects, {300, 0} the same fills and runs with no region. One iteration is fixed for each.
BENCHMARK(BM_GroupByThread)->Args({50, 1})->Args({150, 1})->Args({300, 1})->Args({300, 0})->Args({1000, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

// Shapes sit at fixed pixel positions and don't scale with `n`: a smaller image crops the logo, a
// larger one gains white on the right and at the bottom. The buffer starts at 255 throughout, and
// since only three bytes of a pixel are written, alpha stays opaque.
tavelo::image::RgbaImage logo(std::uint32_t n) {
  tavelo::image::RgbaImage img{n, n, std::vector<std::uint8_t>(std::size_t{n} * n * 4, 255)};
  struct Rgb {
    std::uint8_t r, g, b;
  };
  // The first matching test wins, so the order shapes the picture. The disc is tested before the
  // larger circle, which leaves that one as a ring: at (320, 170) the distance is 170, past 150
  // but under 200, so the pixel is red.
  auto colour_at = [](double x, double y) -> Rgb {
    if ((x >= 40 && x < 960 && y >= 40 && y < 70) || (x >= 40 && x < 960 && y >= 930 && y < 960) ||
        (x >= 40 && x < 70 && y >= 40 && y < 960) || (x >= 930 && x < 960 && y >= 40 && y < 960))
      return {25, 40, 110};
    const double d = std::hypot(x - 320, y - 340);
    if (d < 150) return {40, 90, 200};
    if (d < 200) return {200, 30, 40};
    if (x >= 560 && x < 900 && y >= 420 && y < 560) return {240, 200, 30};
    // Diagonal stripes: x + y = 820 leaves 10 after division by 90 and is green, while 761 leaves
    // 41 and falls through to white.
    if (x >= 120 && x < 880 && y >= 640 && y < 860 && std::fmod(x + y, 90.0) < 30) return {30, 150, 70};
    // A word: five block letters of strokes.
    for (int k = 0; k < 5; ++k) {
      // Letters start 64 px apart and are 44 wide, leaving gaps of 20; the last one ends at x =
      // 860.
      const double x0 = 560 + 64 * k;
      if ((x >= x0 && x < x0 + 14 && y >= 220 && y < 330) || (x >= x0 && x < x0 + 44 && y >= 220 && y < 234) ||
          (x >= x0 && x < x0 + 44 && y >= 316 && y < 330))
        return {10, 10, 10};
    }
    return {255, 255, 255};
  };
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      // Sampling at pixel centres keeps samples off the whole-number edges, so a bar from 40 to 70
      // covers exactly 30 pixels.
      const Rgb c = colour_at(x + 0.5, y + 0.5);
      std::uint8_t* p = &img.rgba[(std::size_t{y} * n + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  return img;
}

// Bands of wavy hatching, 400 points a ring, of one thread, half of them sewn, and 200
// travels criss-crossing them: an engraving's case.
void BM_Exposed(benchmark::State& state) {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  tavelo::lettering::FontCache fonts;
  std::vector<ad::Made> made;
  const std::size_t bands = static_cast<std::size_t>(state.range(0));
  for (std::size_t b = 0; b < bands; ++b) {
    const double y0 = static_cast<double>(b) * 4.0;
    std::vector<design::Node> ring;
    // One edge runs forward and the other back, so the ring doesn't cross itself. Both carry the
    // same wave, which keeps a band 2.5 high and the gap to the next 1.5.
    for (int i = 0; i <= 200; ++i) ring.push_back(design::Node::corner({i * 0.5, y0 + 0.8 * std::sin(i * 0.3)}));
    for (int i = 200; i >= 0; --i) ring.push_back(design::Node::corner({i * 0.5, y0 + 2.5 + 0.8 * std::sin(i * 0.3)}));
    d.add(design::Area{{ring}}, design::params::Style::Tatami, ThreadIndex{0});
    design::EmbObject o = d.objects.back().clone();
    auto g = tavelo::stitch::generate(o, fonts);
    o.cached_blocks = std::make_shared<const std::vector<tavelo::Block>>(std::move(g.blocks));
    o.cached_outlines = std::make_shared<const tavelo::geom::Rings>(std::move(g.outlines));
    made.push_back({std::move(o), {}, std::nullopt, ad::Layer::Fill});
  }
  const ad::sewing::Facts facts = ad::sewing::object_facts(made, 3.0);
  const ad::sewing::Predicates preds(made, facts);
  std::vector<bool> placed(bands);
  for (std::size_t b = 0; b < bands; b += 2) placed[b] = true;
  const double height = static_cast<double>(bands) * 4.0;
  double sum = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      // Ends come from remainders, so each pass asks about the same travels. With ten bands, i = 3
      // goes from (11, 33) to (79, 14).
      const tavelo::geom::Pt a{std::fmod(i * 37.0, 100.0), std::fmod(i * 11.0, height)};
      const tavelo::geom::Pt b{std::fmod(i * 53.0 + 20.0, 100.0), std::fmod(i * 29.0 + 7.0, height)};
      sum += preds.exposed(a, b, placed, ThreadIndex{0}, static_cast<std::size_t>(i) % bands);
    }
  }
  benchmark::DoNotOptimize(sum);
  // The sum grows over all passes; dividing by their number gives the length for one set of
  // travels, whatever iteration count the library picks.
  state.counters["shown_mm"] = sum / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Exposed)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// An engraving's case: N thin wavy strokes as fills over 100 x 180 mm inside four wide
// elliptic rings of a few thousand points, all of one thread, half of them sewn, and 400
// travels of every length and direction across them.
void BM_ExposedEngraving(benchmark::State& state) {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  d.hoop = {"Big", 600.0, 600.0, design::HoopShape::Rect};
  tavelo::lettering::FontCache fonts;
  std::vector<ad::Made> made;
  // Stitches a clone of the object just added and appends it to `made`, so indexes follow the
  // order of calls: rings first, then strokes.
  const auto take = [&](design::Shape shape) {
    d.add(std::move(shape), design::params::Style::Tatami, ThreadIndex{0});
    design::EmbObject o = d.objects.back().clone();
    auto g = tavelo::stitch::generate(o, fonts);
    o.cached_blocks = std::make_shared<const std::vector<tavelo::Block>>(std::move(g.blocks));
    o.cached_outlines = std::make_shared<const tavelo::geom::Rings>(std::move(g.outlines));
    made.push_back({std::move(o), {}, std::nullopt, ad::Layer::Fill});
  };
  std::uint32_t seed = 53;
  // A fixed seed and wrapping 32-bit arithmetic repeat the same scene on every run. The top 24
  // bits give a value from 0 up to but not including 1; the first is about 0.2566. Adding,
  // dropping or reordering a call changes everything drawn after it.
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  };
  // With `reverse` the angle counts down from a full turn, so an inner contour runs opposite to
  // its outer one. The start point isn't repeated at the end.
  const auto ring = [](double rx, double ry, int count, bool reverse) {
    std::vector<design::Node> out;
    for (int i = 0; i < count; ++i) {
      const double a = 6.283185307179586 * (reverse ? count - i : i) / count;
      const double r = 1.0 + 0.01 * std::sin(41.0 * a);
      out.push_back(design::Node::corner({50 + rx * r * std::cos(a), 90 + ry * r * std::sin(a)}));
    }
    return out;
  };
  for (int k = 0; k < 4; ++k) take(design::Area{{ring(30 + 4 * k, 50 + 7 * k, 2000, false), ring(29.7 + 4 * k, 49.7 + 7 * k, 2000, true)}});
  const auto strokes = static_cast<int>(state.range(0));
  for (int k = 0; k < strokes; ++k) {
    const double x0 = 5 + 90 * next(), y0 = 5 + 170 * next(), len = 12 + 40 * next(), angle = 3.14159 * next();
    const double ca = std::cos(angle), sa = std::sin(angle), amp = 0.3 + 0.5 * next(), phase = 6.28 * next();
    std::vector<design::Node> top, bottom;
    for (int i = 0; i <= 60; ++i) {
      const double t = len * i / 60.0, v = amp * std::sin(t / 3.5 + phase);
      // `t` runs along the stroke and `v` sideways, turned by the angle. The second edge lies 0.3
      // further over and is inserted at the front, so appending it closes the outline without a
      // crossing.
      top.push_back(design::Node::corner({x0 + ca * t - sa * v, y0 + sa * t + ca * v}));
      bottom.insert(bottom.begin(), design::Node::corner({x0 + ca * t - sa * (v + 0.3), y0 + sa * t + ca * (v + 0.3)}));
    }
    top.insert(top.end(), bottom.begin(), bottom.end());
    take(design::Area{{top}});
  }
  const ad::sewing::Facts facts = ad::sewing::object_facts(made, 3.0);
  const ad::sewing::Predicates preds(made, facts);
  std::vector<bool> placed(made.size());
  for (std::size_t b = 0; b < made.size(); b += 2) placed[b] = true;
  std::vector<std::pair<tavelo::geom::Pt, tavelo::geom::Pt>> travels;
  for (int i = 0; i < 400; ++i) {
    const tavelo::geom::Pt a{100 * next(), 180 * next()};
    // Odd travels stay under 5 long, even ones reach up to 60. Strokes draw from the same sequence
    // first, so the two stroke counts get different travels.
    const double len = i % 2 ? 5 * next() : 60 * next(), angle = 6.283 * next();
    travels.push_back({a, {a.x + len * std::cos(angle), a.y + len * std::sin(angle)}});
  }
  double sum = 0.0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < travels.size(); ++i) {
      // With 300 strokes there are 304 objects and the index wraps after 304 travels; with 1200
      // only the first 400 objects are asked about.
      sum += preds.exposed(travels[i].first, travels[i].second, placed, ThreadIndex{0}, i % made.size());
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["shown_mm"] = sum / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExposedEngraving)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);

// Draws the artwork once, untimed; the default design is made anew inside the timed pass. A failed
// digitizing reports zero objects.
void BM_DigitizeLogo(benchmark::State& state) {
  const auto art = logo(1000);
  ad::Progress go = [](float) { return true; };
  std::size_t objects = 0;
  for (auto _ : state) {
    auto r = ad::digitize(art, ad::AutoOpts{}, nullptr, design::Design::make_default(), go);
    objects = r ? r->result.objects : 0;
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_DigitizeLogo)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
