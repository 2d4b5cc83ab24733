// Frame time of the appearance page's theme picker as a grid over the whole built-in
// catalogue (the product's Classic pair and every shared theme), following the system
// with both slots filled, at 1440 by 920 points, on the headless host and in the real
// window under the X server of scripts/with-xvfb.sh; and forms_bench's 200-row form, in
// the same run, as the yardstick.
//   scripts/with-xvfb.sh build/bench/theme_picker_bench
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "form_yardstick.hpp"
#include "window_bench.hpp"

#include "themes/themes.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/look/themes.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/theme_picker.hpp"

namespace {

using bench_form::Form;
using bench_form::form;
using bench_window::add_font;
using bench_window::bevelled;

using namespace zorl::gui;
using zorl::theme::Tokens;
namespace layout = zorl::ui::layout;
namespace prefs = zorl::ui::prefs;
namespace tp = zorl::ui::theme_picker;


// The picker's inputs as the application hands them to the window each frame.
struct Picker {
  prefs::PrefsEnv env;
  zorl::product::prefs::Values values;
  prefs::PrefsState state;
  Picker() {
    for (const auto* sources : {&tavelo::classic_themes(), &zorl::look::themes::shared()}) {
      auto files = zorl::theme::files::read_builtin(*sources);
      if (!files) continue;
      for (const auto& file : *files) env.themes.push_back(tp::ThemeChoice::from_file(file, false));
    }
    env.schema = zorl::product::prefs::shared({"tavelo-denim", "tavelo-chambray", "tavelo-denim"});
    values = env.schema.defaults();
    (void)values.set(env.schema, "appearance.follow_system", true);
  }
};

// The picker in a 700-point page column, switched to the grid before the first frame.
void picker(Region& root, Picker& p) {
  zorl::ui::registry::clear_handles();
  auto page = root.child_at({{root.max_rect().min.x + 20, root.max_rect().min.y + 20},
                             {root.max_rect().min.x + 720, root.max_rect().max.y}},
                            Layout::down());
  zorl::ui::prefs_pages::PickerState& view =
      root.ctx().memory().temp<zorl::ui::prefs_pages::PickerState>(page->id().with("zorl_theme_picker"));
  view.grid = 1;
  prefs::Cx cx(p.state, p.values, p.env, 0);
  zorl::ui::prefs_pages::theme_picker(*page, cx);
}

void BM_FormRowsHeadless(benchmark::State& state) { bench_form::headless(state); }
BENCHMARK(BM_FormRowsHeadless)->Unit(benchmark::kMillisecond);

void BM_ThemeGridHeadless(benchmark::State& state) {
  bench_window::model_headless(state, Picker(), picker, bench_window::sweep_right(300.0f, 300.0f));
  state.SetLabel(std::to_string(Picker().env.themes.size()) + " theme cards in the grid, 1440 x 920");
}
BENCHMARK(BM_ThemeGridHeadless)->Unit(benchmark::kMillisecond);

void BM_FormRowsWindow(benchmark::State& state) { bench_form::in_window(state, "theme_picker_bench"); }
BENCHMARK(BM_FormRowsWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ThemeGridWindow(benchmark::State& state) {
  bench_window::model_in_window(state, "theme_picker_bench", Picker(), picker);
  state.SetLabel("the theme grid, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_ThemeGridWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
