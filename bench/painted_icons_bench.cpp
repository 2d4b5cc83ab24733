// A frame of 500 icons on the headless host: Tavelo's painted icons by name through its
// installed set, against 500 glyphs of the framework's base set (the icon font) in the
// same places, with an empty frame as the reference; and the painters alone on a
// recording.
//   build/bench/painted_icons_bench
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include "ui/ui.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/look/icons/base.hpp"

namespace {

using namespace zorl::gui;
namespace icons = zorl::look::icons;

struct Fn final : FrameApp {
  std::function<void(Region&)> fn;
  void ui(Region& root) override { fn(root); }
  bool persist_memory() const override { return false; }
};

void run_frames(benchmark::State& state, const std::function<void(Region&)>& draw) {
  HeadlessHost host(HeadlessOptions{{1440, 920}, 1.0f});
  host.ctx().set_recording(false);
  Fn app;
  app.fn = [&](Region& root) { tavelo::ui::theme::install(root.ctx()); };
  host.run_frame(app);
  app.fn = draw;
  for (int i = 0; i < 3; ++i) host.run_frame(app);  // the glyph sizes baked
  for (auto _ : state) benchmark::DoNotOptimize(host.run_frame(app));
}

Rect slot(int i) {
  const float x = 10 + 24.0f * static_cast<float>(i % 50);
  const float y = 10 + 24.0f * static_cast<float>(i / 50);
  return {{x, y}, {x + 20, y + 20}};
}

void BM_EmptyFrame(benchmark::State& state) {
  run_frames(state, [](Region&) {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_BaseGlyphs500(benchmark::State& state) {
  std::vector<std::string> ids;
  for (const auto& e : icons::base::entries()) {
    if (std::holds_alternative<icons::Glyph>(e.icon)) ids.emplace_back(e.id);
  }
  run_frames(state, [&](Region& root) {
    for (int i = 0; i < 500; ++i) {
      icons::paint_ink(root, slot(i), ids[static_cast<std::size_t>(i) % ids.size()], zorl::theme::white);
    }
  });
  state.SetLabel("500 glyphs");
}
BENCHMARK(BM_BaseGlyphs500)->Unit(benchmark::kMicrosecond);

void BM_PaintedIcons500(benchmark::State& state) {
  const auto painted = tavelo::ui::kit::look::painted_icons();
  run_frames(state, [&](Region& root) {
    for (int i = 0; i < 500; ++i) {
      icons::paint_ink(root, slot(i), painted[static_cast<std::size_t>(i) % painted.size()].id, zorl::theme::white);
    }
  });
  state.SetLabel("500 painted, the 18 in turn");
}
BENCHMARK(BM_PaintedIcons500)->Unit(benchmark::kMicrosecond);

// The painters' own share: the same 500 on a recording, no frame around them.
void BM_PaintersRecorded500(benchmark::State& state) {
  const auto painted = tavelo::ui::kit::look::painted_icons();
  for (auto _ : state) {
    RecordingPainter p;
    for (int i = 0; i < 500; ++i) {
      std::get<icons::Painted>(painted[static_cast<std::size_t>(i) % painted.size()].icon)
          .paint(p, slot(i), zorl::theme::white);
    }
    benchmark::DoNotOptimize(p.shapes().data());
  }
}
BENCHMARK(BM_PaintersRecorded500)->Unit(benchmark::kMicrosecond);

}  // namespace
