// The yardstick of the interface benchmarks: the 200-row form of gui_bench rebuilt from
// the form library's real rows (a row around a clickable rect, a text row, a choice row
// and a value row in turn) in one form scope, 520 points wide as a form in a panel or
// dialog is. forms_bench measures it alone; the other benchmarks draw it in the same run
// as the figure they are compared with.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "window_bench.hpp"

#include "zorl/gui/region.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/footer.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/panel.hpp"
#include "zorl/ui/registry.hpp"

namespace bench_form {

inline constexpr int rows = 200;

// What the form edits, with the labels made once: a screen keeps its texts.
struct Form {
  std::vector<std::string> labels;
  std::vector<std::string> texts;
  std::vector<std::string> values;
  std::vector<std::size_t> chosen;
  std::vector<std::string> options{"Satin column", "Tatami fill", "Running stitch"};
  Form() {
    for (int i = 0; i < rows; ++i) {
      const std::string n = std::to_string(i + 1);
      labels.push_back("Row " + n + " spacing");
      texts.push_back(n + ".50 mm");
      values.push_back(n + " objects, 2 colours");
      chosen.push_back(static_cast<std::size_t>(i) % 3);
    }
  }
};

// The rows, into a form scope already open.
inline void form_rows(zorl::gui::Region& scope, Form& f) {
  using namespace zorl::gui;
  namespace layout = zorl::ui::layout;
  const zorl::theme::Tokens tokens = zorl::theme::Tokens::get();
  for (int i = 0; i < rows; ++i) {
    const auto k = static_cast<std::size_t>(i);
    switch (i % 4) {
      case 0:
        layout::row(scope, f.labels[k], [&](Region& c) {
          const Response b = c.allocate({96, 28}, Sense::clicks());
          c.painter().rect_filled(b.rect, CornerRadii::same(tokens.control_radius),
                                  b.hovered ? tokens.hover : tokens.control_fill);
          layout::publish(c, b, Role::Button);
          paint_focus_ring(c, b);
          return b;
        });
        break;
      case 1: layout::text_row(scope, f.labels[k], f.texts[k], "Spacing"); break;
      case 2: layout::choice_row(scope, f.labels[k], "style", f.chosen[k], f.options); break;
      default: layout::value_row(scope, f.labels[k], f.values[k]); break;
    }
  }
}

// The whole form as a frame draws it: the look's per-frame step, then the rows in a
// 520-point column at the top left.
inline void form(zorl::gui::Region& root, Form& f) {
  zorl::ui::registry::clear_handles();
  const zorl::gui::Rect area = root.max_rect();
  auto column = root.child_at({area.min, {area.min.x + 520, area.max.y}}, zorl::gui::Layout::down());
  zorl::ui::layout::scope_inner(*column, [&](zorl::gui::Region& scope) { form_rows(scope, f); });
}


// The same rows as the framework's sheet body: two cards wide (528 points), under the
// header band, above a footer of two buttons.
inline void sheet(zorl::gui::Region& root, Form& f) {
  namespace panel = zorl::ui::panel;
  zorl::ui::registry::clear_handles();
  const panel::Window window = panel::Window::make(zorl::gui::WidgetId::named("bench_sheet"), "", "").cards(2);
  benchmark::DoNotOptimize(window.show_custom(root.ctx(), [&](zorl::gui::Region& ui) {
    (void)panel::header_band(ui, "save", "Export design", nullptr, true);
    (void)panel::sheet_body(ui, [&](zorl::gui::Region& body) { form_rows(body, f); });
    panel::sheet_footer_ui(ui, [&](zorl::gui::Region& footer) {
      (void)zorl::ui::actions::primary_button(footer, "Export");
      (void)zorl::ui::actions::button(footer, "Cancel", zorl::ui::actions::ButtonKind::Secondary);
    });
    return panel::WindowResponse{};
  }));
}
// The yardstick's frame time on the headless host and in a real window titled `title`
// (under scripts/with-xvfb.sh), labelled as the benchmarks that compare with it show it.
inline void headless(benchmark::State& state) {
  bench_window::model_headless(state, Form(), form);
  state.SetLabel("forms_bench's 200 rows, 1440 x 920");
}
inline void in_window(benchmark::State& state, const char* title) {
  bench_window::model_in_window(state, title, Form(), form);
  state.SetLabel("forms_bench's 200 rows, 1440 x 920, llvmpipe");
}

}  // namespace bench_form
