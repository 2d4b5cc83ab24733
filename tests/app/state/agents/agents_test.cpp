// The windowless application agents get over MCP, and what agents read of any
// application: its running jobs, the front document's revision, and the catch-up that
// waits for background work before their next request.
#include "app/state/agents/agents.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/state/core/app.hpp"
#include "app/state/commands/command_table.hpp"
#include "app/state/agents/headless_host.hpp"
#include "product/tavelo.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"
#include "app/state/agents/workflow.hpp"
#include "zorl/control/headless.hpp"
#include "zorl/control/methods.hpp"
#include "zorl/control/protocol.hpp"
#include "app/state/core/command_registry.hpp"
#include "app/state/documents/session_steps.hpp"

namespace agents_test {

using namespace state_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

static_assert(zorl::control::protocol::Inspect<App>);

// A library file with a stored preference and the first-run setup not done, so a window
// would greet with the Setup sheet.
std::string stored_library() {
  tavelo::production::Library library;
  library.agents_enabled = true;
  library.setup_done = false;
  return tavelo::production::library_to_text(library).value();
}

// Every file under `folder`, relative to it.
std::vector<std::string> files_under(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file()) out.push_back(fs::relative(it->path(), folder).string());
  }
  std::ranges::sort(out);
  return out;
}

TEST(Headless, BuildsAWindowlessAppThatLeavesTheDataFolderAsItWas) {
  test_support::Scratch scratch;
  const fs::path data = scratch / "data";
  const test_support::ScopedEnv env("TAVELO_DATA_DIR", data.string());
  const test_support::ScopedEnv staging("TAVELO_SNAPSHOT", std::nullopt);
  register_test_themes();
  fs::create_directories(data);
  test_support::write_file(data / "library.json", stored_library());

  App app = App::make_headless();
  ASSERT_NE(app.own_host, nullptr);
  EXPECT_EQ(app.host, app.own_host.get());
  EXPECT_TRUE(app.headless);
  EXPECT_TRUE(app.library.read_only);
  EXPECT_EQ(app.library.agents_enabled, std::optional(true));  // read from the file
  // No greeting sheet, session, recovery hold, workflow, bridge or live updater.
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_FALSE(app.session_restored);
  EXPECT_EQ(session_lock(app), nullptr);
  EXPECT_EQ(copy_writer(app), nullptr);
  EXPECT_EQ(app.bridge, nullptr);
  EXPECT_FALSE(app.workflow().has_value());
  EXPECT_FALSE(app.updater_live);
  // The command table is attached, so commands run.
  EXPECT_NE(app.key_rows, nullptr);
  EXPECT_TRUE(static_cast<bool>(app.run_command));

  // Work that a window would keep (recovery copies, the session, saved preferences)
  // writes nothing here.
  app.front.design = design_with("agent work", 3);
  app.mark_changed();
  app.library.units = tavelo::production::Units::Inches;
  app.save_library();
  autosave(app, *app.host);
  write_session(app);
  EXPECT_EQ(files_under(data), std::vector<std::string>{"library.json"});
  EXPECT_EQ(test_support::read_file(data / "library.json"), stored_library());
  EXPECT_TRUE(app.toasts.empty());

  // The state keeps working after a move: the host goes with it.
  App moved = std::move(app);
  EXPECT_EQ(moved.host, moved.own_host.get());
  moved.catch_up();
  EXPECT_FALSE(moved.front.replan);
}

TEST(HeadlessHost, KeepsTexturesAndShowsNoPanelsOrInput) {
  HeadlessHost host;
  const TextureId a = host.load_texture("artwork", TextureImage{2, 1, std::vector<std::uint8_t>(8, 7)});
  const TextureId b = host.load_texture("preview", TextureImage{1, 1, {1, 2, 3, 255}});
  EXPECT_NE(a, b);
  ASSERT_EQ(host.textures().size(), 2u);
  EXPECT_EQ(host.textures().at(a).name, "artwork");
  EXPECT_EQ(host.textures().at(a).image.width, 2u);
  host.free_texture(a);
  EXPECT_EQ(host.textures().size(), 1u);
  EXPECT_TRUE(host.textures().contains(b));

  const panel::Ticket ticket = host.open_panel(panel::Request{});
  EXPECT_EQ(host.poll_panel(ticket).status, panel::Status::Unavailable);
  EXPECT_TRUE(host.events().empty());
  EXPECT_TRUE(host.take_dropped_files().empty());
  EXPECT_FALSE(host.close_requested());
  EXPECT_FALSE(host.pointer_down());
  host.waker()();  // goes nowhere, and is safe to call

  const double before = host.now();
  std::this_thread::sleep_for(5ms);
  EXPECT_GT(host.now(), before);
  EXPECT_GE(before, 0.0);
}

