// The undo history on a large document: the time and the memory of 200 committed steps
// of a 2,000-object design, undoing and redoing them, and a plain clone for comparison.
// Memory is counted by the global allocator below while a measurement runs: the bytes
// still held at its end ("held_bytes", the heap the 200 steps keep alive).
#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "design/design.hpp"
#include "history/history.hpp"

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> held{0};

void* counted_alloc(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  if (counting.load(std::memory_order_relaxed)) held.fetch_add(static_cast<long long>(malloc_usable_size(p)));
  return p;
}

void counted_free(void* p) noexcept {
  if (!p) return;
  if (counting.load(std::memory_order_relaxed)) held.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}

// Counts the heap that `run` leaves allocated. Memory freed inside it that was taken
// before it started counts against it, so a measurement should free only its own.
template <class F>
long long held_by(F&& run) {
  held = 0;
  counting = true;
  run();
  counting = false;
  return held.load();
}

}  // namespace

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

using namespace tavelo::design;
using tavelo::geom::Pt;
using tavelo::history::History;

constexpr int kObjects = 2000;
constexpr int kSteps = 200;

std::vector<Node> ring(Pt c, double r, int n) {
  std::vector<Node> out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    Node node{{c.x + r * std::cos(a), c.y + r * std::sin(a)}, i % 4 == 0 ? NodeKind::Corner : NodeKind::Smooth, {}, {}};
    if (i % 3 == 0) {
      node.h_in = Pt{-0.4, 0.1};
      node.h_out = Pt{0.4, -0.1};
    }
    out.push_back(node);
  }
  return out;
}

// A document as the digitizer leaves one: fills, satin lines, columns and lettering,
// every object with its stitches cached.
Design big_design() {
  Design d = Design::make_default();
  for (int i = 0; i < kObjects; ++i) {
    const Pt c{(i % 50) * 2.0 - 50, (i / 50) * 2.0 - 40};
    switch (i % 10) {
      case 0: case 1: case 2: case 3:
        d.add(Area{{ring(c, 3, 24), ring(c, 1, 8)}}, Style::Tatami, tavelo::ThreadIndex{static_cast<std::size_t>(i % 5)});
        break;
      case 4: case 5: case 6:
        d.add(Path{ring(c, 2, 16), false}, Style::Satin, tavelo::ThreadIndex{static_cast<std::size_t>(i % 5)});
        break;
      case 7: case 8: {
        Column col{ring(c, 1, 12), ring({c.x + 2, c.y}, 1, 12), {}};
        for (int k = 0; k < 6; ++k) col.rungs.push_back({{c.x, c.y + k}, {c.x + 2, c.y + k}});
        d.add(std::move(col), Style::Satin, tavelo::ThreadIndex{static_cast<std::size_t>(i % 5)});
        break;
      }
      default:
        d.add(Text(Lettering::make("Hello", c, 8)), Style::SatinFill, tavelo::ThreadIndex{static_cast<std::size_t>(i % 5)});
        break;
    }
    tavelo::Block b;
    for (int k = 0; k < 300; ++k) b.points.push_back({c.x + k * 0.01, c.y});
    d.objects.back().cached_blocks = std::make_shared<const std::vector<tavelo::Block>>(std::vector{b});
  }
  return d;
}

// Runs 200 committed steps, each made by `edit(design, step)`, and reports the heap the
// history holds afterwards.
template <class Edit>
void run_steps(benchmark::State& state, Edit edit) {
  const Design start = big_design();
  long long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Design d = start;
    auto h = std::make_unique<History>(d);
    state.ResumeTiming();
    bytes = held_by([&] {
      for (int s = 0; s < kSteps; ++s) {
        edit(d, s);
        h->changed = true;
        h->commit(d);
      }
    });
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
  }
  state.counters["held_bytes"] = static_cast<double>(bytes);
  state.counters["bytes_per_step"] = static_cast<double>(bytes) / kSteps;
}

// 200 steps, each moving one object (a different one each time) and committed.
void BM_History_200Steps_OneObjectEach(benchmark::State& state) {
  run_steps(state, [](Design& d, int s) { d.objects[static_cast<std::size_t>(s * 7 % kObjects)].translate(0.5, 0); });
}
BENCHMARK(BM_History_200Steps_OneObjectEach)->Unit(benchmark::kMillisecond);

// The worst edit: every object moves in every step (select all, nudge), so no object
// can be shared; only the other fields are. 200 such steps.
void BM_History_200Steps_AllObjectsEach(benchmark::State& state) {
  run_steps(state, [](Design& d, int) {
    for (auto& o : d.objects) o.translate(0.5, 0);
  });
}
BENCHMARK(BM_History_200Steps_AllObjectsEach)->Unit(benchmark::kMillisecond)->Iterations(2);

// Undoing all 200 one-object steps, then redoing them.
void BM_History_UndoRedo200(benchmark::State& state) {
  const Design start = big_design();
  Design d = start;
  History h(d);
  for (int s = 0; s < kSteps; ++s) {
    d.objects[static_cast<std::size_t>(s * 7 % kObjects)].translate(0.5, 0);
    h.changed = true;
    h.commit(d);
  }
  for (auto _ : state) {
    for (int s = 0; s < kSteps; ++s) h.undo(d);
    for (int s = 0; s < kSteps; ++s) h.redo(d);
  }
  benchmark::DoNotOptimize(d.objects.size());
}
BENCHMARK(BM_History_UndoRedo200)->Unit(benchmark::kMillisecond);

// What one step would cost as a plain clone of the whole design, for comparison.
void BM_Design_Clone(benchmark::State& state) {
  const Design start = big_design();
  long long bytes = 0;
  for (auto _ : state) {
    std::unique_ptr<Design> copy;
    bytes = held_by([&] { copy = std::make_unique<Design>(start.clone()); });
    benchmark::DoNotOptimize(copy->objects.size());
  }
  state.counters["held_bytes"] = static_cast<double>(bytes);
  state.counters["bytes_200_clones"] = static_cast<double>(bytes) * kSteps;
}
BENCHMARK(BM_Design_Clone)->Unit(benchmark::kMillisecond);

}  // namespace
