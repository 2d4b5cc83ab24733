// The colour picker's HSV model over all 2^24 colours: each converted to hue, saturation
// and value and back must come back as itself, or the picker would nudge a colour the
// person only looked at. Reports the mismatches (the counter must read 0; the first few
// are printed) and the time one sweep takes.
#include <cstdint>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "zorl/ui/color.hpp"

namespace {

using zorl::ui::Rgb;
namespace color = zorl::ui::color;

void BM_HsvRoundTripSweep(benchmark::State& state) {
  std::uint64_t mismatches = 0;
  bool printed = false;
  for (auto _ : state) {
    mismatches = 0;
    for (std::uint32_t v = 0; v < (1u << 24); ++v) {
      const Rgb c{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
      const Rgb back = color::rgb_of(color::hsv_of(c));
      if (back != c) {
        if (!printed && mismatches < 10) {
          std::fprintf(stderr, "%s comes back as %s\n", color::hex_text(c).c_str(), color::hex_text(back).c_str());
        }
        ++mismatches;
      }
    }
    printed = true;
    benchmark::DoNotOptimize(mismatches);
  }
  state.counters["mismatches"] = static_cast<double>(mismatches);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * (std::int64_t{1} << 24));
}
BENCHMARK(BM_HsvRoundTripSweep)->Unit(benchmark::kMillisecond);

}  // namespace
