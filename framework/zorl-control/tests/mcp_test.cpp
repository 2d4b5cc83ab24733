/*
 * Drives mcp::Agent with a scripted backend and compares what comes back, mostly as exact JSON
 * text. A test usually gets its agent from agent(), queues Script answers in the shared Log, calls
 * the agent, and then reads from the same Log which methods and params were sent. Answers are used
 * up front first, so they have to be queued in the order the requests will be made, and before the
 * call that needs them. Expected strings spell object members in byte order, as the writer does.
 * The last test puts the agent behind rpc::Server and feeds it whole request lines.
 */
#include "zorl/control/mcp.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/control/methods.hpp"
#include "zorl/control/rpc.hpp"
#include "zorl/product/product.hpp"

namespace mcp_test {

namespace {

namespace protocol = zorl::control::protocol;
namespace mcp = zorl::control::mcp;
namespace schema = zorl::commands::schema;
using protocol::Json;
using protocol::Value;

// A literal that isn't valid JSON throws here and so ends the test, rather than turning into a
// null that a later comparison might accept.
Value parse(std::string_view text) { return Value::parse(text); }
// Comparing written text is stricter than comparing values: 1.0 and 1 are equal as JSON values but
// differ as text, so a number that changes its kind on the way is noticed.
std::string text(const Value& v) { return protocol::write(v); }

// The overview, instructions and tool texts below spell out these three strings, so changing one
// here means changing the expected texts as well. The other members stay value-initialised.
zorl::product::Product product() {
  zorl::product::Product p{};
  p.name = "Tavelo";
  p.slug = "tavelo";
  p.version = "0.11.0";
  return p;
}

// What the backend is told to answer: a reply line's JSON, or a sentence saying it could
// not be delivered.
struct Script {
  // Decides how text is read: true makes it the JSON of a reply line, false makes it the failure
  // sentence the backend returns. A reply with "ok":false still counts as delivered.
  bool delivered;
  std::string text;
};
// The JSON isn't parsed here but in Recorder::request, so a malformed literal shows up only when
// the agent takes that answer.
Script reply(std::string json) { return {true, std::move(json)}; }
Script lost(std::string sentence) { return {false, std::move(sentence)}; }

// One request as the backend saw it. The params are kept as text, so the defaulted comparison also
// tells an absent value from a null one: "{}" is not "null".
struct Sent {
  std::string method;
  std::string params;  // compact
  friend bool operator==(const Sent&, const Sent&) = default;
};

// Everything the agent asked of its backend, and the answers still to give; shared with
// the test because the agent owns the backend.
struct Log {
  // Grows by one entry for each request, in call order, so comparing the whole vector checks the
  // count and the order along with the contents.
  std::vector<Sent> sent;
  // Taken from the front, one for each request. An answer left over would go to the next request,
  // which matters where one agent serves several rows.
  std::deque<Script> answers;
};

// Stands in for the application. It never blocks or throws for want of an answer: an unexpected
// request gets a failure sentence and is still recorded.
class Recorder final : public mcp::Backend {
 public:
  // The Recorder shares the log with the test instead of owning it, because the test can't reach
  // the Recorder once its unique_ptr has been given to the agent.
  Recorder(std::shared_ptr<Log> log, bool window) : log_(std::move(log)), window_(window) {}
  mcp::Delivery request(std::string_view method, const Value& params) override {
    // Recorded before the queue is looked at, so a request the test didn't foresee still appears
    // in sent and fails the comparison there.
    log_->sent.push_back({std::string(method), text(params)});
    if (log_->answers.empty()) return std::unexpected("the test gave no answer");
    // Moved out before pop_front, which destroys the element; a reference to the front would
    // dangle in the lines below.
    Script s = std::move(log_->answers.front());
    log_->answers.pop_front();
    // Has to come before the parse, since the text of an undelivered answer is a plain sentence
    // and not JSON.
    if (!s.delivered) return std::unexpected(s.text);
    return Json(parse(s.text));
  }
  std::string_view phrase() const override { return window_ ? "the running window" : "headless (no window)"; }
  bool window() const override { return window_; }

