// Frame time of a sheet whose scrolling body holds forms_bench's 200-row form (a row
// around a clickable rect, a text row, a choice row and a value row in turn) under its
// header band and above its footer, in the modal window over a dimmed screen, at 1440 by
// 920 points, on the headless host and in the real window under the X server of
// scripts/with-xvfb.sh; and the same form drawn as forms_bench draws it, in the same run,
// as the yardstick.
//   scripts/with-xvfb.sh build/bench/sheet_bench
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "form_yardstick.hpp"
#include "window_bench.hpp"

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/footer.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/panel.hpp"
#include "zorl/ui/registry.hpp"

namespace {

using bench_form::Form;
using bench_form::form;

using namespace zorl::gui;

void BM_FormRowsHeadless(benchmark::State& state) { bench_form::headless(state); }
BENCHMARK(BM_FormRowsHeadless)->Unit(benchmark::kMillisecond);

void BM_SheetHeadless(benchmark::State& state) {
  bench_window::model_headless(state, Form(), bench_form::sheet, bench_window::sweep_right(500.0f, 400.0f));
  state.SetLabel("a sheet of 200 rows, 1440 x 920");
}
BENCHMARK(BM_SheetHeadless)->Unit(benchmark::kMillisecond);

void BM_FormRowsWindow(benchmark::State& state) { bench_form::in_window(state, "sheet_bench"); }
BENCHMARK(BM_FormRowsWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SheetWindow(benchmark::State& state) {
  bench_window::model_in_window(state, "sheet_bench", Form(), bench_form::sheet);
  state.SetLabel("a sheet of 200 rows, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_SheetWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
