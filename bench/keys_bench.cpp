// One frame's keys over a 400-row command table: ten presses collected from the input
// records (some with a second chord from the key's place, a paste among them) and each
// resolved as the key pass does, in the scope "window" and then in "sewout", "letter",
// "satin" and the global scope; and the whole key pass on the recording host with
// commands that do nothing. Aim: 50 µs for the ten.
//   build/bench/keys_bench
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "zorl/commands/registry.hpp"

namespace {

using namespace tavelo::app;
namespace registry = zorl::commands::registry;

struct Table {
  std::vector<std::string> ids;
  std::vector<std::string> chords;
  registry::Registry<App> rows;
};

// 400 rows: every letter, digit and function key under eight modifier sets, then named
// keys; one in eight scoped, the scopes taking turns.
Table make_table() {
  Table t;
  std::vector<std::string> keys;
  for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) keys.emplace_back(1, c);
  for (int f = 1; f <= 12; ++f) keys.push_back("F" + std::to_string(f));
  const std::vector<std::string> mods{"",           "Cmd+",     "Shift+",     "Alt+",
                                      "Cmd+Shift+", "Cmd+Alt+", "Alt+Shift+", "Cmd+Alt+Shift+"};
  for (const auto& m : mods) {
    for (const auto& k : keys) t.chords.push_back(m + k);
  }
  for (const char* k : {"Delete", "Escape", "Enter", "Home", "End", "PageUp", "PageDown", "Left", "Right", "Up", "Down",
                        "Insert", "Backspace", "Space", "Tab", "Comma"}) {
    t.chords.emplace_back(k);
  }
  t.chords.resize(400);
  t.ids.reserve(t.chords.size());
  for (std::size_t i = 0; i < t.chords.size(); ++i)
    t.ids.push_back("group" + std::to_string(i % 10) + ".row" + std::to_string(i));
  static constexpr std::string_view scopes[] = {"window", "sewout", "letter", "satin"};
  std::vector<registry::CommandSpec<App>> specs;
  specs.reserve(t.ids.size());
  for (std::size_t i = 0; i < t.ids.size(); ++i) {
    registry::CommandSpec<App> s;
    s.id = t.ids[i];
    s.keys = {t.chords[i]};
    if (i % 8 == 7) s.scope = scopes[(i / 8) % 4];
    s.run_fn = [](App&, const registry::Call&) -> registry::Reply { return registry::Json(); };
    specs.push_back(std::move(s));
  }
  t.rows = registry::Registry<App>(std::move(specs));
  return t;
}

std::vector<input::Event> ten_presses() {
  const auto key = [](std::string name, std::uint8_t mods, std::optional<std::string> physical = std::nullopt) {
    input::Key k;
    k.key = std::move(name);
    k.physical = std::move(physical);
    k.pressed = true;
    k.modifiers = mods;
    return input::Event{k};
  };
  return {key("R", 0),
          key("Z", modifier::command, "Y"),
          key("S", modifier::command | modifier::shift),
          key("Delete", 0),
          key("F5", modifier::alt),
          key("Q", modifier::alt | modifier::shift, "A"),
          input::Paste{"pasted text"},
          key("Escape", 0),
          key("Keypad5", 0),  // no chord at all
          key("PageDown", modifier::command)};
}

void BM_CollectAndResolveTenPresses(benchmark::State& state) {
  FakeHost host;
  App app = App::with_library(host, tavelo::production::Library{});
  const Table table = make_table();
  app.keymap = table.rows.keymap();
  app.key_rows = &table.rows;
  const std::vector<input::Event> events = ten_presses();
  std::size_t found = 0;
  for (auto _ : state) {
    const auto presses = commands::collect_presses(events);
    for (const auto& p : presses) {
      if (press_command(app, p.chords, "window")) ++found;
      for (const std::string_view scope : {"sewout", "letter", "satin", ""}) {
        if (press_command(app, p.chords, scope)) {
          ++found;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["commands_found_per_frame"] = benchmark::Counter(static_cast<double>(found) /
                                                                  static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CollectAndResolveTenPresses)->Unit(benchmark::kMicrosecond);

void BM_KeyPassTenPresses(benchmark::State& state) {
  FakeHost host;
  App app = App::with_library(host, tavelo::production::Library{});
  const Table table = make_table();
  app.keymap = table.rows.keymap();
  app.key_rows = &table.rows;
  std::size_t ran = 0;
  app.run_command = [&](App&, std::string_view) { ++ran; };
  host.frame_events = ten_presses();
  for (auto _ : state) {
    keys(app, host);
    benchmark::DoNotOptimize(ran);
  }
}
BENCHMARK(BM_KeyPassTenPresses)->Unit(benchmark::kMicrosecond);

}  // namespace