 private:
  std::shared_ptr<Log> log_;
  // Picks the phrase and the answer of window() only. It is set apart from the "window" member of
  // the capabilities, and the two may disagree, as they do in one row of the overview test.
  bool window_;
};

// The capabilities a windowless application with three views of its own reports.
std::vector<protocol::View> three_views() {
  // The order counts: the overview, the enum of `what` and the tools made from views are all
  // expected to follow it. The last view leaves out with_params, so a view that declares no params
  // is covered too.
  return {
      protocol::View{.name = "design", .help = "The design as a whole", .tool = true}.with_params(
          schema::Schema().prop("units", schema::OneOf{.choices = {"mm", "in"}}, "Lengths in these units")),
      protocol::View{.name = "objects", .help = "Its objects, front to back", .tool = true}.with_params(
          schema::Schema()
              .prop("limit", schema::Integer{.min = 1, .max = 5000}, "At most this many objects")
              .prop("ids", schema::array(schema::Integer{}), "Only these objects")),
      protocol::View{.name = "hoop", .help = "The hoop and its placement", .tool = true},
  };
}
// Goes through the protocol's own record builder, so the agent is fed the same shape that a
// capabilities request reports. The flag sets only what the record says about the window.
Value capabilities(bool window) { return protocol::capabilities_record(product(), three_views(), window).get(); }

// Both ends of one setup: the agent under test, and the log its backend writes to. The test may
// queue answers or read requests at any point between calls.
struct Made {
  std::shared_ptr<Log> log;
  mcp::Agent agent;
};
// An agent made with these capabilities (none: null), nothing yet sent.
Made agent(std::optional<Value> caps, bool window = true) {
  auto log = std::make_shared<Log>();
  // Handing the capabilities to the constructor skips the request that Agent::make sends, so sent
  // starts empty and a test counts only its own calls. No capabilities becomes a null Json, which
  // the agent treats differently from an empty object.
  mcp::Agent a(product(), std::make_unique<Recorder>(log, window), caps ? Json(*caps) : Json());
  return Made{log, std::move(a)};
}

// Spells the compact form of a tool result with one text item. The sentence goes through text() so
// that quotes and line breaks in it are escaped, and isError is left out altogether on success.
// For example, ("busy", true) gives {"content":[{"text":"busy","type":"text"}],"isError":true}.
std::string text_result(std::string_view t, bool error) {
  return R"({"content":[{"text":)" + text(Value(std::string(t))) + R"(,"type":"text"}])" +
         (error ? R"(,"isError":true})" : "}");
}

// Tool results carry this layout inside a string, so the exact spacing matters to many
// expectations further down.
TEST(McpPretty, IndentsByTwoAndSortsMembersByByte) {
  struct Case {
    const char* value;
    const char* expected;
  };
  // Empty objects and arrays stay on one line even when nested, while any other container puts
  // each member on a line of its own. Capitals sort ahead of small letters: "B" is 0x42 and "a" is
  // 0x61, so {"b","a","B"} comes out as B, a, b. A whole number written as 2.0 keeps its fraction.
  const Case cases[] = {
      {"{}", "{}"},
      {"[]", "[]"},
      {"null", "null"},
      {"7", "7"},
      {"2.0", "2.0"},
      {R"("a\"b")", R"("a\"b")"},
      {R"({"b":1,"a":[],"B":{}})", "{\n  \"B\": {},\n  \"a\": [],\n  \"b\": 1\n}"},
      {R"({"list":[1,{"z":null,"y":true}]})",
       "{\n  \"list\": [\n    1,\n    {\n      \"y\": true,\n      \"z\": null\n    }\n  ]\n}"},
      {R"([[],[[]]])", "[\n  [],\n  [\n    []\n  ]\n]"},
      // Byte order, not letters: the two-byte "é" comes after "z".
      {R"({"é":1,"z":2,"e":3})", "{\n  \"e\": 3,\n  \"z\": 2,\n  \"é\": 1\n}"},
  };
  // The input is added to the message, because otherwise a failing row could be told only by its
  // output.
  for (const auto& c : cases) EXPECT_EQ(mcp::pretty(parse(c.value)), c.expected) << c.value;
}

// Agent::make sends its request while it is being built, so the outcome has to be judged by what
// the finished agent says and lists. Failing to learn the capabilities doesn't stop the agent from
// being made.
TEST(McpAgent, MakeAsksForCapabilitiesOnceAndKeepsTheResult) {
  struct Case {
    const char* what;
    Script answer;
    bool known;  // capabilities kept (else null)
  };
  // The capabilities are kept in just the first row, where the reply is a success that has a
  // result. A refusal, a missing result, a reply of the wrong shape and a lost connection all end
  // in the same null.
  const Case cases[] = {
      {"a reply with a result", reply(text(protocol::ok(capabilities(true)))), true},
      {"a failure reply", reply(R"({"error":"the app is closing","ok":false})"), false},
      {"a reply without result", reply(R"({"ok":true})"), false},
      {"a reply that is not an object", reply("[1]"), false},
      {"no delivery", lost("no window is listening"), false},
  };
  for (const auto& c : cases) {
    auto log = std::make_shared<Log>();
    // Queued before make is called, since the request goes out during that call; any later and the
    // Recorder would answer with its own failure sentence.
    log->answers.push_back(c.answer);
    mcp::Agent a = mcp::Agent::make(product(), std::make_unique<Recorder>(log, true));
    EXPECT_EQ(log->sent, (std::vector<Sent>{{"control.capabilities", "{}"}})) << c.what;
    const std::string overview = a.overview();
    // The closing remark has to be present exactly when nothing was learned, so the flag is
    // compared for both outcomes and not just for failures.
    EXPECT_EQ(overview.ends_with("(The app didn't say what it offers.)"), !c.known) << c.what;
    // Seven is the four fixed tools plus one for each of the three views; without capabilities
    // only the fixed four remain.
    EXPECT_EQ(a.list()->size(), c.known ? 7u : 4u) << c.what;
    // Checked after overview() and list() have run, so that a second request from either of them
    // would raise the count to two.
    EXPECT_EQ(log->sent.size(), 1u) << c.what << ": the catalogue asks nothing";
  }
}

// Each row follows one call all the way through: the tool's arguments, the single request they
// become, the backend's answer, and the tool result made from it.
TEST(McpAgent, EachToolSendsOneMethodAndShapesItsResult) {
  struct Case {
    const char* tool;
    const char* arguments;
    std::optional<Script> answer;  // none: nothing may be sent
    std::optional<Sent> sent;
    // The word "overview" is a marker and not a literal result; the loop replaces it with the
    // agent's own overview wrapped as text.
    std::string result;  // the compact tool result
  };
  // The caption gives width before height, while the reply's members come in byte order with
  // height first, so swapped numbers would show: width 3 and height 2 must read "3 × 2".
  const std::string shot =
      R"({"content":[{"data":"iVBORw0=","mimeType":"image/png","type":"image"},{"text":"Tavelo's window, 3 × 2 pixels.","type":"text"}]})";
  // What a screenshot gives when its members can't be used. A png that isn't a string becomes
  // empty data, and a size that is missing, negative, a string or written as 2.0 becomes 0; the
  // call still counts as a success.
  const std::string blank_shot =
      R"({"content":[{"data":"","mimeType":"image/png","type":"image"},{"text":"Tavelo's window, 0 × 0 pixels.","type":"text"}]})";
  const std::string done = R"({"ok":true,"result":{"done":true}})";
  const std::string done_text = "{\n  \"done\": true\n}";
  const std::string long_name(100, 'x');
  std::string accented;
  // Seventy two-byte letters are 140 bytes. The echoed name must keep 64 of the letters, which is
  // 128 bytes; a cut at 64 bytes would leave only 32 of them.
  for (int i = 0; i < 70; ++i) accented += "é";
  std::string accented_64;
  for (int i = 0; i < 64; ++i) accented_64 += "é";
  // This has the shape of a finished tool result. `inspect` hands it on unchanged, while
  // inspect_objects shows the same JSON as pretty-printed text, so the two tools differ for one
  // and the same reply.
  const std::string view_result = R"({"content":[{"text":"two objects","type":"text"}]})";

  // Missing params are sent as {} by `inspect`, but as null by call_command, and an explicit null
  // is passed on as null by both. Names are matched by exact case, so `what` set to "UI" asks for
  // a view of that name and not for the controls. The agent doesn't check names against the known
  // views: "inspect_" still sends "state.", and an id that isn't a string goes out as "".
  const Case cases[] = {
      // inspect: the overview needs nothing from the app
      {"inspect", "{}", {}, {}, "overview"},
      {"inspect", R"({"what":""})", {}, {}, "overview"},
      {"inspect", R"({"what":5})", {}, {}, "overview"},
      {"inspect", R"({"params":{"limit":5}})", {}, {}, "overview"},
      // "ui" and "commands" take no params, whatever was given
      {"inspect", R"({"what":"ui","params":{"x":1}})", reply(R"({"ok":true,"result":{"controls":[]}})"),
       Sent{"ui.describe", "{}"}, text_result("{\n  \"controls\": []\n}", false)},
      {"inspect", R"({"what":"commands","params":{"x":1}})", reply(done), Sent{"commands.list", "{}"},
       text_result(done_text, false)},
      {"inspect", R"({"what":"objects","params":{"limit":5}})", reply(done), Sent{"state.objects", R"({"limit":5})"},
       text_result(done_text, false)},
      {"inspect", R"({"what":"design"})", reply(done), Sent{"state.design", "{}"}, text_result(done_text, false)},
      {"inspect", R"({"what":"design","params":null})", reply(done), Sent{"state.design", "null"},
       text_result(done_text, false)},
      {"inspect", R"({"what":"UI"})", reply(done), Sent{"state.UI", "{}"}, text_result(done_text, false)},
      // a view may answer with a finished tool result; "inspect" passes it on as it is
      {"inspect", R"({"what":"objects"})", reply(R"({"ok":true,"result":)" + view_result + "}"),
       Sent{"state.objects", "{}"}, view_result},
      {"inspect", R"({"what":"hoop"})", reply(R"({"ok":true})"), Sent{"state.hoop", "{}"}, text_result("null", false)},
      {"inspect", R"({"what":"hoop"})", reply(R"({"ok":true,"result":"round"})"), Sent{"state.hoop", "{}"},
       text_result("\"round\"", false)},
      // inspect_<view>: the whole arguments as params, the result always as text
      {"inspect_objects", R"({"limit":2})", reply(R"({"ok":true,"result":)" + view_result + "}"),
       Sent{"state.objects", R"({"limit":2})"}, text_result(mcp::pretty(parse(view_result)), false)},
      {"inspect_design", "{}", reply(done), Sent{"state.design", "{}"}, text_result(done_text, false)},
      {"inspect_", "{}", reply(done), Sent{"state.", "{}"}, text_result(done_text, false)},
      // screenshot
      {"screenshot", "{}", reply(R"({"ok":true,"result":{"format":"png","height":2,"png":"iVBORw0=","width":3}})"),
       Sent{"screenshot", "{}"}, shot},
      {"screenshot", "{}", reply(R"({"ok":true,"result":{"height":2.0,"png":5,"width":-3}})"), Sent{"screenshot", "{}"},
       blank_shot},
      {"screenshot", "{}", reply(R"({"ok":true,"result":{"height":"2","png":null}})"), Sent{"screenshot", "{}"},
       blank_shot},
      {"screenshot", "{}", reply(R"({"ok":true})"), Sent{"screenshot", "{}"}, blank_shot},
      // call_command: both members always sent
      {"call_command", R"({"id":"edit.undo"})", reply(R"({"ok":true,"result":{}})"),
       Sent{"command.run", R"({"id":"edit.undo","params":null})"}, text_result("Ran edit.undo.\n{}", false)},
      {"call_command", R"({"id":"view.zoom","params":{"level":2}})", reply(done),
       Sent{"command.run", R"({"id":"view.zoom","params":{"level":2}})"},
       text_result("Ran view.zoom.\n" + done_text, false)},
      {"call_command", R"({"id":7,"params":[1]})", reply(R"({"ok":true})"),
       Sent{"command.run", R"({"id":"","params":[1]})"}, text_result("Ran .\nnull", false)},
      // find_commands: only a string query and a non-negative whole limit go on
      {"find_commands", "{}", reply(done), Sent{"commands.list", "{}"}, text_result(done_text, false)},
      {"find_commands", R"({"query":"undo","limit":3})", reply(done),
       Sent{"commands.list", R"({"limit":3,"query":"undo"})"}, text_result(done_text, false)},
      {"find_commands", R"({"limit":-1})", reply(done), Sent{"commands.list", "{}"}, text_result(done_text, false)},
      {"find_commands", R"({"limit":2.5,"query":5})", reply(done), Sent{"commands.list", "{}"},
       text_result(done_text, false)},
      {"find_commands", R"({"limit":2.0})", reply(done), Sent{"commands.list", "{}"}, text_result(done_text, false)},
      {"find_commands", R"({"limit":"3","other":1,"query":""})", reply(done), Sent{"commands.list", R"({"query":""})"},
       text_result(done_text, false)},
      {"find_commands", R"({"limit":0})", reply(done), Sent{"commands.list", R"({"limit":0})"},
       text_result(done_text, false)},
      {"find_commands", R"({"limit":18446744073709551615})", reply(done),
       Sent{"commands.list", R"({"limit":18446744073709551615})"}, text_result(done_text, false)},
      // names no row matches: nothing sent, the name echoed cut to 64 characters
      {"frobnicate", "{}", {}, {}, text_result("there's no tool frobnicate", true)},
      {"Inspect", "{}", {}, {}, text_result("there's no tool Inspect", true)},
      {"inspect-design", "{}", {}, {}, text_result("there's no tool inspect-design", true)},
      {long_name.c_str(), "{}", {}, {}, text_result("there's no tool " + long_name.substr(0, 64), true)},
      {accented.c_str(), "{}", {}, {}, text_result("there's no tool " + accented_64, true)},
  };
  for (const auto& c : cases) {
    // A new agent and log for each row, so that no request or unused answer carries over from the
    // row before.
    Made m = agent(capabilities(true));
    // Rows that expect no request leave the queue empty. Should the agent send one all the same,
    // it gets the Recorder's failure sentence, and both the result and the sent list come out
    // wrong.
    if (c.answer) m.log->answers.push_back(*c.answer);
    const Json result = m.agent.call(c.tool, parse(c.arguments));
    const std::string expected = c.result == "overview" ? text_result(m.agent.overview(), false) : c.result;
    EXPECT_EQ(text(result.get()), expected) << c.tool << " " << c.arguments;
    // No expected request turns into an empty vector, so the comparison below also fails when
    // something was sent that shouldn't have been.
    const std::vector<Sent> sent = c.sent ? std::vector<Sent>{*c.sent} : std::vector<Sent>{};
    EXPECT_EQ(m.log->sent, sent) << c.tool << " " << c.arguments;
  }
}

// Pairs each failure with each tool call, since the wording of a failure must not depend on the
// tool. That includes screenshot, which on success returns an image as well as text.
TEST(McpAgent, EveryToolGivesFailedRepliesAsOneErrorSentence) {
  struct Failure {
    Script answer;
    const char* text;
  };
  // The sentence is the reply's "error" if that is a string, and "refused" otherwise. "Not run: "
  // goes in front only when not_run is the JSON value true, so "yes" adds nothing. With
  // {"not_run":true,"ok":false} both rules apply and give "Not run: refused".
  const Failure failures[] = {
      {lost("the connection to the window was lost"), "the connection to the window was lost"},
      {reply(R"({"error":"no view `x`","ok":false})"), "no view `x`"},
      {reply(R"({"error":"the person didn't allow it","not_run":true,"ok":false})"),
       "Not run: the person didn't allow it"},
      {reply(R"({"ok":false})"), "refused"},
      {reply(R"({"not_run":true,"ok":false})"), "Not run: refused"},
      {reply(R"({"error":5,"ok":false})"), "refused"},
      {reply(R"({"error":"busy","not_run":"yes","ok":false})"), "busy"},
      {reply(R"({"error":"busy"})"), "busy"},
      // only the JSON value true counts as success
      {reply(R"({"ok":"true","result":{}})"), "refused"},
      {reply(R"({"ok":1,"result":{}})"), "refused"},
      {reply("[]"), "refused"},
      {reply(R"("ok")"), "refused"},
      {reply("null"), "refused"},
  };
  struct Tool {
    const char* name;
    const char* arguments;
  };
  // `inspect` appears three times because a view, "ui" and "commands" are sent as three different
  // methods.
  const Tool tools[] = {
      {"inspect", R"({"what":"design"})"},
      {"inspect", R"({"what":"ui"})"},
      {"inspect", R"({"what":"commands"})"},
      {"screenshot", "{}"},
      {"call_command", R"({"id":"machine.send"})"},
      {"find_commands", R"({"query":"x"})"},
      {"inspect_hoop", "{}"},
  };
  for (const auto& f : failures) {
    for (const auto& t : tools) {
      Made m = agent(capabilities(true));
      m.log->answers.push_back(f.answer);
      const Json result = m.agent.call(t.name, parse(t.arguments));
      EXPECT_EQ(text(result.get()), text_result(f.text, true)) << t.name << " " << t.arguments << " " << f.answer.text;
      // Exactly one request: a failed call isn't tried again, even when the connection was lost.
      EXPECT_EQ(m.log->sent.size(), 1u) << t.name;
    }
  }
}

// ask() is the step beneath the tools. It sends a method and params as given, and returns either
// the bare result or a complete error result that is ready to hand back.
TEST(McpAgent, AskHandsBackTheResultOrTheErrorResult) {
  Made m = agent(capabilities(false), false);
  // All three answers are queued up front; the calls below take them in this order.
  m.log->answers.push_back(reply(R"({"ok":true,"result":{"b":[1,2]}})"));
  m.log->answers.push_back(reply(R"({"ok":true})"));
  m.log->answers.push_back(reply(R"({"error":"no","not_run":true,"ok":false})"));
  const auto first = m.agent.ask("state.design", parse(R"({"x":1})"));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->text(), R"({"b":[1,2]})");
  const auto second = m.agent.ask("state.design", Value::object());
  ASSERT_TRUE(second.has_value());
  // Success without a result is still a success, with null as its value. A caller must not read
  // null as a failure.
  EXPECT_TRUE(second->is_null());
  const auto third = m.agent.ask("command.run", Value::object());
  ASSERT_FALSE(third.has_value());
  // The error side already has the form of a tool result, isError and prefix included, so it isn't
  // to be wrapped a second time.
  EXPECT_EQ(text(third.error().get()), text_result("Not run: no", true));
  EXPECT_EQ(m.log->sent,
            (std::vector<Sent>{{"state.design", R"({"x":1})"}, {"state.design", "{}"}, {"command.run", "{}"}}));
}

// Covers capabilities of odd shapes as well as proper ones, since the overview is built from
// whatever JSON the application reported.
TEST(McpAgent, OverviewNamesTheProductTheBackendAndTheViews) {
  struct Case {
    std::optional<std::string> caps;  // none: null
    bool window;
    const char* expected;
  };
  // Made with window false but used for both backends. The second row still says "the running
  // window", which shows that the phrase comes from the backend and not from the capabilities.
  const std::string three = text(capabilities(false));
  // Null capabilities and empty ones read differently: only null adds the line saying the app
  // didn't tell. "{}", "[]" and a "views" that is no array simply count as having no views. The
  // last row lists even the bare 7, which the `what` enum of the catalogue would leave out.
  const Case cases[] = {
      {three, false,
       "Tavelo 0.11.0 (tavelo), through headless (no window).\nInspect: ui (the window's controls), commands, design "
       "(The design as a whole), objects (Its objects, front to back), hoop (The hoop and its placement)."},
      {three, true,
       "Tavelo 0.11.0 (tavelo), through the running window.\nInspect: ui (the window's controls), commands, design "
       "(The design as a whole), objects (Its objects, front to back), hoop (The hoop and its placement)."},
      {{},
       false,
       "Tavelo 0.11.0 (tavelo), through headless (no window).\nInspect: ui (the window's controls), commands, and no "
       "views of the app's own.\n(The app didn't say what it offers.)"},
      {"{}", true,
       "Tavelo 0.11.0 (tavelo), through the running window.\nInspect: ui (the window's controls), commands, and no "
       "views of the app's own."},
      {R"({"views":[]})", true,
       "Tavelo 0.11.0 (tavelo), through the running window.\nInspect: ui (the window's controls), commands, and no "
       "views of the app's own."},
      {R"({"views":"design"})", true,
       "Tavelo 0.11.0 (tavelo), through the running window.\nInspect: ui (the window's controls), commands, and no "
       "views of the app's own."},
      {"[]", true,
       "Tavelo 0.11.0 (tavelo), through the running window.\nInspect: ui (the window's controls), commands, and no "
       "views of the app's own."},
      // every element is listed, what isn't text shown empty
      {R"({"views":[{"name":"x"},{"help":"h","name":3},7]})", true,
       "Tavelo 0.11.0 (tavelo), through the running window.\nInspect: ui (the window's controls), commands, x (),  "
       "(h),  ()."},
  };
  for (const auto& c : cases) {
    // A missing caps string must become nullopt and not parsed text, so that the agent is given
    // null rather than some empty value.
    Made m = agent(c.caps ? std::optional<Value>(parse(*c.caps)) : std::nullopt, c.window);
    EXPECT_EQ(m.agent.overview(), c.expected) << c.caps.value_or("null");
    // The overview is put together from what the agent already holds, so reading it costs the
    // application nothing.
    EXPECT_TRUE(m.log->sent.empty());
  }
}

TEST(McpAgent, InstructionsForEachBackend) {
  Made window = agent(capabilities(true), true);
  // Has null capabilities as well as no window, so the instructions are shown to be complete even
  // when the application said nothing about itself.
  Made headless = agent(std::nullopt, false);
  const std::string start =
      "Tavelo 0.11.0, through %. Find what Tavelo can do with find_commands, run it with call_command (params as "
      "find_commands describes them), and check the result with inspect. Commands never open dialogs here: give every "
      "value in params. ";
  // Puts the backend's phrase in place of the one % in the template. It works on a copy, so the
  // template can be used again, and it relies on the % being there: replace() throws if find()
  // comes back with npos.
  auto opening = [&](std::string_view phrase) {
    std::string s = start;
    s.replace(s.find('%'), 1, phrase);
    return s;
  };
  EXPECT_EQ(window.agent.instructions(),
            opening("the running window") +
                "A command that works a machine or sends work out (needs_person) waits until the person at the window "
                "presses Allow; if they don't, it is not run. Don't ask again without telling them why. inspect "
                "{\"what\": \"ui\"} lists the window's controls; screenshot shows it.");
  // Without a window the passage about waiting for Allow is gone, since nobody is there to press
  // it; what follows the shared opening tells how to reach the remaining commands.
  EXPECT_EQ(headless.agent.instructions(),
            opening("headless (no window)") +
                "Only commands that run without the window are offered, and none that works a machine. Open the app "
                "and turn on Agents in its Preferences for the rest.");
  // The start is spelled out here without the helper, so that a mistake in the helper's template
  // or its replacement can't hide in both expected strings.
  EXPECT_TRUE(headless.agent.instructions().starts_with(
      "Tavelo 0.11.0, through headless (no window). Find what Tavelo can do"));
}

// The fixed tools as they go out, for the product above with its three views.
constexpr std::string_view find_commands_tool =
    R"j({"annotations":{"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":true,"title":"Find commands"},)j"
    R"j("description":"Tavelo's commands an agent may run, best match for `query` first (all of them without one): id, label, help, params schema and examples, whether it can run now (`enabled`, `why`), and whether a person must confirm it (`needs_person`).",)j"
    R"j("inputSchema":{"additionalProperties":false,"properties":{"limit":{"description":"At most this many (default all)","type":"integer"},"query":{"description":"Words to look for, or a command's id","type":"string"}},"type":"object"},)j"
    R"j("name":"find_commands","title":"Find commands"})j";
// The raw strings need the j delimiter because the descriptions contain a closing parenthesis
// followed by a quote, which would end a plain raw string early. Of the fixed tools this is the
// one marked destructive, not idempotent and not read-only.
constexpr std::string_view call_command_tool =
    R"j({"annotations":{"destructiveHint":true,"idempotentHint":false,"openWorldHint":false,"readOnlyHint":false,"title":"Run a command"},)j"
    R"j("description":"Run one of Tavelo's commands by id, with its params. It never opens a dialog, so give every value. Changes to the document are one undo step each. A command that works a machine or sends work out waits for the person at the window to press Allow, and is not run if they don't.",)j"
    R"j("inputSchema":{"additionalProperties":false,"properties":{"id":{"description":"The command's id, as find_commands lists it","type":"string"},"params":{"description":"Its params (find_commands shows the schema and examples)","type":"object"}},"required":["id"],"type":"object"},)j"
    R"j("name":"call_command","title":"Run a command"})j";
// The argument is pasted in as it stands, so it has to be a compact JSON array already, for
// example ["ui","commands"]. It is the one part of this tool that changes with the capabilities.
std::string inspect_tool(std::string_view what) {
  return std::string(
             R"j({"annotations":{"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":true,"title":"Inspect"},)j"
             R"j("description":"Read Tavelo's state. Without `what`: what can be inspected. `ui`: the window's controls as a screen reader names them. `commands`: every command. Or one of the app's views by name.",)j"
             R"j("inputSchema":{"additionalProperties":false,"properties":{"params":{"description":"The view's params, if it takes any","type":"object"},"what":{"description":"What to read","enum":)j") +
         std::string(what) + R"j(,"type":"string"}},"type":"object"},"name":"inspect","title":"Inspect"})j";
}
// Expected in the catalogue with and without a window; the description, not the list, tells a
// client when it can work.
constexpr std::string_view screenshot_tool =
    R"j({"annotations":{"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":true,"title":"Screenshot"},)j"
    R"j("description":"A picture of Tavelo's window as it is now (only when a window is running).",)j"
    R"j("inputSchema":{"additionalProperties":false,"properties":{},"type":"object"},"name":"screenshot","title":"Screenshot"})j";
// Only help is escaped on its way in. The name and the schema are pasted as they are, so a name
// must need no escaping and the schema must be compact JSON with its members in byte order.
std::string view_tool(std::string_view name, std::string_view help, std::string_view schema) {
  const std::string n(name);
  return R"j({"annotations":{"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":true,"title":"Inspect )j" +
         n + R"j("},"description":)j" + text(Value(std::string(help))) + R"j(,"inputSchema":)j" + std::string(schema) +
         R"j(,"name":"inspect_)j" + n + R"j(","title":"Inspect )j" + n + R"j("})j";
}
// The schema expected when a view's own params are missing or can't be used. It takes an object
// without members and refuses any extra ones.
constexpr std::string_view empty_schema = R"({"additionalProperties":false,"properties":{},"type":"object"})";

// One string for each tool, so a mismatch points at the tool that differs instead of printing the
// whole catalogue as a single line.
std::vector<std::string> written(const Json& list) {
  std::vector<std::string> out;
  for (const Value& tool : list.get()) out.push_back(text(tool));
  return out;
}

TEST(McpCatalogue, FourFixedToolsThenOneToolPerViewByteForByte) {
  // The expected list is the same for both values, so whether there is a window must not change
  // which tools are offered or how they are described.
  for (const bool window : {true, false}) {
    const Value caps = capabilities(window);
    Made m = agent(caps, window);
    const Json list = m.agent.list();
    ASSERT_TRUE(list->is_array());
    // The fixed tools come first in this order, and the views' tools are added after them in the
    // order of three_views().
    std::vector<std::string> expected = {std::string(find_commands_tool), std::string(call_command_tool),
                                         inspect_tool(R"(["ui","commands","design","objects","hoop"])"),
                                         std::string(screenshot_tool)};
    // The views' params schemas go out as they came.
    for (const protocol::View& v : three_views()) {
      expected.push_back(view_tool(v.name, v.help, text(v.describe()->at("params"))));
    }
    EXPECT_EQ(written(list), expected);
    // Calling list() a second time must give the same text, so a client may ask again and compare.
    EXPECT_EQ(text(m.agent.list().get()), text(list.get())) << "rebuilt alike each time";
    EXPECT_TRUE(m.log->sent.empty());
  }
}

