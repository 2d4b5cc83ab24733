// Frame time of forms_bench's 200-row form made of 200 slider rows instead (label drag,
// slider, value field through the numeric edit, reset button), at 1440 by 920 points, on
// the headless host and in the real window under the X server of scripts/with-xvfb.sh.
// Compare with forms_bench's BM_FormRowsHeadless and BM_FormRowsWindow.
//   scripts/with-xvfb.sh build/bench/slider_rows_bench
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "window_bench.hpp"

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/expr.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/slider_row.hpp"

namespace {

using bench_window::add_font;
using bench_window::bevelled;

using namespace zorl::gui;
using zorl::theme::Tokens;
namespace layout = zorl::ui::layout;
namespace sr = zorl::ui::slider_row;

constexpr int rows = 200;

// The rows made once, as a screen keeps them; every other one differs from its default.
struct Rows {
  std::vector<sr::SliderRow> specs;
  std::vector<double> values;
  Rows() {
    for (int i = 0; i < rows; ++i) {
      sr::SliderRow r;
      r.label = "Row " + std::to_string(i + 1) + " spacing";
      r.slider_range = {0, 10};
      r.value_range = {0, 50};
      r.step = 0.05;
      r.decimals = 2;
      r.suffix = " mm";
      r.unit = zorl::ui::expr::Length{};
      r.default_value = 2.5;
      specs.push_back(std::move(r));
      values.push_back(i % 2 == 0 ? 2.5 : 0.05 * i);
    }
  }
};

void install_language(Context& ctx) {
  zorl::ui::fields::install_expressions(ctx, std::make_shared<const zorl::ui::expr::Language>());
}

void form(Region& root, Rows& r) {
  zorl::ui::registry::clear_handles();
  auto panel = root.child_at({root.max_rect().min, {root.max_rect().min.x + 520, root.max_rect().max.y}},
                             Layout::down());
  layout::scope_inner(*panel, [&](Region& scope) {
    for (std::size_t k = 0; k < r.specs.size(); ++k) sr::slider_row(scope, r.values[k], r.specs[k]);
  });
}

void BM_SliderRowsHeadless(benchmark::State& state) {
  auto r = std::make_shared<Rows>();
  bench_window::run_headless(state, [r](Region& root) { form(root, *r); }, bench_window::sweep_right(300.0f, 400.0f),
                             install_language);
  state.SetLabel("200 slider rows, 1440 x 920");
}
BENCHMARK(BM_SliderRowsHeadless)->Unit(benchmark::kMillisecond);

void BM_SliderRowsWindow(benchmark::State& state) {
  bench_window::model_in_window(state, "slider_rows_bench", Rows(), form, install_language);
  state.SetLabel("200 slider rows, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_SliderRowsWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
