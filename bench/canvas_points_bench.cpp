// The Points tool's frames on a 5,000-node curvy path (aim: under 1 ms each): the
// pointer hovering over a node, over the curve, away from it (and so once right after
// an edit, when the path's segments are made again), and dragging a node. And the letter
// boxes of a 200-letter lettering, as an unchanged frame finds them (kept) and as the
// first frame after an edit makes them (laid out).
//   build/bench/canvas_points_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/canvas/points_tool.hpp"
#include "app/state/canvas/glyph_boxes.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "design/design.hpp"

namespace {

using namespace tavelo;
using namespace tavelo::app;
using geom::Pt;

struct Rig {
  FakeHost host;
  App app = App::with_library(host, production::Library{});
  canvas::View view;
  ObjectId id;

  Rig() {
    app.tool = Tool::Points;
    view.screen = {{0.0, 0.0}, {1600.0, 1000.0}};
    view.zoom = 4.0;
    view.zoom_f32 = 4.0f;
  }
  double tolerance() const { return 6.0 / view.zoom; }
};

// A wave of 5,000 curve nodes across a 180 mm square, row after row.
std::vector<design::Node> wave() {
  std::vector<design::Node> nodes;
  for (int i = 0; i < 5000; ++i) {
    const double x = -90.0 + 1.8 * (i % 100);
    const double y = -90.0 + 3.6 * (i / 100) + 1.2 * std::sin(i * 0.7);
    nodes.push_back(design::Node{{x, y}, design::NodeKind::Curve, std::nullopt, std::nullopt});
  }
  return nodes;
}

void on_wave(Rig& rig) {
  rig.id = rig.app.front.design.add(design::Path{wave(), false}, design::params::Style::Run, ThreadIndex{0});
  rig.app.front.selection = {rig.id};
  rig.app.front.primary_point = 2550;
}

canvas::CanvasInput hover_at(const Rig& rig, Pt p) {
  canvas::CanvasInput in;
  in.hovered = true;
  in.pointer = rig.view.s(p);
  return in;
}

void BM_PointsHoverOverANode(benchmark::State& state) {
  Rig rig;
  on_wave(rig);
  const auto nodes = wave();
  const canvas::CanvasInput in = hover_at(rig, nodes[2550].p + Pt{0.2, 0.2});
  for (auto _ : state) benchmark::DoNotOptimize(canvas::points_tool_input(rig.app, in, rig.view, rig.tolerance()));
}
BENCHMARK(BM_PointsHoverOverANode)->Unit(benchmark::kMicrosecond);

// Zoomed in to 20 points a mm, so the pointer between two nodes is on the curve alone.
void BM_PointsHoverOnTheCurve(benchmark::State& state) {
  Rig rig;
  rig.view.zoom = 20.0;
  rig.view.zoom_f32 = 20.0f;
  on_wave(rig);
  rig.app.front.primary_point.reset();  // no handles shown between the two nodes
  const auto nodes = wave();
  const canvas::CanvasInput in = hover_at(rig, (nodes[2550].p + nodes[2551].p) * 0.5);
  for (auto _ : state) benchmark::DoNotOptimize(canvas::points_tool_input(rig.app, in, rig.view, rig.tolerance()));
  state.counters["segments_built"] = static_cast<double>(curve_cache(rig.app).builds());
}
BENCHMARK(BM_PointsHoverOnTheCurve)->Unit(benchmark::kMicrosecond);

void BM_PointsHoverAwayFromIt(benchmark::State& state) {
  Rig rig;
  on_wave(rig);
  const canvas::CanvasInput in = hover_at(rig, {150, 150});
  for (auto _ : state) benchmark::DoNotOptimize(canvas::points_tool_input(rig.app, in, rig.view, rig.tolerance()));
}
BENCHMARK(BM_PointsHoverAwayFromIt)->Unit(benchmark::kMicrosecond);

// The first hover after an edit: the path's segments are made again.
void BM_PointsHoverAfterAnEdit(benchmark::State& state) {
  Rig rig;
  on_wave(rig);
  const canvas::CanvasInput in = hover_at(rig, {150, 150});
  int i = 0;
  for (auto _ : state) {
    rig.app.front.design.get(rig.id)->set_point(10, 0.0, 0.001 * (i++ % 2));
    benchmark::DoNotOptimize(canvas::points_tool_input(rig.app, in, rig.view, rig.tolerance()));
  }
}
BENCHMARK(BM_PointsHoverAfterAnEdit)->Unit(benchmark::kMicrosecond);

// One frame of a node drag: the node moved (snapping on), the object invalidated.
void BM_PointsDragFrame(benchmark::State& state) {
  Rig rig;
  on_wave(rig);
  const auto nodes = wave();
  const Pt from = nodes[2550].p;
  rig.app.front.drag = Drag{Drag::Point{{}, rig.id, 2550, from, false}};
  canvas::CanvasInput in;
  in.hovered = true;
  in.buttons[0].down = true;
  in.buttons[0].dragged = true;
  int i = 0;
  for (auto _ : state) {
    in.pointer = rig.view.s(from + Pt{0.01 * (i++ % 100), 0.5});
    benchmark::DoNotOptimize(canvas::points_tool_input(rig.app, in, rig.view, rig.tolerance()));
  }
}
BENCHMARK(BM_PointsDragFrame)->Unit(benchmark::kMicrosecond);

std::string two_hundred_letters() {
  std::string text;
  const std::string words = "Embroidery on the canvas ";
  while (text.size() < 200) text += words;
  text.resize(200);
  for (std::size_t i = 40; i < text.size(); i += 41) text[i] = '\n';
  return text;
}

void on_lettering(Rig& rig) {
  rig.id = rig.app.front.design.add(design::Text{design::Lettering::make(two_hundred_letters(), {-80, -60}, 8.0)},
                                    design::params::Style::SatinFill, ThreadIndex{0});
  rig.app.front.selection = {rig.id};
}

void BM_LetterBoxesKept(benchmark::State& state) {
  Rig rig;
  on_lettering(rig);
  refresh_glyph_boxes(rig.app);
  for (auto _ : state) {
    refresh_glyph_boxes(rig.app);
    benchmark::DoNotOptimize(glyph_boxes(rig.app).data());
  }
  state.counters["boxes"] = static_cast<double>(glyph_boxes(rig.app).size());
}
BENCHMARK(BM_LetterBoxesKept)->Unit(benchmark::kMicrosecond);

void BM_LetterBoxesLaidOut(benchmark::State& state) {
  Rig rig;
  on_lettering(rig);
  refresh_glyph_boxes(rig.app);  // the font is loaded once, as in a running window
  for (auto _ : state) {
    glyph_cache(rig.app).clear();
    refresh_glyph_boxes(rig.app);
    benchmark::DoNotOptimize(glyph_boxes(rig.app).data());
  }
  state.counters["boxes"] = static_cast<double>(glyph_boxes(rig.app).size());
}
BENCHMARK(BM_LetterBoxesLaidOut)->Unit(benchmark::kMicrosecond);

}  // namespace
