// The digitizer on 1, 2 and 4 cores: the generated line engraving (bench/engraving.hpp) at
// 300 mm with the default options, the case where the ordering search and its trial
// sewings take most of the time. Each run holds the process to the first N cores it may
// use (the digitizer spreads its work over the cores it is allowed), so compare the wall
// times of the rows; the stitch count must be the same in every row. On a shared machine
// repeat it and read the CPU column as well:
//   build/bench/digitize_cores_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <sched.h>

#include <cstddef>
#include <ctime>
#include <optional>

#include "autodigitize/digitize/digitize.hpp"
#include "engraving.hpp"
#include "image/image.hpp"
#include "pattern/pattern.hpp"
#include "stitch/stitch.hpp"

namespace ad = tavelo::autodigitize;
namespace design = tavelo::design;

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Holds this thread, and the threads it starts, to the first `count` of the cores it may
// use until the end of the scope; none when fewer are allowed.
class Cores {
 public:
  explicit Cores(std::size_t count) {
    CPU_ZERO(&before_);
    held_ = sched_getaffinity(0, sizeof before_, &before_) == 0 && static_cast<std::size_t>(CPU_COUNT(&before_)) >= count;
    if (!held_) return;
    cpu_set_t some;
    CPU_ZERO(&some);
    std::size_t taken = 0;
    for (std::size_t c = 0; c < CPU_SETSIZE && taken < count; ++c) {
      if (!CPU_ISSET(c, &before_)) continue;
      CPU_SET(c, &some);
      ++taken;
    }
    held_ = sched_setaffinity(0, sizeof some, &some) == 0;
  }
  ~Cores() {
    if (held_) sched_setaffinity(0, sizeof before_, &before_);
  }
  Cores(const Cores&) = delete;
  Cores& operator=(const Cores&) = delete;
  bool held() const { return held_; }

 private:
  cpu_set_t before_;
  bool held_ = false;
};

void BM_DigitizeOnCores(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const Cores cores(count);
  if (!cores.held()) {
    state.SkipWithError("fewer cores are allowed than the row asks for");
    return;
  }
  static const tavelo::image::RgbaImage art = tavelo::bench_art::engraving();
  ad::AutoOpts opts = ad::AutoOpts::for_preset(ad::Preset::Logo);
  opts.width_mm = 300.0;
  ad::Progress go = [](float) { return true; };
  std::optional<ad::Digitized> made;
  double cpu = 0.0;
  for (auto _ : state) {
    const double before = cpu_seconds();
    made = ad::digitize(art, opts, nullptr, design::Design::make_default(), go);
    cpu += cpu_seconds() - before;
    benchmark::DoNotOptimize(made);
  }
  state.counters["stitch_records"] =
      made ? static_cast<double>(tavelo::stitch::plan_design(made->design).stitches.size()) : 0.0;
  // Every thread's time, which the CPU column (this thread only) leaves out.
  state.counters["process_cpu_s"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DigitizeOnCores)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
