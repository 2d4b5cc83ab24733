// The snapped move of one drag frame: a selected object dragged across the shared big
// design's other 199 objects with every snap target on (grid, objects, hoop and shown
// guides), as the canvas calls it on every pointer move. Aim: well under 1 ms a frame.
//   build/bench/arrange_bench
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "ops/units.hpp"
#include "production/library.hpp"
#include "sample_designs.hpp"
#include "ops/snapping.hpp"
#include "app/state/canvas/arrange.hpp"

namespace {

using tavelo::app::App;
using tavelo::app::FakeHost;

void BM_SnappedMoveDragFrame(benchmark::State& state) {
  FakeHost host;
  App app = App::with_library(host, tavelo::production::Library{});
  app.front.design = bench_designs::big_design();
  for (int i = -2; i <= 2; ++i) {
    app.front.design.guides.push_back({true, 25.0 * i});
    app.front.design.guides.push_back({false, 25.0 * i});
  }
  app.front.camera.zoom = static_cast<double>(state.range(0));
  auto& lib = app.library;
  lib.snap_grid.value = lib.snap_objects.value = lib.snap_hoop.value = true;
  lib.snap_guides.value = lib.show_guides.value = true;
  // The drag moves an object from the middle of the grid; the canvas prepares the other
  // units once, when the drag begins.
  const tavelo::ObjectId moving = app.front.design.objects[105].id;
  app.front.selection = {moving};
  app.front.snap_units = tavelo::ops::other_units(app.front.design, app.front.selection);
  const tavelo::geom::BBox start_box = selection_bbox(app);
  const tavelo::geom::Pt start = start_box.center();

  // Pointer positions of a drag wandering over the neighbours, some on a snap line, some not.
  std::vector<tavelo::geom::Pt> pointer;
  for (int i = 0; i < 256; ++i) pointer.push_back({start.x + 0.37 * i - 40.0, start.y + 0.23 * (i % 97) - 10.0});
  std::size_t frame = 0;
  std::size_t snaps = 0;
  for (auto _ : state) {
    const tavelo::geom::Pt move = snapped_move(app, start, pointer[frame++ % pointer.size()], start_box, false);
    benchmark::DoNotOptimize(move);
    snaps += app.front.snaps.size();
  }
  state.counters["units"] = static_cast<double>(app.front.snap_units.size());
  // Snaps per frame (0 to 2): the frames measured do find targets.
  state.counters["snaps"] = static_cast<double>(snaps) / static_cast<double>(frame);
}
// Zoom in px per mm: the grid step changes with it (10, 1 and 0.1 mm).
BENCHMARK(BM_SnappedMoveDragFrame)->Arg(1)->Arg(10)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace
