// Frame time of the Preferences window's keyboard shortcuts page over 400 commands in 10
// groups (one or two keys each on most, some locked, some only a person runs, a few of the
// person's own keys stored), 640 points wide at 1440 by 920 points, on the headless host
// and in the real window under the X server of scripts/with-xvfb.sh; the key map the page
// builds every frame on its own; and forms_bench's 200-row form in the same run, as the
// yardstick.
//   scripts/with-xvfb.sh build/bench/shortcuts_bench
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "form_yardstick.hpp"
#include "window_bench.hpp"

#include "zorl/commands/keys.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/prefs_shortcuts.hpp"
#include "zorl/ui/registry.hpp"

namespace {

using bench_form::Form;
using bench_form::form;
using bench_window::add_font;
using bench_window::bevelled;

using namespace zorl::gui;
using zorl::theme::Tokens;
namespace layout = zorl::ui::layout;
namespace pp = zorl::product::prefs;
namespace prefs = zorl::ui::prefs;
namespace pages = zorl::ui::prefs_pages;
using zorl::commands::keys::Chord;

constexpr int commands_count = 400;

// ---- forms_bench's form ----

// ---- the shortcuts page ----

// The command table and the window around the page; ids and groups live here, as an
// application's table keeps them.
struct Shortcuts {
  std::vector<std::string> ids;
  std::vector<std::string> groups;
  prefs::PrefsEnv env;
  prefs::PrefsState state;
  pp::Values values;

  Shortcuts() {
    const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::size_t keyed = 0;
    for (int g = 0; g < 10; ++g) groups.push_back("Group " + std::to_string(g + 1));
    for (int i = 0; i < commands_count; ++i) ids.push_back("group" + std::to_string(i % 10) + ".command_" + std::to_string(i));
    for (int i = 0; i < commands_count; ++i) {
      const auto k = static_cast<std::size_t>(i);
      zorl::commands::registry::Row row;
      row.id = ids[k];
      row.label = "Command number " + std::to_string(i + 1);
      row.group = groups[k % 10];
      row.no_params = true;
      row.agents = i % 7 != 0;
      row.locked = i % 50 == 3;
      // Keys of their own (36 letters and digits under 7 modifier sets, then Cmd with the
      // function keys), but for one pair that shares a key, so the page shows one conflict line.
      static const char* const mod_sets[] = {"Cmd+", "Cmd+Shift+", "Alt+", "Cmd+Alt+", "Shift+Alt+", "Cmd+Shift+Alt+",
                                             "Shift+"};
      if (i % 3 != 2) {
        const std::size_t n = keyed == 1 ? 0 : keyed;
        ++keyed;
        const std::string key = n < 252 ? mod_sets[n / 36] + std::string(1, chars[n % 36])
                                        : "Cmd+F" + std::to_string(n - 251);
        row.defaults.push_back(*Chord::parse(key));
      }
      if (i % 20 == 0) row.defaults.push_back(*Chord::parse("Shift+F" + std::to_string(1 + i / 20)));
      row.keys = row.defaults;
      env.shortcut_rows.push_back(std::move(row));
    }
    pp::Field field;
    field.id = "shortcuts.keys";
    field.label = "Keyboard shortcuts";
    field.page = "shortcuts";
    field.section = "Shortcuts";
    field.kind = pp::kind::Text{200'000};
    field.default_value = pp::Def::text("");
    field.control = pp::Control::Custom;
    env.schema.add_page({"shortcuts", "Shortcuts", "prefs_shortcuts", "Every command's keys.", {"keys"}, 3});
    env.schema.add_fields({field});
    (void)values.set(env.schema, "shortcuts.keys",
                     std::string(R"({"group1.command_1": ["F12"], "group2.command_2": [], "group5.command_5": ["Ctrl+Shift+F5", "Alt+Z"]})"));
    state.open_at("shortcuts");
  }
};

void page(Region& root, Shortcuts& s) {
  zorl::ui::registry::clear_handles();
  auto column = root.child_at({root.max_rect().min, {root.max_rect().min.x + 640, root.max_rect().max.y}},
                              Layout::down());
  layout::form_look(*column, Tokens::get());
  prefs::Cx cx(s.state, s.values, s.env, 0);
  pages::shortcuts(*column, cx);
  benchmark::DoNotOptimize(cx.changed);
}

void BM_FormRowsHeadless(benchmark::State& state) { bench_form::headless(state); }
BENCHMARK(BM_FormRowsHeadless)->Unit(benchmark::kMillisecond);

void BM_ShortcutsHeadless(benchmark::State& state) {
  bench_window::model_headless(state, Shortcuts(), page);
  state.SetLabel("the shortcuts page over 400 commands, 1440 x 920");
}
BENCHMARK(BM_ShortcutsHeadless)->Unit(benchmark::kMillisecond);

// The key map alone: built from the rows and the stored text, and its saved text, as the
// page does twice a frame.
void BM_ShortcutsKeymap(benchmark::State& state) {
  Shortcuts s;
  const auto rows = pages::bindable_rows(s.env.shortcut_rows);
  const std::string stored = s.values.text("shortcuts.keys");
  for (auto _ : state) {
    auto map = pages::keymap_of(rows, stored);
    benchmark::DoNotOptimize(map.saved());
  }
  state.SetLabel("400 commands");
}
BENCHMARK(BM_ShortcutsKeymap)->Unit(benchmark::kMicrosecond);

void BM_FormRowsWindow(benchmark::State& state) { bench_form::in_window(state, "shortcuts_bench"); }
BENCHMARK(BM_FormRowsWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ShortcutsWindow(benchmark::State& state) {
  bench_window::model_in_window(state, "shortcuts_bench", Shortcuts(), page);
  state.SetLabel("the shortcuts page over 400 commands, 1440 x 920, llvmpipe");
}
BENCHMARK(BM_ShortcutsWindow)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