// Two rules are told apart here: a view needs a string name to be listed in the enum of `what`,
// and also "tool" set to true to become a tool of its own.
TEST(McpCatalogue, CapabilitiesShapeTheViewTools) {
  struct Case {
    const char* caps;  // nullptr: null
    const char* what;  // the enum of "what"
    // Only the tools beyond the four fixed ones; the loop puts those in front.
    std::vector<std::string> view_tools;
  };
  const std::string object_params = R"({"properties":{"limit":{"type":"integer"}},"type":"object"})";
  // "tool" has to be the JSON value true, so "true" and 1 leave a view in the enum but give it no
  // tool. Help that isn't a string becomes an empty description. The params are judged only by
  // having a "type": {"type":"string"} goes through as it is, while {"properties":{}} is replaced
  // by the empty schema.
  const Case cases[] = {
      {nullptr, R"(["ui","commands"])", {}},
      {"[]", R"(["ui","commands"])", {}},
      {"{}", R"(["ui","commands"])", {}},
      {R"({"views":{"name":"x","tool":true}})", R"(["ui","commands"])", {}},
      {R"({"views":[{"name":"x","tool":true}]})", R"(["ui","commands","x"])", {view_tool("x", "", empty_schema)}},
      {R"({"views":[{"name":"y","tool":false}]})", R"(["ui","commands","y"])", {}},
      {R"({"views":[{"name":"y","tool":"true"},{"name":"z","tool":1},{"name":"w"}]})",
       R"(["ui","commands","y","z","w"])",
       {}},
      // no string name: neither listed nor a tool
      {R"({"views":[{"name":5,"tool":true},{"tool":true},"v",null]})", R"(["ui","commands"])", {}},
      // params pass through only as an object with "type"
      {R"({"views":[{"name":"a","help":"A","tool":true,"params":{"properties":{}}},)"
       R"({"name":"b","help":7,"tool":true,"params":"object"},)"
       R"({"name":"c","help":"C","tool":true,"params":{"properties":{"limit":{"type":"integer"}},"type":"object"}},)"
       R"({"name":"d","help":"D","tool":true,"params":{"type":"string"}}]})",
       R"(["ui","commands","a","b","c","d"])",
       {view_tool("a", "A", empty_schema), view_tool("b", "", empty_schema), view_tool("c", "C", object_params),
        view_tool("d", "D", R"({"type":"string"})")}},
      // the views' own order, listed or not
      {R"({"views":[{"name":"b","tool":true},{"name":"a"},{"name":"c","help":"C","tool":true}]})",
       R"(["ui","commands","b","a","c"])",
       {view_tool("b", "", empty_schema), view_tool("c", "C", empty_schema)}},
  };
  for (const auto& c : cases) {
    // A null pointer stands for null capabilities, which parse() couldn't be given.
    Made m = agent(c.caps ? std::optional<Value>(parse(c.caps)) : std::nullopt);
    std::vector<std::string> expected = {std::string(find_commands_tool), std::string(call_command_tool),
                                         inspect_tool(c.what), std::string(screenshot_tool)};
    expected.insert(expected.end(), c.view_tools.begin(), c.view_tools.end());
    EXPECT_EQ(written(m.agent.list()), expected) << (c.caps ? c.caps : "null");
  }
}

