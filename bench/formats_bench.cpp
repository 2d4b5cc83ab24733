// Writing and reading a design of 1,000,000 stitches in every machine format.
#include <benchmark/benchmark.h>

#include <random>

#include "formats/formats.hpp"

namespace {

using tavelo::formats::Format;
using tavelo::formats::Pattern;
using tavelo::stitch::plan::Cmd;

const Pattern& million() {
  static const Pattern p = [] {
    Pattern out;
    std::mt19937 rng(1);
    std::int32_t x = 0, y = 0;
    out.colours.push_back({{200, 30, 40}, "Red"});
    for (std::size_t i = 0; i < 1'000'000; ++i) {
      const unsigned r = rng() % 1000;
      if (r < 10 && out.colours.size() < 200) {
        out.stitches.push_back({x, y, Cmd::Trim});
        out.stitches.push_back({x, y, Cmd::ColorChange});
        out.colours.push_back({{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                                static_cast<std::uint8_t>(rng())},
                               "Thread"});
        continue;
      }
      x = std::clamp(x + static_cast<std::int32_t>(rng() % 81) - 40, -1500, 1500);
      y = std::clamp(y + static_cast<std::int32_t>(rng() % 81) - 40, -1500, 1500);
      out.stitches.push_back({x, y, r < 30 ? Cmd::Jump : Cmd::Stitch});
    }
    out.stitches.push_back({x, y, Cmd::End});
    return out;
  }();
  return p;
}

void write_format(benchmark::State& state, Format format) {
  const Pattern& p = million();
  tavelo::formats::WriteOptions options;
  options.clock = [] { return std::chrono::system_clock::time_point{}; };
  for (auto _ : state) {
    auto bytes = tavelo::formats::write(format, p, "bench", options);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * p.stitches.size()));
}

void read_format(benchmark::State& state, Format format) {
  const Pattern& p = million();
  tavelo::formats::WriteOptions options;
  options.clock = [] { return std::chrono::system_clock::time_point{}; };
  const auto bytes = tavelo::formats::write(format, p, "bench", options);
  if (!bytes) {
    state.SkipWithError(bytes.error().message.c_str());
    return;
  }
  for (auto _ : state) {
    auto back = tavelo::formats::read(format, *bytes);
    benchmark::DoNotOptimize(back);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * p.stitches.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes->size()));
}

#define FORMAT_BENCH(NAME)                                                                   \
  BENCHMARK_CAPTURE(write_format, NAME, Format::NAME)->Unit(benchmark::kMillisecond);        \
  BENCHMARK_CAPTURE(read_format, NAME, Format::NAME)->Unit(benchmark::kMillisecond);

FORMAT_BENCH(Dst)
FORMAT_BENCH(Dsb)
FORMAT_BENCH(Exp)
FORMAT_BENCH(Pes)
FORMAT_BENCH(Pec)
FORMAT_BENCH(Jef)

}  // namespace
