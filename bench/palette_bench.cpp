// The command palette over 200 commands with 12 run lately, one keystroke of a 12-letter
// query per iteration: the ranking alone, and a whole frame of the palette on the headless
// host and in the real window. Beside them, in the same run, the 200-row form of
// forms_bench (the same rows, rebuilt here) as the yardstick of a heavy frame. Aims: the
// ranking under 1 ms, the headless frame under 2 ms.
//   scripts/with-xvfb.sh build/bench/palette_bench
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "form_yardstick.hpp"
#include "window_bench.hpp"

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/command_palette.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

namespace {

using bench_form::Form;
using bench_form::form;
using bench_window::add_font;
using bench_window::bevelled;

using namespace zorl::gui;
using zorl::theme::Tokens;
namespace layout = zorl::ui::layout;
namespace cp = zorl::ui::command_palette;
using zorl::commands::registry::Row;

constexpr std::size_t commands = 200;
constexpr std::size_t recent_count = 12;
constexpr std::string_view query = "satin column";  // 12 letters, typed one per frame

// A command table as an application builds it: texts owned by the table, rows that view
// them, some disabled, some with a chord, every fifth for a person only.
struct Table {
  std::vector<std::string> ids;
  std::vector<std::string> helps;
  std::vector<Row> rows;
  std::vector<std::string> recent;
  Table() {
    static constexpr std::array<std::string_view, 10> verbs{"Add", "Convert", "Export", "Split", "Join",
                                                            "Fill", "Outline", "Align", "Resize", "Send"};
    static constexpr std::array<std::string_view, 20> things{
        "satin column", "tatami fill", "running stitch", "lettering", "appliqué", "cross stitch", "motif run",
        "jump", "trim", "colour change", "hoop", "selection", "layer", "guide", "grid", "pattern", "object",
        "design", "thread", "machine"};
    ids.reserve(commands);
    helps.reserve(commands);
    for (std::size_t i = 0; i < commands; ++i) {
      const std::string_view verb = verbs[i % verbs.size()];
      const std::string_view thing = things[(i / verbs.size()) % things.size()];
      ids.push_back("cmd." + std::to_string(i));
      helps.push_back(std::string(verb) + " the " + std::string(thing) + " of the current design");
    }
    for (std::size_t i = 0; i < commands; ++i) {
      Row r;
      r.id = ids[i];
      r.label = std::string(verbs[i % verbs.size()]) + " " + std::string(things[(i / verbs.size()) % things.size()]);
      r.help = helps[i];
      r.icon = i % 3 == 0 ? "search" : "";
      r.palette = true;
      r.agents = i % 5 != 0;
      if (i % 7 == 0) r.enabled = "No design open";
      if (i % 4 == 0) r.keys.push_back(*zorl::commands::keys::Chord::parse("Ctrl+Shift+" + std::string(1, static_cast<char>('A' + i % 26))));
      rows.push_back(std::move(r));
    }
    for (std::size_t i = 0; i < recent_count; ++i) recent.push_back(ids[i * 13 % commands]);
  }
};

// The ranking and cut to 60 of one keystroke: the query grows a letter at a time.
void BM_PaletteRanking(benchmark::State& state) {
  const Table table;
  std::size_t typed = 0;
  for (auto _ : state) {
    typed = typed % query.size() + 1;
    benchmark::DoNotOptimize(cp::listed(query.substr(0, typed), table.rows, table.recent));
  }
  state.SetLabel("200 commands, 12 recent, 1 to 12 letters");
}
BENCHMARK(BM_PaletteRanking)->Unit(benchmark::kMicrosecond);

// The palette app: opened once, each frame brings the next letter as typed text, and
// after the twelfth the query starts again.
struct PaletteApp final : FrameApp {
  Table table;
  cp::CommandSearch search;
  PaletteApp() {
    search.open();
    search.recent = table.recent;
  }
  void ui(Region& root) override {
    zorl::ui::registry::clear_handles();
    if (search.query.size() >= query.size()) search.query.clear();
    benchmark::DoNotOptimize(cp::command_search(root.ctx(), search, table.rows, true));
  }
  RawInput next_key() const {
    RawInput raw;
    const std::size_t typed = search.query.size() >= query.size() ? 0 : search.query.size();
    raw.events = {event::Text{std::string(1, query[typed])}};
    return raw;
  }
};

void BM_PaletteFrameHeadless(benchmark::State& state) {
  zorl::theme::set_panel_tokens(Tokens::light());
  FrameDriver driver(HeadlessOptions{{1440, 920}, 1.0f});
  driver.ctx().set_recording(false);
  add_font(driver.ctx());
  HeadlessHost& host = driver.host();
  PaletteApp app;
  for (int i = 0; i < 3; ++i) host.run_frame(app);  // fonts baked, the field focused
  std::size_t letters = 0;  // frames after which the field held the typed text
  for (auto _ : state) {
    benchmark::DoNotOptimize(host.run_frame(app, app.next_key()));
    if (!app.search.query.empty()) ++letters;
  }
  zorl::theme::set_panel_tokens(std::nullopt);
  if (letters == 0) state.SkipWithError("the typed letters did not reach the field");
  state.SetLabel("200 commands, a letter a frame, 1440 x 920");
}
BENCHMARK(BM_PaletteFrameHeadless)->Unit(benchmark::kMillisecond);

void BM_PaletteFrameWindow(benchmark::State& state) {
  zorl::theme::set_panel_tokens(Tokens::light());
  auto app = std::make_shared<PaletteApp>();
  bench_window::run_in_window(
      state, "palette_bench", [](Context&) {},
      [app](Region& root) {
        // The window host has no input hook here: the letter goes straight into the query,
        // as the field would put it.
        if (app->search.query.size() >= query.size()) app->search.query.clear();
        app->search.query.push_back(query[app->search.query.size()]);
        zorl::ui::registry::clear_handles();
        benchmark::DoNotOptimize(cp::command_search(root.ctx(), app->search, app->table.rows, true));
      });
  zorl::theme::set_panel_tokens(std::nullopt);
  state.SetLabel("200 commands, a letter a frame, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_PaletteFrameWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

// ---- the yardstick: forms_bench's 200-row form, headless ----

void BM_FormRowsHeadless(benchmark::State& state) { bench_form::headless(state); }
BENCHMARK(BM_FormRowsHeadless)->Unit(benchmark::kMillisecond);

}  // namespace
