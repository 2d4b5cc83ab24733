/*
 * Tests the methods an agent can call on an application: capabilities, the command list, running
 * commands, views, and describing the window's controls. Most tests build the small App and the
 * command table below, then either call a protocol function directly or pass a request made by
 * ask() to one of the serve functions and read the reply from its channel. Whether a command
 * really ran is told by the App's run counter, and what was noted by the activity log. Several
 * tests rely on the positions, labels and number of the rows in table(), so a change there reaches
 * them too.
 */
#include "zorl/control/methods.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/commands/told.hpp"
#include "zorl/product/product.hpp"

namespace methods_test {

namespace {

namespace protocol = zorl::control::protocol;
namespace server = zorl::control::server;
namespace activity = zorl::control::activity;
namespace channel = zorl::control::channel;
namespace reg = zorl::commands::registry;
namespace schema = zorl::commands::schema;
using protocol::Answer;
using protocol::Json;
using protocol::Value;

// Throws on malformed JSON, so a mistyped literal ends the test at once.
Value parse(std::string_view text) { return Value::parse(text); }
// Expected and actual JSON meet as compact text, with members in byte order and the kind of each
// number kept.
std::string text(const Value& v) { return protocol::write(v); }

// A small application: a run counter, a switch for the machine, an answer for its views.
struct App {
  // Raised by the commands that count their runs. A test that expects a refusal checks that it is
  // still 0, since the refusal sentence alone wouldn't prove that nothing happened.
  int runs = 0;
  // Read by the enabled predicate of machine.send; when false, that row gives a reason and can't
  // run.
  bool machine_ready = true;
  // Filled in step with view_params, so the same index in both belongs to the same call.
  std::vector<std::string> asked_views;
  std::vector<Value> view_params;