// A job that no worker runs: it counts as running until its slot is filled.
Job job_at(std::uint32_t per_mille, std::string label = "Digitizing artwork") {
  Job job;
  job.label = std::move(label);
  job.progress->store(per_mille);
  return job;
}

class Agents : public StateTest, public ::testing::Test {
 protected:
  // Opens a new tab named `name` at the end, which becomes the front one. The first tab
  // holds work, so it is never the untouched one a new tab takes the place of.
  void open_tab(std::string name) {
    if (front_untouched(app)) app.front.design = design_with("first", 1);
    app.show_in_tab(design_with(std::move(name), 1), std::nullopt, host);
  }
};

TEST_F(Agents, JobsListsTheRunningJobsInTabOrder) {
  open_tab("second");
  open_tab("third");
  open_tab("fourth");
  ASSERT_EQ(app.tab_count(), 4u);
  app.doc_at(0)->job = job_at(250);
  app.doc_at(2)->job = job_at(1500, "Tracing");  // progress past the end is capped
  app.doc_at(3)->job = job_at(1000);
  {
    // A job whose worker has left its outcome is not running any more.
    const std::lock_guard held(app.doc_at(3)->job->slot->lock);
    app.doc_at(3)->job->slot->finished = Job::Cancelled{};
  }
  const auto id = [&](std::size_t p) { return "digitize-" + std::to_string(app.doc_at(p)->id); };
  const std::vector<zorl::control::protocol::Job> want = {
      {id(0), "Digitizing artwork in " + app.doc_at(0)->tab_name(), "running", 0.25},
      {id(2), "Tracing in " + app.doc_at(2)->tab_name(), "running", 1.0},
  };
  EXPECT_EQ(app.jobs(), want);
  EXPECT_EQ(want[1].label, "Tracing in third");
}

TEST_F(Agents, RevisionPutsTheFrontIdAboveTheLowBitsOfItsRebuildCount) {
  const struct {
    std::uint64_t id;
    std::uint64_t generation;
    std::uint64_t want;
  } cases[] = {
      {1, 0, std::uint64_t{1} << 40},
      {2, 5, (std::uint64_t{2} << 40) | 5},
      {3, (std::uint64_t{1} << 40) | 7, (std::uint64_t{3} << 40) | 7},  // the counter's high bits go
      {7, (std::uint64_t{1} << 40) - 1, (std::uint64_t{7} << 40) | ((std::uint64_t{1} << 40) - 1)},
  };
  for (const auto& c : cases) {
    app.front.id = c.id;
    app.front.plan_generation = c.generation;
    EXPECT_EQ(app.revision(), c.want) << c.id << " " << c.generation;
  }
  // A rebuild moves it on.
  app.front.id = 1;
  app.front.plan_generation = 0;
  app.front.replan = true;
  app.rebuild();
  EXPECT_EQ(app.revision(), (std::uint64_t{1} << 40) | 1);
}

TEST_F(Agents, TheThreeViewsAreOfferedAndNoOther) {
  ASSERT_EQ(app.views().size(), 3u);
  EXPECT_TRUE(app.view("design", zorl::core::json::Value()).has_value());
  const auto read = app.view("jobs", zorl::core::json::Value());
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), "there's no view jobs");
}

// Fills a job's slot from another thread after `delay`, as a worker finishing would.
std::jthread finish_after(const Job& job, std::chrono::milliseconds delay) {
  return std::jthread([slot = job.slot, delay] {
    std::this_thread::sleep_for(delay);
    const std::lock_guard held(slot->lock);
    slot->finished = Job::Cancelled{};
  });
}

