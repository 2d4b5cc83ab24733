// A keystroke of the Preferences window's search: the whole window's frame in which a
// letter is typed into (or taken out of) the query, over the framework's pages and an
// application's twelve pages of its own (about 200 settings in all), so the results
// redraw every matching page; the hits alone; and forms_bench's 200-row form in the same
// run, as the yardstick. Headless, at 1440 by 920 points.
//   build/bench/prefs_search_bench
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "form_yardstick.hpp"
#include "window_bench.hpp"

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/settings_search.hpp"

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

// ---- forms_bench's form ----

// ---- the schema: the framework's pages and an application's own ----

pp::Field app_field(const std::string& page, int section, int n) {
  pp::Field f;
  f.page = page;
  f.id = page + ".setting_" + std::to_string(n);
  f.section = "Section " + std::to_string(section);
  f.help = "What setting " + std::to_string(n) + " of this page changes, in a sentence.";
  switch (n % 4) {
    case 0:
      f.label = "Show stitch scale " + std::to_string(n);
      f.kind = pp::kind::Bool{};
      f.default_value = pp::Def::boolean(false);
      break;
    case 1:
      f.label = "Density " + std::to_string(n);
      f.kind = pp::kind::Number{2, 0.1, 10, 0.05, std::string(" mm")};
      f.default_value = pp::Def::number(0.4);
      f.control = pp::Control::Slider;
      break;
    case 2:
      f.label = "Underlay " + std::to_string(n);
      f.kind = pp::kind::Choice{{{"edge", "Edge run"}, {"zigzag", "Zigzag"}, {"none", "None"}}};
      f.default_value = pp::Def::choice("edge");
      break;
    default:
      f.label = "Thread count " + std::to_string(n);
      f.kind = pp::kind::Whole{0, 100, 1, std::nullopt};
      f.default_value = pp::Def::whole(4);
      break;
  }
  return f;
}

prefs::PrefsEnv realistic_env() {
  prefs::PrefsEnv env;
  pp::SharedDefaults defaults;
  defaults.theme = "tavelo-chambray";
  env.schema = pp::shared(defaults);
  pp::add_agents(env.schema);
  for (int p = 0; p < 12; ++p) {
    const std::string id = "app_" + std::to_string(p);
    env.schema.add_page({id, "Design page " + std::to_string(p), "prefs_" + id, "Settings of designs",
                         {"embroidery", "stitches"}, 2});
    std::vector<pp::Field> fields;
    for (int n = 0; n < 15; ++n) fields.push_back(app_field(id, n / 5, n));
    env.schema.add_fields(std::move(fields));
  }
  env.words = {"Tavelo", "tavelo.example", "designs"};
  return env;
}

template <class App>
void run_headless(benchmark::State& state, App& app, const std::function<RawInput()>& input) {
  zorl::theme::set_panel_tokens(bevelled());
  FrameDriver driver(HeadlessOptions{{1440, 920}, 1.0f});
  driver.ctx().set_recording(false);
  add_font(driver.ctx());
  HeadlessHost& host = driver.host();
  for (int i = 0; i < 4; ++i) host.run_frame(app);  // fonts baked, the columns and areas settled
  for (auto _ : state) {
    RawInput raw = input();
    benchmark::DoNotOptimize(host.run_frame(app, raw));
  }
  zorl::theme::set_panel_tokens(std::nullopt);
}

void BM_FormRowsHeadless(benchmark::State& state) { bench_form::headless(state); }
BENCHMARK(BM_FormRowsHeadless)->Unit(benchmark::kMillisecond);

// Each measured frame types "e" after "scal" or takes it back with Backspace: the box
// has the focus, so the keystroke goes through its edit, and the results change.
void BM_SearchKeystrokeHeadless(benchmark::State& state) {
  struct App final : FrameApp {
    prefs::PrefsEnv env = realistic_env();
    pp::Values values = env.schema.defaults();
    prefs::PrefsState prefs_state;
    std::size_t results = 0;
    App() {
      prefs_state.open_at("layout");
      prefs_state.query = "scal";
    }
    void ui(Region& root) override {
      zorl::ui::registry::clear_handles();
      root.ctx().request_focus(prefs::search_box_id());
      benchmark::DoNotOptimize(prefs::preferences(root.ctx(), prefs_state, values, env));
    }
  } app;
  std::int64_t i = 0;
  run_headless(state, app, [&] {
    RawInput raw;
    event::Key back;
    back.key = Key::Backspace;
    back.pressed = true;
    event::Key up = back;
    up.pressed = false;
    if (i++ % 2 == 0) {
      raw.events = {up, event::Text{"e"}};
    } else {
      raw.events = {back};
    }
    return raw;
  });
  const std::vector<pp::Page> pages = prefs::shown_pages(app.env.schema.pages(), app.env);
  state.counters["fields"] = static_cast<double>(app.env.schema.fields.size());
  state.counters["results"] =
      static_cast<double>(prefs::flat_hits(prefs::search_hits("scale", app.env, pages)).size());
  state.SetLabel("the whole window, " + std::to_string(app.env.schema.fields.size()) + " settings, 1440 x 920");
}
BENCHMARK(BM_SearchKeystrokeHeadless)->Unit(benchmark::kMillisecond);

// The hits alone, as drive_search and the results each work them out once a frame.
void BM_SearchHits(benchmark::State& state) {
  const prefs::PrefsEnv env = realistic_env();
  const std::vector<pp::Page> pages = prefs::shown_pages(env.schema.pages(), env);
  for (auto _ : state) benchmark::DoNotOptimize(prefs::search_hits("scale", env, pages));
  state.SetLabel(std::to_string(env.schema.fields.size()) + " settings");
}
BENCHMARK(BM_SearchHits)->Unit(benchmark::kMicrosecond);

}  // namespace
