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
using bench_form::form_rows;
using bench_window::add_font;
using bench_window::bevelled;

using namespace zorl::gui;
using zorl::theme::Tokens;
namespace layout = zorl::ui::layout;
namespace panel = zorl::ui::panel;


// The same rows as a sheet's body: two cards wide (528 points), under the header band,
// above a footer of two buttons.
void sheet(Region& root, Form& f) {
  zorl::ui::registry::clear_handles();
  const panel::Window window = panel::Window::make(WidgetId::named("bench_sheet"), "", "").cards(2);
  benchmark::DoNotOptimize(window.show_custom(root.ctx(), [&](Region& ui) {
    (void)panel::header_band(ui, "save", "Export design", nullptr, true);
    (void)panel::sheet_body(ui, [&](Region& body) { form_rows(body, f); });
    panel::sheet_footer_ui(ui, [&](Region& footer) {
      (void)zorl::ui::actions::primary_button(footer, "Export");
      (void)zorl::ui::actions::button(footer, "Cancel", zorl::ui::actions::ButtonKind::Secondary);
    });
    return panel::WindowResponse{};
  }));
}

void BM_FormRowsHeadless(benchmark::State& state) { bench_form::headless(state); }
BENCHMARK(BM_FormRowsHeadless)->Unit(benchmark::kMillisecond);

void BM_SheetHeadless(benchmark::State& state) {
  bench_window::model_headless(state, Form(), sheet, bench_window::sweep_right(500.0f, 400.0f));
  state.SetLabel("a sheet of 200 rows, 1440 x 920");
}
BENCHMARK(BM_SheetHeadless)->Unit(benchmark::kMillisecond);

void BM_FormRowsWindow(benchmark::State& state) { bench_form::in_window(state, "sheet_bench"); }
BENCHMARK(BM_FormRowsWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SheetWindow(benchmark::State& state) {
  bench_window::model_in_window(state, "sheet_bench", Form(), sheet);
  state.SetLabel("a sheet of 200 rows, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_SheetWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