TEST_F(Agents, CatchUpWaitsForJobsInEveryTabThenSettles) {
  open_tab("behind");
  ASSERT_EQ(app.tab_count(), 2u);
  switch_tab(app, 0, host);
  app.doc_at(0)->job = job_at(100);
  app.doc_at(1)->job = job_at(100);
  // The clock starts before the jobs' own timers, so the wait measured holds theirs.
  const auto start = std::chrono::steady_clock::now();
  const auto front_done = finish_after(*app.doc_at(0)->job, 20ms);
  const auto behind_done = finish_after(*app.doc_at(1)->job, 120ms);
  app.toast("older news");
  app.front.replan = true;

  agents::catch_up(app, 10s, 5ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 120ms);
  EXPECT_FALSE(agents::any_job(app));
  EXPECT_TRUE(app.jobs().empty());
  // The jobs' own toasts went with the rest, and the plan is current.
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_FALSE(app.front.replan);
}

TEST_F(Agents, CatchUpLeavesAJobRunningAtItsDeadline) {
  app.front.job = job_at(400);
  app.toast_err("a failure");
  app.front.replan = true;
  const auto start = std::chrono::steady_clock::now();
  agents::catch_up(app, 60ms, 5ms);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 60ms);
  EXPECT_LT(took, 5s);
  ASSERT_TRUE(app.front.job.has_value());
  EXPECT_EQ(app.jobs().size(), 1u);
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_FALSE(app.front.replan);
}

TEST_F(Agents, CatchUpWithoutJobsReturnsAtOnce) {
  app.toast("hello");
  const auto start = std::chrono::steady_clock::now();
  app.catch_up();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_TRUE(app.toasts.empty());
}

// The windowless application behind the MCP server's backend, with the process's table,
// in a data folder of its own.
class HeadlessBackend : public ::testing::Test {
 protected:
  // The reply to one request, as the wire carries it.
  std::string ask(std::string_view method, std::string_view params) {
    const auto reply = backend.request(method, nlohmann::ordered_json::parse(params));
    EXPECT_TRUE(reply.has_value()) << method;
    return reply ? zorl::control::protocol::write(reply->get()) : std::string();
  }

  // The themes and the environment come before the application that reads them.
  const bool themes = (register_test_themes(), true);
  test_support::Scratch scratch;
  const test_support::ScopedEnv env{"TAVELO_DATA_DIR", (scratch / "data").string()};
  const test_support::ScopedEnv staging{"TAVELO_SNAPSHOT", std::nullopt};
  zorl::control::headless::Headless<App> backend{App::make_headless(), tavelo::product(), commands::registry()};
  App& app = backend.app();
};

// Its commands run and its jobs are waited for before each request.
TEST_F(HeadlessBackend, RunsTheTablesCommandsAndWaitsForJobsBeforeEachRequest) {
  app.front.design = design_with("agent work", 3);

  EXPECT_EQ(ask("command.run", R"({"id":"edit.select_all"})"), R"({"ok":true,"result":{}})");
  EXPECT_EQ(app.front.selection.size(), 3u);
  EXPECT_EQ(ask("command.run", R"({"id":"view.fit_hoop"})"),
            R"({"error":"view.fit_hoop needs the window: open the app, turn on Agents in its Preferences, and its MCP )"
            R"(server talks to the window","ok":false})");
  // The design view describes the plan the catch-up before the request settled.
  const auto design = nlohmann::ordered_json::parse(ask("state.design", "{}"));
  ASSERT_EQ(design.value("ok", false), true) << design.dump();
  EXPECT_EQ(design["result"]["objects"], 3);
  EXPECT_EQ(design["result"]["selected"], 3);
  EXPECT_GT(design["result"]["stitches"].get<std::uint64_t>(), 0u);
  EXPECT_TRUE(design["result"]["window"].is_null());
  // The control layer holds the limit to its bounds before the view is built.
  const auto refused = nlohmann::ordered_json::parse(ask("state.objects", R"({"limit":0})"));
  EXPECT_EQ(refused.value("ok", true), false) << refused.dump();

  // A job an earlier command started is done, its toast gone, before the next request.
  app.front.job = job_at(300);
  const auto done = finish_after(*app.front.job, 80ms);
  app.toast("digitizing");
  const auto start = std::chrono::steady_clock::now();
  const std::string capabilities = ask("control.capabilities", "{}");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 80ms);
  EXPECT_TRUE(capabilities.starts_with(R"({"ok":true,"result":{)")) << capabilities;
  EXPECT_FALSE(app.front.job.has_value());
  EXPECT_TRUE(app.toasts.empty());
}

