// Frame time of Tavelo's sheet shell (header band with the kind's icon, intro line,
// scrolling body, footer with a primary button that Return drives, and the layout record)
// with forms_bench's 200-row form as its body, in the modal window over a dimmed screen at
// 1440 by 920 points, against the framework's sheet of the same rows (sheet_bench's), in
// the same run. Headless, and in the real window under scripts/with-xvfb.sh.
//   scripts/with-xvfb.sh build/bench/sheet_shell_bench
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <benchmark/benchmark.h>

#include "form_yardstick.hpp"
#include "window_bench.hpp"

#include "app/dialogs/sheet.hpp"
#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/footer.hpp"
#include "zorl/ui/panel.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/widgets.hpp"

namespace {

using bench_form::Form;
using bench_form::form_rows;

using namespace zorl::gui;
namespace panel = zorl::ui::panel;
namespace app = tavelo::app;


constexpr std::string_view intro_line = "Where the machine file goes and what goes with it.";

// The application's state the shell reads, on a window of its own that records nothing.
struct ShellModel {
  Form form;
  std::string intro;  // none: the same rows and nothing more than the framework's sheet
  std::shared_ptr<app::FakeHost> host = std::make_shared<app::FakeHost>();
  std::shared_ptr<app::App> state;
  explicit ShellModel(std::string line = {})
      : intro(std::move(line)), state(std::make_shared<app::App>(app::App::with_library(*host, {}))) {
    state->sheet = app::SheetKind::Export;
  }
};

// The same rows in the application's shell, in the same window.
void application_sheet(Region& root, ShellModel& m) {
  zorl::ui::registry::clear_handles();
  const panel::Window window = panel::Window::make(WidgetId::named("bench_sheet"), "", "").cards(2);
  benchmark::DoNotOptimize(window.show_custom(root.ctx(), [&](Region& ui) {
    return app::dialogs::sheet_shell(
        ui, *m.state, "Export design", m.intro,
        [&](Region& body) { form_rows(body, m.form); },
        [&](Region& footer) {
          (void)app::dialogs::primary(footer, *m.state, true, "Export");
          (void)zorl::ui::widgets::secondary_button(footer, "Cancel");
        });
  }));
}

void BM_FrameworkSheetHeadless(benchmark::State& state) {
  bench_window::model_headless(state, Form(), bench_form::sheet, bench_window::sweep_right(500.0f, 400.0f));
  state.SetLabel("the framework's sheet of 200 rows, 1440 x 920");
}
BENCHMARK(BM_FrameworkSheetHeadless)->Unit(benchmark::kMillisecond);

void BM_ShellHeadless(benchmark::State& state) {
  bench_window::model_headless(state, ShellModel(), application_sheet, bench_window::sweep_right(500.0f, 400.0f));
  state.SetLabel("the application's shell of 200 rows, 1440 x 920");
}
BENCHMARK(BM_ShellHeadless)->Unit(benchmark::kMillisecond);

void BM_ShellWithIntroHeadless(benchmark::State& state) {
  bench_window::model_headless(state, ShellModel(std::string(intro_line)), application_sheet,
                               bench_window::sweep_right(500.0f, 400.0f));
  state.SetLabel("the application's shell of 200 rows and an intro line, 1440 x 920");
}
BENCHMARK(BM_ShellWithIntroHeadless)->Unit(benchmark::kMillisecond);

void BM_FrameworkSheetWindow(benchmark::State& state) {
  bench_window::model_in_window(state, "sheet_shell_bench", Form(), bench_form::sheet);
  state.SetLabel("the framework's sheet of 200 rows, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_FrameworkSheetWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ShellWindow(benchmark::State& state) {
  bench_window::model_in_window(state, "sheet_shell_bench", ShellModel(), application_sheet);
  state.SetLabel("the application's shell of 200 rows, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_ShellWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ShellWithIntroWindow(benchmark::State& state) {
  bench_window::model_in_window(state, "sheet_shell_bench", ShellModel(std::string(intro_line)), application_sheet);
  state.SetLabel("the application's shell of 200 rows and an intro line, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_ShellWithIntroWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
