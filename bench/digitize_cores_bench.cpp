// The digitizer on 1, 2 and 4 cores: the generated line engraving (tests/support/engraving.hpp) at
// 300 mm with the default options, the case where the ordering search and its trial
// sewings take most of the time. Each row runs in a process of its own, started afresh,
// so that no row finds the routes another row's trials kept, and holds it to the first N
// cores this one may use (the digitizer spreads its work over the cores it is allowed).
// Compare the rows' times; the stitch count must be the same in every row. On a shared
// machine repeat it and read the CPU counter as well:
//   build/bench/digitize_cores_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>

#include "autodigitize/digitize/digitize.hpp"
#include "support/engraving.hpp"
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
// use; false when fewer are allowed.
bool hold_to(std::size_t count) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  if (static_cast<std::size_t>(CPU_COUNT(&allowed)) < count) return false;
  cpu_set_t some;
  CPU_ZERO(&some);
  std::size_t taken = 0;
  for (std::size_t c = 0; c < CPU_SETSIZE && taken < count; ++c) {
    if (!CPU_ISSET(c, &allowed)) continue;
    CPU_SET(c, &some);
    ++taken;
  }
  return sched_setaffinity(0, sizeof some, &some) == 0;
}

struct Outcome {
  bool ran = false;
  double wall_s = 0.0;
  double cpu_s = 0.0;
  std::uint64_t records = 0;
};

// One digitizing of the engraving in a child process on `cores` cores.
Outcome in_child(std::size_t cores) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    close(pipe_ends[0]);
    Outcome out;
    if (hold_to(cores)) {
      const tavelo::image::RgbaImage art = test_support::engraving();
      ad::AutoOpts opts = ad::AutoOpts::for_preset(ad::Preset::Logo);
      opts.width_mm = 300.0;
      ad::Progress go = [](float) { return true; };
      const double cpu_before = cpu_seconds();
      const auto started = std::chrono::steady_clock::now();
      std::optional<ad::Digitized> made = ad::digitize(art, opts, nullptr, design::Design::make_default(), go);
      out.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      out.cpu_s = cpu_seconds() - cpu_before;
      out.ran = made.has_value();
      if (made) out.records = tavelo::stitch::plan_design(made->design).stitches.size();
    }
    const ssize_t written = write(pipe_ends[1], &out, sizeof out);
    _exit(written == static_cast<ssize_t>(sizeof out) ? 0 : 1);
  }
  close(pipe_ends[1]);
  Outcome out;
  const ssize_t got = read(pipe_ends[0], &out, sizeof out);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != static_cast<ssize_t>(sizeof out) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return out;
}

void BM_DigitizeOnCores(benchmark::State& state) {
  const auto cores = static_cast<std::size_t>(state.range(0));
  Outcome last;
  for (auto _ : state) {
    last = in_child(cores);
    if (!last.ran) {
      state.SkipWithError("the row's process could not hold its cores or digitize");
      return;
    }
    state.SetIterationTime(last.wall_s);
  }
  // Every thread's time, which the CPU column (this process, only waiting) leaves out.
  state.counters["process_cpu_s"] = last.cpu_s;
  state.counters["stitch_records"] = static_cast<double>(last.records);
}
BENCHMARK(BM_DigitizeOnCores)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
