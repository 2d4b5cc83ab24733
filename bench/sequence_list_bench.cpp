// The left panel's sequence list over 2,000 objects in 200 colour blocks, drawn into a
// 300-point column as the side panel does: on the headless host and in a real window
// (run under scripts/with-xvfb.sh). Every frame rebuilds the blocks, the filter, the
// needle map and every row's tip; only the rows in view paint their pictures. The
// "every picture" cases paint all 2,000 pictures as well, which is what the list would
// cost without that cut.
//   build/bench/sequence_list_bench
//   scripts/with-xvfb.sh build/bench/sequence_list_bench --benchmark_filter=Window
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/sequence/sequence.hpp"
#include "app_window.hpp"
#include "app/shell/frame.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "window_bench.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace {

namespace gui = zorl::gui;
using namespace tavelo;
using namespace tavelo::app;
using design::Node;
using design::params::Style;

constexpr float column_width = 300.0f;

// 2,000 objects, a new thread every tenth: tatami squares with a hole, satin columns
// and running lines of 200 points, so rows show every kind of picture.
design::Design long_design() {
  design::Design d = design::Design::make_default();
  d.threads.clear();
  for (int t = 0; t < 20; ++t) {
    d.threads.push_back(design::Thread::make(
        "Thread " + std::to_string(t), {static_cast<std::uint8_t>(t * 12), static_cast<std::uint8_t>(255 - t * 12), 90}));
  }
  const auto ring = [](double x, double y, double s) {
    return std::vector<Node>{Node::corner({x, y}), Node::corner({x + s, y}), Node::corner({x + s, y + s}),
                             Node::corner({x, y + s})};
  };
  for (int i = 0; i < 2000; ++i) {
    const double x = (i % 40) * 5.0, y = (i / 40) * 5.0;
    const ThreadIndex thread{static_cast<std::size_t>((i / 10) % 20)};
    if (i % 3 == 0) {
      d.add(design::Area{{ring(x, y, 4.0), ring(x + 1.0, y + 1.0, 2.0)}}, Style::Tatami, thread);
    } else if (i % 3 == 1) {
      std::vector<Node> nodes;
      for (int k = 0; k < 200; ++k) nodes.push_back(Node::corner({x + 0.02 * k, y + (k % 2) * 0.5}));
      d.add(design::Path{std::move(nodes), false}, Style::Run, thread);
    } else {
      d.add(design::Path{ring(x, y, 3.0), true}, Style::Satin, thread);
    }
  }
  return d;
}

using bench_app::install_look;

std::unique_ptr<shell::WindowApp> window_app(gui::Context& ctx) {
  auto window = bench_app::quiet_window(ctx);
  App& app = window->app();
  app.front.design = long_design();
  app.front.selection = {app.front.design.objects[1000].id};
  return window;
}

// The list in its column; `all_pictures` also paints every row's picture off to the side.
void draw(gui::Region& root, App& app, bool all_pictures) {
  const gui::Rect all = root.available();
  auto column = root.child_at({all.min, {all.min.x + column_width, all.max.y}}, gui::Layout::down(), "order");
  sequence::left_panel(*column, app);
  if (!all_pictures) return;
  const gui::Rect box{{all.min.x + column_width + 10.0f, all.min.y + 10.0f},
                      {all.min.x + column_width + 30.0f, all.min.y + 30.0f}};
  for (const design::EmbObject& o : app.front.design.objects) {
    sequence::paint_thumb(root, root.painter(), box, o, Rgb{40, 80, 200}, {0, 0, 0, 255});
  }
}

void headless(benchmark::State& state, bool scroll_request, bool all_pictures) {
  gui::FrameDriver driver;
  install_look(driver.ctx());
  auto window = window_app(driver.ctx());
  App& app = window->app();
  const auto ui = [&](gui::Region& root) { draw(root, app, all_pictures); };
  for (int i = 0; i < 5; ++i) (void)driver.frame(ui);  // first layouts and the fonts' first use
  for (auto _ : state) {
    app.front.reveal_selection = scroll_request;
    (void)driver.frame(ui);
  }
  state.counters["objects"] = static_cast<double>(app.front.design.objects.size());
}

void BM_SequenceListHeadless(benchmark::State& state) { headless(state, false, false); }
void BM_SequenceListScrollToSelectionHeadless(benchmark::State& state) { headless(state, true, false); }
void BM_SequenceListEveryPictureHeadless(benchmark::State& state) { headless(state, false, true); }
BENCHMARK(BM_SequenceListHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequenceListScrollToSelectionHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequenceListEveryPictureHeadless)->Unit(benchmark::kMillisecond);

void in_window(benchmark::State& state, bool all_pictures) {
  auto window = std::make_shared<std::unique_ptr<shell::WindowApp>>();
  bench_window::run_in_window(
      state, "sequence_list_bench",
      [window](gui::Context& ctx) {
        install_look(ctx);
        *window = window_app(ctx);
      },
      [window, all_pictures](gui::Region& root) { draw(root, (*window)->app(), all_pictures); });
}

void BM_SequenceListWindow(benchmark::State& state) { in_window(state, false); }
void BM_SequenceListEveryPictureWindow(benchmark::State& state) { in_window(state, true); }
BENCHMARK(BM_SequenceListWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequenceListEveryPictureWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
