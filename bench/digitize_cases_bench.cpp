// The whole digitizer, artwork to finished design, on the benchmark's own cases (the
// drawings of bench/digitize/make_cases.py, the shipped sample logo with and without
// smooth joins, the 1000 x 1000 px logo) and a generated line engraving: a few hundred
// thin strokes over 1000 x 1800 px, at 100 mm in both presets and at 90 mm in the default. Wall and CPU time per case; hold the process to two
// cores with taskset to get the CI machine's figure:
//   taskset -c 0,1 build/bench/digitize_cases_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "autodigitize/digitize/digitize.hpp"
#include "image/image.hpp"
#include "support/engraving.hpp"

namespace ad = tavelo::autodigitize;
namespace design = tavelo::design;
using tavelo::image::RgbaImage;

namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

RgbaImage draw(std::uint32_t w, std::uint32_t h, const std::function<Rgba(double, double)>& at) {
  RgbaImage img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const Rgba c = at(x, y);
      std::uint8_t* p = &img.rgba[(std::size_t{y} * w + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  return img;
}

constexpr Rgba white{250, 250, 248, 255}, navy{24, 36, 110, 255}, red{200, 30, 40, 255}, gold{235, 180, 40, 255},
    green{30, 130, 60, 255};

// The drawings of make_cases.py, pixel for pixel.
RgbaImage small_logo() {
  return draw(400, 200, [](double x, double y) {
    const double d2 = (x - 110) * (x - 110) + (y - 100) * (y - 100);
    if (d2 < 70 * 70) return d2 < 30 * 30 ? gold : navy;
    if (x >= 200 && x < 360 && y >= 70 && y < 130) return red;
    return white;
  });
}

RgbaImage badge() {
  return draw(300, 300, [](double x, double y) {
    const double d = std::hypot(x - 150, y - 150);
    if (d < 140) {
      if (d >= 124) return navy;
      if (x >= 60 && x < 240 && y >= 130 && y < 170) return red;
      return white;
    }
    return Rgba{0, 0, 0, 0};
  });
}

RgbaImage lines() {
  return draw(300, 220, [](double xd, double yd) {
    const auto x = static_cast<int>(xd), y = static_cast<int>(yd);
    const int saw = (x / 40) % 2 ? 40 - x % 40 : x % 40;
    bool on = std::abs(saw - (y - 40)) < 3 && y >= 40 && y < 80;
    on = on || std::fabs(std::hypot(xd - 200, yd - 160) - 50) < 2;
    return on ? green : white;
  });
}

RgbaImage photo() {
  return draw(300, 200, [](double x, double y) {
    return Rgba{static_cast<std::uint8_t>(255 * static_cast<int>(x) / 299),
                static_cast<std::uint8_t>(255 * static_cast<int>(y) / 199),
                static_cast<std::uint8_t>(static_cast<int>(128 + 100 * std::sin(x / 20))), 255};
  });
}

// A red heart a third of the page wide on a wide paper margin.
RgbaImage margin_heart() {
  return draw(600, 400, [](double x, double y) {
    const double u = (x + 0.5 - 300) / 90.0, v = -(y + 0.5 - 190) / 90.0;
    const double k = u * u + v * v - 1;
    return k * k * k - u * u * v * v * v <= 0 ? Rgba{214, 40, 57, 255} : white;
  });
}

// Flat clip-art for the photo preset: a lemon with a lighter shine, its leaf and its stalk.
RgbaImage flat_photo() {
  return draw(360, 240, [](double x, double y) {
    const double px = x + 0.5, py = y + 0.5;
    const auto sq = [](double v) { return v * v; };
    if (sq((px - 130) / 40) + sq((py - 105) / 22) <= 1) return Rgba{255, 240, 150, 255};
    if (sq((px - 170) / 120) + sq((py - 135) / 80) <= 1) return Rgba{250, 215, 40, 255};
    if (sq((px - 280) / 50) + sq((py - 55) / 22) <= 1) return Rgba{60, 150, 50, 255};
    if (px >= 222 && px < 236 && py >= 40 && py < 70) return Rgba{110, 70, 30, 255};
    return white;
  });
}

// A khaki gradient panel in a dark green outline.
RgbaImage khaki_gradient() {
  return draw(400, 280, [](double x, double y) {
    if (!(x >= 40 && x < 360 && y >= 40 && y < 240)) return white;
    if (x < 46 || x >= 354 || y < 46 || y >= 234) return Rgba{20, 50, 25, 255};
    const double f = (x - 46) / 307.0;
    const auto mix = [f](double d, double l) { return static_cast<std::uint8_t>(std::lround(d + (l - d) * f)); };
    return Rgba{mix(110, 220), mix(100, 205), mix(60, 155), 255};
  });
}

// The sewing benchmark's 1000 x 1000 logo: a frame, a ring round a disc, a band, stripes
// and a word.
RgbaImage big_logo() {
  return draw(1000, 1000, [](double x, double y) -> Rgba {
    x += 0.5;
    y += 0.5;
    if ((x >= 40 && x < 960 && y >= 40 && y < 70) || (x >= 40 && x < 960 && y >= 930 && y < 960) ||
        (x >= 40 && x < 70 && y >= 40 && y < 960) || (x >= 930 && x < 960 && y >= 40 && y < 960))
      return {25, 40, 110, 255};
    const double d = std::hypot(x - 320, y - 340);
    if (d < 150) return {40, 90, 200, 255};
    if (d < 200) return {200, 30, 40, 255};
    if (x >= 560 && x < 900 && y >= 420 && y < 560) return {240, 200, 30, 255};
    if (x >= 120 && x < 880 && y >= 640 && y < 860 && std::fmod(x + y, 90.0) < 30) return {30, 150, 70, 255};
    for (int k = 0; k < 5; ++k) {
      const double x0 = 560 + 64 * k;
      if ((x >= x0 && x < x0 + 14 && y >= 220 && y < 330) || (x >= x0 && x < x0 + 44 && y >= 220 && y < 234) ||
          (x >= x0 && x < x0 + 44 && y >= 316 && y < 330))
        return {10, 10, 10, 255};
    }
    return {255, 255, 255, 255};
  });
}


struct Case {
  std::string name;
  std::function<RgbaImage()> art;
  ad::AutoOpts opts;
};

ad::AutoOpts width(double mm, ad::Preset preset = ad::Preset::Logo) {
  ad::AutoOpts o = ad::AutoOpts::for_preset(preset);
  o.width_mm = mm;
  return o;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = [] {
    ad::AutoOpts smooth = width(90.0);
    smooth.smooth_joins = true;
    const auto sample = [] {
      auto img = tavelo::image::read_file(TAVELO_SAMPLE_LOGO);
      return img ? *img : RgbaImage{};
    };
    return std::vector<Case>{
        {"logo", small_logo, width(80.0)},
        {"badge", badge, width(76.0)},
        {"lines", lines, width(60.0)},
        {"photo", photo, width(70.0, ad::Preset::Photo)},
        {"margin_heart", margin_heart, width(95.0)},
        {"flat_photo", flat_photo, width(80.0, ad::Preset::Photo)},
        {"khaki_gradient", khaki_gradient, width(90.0)},
        {"sample_logo", sample, width(90.0)},
        {"sample_logo_smooth_joins", sample, smooth},
        {"logo_1000", big_logo, ad::AutoOpts{}},
        {"engraving_1000x1800", test_support::engraving, width(100.0, ad::Preset::LineArt)},
        // The same engraving under the default preset: line art should cost no more.
        {"engraving_1000x1800_logo", test_support::engraving, width(100.0)},
        // At 90 mm the paper the hatching encloses meets it at corners that once read as the
        // hatching lying under the paper, and the trials then planned for minutes.
        {"engraving_1000x1800_logo_90mm", test_support::engraving, width(90.0)},
    };
  }();
  return all;
}

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Digitize(benchmark::State& state) {
  const Case& c = cases()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(c.name);
  const RgbaImage art = c.art();
  ad::Progress go = [](float) { return true; };
  std::size_t objects = 0;
  double cpu = 0.0;
  for (auto _ : state) {
    const double before = cpu_seconds();
    auto r = ad::digitize(art, c.opts, nullptr, design::Design::make_default(), go);
    cpu += cpu_seconds() - before;
    objects = r ? r->result.objects : 0;
    benchmark::DoNotOptimize(objects);
  }
  state.counters["objects"] = static_cast<double>(objects);
  // Every thread's time, which the CPU column (this thread only) leaves out.
  state.counters["process_cpu_s"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Digitize)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
