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

template <class Model, class Draw>
void headless(benchmark::State& state, Model model, Draw draw) {
  zorl::theme::set_panel_tokens(bevelled());
  FrameDriver driver(HeadlessOptions{{1440, 920}, 1.0f});
  driver.ctx().set_recording(false);
  add_font(driver.ctx());
  HeadlessHost& host = driver.host();
  struct App final : FrameApp {
    Model m;
    Draw draw;
    App(Model model_in, Draw d) : m(std::move(model_in)), draw(std::move(d)) {}
    void ui(Region& root) override { draw(root, m); }
  } app(std::move(model), draw);
  for (int i = 0; i < 3; ++i) host.run_frame(app);  // fonts baked, the label column and the areas settled
  RawInput moving;
  for (auto _ : state) {
    moving.events = {event::PointerMoved{{500.0f + static_cast<float>(state.iterations() % 100), 400}}};
    benchmark::DoNotOptimize(host.run_frame(app, moving));
  }
  zorl::theme::set_panel_tokens(std::nullopt);
}

void BM_FormRowsHeadless(benchmark::State& state) { bench_form::headless(state); }
BENCHMARK(BM_FormRowsHeadless)->Unit(benchmark::kMillisecond);

void BM_PrefsSchemaPageHeadless(benchmark::State& state) {
  headless(state, Window("layout"), window_frame);
  state.SetLabel("Preferences on the layout page, 1440 x 920");
}
BENCHMARK(BM_PrefsSchemaPageHeadless)->Unit(benchmark::kMillisecond);

void BM_PrefsNavigationHeadless(benchmark::State& state) {
  headless(state, Window("navigation"), window_frame);
  state.SetLabel("Preferences on the navigation page (a slider), 1440 x 920");
}
BENCHMARK(BM_PrefsNavigationHeadless)->Unit(benchmark::kMillisecond);

void BM_FormRowsWindow(benchmark::State& state) { bench_form::in_window(state, "prefs_bench"); }
BENCHMARK(BM_FormRowsWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_PrefsSchemaPageWindow(benchmark::State& state) {
  zorl::theme::set_panel_tokens(bevelled());
  auto w = std::make_shared<Window>("layout");
  bench_window::run_in_window(state, "prefs_bench", [](Context&) {}, [w](Region& root) { window_frame(root, *w); });
  zorl::theme::set_panel_tokens(std::nullopt);
  state.SetLabel("Preferences on the layout page, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_PrefsSchemaPageWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
