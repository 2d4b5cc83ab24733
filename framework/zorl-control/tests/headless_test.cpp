/*
 * Sends control methods to a headless backend and compares the exact JSON text of its replies,
 * refusals included. App stands in for the application and logs each run, view and catch-up in
 * steps, while table() supplies commands that differ in their flags, effects and results. The
 * fixture builds one backend per test from both, and ask() turns a request into reply text.
 * Expected texts are either written out or made by calling the same protocol or registry operation
 * directly, so the backend has to agree with those operations word for word.
 */
#include "zorl/control/headless.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/product/product.hpp"

namespace headless_test {

namespace {

namespace protocol = zorl::control::protocol;
namespace headless = zorl::control::headless;
namespace reg = zorl::commands::registry;
namespace schema = zorl::commands::schema;
using protocol::Answer;
using protocol::Json;
using protocol::Value;

Value parse(std::string_view text) { return Value::parse(text); }

// A windowless application: commands may start a background job, which only catching
// up finishes; what the jobs made shows in the "design" view. Every step is logged, so
// a test sees whether a request waited for the jobs before and after a run.
struct App {
  int pending = 0;   // background jobs started and not finished
  int stitched = 0;  // what finished jobs made
  std::vector<std::string> steps;

  std::vector<protocol::View> views() const {
    return {protocol::View{.name = "design", .help = "The front design.", .tool = true},
            protocol::View{.name = "objects", .help = "Its objects."}.with_params(
                schema::Schema().prop("limit", schema::Integer{.min = 1, .max = 50}))};
  }
  Answer view(std::string_view name, const Value& params) {
    steps.push_back("view " + std::string(name));
    Value v = Value::object();
    if (name == "design") {
      v["pending"] = pending;
      v["stitched"] = stitched;
    } else {
      // Echoes the limit it received, so a reply shows that the request's params reached the view;
      // 0 means none was given.
      v["limit"] = params.value("limit", 0);
    }
    return Json(std::move(v));
  }
  std::vector<protocol::Job> jobs() const {
    if (pending == 0) return {};
    return {protocol::Job{.id = "1", .label = "Stitching", .state = "running", .progress = 0.5}};
  }
  // Follows stitched alone, so starting a job leaves the revision as it is and only catching up on
  // one moves it.
  std::uint64_t revision() const { return static_cast<std::uint64_t>(stitched); }
  // Finishes all jobs at once by moving pending into stitched: pending 2 with stitched 3 becomes 0
  // and 5. With nothing pending the numbers stay, but the step is still logged, which lets tests
  // count the calls.
  void catch_up() {
    steps.emplace_back("catch up");
    stitched += pending;
    pending = 0;
  }
};
// Breaks the build, not a test run, if App stops meeting what Settles asks of it.
static_assert(headless::Settles<App>);

using Spec = reg::CommandSpec<App>;

// Rows of each kind the headless backend tells apart: one that starts a job, one the
// window alone runs, one that works a machine, one that fails, one not for agents.
reg::Registry<App> table() {
  std::vector<Spec> specs;
  // The handler only raises pending and replies at once, so its work shows in the view after a
  // catch-up. A call without times counts as one job; the schema bounds a given value to 1 to 9.
  specs.push_back(Spec{.id = "design.stitch", .label = "Stitch", .group = "Design", .effect = reg::Effect::Edit,
                       .headless = true,
                       .params = schema::Schema().prop("times", schema::Integer{.min = 1, .max = 9})}
                      .run([](App& app, const reg::Call& call) -> reg::Reply {
                        app.steps.emplace_back("run");
                        app.pending += call.params.value("times", 1);
                        return Json(parse(R"({"started":true})"));
                      }));
  // Without headless set, this row must be refused and left out of the list. Its handler logs
  // "zoomed" so that a run by mistake leaves a trace.
  specs.push_back(Spec{.id = "view.zoom_in", .label = "Zoom in", .group = "View", .effect = reg::Effect::Read}.run(
      [](App& app, const reg::Call&) -> reg::Reply {
        app.steps.emplace_back("zoomed");
        return Json();
      }));
  // Marked headless, so it is listed, yet its Device effect makes a run end in a refusal that asks
  // for a person.
  specs.push_back(Spec{.id = "machine.send", .label = "Send to machine", .group = "Machine",
                       .effect = reg::Effect::Device, .headless = true}
                      .run([](App& app, const reg::Call&) -> reg::Reply {
                        app.steps.emplace_back("sent");
                        return Json();
                      }));
  // Logs before it fails, and its error text must reach the client unchanged.
  specs.push_back(Spec{.id = "file.save", .label = "Save", .group = "File", .effect = reg::Effect::File,
                       .headless = true}
                      .run([](App& app, const reg::Call&) -> reg::Reply {
                        app.steps.emplace_back("saving");
                        return std::unexpected(std::string("the disk is full"));
                      }));
  // Runs without a window but is closed to agents, so it must be missing from the list and refused
  // when named.
  specs.push_back(Spec{.id = "help.secret", .label = "Secret", .headless = true, .agents = false}.run(
      [](App&, const reg::Call&) -> reg::Reply { return Json(); }));
  return reg::Registry<App>(std::move(specs));
}

zorl::product::Product product() {
  zorl::product::Product p{};
  p.name = "Tavelo";
  p.slug = "tavelo";
  p.version = "0.11.0";
  return p;
}

// Googletest makes a new fixture for each test, so steps and counters start empty every time. The
// registry and the product are declared before the backend because members are initialised in that
// order and the backend is constructed from both.
class Headless : public testing::Test {
 protected:
  reg::Registry<App> registry = table();
  zorl::product::Product named = product();
  headless::Headless<App> backend{App{}, named, registry};

