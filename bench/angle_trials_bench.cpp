// Fill-angle trials of one 100 × 100 mm region (a square with a notch, so the angles score
// differently), with the process held to 1, 2 or all cores; and one trial alone.
//   build/bench/angle_trials_bench
#include <benchmark/benchmark.h>
#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

#include "autodigitize/build/angle_trials.hpp"
#include "design/params/params.hpp"

namespace {

using namespace tavelo;
using design::Node;

// The outline is a 100 x 100 square with a slot 20 wide (x from -10 to 10) cut 60 deep from the y
// = 50 side down to y = -10.
design::EmbObject region() {
  design::EmbObject fill;
  fill.shape = design::Area{{{Node::corner({-50, -50}), Node::corner({50, -50}), Node::corner({50, 50}),
                              Node::corner({10, 50}), Node::corner({10, -10}), Node::corner({-10, -10}),
                              Node::corner({-10, 50}), Node::corner({-50, 50})}}};
  fill.style = design::params::Style::Tatami;
  // Replaces the whole parameter set, so the spacing has to be set after it.
  fill.params = design::params::Params::for_style(design::params::Style::Tatami);
  fill.params.spacing = 0.4;
  return fill;
}

// Threads inherit the affinity of the thread that starts them.
void hold_to_cores(unsigned cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const unsigned all = std::thread::hardware_concurrency();
  // 0 stands for all cores; otherwise the mask takes the lowest-numbered ones, so 2 gives CPUs 0
  // and 1.
  for (unsigned c = 0; c < (cores == 0 ? all : cores); ++c) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof(set), &set);
}

void BM_SewsBest(benchmark::State& state) {
  const auto cores = static_cast<unsigned>(state.range(0));
  // Must come before the timed loop, so that threads started inside it inherit the mask.
  hold_to_cores(cores);
  const auto design = design::Design::make_default();
  const auto fill = region();
  tavelo::autodigitize::Progress go = [](float) { return true; };
  for (auto _ : state) benchmark::DoNotOptimize(tavelo::autodigitize::sews_best(design, fill, 45.0, 0.5f, go));
  // The mask outlasts this function; without widening it again, benchmarks run later on this
  // thread would stay on the few cores.
  hold_to_cores(0);
  state.SetLabel(cores == 0 ? "all cores (" + std::to_string(std::thread::hardware_concurrency()) + ")"
                            : std::to_string(cores) + " core(s)");
}
// Wall time, because CPU time of the main thread alone would miss work done on other threads.
BENCHMARK(BM_SewsBest)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneTrial(benchmark::State& state) {
  // Built once outside the loop, so only the scoring is timed.
  const auto trial = tavelo::autodigitize::trial_design(design::Design::make_default(), region());
  std::atomic<bool> stop{false};
  for (auto _ : state) benchmark::DoNotOptimize(tavelo::autodigitize::trial_score(trial, 45.0, stop));
}
BENCHMARK(BM_OneTrial)->Unit(benchmark::kMillisecond);

}  // namespace
