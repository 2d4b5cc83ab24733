// The agents' step of the frame on the recording window: what the bridge is handed (the
// preference, the first wait reason that holds), and the open sheet, the preferences
// window and the command palette put back when serving the agents changed them.
#include "app/state/agents/agents.hpp"
#include "app/state/agents/agents_bridge.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/state/state_support.hpp"
#include "app/state/documents/background.hpp"

namespace {

using namespace tavelo::app;
namespace cb = tavelo::app::bridge_api;

// A port that answers nothing: the step itself never looks at it.
class QuietPort final : public cb::Port {
 public:
  // Hands back a callable that does nothing rather than an empty std::function, which would throw
  // when called.
  std::function<void()> waker() override { return [] {}; }
  void request_repaint_after(double) override {}
  double now() const override { return 0; }
  void request_screenshot(std::function<void(cb::Image)>) override {}
  void install_capture() override {}
  std::optional<std::vector<cb::Json>> controls() override { return std::nullopt; }
  cb::PromptAnswer confirm(const cb::Prompt&) override { return std::nullopt; }
};

// Records what it was handed, and runs `during` as its frame (an agent's command).
struct Record {
  // One entry per call, in call order. Nothing here empties it between steps, so a test that
  // counts entries clears it first.
  std::vector<bool> enabled;
  // Owned strings, because the bridge is handed a view that need not outlive the call. A nullopt
  // entry means the step reported no reason, which differs from having no entry at all.
  std::vector<std::optional<std::string>> reasons;
  int frames = 0;
};
// App owns the bridge and with_bridge replaces it, so what it sees goes into a Record held by the
// fixture, which a replacement leaves intact. The app belongs to the StateTest base and is
// destroyed after the fixture's own members, so a destructor added here must not touch record_.
class RecordingBridge final : public AgentBridge {
 public:
  RecordingBridge(Record& record, std::function<void(App&)> during) : record_(record), during_(std::move(during)) {}
  void set_enabled(bool on) override { record_.enabled.push_back(on); }
  void wait_because(std::optional<std::string_view> reason) override {
    record_.reasons.push_back(reason ? std::optional<std::string>(*reason) : std::nullopt);
  }
  void frame(cb::Port&, App& app) override {
    ++record_.frames;
    // The default `during` is an empty function, and calling one throws std::bad_function_call.
    if (during_) during_(app);
  }
  void stop(std::string_view) override {}
  cb::Facts facts() const override { return {}; }

