// Frame time of a 500-row tree list as the sequence list draws it (a number, a thumbnail
// slot, the stitch count as summary, visibility and lock toggles shown on hover, every
// row draggable), at 1440 by 920 points, on the headless host and in the real window
// under the X server of scripts/with-xvfb.sh. Compare with forms_bench's BM_FormRows
// figures for the 200-row form, run in the same session.
//   build/bench/tree_rows_bench && scripts/with-xvfb.sh build/bench/forms_bench
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "window_bench.hpp"

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/tree.hpp"

namespace {

using bench_window::add_font;
using bench_window::bevelled;

using namespace zorl::gui;
namespace tree = zorl::ui::tree;

constexpr std::size_t rows = 500;

// The list's texts, made once as the application keeps them with its objects.
struct List {
  std::vector<std::string> names, keys, numbers, counts;
  List() {
    for (std::size_t i = 0; i < rows; ++i) {
      names.push_back("Satin column " + std::to_string(i + 1));
      keys.push_back("object " + std::to_string(i + 1));
      numbers.push_back(std::to_string(i + 1));
      counts.push_back(std::to_string(1000 + 7 * i));
    }
  }
};

void list(Region& root, const List& l) {
  zorl::ui::registry::clear_handles();  // the look's per-frame step
  auto panel = root.child_at({root.max_rect().min, {root.max_rect().min.x + 320, root.max_rect().max.y}},
                             Layout::down());
  panel->style_mut().spacing.item_spacing = {0, 0};
  auto column = tree::keep_clear_of_the_scroll_bar(*panel);
  for (std::size_t i = 0; i < rows; ++i) {
    tree::TreeRow row;
    row.drag = i;
    row.thumb = 20.0f;
    row.name = l.names[i];
    row.summary = l.counts[i];
    row.key = l.keys[i];
    row.number = l.numbers[i];
    row.selected = i == 3;
    row.tools_on_hover = true;
    row.visible = i % 7 != 0;
    row.locked = i % 11 == 0;
    benchmark::DoNotOptimize(tree::tree_row(*column, row));
  }
}

void BM_TreeRowsHeadless(benchmark::State& state) {
  bench_window::model_headless(state, List(), list, bench_window::sweep_down(150.0f, 100.0f, 400));
  state.SetLabel("500 rows, 1440 x 920");
}
BENCHMARK(BM_TreeRowsHeadless)->Unit(benchmark::kMillisecond);

void BM_TreeRowsWindow(benchmark::State& state) {
  bench_window::model_in_window(state, "tree_rows_bench", List(), list);
  state.SetLabel("500 rows, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_TreeRowsWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