// Without a window the digitizing lands within the agent's own command, so the answer
// says what came of it: a run that made nothing fails with the digitizer's reason and
// leaves the design alone; one that made objects answers that it is no longer digitizing.
TEST_F(HeadlessBackend, AnAutoDigitizeAnswersWhatItMade) {
  app.front.design = design_with("agent work", 3);
  app.front.design.backdrop = tavelo::design::Backdrop{"art.png", {0.0, 0.0}, 60.0, 0.55f, true};
  app.front.artwork = tavelo::image::RgbaImage{4, 2, std::vector<std::uint8_t>(32, 128)};
  app.replace_design = true;
  bool make = false;
  app.digitizer = [&make](const tavelo::image::RgbaImage&, const tavelo::autodigitize::AutoOpts&,
                          const tavelo::production::Palette*, const tavelo::design::Design& design,
                          tavelo::autodigitize::Progress&) -> std::optional<JobResult> {
    tavelo::design::Design made = design;
    if (!make) return JobResult{std::move(made), 0, 0, 0.0, {"Nothing to sew: every colour is dropped or too small."}};
    made.add(tavelo::design::Path{{tavelo::design::Node::corner({0, 0}), tavelo::design::Node::corner({9, 0})}, false},
             Style::Run, tavelo::ThreadIndex{0});
    return JobResult{std::move(made), 1, 1, 60.0, {}};
  };

  EXPECT_EQ(ask("command.run", R"({"id":"design.auto_digitize"})"),
            R"({"error":"Nothing was digitized, so nothing changed: Nothing to sew: every colour is dropped or too )"
            R"(small.","ok":false})");
  EXPECT_FALSE(app.front.job.has_value());
  EXPECT_EQ(app.front.design.objects.size(), 3u);

  make = true;
  EXPECT_EQ(ask("command.run", R"({"id":"design.auto_digitize"})"), R"({"ok":true,"result":{"digitizing":false}})");
  EXPECT_EQ(app.front.design.objects.size(), 1u);
}

// With no frame loop to commit at an idle frame, each command an agent runs headless is
// still its own undo step: an undo takes back the last command alone, and a redo puts it
// back, however many edits of other kinds came before it.
TEST_F(HeadlessBackend, EachCommandIsOneUndoStep) {
  app.front.design.add(square(0, 0, 10), Style::Tatami, tavelo::ThreadIndex{0});
  app.front.history.reset(app.front.design);  // the square is where the agent starts
  const auto run = [&](std::string_view id) {
    const auto reply = backend.request("command.run", nlohmann::ordered_json{{"id", id}});
    ASSERT_TRUE(reply.has_value()) << id;
    EXPECT_EQ(zorl::control::protocol::write(reply->get()), R"({"ok":true,"result":{}})") << id;
  };
  const auto left_edge = [&] {
    return app.front.design.objects.empty() ? -1e9 : app.front.design.objects.front().edit_points().front().x;
  };
  const auto angle = [&] { return app.front.design.objects.empty() ? -1e9 : app.front.design.objects.front().params.angle; };
  run("edit.select_all");
  const double start_x = left_edge();
  const double start_angle = angle();
  run("edit.nudge.right_far");
  run("object.angle.plus");
  run("edit.nudge.down_far");
  ASSERT_NEAR(left_edge(), start_x + 1.0, 1e-6);
  ASSERT_NE(angle(), start_angle);

  run("edit.undo");  // the last nudge alone
  EXPECT_NEAR(left_edge(), start_x + 1.0, 1e-6);
  EXPECT_NE(angle(), start_angle);
  run("edit.undo");  // the turn alone
  EXPECT_NEAR(left_edge(), start_x + 1.0, 1e-6);
  EXPECT_EQ(angle(), start_angle);
  run("edit.undo");  // the first nudge
  EXPECT_NEAR(left_edge(), start_x, 1e-6);
  run("edit.redo");
  EXPECT_NEAR(left_edge(), start_x + 1.0, 1e-6);
  EXPECT_EQ(angle(), start_angle);
  EXPECT_EQ(app.front.history.redo_depth(), 2u);
}

}  // namespace agents_test