 private:
  Record& record_;
  std::function<void(App&)> during_;
};

struct AgentsStep : testing::Test, state_test::StateTest {
  Record record;
  QuietPort port;
  void with_bridge(std::function<void(App&)> during = {}) {
    // Destroys any earlier bridge, while the entries already in record carry over to the new one.
    app.bridge = std::make_unique<RecordingBridge>(record, std::move(during));
  }
};

TEST(AgentsConfig, TheWindowsServerSettings) {
  const auto c = agents::config();
  // count() gives ticks in the field's own unit, so changing the duration's type fails here even
  // if the wait stays equally long.
  EXPECT_EQ(c.reply_wait.count(), 60'000);
  EXPECT_EQ(c.run_wait.count(), 600'000);
  EXPECT_EQ(c.token_wait.count(), 5'000);
  EXPECT_EQ(c.port, 27920);
  EXPECT_FALSE(c.port_from_env);
}

TEST_F(AgentsStep, HandsOverThePreferenceAndTheFirstReasonThatHolds) {
  with_bridge();
  struct Case {
    std::string_view what;
    std::function<void(App&)> set;
    // Passed to serve_agents as an argument because it is not part of App, unlike front.drag.
    // Either one alone gives the dragging reason.
    bool toolkit_drag;
    std::optional<std::string> want;
  };
  const std::string prefs_open = "Preferences is open in Tavelo's window";
  const std::string sheet_open = "a sheet is open in Tavelo's window";
  const std::string dragging = "something is being dragged in Tavelo's window";
  const std::string digitizing = "artwork is being digitized";
  // The job goes only into a tab in `others`, so a search of the front tab alone would miss it.
  const auto job_in_back_tab = [](App& a) {
    a.others.emplace_back();
    a.others.back().job.emplace();
  };
  // The rows fix the precedence: preferences, then a sheet or the palette, then a drag, then a
  // job, then a design being opened. The "over" rows set several at once; the sheet row also has
  // both drags and a front job, yet wants only the sheet's reason.
  const Case cases[] = {
      {"nothing", [](App&) {}, false, std::nullopt},
      {"the preferences window", [](App& a) { a.prefs.open = true; }, false, prefs_open},
      {"the preferences sheet", [](App& a) { a.sheet = SheetKind::Preferences; }, false, prefs_open},
      {"preferences over everything else",
       [&](App& a) {
         a.prefs.open = true;
         a.command_search_open = true;
         a.front.drag.emplace();
         job_in_back_tab(a);
       },
       true, prefs_open},
      {"a sheet", [](App& a) { a.sheet = SheetKind::Export; }, false, sheet_open},
      {"the command palette", [](App& a) { a.command_search_open = true; }, false, sheet_open},
      {"a sheet over a drag and a job",
       [&](App& a) {
         a.sheet = SheetKind::Array;
         a.front.drag.emplace();
         a.front.job.emplace();
       },
       true, sheet_open},
      {"the toolkit's drag", [](App&) {}, true, dragging},
      {"a canvas drag", [](App& a) { a.front.drag.emplace(); }, false, dragging},
      {"a drag over a job",
       [](App& a) {
         a.front.drag.emplace();
         a.front.job.emplace();
       },
       false, dragging},
      {"the front tab's job", [](App& a) { a.front.job.emplace(); }, false, digitizing},
      {"a job in a tab behind", job_in_back_tab, false, digitizing},
      {"a design opening",
       [](App& a) {
         // The reason names the file without its folder: "/designs/big.tavel" is reported as
         // "big.tavel".
         a.front.path = "/designs/big.tavel";
         a.front.opening = std::make_shared<OpenRun>();
       },
       false, "big.tavel is still being opened in Tavelo's window"},
      {"a design opening behind a job",
       [&](App& a) {
         a.front.path = "/designs/big.tavel";
         a.front.opening = std::make_shared<OpenRun>();
         job_in_back_tab(a);
       },
       false, digitizing},
  };
  for (const Case& c : cases) {
    // All rows share one app, so each field a row may set is cleared first. A prefs.open left from
    // the second row would outrank every later reason.
    app.prefs.open = false;
    app.sheet = SheetKind::None;
    app.command_search_open = false;
    app.front.drag.reset();
    app.front.job.reset();
    app.front.opening.reset();
    app.front.path.reset();
    app.others.clear();
    c.set(app);
    record.reasons.clear();
    serve_agents(app, port, c.toolkit_drag);
    // Exactly one call per step, with nullopt passed on when nothing holds, so the bridge also
    // learns that a reason has gone.
    ASSERT_EQ(record.reasons.size(), 1u) << c.what;
    EXPECT_EQ(record.reasons[0], c.want) << c.what;
    // Asking wait_reason directly must agree with what the step handed over.
    EXPECT_EQ(agents::wait_reason(app, c.toolkit_drag), c.want) << c.what;
  }

  // The loop's steps left entries here too; clearing them makes the final comparison cover just
  // the next three calls.
  record.enabled.clear();
  // A preference never chosen is handed over as false, the same as one turned off.
  app.library.agents_enabled.reset();
  serve_agents(app, port, false);
  app.library.agents_enabled = true;
  serve_agents(app, port, false);
  app.library.agents_enabled = false;
  serve_agents(app, port, false);
  EXPECT_EQ(record.enabled, (std::vector<bool>{false, true, false}));
}

TEST_F(AgentsStep, PutsBackWhatServingTheAgentsOpenedOrClosed) {
  struct Case {
    std::string_view what;
    std::function<void(App&)> before;  // the window as the person left it
    std::function<void(App&)> during;  // what an agent's command did
  };
  const Case cases[] = {
      {"a command opened a sheet", [](App&) {}, [](App& a) { a.open_sheet(SheetKind::Export); }},
      {"a command opened the preferences",
       [](App&) {},
       [](App& a) {
         a.prefs.open = true;
         a.prefs.opening = true;
         a.prefs.page = "agents";
         a.open_sheet(SheetKind::Preferences);
       }},
      {"a command opened the palette", [](App&) {}, [](App& a) { a.command_search_open = true; }},
      {"a told run closed the person's sheet and palette",
       [](App& a) {
         a.sheet = SheetKind::Threads;
         a.command_search_open = true;
       },
       [](App& a) {
         a.close_sheet();
         a.command_search_open = false;
       }},
      {"a command closed the preferences",
       [](App& a) {
         a.prefs.open = true;
         a.prefs.page = "appearance";
         a.sheet = SheetKind::Preferences;
       },
       [](App& a) {
         a.prefs.open = false;
         a.close_sheet();
       }},
  };
  for (const Case& c : cases) {
    app.sheet = SheetKind::None;
    // The rows assign app.sheet directly and leave this at None, so it must read None afterwards
    // even where the command went through open_sheet.
    app.sheet_opened_at = SheetKind::None;
    app.prefs = {};
    app.command_search_open = false;
    c.before(app);
    // Taken after `before` and ahead of the step, so these hold the person's state. In the last
    // row that is the Preferences sheet, prefs.open true and page "appearance".
    const SheetKind sheet = app.sheet;
    const bool prefs_open = app.prefs.open;
    const std::string page = app.prefs.page;
    const bool palette = app.command_search_open;
    with_bridge(c.during);
    serve_agents(app, port, false);
    EXPECT_EQ(app.sheet, sheet) << c.what;
    EXPECT_EQ(app.sheet_opened_at, SheetKind::None) << c.what;
    EXPECT_EQ(app.prefs.open, prefs_open) << c.what;
    EXPECT_EQ(app.prefs.page, page) << c.what;
    // No row sets this beforehand, so the true set by the command that opens the preferences must
    // not survive the step.
    EXPECT_FALSE(app.prefs.opening) << c.what;
    EXPECT_EQ(app.command_search_open, palette) << c.what;
  }

  // What else a command changed stays: only the three windows go back.
  app.sheet = SheetKind::None;
  app.prefs = {};
  // One command changes both kinds of state: the grid must stay flipped while the sheet it opened
  // goes back to None.
  with_bridge([](App& a) {
    a.show_grid = !a.show_grid;
    a.open_sheet(SheetKind::Export);
  });
  const bool grid = app.show_grid;
  serve_agents(app, port, false);
  EXPECT_EQ(app.show_grid, !grid);
  EXPECT_EQ(app.sheet, SheetKind::None);
}

TEST_F(AgentsStep, NothingWithoutABridge) {
  ASSERT_EQ(app.bridge, nullptr);  // the state built for tests has none
  serve_agents(app, port, false);
  // With a bridge this sheet and the drag would be reasons to wait; without one the step must
  // simply return and leave the sheet open.
  app.sheet = SheetKind::Export;
  serve_agents(app, port, true);
  EXPECT_EQ(app.sheet, SheetKind::Export);
  EXPECT_EQ(record.frames, 0);
}

}  // namespace
