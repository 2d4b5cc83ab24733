// Frame time of the 200-row form of gui_bench rebuilt from the form library's real rows
// in one form scope: a row around a clickable rect, a text row, a choice row and a value
// row in turn, at 1440 by 920 points, on the headless host and in the real window under
// the X server of scripts/with-xvfb.sh. Compare with gui_bench's BM_FormHeadless and
// BM_FormWindow, the same form drawn with the toolkit layer alone.
//   scripts/with-xvfb.sh build/bench/forms_bench
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "form_yardstick.hpp"
#include "window_bench.hpp"

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/gui/number.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/expr.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

namespace {

using bench_form::Form;
using bench_form::form;
using bench_window::add_font;
using bench_window::bevelled;

using namespace zorl::gui;
using zorl::theme::Tokens;
namespace layout = zorl::ui::layout;

using bench_form::rows;

void BM_FormRowsHeadless(benchmark::State& state) {
  bench_window::model_headless(state, Form(), form);
  state.SetLabel("200 rows, 1440 x 920");
}
BENCHMARK(BM_FormRowsHeadless)->Unit(benchmark::kMillisecond);

// 200 rows of number fields in one form scope, headless: the toolkit's drag value alone
// (0), then the framework's fields over it with the numeric edit (1): floats with a
// suffix, bytes, 64-bit integers and length fields in millimetres and inches through the
// installed language. The difference is what the fields add per frame.
void BM_NumberFieldsHeadless(benchmark::State& state) {
  zorl::theme::set_panel_tokens(bevelled());
  FrameDriver driver(HeadlessOptions{{1440, 920}, 1.0f});
  driver.ctx().set_recording(false);
  add_font(driver.ctx());
  zorl::ui::fields::install_expressions(driver.ctx(), std::make_shared<const zorl::ui::expr::Language>());
  HeadlessHost& host = driver.host();
  struct App final : FrameApp {
    bool fields = false;
    Form f;
    std::vector<double> numbers = std::vector<double>(rows, 10.123456);
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(rows, 7);
    std::vector<std::int64_t> counts = std::vector<std::int64_t>(rows, 12345);
    void ui(Region& root) override {
      zorl::ui::registry::clear_handles();
      namespace fl = zorl::ui::fields;
      auto panel = root.child_at({root.max_rect().min, {root.max_rect().min.x + 520, root.max_rect().max.y}},
                                 Layout::down());
      layout::scope_inner(*panel, [&](Region& scope) {
        fl::NumberFormat mm;
        mm.suffix = " mm";
        mm.max_decimals = 2;
        mm.speed = 0.05;
        for (int i = 0; i < rows; ++i) {
          const auto k = static_cast<std::size_t>(i);
          layout::row(scope, f.labels[k], [&](Region& c) {
            if (!fields) {
              DragValue d;
              d.speed = 0.05;
              d.max_decimals = 2;
              d.suffix = " mm";
              return drag_value(c, numbers[k], d);
            }
            switch (i % 5) {
              case 0: return fl::bounded_number_field<double>(c, numbers[k], {0, 100}, mm, true);
              case 1: return fl::bounded_number_field<std::uint8_t>(c, bytes[k], {0, 255}, {}, true);
              case 2: return fl::bounded_number_field<std::int64_t>(c, counts[k], {0, 1000000}, {}, true);
              case 3: return fl::bounded_length_field(c, numbers[k], "mm", 2, {0, 400}, 0.1);
              default: return fl::bounded_length_field(c, numbers[k], "in", 3, {0, 400}, 0.1);
            }
          });
        }
      });
    }
  } app;
  app.fields = state.range(0) == 1;
  for (int i = 0; i < 3; ++i) host.run_frame(app);
  RawInput moving;
  for (auto _ : state) {
    moving.events = {event::PointerMoved{{300.0f + static_cast<float>(state.iterations() % 100), 400}}};
    benchmark::DoNotOptimize(host.run_frame(app, moving));
  }
  zorl::theme::set_panel_tokens(std::nullopt);
  state.SetLabel(app.fields ? "200 fields" : "200 drag values");
}
BENCHMARK(BM_NumberFieldsHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FormRowsWindow(benchmark::State& state) {
  bench_window::model_in_window(state, "forms_bench", Form(), form);
  state.SetLabel("200 rows, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_FormRowsWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
