// The stitch-direction handle turning over 200 selected fills: one frame between
// regenerations (the handle's state, then both grips, the dragged one writing every
// target's angle) and the arrow key's turn, which regenerates. Aim: a turning frame
// under 2 ms.
//   build/bench/canvas_knobs_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>

#include "app/state/core/app.hpp"
#include "app/state/canvas/direction_rules.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/core/prefs.hpp"

namespace {

using namespace tavelo::app;
using tavelo::design::Node;

// Two hundred 5 x 5 squares, 7 apart in 20 columns and 10 rows, all selected, so one turn of the
// handle has every one as a target. Square 199 lands in column 19, row 9, with its corner at (63,
// -7).
struct Scene {
  FakeHost host;
  App app;
  canvas::View view;
  // The comma expression registers the themes before the App is built. The host is declared above
  // the app because members are constructed in that order and the app is built from it.
  Scene() : app((register_themes(), App::with_library(host, tavelo::production::Library{}))) {
    app.front.design.objects.clear();
    for (int i = 0; i < 200; ++i) {
      const double x = -70.0 + 7.0 * (i % 20), y = -70.0 + 7.0 * (i / 20);
      tavelo::design::Area a;
      a.rings.push_back({Node::corner({x, y}), Node::corner({x + 5, y}), Node::corner({x + 5, y + 5}),
                         Node::corner({x, y + 5})});
      app.front.selection.push_back(
          app.front.design.add(std::move(a), tavelo::design::params::Style::Tatami, tavelo::ThreadIndex{0}));
    }
    view.screen = {{0.0, 0.0}, {1200.0, 900.0}};
    view.zoom = 4.0;
    view.zoom_f32 = 4.0f;
  }
  static int register_themes() {
    prefs::Catalogue c;
    c.themes = {{"tavelo-chambray", false}, {"tavelo-denim", true}};
    c.light_default = "tavelo-chambray";
    c.dark_default = "tavelo-denim";
    prefs::register_themes(std::move(c));
    return 0;
  }
};

// The drag starts once, untimed, at clock 0.0. Each timed frame then passes 0.01, so the clock
// never moves on far enough to regenerate.
void BM_TurningFrameBetweenRegenerations(benchmark::State& state) {
  Scene s;
  const auto h = canvas::direction_handle_state(s.app);
  canvas::KnobInput start;
  start.drag_started = start.dragged = true;
  start.pointer = canvas::grip_centre(s.view, h->centre, h->angle, 1);
  (void)canvas::direction_grip_input(s.app, *h, 1, start, s.view, 0.0);
  const canvas::ScreenPt c = s.view.s(h->centre);
  int k = 0;
  // One degree a frame, wrapping after 359: k = 90 puts the pointer 60 screen units from the
  // centre along y.
  for (auto _ : state) {
    // Every frame inside the interval: the angle follows, the stitches wait.
    const double a = static_cast<double>(k++ % 360) * 3.14159265358979 / 180.0;
    const auto now = canvas::direction_handle_state(s.app);
    // Grip -1 gets an empty input, so its call is timed as the undragged half of the frame.
    for (const int grip : {1, -1}) {
      canvas::KnobInput in;
      if (grip == 1) {
        in.dragged = true;
        in.pointer = canvas::ScreenPt{c.x + static_cast<float>(60.0 * std::cos(a)),
                                      c.y + static_cast<float>(60.0 * std::sin(a))};
      }
      benchmark::DoNotOptimize(canvas::direction_grip_input(s.app, *now, grip, in, s.view, 0.01));
    }
  }
}
BENCHMARK(BM_TurningFrameBetweenRegenerations)->Unit(benchmark::kMicrosecond);

void BM_ArrowKeyTurn(benchmark::State& state) {
  Scene s;
  canvas::KnobInput key;
  key.focused = true;
  key.right = true;
  for (auto _ : state) {
    // Read again each time, since the previous key press has turned the fills.
    const auto now = canvas::direction_handle_state(s.app);
    benchmark::DoNotOptimize(canvas::direction_grip_input(s.app, *now, 1, key, s.view, 0.0));
  }
}
BENCHMARK(BM_ArrowKeyTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
