// The command table: building its 195 rows, and one frame's menus and palette rows over
// it, which the window rebuilds every frame without caching: the menu layout made for the
// state and resolved with the key map, then the palette's listing of the rows. Aim: 0.3 ms
// for the frame's work together.
//   build/bench/commands_bench
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/state/core/app.hpp"
#include "app/state/commands/command_table.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/commands/menu_layout.hpp"
#include "zorl/commands/menu.hpp"

namespace {

using namespace tavelo::app;
namespace menu = zorl::commands::menu;

void BM_BuildTable(benchmark::State& state) {
  for (auto _ : state) {
    auto table = commands::build();
    benchmark::DoNotOptimize(table.specs().data());
  }
}
BENCHMARK(BM_BuildTable)->Unit(benchmark::kMicrosecond);

// A front design of 40 squares with three selected, so the checks and marks have work.
struct Frame {
  FakeHost host;
  App app = App::with_library(host, tavelo::production::Library{});

  Frame() {
    using tavelo::design::Node;
    for (int i = 0; i < 40; ++i) {
      const double x = 12.0 * i;
      tavelo::design::Area area;
      area.rings.push_back(
          {Node::corner({x, 0}), Node::corner({x + 10, 0}), Node::corner({x + 10, 10}), Node::corner({x, 10})});
      const auto id = app.front.design.add(std::move(area), tavelo::design::params::Style::Tatami, tavelo::ThreadIndex{0});
      if (i < 3) app.front.selection.push_back(id);
    }
    commands::attach(app);
  }
};

void BM_FrameMenusAndPaletteRows(benchmark::State& state) {
  Frame f;
  const auto& table = commands::registry();
  std::size_t items = 0;
  for (auto _ : state) {
    const menu::MenuBar bar = table.menus(f.app, f.app.keymap, commands::layout(f.app), false, false);
    const auto rows = table.rows(f.app, f.app.keymap);
    items = bar.items().size() + rows.size();
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_FrameMenusAndPaletteRows)->Unit(benchmark::kMicrosecond);

void BM_FrameMenusOnly(benchmark::State& state) {
  Frame f;
  const auto& table = commands::registry();
  for (auto _ : state) {
    const menu::MenuBar bar = table.menus(f.app, f.app.keymap, commands::layout(f.app), false, false);
    benchmark::DoNotOptimize(bar.menus.data());
  }
}
BENCHMARK(BM_FrameMenusOnly)->Unit(benchmark::kMicrosecond);

void BM_PaletteRowsOnly(benchmark::State& state) {
  Frame f;
  const auto& table = commands::registry();
  for (auto _ : state) {
    const auto rows = table.rows(f.app, f.app.keymap);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_PaletteRowsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
