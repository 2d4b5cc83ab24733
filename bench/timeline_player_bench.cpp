// Frame time of the sew-out player over a 300,000-stitch plan (40 colour blocks, 30 stops)
// in a 1440-point timeline strip with the product's look: playing at 20,000 stitches a
// second (the frame's own advance included), and scrubbing (headless: the pointer dragging
// the slider; in the window: the slider's pick made every frame). The timeline panel is
// timed the same way, so its frame can be read against the player's. Aim: under 1 ms.
// Headless, and in the real window under scripts/with-xvfb.sh.
//   scripts/with-xvfb.sh build/bench/timeline_player_bench
#include <cstddef>
#include <memory>

#include <benchmark/benchmark.h>

#include "app_window.hpp"
#include "app/shell/steps.hpp"
#include "window_bench.hpp"

#include "app/panels/panels.hpp"
#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/panels/sewout_player.hpp"
#include "pattern/pattern.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace {

namespace gui = zorl::gui;
namespace app = tavelo::app;
using tavelo::pattern::Cmd;

constexpr std::size_t stitch_count = 300000;

tavelo::pattern::Pattern big_plan() {
  tavelo::pattern::Pattern p;
  p.stitches.resize(stitch_count);
  for (std::size_t i = 0; i < stitch_count; ++i) {
    p.stitches[i].x = static_cast<std::int32_t>(i % 1000);
    p.stitches[i].y = static_cast<std::int32_t>(i / 1000);
  }
  for (std::size_t k = 1; k < 40; ++k) p.stitches[k * 7500].cmd = Cmd::ColorChange;
  for (std::size_t k = 0; k < 30; ++k) p.stitches[k * 10000 + 3333].cmd = Cmd::Stop;
  p.stitches.back().cmd = Cmd::End;
  for (std::size_t k = 0; k < 40; ++k) {
    p.colours.push_back({{static_cast<std::uint8_t>(k * 6), 90, static_cast<std::uint8_t>(255 - k * 6)}, ""});
  }
  return p;
}

// The window's state with the big plan, on a recording host whose clock the frames move.
struct Rig {
  std::shared_ptr<app::FakeHost> host = std::make_shared<app::FakeHost>();
  std::shared_ptr<app::App> state = std::make_shared<app::App>(app::App::with_library(*host, {}));
  Rig() {
    app::Doc& d = state->front;
    d.plan = big_plan();
    d.plan_generation = 1;
    d.replan = false;
    d.sewout.position = stitch_count;
  }
  app::Sewout& sewout() const { return state->front.sewout; }
  // One frame of playing: the frame's advance, then a fresh start once the end is reached.
  void advance() const {
    host->clock += 1.0 / 60.0;
    tick_simulation(*state, *host);
    if (!sewout().playing) app::press_play(sewout(), stitch_count, false);
  }
};

void product_look(gui::Context& ctx) { bench_app::install_look(ctx); }

gui::Rect strip_of(const gui::Region& root) {
  const gui::Rect all = root.max_rect();
  return {{all.min.x + 12.0f, all.max.y - 44.0f}, {all.max.x - 12.0f, all.max.y}};
}

void draw_player(gui::Region& root, const Rig& rig) {
  auto strip = root.child_at(strip_of(root), gui::Layout::across().centred(), "timeline");
  app::panels::player(*strip, *rig.state, rig.state->front.plan.stitches.size());
}

void draw_timeline(gui::Region& root, const Rig& rig) {
  auto strip = root.child_at(strip_of(root), gui::Layout::down(), "timeline");
  app::panels::timeline(*strip, *rig.state);
}

// The rig with its plan playing at 20,000 stitches a second.
Rig playing_rig() {
  Rig rig;
  app::press_play(rig.sewout(), stitch_count, false);
  rig.sewout().speed = 20000.0f;
  return rig;
}

// A frame that plays one frame's worth, then draws with `draw`.
auto playing_frame(const Rig& rig, void (*draw)(gui::Region&, const Rig&)) {
  return [rig, draw](gui::Region& root) {
    rig.advance();
    draw(root, rig);
  };
}

// The pointer pressed on the slider's left part, then dragged along it again and again. The
// frames are counted here: the benchmark's own count moves only between its batches.
auto scrub_drag() {
  return [frame = std::make_shared<std::int64_t>(0)](std::int64_t) {
    const std::int64_t f = (*frame)++;
    const float y = 920.0f - 22.0f;
    const float x = 260.0f + static_cast<float>(f % 200) * 4.0f;
    gui::RawInput raw;
    raw.events = {gui::event::PointerMoved{{x, y}}};
    // Pressed once the pointer has been over the slider for a frame, as a person's would be.
    if (f == 1) raw.events.emplace_back(gui::event::PointerButton{{x, y}, gui::PointerButton::Primary, true, {}});
    return raw;
  };
}

void BM_PlayerPlayingHeadless(benchmark::State& state) {
  bench_window::run_headless(state, playing_frame(playing_rig(), draw_player), bench_window::sweep_right(600, 300),
                             product_look);
  state.SetLabel("300,000 stitches, playing at 20,000 st/s");
}
BENCHMARK(BM_PlayerPlayingHeadless)->Unit(benchmark::kMicrosecond);

void BM_PlayerScrubbingHeadless(benchmark::State& state) {
  Rig rig;
  bench_window::run_headless(
      state, [rig](gui::Region& root) { draw_player(root, rig); }, scrub_drag(), product_look);
  state.counters["simulating"] = rig.sewout().held ? 1.0 : 0.0;
  state.counters["position"] = static_cast<double>(rig.sewout().position);
  state.SetLabel("300,000 stitches, the slider dragged");
}
BENCHMARK(BM_PlayerScrubbingHeadless)->Unit(benchmark::kMicrosecond);

void BM_TimelinePlayingHeadless(benchmark::State& state) {
  bench_window::run_headless(state, playing_frame(playing_rig(), draw_timeline), bench_window::sweep_right(600, 300),
                             product_look);
  state.SetLabel("the timeline panel, 300,000 stitches, playing");
}
BENCHMARK(BM_TimelinePlayingHeadless)->Unit(benchmark::kMicrosecond);

void BM_PlayerPlayingWindow(benchmark::State& state) {
  bench_window::run_in_window(state, "timeline_player_bench", product_look, playing_frame(playing_rig(), draw_player));
  state.SetLabel("300,000 stitches, playing, llvmpipe");
}
BENCHMARK(BM_PlayerPlayingWindow)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_PlayerScrubbingWindow(benchmark::State& state) {
  Rig rig;
  auto frame = std::make_shared<std::size_t>(0);
  bench_window::run_in_window(state, "timeline_player_bench", product_look, [rig, frame](gui::Region& root) {
    app::scrub_to(rig.sewout(), stitch_count, static_cast<float>((*frame)++ % 200) / 200.0f);
    draw_player(root, rig);
  });
  state.SetLabel("300,000 stitches, a new pick every frame, llvmpipe");
}
BENCHMARK(BM_PlayerScrubbingWindow)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_TimelinePlayingWindow(benchmark::State& state) {
  bench_window::run_in_window(state, "timeline_player_bench", product_look,
                              playing_frame(playing_rig(), draw_timeline));
  state.SetLabel("the timeline panel, 300,000 stitches, playing, llvmpipe");
}
BENCHMARK(BM_TimelinePlayingWindow)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
