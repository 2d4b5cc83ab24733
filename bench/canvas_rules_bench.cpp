// The canvas's questions on every pointer move over 5,000 generated objects (open and
// closed paths, filled areas, satin columns and lettering, in a grid over a large
// hoop): which object is under the pointer, and where the pointer snaps with points,
// guides and the grid on. Aims: hit testing under 0.5 ms, snapping under 1 ms.
//   build/bench/canvas_rules_bench
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "app/state/canvas/hit_snap.hpp"
#include "design/design.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace {

using tavelo::ThreadIndex;
using tavelo::design::Node;
using tavelo::design::params::Style;
using tavelo::geom::Pt;

tavelo::design::Design five_thousand() {
  using namespace tavelo::design;
  Design d = Design::make_default();
  d.objects.clear();
  d.hoop.width = 360.0;
  d.hoop.height = 360.0;
  for (int i = 0; i < 5000; ++i) {
    const double x = -175.0 + 5.0 * (i % 70);
    const double y = -175.0 + 5.0 * (i / 70);
    switch (i % 5) {
      case 0:
        d.add(Path{{Node::corner({x, y}), Node::corner({x + 2, y + 1}), Node::corner({x + 4, y + 3})}, false},
              Style::Run, ThreadIndex{0});
        break;
      case 1: {
        Area a;
        a.rings.push_back({Node::corner({x, y}), Node::corner({x + 4, y}), Node::corner({x + 4, y + 4}),
                           Node::corner({x, y + 4})});
        d.add(std::move(a), Style::Tatami, ThreadIndex{0});
        break;
      }
      case 2:
        d.add(Column{{Node::corner({x, y}), Node::corner({x + 4, y})},
                     {Node::corner({x, y + 2}), Node::corner({x + 4, y + 2})},
                     {}},
              Style::Satin, ThreadIndex{0});
        break;
      case 3:
        d.add(Path{{Node::corner({x, y}), Node::corner({x + 4, y}), Node::corner({x + 2, y + 4})}, true},
              Style::Satin, ThreadIndex{0});
        break;
      default: {
        Lettering l;
        l.text = "A";
        Text t{l};
        d.add(std::move(t), Style::SatinFill, ThreadIndex{0});
        d.objects.back().translate(x, y);
        break;
      }
    }
  }
  for (int g = -3; g <= 3; ++g) {
    d.guides.push_back({true, 50.0 * g + 0.3});
    d.guides.push_back({false, 50.0 * g + 0.3});
  }
  return d;
}

// The same objects with their stitches generated, as the canvas meets them once the
// frame has filled the caches: a box is then the box of every stitch.
const tavelo::design::Design& designs(bool stitched) {
  static const tavelo::design::Design plain = five_thousand();
  static const tavelo::design::Design sewn = [] {
    tavelo::design::Design d = five_thousand();
    tavelo::lettering::FontCache fonts;
    tavelo::stitch::ensure_cache(d, fonts, 3);
    return d;
  }();
  return stitched ? sewn : plain;
}

std::vector<Pt> pointer_path() {
  std::vector<Pt> out;
  for (int i = 0; i < 256; ++i) out.push_back({-170.0 + 1.31 * i, -160.0 + 1.17 * (i % 200)});
  return out;
}

void BM_HitTestPerPointerMove(benchmark::State& state) {
  const tavelo::design::Design& d = designs(state.range(1) != 0);
  const std::vector<Pt> path = pointer_path();
  const double zoom = static_cast<double>(state.range(0));
  tavelo::app::canvas::BoxCache boxes;  // the application keeps one, as the canvas calls it
  std::size_t frame = 0;
  std::size_t hits = 0;
  for (auto _ : state) {
    const auto hit = tavelo::app::canvas::hit_test(d.objects, path[frame++ % path.size()], 6.0 / zoom, &boxes);
    hits += hit ? 1u : 0u;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["objects"] = static_cast<double>(d.objects.size());
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(frame);
}
// Zoom in points per mm, and whether the stitches are generated.
BENCHMARK(BM_HitTestPerPointerMove)->ArgsProduct({{2, 10}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_SnapToPerPointerMove(benchmark::State& state) {
  const tavelo::design::Design& d = designs(state.range(1) != 0);
  const std::vector<Pt> path = pointer_path();
  tavelo::app::canvas::SnapScene scene;
  scene.design = &d;
  const float zoom = static_cast<float>(state.range(0));
  std::size_t frame = 0;
  std::size_t snapped = 0;
  for (auto _ : state) {
    const auto s = tavelo::app::canvas::snap_to(scene, path[frame++ % path.size()], zoom, std::nullopt, true);
    snapped += s.snapped ? 1u : 0u;
    benchmark::DoNotOptimize(s);
  }
  state.counters["snapped_share"] = static_cast<double>(snapped) / static_cast<double>(frame);
}
BENCHMARK(BM_SnapToPerPointerMove)->ArgsProduct({{2, 10}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
