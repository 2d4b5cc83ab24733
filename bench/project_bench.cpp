// Saving and loading: a recovery copy is written for every changed document every 30 s
// on the window's thread, so writing a large design must stay well under a frame budget.
// Each row runs beside its reference in the same run: loading beside simdjson's parse
// of the same text, saving beside the writer alone. Peak memory is counted by a
// replaced global allocator, so this executable measures nothing else.
//
//   build/bench/project_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "design/design.hpp"
#include "sample_designs.hpp"
#include "design/design_json.hpp"
#include "project/project.hpp"

namespace {

// Bytes held on the heap now and at most since the last reset.
std::size_t held = 0;
std::size_t peak = 0;

void* counted(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  held += malloc_usable_size(p);
  if (held > peak) peak = held;
  return p;
}

void uncounted(void* p) {
  if (p == nullptr) return;
  held -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace {

using namespace tavelo;
using design::Design;
using design::Node;
using design::Style;
using geom::Pt;
namespace json = zorl::core::json;

constexpr std::string_view app_version = "0.0.0";

Design sample(int objects, int nodes) { return bench_designs::closed_paths(objects, nodes); }

const std::string& sample_text(int objects) {
  static std::string small = tavelo::project::to_json(sample(200, 50), app_version).value();
  static std::string large = tavelo::project::to_json(sample(2000, 50), app_version).value();
  return objects == 200 ? small : large;
}

void BM_SaveText(benchmark::State& state) {
  const Design d = sample(static_cast<int>(state.range(0)), 50);
  for (auto _ : state) {
    auto text = tavelo::project::to_json(d, app_version);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 50);
}
BENCHMARK(BM_SaveText)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The reference of a save: the writing alone, without the check that a save adds.
void BM_StreamText(benchmark::State& state) {
  const Design d = sample(static_cast<int>(state.range(0)), 50);
  for (auto _ : state) {
    auto text = json::to_text(d, json::Layout::Pretty, json::NonFinite::Zero);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 50);
}
BENCHMARK(BM_StreamText)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LoadText(benchmark::State& state) {
  const auto& text = sample_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto loaded = tavelo::project::from_json(text);
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadText)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The reference of a load: simdjson's DOM parse of the same text, its parser reused
// as a program that parses many files would.
void BM_SimdjsonParse(benchmark::State& state) {
  const auto& text = sample_text(static_cast<int>(state.range(0)));
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto doc = parser.parse(padded);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SimdjsonParse)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// Peak heap of a load over the file's size, the text itself counted: a design of
// about 250 MB, and a file whose 250 MB lie in an array under a key nobody reads.
void BM_LoadPeakMemory(benchmark::State& state) {
  std::string text;
  if (state.range(0) == 0) {
    text = tavelo::project::to_json(sample(23000, 50), app_version).value();
  } else {
    text = tavelo::project::to_json(sample(2, 50), app_version).value();
    std::string junk = "\n    \"unread\": [";
    junk.reserve(250u << 20);
    while (junk.size() < (250u << 20)) junk += "[1.25,-3e7,{\"k\":\"v\"}],";
    junk += "0],";
    const std::string body = "\"design\": {";
    text.insert(text.find(body) + body.size(), junk);
  }
  for (auto _ : state) {
    const std::size_t before = held;
    peak = held;
    auto loaded = tavelo::project::from_json(text);
    if (!loaded) state.SkipWithError(loaded.error().message.c_str());
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peak_over_file"] = static_cast<double>(peak - before + text.size()) / static_cast<double>(text.size());
  }
}
BENCHMARK(BM_LoadPeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
