/*
 * Checks the agents, privacy and updates pages in two steps. The functions that turn facts into
 * lines are first compared as whole lists, wording and tone included; then the pages are drawn in
 * frames to see which sections appear and what a click asks for. The frame tests share a fixture
 * that keeps the driver, state, environment and edited values between frames and copies the
 * context's action out after each one. A test changes the environment or the values, draws again
 * and looks at what that frame published or painted.
 */
#include "zorl/ui/prefs_info_pages.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/product/prefs.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/ui/agents.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/prefs_pages.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/sheets.hpp"

namespace zorl::ui::prefs_pages {
namespace {

using agents::AgentActivity;
using agents::AgentsFacts;
using Kind = InfoLine::Kind;
using test_support::in_frame;
using test_support::published_rect;

// The first word is the product name that the expected sentences contain.
const sheets::Words tavelo{"Tavelo", "tavelo.example", "designs"};

// These builders fill all four members, so a comparison covers kind, label, text and tone. A
// status has no label, and the other kinds have tone 0.
InfoLine status(std::string text, std::uint8_t tone) { return {Kind::Status, {}, std::move(text), tone}; }
InfoLine value(std::string label, std::string text) { return {Kind::Value, std::move(label), std::move(text), 0}; }
InfoLine dim_line(std::string text) { return {Kind::Dim, {}, std::move(text), 0}; }
InfoLine item_line(std::string title, std::string text) { return {Kind::Item, std::move(title), std::move(text), 0}; }
const InfoLine gap{Kind::Gap, {}, {}, 0};

// The closing paragraph when the facts carry no note. A note takes the place of the second
// sentence, while the first, about the token, stays.
const std::string standard_paragraph =
    "An agent needs the token, which only your user account can read. Anything that works a machine or sends "
    "work out asks you in Tavelo's window first, and runs only if you allow it.";

struct ConnectionCase {
  const char* what;
  AgentsFacts facts;
  std::vector<InfoLine> lines;
};

// What the page promises about the channel (a loopback-only listener, a token only the
// person's account reads) must read exactly so for every combination of facts.
TEST(PrefsInfoPages, ConnectionLinesPerFactCombination) {
  // Default facts have neither a listener nor an error. That reads as "Off", with no count of
  // connections.
  AgentsFacts closed;
  AgentsFacts open;
  open.listening = "127.0.0.1:47615";
  open.token_file = "/home/ada/.config/tavelo/agents/token";
  open.mcp_server = "tavelo --mcp";
  AgentsFacts busy = open;
  busy.waiting = "a sheet is open";
  busy.connections = 2;
  // A missing token file or server command drops its line altogether; no blank value is shown.
  busy.token_file.reset();
  busy.mcp_server.reset();
  busy.note = "Nothing of Tavelo works a machine.";
  AgentsFacts failed;
  failed.error = "address in use";
  failed.waiting = "a sheet is open";  // no channel, so nothing waits on it
  failed.connections = 3;              // no channel, so no count either
  // The token file depends on its own field alone, so its line appears even though the channel
  // failed.
  failed.token_file = "/tmp/t";
  // Adding a listener to the failed facts brings out the waiting line and the count of 3 that were
  // held back, and the error no longer shows.
  AgentsFacts both = failed;
  both.listening = "[::1]:47615";
  both.token_file.reset();

  // The order of lines is fixed: status, waiting, connections, token file, server, gap, paragraph.
  // Listening has tone 3, waiting and failure have 1, and off has 0.
  const std::vector<ConnectionCase> cases{
      {"closed", closed, {status("Off: nothing can connect.", 0), gap, dim_line(standard_paragraph)}},
      {"open with no connections",
       open,
       {status("Listening on 127.0.0.1:47615, for this computer only.", 3), value("Connections", "0"),
        value("Token file", "/home/ada/.config/tavelo/agents/token"), value("MCP server", "tavelo --mcp"), gap,
        dim_line(standard_paragraph)}},
      {"open, commands waiting, own note",
       busy,
       {status("Listening on 127.0.0.1:47615, for this computer only.", 3),
        status("Agents' commands wait: a sheet is open. Reading goes on.", 1), value("Connections", "2"), gap,
        dim_line("An agent needs the token, which only your user account can read. Nothing of Tavelo works a "
                 "machine.")}},
      {"failed to start",
       failed,
       {status("The channel couldn't start: address in use", 1), value("Token file", "/tmp/t"), gap,
        dim_line(standard_paragraph)}},
      {"listening wins over an old error",
       both,
       {status("Listening on [::1]:47615, for this computer only.", 3),
        status("Agents' commands wait: a sheet is open. Reading goes on.", 1), value("Connections", "3"), gap,
        dim_line(standard_paragraph)}},
  };
  for (const ConnectionCase& c : cases) {
    EXPECT_EQ(connection_lines(c.facts, tavelo), c.lines) << c.what;
  }
}

TEST(PrefsInfoPages, ActivityLinesAndCaption) {
  AgentsFacts none;
  EXPECT_EQ(activity_lines(none), (std::vector<InfoLine>{dim_line("Nothing yet.")}));
  // An empty list gives no caption at all, not "0".
  EXPECT_EQ(activity_caption(none), std::nullopt);

  AgentsFacts two;
  two.activity = {{"just now", "design.open (claude, 1)", "done", 0},
                  {"2 min ago", "machine.send (cli, 2)", "refused", 2}};
  // Each row becomes the time, two spaces, the action, a colon and the result, and its tone is
  // passed on unchanged.
  EXPECT_EQ(activity_lines(two), (std::vector<InfoLine>{status("just now  design.open (claude, 1): done", 0),
                                                        status("2 min ago  machine.send (cli, 2): refused", 2)}));
  EXPECT_EQ(activity_caption(two), "2");

  // More than the bridge keeps: the page still stops at twenty, in list order.
  AgentsFacts many;
  // Of 25 rows the first 20 are kept, "0 s ago" to "19 s ago". The caption counts the rows shown,
  // so it reads 20 and not 25.
  for (int i = 0; i < 25; ++i) many.activity.push_back({std::to_string(i) + " s ago", "view.fit", "done", 1});
  const std::vector<InfoLine> lines = activity_lines(many);
  // ASSERT and not EXPECT, because front() and back() on an empty list would be undefined.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), status("0 s ago  view.fit: done", 1));
  EXPECT_EQ(lines.back(), status("19 s ago  view.fit: done", 1));
  EXPECT_EQ(activity_caption(many), "20");
}

// The privacy page states that nothing but update checks goes out; both wordings exactly.
TEST(PrefsInfoPages, PrivacyLinesForAutomaticChecksOnAndOff) {
  // This text and the closing line are the same in both cases; the flag changes only the wording
  // about update checks.
  const std::string reports = "Only when you send one, from your own mail or browser, with just what you ticked.";
  const InfoLine nothing_else = dim_line("Nothing else: no usage statistics, no tracking, and never your designs.");
  EXPECT_EQ(privacy_lines(true, tavelo),
            (std::vector<InfoLine>{item_line("Update checks",
                                             "When it opens and once a day: Tavelo's version, your system and the "
                                             "update channel. Turn them off on the Updates page."),
                                   item_line("Problem reports", reports), gap, nothing_else}));
  EXPECT_EQ(privacy_lines(false, tavelo),
            (std::vector<InfoLine>{item_line("Update checks",
                                             "Only when you ask (Check for Updates\u2026): Tavelo's version, your "
                                             "system and the update channel. Automatic checks are off."),
                                   item_line("Problem reports", reports), gap, nothing_else}));
}

TEST(PrefsInfoPages, VersionLines) {
  sheets::UpdateFacts facts;
  facts.version = "1.4.2";
  EXPECT_EQ(version_lines(facts, tavelo),
            (std::vector<InfoLine>{value("Version", "Tavelo 1.4.2"), value("Updates", "Not checked yet.")}));
  // A problem adds a line at the end with tone 1 and leaves the two lines above it as they were.
  facts.problem = "The update to 1.5.0 did not start.";
  EXPECT_EQ(version_lines(facts, tavelo),
            (std::vector<InfoLine>{value("Version", "Tavelo 1.4.2"), value("Updates", "Not checked yet."),
                                   status("The update to 1.5.0 did not start.", 1)}));
}

// ---- the pages in a frame ----

// The pages as the window's dispatcher draws them, with their schema fields.
void agents_with_fields(Region& area, prefs::Cx& cx) {
  // The generated fields come first here, while the updates page below draws its own section
  // before them.
  prefs::generated(area, cx, "agents");
  agents_page(area, cx);
}
void updates_with_fields(Region& area, prefs::Cx& cx) {
  updates_page(area, cx);
  prefs::generated(area, cx, "updates");
}

class InfoPageFrame : public ::testing::Test {
 protected:
  InfoPageFrame() {
    // No theme ids are given, as none of these tests draws the appearance page.
    env.schema = product::prefs::shared({});
    // Has to precede defaults(), or the values would be taken from a schema without the agents'
    // fields.
    product::prefs::add_agents(env.schema);
    env.words = tavelo;
    values = env.schema.defaults();
  }

