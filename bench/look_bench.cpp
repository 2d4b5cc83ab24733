// The look's costs on the headless host: the cold start (the interface fonts installed
// and the atlas baked for the built-in text styles, at 1 and 2 pixels per point, with the
// atlas's size), a frame of 500 icons (glyphs and painted ones), and an empty frame as
// the reference.
//   build/bench/look_bench
#include <string>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "zorl/gui/headless.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace {

using namespace zorl::gui;
namespace look = zorl::look;

struct Fn final : FrameApp {
  std::function<void(Region&)> fn;
  void ui(Region& root) override { fn(root); }
  bool persist_memory() const override { return false; }
};

// A text in every built-in style, so that each size is baked.
void every_style(Region& root) {
  for (const auto& [style, font] : root.style().text_styles) {
    TextFormat f;
    f.font = font;
    root.painter().text({10, 10}, layout(root.ctx(), "Hoop 4 \u00d7 4 in \u2318K", f), zorl::theme::white);
  }
}

void BM_LookColdStart(benchmark::State& state) {
  const float ppp = static_cast<float>(state.range(0));
  double atlas_bytes = 0;
  for (auto _ : state) {
    HeadlessHost host(HeadlessOptions{{1440, 920}, ppp});
    Context& ctx = host.ctx();
    ctx.set_recording(false);
    Fn app;
    app.fn = [&](Region&) {
      look::fonts::apply(ctx, zorl::ui::look::fonts());
      for (const Theme t : {Theme::Dark, Theme::Light}) {
        Style s = *ctx.style_of(t);
        zorl::ui::look::style(s, t == Theme::Dark ? zorl::theme::Tokens::dark() : zorl::theme::Tokens::light());
        ctx.set_style_of(t, std::move(s));
      }
    };
    host.run_frame(app);
    app.fn = every_style;
    host.run_frame(app);  // asks for the sizes
    host.run_frame(app);  // baked before this one
    ctx.make_current();
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas_bytes = 4.0 * atlas->TexWidth * atlas->TexHeight;  // the renderer's RGBA texture
  }
  state.counters["atlas_MiB"] = atlas_bytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_LookColdStart)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void run_frames(benchmark::State& state, const std::function<void(Region&)>& draw) {
  HeadlessHost host(HeadlessOptions{{1440, 920}, 1.0f});
  host.ctx().set_recording(false);
  Fn app;
  app.fn = [&](Region&) { look::fonts::install(host.ctx()); };
  host.run_frame(app);
  app.fn = draw;
  for (int i = 0; i < 3; ++i) host.run_frame(app);
  for (auto _ : state) benchmark::DoNotOptimize(host.run_frame(app));
}

void BM_EmptyFrame(benchmark::State& state) {
  run_frames(state, [](Region&) {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// 500 icons of 20 points by id from the installed (base) set: 450 glyphs, 50 painted.
void BM_IconFrame500(benchmark::State& state) {
  std::vector<std::string> ids;
  for (const auto& e : look::icons::base::entries()) ids.emplace_back(e.id);
  run_frames(state, [&](Region& root) {
    for (int i = 0; i < 500; ++i) {
      const float x = 10 + 24.0f * static_cast<float>(i % 50);
      const float y = 10 + 24.0f * static_cast<float>(i / 50);
      const std::string& id = i % 10 == 9 ? ids[139 + static_cast<std::size_t>(i / 10) % 16] : ids[static_cast<std::size_t>(i) % 139];
      look::icons::paint_ink(root, {{x, y}, {x + 20, y + 20}}, id, zorl::theme::white);
    }
  });
  state.SetLabel("450 glyphs, 50 painted");
}
BENCHMARK(BM_IconFrame500)->Unit(benchmark::kMicrosecond);

}  // namespace