  // A refusal still counts as a reply here and comes back as text with "ok":false. Only a request
  // that yields no reply at all fails the check, and the empty string then returned keeps the test
  // going.
  std::string ask(std::string_view method, const Value& params = Value::object()) {
    auto reply = backend.request(method, params);
    EXPECT_TRUE(reply) << method;
    if (!reply) return {};
    return protocol::write(reply->get());
  }
};

TEST_F(Headless, SaysWhatItIs) {
  EXPECT_FALSE(backend.window());
  EXPECT_EQ(backend.phrase(), "headless (no window)");
  EXPECT_EQ(ask("control.hello"), R"({"ok":true,"result":{"app":"tavelo","name":"Tavelo","protocol":1,"version":"0.11.0"}})");
  const Value caps = parse(ask("control.capabilities"));
  EXPECT_EQ(caps["ok"], true);
  // The literal false is the window flag, so the backend must describe itself just as
  // protocol::capabilities does for an app without a window.
  EXPECT_EQ(protocol::write(caps["result"]), protocol::write(protocol::capabilities(named, backend.app(), false).get()));
  EXPECT_EQ(caps["result"]["window"], false);
}

TEST_F(Headless, RefusesWhatNeedsTheWindowAndWhatItDoesNotKnow) {
  const std::string needs = " needs the window: open Tavelo, turn on Agents in its Preferences, and start the MCP server again";
  const std::string long_name(100, 'm');
  struct Case {
    std::string method;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"screenshot", "screenshot" + needs},
      {"ui.describe", "ui.describe" + needs},
      {"events.subscribe", "events.subscribe" + needs},
      // Exact names only.
      {"Screenshot", "unknown method Screenshot"},
      {"screenshot ", "unknown method screenshot "},
      {"control.hello.", "unknown method control.hello."},
      {"state", "unknown method state"},
      {"", "unknown method "},
      {long_name, "unknown method " + long_name.substr(0, 64)},
      // Characters, not bytes, are counted.
      {std::string(70, '\xc3'), ""},
  };
  for (const Case& c : cases) {
    // An empty error marks the name made of 70 lone \xc3 bytes. These are not valid UTF-8, so the
    // expected text comes from short_name and is not spelled out.
    const std::string expected =
        c.error.empty() ? "unknown method " + protocol::short_name(c.method) : c.error;
    EXPECT_EQ(ask(c.method), protocol::write(protocol::error(expected))) << c.method;
  }
  // Each é takes two bytes, so the 70 characters are 140 bytes. Cutting after 64 characters leaves
  // 128 bytes, whereas a cut after 64 bytes would keep only 32 characters.
  std::string wide;
  for (int i = 0; i < 70; ++i) wide += "\xc3\xa9";
  EXPECT_EQ(ask(wide), protocol::write(protocol::error("unknown method " + wide.substr(0, 128))));
}

TEST_F(Headless, RunsCommandsAsAgentsDoWithoutAWindow) {
  struct Case {
    std::string params;
    std::string reply;
  };
  // Params of null count as none, while an array is refused. The refusals for the window and for
  // the machine use different sentences, so the two cases can't be swapped unnoticed.
  const std::vector<Case> cases = {
      {R"({"id":"design.stitch"})", R"({"ok":true,"result":{"started":true}})"},
      {R"({"id":"design.stitch","params":null})", R"({"ok":true,"result":{"started":true}})"},
      {R"({})", R"({"error":"command.run needs the command's id as \"id\"","ok":false})"},
      {R"({"id":"design.stitch","params":[1]})", R"({"error":"\"params\" is an object","ok":false})"},
      {R"({"id":"view.zoom_in"})",
       protocol::write(protocol::error(protocol::detail::needs_window("view.zoom_in")))},
      {R"({"id":"machine.send"})",
       protocol::write(protocol::error(protocol::detail::needs_person_here("machine.send")))},
      {R"({"id":"file.save"})", R"({"error":"the disk is full","ok":false})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ask("command.run", parse(c.params)), c.reply) << c.params;
  }
  // Neither the window's command nor the machine's ran; the failing one did.
  for (const std::string& s : backend.app().steps) {
    EXPECT_NE(s, "zoomed");
    EXPECT_NE(s, "sent");
  }
  // Unknown and hidden rows get the table's own sentences.
  const reg::Registry<App>& r = registry;
  // The expected sentence comes from running the same id on a separate App, which leaves the
  // backend's own state and log alone. Both ids must fail there, since error() is read without a
  // check.
  App scratch;
  for (std::string_view id : {"nothing.here", "help.secret"}) {
    const std::string expected = r.run_inner(scratch, id, Value::object(), reg::Origin::Told).error().text();
    EXPECT_EQ(ask("command.run", Value{{"id", id}}), protocol::write(protocol::error(expected))) << id;
  }
  // Zero is below the schema's minimum of 1. Only the mention of the param's name is checked, so
  // the wording of the message may change freely.
  const Value bad = parse(ask("command.run", parse(R"({"id":"design.stitch","params":{"times":0}})")));
  EXPECT_EQ(bad["ok"], false);
  EXPECT_NE(bad["error"].get<std::string>().find("times"), std::string::npos) << bad;
}

TEST_F(Headless, EveryRequestSeesTheJobsOfEarlierCommands) {
  App& app = backend.app();
  EXPECT_EQ(ask("command.run", parse(R"({"id":"design.stitch","params":{"times":3}})")),
            R"({"ok":true,"result":{"started":true}})");
  // Caught up before the run and again after it, so no job is left running.
  EXPECT_EQ(app.steps, (std::vector<std::string>{"catch up", "run", "catch up"}));
  EXPECT_EQ(app.pending, 0);
  EXPECT_EQ(ask("state.design"), R"({"ok":true,"result":{"pending":0,"stitched":3}})");
  // Stops the test if steps are missing, because the next two lines index the vector without a
  // bounds check.
  ASSERT_EQ(app.steps.size(), 5u);
  EXPECT_EQ(app.steps[3], "catch up");
  EXPECT_EQ(app.steps[4], "view design");

  // A job started behind the backend's back is finished before the next request reads.
  app.pending = 2;
  // The log grows over the whole test, so it is cleared before each part that compares it as a
  // whole.
  app.steps.clear();
  EXPECT_EQ(ask("state.design"), R"({"ok":true,"result":{"pending":0,"stitched":5}})");
  // Every method catches up first, refusals included; only a run does so twice.
  for (std::string_view method : {"control.hello", "control.capabilities", "commands.list", "screenshot", "x"}) {
    app.steps.clear();
    ask(method);
    EXPECT_EQ(app.steps, std::vector<std::string>{"catch up"}) << method;
  }
  app.steps.clear();
  // A command refused for want of the window still counts as a run: both catch-ups happen, with no
  // "zoomed" between them.
  ask("command.run", parse(R"({"id":"view.zoom_in"})"));
  EXPECT_EQ(app.steps, (std::vector<std::string>{"catch up", "catch up"}));
  app.steps.clear();
  ask("command.run", Value::object());
  EXPECT_EQ(app.steps, std::vector<std::string>{"catch up"}) << "bad params run nothing";
}

TEST_F(Headless, ReadsViewsByTheRestOfTheMethod) {
  struct Case {
    std::string method;
    std::string params;
    std::string reply;  // empty: the view operation's own answer
  };
  const std::vector<Case> cases = {
      {"state.design", "{}", R"({"ok":true,"result":{"pending":0,"stitched":0}})"},
      {"state.design", "null", R"({"ok":true,"result":{"pending":0,"stitched":0}})"},
      {"state.objects", R"({"limit":4})", R"({"ok":true,"result":{"limit":4}})"},
      {"state.objects", R"({"limit":0})", ""},
      {"state.", "{}", ""},
      {"state.nothing", "{}", ""},
      {"state.design.x", "{}", ""},
  };
  for (const Case& c : cases) {
    std::string expected = c.reply;
    if (expected.empty()) {
      App scratch;
      // Dropping the six characters of "state." leaves the view's name: "state.design.x" asks for
      // "design.x" and "state." for an empty name.
      expected = protocol::write(protocol::reply_of(protocol::view(scratch, c.method.substr(6), parse(c.params))));
      // Makes sure that the computed cases really are refusals. Otherwise a view that wrongly
      // accepted limit 0 would match itself and pass.
      EXPECT_NE(expected.find(R"("ok":false)"), std::string::npos) << c.method;
    }
    EXPECT_EQ(ask(c.method, parse(c.params)), expected) << c.method << " " << c.params;
  }
}

TEST_F(Headless, ListsOnlyWhatRunsWithoutTheWindow) {
  const Value list = parse(ask("commands.list"));
  // Stops on a refusal, since such a reply has no "result" to walk through below.
  ASSERT_EQ(list["ok"], true) << list;
  std::vector<std::string> ids;
  for (const Value& e : list["result"]["commands"]) ids.push_back(e["id"].get<std::string>());
  // The ids come in table order. view.zoom_in is absent for lack of the headless flag and
  // help.secret because agents may not use it, while machine.send stays although running it is
  // refused.
  EXPECT_EQ(ids, (std::vector<std::string>{"design.stitch", "machine.send", "file.save"}));
  EXPECT_EQ(list["result"]["total"], 3);
  EXPECT_EQ(protocol::write(list["result"]),
            protocol::write(protocol::commands_list(registry, backend.app(), Value::object(), true)->get()));
  const Value found = parse(ask("commands.list", parse(R"({"query":"file.save","limit":1})")));
  ASSERT_EQ(found["result"]["commands"].size(), 1u);
  EXPECT_EQ(found["result"]["commands"][0]["id"], "file.save");
}

}  // namespace

}  // namespace headless_test