  // One frame of `draw` with a fresh context; the context's action lands in `action`.
  template <class Draw>
  gui::FrameResult frame(Draw&& draw, std::optional<std::vector<std::string>> hits = std::nullopt,
                         bool show_all = false) {
    // `hits` narrows the page to the keys a search found, and `show_all` lifts that limit again
    // even while `hits` is set.
    return in_frame(
        driver,
        [&](Region& area) {
          prefs::Cx cx(state, values, env, 0);
          cx.hits = hits;
          cx.show_all = show_all;
          draw(area, cx);
          // Overwritten in each frame, also with nullopt, so it speaks for the last frame only.
          action = cx.action;
        },
        600);
  }

  // Asks about what has been drawn so far, so a call makes sense only after frame().
  static bool published(std::string_view name) { return published_rect(name).has_value(); }

  gui::FrameDriver driver;
  prefs::PrefsState state;
  prefs::PrefsEnv env;
  product::prefs::Values values;
  std::optional<prefs::PageAction> action;
};

// The switch is a schema field and follows the search hits, while the status lines are not fields
// and need an unfiltered page or `show_all`.
TEST_F(InfoPageFrame, AgentsPageShowsItsSectionsOnlyUnfiltered) {
  AgentsFacts facts;
  facts.listening = "127.0.0.1:47615";
  env.agents = facts;
  frame(agents_with_fields);
  EXPECT_TRUE(published("prefs:field:agents.enabled"));
  EXPECT_TRUE(published("dialog:status:Listening on 127.0.0.1:47615, for this computer only."));

  // A search that found the switch alone shows the switch alone.
  frame(agents_with_fields, std::vector<std::string>{"agents.enabled"});
  EXPECT_TRUE(published("prefs:field:agents.enabled"));
  EXPECT_FALSE(published("dialog:status:Listening on 127.0.0.1:47615, for this computer only."));

  // A search that matched the page itself shows all of it.
  frame(agents_with_fields, std::vector<std::string>{"agents.enabled"}, true);
  EXPECT_TRUE(published("dialog:status:Listening on 127.0.0.1:47615, for this computer only."));

  env.agents.reset();
  frame(agents_with_fields);
  // Absent facts differ from facts of a closed channel: the closed channel says "Off", and without
  // facts that line is missing too.
  EXPECT_FALSE(published("dialog:status:Off: nothing can connect."));
}

TEST_F(InfoPageFrame, CheckForUpdatesNowAsksOnlyWhileIdle) {
  sheets::UpdateFacts facts;
  facts.version = "1.4.2";
  env.updates = facts;
  frame(updates_with_fields);
  const std::optional<gui::Rect> button = published_rect("prefs:check_updates");
  ASSERT_TRUE(button.has_value());
  EXPECT_TRUE(published("prefs:field:updates.auto_check"));

  const auto draw = [&] { return frame(updates_with_fields); };
  // The click draws its frames through `draw`, and the action is read from the last of them.
  test_support::click_over(driver, gui::centre_of(*button), draw);
  EXPECT_EQ(action, prefs::PageAction::CheckForUpdates);

  env.updates->busy = true;
  // Besides drawing the busy state, this frame clears the action left by the first click, so the
  // nullopt below is the answer to the second one.
  frame(updates_with_fields);
  // The rectangle is looked up again, as the button may have moved in the busy layout. It is still
  // published while busy; only the request is withheld.
  test_support::click_over(driver, gui::centre_of(*published_rect("prefs:check_updates")), draw);
  EXPECT_EQ(action, std::nullopt);
}

TEST_F(InfoPageFrame, UpdatesPageKeepsItsOptionsWhileASearchHidesThisVersion) {
  sheets::UpdateFacts facts;
  facts.version = "1.4.2";
  env.updates = facts;
  // The hit names an option, so the generated field stays and the version section with its button
  // goes.
  frame(updates_with_fields, std::vector<std::string>{"updates.auto_check"});
  EXPECT_FALSE(published("prefs:check_updates"));
  EXPECT_TRUE(published("prefs:field:updates.auto_check"));

  // Without facts there is nothing to say about this version, even unfiltered.
  env.updates.reset();
  // The options come from the schema and not from the update facts, so they are still drawn.
  frame(updates_with_fields);
  EXPECT_FALSE(published("prefs:check_updates"));
  EXPECT_TRUE(published("prefs:field:updates.auto_check"));
}

TEST_F(InfoPageFrame, PrivacyPageFollowsTheOptionBeforeItIsSaved) {
  // The window's edited values, not the saved ones, decide the wording.
  ASSERT_TRUE(values.set(env.schema, "updates.auto_check", false).has_value());
  std::vector<std::string> painted;
  const auto texts = [&] {
    // Emptied before each frame, so that wording from an earlier one cannot satisfy a later check.
    painted.clear();
    const gui::FrameResult f = in_frame(
        driver,
        [&](Region& area) {
          prefs::Cx cx(state, values, env, 0);
          privacy_page(area, cx);
        },
        600);
    for (const auto& t : test_support::all_of<gui::shape::Text>(f)) painted.push_back(t.galley->text);
  };
  // Only the start is compared, which is enough to tell the two wordings apart; the full sentences
  // are checked in the test of the privacy lines.
  const auto any_starts = [&](std::string_view start) {
    for (const std::string& s : painted) {
      if (s.starts_with(start)) return true;
    }
    return false;
  };
  texts();
  EXPECT_TRUE(any_starts("Only when you ask")) << "off lead";
  // The option flips between two frames with no save in between, and the next frame must already
  // follow it.
  ASSERT_TRUE(values.set(env.schema, "updates.auto_check", true).has_value());
  texts();
  EXPECT_TRUE(any_starts("When it opens and once a day:")) << "on lead";
  // The old wording has to be gone, not merely joined by the new one.
  EXPECT_FALSE(any_starts("Only when you ask"));
}

}  // namespace
}  // namespace zorl::ui::prefs_pages
