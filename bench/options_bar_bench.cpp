// The options bar with 500 selected satins under the Satin tool: the whole bar's frame on
// the headless toolkit with nothing changed (the first satin loaded into the bar, the two
// records compared, nothing written), the same frame's steps without the drawing, and one
// spacing change handed to all 500 satins.
//   build/bench/options_bar_bench
#include <memory>
#include <string_view>
#include <utility>

#include <benchmark/benchmark.h>

#include "app/panels/panels.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app_window.hpp"
#include "app/shell/frame.hpp"
#include "app/state/properties/bar_values.hpp"
#include "design/design.hpp"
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

// The window's state with 500 satin lines of widths 2 to 6 mm, all selected, and the Satin
// tool in use.
class Satins {
 public:
  explicit Satins(gui::Context& ctx) {
    bench_app::install_look(ctx);
    window_ = bench_app::quiet_window(ctx);
    app::App& a = window_->app();
    design::Design& d = a.front.design;
    d.objects.clear();
    for (int i = 0; i < 500; ++i) {
      const double x = 12.0 * (i % 25);
      const double y = 12.0 * (i / 25);
      design::Path line{{design::Node::corner({x, y}), design::Node::corner({x + 10, y + 6})}, false};
      const tavelo::ObjectId id = d.add(std::move(line), Style::Satin, tavelo::ThreadIndex{0});
      d.get(id)->params.width = 2.0 + 0.01 * (i % 400);
      a.front.selection.push_back(id);
    }
    set_tool(a, app::Tool::Satin);
  }
  app::App& app() { return window_->app(); }
  // The bar across the top of the window, as the options panel holds it.
  void draw(gui::Region& root) {
    const gui::Rect all = root.available();
    auto bar = root.child_at({all.min, {all.max.x, all.min.y + 80.0f}}, gui::Layout::down(), "options");
    tavelo::app::panels::options_bar(*bar, app());
  }
  // Nothing the bar wrote: the marks an edit sets stay clear.
  bool untouched() { return !app().front.history.changed && !app().front.edited; }

 private:
  std::unique_ptr<app::shell::WindowApp> window_;
};

void clear_marks(app::App& a) {
  a.front.history.changed = false;
  a.front.edited = false;
  a.front.replan = false;
}

// The bar's whole frame, drawing included, with nothing changed.
void BM_BarFrameIdle(benchmark::State& state) {
  gui::FrameDriver driver;
  Satins s(driver.ctx());
  const auto frame = [&] { return driver.frame([&](gui::Region& root) { s.draw(root); }); };
  for (int i = 0; i < 4; ++i) (void)frame();
  clear_marks(s.app());
  for (auto _ : state) benchmark::DoNotOptimize(frame());
  if (!s.untouched()) state.SkipWithError("an idle frame edited the satins");
}
BENCHMARK(BM_BarFrameIdle)->Unit(benchmark::kMicrosecond);

// The frame's steps round the drawing alone: targets, the first satin loaded, the records
// built and compared.
void BM_BarStepsIdle(benchmark::State& state) {
  gui::FrameDriver driver;
  Satins s(driver.ctx());
  clear_marks(s.app());
  for (auto _ : state) {
    const app::bar::Frame f = app::bar::begin(s.app());
    benchmark::DoNotOptimize(app::bar::finish(s.app(), f));
  }
  if (!s.untouched()) state.SkipWithError("an idle frame edited the satins");
}
BENCHMARK(BM_BarStepsIdle)->Unit(benchmark::kMicrosecond);

// One spacing change handed to all 500 satins: each iteration is a frame whose body sets
// another spacing than the last.
void BM_SpacingToAll(benchmark::State& state) {
  gui::FrameDriver driver;
  Satins s(driver.ctx());
  app::App& a = s.app();
  bool other = false;
  for (auto _ : state) {
    const app::bar::Frame f = app::bar::begin(a);
    a.new_params.spacing = other ? 0.35 : 0.3;
    other = !other;
    benchmark::DoNotOptimize(app::bar::finish(a, f));
  }
  if (a.front.design.objects.back().params.spacing != (other ? 0.3 : 0.35)) {
    state.SkipWithError("the spacing did not reach the last satin");
  }
}
BENCHMARK(BM_SpacingToAll)->Unit(benchmark::kMicrosecond);

}  // namespace