  std::vector<protocol::View> views() const {
    return {protocol::View{.name = "design", .help = "The front design.", .tool = true},
            protocol::View{.name = "objects", .help = "Its objects.", .tool = true}.with_params(
                schema::Schema().prop("limit", schema::Integer{.min = 1, .max = 5000}, "At most this many objects"))};
  }
  // Notes the call before answering, so a test can tell a request stopped by the checks from one
  // that reached the application. Only "design" succeeds; "objects" passes the checks and then
  // fails here, which covers a failure of the application's own.
  Answer view(std::string_view name, const Value& params) {
    asked_views.emplace_back(name);
    view_params.push_back(params);
    if (name == "design") return Json(parse(R"({"objects":2})"));
    return std::unexpected(std::string("the objects can't be read now"));
  }
  std::vector<protocol::Job> jobs() const { return {}; }
  std::uint64_t revision() const { return 7; }
};
// Checks the App against the concept right here, so a method that is missing or has changed is
// reported at this line and not deep inside a template the tests use.
static_assert(protocol::Inspect<App>);

// An application with no views at all.
struct Bare {
  std::vector<protocol::View> views() const { return {}; }
  // Would succeed with null if it were asked, so the failure a test gets for an unknown view must
  // come from the check in front of it.
  Answer view(std::string_view, const Value&) { return Json(); }
  std::vector<protocol::Job> jobs() const { return {}; }
  std::uint64_t revision() const { return 0; }
};

using Spec = reg::CommandSpec<App>;
using Registry = reg::Registry<App>;

// A run function that counts itself and echoes the params it was given. The echo shows what the
// command really received: params of null, for instance, come back as {"seen":{}}.
Spec::RunFn counting() {
  return [](App& app, const reg::Call& call) -> reg::Reply {
    ++app.runs;
    Value out = Value::object();
    out["seen"] = call.params;
    return Json(std::move(out));
  };
}

// Rows of each kind the methods tell apart: headless, window-only, device, disabled,
// failing, not offered, unwired; "help.about" is labelled like another row's id so that
// the search ranks it above that row.
Registry table() {
  // Eight rows, of which help.secret is kept from agents, so seven are listed in the window.
  // Without it view.zoom_in drops out as well and six remain. Tests also pick rows by position,
  // such as 3 for machine.send and 4 for edit.undo.
  std::vector<Spec> specs;
  // The label shown in a list is the live one, with the run count in it, and not the fixed label
  // above it.
  specs.push_back(Spec{.id = "file.open",
                       .label = "Open design\u2026",
                       .help = "Open a design.",
                       .group = "File",
                       .keys = {"Cmd+O"},
                       .effect = reg::Effect::File,
                       .headless = true,
                       .params = schema::Schema().required_prop("path", schema::Text{.min_len = 1}),
                       .live_label = [](const App& app) { return "Open design (" + std::to_string(app.runs) + ")"; }}
                      .run(counting()));
  specs.push_back(Spec{.id = "help.about", .label = "file.open", .help = "About the app.", .group = "Help",
                       .headless = true}
                      .run(counting()));
  // Not marked headless, so it is left out of the list without a window, and running it there
  // gives a sentence that sends the agent to the window.
  specs.push_back(Spec{.id = "view.zoom_in", .label = "Zoom in", .group = "View", .effect = reg::Effect::Read}.run(
      counting()));
  // Marked headless and yet never run for an agent directly: its device effect asks for a person's
  // consent, whatever the other flag says.
  specs.push_back(Spec{.id = "machine.send",
                       .label = "Send to machine",
                       .group = "Machine",
                       .effect = reg::Effect::Device,
                       .headless = true,
                       .params = schema::Schema().prop("copies", schema::Integer{.min = 1}),
                       .enabled = [](const App& app) -> std::optional<std::string> {
                         // A predicate returns the reason a command can't run, or nullopt when it
                         // can.
                         if (!app.machine_ready) return "no machine is connected";
                         return std::nullopt;
                       }}
                      .run(counting()));
  specs.push_back(Spec{.id = "edit.undo",
                       .label = "Undo",
                       .group = "Edit",
                       .headless = true,
                       .enabled = [](const App&) -> std::optional<std::string> { return "there's nothing to undo"; }}
                      .run(counting()));
  // Passes all the checks and fails while running, which is noted as Failed; commands stopped
  // beforehand are noted as Refused.
  specs.push_back(Spec{.id = "file.save", .label = "Save", .group = "File", .headless = true}.run(
      [](App&, const reg::Call&) -> reg::Reply { return std::unexpected(std::string("the disk is full")); }));
  specs.push_back(Spec{.id = "help.secret", .label = "Secret", .headless = true, .agents = false}.run(counting()));
  // Has no run function. It is still listed, and trying to run it gives a sentence instead of
  // calling an empty function.
  specs.push_back(Spec{.id = "help.unwired", .label = "Unwired", .headless = true});
  return Registry(std::move(specs));
}

// The answer must hold a value, since it is read without a check; the callers assert that first.
std::vector<std::string> ids(const Answer& list) {
  std::vector<std::string> out;
  for (const Value& e : list->get()["commands"]) out.push_back(e["id"].get<std::string>());
  return out;
}

// A request whose reply the test reads.
struct Asked {
  server::Request request;
  channel::Receiver<Value> reply;
  // Doesn't wait for a reply: nullopt means that none has been sent so far, which is how a test
  // sees that a request is still pending.
  std::optional<Value> answer() { return reply.try_recv(); }
};
// Builds a request together with the receiving end of its reply. The connection number is carried
// into the activity notes, where the tests look for the default 3 or a number of their own.
Asked ask(std::string method, Value params, std::uint64_t conn = 3) {
  // Room for one value is enough, as a request gets one reply, and it lets the reply be sent
  // before the test starts to read.
  auto [tx, rx] = channel::make<Value>(1);
  return Asked{server::Request(std::move(method), std::move(params), std::move(tx),
                               std::make_shared<std::atomic<bool>>(false), conn),
               std::move(rx)};
}

zorl::product::Product product() {
  zorl::product::Product p{};
  p.name = "Tavelo";
  p.slug = "tavelo";
  p.version = "0.11.0";
  return p;
}

TEST(Methods, JobsCompareAsNumbersAndWriteNonFiniteAsNull) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using Job = protocol::Job;
  struct Case {
    Job a, b;
    bool equal;
  };
  // Progress is compared as numbers are: NaN differs even from itself, so two jobs that look alike
  // are unequal, while 0.0 and -0.0 are equal. Having no progress equals only having no progress,
  // and is not the same as 0.0.
  const Case cases[] = {
      {{"digitize-1", "Digitizing", "running", 0.5}, {"digitize-1", "Digitizing", "running", 0.5}, true},
      {{"digitize-1", "Digitizing", "running", {}}, {"digitize-1", "Digitizing", "running", {}}, true},
      {{"digitize-1", "Digitizing", "running", nan}, {"digitize-1", "Digitizing", "running", nan}, false},
      {{"digitize-1", "Digitizing", "running", 0.0}, {"digitize-1", "Digitizing", "running", {}}, false},
      {{"digitize-1", "Digitizing", "running", 0.0}, {"digitize-1", "Digitizing", "running", -0.0}, true},
      {{"digitize-1", "Digitizing", "running", 1.0}, {"digitize-1", "Tracing", "running", 1.0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.a.label << " " << c.b.label;

  struct Written {
    std::optional<double> progress;
    std::string json;
  };
  // JSON has no NaN or infinity, so both are written as null, just like a job without progress. A
  // finished 1.0 keeps its fraction and isn't written as 1.
  const Written written[] = {
      {0.25, R"({"id":"j","label":"L","progress":0.25,"state":"running"})"},
      {1.0, R"({"id":"j","label":"L","progress":1.0,"state":"running"})"},
      {{}, R"({"id":"j","label":"L","progress":null,"state":"running"})"},
      {nan, R"({"id":"j","label":"L","progress":null,"state":"running"})"},
      {std::numeric_limits<double>::infinity(), R"({"id":"j","label":"L","progress":null,"state":"running"})"},
  };
  for (const auto& w : written) EXPECT_EQ(text(Job{"j", "L", "running", w.progress}.to_json().get()), w.json);
}

// Compares what is reported with a window and without one, since an agent picks its methods from
// this record.
TEST(Methods, CapabilitiesWithAndWithoutTheWindow) {
  App app;
  const auto p = product();
  const Value window = protocol::capabilities(p, app, true).get();
  EXPECT_EQ(text(window["methods"]),
            R"(["control.hello","control.capabilities","commands.list","command.run","ui.describe","state.*","screenshot","events.subscribe"])");
  EXPECT_EQ(text(window["events"]), R"(["document.changed","job.changed","events.dropped"])");
  EXPECT_TRUE(window["window"].get<bool>());
  // Asserted rather than expected, because the lines below index into the views.
  ASSERT_EQ(window["views"].size(), 2u);
  // A view that declares no params still reports a schema, one that takes an object without
  // members.
  EXPECT_EQ(text(window["views"][0]),
            R"({"help":"The front design.","name":"design","params":{"additionalProperties":false,"properties":{},"type":"object"},"tool":true})");
  EXPECT_EQ(window["views"][1]["params"]["properties"]["limit"]["maximum"], 5000);

  Bare bare;
  // Without a window the methods for the greeting, the controls, the screenshot and the events are
  // missing, and the list of events is empty. The text is compared whole, so a member added to the
  // record has to be added here too.
  EXPECT_EQ(text(protocol::capabilities(p, bare, false).get()),
            R"({"app":"tavelo","events":[],"methods":["control.capabilities","commands.list","command.run","state.*"],"name":"Tavelo","protocol":1,"version":"0.11.0","views":[],"window":false})");
}

TEST(Methods, ListLimitsClampAndTotalNeverChanges) {
  // More rows than the largest limit, so the cut at 1000 shows.
  static const std::vector<std::string> names = [] {
    // Built once and kept until the program ends, so the strings outlive the specs and the
    // registry made from them.
    std::vector<std::string> n;
    for (int i = 0; i < 1003; ++i) n.push_back("bulk.row" + std::to_string(i));
    return n;
  }();
  std::vector<Spec> specs;
  for (const auto& n : names) specs.push_back(Spec{.id = n, .label = n, .headless = true});
  // Not offered to agents, so it must be missing from the total as well: 1003 and not 1004.
  specs.push_back(Spec{.id = "bulk.hidden", .label = "Hidden", .agents = false});
  const Registry big(std::move(specs));
  App app;
  struct Case {
    std::string params;
    std::size_t count;
  };
  // A whole number of zero or more is brought into the range 1 to 1000, so 0 gives one row, and
  // the largest 64-bit value gives 1000 without wrapping round. Anything else, such as -1, 2.5 or
  // "3", counts as no limit at all, and then all 1003 rows come back: the cap applies to a given
  // limit, not to the list.
  const Case cases[] = {
      {"{}", 1003},
      {"null", 1003},
      {"[1]", 1003},
      {R"({"limit":0})", 1},
      {R"({"limit":1})", 1},
      {R"({"limit":7})", 7},
      {R"({"limit":1000})", 1000},
      {R"({"limit":5000})", 1000},
      {R"({"limit":18446744073709551615})", 1000},
      {R"({"limit":-1})", 1003},
      {R"({"limit":2.5})", 1003},
      {R"({"limit":"3"})", 1003},
      {R"({"limit":3,"query":"row1"})", 3},
      {R"({"query":"nothing-like-it"})", 0},
  };
  for (const auto& c : cases) {
    const Answer list = protocol::commands_list(big, app, parse(c.params), false);
    ASSERT_TRUE(list) << c.params;
    EXPECT_EQ(list->get()["commands"].size(), c.count) << c.params;
    // The total counts the commands on offer, not the matches. A query that finds nothing still
    // reports 1003, which lets an agent see how much it left out.
    EXPECT_EQ(list->get()["total"], 1003) << c.params;
  }
}

TEST(Methods, ListOrderFollowsTheTableOrTheSearchWithAnExactIdFirst) {
  const Registry t = table();
  App app;
  // The rows as table() declares them, less the one kept from agents.
  const std::vector<std::string> table_order = {"file.open",  "help.about", "view.zoom_in", "machine.send",
                                                "edit.undo", "file.save",  "help.unwired"};
  struct Case {
    std::string params;
    std::vector<std::string> first;  // the leading ids of the list
    bool headless = false;
  };
  // Blank text and a query that isn't a string leave the table's order alone. Spaces and tabs
  // around a query are dropped before the id is compared. The exact id is matched by case:
  // "FILE.OPEN" is nobody's id, so the row labelled "file.open" leads by its rank. Searching for
  // the hidden command's own id finds nothing.
  const Case cases[] = {
      {"{}", table_order},
      {R"({"query":"   "})", table_order},
      {R"({"query":7})", table_order},
      // The label "file.open" outranks the id; the exact id still leads.
      {R"({"query":"file.open"})", {"file.open", "help.about"}},
      {R"({"query":"  file.open\t"})", {"file.open", "help.about"}},
      {R"({"query":"FILE.OPEN"})", {"help.about", "file.open"}},
      {R"({"query":"help.secret"})", {}},
      {"{}", {"file.open", "help.about", "machine.send", "edit.undo", "file.save", "help.unwired"}, true},
  };
  for (const auto& c : cases) {
    const Answer list = protocol::commands_list(t, app, parse(c.params), c.headless);
    ASSERT_TRUE(list) << c.params;
    const auto got = ids(list);
    ASSERT_GE(got.size(), c.first.size()) << c.params;
    // The whole list is compared where it is known in full. For the other queries only the leading
    // ids are, since a search may go on to list weaker matches after them.
    if (c.params == "{}" || c.first.empty()) {
      EXPECT_EQ(got, c.first) << c.params;
    } else {
      EXPECT_EQ(std::vector(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(c.first.size())), c.first) << c.params;
    }
    // Seven offered rows in the window and six without it, whatever the query.
    EXPECT_EQ(list->get()["total"], c.headless ? 6 : 7) << c.params;
  }
}

// A long query would be ranked against every command on the window's thread: past the
// limit it is refused with a sentence and nothing is ranked.
TEST(Methods, ListQueriesPastTheLimitAreRefusedInCharactersNotBytes) {
  const Registry t = table();
  App app;
  // Sets the member directly instead of pasting the query into JSON text, so that no query needs
  // escaping.
  auto with_query = [](std::string q) {
    Value v = Value::object();
    v["query"] = std::move(q);
    return v;
  };
  std::string accent;
  // Reaches the limit in characters with twice as many bytes, so a check that counted bytes would
  // refuse it.
  for (std::size_t i = 0; i < protocol::query_limit; ++i) accent += "\xC3\xA9";  // é, two bytes each
  struct Case {
    std::string query;
    std::optional<std::size_t> refused;  // the characters the sentence counts
  };
  // Exactly the limit is accepted and one character more is refused, for one-byte and two-byte
  // letters alike. With the limit at 256, accent + "e" is 513 bytes but has to be reported as 257
  // characters. The last row is over a million characters and still has to be counted in full.
  const Case cases[] = {
      {std::string(protocol::query_limit, 'o'), std::nullopt},
      {accent, std::nullopt},
      {std::string(protocol::query_limit + 1, 'o'), protocol::query_limit + 1},
      {accent + "e", protocol::query_limit + 1},
      {std::string(1u << 20, 'q'), std::size_t{1} << 20},
  };
  for (const auto& c : cases) {
    const Answer list = protocol::commands_list(t, app, with_query(c.query), false);
    // Goes to the next row here, as an accepted query has no error to read.
    if (!c.refused) {
      EXPECT_TRUE(list) << c.query.size();
      continue;
    }
    ASSERT_FALSE(list) << c.query.size();
    EXPECT_EQ(list.error(), "query too long: a command search holds at most 256 characters, this one " +
                                std::to_string(*c.refused));
  }
  // A query that is no string is no query, however long.
  Value numbers = Value::object();
  // The length limit applies to strings alone. An array of a thousand numbers is ignored like any
  // other query that isn't text, and the list succeeds.
  numbers["query"] = Value::array();
  for (int i = 0; i < 1000; ++i) numbers["query"].push_back(i);
  EXPECT_TRUE(protocol::commands_list(t, app, numbers, false));
}

// list_order returns positions in the candidates, not ids, so its caller must look them up in the
// same vector it passed in.
TEST(Methods, ListOrderOfBareCandidates) {
  namespace search = zorl::commands::search;
  const std::vector<search::Candidate> c = {{.id = "a.one", .label = "One"}, {.id = "b.two", .label = "Two"}};
  EXPECT_EQ(protocol::list_order(std::string("b.two"), c).front(), 1u);
  // Without a query every position comes back in its given order; a query that matches nothing
  // gives an empty order instead, so the two must not be confused.
  EXPECT_EQ(protocol::list_order(std::nullopt, c), (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(protocol::list_order(std::string("zzzz"), c).empty());
}

TEST(Methods, ListEntriesCarryTheCurrentLabelAndWhyOnlyWhenDisabled) {
  const Registry t = table();
  App app;
  // Any count but zero would do; it proves that the label is made when the list is, from the
  // application's present state.
  app.runs = 4;
  app.machine_ready = false;
  const Answer list = protocol::commands_list(t, app, parse("{}"), false);
  ASSERT_TRUE(list);
  const Value& cmds = list->get()["commands"];
  // The raw string needs a delimiter of its own, because the label ends in a parenthesis followed
  // by a quote. The whole entry is compared, and being enabled it has no "why".
  EXPECT_EQ(text(cmds[0]),
            R"x({"effect":"file","enabled":true,"examples":[],"group":"File","headless":true,"help":"Open a design.","id":"file.open","keys":["Cmd+O"],"label":"Open design (4)","needs_person":false,"params":{"additionalProperties":false,"properties":{"path":{"minLength":1,"type":"string"}},"required":["path"],"type":"object"},"reply":{"additionalProperties":false,"properties":{},"type":"object"}})x");
  // Position 3 in the table's order; the id is checked first, so a shifted table is noticed before
  // the other members are.
  const Value& send = cmds[3];
  EXPECT_EQ(send["id"], "machine.send");
  EXPECT_EQ(send["needs_person"], true);
  EXPECT_EQ(send["enabled"], false);
  EXPECT_EQ(send["why"], "no machine is connected");
  EXPECT_EQ(cmds[4]["why"], "there's nothing to undo");
  // Holds for the whole list: "why" is there exactly when "enabled" is false, so an agent may rely
  // on either one.
  for (const Value& e : cmds) EXPECT_EQ(e.contains("why"), !e["enabled"].get<bool>()) << e["id"];
}

// A row that opens a dialog never runs told: the listing says so, in the words the run
// refuses with, unless the row's own predicate refuses first.
TEST(Methods, ListEntriesOfDialogRowsAreDisabledForAgents) {
  std::vector<Spec> specs;
  // Marked headless and window_only at once. The first keeps it in the list, and the second
  // disables it for agents because it opens a dialog.
  specs.push_back(Spec{.id = "object.array", .label = "Array\u2026", .headless = true, .window_only = true}.run(
      zorl::commands::told::window_only<App>([](App& app, const reg::Call&) { ++app.runs; })));
  // Has a reason of its own as well as the dialog; its own reason is the one that must be shown.
  specs.push_back(Spec{.id = "object.upgrade",
                       .label = "Upgrade\u2026",
                       .headless = true,
                       .enabled = [](const App&) -> std::optional<std::string> { return "nothing to upgrade"; },
                       .window_only = true}
                      .run(counting()));
  // An ordinary row next to the two, to show that only dialog rows are disabled.
  specs.push_back(Spec{.id = "object.group", .label = "Group", .headless = true}.run(counting()));
  const Registry t(std::move(specs));
  App app;
  const Answer list = protocol::commands_list(t, app, parse("{}"), false);
  ASSERT_TRUE(list);
  const Value& cmds = list->get()["commands"];
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0]["enabled"], false);
  EXPECT_EQ(cmds[0]["why"], "object.array opens a dialog: it runs from the window");
  EXPECT_EQ(cmds[1]["why"], "nothing to upgrade");
  EXPECT_EQ(cmds[2]["enabled"], true);
  // Runs the same row the way an agent's call would, to compare its refusal with the reason the
  // list gave. Should the two sentences drift apart, an agent would be told one thing and then
  // another.
  const auto ran = t.run_inner(app, "object.array", Value::object(), reg::Origin::Told);
  ASSERT_FALSE(ran.has_value());
  EXPECT_EQ(ran.error().text(), cmds[0]["why"].get<std::string>());
  EXPECT_EQ(app.runs, 0);
}

TEST(Methods, RunParamsTable) {
  // One sentence covers an id that is missing, empty or not a string, and also params that aren't
  // an object at all.
  const std::string no_id = "command.run needs the command's id as \"id\"";
  struct Case {
    std::string params;
    // An empty string means the params must be accepted, and then `inner` is what the command is
    // to be given.
    std::string failure;  // empty: reads
    std::string inner = "{}";
  };
  // The id may have up to 128 characters, so 128 are accepted and 129 refused. Inner params that
  // are missing or null become {}, while an array or a string is refused and not ignored. Members
  // nobody asked for, such as "extra", do no harm.
  const Case cases[] = {
      {"{}", no_id},
      {"null", no_id},
      {"[]", no_id},
      {R"({"params":{}})", no_id},
      {R"({"id":""})", no_id},
      {R"({"id":7})", no_id},
      {R"({"id":")" + std::string(129, 'a') + "\"}", "that's no command id"},
      {R"({"id":")" + std::string(128, 'a') + "\"}", ""},
      {R"({"id":"file.open","params":[]})", "\"params\" is an object"},
      {R"({"id":"file.open","params":"x"})", "\"params\" is an object"},
      {R"({"id":"file.open","params":null})", ""},
      {R"({"id":"file.open","extra":1})", ""},
      {R"({"id":"file.open","params":{"path":"a"}})", "", R"({"path":"a"})"},
  };
  for (const auto& c : cases) {
    auto r = protocol::run_params(parse(c.params));
    if (c.failure.empty()) {
      ASSERT_TRUE(r) << c.params;
      EXPECT_EQ(text(r->params.get()), c.inner) << c.params;
    } else {
      ASSERT_FALSE(r) << c.params;
      EXPECT_EQ(r.error(), c.failure) << c.params;
    }
  }
}

TEST(Methods, ViewsAreFoundCheckedAndAskedWithAnObject) {
  struct Case {
    std::string name;
    std::string params;
    // Only the start is compared, so a row can leave out the registry's detail after "the params
    // don't fit: ".
    std::string outcome;  // the value's text, or the failure
  };
  // The name is checked first, then the params against the view's schema, and only then is the
  // application asked. A limit of 10 gets through to the application's own failure, while 0 is
  // below the minimum of 1 and is stopped before it. Names are matched by case, and an unknown one
  // is cut to 64 characters in the sentence.
  const Case cases[] = {
      {"design", "null", R"({"objects":2})"},
      {"design", "{}", R"({"objects":2})"},
      {"objects", R"({"limit":10})", "the objects can't be read now"},
      {"objects", R"({"limit":0})", "the params don't fit: "},
      {"design", R"({"limit":3})", "the params don't fit: "},
      {"", "{}", "there's no view ; there are design, objects"},
      {"Design", "{}", "there's no view Design; there are design, objects"},
      {std::string(100, 'v'), "{}", "there's no view " + std::string(64, 'v') + "; there are design, objects"},
  };
  for (const auto& c : cases) {
    App app;
    const Answer r = protocol::view(app, c.name, parse(c.params));
    const std::string got = r ? text(r->get()) : r.error();
    EXPECT_TRUE(got.starts_with(c.outcome)) << c.name << " " << c.params << ": " << got;
    // The application was asked if the call succeeded or failed with the application's own
    // sentence; any other failure has to come from the checks in front of it.
    const bool asked = r || c.outcome == "the objects can't be read now";
    ASSERT_EQ(app.asked_views.size(), asked ? 1u : 0u) << c.name << " " << c.params;
    if (asked) {
      // Params of null must reach the application as an empty object, so a view never has to
      // handle null itself.
      EXPECT_TRUE(app.view_params[0].is_object());
    }
  }
  Bare bare;
  EXPECT_EQ(protocol::view(bare, "design", parse("{}")).error(), "there's no view design: this app has none");
}

TEST(Methods, RunForAgentSaysWhereToGoWithoutTheWindow) {
  const Registry t = table();
  struct Case {
    std::string id;
    std::string params;
    bool headless;
    std::string outcome;  // reply text or failure
    int runs;
  };
  // Tells the order of the checks. With copies at 0 machine.send is refused for its params, and
  // only with proper params for needing a person, so an agent hears of its own mistake first. This
  // path never runs a device command, with or without a window. An unknown id close to a real one
  // brings a suggestion.
  const Case cases[] = {
      {"file.open", R"({"path":"a.tavel"})", true, R"({"seen":{"path":"a.tavel"}})", 1},
      {"help.about", "null", true, R"({"seen":{}})", 1},
      {"view.zoom_in", "{}", true,
       "view.zoom_in needs the window: open the app, turn on Agents in its Preferences, and its MCP server talks to "
       "the window",
       0},
      {"view.zoom_in", "{}", false, R"({"seen":{}})", 1},
      {"machine.send", "{}", true,
       "machine.send works a machine or sends work out: a person confirms it in the app's window, and there is no "
       "window here",
       0},
      {"machine.send", "{}", false, "machine.send works a machine or sends work out: a person confirms it in the window",
       0},
      {"machine.send", R"({"copies":0})", true, "the params don't fit: ", 0},
      {"file.open", "{}", true, "the params don't fit: ", 0},
      {"edit.undo", "{}", true, "it can't run now: there's nothing to undo", 0},
      {"file.save", "{}", true, "the disk is full", 0},
      {"help.secret", "{}", true, "help.secret isn't offered to agents", 0},
      {"help.unwired", "{}", true, "help.unwired isn't wired to anything", 0},
      {"file.opne", "{}", true, "there's no command file.opne (did you mean file.open?)", 0},
  };
  for (const auto& c : cases) {
    // A new application for each row, so the run count belongs to this call alone.
    App app;
    const Answer r = protocol::run_for_agent(t, app, c.id, parse(c.params), c.headless);
    const std::string got = r ? text(r->get()) : r.error();
    EXPECT_TRUE(got.starts_with(c.outcome)) << c.id << ": " << got;
    EXPECT_EQ(app.runs, c.runs) << c.id;
  }
}

// Records what the window hands to the person's confirmation.
struct Handoff : protocol::Confirmation {
  // The id and the params' text of each hand-over, in order.
  std::vector<std::pair<std::string, std::string>> asked;
  // Keeps the requests without answering them, so a reply that a test sees can't have come from
  // the person's side.
  std::vector<server::Request> held;
  void ask(server::Request request, std::string id, Json params) override {
    asked.emplace_back(std::move(id), params.text());
    held.push_back(std::move(request));
  }
};

// serve_run does one of two things with a request: it answers it and leaves one note, or it passes
// it to the person and does neither.
TEST(Methods, RunInTheWindowAnswersNotesAndHandsDeviceCommandsToThePerson) {
  const Registry t = table();
  using Outcome = activity::Outcome;
  struct Case {
    std::string params;
    // Why agents have to wait just now; when set, nothing runs, however good the request is.
    std::optional<std::string> waiting;
    bool machine_ready;
    std::string reply;  // empty: handed to the person, no reply yet
    std::string note_text;
    std::optional<Outcome> note;
    int runs;
  };
  const std::string wait = "Agents' commands wait: a sheet is open. Nothing ran; reading goes on";
  // The registry's own sentence for the unfitting params of the device command.
  App probe;
  // Taken from the registry itself, so the row below proves that serve_run passes the same
  // sentence on without this test having to spell it out.
  const std::string unfit =
      t.run_inner(probe, "machine.send", parse(R"({"copies":"two"})"), reg::Origin::Window).error().text();
  // Makes sure the borrowed sentence really is about the params; otherwise the row would compare
  // two copies of some other failure.
  ASSERT_TRUE(unfit.starts_with("the params don't fit: ")) << unfit;
  // The note reads "ran" and the id even when the command was refused, and just "run" when no id
  // could be read; the outcome tells what really happened. Refused means it was stopped
  // beforehand, and Failed that the command itself gave up, as with the full disk. Unfitting
  // params or a missing machine stop a device command before the person is bothered.
  const Case cases[] = {
      {R"({"id":"file.open","params":{"path":"a"}})", {}, true, R"({"ok":true,"result":{"seen":{"path":"a"}}})",
       "ran file.open", Outcome{activity::Done{}}, 1},
      {R"({"id":"file.open","params":{"path":"a"}})", "a sheet is open", true,
       R"({"error":")" + wait + R"(","ok":false})", "ran file.open", Outcome{activity::Refused{wait}}, 0},
      {R"({"params":{}})", {}, true, R"({"error":"command.run needs the command's id as \"id\"","ok":false})", "run",
       Outcome{activity::Refused{"command.run needs the command's id as \"id\""}}, 0},
      {R"({"id":"file.save"})", {}, true, R"({"error":"the disk is full","ok":false})", "ran file.save",
       Outcome{activity::Failed{"the disk is full"}}, 0},
      {R"({"id":"edit.undo"})", {}, true, R"({"error":"it can't run now: there's nothing to undo","ok":false})",
       "ran edit.undo", Outcome{activity::Refused{"it can't run now: there's nothing to undo"}}, 0},
      {R"({"id":"help.secret"})", {}, true, R"({"error":"help.secret isn't offered to agents","ok":false})",
       "ran help.secret", Outcome{activity::Refused{"help.secret isn't offered to agents"}}, 0},
      {R"({"id":"nope.nothing"})", {}, true, R"({"error":"there's no command nope.nothing","ok":false})",
       "ran nope.nothing", Outcome{activity::Refused{"there's no command nope.nothing"}}, 0},
      // A device command is checked before the person is asked, and never runs here.
      {R"({"id":"machine.send","params":{"copies":"two"}})", {}, true, text(protocol::error(unfit)),
       "ran machine.send", Outcome{activity::Refused{unfit}}, 0},
      {R"({"id":"machine.send"})", {}, false,
       R"({"error":"it can't run now: no machine is connected","ok":false})", "ran machine.send",
       Outcome{activity::Refused{"it can't run now: no machine is connected"}}, 0},
      {R"({"id":"machine.send","params":{"copies":2}})", {}, true, "", "", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    App app;
    app.machine_ready = c.machine_ready;
    activity::Activity log([] { return std::uint64_t{1}; });
    Handoff person;
    auto a = ask("command.run", parse(c.params));
    std::optional<std::string_view> waiting;
    // Only a view of the row's string, which lives as long as the table does.
    if (c.waiting) waiting = *c.waiting;
    protocol::serve_run(t, app, std::move(a.request), waiting, log, person);
    EXPECT_EQ(app.runs, c.runs) << c.params;
    const auto notes = log.recent(10);
    const auto reply = a.answer();
    // Handed over: no reply and no note may exist yet, since the outcome is still up to the
    // person. The id and the checked params must have arrived exactly once.
    if (c.reply.empty()) {
      EXPECT_FALSE(reply) << c.params;
      EXPECT_TRUE(notes.empty());
      ASSERT_EQ(person.asked.size(), 1u);
      EXPECT_EQ(person.asked[0], (std::pair<std::string, std::string>{"machine.send", R"({"copies":2})"}));
      continue;
    }
    EXPECT_TRUE(person.asked.empty()) << c.params;
    ASSERT_TRUE(reply) << c.params;
    EXPECT_EQ(text(*reply), c.reply);
    // One note for each answered request, refusals included.
    ASSERT_EQ(notes.size(), 1u) << c.params;
    EXPECT_EQ(notes[0].text, c.note_text);
    // The default connection number of ask(), carried through to the note.
    EXPECT_EQ(notes[0].conn, 3u);
    EXPECT_EQ(notes[0].outcome, *c.note) << c.params;
  }
}

// While agents have to wait, the list is still given, so an agent can go on reading, but each
// entry says that it can't run and why.
TEST(Methods, ListInTheWindowIsDisabledWhileAgentsWait) {
  const Registry t = table();
  App app;
  auto a = ask("commands.list", parse("{}"));
  protocol::serve_list(t, app, std::move(a.request), std::string_view("Preferences are open"));
  const auto reply = a.answer();
  ASSERT_TRUE(reply);
  const Value& cmds = (*reply)["result"]["commands"];
  ASSERT_EQ(cmds.size(), 7u);
  for (const Value& e : cmds) {
    EXPECT_EQ(e["enabled"], false);
    // The reason for waiting takes the place of the row's own. For edit.undo it stands instead of
    // "there's nothing to undo", so all seven entries read alike.
    EXPECT_EQ(e["why"], "Agents' commands wait: Preferences are open");
  }
  auto b = ask("commands.list", parse(R"({"query":"zzzzzz"})"));
  protocol::serve_list(t, app, std::move(b.request), std::string_view("Preferences are open"));
  // No matches is a success with an empty list, and the total still counts the seven offered
  // commands.
  EXPECT_EQ(text(*b.answer()), R"({"ok":true,"result":{"commands":[],"total":7}})");
  auto c = ask("commands.list", parse(R"({"limit":1})"));
  // With nothing to wait for, the first row is enabled again: the waiting belongs to the call and
  // isn't kept.
  protocol::serve_list(t, app, std::move(c.request), std::nullopt);
  EXPECT_EQ((*c.answer())["result"]["commands"][0]["enabled"], true);
}

TEST(Methods, StateCapabilitiesAndUnknownMethodsInTheWindow) {
  App app;
  activity::Activity log([] { return std::uint64_t{1}; });
  // Nothing after the dot is an empty view name. It is looked up like any other and refused with
  // the list of real views, not treated as an unknown method.
  auto s = ask("state.", parse("null"));
  protocol::serve_state(app, std::move(s.request));
  EXPECT_EQ(text(*s.answer()), R"({"error":"there's no view ; there are design, objects","ok":false})");
  auto d = ask("state.design", parse("null"));
  protocol::serve_state(app, std::move(d.request));
  EXPECT_EQ(text(*d.answer()), R"({"ok":true,"result":{"objects":2}})");
  auto cap = ask("control.capabilities", parse("{}"));
  protocol::serve_capabilities(product(), app, std::move(cap.request));
  // serve_capabilities isn't told about a window; being the window's own path, it reports one.
  EXPECT_EQ((*cap.answer())["result"]["window"], true);

  const std::string long_method(100, 'm');
  for (const std::string& m : {std::string("stats"), long_method}) {
    // A connection number other than the default, so the note is shown to take it from the
    // request.
    auto u = ask(m, parse("{}"), 9);
    protocol::serve_unknown(std::move(u.request), log);
    // A name of 100 characters is cut to 64, both in the reply and in the note, so a caller can't
    // fill either with text of its own.
    const std::string shown = m.substr(0, 64);
    EXPECT_EQ(text(*u.answer()), R"({"error":"unknown method )" + shown + R"(","ok":false})");
    // The log is shared by both rounds, so just the newest note is read.
    const auto notes = log.recent(1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, shown);
    EXPECT_EQ(notes[0].conn, 9u);
    EXPECT_EQ(notes[0].outcome, activity::Outcome{activity::Refused{"unknown method"}});
  }

  using M = protocol::Method;
  // Names have to match exactly, except that anything starting with "state." goes to the views,
  // even with nothing after the dot. "state" without the dot and "Command.run" with a capital are
  // unknown, and so is the empty name.
  const std::pair<std::string_view, M> routes[] = {
      {"control.capabilities", M::Capabilities}, {"commands.list", M::List}, {"command.run", M::Run},
      {"ui.describe", M::Describe}, {"screenshot", M::Screenshot}, {"state.", M::State}, {"state.design", M::State},
      {"state", M::Unknown}, {"stats", M::Unknown}, {"Command.run", M::Unknown}, {"", M::Unknown}};
  for (const auto& [name, route] : routes) EXPECT_EQ(protocol::method_of(name), route) << name;
}

// Counts what is asked of the window instead of doing it, and lets the test decide when a tree of
// controls is there.
struct FakeWindow : protocol::Window {
  int installs = 0;
  int repaints = 0;
  // nullopt means that there is no tree yet; an empty vector would be a tree without controls.
  std::optional<std::vector<Json>> tree;
  void install_capture() override { ++installs; }
  std::optional<std::vector<Json>> controls() override { return tree; }
  void repaint() override { ++repaints; }
};

// A describe can't be answered when it is asked, because the window has no tree until a capture is
// in place and a frame has been drawn. Requests are therefore held and answered from frame().
TEST(Methods, DescribesWaitForATreeAndAreAnsweredTogether) {
  FakeWindow window;
  protocol::Describes describes;
  auto first = ask("ui.describe", parse("{}"));
  auto second = ask("ui.describe", parse("{}"));
  describes.ask(std::move(first.request), window);
  describes.ask(std::move(second.request), window);
  // The second request finds the capture in place and doesn't install another, but each request
  // asks for a repaint, so that an idle window draws a frame at all.
  EXPECT_EQ(window.installs, 1);
  EXPECT_EQ(window.repaints, 2);
  describes.frame(window);  // no tree yet: both keep waiting
  EXPECT_EQ(describes.waiting(), 2u);
  // Had the first frame answered anyway, the agent would have been given an empty picture of the
  // window.
  EXPECT_FALSE(first.answer());
  window.tree = std::vector<Json>{Json(parse(R"({"name":"Open","role":"button"})"))};
  // This one frame has a tree, so it answers both held requests with the same controls and empties
  // the queue.
  describes.frame(window);
  EXPECT_EQ(describes.waiting(), 0u);
  const std::string expected = R"({"ok":true,"result":{"controls":[{"name":"Open","role":"button"}]}})";
  EXPECT_EQ(text(*first.answer()), expected);
  EXPECT_EQ(text(*second.answer()), expected);

  auto third = ask("ui.describe", parse("{}"));
  describes.ask(std::move(third.request), window);
  // The capture stays in place after the earlier requests were answered, so a later one doesn't
  // install it again.
  EXPECT_EQ(window.installs, 1);
  describes.frame(window);
  EXPECT_EQ(text(*third.answer()), expected);
}

}  // namespace

}  // namespace methods_test
