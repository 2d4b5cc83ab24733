// The whole artwork analysis, entry to notes, on a synthetic 1000 x 1000 logo at the
// default options (90 mm, so the working grid is the artwork itself): a white ground, a
// frame, a red ring round a blue disc, black text-like strokes, a thin outline, a blue to
// cyan gradient band and anti-aliased edges. The window's live preview runs this.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "autodigitize/analyze/analyze.hpp"

namespace ad = tavelo::autodigitize;

namespace {

struct Rgbf {
  double r, g, b;
};

tavelo::image::RgbaImage logo(std::uint32_t n) {
  tavelo::image::RgbaImage img{n, n, std::vector<std::uint8_t>(std::size_t{n} * n * 4, 255)};
  const double s = n / 1000.0;
  auto colour_at = [&](double x, double y) -> Rgbf {
    x /= s;
    y /= s;
    const Rgbf white{255, 255, 255}, navy{25, 40, 110}, red{200, 30, 40}, blue{40, 90, 200}, black{10, 10, 10};
    if ((x >= 40 && x < 960 && y >= 40 && y < 70) || (x >= 40 && x < 960 && y >= 930 && y < 960) ||
        (x >= 40 && x < 70 && y >= 40 && y < 960) || (x >= 930 && x < 960 && y >= 40 && y < 960))
      return navy;
    const double d = std::hypot(x - 320, y - 340);
    if (d < 150) return blue;
    if (d < 200) return red;
    if (std::fabs(d - 215) < 1.5) return black;  // a thin outline
    for (int k = 0; k < 7; ++k) {                // letters: stems and bars
      const double x0 = 560 + 52 * k;
      if ((x >= x0 && x < x0 + 12 && y >= 220 && y < 330) || (x >= x0 && x < x0 + 36 && y >= 270 && y < 282))
        return black;
    }
    if (x >= 560 && x < 900 && y >= 420 && y < 560) {  // a gradient band
      const double f = (x - 560) / 340.0;
      return {40 + 20 * f, 90 + 130 * f, 200 + 30 * f};
    }
    if (x >= 120 && x < 880 && y >= 640 && y < 860 && std::fmod(x + y, 90.0) < 30) return red;  // stripes
    return white;
  };
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      Rgbf sum{0, 0, 0};  // 2 x 2 samples per pixel for anti-aliased edges
      for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) {
          const Rgbf c = colour_at(x + 0.25 + 0.5 * sx, y + 0.25 + 0.5 * sy);
          sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4};
        }
      std::uint8_t* p = &img.rgba[(std::size_t{y} * n + x) * 4];
      p[0] = static_cast<std::uint8_t>(std::lround(sum.r));
      p[1] = static_cast<std::uint8_t>(std::lround(sum.g));
      p[2] = static_cast<std::uint8_t>(std::lround(sum.b));
    }
  return img;
}

void BM_AnalyzeLogo(benchmark::State& state) {
  const tavelo::image::RgbaImage art = logo(static_cast<std::uint32_t>(state.range(0)));
  const ad::AutoOpts opts;
  std::size_t regions = 0, colours = 0;
  // Where the time goes: up to the pixel labels (report 0.2), then to the patch verdict
  // (0.3), then the parts, ramps and notes (to 0.4).
  using clock = std::chrono::steady_clock;
  double to_labels = 0, to_verdict = 0, to_end = 0;
  for (auto _ : state) {
    const auto start = clock::now();
    clock::time_point labels{}, verdict{};
    ad::Progress go = [&](float f) {
      if (f == 0.2f && labels == clock::time_point{}) labels = clock::now();
      if (f == 0.3f && verdict == clock::time_point{}) verdict = clock::now();
      return true;
    };
    const auto a = ad::analyze(art, opts, nullptr, go);
    const auto end = clock::now();
    to_labels += std::chrono::duration<double, std::milli>(labels - start).count();
    to_verdict += std::chrono::duration<double, std::milli>(verdict - labels).count();
    to_end += std::chrono::duration<double, std::milli>(end - verdict).count();
    regions = a ? a->regions.size() : 0;
    colours = a ? a->swatches.size() : 0;
    benchmark::DoNotOptimize(regions);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["regions"] = static_cast<double>(regions);
  state.counters["colours"] = static_cast<double>(colours);
  state.counters["labels_ms"] = to_labels / runs;
  state.counters["stages_ms"] = to_verdict / runs;
  state.counters["parts_ms"] = to_end / runs;
}
BENCHMARK(BM_AnalyzeLogo)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
