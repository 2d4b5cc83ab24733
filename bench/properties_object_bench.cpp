// The properties panel's frame with one object of the big sample design selected, on the
// headless host with the product's look: a tatami shape and a satin column, the panel
// drawn into a 320-point column as the side panel does. The stitches are never generated
// here, so the figure is the panel's own drawing. Aim: under 1 ms a frame.
//   build/bench/properties_object_bench
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

#include "app/properties/cards.hpp"
#include "app/shell/frame.hpp"
#include "product/tavelo.hpp"
#include "sample_designs.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace {

namespace gui = zorl::gui;
using namespace tavelo;
using namespace tavelo::app;

struct PanelRig {
  gui::FrameDriver driver;
  std::unique_ptr<shell::WindowApp> window;

  PanelRig() {
    ui::kit::look::register_hooks();
    zorl::ui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zorl::ui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    window = std::make_unique<shell::WindowApp>(
        driver.ctx(), [](Host& host) { return App::with_library(host, production::Library{}); });
    App& app = window->app();
    app.library.setup_done = true;
    app.sheet = SheetKind::None;
    app.run_command = [](App&, std::string_view) {};
    app.front.design = bench_designs::big_design();
  }
  void frame() {
    (void)driver.frame([&](gui::Region& root) {
      const gui::Rect all = root.available();
      auto column = root.child_at({all.min, {all.min.x + 320.0f, all.max.y}}, gui::Layout::down(), "props");
      properties::properties_panel(*column, window->app());
    });
  }
};

// `index` of the big design: 0 is a tatami square, 2 a satin column.
void panel_frame(benchmark::State& state, std::size_t index) {
  PanelRig rig;
  App& app = rig.window->app();
  app.front.selection = {app.front.design.objects[index].id};
  for (int i = 0; i < 5; ++i) rig.frame();  // the cards' first layout and the fonts' first use
  for (auto _ : state) rig.frame();
  state.counters["marked"] = app.front.edited ? 1.0 : 0.0;
}

void BM_PanelOneTatami(benchmark::State& state) { panel_frame(state, 0); }
void BM_PanelOneColumn(benchmark::State& state) { panel_frame(state, 2); }
BENCHMARK(BM_PanelOneTatami)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelOneColumn)->Unit(benchmark::kMicrosecond);

}  // namespace
