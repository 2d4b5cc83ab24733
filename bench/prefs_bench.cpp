// Frame time of the whole Preferences window on a schema-drawn page of the framework's
// standard pages (the title bar with its search box, the page list, the page with its
// sections and rows, the footer), in the modal window over a dimmed screen, at 1440 by
// 920 points, on the headless host and in the real window under the X server of
// scripts/with-xvfb.sh; and forms_bench's 200-row form in the same run, as the yardstick.
//   scripts/with-xvfb.sh build/bench/prefs_bench
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "form_yardstick.hpp"
#include "window_bench.hpp"

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"

namespace {

using bench_form::Form;
using bench_form::form;
using bench_window::add_font;
using bench_window::bevelled;

using namespace zorl::gui;
using zorl::theme::Tokens;
namespace layout = zorl::ui::layout;
namespace prefs = zorl::ui::prefs;


// The window open on `page` of the standard pages, with the agents page added.
struct Window {
  prefs::PrefsEnv env;
  prefs::PrefsState state;
  zorl::product::prefs::Values values;
  explicit Window(std::string_view page) {
    env.schema = zorl::product::prefs::shared({"light", "light", "dark"});
    zorl::product::prefs::add_agents(env.schema);
    env.words = {"Tavelo", "tavelo.example", "designs"};
    values = env.schema.defaults();
    state.open_at(page);
  }
};

// One frame of the window.
void window_frame(Region& root, Window& w) {
  zorl::ui::registry::clear_handles();
  benchmark::DoNotOptimize(prefs::preferences(root.ctx(), w.state, w.values, w.env));
}

void BM_FormRowsHeadless(benchmark::State& state) { bench_form::headless(state); }
BENCHMARK(BM_FormRowsHeadless)->Unit(benchmark::kMillisecond);

void BM_PrefsSchemaPageHeadless(benchmark::State& state) {
  bench_window::model_headless(state, Window("layout"), window_frame, bench_window::sweep_right(500.0f, 400.0f));
  state.SetLabel("Preferences on the layout page, 1440 x 920");
}
BENCHMARK(BM_PrefsSchemaPageHeadless)->Unit(benchmark::kMillisecond);

void BM_PrefsNavigationHeadless(benchmark::State& state) {
  bench_window::model_headless(state, Window("navigation"), window_frame, bench_window::sweep_right(500.0f, 400.0f));
  state.SetLabel("Preferences on the navigation page (a slider), 1440 x 920");
}
BENCHMARK(BM_PrefsNavigationHeadless)->Unit(benchmark::kMillisecond);

void BM_FormRowsWindow(benchmark::State& state) { bench_form::in_window(state, "prefs_bench"); }
BENCHMARK(BM_FormRowsWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_PrefsSchemaPageWindow(benchmark::State& state) {
  bench_window::model_in_window(state, "prefs_bench", Window("layout"), window_frame);
  state.SetLabel("Preferences on the layout page, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_PrefsSchemaPageWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