// The agent behind the MCP server: what a client sees of it, and the argument test that
// stops a call before anything reaches the app.
TEST(McpServing, TheServerOffersTheAgentsToolsAndChecksTheirArguments) {
  // Declared before the server, so it is destroyed after it and the agent is there for the
  // server's whole life.
  Made m = agent(capabilities(true));
  zorl::control::rpc::Server server(m.agent, {.name = "tavelo", .title = "Tavelo", .version = "0.11.0"});
  // Folds the three possible outcomes into one string so that the table can compare them directly:
  // no reply line, a result as its text, or "error " and the error object. The prefix keeps a
  // protocol error from passing for a tool result that has isError set.
  auto result_of = [&](std::string_view request) {
    const std::optional<std::string> line = server.handle_line(request);
    if (!line) return std::string("no reply");
    const Value reply = parse(*line);
    return reply.contains("result") ? text(reply["result"]) : "error " + text(reply["error"]);
  };

  EXPECT_EQ(result_of(R"({"id":1,"method":"tools/list"})"), text(Value{{"tools", m.agent.list().get()}}));
  // Parsing also proves that a result came back, because the "error " and "no reply" forms aren't
  // JSON and would throw.
  const Value init = parse(result_of(R"({"id":2,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"));
  EXPECT_EQ(init["instructions"], m.agent.instructions());
  // Neither listing the tools nor the handshake may reach the application.
  EXPECT_TRUE(m.log->sent.empty());

  struct Case {
    const char* request;
    std::optional<Script> answer;  // none: nothing may be sent
    std::optional<Sent> sent;
    std::string result;
  };
  // Arguments that don't fit the schema come back as a tool result with isError, while an unknown
  // tool is a protocol error with a code. Leaving "arguments" out counts as an empty object, which
  // is why a bare `inspect` returns the overview. A limit of "5" is refused and not turned into a
  // number.
  const Case cases[] = {
      {R"({"id":3,"method":"tools/call","params":{"name":"inspect","arguments":{"what":"nothing"}}})",
       {},
       {},
       text_result(R"(inspect: `what` must be one of ["ui","commands","design","objects","hoop"])", true)},
      {R"({"id":4,"method":"tools/call","params":{"name":"inspect_objects","arguments":{"limit":"5"}}})",
       {},
       {},
       text_result("inspect_objects: argument `limit` must be of type \"integer\"", true)},
      {R"({"id":5,"method":"tools/call","params":{"name":"call_command","arguments":{}}})",
       {},
       {},
       text_result("call_command: missing required argument `id`", true)},
      {R"({"id":6,"method":"tools/call","params":{"name":"screenshot","arguments":{"scale":2}}})",
       {},
       {},
       text_result("screenshot: unknown argument `scale`; its arguments are: none", true)},
      {R"({"id":7,"method":"tools/call","params":{"name":"inspect_tree"}})",
       {},
       {},
       R"(error {"code":-32602,"message":"unknown tool `inspect_tree`"})"},
      {R"({"id":8,"method":"tools/call","params":{"name":"inspect"}})", {}, {}, text_result(m.agent.overview(), false)},
      {R"({"id":9,"method":"tools/call","params":{"name":"call_command","arguments":{"id":"edit.undo"}}})",
       reply(R"({"ok":true,"result":{"undone":1}})"), Sent{"command.run", R"({"id":"edit.undo","params":null})"},
       text_result("Ran edit.undo.\n{\n  \"undone\": 1\n}", false)},
      {R"({"id":10,"method":"tools/call","params":{"name":"call_command","arguments":{"id":"machine.send"}}})",
       reply(R"({"error":"the person didn't allow it","not_run":true,"ok":false})"),
       Sent{"command.run", R"({"id":"machine.send","params":null})"},
       text_result("Not run: the person didn't allow it", true)},
      {R"({"id":11,"method":"tools/call","params":{"name":"inspect_objects","arguments":{"limit":5}}})",
       reply(R"({"ok":true,"result":[]})"), Sent{"state.objects", R"({"limit":5})"}, text_result("[]", false)},
  };
  for (const auto& c : cases) {
    // One agent and server serve all the rows, so the log is emptied each time. An answer left
    // from an earlier row would otherwise go to the next request.
    m.log->sent.clear();
    m.log->answers.clear();
    if (c.answer) m.log->answers.push_back(*c.answer);
    EXPECT_EQ(result_of(c.request), c.result) << c.request;
    const std::vector<Sent> sent = c.sent ? std::vector<Sent>{*c.sent} : std::vector<Sent>{};
    EXPECT_EQ(m.log->sent, sent) << c.request;
  }
}

}  // namespace

}  // namespace mcp_test
