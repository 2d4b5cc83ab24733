// What the toolkit's frame benchmarks share: the bench font, a light theme with a bevel, and
// a real 1440 x 920 window whose frames are the benchmark's iterations.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/theme/tokens.hpp"

namespace bench_window {

inline void add_font(zorl::gui::Context& ctx) {
  std::ifstream in(TAVELO_BENCH_FONT, std::ios::binary);
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                 std::istreambuf_iterator<char>());
  if (ctx.fonts().add_font({"ui", bytes, {}})) (void)ctx.fonts().set_family("", {"ui"});
}

inline zorl::theme::Tokens bevelled() {
  zorl::theme::Tokens t = zorl::theme::Tokens::light();
  t.borders.bevel = zorl::theme::Bevel{1, zorl::theme::white, zorl::theme::from_rgb(0xdfdfdf),
                                       zorl::theme::from_rgb(0x808080), zorl::theme::black};
  return t;
}

// Draws `draw(root)` every frame of a real window of `size` points, after `setup(ctx)`
// once, with `input(frame)`'s events added to each frame's (the frame counted from the
// first measured one, negative while warming up): three frames to warm up, then each
// frame ends one measured iteration, so the time between two is a whole frame, its
// buffer swap included. Without a display the benchmark is skipped.
template <class Setup, class Draw, class Input>
void run_in_window(benchmark::State& state, const char* title, zorl::gui::Vec2 size, Setup setup, Draw draw,
                   Input input) {
  using namespace zorl::gui;
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display: run under scripts/with-xvfb.sh");
    return;
  }
  struct App final : FrameApp {
    benchmark::State* state;
    Draw draw;
    Input input;
    int warm = 3;
    std::int64_t frame = -3;
    App(benchmark::State* s, Draw d, Input i) : state(s), draw(std::move(d)), input(std::move(i)) {}
    void raw_input_hook(Context& ctx, RawInput& raw) override {
      for (InputEvent& e : input(ctx, frame)) raw.events.push_back(std::move(e));
    }
    void ui(Region& root) override {
      draw(root);
      root.ctx().request_repaint();
      ++frame;
      if (warm > 0) {
        --warm;
        return;
      }
      if (!state->KeepRunning()) root.ctx().send_viewport(close);
    }
    ClearColor clear_color(const Visuals&) const override { return {0.95f, 0.95f, 0.95f, 1}; }
    bool persist_memory() const override { return false; }
    const ViewportCommand close = viewport::Close{};
  };
  WindowOptions options;
  options.title = title;
  options.inner_size = size;
  options.pace_frames = false;  // each frame as soon as the last is drawn: its cost, not the screen's rate
  auto status = WindowHost(options).run([&](Context& ctx) {
    add_font(ctx);
    setup(ctx);
    return std::make_unique<App>(&state, draw, input);
  });
  if (!status) state.SkipWithError(status.error().message.c_str());
}

// The same at 1440 x 920 with no input of its own.
template <class Setup, class Draw>
void run_in_window(benchmark::State& state, const char* title, Setup setup, Draw draw) {
  run_in_window(state, title, zorl::gui::Vec2{1440, 920}, std::move(setup), std::move(draw),
                [](zorl::gui::Context&, std::int64_t) { return std::vector<zorl::gui::InputEvent>{}; });
}

// The pointer of a measured frame: moving right along y from x over 100 points, or down
// along x from y over `span` points, one point a frame.
inline auto sweep_right(float x, float y) {
  return [x, y](std::int64_t frame) {
    zorl::gui::RawInput raw;
    raw.events = {zorl::gui::event::PointerMoved{{x + static_cast<float>(frame % 100), y}}};
    return raw;
  };
}
inline auto sweep_down(float x, float y, std::int64_t span) {
  return [x, y, span](std::int64_t frame) {
    zorl::gui::RawInput raw;
    raw.events = {zorl::gui::event::PointerMoved{{x, y + static_cast<float>(frame % span)}}};
    return raw;
  };
}

// Draws `draw(root)` every frame on the headless host, 1440 x 920 at one pixel a point in
// the bevelled light theme, after `setup(ctx)` once: three frames to bake the fonts and
// settle layouts, then one frame an iteration with `input(iteration)`.
template <class Draw, class Input, class Setup>
void run_headless(benchmark::State& state, Draw draw, Input input, Setup setup) {
  using namespace zorl::gui;
  zorl::theme::set_panel_tokens(bevelled());
  FrameDriver driver(HeadlessOptions{{1440, 920}, 1.0f});
  driver.ctx().set_recording(false);
  add_font(driver.ctx());
  setup(driver.ctx());
  struct App final : FrameApp {
    Draw draw;
    explicit App(Draw d) : draw(std::move(d)) {}
    void ui(Region& root) override { draw(root); }
  } app(std::move(draw));
  HeadlessHost& host = driver.host();
  for (int i = 0; i < 3; ++i) host.run_frame(app);
  for (auto _ : state) {
    RawInput raw = input(static_cast<std::int64_t>(state.iterations()));
    benchmark::DoNotOptimize(host.run_frame(app, raw));
  }
  zorl::theme::set_panel_tokens(std::nullopt);
}

// The same with the pointer moving across the left half.
template <class Draw>
void run_headless(benchmark::State& state, Draw draw) {
  run_headless(state, std::move(draw), sweep_right(300.0f, 400.0f), [](zorl::gui::Context&) {});
}

// `draw(root, model)` headless over one model kept for the whole run.
template <class Model, class Draw, class Input = decltype(sweep_right(0, 0))>
void model_headless(benchmark::State& state, Model model, Draw draw, Input input = sweep_right(300.0f, 400.0f)) {
  auto m = std::make_shared<Model>(std::move(model));
  run_headless(state, [m, draw](zorl::gui::Region& root) { draw(root, *m); }, std::move(input),
               [](zorl::gui::Context&) {});
}

// `draw(root, model)` in a real window in the bevelled light theme.
template <class Model, class Draw, class Setup>
void model_in_window(benchmark::State& state, const char* title, Model model, Draw draw, Setup setup) {
  zorl::theme::set_panel_tokens(bevelled());
  auto m = std::make_shared<Model>(std::move(model));
  run_in_window(state, title, std::move(setup), [m, draw](zorl::gui::Region& root) { draw(root, *m); });
  zorl::theme::set_panel_tokens(std::nullopt);
}
template <class Model, class Draw>
void model_in_window(benchmark::State& state, const char* title, Model model, Draw draw) {
  model_in_window(state, title, std::move(model), std::move(draw), [](zorl::gui::Context&) {});
}

}  // namespace bench_window
