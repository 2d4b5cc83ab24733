// The artwork analysis on a drawn logo (flat colours with anti-aliased edges, a gradient
// and small text-like strokes): whole, and its front (working resolution, noise check,
// colour sample and palette, pixel labels and blend fringes) stage by stage.
//   build/bench/analysis_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "autodigitize/analyze/analyze.hpp"
#include "autodigitize/analyze/labels.hpp"
#include "autodigitize/analyze/noise.hpp"
#include "autodigitize/analyze/palette.hpp"
#include "autodigitize/analyze/parts.hpp"
#include "autodigitize/analyze/pass.hpp"
#include "autodigitize/patch/patch.hpp"

namespace {

using tavelo::image::RgbaImage;

void blend(std::uint8_t* p, const std::uint8_t (&c)[3], double coverage) {
  coverage = std::clamp(coverage, 0.0, 1.0);
  for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::lround(p[k] * (1.0 - coverage) + c[k] * coverage));
}

RgbaImage draw_logo(std::uint32_t side) {
  RgbaImage img{side, side, std::vector<std::uint8_t>(std::size_t{side} * side * 4, 255)};
  const double s = side / 1000.0;
  const std::uint8_t red[3] = {200, 30, 40}, navy[3] = {20, 40, 120}, gold[3] = {230, 180, 20}, ink[3] = {10, 10, 10};
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      std::uint8_t* p = &img.rgba[(std::size_t{y} * side + x) * 4];
      const double fx = x + 0.5, fy = y + 0.5;
      // A disc and a ring, anti-aliased over one pixel.
      const double r = std::hypot(fx - 500 * s, fy - 420 * s);
      blend(p, navy, 350 * s - r + 0.5);
      blend(p, gold, std::min(r - 250 * s, 290 * s - r) + 0.5);
      blend(p, red, 200 * s - r + 0.5);
      // A gradient band.
      if (fy > 800 * s && fy < 900 * s && fx > 100 * s && fx < 900 * s) {
        const double t = (fx - 100 * s) / (800 * s);
        const std::uint8_t g[3] = {static_cast<std::uint8_t>(20 + 200 * t), 90, static_cast<std::uint8_t>(220 - 180 * t)};
        blend(p, g, 1.0);
      }
      // Text-like strokes: short bars 3 px wide in rows.
      const double row = std::fmod(fy - 930 * s, 30.0 * s);
      if (fy > 930 * s && fy < 990 * s && fx > 150 * s && fx < 850 * s) {
        const double col = std::fmod(fx, 14.0 * s);
        const double d = std::min(std::fabs(col - 7.0 * s), std::fabs(row - 12.0 * s) * 0.8);
        blend(p, ink, 1.5 * s - d + 0.5);
      }
    }
  }
  return img;
}

void run(benchmark::State& state, std::uint32_t side, double width_mm) {
  const RgbaImage logo = draw_logo(side);
  tavelo::autodigitize::AutoOpts opts;
  opts.width_mm = width_mm;
  tavelo::autodigitize::Progress go = [](float) { return true; };
  std::size_t pixels = 0;
  for (auto _ : state) {
    auto a = tavelo::autodigitize::analyze_at(logo, opts, nullptr, go);
    pixels = a->labels.size();
    benchmark::DoNotOptimize(a);
  }
  state.counters["working_px"] = static_cast<double>(pixels);
}

// The whole analysis. The default 90 mm: 1000 pixels are 11.1 px/mm, used as they are.
void BM_Analysis1000(benchmark::State& state) { run(state, 1000, 90.0); }
// 170 mm and 250 mm at nearly the 12 px/mm cap keep all 2000 and 3000 pixels across.
void BM_Analysis2000(benchmark::State& state) { run(state, 2000, 170.0); }
void BM_Analysis3000(benchmark::State& state) { run(state, 3000, 250.0); }

// The parts alone (the analysis' last stage) on the finished labels of the logo drawn
// side x side pixels at the widths above: their cost should grow with the pixels, no faster.
void BM_Parts(benchmark::State& state) {
  using namespace tavelo::autodigitize;
  const auto side = static_cast<std::uint32_t>(state.range(0));
  const RgbaImage logo = draw_logo(side);
  AutoOpts opts;
  opts.width_mm = side <= 1000 ? 90.0 : side <= 2000 ? 170.0 : 250.0;
  Progress go = [](float) { return true; };
  const auto a = analyze_at(logo, opts, nullptr, go);
  const PartInputs in{1.0 / a->mm_per_px, a->mm_per_px, a->origin, false, nullptr};
  std::size_t parts = 0;
  for (auto _ : state) {
    auto regions = find_parts(a->labels, opts, in, go);
    parts = regions->size();
    benchmark::DoNotOptimize(regions);
  }
  state.counters["parts"] = static_cast<double>(parts);
}

// The stages of the front one by one on the 1000-pixel logo.
void BM_Stages1000(benchmark::State& state) {
  using namespace tavelo::autodigitize;
  const RgbaImage logo = draw_logo(1000);
  const AutoOpts opts;
  Progress go = [](float) { return true; };
  auto wk = start_pass(logo, opts, go);
  const auto found = find_colours(*wk, opts);
  const PixelLabels labels = label_pixels(*wk, found->swatches);
  const tavelo::raster::Components comps = tavelo::raster::components(labels.labels, false);
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(start_pass(logo, opts, go)); break;
      case 1: benchmark::DoNotOptimize(noise_level(*wk)); break;
      case 2: benchmark::DoNotOptimize(find_colours(*wk, opts)); break;
      case 3: benchmark::DoNotOptimize(label_pixels(*wk, found->swatches)); break;
      case 4: benchmark::DoNotOptimize(tavelo::raster::components(labels.labels, false)); break;
      default: {
        auto copy = labels.labels;
        dissolve_blends(copy, comps, labels.colours, found->swatches);
        benchmark::DoNotOptimize(copy);
      }
    }
  }
}

// The patch verdict alone on the labels of a round badge side x side cells: a band 6 % of
// the side wide round a body carrying a bar, on unlabelled ground. Its cost should grow with
// the cells, no faster.
void BM_PatchVerdict(benchmark::State& state) {
  const auto side = static_cast<std::size_t>(state.range(0));
  tavelo::raster::LabelGrid labels(side, side, tavelo::raster::kNoLabel);
  const double s = static_cast<double>(side);
  const double c = s / 2.0, outer = 0.47 * s, inner = 0.41 * s;
  for (std::size_t y = 0; y < side; ++y)
    for (std::size_t x = 0; x < side; ++x) {
      const double fx = static_cast<double>(x) + 0.5, fy = static_cast<double>(y) + 0.5;
      const double r = std::hypot(fx - c, fy - c);
      if (r >= outer) continue;
      const bool bar = std::fabs(fy - c) < 0.06 * s && std::fabs(fx - c) < 0.3 * s;
      labels.set(x, y, static_cast<std::uint16_t>(r >= inner ? 0 : bar ? 2 : 1));
    }
  for (auto _ : state) benchmark::DoNotOptimize(tavelo::autodigitize::patch::patch_like(labels));
  state.counters["cells"] = static_cast<double>(labels.size());
}

BENCHMARK(BM_PatchVerdict)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stages1000)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis3000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Parts)->Arg(1000)->Arg(2000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
