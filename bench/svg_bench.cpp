// SVG artwork import: time and peak heap of ordinary drawings, of fills whose region
// resolution is heavy (overlapping squares, crossing combs), and of hostile files it
// refuses (an entity bomb, nesting 100,000 deep, a path past the data cap, crossings past
// their cap). The heap is counted at malloc, so the XML parser's pages count.
//   build/bench/svg_bench
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "design/design.hpp"
#include "formats/svg/import.hpp"

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace {

std::size_t held = 0;
std::size_t peak = 0;

void add(void* p) {
  if (p == nullptr) return;
  held += malloc_usable_size(p);
  if (held > peak) peak = held;
}

}  // namespace

extern "C" void* malloc(std::size_t n) {
  void* p = __libc_malloc(n);
  add(p);
  return p;
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
  void* p = __libc_calloc(n, size);
  add(p);
  return p;
}
extern "C" void* realloc(void* old, std::size_t n) {
  if (old != nullptr) held -= malloc_usable_size(old);
  void* p = __libc_realloc(old, n);
  if (p == nullptr && old != nullptr && n != 0) {
    add(old);  // the old block is still held
    return p;
  }
  add(p);
  return p;
}
extern "C" void free(void* p) {
  if (p == nullptr) return;
  held -= malloc_usable_size(p);
  __libc_free(p);
}

namespace {

using namespace tavelo;

std::string svg(const std::string& body) { return "<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"; }

// Rounded rectangles and stroked circles in a grid: n shapes, two objects each.
std::string grid(int n) {
  std::string body;
  for (int i = 0; i < n; ++i) {
    const int x = (i % 50) * 20, y = (i / 50) * 20;
    body += "<g transform='translate(" + std::to_string(x) + " " + std::to_string(y) + ")'>";
    if (i % 2 == 0) {
      body += "<rect width='15' height='10' rx='2' fill='#c81e28' stroke='#141414' stroke-width='1'/>";
    } else {
      body += "<circle cx='7' cy='7' r='6' style='fill:#1e46aa;stroke:#e6aa1e;stroke-width:5'/>";
    }
    body += "</g>";
  }
  return svg(body);
}

// One non-zero path of small overlapping squares: every square goes through the
// flattening and the region resolution, which leaves a hole between each four.
std::string big_path(std::size_t size) {
  std::string d;
  for (int i = 0; d.size() < size; ++i) {
    const int x = (i % 300) * 3, y = (i / 300) * 3;
    d += "M" + std::to_string(x) + " " + std::to_string(y) + "h4v4h-4z";
  }
  return svg("<path d='" + d + "'/>");
}

std::string bomb() {
  std::string s = "<!DOCTYPE svg [<!ENTITY lol \"lol\">";
  for (int i = 1; i <= 9; ++i) {
    s += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) s += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    s += "\">";
  }
  return s + "]>" + svg("<text>&lol9;</text>");
}

std::string deep() {
  std::string s;
  for (int i = 0; i < 100'000; ++i) s += "<g>";
  for (int i = 0; i < 100'000; ++i) s += "</g>";
  return svg(s);
}

std::string huge_path() {
  std::string d = "M0 0";
  while (d.size() < 8'000'000) d += " L1 1";
  return svg("<path d='" + d + "'/>");
}

void run(benchmark::State& state, const std::string& text, bool should_import) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::size_t added = 0;
  for (auto _ : state) {
    design::Design d = design::Design::make_default();
    const std::size_t before = held;
    peak = held;
    auto r = formats::svg::import(bytes, d, false, 0.0);
    if (r.has_value() != should_import) {
      state.SkipWithError(r ? "imported" : r.error().message.c_str());
      break;
    }
    added = r ? r->added : 0;
    state.counters["peak_MB"] = static_cast<double>(peak - before) / 1e6;
    benchmark::DoNotOptimize(d);
  }
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["objects"] = static_cast<double>(added);
}

void BM_SvgImportGrid(benchmark::State& state) { run(state, grid(static_cast<int>(state.range(0))), true); }
BENCHMARK(BM_SvgImportGrid)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SvgImportOverlappingSquares(benchmark::State& state) {
  run(state, big_path(static_cast<std::size_t>(state.range(0))), true);
}
BENCHMARK(BM_SvgImportOverlappingSquares)->Arg(15'000)->Arg(30'000)->Unit(benchmark::kMillisecond);

void BM_SvgRefuseEntityBomb(benchmark::State& state) { run(state, bomb(), false); }
BENCHMARK(BM_SvgRefuseEntityBomb)->Unit(benchmark::kMicrosecond);

void BM_SvgRefuseDeepNesting(benchmark::State& state) { run(state, deep(), false); }
BENCHMARK(BM_SvgRefuseDeepNesting)->Unit(benchmark::kMillisecond);

void BM_SvgRefuseHugePath(benchmark::State& state) { run(state, huge_path(), false); }
BENCHMARK(BM_SvgRefuseHugePath)->Unit(benchmark::kMillisecond);

}  // namespace
namespace {
// Two combs whose teeth cross: n × n crossings from two rings of 4n points.
std::string combs(int n) {
  std::string a = "M0 0", b = "M0 0";
  for (int i = 0; i < n; ++i) {
    a += " L" + std::to_string(i * 4) + " 0 L" + std::to_string(i * 4) + " " + std::to_string(n * 4) + " L" +
         std::to_string(i * 4 + 2) + " " + std::to_string(n * 4) + " L" + std::to_string(i * 4 + 2) + " 0";
    b += " L0 " + std::to_string(i * 4 + 1) + " L" + std::to_string(n * 4) + " " + std::to_string(i * 4 + 1) + " L" +
         std::to_string(n * 4) + " " + std::to_string(i * 4 + 3) + " L0 " + std::to_string(i * 4 + 3);
  }
  return svg("<path d='" + a + " Z " + b + " Z'/>");
}
void BM_SvgImportCrossingCombs(benchmark::State& state) { run(state, combs(static_cast<int>(state.range(0))), true); }
BENCHMARK(BM_SvgImportCrossingCombs)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
// Past the cap on crossings: 40,000 of them, which the polygon library would take minutes over.
void BM_SvgRefuseCrossingCombs(benchmark::State& state) { run(state, combs(200), false); }
BENCHMARK(BM_SvgRefuseCrossingCombs)->Unit(benchmark::kMillisecond);
}  // namespace
