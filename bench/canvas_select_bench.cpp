// The Select tool over 5,000 objects with their stitches made (squares and lines in a
// grid that fills the canvas, every one a snap target): one frame of a move drag, which
// snaps the moving box and measures the gaps to its neighbours, and the release of a
// rubber band round the whole design, which measures every object's box once. Aim: a
// move frame under 4 ms; the band release is measured against the same frame budget.
//   build/bench/canvas_select_bench
#include <benchmark/benchmark.h>

#include <cstddef>

#include "app/state/core/app.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/canvas/select_tool.hpp"
#include "design/design.hpp"
#include "lettering/lettering.hpp"
#include "production/library.hpp"
#include "stitch/stitch.hpp"
#include "ops/snapping.hpp"

namespace {

using namespace tavelo;
using app::canvas::CanvasInput;
using app::canvas::ScreenPt;

design::Design five_thousand() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  d.hoop.width = 360.0;
  d.hoop.height = 360.0;
  for (int i = 0; i < 5000; ++i) {
    const double x = -175.0 + 5.0 * (i % 70);
    const double y = -175.0 + 5.0 * (i / 70);
    if (i % 2 == 0) {
      design::Area a;
      a.rings.push_back({design::Node::corner({x, y}), design::Node::corner({x + 3, y}),
                         design::Node::corner({x + 3, y + 3}), design::Node::corner({x, y + 3})});
      d.add(std::move(a), design::params::Style::Tatami, ThreadIndex{0});
    } else {
      d.add(design::Path{{design::Node::corner({x, y}), design::Node::corner({x + 3, y + 2})}, false},
            design::params::Style::Run, ThreadIndex{0});
    }
  }
  return d;
}

struct Rig {
  Rig() : app(app::App::with_library(host, production::Library{})) {
    app.front.design = five_thousand();
    app.fonts = std::make_unique<lettering::FontCache>();
    stitch::ensure_cache(app.front.design, *app.fonts);
    // The whole grid on an 800 × 800 canvas at 2 points a millimetre.
    view.screen = {{0.0, 0.0}, {800.0, 800.0}};
    view.zoom = 2.0;
    view.zoom_f32 = 2.0f;
    app.canvas_rect = app::Rect{0.0f, 0.0f, 800.0f, 800.0f};
    app.front.camera.zoom = 2.0;
  }
  void frame(app::canvas::ButtonFacts b, ScreenPt at, std::optional<ScreenPt> origin) {
    CanvasInput in;
    in.hovered = true;
    in.pointer = at;
    in.press_origin = origin;
    in.buttons[0] = b;
    in.time = (time += 1.0 / 60.0);
    app::canvas::select_tool_input(app, in, view, 3.0, false);
  }
  app::FakeHost host;
  app::App app;
  app::canvas::View view;
  double time = 0.0;
};

void BM_SelectMoveFrame(benchmark::State& state) {
  Rig rig;
  // A block of 10 × 10 objects, pressed on one in its middle, far from the box's handles.
  rig.app.front.selection.clear();
  for (int row = 30; row < 40; ++row)
    for (int col = 30; col < 40; ++col)
      rig.app.front.selection.push_back(rig.app.front.design.objects[static_cast<std::size_t>(row * 70 + col)].id);
  const design::EmbObject& pressed = rig.app.front.design.objects[35 * 70 + 34];
  const ScreenPt from = rig.view.s(design::object_bbox(pressed).center());
  app::canvas::ButtonFacts down;
  down.down = down.pressed = true;
  rig.frame(down, from, from);
  app::canvas::ButtonFacts start;
  start.down = start.drag_started = start.dragged = true;
  rig.frame(start, {from.x + 5, from.y}, from);
  if (!rig.app.front.drag) state.SkipWithError("the press started no drag");
  app::canvas::ButtonFacts dragging;
  dragging.down = dragging.dragged = true;
  int step = 0;
  for (auto _ : state) {
    // Back and forth over 40 points, so every frame moves the selection.
    const float dx = static_cast<float>((step++ % 40) - 20);
    rig.frame(dragging, {from.x + dx, from.y + dx * 0.5f}, from);
  }
  const auto* move = rig.app.front.drag ? rig.app.front.drag->as<app::Drag::Move>() : nullptr;
  if (move == nullptr || rig.app.front.snap_units.size() < 4000) state.SkipWithError("no move over the whole grid");
  state.counters["snap_units"] = static_cast<double>(rig.app.front.snap_units.size());
  state.counters["gaps"] = static_cast<double>(rig.app.front.gaps.size());
}
BENCHMARK(BM_SelectMoveFrame)->Unit(benchmark::kMillisecond);

void BM_MarqueeRelease(benchmark::State& state) {
  Rig rig;
  const ScreenPt from{1.0f, 1.0f};
  const ScreenPt to{799.0f, 799.0f};
  app::canvas::ButtonFacts start;
  start.down = start.drag_started = start.dragged = true;
  app::canvas::ButtonFacts released;
  released.released = released.drag_stopped = true;
  for (auto _ : state) {
    state.PauseTiming();
    rig.app.front.selection.clear();
    rig.frame(start, to, from);
    state.ResumeTiming();
    rig.frame(released, to, from);
  }
  if (rig.app.front.selection.size() != 5000) state.SkipWithError("the band missed objects");
}
BENCHMARK(BM_MarqueeRelease)->Unit(benchmark::kMillisecond);

}  // namespace
