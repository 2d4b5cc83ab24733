// The properties panel's frame with 500 objects selected, on the headless host: all in
// one style (the shared settings card) and in two styles (the direction card), with
// nothing edited, and the frame of an edit, which also writes the shared settings back
// to the 500 objects.
//   build/bench/properties_multi_bench
#include <memory>
#include <string_view>

#include <benchmark/benchmark.h>

#include "app/properties/cards.hpp"
#include "app/shell/frame.hpp"
#include "app/state/properties_multi.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace {

namespace gui = zorl::gui;
namespace app = tavelo::app;
namespace design = tavelo::design;
using design::params::Style;

struct Panel {
  gui::FrameDriver driver;
  std::unique_ptr<app::shell::WindowApp> window;

  // 500 objects, every one selected: tatami squares, or squares and satin lines by turns.
  explicit Panel(bool mixed) {
    tavelo::ui::kit::look::register_hooks();
    zorl::ui::look::install_product(driver.ctx(), tavelo::product(), tavelo::classic_themes(),
                                    zorl::look::icons::base::SET);
    zorl::ui::look::install_classic(driver.ctx(), tavelo::ui::kit::look::themes(), &tavelo::ui::theme::style);
    window = std::make_unique<app::shell::WindowApp>(
        driver.ctx(), [](app::Host& host) { return app::App::with_library(host, tavelo::production::Library{}); });
    app::App& a = window->app();
    a.library.setup_done = true;
    a.sheet = app::SheetKind::None;
    a.run_command = [](app::App&, std::string_view) {};
    design::Design& d = a.front.design;
    d.objects.clear();
    for (int i = 0; i < 500; ++i) {
      const double x = 12.0 * (i % 25);
      const double y = 12.0 * (i / 25);
      tavelo::ObjectId id;
      if (mixed && i % 2 == 1) {
        id = d.add(design::Path{{design::Node::corner({x, y}), design::Node::corner({x + 10, y})}, false}, Style::Satin,
                   tavelo::ThreadIndex{0});
      } else {
        design::Area area;
        area.rings.push_back({design::Node::corner({x, y}), design::Node::corner({x + 10, y}),
                              design::Node::corner({x + 10, y + 10}), design::Node::corner({x, y + 10})});
        id = d.add(std::move(area), Style::Tatami, tavelo::ThreadIndex{0});
      }
      // Values that differ, so rows show as mixed.
      d.get(id)->params.spacing = 0.4 + 0.001 * (i % 7);
      a.front.selection.push_back(id);
    }
  }
  void frame() {
    driver.frame([&](gui::Region& root) {
      const gui::Rect all = root.available();
      auto column = root.child_at({all.min, {all.min.x + 320.0f, all.max.y}}, gui::Layout::down(), "props");
      app::properties::properties_panel(*column, window->app());
    });
  }
};

// The panel frame: nothing edited, so nothing is written.
void BM_PanelFrame(benchmark::State& state) {
  Panel p(state.range(0) == 1);
  for (int i = 0; i < 5; ++i) p.frame();
  for (auto _ : state) p.frame();
}
BENCHMARK(BM_PanelFrame)->Arg(0)->Arg(1)->ArgNames({"mixed"})->Unit(benchmark::kMicrosecond);

// The frame of one edited row: the panel frame, then the write-back of one touched
// field (the spacing with one style, the angle with two) to every object with settings.
void BM_EditedFrame(benchmark::State& state) {
  const bool mixed = state.range(0) == 1;
  Panel p(mixed);
  for (int i = 0; i < 5; ++i) p.frame();
  app::App& a = p.window->app();
  double value = 0.5;
  for (auto _ : state) {
    p.frame();
    const app::properties::MultiView view = app::properties::multi_view(a.front.design, a.front.selection, false);
    app::properties::Params working = view.reference;
    app::properties::Mixed touched;
    value = value == 0.5 ? 0.55 : 0.5;
    if (mixed) {
      working.angle = 60.0 * value;
      touched.angle = true;
    } else {
      working.spacing = value;
      touched.spacing = true;
    }
    benchmark::DoNotOptimize(app::properties::write_back(a, view, working, touched));
  }
}
BENCHMARK(BM_EditedFrame)->Arg(0)->Arg(1)->ArgNames({"mixed"})->Unit(benchmark::kMicrosecond);

}  // namespace
