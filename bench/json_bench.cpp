// Parsing JSON text: design files arrive as one parse of the whole text, so the cost
// must grow linearly with the text, including objects of very many keys (hostile or
// generated files), which once cost time in the square of their key count.
#include <string>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "zorl/core/json.hpp"

namespace {

namespace json = zorl::core::json;

// One object of `keys` short distinct keys. Past a few ten thousand keys the hash index
// leaves the cache and bytes per second drop, but the growth stays near linear (the
// old parse took 25 s for 160,000 keys).
std::string wide_object(int keys) {
  std::string text = "{";
  for (int i = 0; i < keys; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  return text + "}";
}

// A list of `count` nodes as a design file writes them.
std::string node_list(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    text += (i ? "," : "") + std::string(R"({"p":{"x":)") + std::to_string(i) + R"(.5,"y":-2.25},"kind":"Smooth"})";
  }
  return text + "]";
}

void run(benchmark::State& state, const std::string& text, json::Duplicates rule) {
  for (auto _ : state) {
    auto v = json::parse(text, rule);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
}

void BM_ParseWideObject(benchmark::State& state) {
  run(state, wide_object(static_cast<int>(state.range(0))), json::Duplicates::KeepLast);
}
BENCHMARK(BM_ParseWideObject)->RangeMultiplier(4)->Range(1 << 10, 1 << 18);

void BM_ParseWideObjectStrict(benchmark::State& state) {
  run(state, wide_object(static_cast<int>(state.range(0))), json::Duplicates::Reject);
}
BENCHMARK(BM_ParseWideObjectStrict)->RangeMultiplier(4)->Range(1 << 10, 1 << 18);

void BM_ParseNodes(benchmark::State& state) {
  run(state, node_list(static_cast<int>(state.range(0))), json::Duplicates::KeepLast);
}
BENCHMARK(BM_ParseNodes)->RangeMultiplier(8)->Range(1 << 9, 1 << 18)->Complexity();

void BM_ParseNodesStrict(benchmark::State& state) {
  run(state, node_list(static_cast<int>(state.range(0))), json::Duplicates::Reject);
}
BENCHMARK(BM_ParseNodesStrict)->RangeMultiplier(8)->Range(1 << 9, 1 << 18)->Complexity();

}  // namespace
