// Frame time of a synthetic form of 200 rows (a label, a bevelled button and a text
// field each) at 1440 by 920 points: on the headless host, and in the real window under
// the X server of scripts/with-xvfb.sh (Mesa's software renderer), where a frame is the
// whole round from one frame to the next (layout, drawing, rendering, swap). The
// reference for the widgets built on the layer.
//   scripts/with-xvfb.sh build/bench/gui_bench
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "window_bench.hpp"

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/theme/tokens.hpp"

namespace {

using bench_window::add_font;
using bench_window::bevelled;

using namespace zorl::gui;
using zorl::theme::Tokens;

constexpr int rows = 200;

// One frame of the form, as widgets will draw it: the layout and response of each part,
// its bevel, its text, its focus ring and its accessibility node.
void form(Region& root, const Tokens& tokens) {
  Context& ctx = root.ctx();
  const TextFormat body{{13, ""}};
  const Color field_ink = tokens.field_ink();
  for (int i = 0; i < rows; ++i) {
    auto row = root.child(Layout::across().centred(), std::nullopt);
    const std::string n = std::to_string(i + 1);
    const auto label = layout(ctx, "Row " + n + " spacing", body);
    const Response l = row->allocate({160, 22}, Sense::hover());
    row->painter().text({l.rect.min.x, l.rect.min.y + 4}, label, tokens.text);

    const auto caption = layout(ctx, "Apply " + n, body);
    const Response b = row->allocate({caption->size().x + 16, 22}, Sense::clicks());
    row->painter().rect_filled(b.rect, CornerRadii::same(tokens.radius_sm), b.hovered ? tokens.hover : tokens.control_fill);
    tokens.button_bevel(row->painter(), {b.rect, true, b.held, false, false}, b.held);
    row->painter().text({b.rect.min.x + 8, b.rect.min.y + 4}, caption, tokens.text);
    ctx.publish_node(b.id, Role::Button).label = "Apply " + n;
    paint_focus_ring(*row, b);

    const auto value = layout(ctx, n + ".50 mm", body);
    const Response f = row->allocate({240, 22}, Sense::click_and_drag());
    row->painter().rect_filled(f.rect, CornerRadii::same(tokens.radius_sm), tokens.field);
    tokens.input_bevel(row->painter(), {f.rect, true, f.held, false, false});
    row->painter().text({f.rect.min.x + 6, f.rect.min.y + 4}, value, field_ink);
    AccessNode& node = ctx.publish_node(f.id, Role::TextInput);
    node.label = "Row " + n + " spacing";
    node.value = n + ".50 mm";
    paint_focus_ring(*row, f);
  }
}

// The argument says whether the accessibility tree is built: the difference between the
// two runs is the tree's share of the frame.
void BM_FormHeadless(benchmark::State& state) {
  FrameDriver driver(HeadlessOptions{{1440, 920}, 1.0f});
  driver.ctx().set_recording(false);
  driver.ctx().set_accessibility(state.range(0) != 0);
  add_font(driver.ctx());
  const Tokens tokens = bevelled();
  HeadlessHost& host = driver.host();
  struct App final : FrameApp {
    const Tokens* tokens;
    void ui(Region& root) override { form(root, *tokens); }
  } app;
  app.tokens = &tokens;
  for (int i = 0; i < 3; ++i) host.run_frame(app);  // fonts baked, columns settled
  RawInput moving;
  for (auto _ : state) {
    // The pointer moves every frame, as it does while a person works.
    moving.events = {event::PointerMoved{{300.0f + static_cast<float>(state.iterations() % 100), 400}}};
    benchmark::DoNotOptimize(host.run_frame(app, moving));
  }
  state.SetLabel(state.range(0) != 0 ? "200 rows, 1440 x 920, tree" : "200 rows, 1440 x 920, no tree");
}
BENCHMARK(BM_FormHeadless)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(0);

void BM_FormWindow(benchmark::State& state) {
  const Tokens tokens = bevelled();
  bench_window::run_in_window(
      state, "gui_bench", [&](Context& ctx) { ctx.set_accessibility(state.range(0) != 0); },
      [&tokens](Region& root) { form(root, tokens); });
  state.SetLabel(state.range(0) != 0 ? "200 rows, 1440 x 920, llvmpipe, tree" : "200 rows, 1440 x 920, llvmpipe, no tree");
}
BENCHMARK(BM_FormWindow)->Unit(benchmark::kMillisecond)->Iterations(200)->Arg(1)->Arg(0);

}  // namespace
