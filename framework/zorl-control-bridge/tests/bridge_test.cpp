// The bridge on a fake window port with a real control server on a port the system picks:
// starting and stopping, the per-frame pump, the person's confirmation, screenshots,
// events and the facts of the Agents page.
#include "zorl/control_bridge/bridge.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../../zorl-control/tests/loopback_client.hpp"

// The registry's headers declare this type without defining it. The definition here hands out the
// key that grant() needs, so the tests can play the person without a real prompt.
struct zorl::commands::registry::PersonConfirmation {
  static PersonKey key() { return {}; }
};

namespace {

namespace cb = zorl::control_bridge;
namespace protocol = zorl::control::protocol;
namespace activity = zorl::control::activity;
namespace reg = zorl::commands::registry;
namespace schema = zorl::commands::schema;
namespace fs = std::filesystem;
using protocol::Json;
using protocol::Value;
using namespace std::chrono_literals;
using Client = zorl::control::testing::LoopbackClient;

Value parse(std::string_view text) { return Value::parse(text); }
// Writes compact JSON with the members sorted, which is why the tests can compare whole replies as
// strings.
std::string text(const Value& v) { return protocol::write(v); }

// ---- the application, its commands and the products ----

struct App {
  // Tests set this to make document.changed events; the "design" view reports it too.
  std::uint64_t rev = 1;
  std::vector<protocol::Job> job_list;
  // Counts the runs of edit.mark, so a test can tell a command that was held back from one that
  // ran.
  int marks = 0;
  int sends = 0;
  // The params of the last machine.send, kept to show that what ran is what was asked and shown.
  Value sent;
  // Read by machine.send's enabled check. Turning it off while an ask waits makes the later run
  // fail although the person allowed it.
  bool machine_ready = true;

  // There is one view, so a request for "state." with nothing after the dot is told that there are
  // just "design".
  std::vector<protocol::View> views() const {
    return {protocol::View{.name = "design", .help = "The front design.", .tool = true}};
  }
  // Ignores the view's name and params: the server is expected to have matched the name against
  // views() first.
  protocol::Answer view(std::string_view, const Value&) {
    Value v = Value::object();
    v["revision"] = rev;
    return Json(std::move(v));
  }
  std::vector<protocol::Job> jobs() const { return job_list; }
  std::uint64_t revision() const { return rev; }
};
// Stops the build here, with a short message, when App no longer has the members that the server
// reads an application through.
static_assert(protocol::Inspect<App>);

using Spec = reg::CommandSpec<App>;
using Registry = reg::Registry<App>;
using Bridge = cb::Bridge<App>;

// Built on first use and shared by all the tests, as the commands keep their state in the App they
// are given. The effect decides the path: edit.mark runs as soon as a frame serves it, while the
// three Device commands wait for the person. The test of commands.list counts on there being four.
const Registry& table() {
  static const Registry r = [] {
    std::vector<Spec> specs;
    specs.push_back(Spec{.id = "edit.mark", .label = "Mark", .help = "Mark the design.", .effect = reg::Effect::Edit}.run(
        [](App& app, const reg::Call&) -> reg::Reply {
          ++app.marks;
          return Json();
        }));
    // Two ellipses end the label, so the prompt's "Send to machine" proves that both are stripped.
    // "copies" starts at 1, which makes 0 the handy wrong value.
    specs.push_back(Spec{
        .id = "machine.send",
        .label = "Send to machine\u2026\u2026",
        .help = "Send the design to the machine.",
        .effect = reg::Effect::Device,
        .params = schema::Schema()
                      .prop("copies", schema::Integer{.min = 1}, "How many")
                      .prop("note", schema::Text{}, "A note for the operator"),
        .enabled = [](const App& app) -> std::optional<std::string> {
          // This text comes back to the agent after "it can't run now: ", whether the check fails
          // before the ask or after the person's yes.
          if (!app.machine_ready) return "no machine is connected";
          return std::nullopt;
        }}.run([](App& app, const reg::Call& call) -> reg::Reply {
      ++app.sends;
      app.sent = call.params;
      return Json(parse(R"({"sent":true})"));
    }));
    // Passes its checks and then fails by itself, which is what gives an activity line tone 2
    // instead of the 1 of a refusal.
    specs.push_back(Spec{.id = "machine.jam", .label = "Jam", .help = "Jams.", .effect = reg::Effect::Device}.run(
        [](App&, const reg::Call&) -> reg::Reply { return std::unexpected(std::string("the machine jammed")); }));
    // Takes no params and ends in a single ellipsis, for the test of the label and of the empty
    // params in the prompt.
    specs.push_back(Spec{
        .id = "file.export", .label = "Export\u2026", .help = "Export for a machine.", .effect = reg::Effect::Device}
                        .run([](App&, const reg::Call&) -> reg::Reply { return Json(); }));
    return Registry(std::move(specs));
  }();
  return r;
}

// The product puts this before a variable's name, so asking it for "CONTROL" reads ZBTEST_CONTROL
// and the tests stay clear of variables that belong to real programs.
constexpr std::string_view env_prefix = "ZBTEST_";

// The two products below differ in override_var alone. With fall_back off, one whose override
// isn't set has no folder of its own to fall back on.
zorl::product::Product base_product() {
  zorl::product::Product p{};
  p.name = "Tavelo";
  p.slug = "tavelo";
  p.version = "0.11.0";
  p.env_prefix = env_prefix;
  p.data.fall_back = false;
  return p;
}

// Its data folder is the one that SetUp() names in ZBTEST_DATA_DIR. The object is static, so it
// outlives each bridge made from it.
const zorl::product::Product& product() {
  static const zorl::product::Product p = [] {
    auto q = base_product();
    q.data.override_var = "ZBTEST_DATA_DIR";
    return q;
  }();
  return p;
}

// No override, no home, no fallback: with XDG_DATA_HOME unset there is no data folder.
const zorl::product::Product& homeless_product() {
  static const zorl::product::Product p = [] {
    auto q = base_product();
    // No test sets this variable, so the override leads nowhere.
    q.data.override_var = "ZBTEST_NO_DATA_DIR";
    return q;
  }();
  return p;
}

// ---- the fake window ----

struct Shown {
  // A copy of one prompt, taken during confirm(), so that a test can look at it after the call has
  // ended.
  std::string command, label, help, agent, app, params;
  std::uint64_t ask = 0;
  double shown_at = 0;
};

// Stands in for the window: it records what the bridge asks of it and does nothing by itself. Time
// moves when a test sets the clock, a screenshot arrives when a test calls the stored callback,
// and the person acts when a test sets `person`.
class FakePort final : public cb::Port {
 public:
  // Shared and atomic, because the server may call a waker from a thread of its own, and because
  // tests replace the port with a fresh one while an older waker may still be held.
  std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
  std::vector<double> repaints_after;
  // Seconds, moved by hand; the arming delay and the 120 second limit are tested without waiting
  // for them.
  double clock = 0;
  // Callbacks in the order in which the screenshots were asked for. They stay here after a call,
  // so a test can deliver a second time.
  std::vector<std::function<void(cb::Image)>> shots;
  int installs = 0;
  // Unset means that the window has no tree to give yet, and describes go on waiting.
  std::optional<std::vector<Json>> tree;
  std::vector<Shown> shown;
  // What the person does with the prompt this frame; nothing when unset.
  std::function<cb::PromptAnswer(const cb::Prompt&)> person;

  std::function<void()> waker() override {
    // The callback holds the counter and not the port, so it stays valid when the port is
    // replaced.
    auto w = wakes;
    return [w] { w->fetch_add(1); };
  }
  void request_repaint_after(double seconds) override { repaints_after.push_back(seconds); }
  double now() const override { return clock; }
  void request_screenshot(std::function<void(cb::Image)> done) override { shots.push_back(std::move(done)); }
  void install_capture() override { ++installs; }
  std::optional<std::vector<Json>> controls() override { return tree; }
  cb::PromptAnswer confirm(const cb::Prompt& p) override {
    // Recorded on each showing, answered or not, so an ask that stays open adds one entry per
    // frame.
    shown.push_back(Shown{std::string(p.command), std::string(p.label), std::string(p.help), std::string(p.agent),
                          std::string(p.app), text(p.params), p.ask, p.shown_at});
    if (person) {
      auto answer = person(p);
      // Cleared even when the answer was "not yet": a test that presses again must set it again.
      // It also keeps the press from falling on the next ask in the queue.
      person = nullptr;  // one press per frame at most
      return answer;
    }
    return std::nullopt;
  }
};

// Takes any id, params and serial, so that tests can also make a grant that doesn't fit the ask it
// answers.
reg::Grant grant(std::string_view id, const Value& params, std::uint64_t ask) {
  return reg::Grant::person_allowed(reg::PersonConfirmation::key(), id, params, ask);
}

// "Allow once" as the toolkit's prompt takes it: only a second after the first showing.
std::function<cb::PromptAnswer(const cb::Prompt&)> press_allow(const FakePort& port) {
  return [&port](const cb::Prompt& p) -> cb::PromptAnswer {
    // Nothing at all means that the prompt stays open, which differs from a no. Shown first at 10,
    // a press at 10.6 does nothing and one at 11.0 allows.
    if (!(port.now() - p.shown_at >= 1.0)) return std::nullopt;
    return std::optional<reg::Grant>(grant(p.command, p.params, p.ask));
  };
}
// The outer optional is set, so there is an answer; the inner one is empty, so the answer is no.
cb::PromptAnswer refused() { return std::optional<reg::Grant>(); }

// ---- an agent on the loopback ----

struct Agent {
  Client client;
  // The server's number for this connection, as it appears in the activity log; 0 if the hello
  // wasn't accepted.
  std::uint64_t conn = 0;
  // Starts at 10 so that the first request after the hello has id 10, which the expected replies
  // spell out.
  int next_id = 10;

  // Says hello and waits for the reply. No frame runs meanwhile, so the server has to answer it
  // without the window's help.
  Agent(std::uint16_t port, const std::string& token) : client(port) {
    client.send(R"({"id":1,"method":"control.hello","token":")" + token + "\"}\n");
    const Value hello = client.json();
    if (hello.is_object() && hello.contains("result")) conn = hello["result"]["connection"].get<std::uint64_t>();
  }
  // Sends and returns at once. The reply has to be fetched by reply(), which runs frames, or by
  // line_without_frames(), which doesn't.
  void send(std::string_view method, const Value& params = Value::object()) {
    Value line = Value::object();
    line["id"] = next_id++;
    line["method"] = std::string(method);
    line["params"] = params;
    client.send(text(line) + "\n");
  }
};

// Gives each test its own data folder, a configuration with a port chosen by the system, a fake
// window and a fresh App. Tests make the bridge themselves, mostly through start(), and drive it
// frame by frame from the test's thread while the server works on its own.
class BridgeTest : public testing::Test {
 public:
  void SetUp() override {
    // The process id and the test's name keep runs side by side out of each other's folder.
    root = fs::temp_directory_path() / ("zorl-bridge-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process id may have left.
    fs::remove_all(root);
    ::setenv("ZBTEST_DATA_DIR", root.c_str(), 1);
    ::unsetenv("ZBTEST_CONTROL");
    ::unsetenv("ZBTEST_CONTROL_PORT");
    // Port 0 lets the system pick a free one, so tests don't fight over a fixed number.
    config.port = 0;
    config.reply_wait = 3s;
    // Longer than the 5 s for which reply() and until_asks() run frames, so a waiting command
    // doesn't time out under a test that hasn't shortened this.
    config.run_wait = 6s;
    config.token_wait = 2s;
  }
  void TearDown() override {
    // The bridge goes first: its server keeps a token file in the folder that is removed next.
    bridge.reset();
    fs::remove_all(root);
    ::unsetenv("ZBTEST_DATA_DIR");
    ::unsetenv("ZBTEST_CONTROL");
    ::unsetenv("ZBTEST_CONTROL_PORT");
  }

  // A bridge with Agents turned on and listening after one frame.
  void start() {
    bridge = std::make_unique<Bridge>(product(), config);
    // Just records the preference. The server is started by the frame that follows.
    bridge->set_enabled(true);
    frame();
    ASSERT_TRUE(bridge->listening()) << bridge->facts().error.value_or("");
  }
  void frame() { bridge->frame(port, app, table()); }
  // Needs a listening bridge, as port() and token() are dereferenced without a check.
  std::unique_ptr<Agent> agent() { return std::make_unique<Agent>(*bridge->port(), *bridge->token()); }

  // Frames until the agent's next line comes, at most 5 s.
  Value reply(Agent& a) {
    for (int i = 0; i < 1000; ++i) {
      // The frame comes before the wait, so a request already queued is served in the first round.
      // Each round is a frame like any other: it shows a prompt and uses up a press set in
      // `person`.
      frame();
      if (auto l = a.client.line(5ms)) return parse(*l);
    }
    // Replies are objects, so this plain string can't be mistaken for one.
    return Value("<none>");
  }
  // The agent's next line without any frame in between.
  Value line_without_frames(Agent& a, std::chrono::milliseconds limit = 300ms) {
    if (auto l = a.client.line(limit)) return parse(*l);
    return Value("<none>");
  }
  // Frames until `asks` wait, at most 5 s.
  bool until_asks(std::size_t asks) {
    for (int i = 0; i < 1000; ++i) {
      // Counts after each frame, since the count changes when a frame takes a request in or sweeps
      // the queue.
      frame();
      if (bridge->asks() == asks) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  // Waits, with no frame, until the server has queued something new.
  bool until_woken(int before) {
    for (int i = 0; i < 500; ++i) {
      // Callers read the counter before they send, so a wake that comes before this loop starts is
      // still seen.
      if (port.wakes->load() > before) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  // The server notices a closed connection on its own, in its own time, so this polls the facts
  // without running a frame.
  bool until_no_connections() {
    for (int i = 0; i < 500; ++i) {
      if (bridge->facts().connections == 0) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  // Newest first and at most twenty lines; the two helpers below see no further back than that.
  std::vector<cb::ActivityLine> log() { return bridge->facts().activity; }
  // The newest activity line whose text begins with `what`.
  std::optional<cb::ActivityLine> noted(std::string_view what) {
    for (const auto& l : log()) {
      if (l.what.starts_with(what)) return l;
    }
    return std::nullopt;
  }
  // Matches by the beginning of the text, so "ran machine.send" also counts the lines that go on
  // with "(you allowed it)".
  std::size_t count_noted(std::string_view what) {
    std::size_t n = 0;
    for (const auto& l : log()) n += l.what.starts_with(what) ? 1u : 0u;
    return n;
  }

  fs::path root;
  zorl::control::server::Config config;
  FakePort port;
  App app;
  std::unique_ptr<Bridge> bridge;
};

// Params for machine.send with the id beside them; 0 copies break the schema's minimum, 1 and up
// reach the person.
Value send_params(int copies) {
  Value p = Value::object();
  p["id"] = "machine.send";
  p["params"] = Value::object();
  p["params"]["copies"] = copies;
  return p;
}

// ---- starting and stopping ----

// A socket that holds a loopback port, so the server can't take it.
class HeldPort {
 public:
  HeldPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves the port at 0, so the system chooses one at bind().
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    // Asks the socket which port it was given, so the number can be passed to the server as one
    // that is taken.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~HeldPort() { release(); }
  // May be called twice: the descriptor is set to -1 after closing, so the destructor has nothing
  // left to close after a release.
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

TEST_F(BridgeTest, StartsAndStopsWithThePreferenceTheEnvironmentAndPastFailures) {
  // One call of set_enabled() and one frame, then the state expected after them.
  struct Step {
    bool enabled;
    bool free_port;  // the held port is let go before this frame
    bool listening;
    std::optional<std::string> error;  // the start's failure, "*" for any text
  };
  struct Case {
    std::string name;
    // Null leaves the variable unset, which isn't the same as an empty one.
    const char* control;  // ZBTEST_CONTROL, or unset
    bool data_folder;
    bool hold_port;
    std::vector<Step> steps;
  };
  const std::string no_folder = "the app has no data folder";
  const std::vector<Case> cases = {
      {"off and not forced", nullptr, true, false, {{false, false, false, {}}, {false, false, false, {}}}},
      {"turned on, then off",
       nullptr,
       true,
       false,
       {{false, false, false, {}}, {true, false, true, {}}, {true, false, true, {}}, {false, false, false, {}}}},
      {"forced by 1", "1", true, false, {{false, false, true, {}}, {true, false, true, {}}, {false, false, true, {}}}},
      {"a blank before the 1 doesn't force", " 1", true, false, {{false, false, false, {}}, {true, false, true, {}}}},
      {"a blank after the 1 doesn't force", "1 ", true, false, {{false, false, false, {}}}},
      {"true doesn't force", "true", true, false, {{false, false, false, {}}}},
      {"a taken port fails once and is retried after a change",
       nullptr,
       true,
       true,
       {{true, false, false, "*"}, {true, true, false, "*"}, {false, false, false, {}}, {true, false, true, {}}}},
      {"forced with a taken port waits for a change of the preference",
       "1",
       true,
       true,
       {{false, false, false, "*"}, {false, true, false, "*"}, {true, false, true, {}}, {false, false, true, {}}}},
      {"no data folder",
       nullptr,
       false,
       false,
       {{true, false, false, no_folder},
        {true, false, false, no_folder},
        {false, false, false, {}},
        {true, false, false, no_folder}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The environment has to be ready before the bridge is made, as the bridge reads it in its
    // constructor.
    if (c.control) {
      ::setenv("ZBTEST_CONTROL", c.control, 1);
    } else {
      ::unsetenv("ZBTEST_CONTROL");
    }
    std::optional<HeldPort> held;
    if (c.hold_port) {
      held.emplace();
      ::setenv("ZBTEST_CONTROL_PORT", std::to_string(held->port()).c_str(), 1);
    } else {
      ::unsetenv("ZBTEST_CONTROL_PORT");
    }
    // Remembered and put back at the end of the case, because the case without a data folder must
    // hide the user's own setting.
    std::optional<std::string> xdg;
    if (const char* x = std::getenv("XDG_DATA_HOME")) xdg = x;
    if (!c.data_folder) ::unsetenv("XDG_DATA_HOME");
    bridge = std::make_unique<Bridge>(c.data_folder ? product() : homeless_product(), config);
    int starts = 0;
    bool was_listening = false;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      // Freeing the port isn't enough for a new try: the step that does so expects the old error
      // to stay, and the start comes after the preference has changed.
      if (s.free_port && held) held->release();
      bridge->set_enabled(s.enabled);
      frame();
      const cb::Facts f = bridge->facts();
      EXPECT_EQ(bridge->listening(), s.listening);
      EXPECT_EQ(f.listening.has_value(), s.listening);
      if (!s.error) {
        EXPECT_FALSE(f.error) << *f.error;
      } else if (*s.error == "*") {
        EXPECT_TRUE(f.error && !f.error->empty());
      } else {
        EXPECT_EQ(f.error, s.error);
      }
      // Counts changes from silent to listening. With the start forced, turning the preference on
      // and off keeps the same server, so that case has one start over three steps.
      if (s.listening && !was_listening) ++starts;
      was_listening = s.listening;
    }
    EXPECT_EQ(count_noted("listening on 127.0.0.1:"), static_cast<std::size_t>(starts));
    bridge.reset();
    if (xdg) ::setenv("XDG_DATA_HOME", xdg->c_str(), 1);
  }
}

// The configuration says port 0, so a note that showed the configured number instead of the bound
// one would be found out here.
TEST_F(BridgeTest, ListeningIsNotedWithThePortActuallyBound) {
  start();
  const auto line = noted("listening on 127.0.0.1:");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->what, "listening on 127.0.0.1:" + std::to_string(*bridge->port()));
  EXPECT_EQ(line->outcome, "done");
  EXPECT_EQ(line->tone, 0);
  // The token file is named after the bound port, which lets servers with different ports share a
  // folder.
  EXPECT_TRUE(fs::exists(root / "control" / (std::to_string(*bridge->port()) + ".token")));

  bridge->set_enabled(false);
  frame();
  EXPECT_FALSE(bridge->listening());
  // The newest line comes first, so the stop is at the front and the start behind it.
  EXPECT_EQ(log().front().what, "stopped listening");
  EXPECT_EQ(count_noted("stopped listening"), 1u);
}

TEST_F(BridgeTest, ABridgeMovesWithItsServerAndWaitingAsks) {
  start();
  auto a = agent();
  a->send("command.run", send_params(1));
  ASSERT_TRUE(until_asks(1));
  // One ask is waiting at this point, so the move has to carry the server, the queue and the
  // request inside it.
  auto moved = std::make_unique<Bridge>(std::move(*bridge));
  bridge.reset();  // the moved-from bridge answers nothing and stops nothing
  EXPECT_FALSE(a->client.line(100ms));
  bridge = std::move(moved);
  EXPECT_TRUE(bridge->listening());
  port.person = [](const cb::Prompt&) { return refused(); };
  // The reply arrives over the connection made before the move.
  EXPECT_EQ(reply(*a)["error"], "the person at Tavelo's window said no");
}

TEST_F(BridgeTest, WaitReasonsThatAreBlankClearAndOthersAreKeptAsGiven) {
  start();
  struct Case {
    std::optional<std::string> reason;
    std::optional<std::string> kept;
  };
  const Case cases[] = {
      {"a sheet is open in Tavelo's window", "a sheet is open in Tavelo's window"},
      {"  ", {}},
      {"  padded  ", "  padded  "},
      {"", {}},
      {"\t\n", {}},
      {std::nullopt, {}},
  };
  for (const auto& c : cases) {
    // Sets a reason first, so the blank cases show that an old one is removed and not merely that
    // none was set.
    bridge->wait_because("something before");
    bridge->wait_because(c.reason ? std::optional<std::string_view>(*c.reason) : std::nullopt);
    EXPECT_EQ(bridge->facts().waiting, c.kept) << c.reason.value_or("(none)");
  }
  // Not shown while nothing listens, even with a reason set.
  bridge->wait_because("a drag is under way");
  bridge->set_enabled(false);
  frame();
  EXPECT_FALSE(bridge->facts().waiting);
}

// ---- the facts of the Agents page ----

TEST(Ago, WholeUnitsRoundedDown) {
  struct Case {
    std::uint64_t seconds;
    std::string text;
  };
  // Pairs on both sides of each limit: 4 and 5, 59 and 60, 3599 and 3600. The largest value shows
  // that nothing overflows on the way to hours.
  const Case cases[] = {{0, "now"},
                        {4, "now"},
                        {5, "5 s ago"},
                        {59, "59 s ago"},
                        {60, "1 min ago"},
                        {119, "1 min ago"},
                        {3599, "59 min ago"},
                        {3600, "1 h ago"},
                        {7200, "2 h ago"},
                        {86'400, "24 h ago"},
                        {UINT64_MAX, std::to_string(UINT64_MAX / 3600) + " h ago"}};
  for (const auto& c : cases) EXPECT_EQ(cb::ago(c.seconds), c.text) << c.seconds;
}

// A path of plain characters must stay as it is, for reading and copying; one with a space, a
// quote, a wildcard or another byte with a meaning to the shell must come out as a single quoted
// word.
TEST(McpLine, QuotedForTheShellOnlyWhenThePathNeedsIt) {
  struct Case {
    std::string path, line;
  };
  const Case cases[] = {
      {"/usr/bin/tavelo", "/usr/bin/tavelo mcp"},
      {"/opt/tavelo-0.11/bin/tavelo_x86_64", "/opt/tavelo-0.11/bin/tavelo_x86_64 mcp"},
      {"/home/ann/My Apps/tavelo", "'/home/ann/My Apps/tavelo' mcp"},
      {"/home/o'neil/tavelo", "'/home/o'\\''neil/tavelo' mcp"},
      {"/tmp/$HOME/tavelo", "'/tmp/$HOME/tavelo' mcp"},
      {"/tmp/a;rm -rf x/tavelo", "'/tmp/a;rm -rf x/tavelo' mcp"},
      {"/tmp/`id`/tavelo", "'/tmp/`id`/tavelo' mcp"},
      {"/tmp/tab\there", "'/tmp/tab\there' mcp"},
      {"/tmp/*/tavelo", "'/tmp/*/tavelo' mcp"},
      {"~/tavelo", "'~/tavelo' mcp"},
  };
  for (const auto& c : cases) EXPECT_EQ(cb::mcp_line(c.path), c.line) << c.path;
}

TEST_F(BridgeTest, FactsWhileListeningAndAfter) {
  start();
  auto a = agent();
  ASSERT_NE(a->conn, 0u);
  a->send("screenshot");
  // The request travels through the server's thread first, so frames are run until the port has
  // been asked for the picture.
  for (int i = 0; i < 500 && port.shots.empty(); ++i) {
    frame();
    std::this_thread::sleep_for(5ms);
  }
  port.shots[0](cb::Image{1, 1, {1, 2, 3, 255}});
  // No frame is needed for this reply: the picture is encoded and answered on a separate thread.
  EXPECT_EQ(line_without_frames(*a, 2s)["result"]["width"], 1);
  a->send("command.run", send_params(0));  // refused: copies below 1
  const Value refused = reply(*a);
  EXPECT_FALSE(refused["ok"].get<bool>());
  // Left waiting on purpose, so that the facts below hold a line with the outcome "waiting for
  // you".
  a->send("command.run", parse(R"({"id":"machine.jam"})"));
  ASSERT_TRUE(until_asks(1));

  const cb::Facts f = bridge->facts();
  EXPECT_EQ(f.listening, "127.0.0.1:" + std::to_string(*bridge->port()));
  ASSERT_TRUE(f.token_file);
  EXPECT_EQ(fs::path(*f.token_file), root / "control" / (std::to_string(*bridge->port()) + ".token"));
  EXPECT_EQ(f.connections, 1u);
  EXPECT_FALSE(f.error);
  EXPECT_FALSE(f.note);
  std::error_code ec;
  EXPECT_EQ(f.mcp_server, cb::mcp_line(fs::read_symlink("/proc/self/exe", ec)));
  ASSERT_TRUE(f.mcp_server && f.mcp_server->ends_with(" mcp"));

  const std::string c = " (connection " + std::to_string(a->conn) + ")";
  struct Expected {
    std::string what, outcome;
    std::uint8_t tone;
  };
  // The outcome is compared by its beginning, since the text about unfit params goes on with
  // details.
  const std::vector<Expected> newest_first = {
      {"ran machine.jam" + c, "waiting for you", 1},
      {"ran machine.send" + c, "the params don't fit: ", 1},
      {"screenshot" + c, "done", 0},
      {"connected" + c, "done", 0},
      {"listening on 127.0.0.1:" + std::to_string(*bridge->port()), "done", 0},
  };
  ASSERT_EQ(f.activity.size(), newest_first.size());
  for (std::size_t i = 0; i < newest_first.size(); ++i) {
    EXPECT_EQ(f.activity[i].what, newest_first[i].what) << i;
    EXPECT_TRUE(f.activity[i].outcome.starts_with(newest_first[i].outcome)) << f.activity[i].outcome;
    EXPECT_EQ(f.activity[i].tone, newest_first[i].tone) << i;
    EXPECT_EQ(f.activity[i].when, "now") << i;
  }

  // The command itself failing is the error tone.
  port.person = press_allow(port);
  // The ask was first shown at clock 0, so at 2 the one second of arming has passed and the press
  // counts.
  port.clock = 2;
  frame();
  EXPECT_EQ(log().front().what, "ran machine.jam (you allowed it)" + c);
  EXPECT_EQ(log().front().outcome, "the machine jammed");
  EXPECT_EQ(log().front().tone, 2);

  bridge->set_enabled(false);
  frame();
  const cb::Facts off = bridge->facts();
  EXPECT_FALSE(off.listening);
  EXPECT_FALSE(off.token_file);
  EXPECT_EQ(off.connections, 0u);
  // The line for the MCP setup depends on the program's path alone, so it stays when the server is
  // off.
  EXPECT_EQ(off.mcp_server, f.mcp_server);
}

TEST_F(BridgeTest, TheActivityShownIsTheTwentyNewest) {
  start();
  auto a = agent();
  // With "connected" and "listening" the log gets 27 entries. The twenty newest run from
  // nothing.24 back to nothing.5.
  for (int i = 0; i < 25; ++i) {
    a->send("nothing." + std::to_string(i));
    reply(*a);
  }
  const auto lines = log();
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front().what, "nothing.24 (connection " + std::to_string(a->conn) + ")");
  EXPECT_EQ(lines.front().outcome, "unknown method");
  EXPECT_EQ(lines.back().what, "nothing.5 (connection " + std::to_string(a->conn) + ")");
}

// ---- the pump ----

TEST_F(BridgeTest, EachMethodReachesItsOwnPath) {
  start();
  auto a = agent();
  // The reply and the activity log both cut a method's name at 64 characters, so an agent can't
  // fill them with a long one.
  const std::string long_method(100, 'm');
  struct Case {
    std::string method;
    Value params;
    std::string expected;  // the reply's "result" or "error", written compact
  };
  // The names must match exactly: "state" without its dot and "State.design" with a capital are
  // unknown methods, while "state." is a view request with an empty name.
  const std::vector<Case> cases = {
      {"state.design", Value::object(), R"({"revision":1})"},
      {"state.", Value::object(), R"("there's no view ; there are design")"},
      {"state", Value::object(), R"("unknown method state")"},
      {"stats", Value::object(), R"("unknown method stats")"},
      {"State.design", Value::object(), R"("unknown method State.design")"},
      {"command.run", parse(R"({"id":"edit.mark"})"), R"({})"},
      {"command.run", parse(R"({})"), R"("command.run needs the command's id as \"id\"")"},
      {"commands.list", parse(R"({"query":"edit.mark","limit":1})"), ""},
      {"control.capabilities", Value::object(), ""},
      {long_method, Value::object(), "\"unknown method " + std::string(64, 'm') + "\""},
  };
  for (const auto& c : cases) {
    a->send(c.method, c.params);
    const Value r = reply(*a);
    ASSERT_TRUE(r.is_object()) << c.method;
    if (c.method == "commands.list") {
      EXPECT_EQ(r["result"]["commands"][0]["id"], "edit.mark");
      // The total is that of the whole table, although the query and the limit let one entry
      // through.
      EXPECT_EQ(r["result"]["total"], 4);
    } else if (c.method == "control.capabilities") {
      EXPECT_TRUE(r["result"]["window"].get<bool>());
      EXPECT_EQ(r["result"]["views"].size(), 1u);
    } else {
      EXPECT_EQ(text(r.contains("result") ? r["result"] : r["error"]), c.expected) << c.method;
    }
  }
  // Of the two command.run requests, the one without an id ran nothing.
  EXPECT_EQ(app.marks, 1);
  EXPECT_EQ(noted("ran edit.mark")->outcome, "done");
  EXPECT_EQ(noted(std::string(64, 'm'))->what, std::string(64, 'm') + " (connection " + std::to_string(a->conn) + ")");
}

// Between frames the reads are answered and nothing else is: a command, a describe and a
// screenshot are kept, in order, for the frame that the errands then ask for.
TEST_F(BridgeTest, ErrandsAnswerReadsAndKeepTheRestForTheNextFrame) {
  start();
  auto reader = agent();
  auto runner = agent();
  // True means that something is kept for a frame, and the window should draw one.
  auto errands = [&] { return bridge->errands(port, app, table()); };
  EXPECT_FALSE(errands());  // nothing queued: no frame wanted
  for (const char* method : {"state.design", "commands.list", "control.capabilities", "no.such"}) {
    // Taken before sending, so the wake can't slip in between and be missed.
    const int before = port.wakes->load();
    reader->send(method);
    ASSERT_TRUE(until_woken(before)) << method;
    EXPECT_FALSE(errands()) << method;
    const Value r = line_without_frames(*reader);
    EXPECT_TRUE(r.is_object() && r.contains("id")) << method << ": " << text(r);
  }
  const int before = port.wakes->load();
  runner->send("command.run", parse(R"({"id":"edit.mark"})"));
  ASSERT_TRUE(until_woken(before));
  EXPECT_TRUE(errands());
  EXPECT_EQ(app.marks, 0);
  EXPECT_EQ(line_without_frames(*runner, 100ms), Value("<none>"));
  // A read that comes after it is still answered between frames.
  const int later = port.wakes->load();
  reader->send("state.design");
  ASSERT_TRUE(until_woken(later));
  // Still true although the read was answered, because the command kept earlier goes on waiting
  // for its frame.
  EXPECT_TRUE(errands());
  EXPECT_EQ(line_without_frames(*reader)["result"], parse(R"({"revision":1})"));
  // The frame runs the kept command.
  EXPECT_EQ(reply(*runner)["ok"], true);
  EXPECT_EQ(app.marks, 1);
  // The frame has taken the kept command, so there is nothing left to ask a frame for.
  EXPECT_FALSE(errands());
}

TEST_F(BridgeTest, WhileTheWindowIsBusyReadsGoOnAndCommandsWait) {
  start();
  auto a = agent();
  // A reason to wait holds back edits as well as device commands, while views and lists are still
  // served.
  bridge->wait_because("a sheet is open in Tavelo's window");
  a->send("command.run", parse(R"({"id":"edit.mark"})"));
  const Value ran = reply(*a);
  EXPECT_EQ(ran["error"], "Agents' commands wait: a sheet is open in Tavelo's window. Nothing ran; reading goes on");
  EXPECT_EQ(app.marks, 0);
  a->send("commands.list");
  const Value list = reply(*a);
  // The list marks each command as disabled with the same reason, so an agent can learn of the
  // wait without trying one.
  for (const Value& e : list["result"]["commands"]) {
    EXPECT_FALSE(e["enabled"].get<bool>());
    EXPECT_EQ(e["why"], "Agents' commands wait: a sheet is open in Tavelo's window");
  }
  a->send("state.design");
  EXPECT_TRUE(reply(*a)["ok"].get<bool>());
}

// A request whose agent stopped waiting, because it left or was told it timed out, is
// dropped before it is served: the command it asked for never runs late.
TEST_F(BridgeTest, RequestsWhoseAgentStoppedWaitingAreDroppedUnserved) {
  struct Case {
    std::string name;
    bool timed_out;  // else the agent closes its connection
    std::string method;
    Value params;
    std::string noted;
  };
  const std::vector<Case> cases = {
      {"a command after its time-out", true, "command.run", parse(R"({"id":"edit.mark"})"), "ran edit.mark"},
      {"a command of an agent that left", false, "command.run", parse(R"({"id":"edit.mark"})"), "ran edit.mark"},
      {"a device command of an agent that left", false, "command.run", send_params(1), "ran machine.send"},
      {"a view of an agent that left", false, "state.design", Value::object(), "state.design"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Short enough for the first case to time out; the bridge takes the configuration when it is
    // made, so this comes before start().
    config.run_wait = 300ms;
    config.reply_wait = 300ms;
    // Fresh for each case, because the counts and the shown prompts are checked from zero.
    port = FakePort{};
    app = App{};
    start();
    auto a = agent();
    const int before = port.wakes->load();
    a->send(c.method, c.params);
    ASSERT_TRUE(until_woken(before));
    // No frame runs in either branch, so the request is still in the queue when its agent stops
    // waiting.
    if (c.timed_out) {
      const Value told = line_without_frames(*a, 2s);
      EXPECT_TRUE(told["error"].get<std::string>().starts_with("timeout: ")) << text(told);
    } else {
      a->client.reset();
      ASSERT_TRUE(until_no_connections());
    }
    const std::uint64_t conn = a->conn;
    // This frame finds the request and must drop it: no mark, no ask, no prompt, just one note.
    frame();
    EXPECT_EQ(app.marks, 0);
    EXPECT_EQ(bridge->asks(), 0u);
    EXPECT_TRUE(port.shown.empty());
    const auto line = noted(c.noted);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->what, c.noted + " (connection " + std::to_string(conn) + ")");
    EXPECT_EQ(line->outcome, "the agent stopped waiting");
    EXPECT_EQ(count_noted(c.noted), 1u);
    bridge.reset();
  }
}

// ---- the person's confirmation ----

TEST_F(BridgeTest, FiveAgentsAskingFillTheFourPlacesAndTheFifthIsBusy) {
  start();
  std::vector<std::unique_ptr<Agent>> agents;
  for (int i = 0; i < 5; ++i) agents.push_back(agent());
  for (int i = 0; i < 4; ++i) {
    agents[static_cast<std::size_t>(i)]->send("command.run", send_params(i + 1));
    // Waits for each ask before the next agent sends, which fixes the order: agent 0 has serial 1,
    // agent 3 has serial 4.
    ASSERT_TRUE(until_asks(static_cast<std::size_t>(i + 1)));
  }
  agents[4]->send("command.run", send_params(9));
  const Value busy = reply(*agents[4]);
  // No "not_run" here: this refusal goes out as an ordinary error, unlike the person's no below.
  EXPECT_EQ(text(busy), R"({"error":"busy: a person hasn't answered the last request yet","id":10,"ok":false})");
  EXPECT_EQ(bridge->asks(), 4u);
  const auto line = noted("ran machine.send (connection " + std::to_string(agents[4]->conn) + ")");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->outcome, "busy: a person hasn't answered the last request yet");

  // A connection has one request in flight: its next line is read once the first is answered.
  agents[0]->send("command.run", send_params(5));
  // One press of no, which falls on the oldest ask, that of agent 0, and frees a place for its
  // second request.
  port.person = [](const cb::Prompt&) { return refused(); };
  const Value declined = reply(*agents[0]);
  EXPECT_EQ(text(declined), R"({"error":"the person at Tavelo's window said no","id":10,"not_run":true,"ok":false})");
  ASSERT_TRUE(until_asks(4));  // its second request queued behind the others
  EXPECT_EQ(app.sends, 0);

  // Only the oldest is shown, with the serials counted from 1.
  std::vector<std::uint64_t> serials;
  // The same ask is shown frame after frame, so repeats in a row are folded into one.
  for (const Shown& s : port.shown) {
    if (serials.empty() || serials.back() != s.ask) serials.push_back(s.ask);
  }
  EXPECT_EQ(serials.front(), 1u);
  // Agent 0's new ask went to the back of the queue, so agent 1's, serial 2, is the one on show.
  EXPECT_EQ(port.shown.back().ask, 2u);
}

// An agent told that its ask timed out may send the next request before the bridge has
// seen the old ask go: that frame serves the new one first, and it finds the place taken.
TEST_F(BridgeTest, AConnectionHoldsOneAskAtATime) {
  config.run_wait = 300ms;
  start();
  auto a = agent();
  a->send("command.run", send_params(1));
  ASSERT_TRUE(until_asks(1));
  // No frame runs while the time-out passes, so the old ask is still in the bridge's queue when
  // the new request comes.
  EXPECT_TRUE(line_without_frames(*a, 2s)["error"].get<std::string>().starts_with("timeout: "));
  const int before = port.wakes->load();
  a->send("command.run", send_params(2));
  ASSERT_TRUE(until_woken(before));
  frame();
  EXPECT_EQ(line_without_frames(*a, 2s)["error"], "busy: a person hasn't answered the last request yet");
  EXPECT_EQ(bridge->asks(), 0u);
  const auto lines = log();
  ASSERT_GE(lines.size(), 2u);
  // Newest first: the new request was turned away before the old ask was swept out, all within one
  // frame.
  EXPECT_EQ(lines[0].outcome, "the agent stopped waiting");
  EXPECT_EQ(lines[1].outcome, "busy: a person hasn't answered the last request yet");
  // With the old ask gone, the next one queues.
  a->send("command.run", send_params(3));
  ASSERT_TRUE(until_asks(1));
  // Serial 2 and not 3, because the request that was turned away used none.
  EXPECT_EQ(port.shown.back().ask, 2u);
}

TEST_F(BridgeTest, AllowOnlyArmsASecondAfterTheFirstShowingAndRunsWhatWasAsked) {
  start();
  auto a = agent();
  port.clock = 10;
  Value p = send_params(3);
  // Long enough to show that the params reach the prompt whole and aren't shortened on the way.
  const std::string note(601, 'n');
  p["params"]["note"] = note;
  a->send("command.run", p);
  ASSERT_TRUE(until_asks(1));
  const auto waits = port.repaints_after.size();
  ASSERT_FALSE(port.shown.empty());
  const Shown first = port.shown.back();
  EXPECT_EQ(first.command, "machine.send");
  EXPECT_EQ(first.label, "Send to machine");
  EXPECT_EQ(first.help, "Send the design to the machine.");
  EXPECT_EQ(first.agent, "An agent (connection " + std::to_string(a->conn) + ")");
  EXPECT_EQ(first.app, "Tavelo");
  EXPECT_EQ(first.params, text(p["params"]));  // in full: the cut for the eye is the prompt's
  EXPECT_EQ(first.ask, 1u);
  EXPECT_EQ(first.shown_at, 10.0);
  EXPECT_EQ(noted("ran machine.send")->outcome, "waiting for you");

  // Too early: still open, nothing runs, the shown time stays the first showing's.
  port.clock = 10.6;
  port.person = press_allow(port);
  frame();
  EXPECT_EQ(bridge->asks(), 1u);
  EXPECT_EQ(app.sends, 0);
  EXPECT_EQ(port.shown.back().shown_at, 10.0);
  // An open prompt asks for another frame each time, or the arming and the time limit would stand
  // still in an idle window.
  EXPECT_GT(port.repaints_after.size(), waits);
  for (double s : port.repaints_after) EXPECT_EQ(s, 1.0);
  EXPECT_FALSE(a->client.line(20ms));

  // Exactly one second after the first showing at 10.0, which is the earliest moment that counts.
  port.clock = 11.0;
  // Set again because the fake window dropped the early press after using it.
  port.person = press_allow(port);
  const Value ran = reply(*a);
  EXPECT_EQ(text(ran), R"({"id":10,"ok":true,"result":{"sent":true}})");
  EXPECT_EQ(app.sends, 1);
  EXPECT_EQ(app.sent["note"], note);
  EXPECT_EQ(app.sent["copies"], 3);
  const auto line = log().front();
  EXPECT_EQ(line.what, "ran machine.send (you allowed it) (connection " + std::to_string(a->conn) + ")");
  EXPECT_EQ(line.outcome, "done");
  EXPECT_EQ(bridge->asks(), 0u);
}

TEST_F(BridgeTest, ALabelEndingInAnEllipsisIsShownWithoutIt) {
  start();
  auto a = agent();
  a->send("command.run", parse(R"({"id":"file.export"})"));
  ASSERT_TRUE(until_asks(1));
  EXPECT_EQ(port.shown.back().label, "Export");
  // A request without params is shown with an empty object, not with nothing.
  EXPECT_EQ(port.shown.back().params, "{}");
}

TEST_F(BridgeTest, EveryEndOfAnAskAnswersOrNotesExactlyOnce) {
  const std::string noted_text = "ran machine.send";
  struct Case {
    std::string name;
    // What happens to the one waiting ask (queued at clock 0, shown in that frame).
    std::function<void(BridgeTest&, Agent&)> act;
    // Compared as a whole line. "not_run" stands in the replies where the ask ended before any
    // grant, and is absent where a grant was tried and failed.
    std::string reply;    // the agent's reply, or "" when none goes out
    // A confirmation that doesn't match is answered but leaves no second note, so the ask's last
    // line stays "waiting for you".
    std::string outcome;  // of the ask's last note; "" when the end notes nothing
    int sends;
  };
  const std::vector<Case> cases = {
      {"declined", [](BridgeTest& t, Agent&) { t.port.person = [](const cb::Prompt&) { return refused(); }; },
       R"({"error":"the person at Tavelo's window said no","id":10,"not_run":true,"ok":false})", "you said no", 0},
      {"allowed",
       [](BridgeTest& t, Agent&) {
         t.port.clock = 1;
         t.port.person = press_allow(t.port);
       },
       R"({"id":10,"ok":true,"result":{"sent":true}})", "done", 1},
      {"allowed with another serial",
       [](BridgeTest& t, Agent&) {
         t.port.clock = 1;
         // The command and params are right and the serial is one too high, as if the grant had
         // been given for another ask.
         t.port.person = [](const cb::Prompt& p) -> cb::PromptAnswer {
           return std::optional<reg::Grant>(grant(p.command, p.params, p.ask + 1));
         };
       },
       R"({"error":"the confirmation didn't match the request","id":10,"ok":false})", "", 0},
      {"allowed for another command",
       [](BridgeTest& t, Agent&) {
         t.port.person = [](const cb::Prompt& p) -> cb::PromptAnswer {
           // The serial is right this time, so it is the id alone that gives the mismatch away.
           return std::optional<reg::Grant>(grant("machine.jam", p.params, p.ask));
         };
       },
       R"({"error":"the confirmation didn't match the request","id":10,"ok":false})", "", 0},
      {"allowed with other params",
       [](BridgeTest& t, Agent&) {
         t.port.person = [](const cb::Prompt& p) -> cb::PromptAnswer {
           // The ask had 2 copies; a grant for 9 must not run either number.
           return std::optional<reg::Grant>(grant(p.command, parse(R"({"copies":9})"), p.ask));
         };
       },
       R"({"error":"the confirmation didn't match the request","id":10,"ok":false})", "", 0},
      {"allowed after the machine went away",
       [](BridgeTest& t, Agent&) {
         // The command was ready when the ask was queued. The check is made again at the run,
         // after the person's yes, and stops it.
         t.app.machine_ready = false;
         t.port.clock = 1;
         t.port.person = press_allow(t.port);
       },
       R"({"error":"it can't run now: no machine is connected","id":10,"ok":false})",
       "it can't run now: no machine is connected", 0},
      {"the window became busy", [](BridgeTest& t, Agent&) { t.bridge->wait_because("a drag is under way"); },
       R"({"error":"Agents' commands wait: a drag is under way. Nothing ran","id":10,"not_run":true,"ok":false})",
       "a drag is under way", 0},
      {"nobody answered", [](BridgeTest& t, Agent&) { t.port.clock = 120.0; },
       R"({"error":"nobody answered in Tavelo's window within 120 s","id":10,"not_run":true,"ok":false})",
       "nobody answered", 0},
      {"the agent left",
       [](BridgeTest& t, Agent& a) {
         a.client.reset();
         // The frame that follows must find the request gone, so the server has to have seen the
         // closed connection first.
         ASSERT_TRUE(t.until_no_connections());
       },
       "", "the agent stopped waiting", 0},
      {"Agents turned off", [](BridgeTest& t, Agent&) { t.bridge->set_enabled(false); },
       R"({"error":"Agents was turned off","id":10,"not_run":true,"ok":false})", "", 0},
      {"the app closing", [](BridgeTest& t, Agent&) { t.bridge->stop("the app is closing"); },
       R"({"error":"the app is closing","id":10,"not_run":true,"ok":false})", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    port = FakePort{};
    app = App{};
    start();
    auto a = agent();
    a->send("command.run", send_params(2));
    ASSERT_TRUE(until_asks(1));
    // Taken after the ask was noted as waiting, so the end of the ask may add one line at most.
    const auto notes_before = count_noted(noted_text);
    const auto all_before = log().size();
    c.act(*this, *a);
    frame();
    EXPECT_EQ(bridge->asks(), 0u);
    if (!c.reply.empty()) {
      const Value r = line_without_frames(*a, 2s);
      EXPECT_EQ(text(r), c.reply);
      // The wait is short but real: a second answer would come within it.
      EXPECT_FALSE(a->client.line(50ms)) << "answered twice";
    }
    EXPECT_EQ(app.sends, c.sends);
    if (c.outcome.empty()) {
      EXPECT_EQ(count_noted(noted_text), notes_before);
    } else {
      EXPECT_EQ(count_noted(noted_text), notes_before + 1);
      EXPECT_EQ(noted(noted_text)->outcome, c.outcome);
    }
    if (c.name == "Agents turned off") {
      // One new line for the server's stop; the waiting ask is answered without a line of its own.
      EXPECT_EQ(log().size(), all_before + 1);
      EXPECT_EQ(log().front().what, "stopped listening");
    }
    // Later frames leave it alone: nothing more is answered or noted.
    const auto after = log().size();
    // Skipped where the case itself ended the server, since a further frame may start it again and
    // add its own line.
    if (bridge->listening()) {
      for (int i = 0; i < 3; ++i) frame();
    }
    EXPECT_EQ(log().size(), after);
    bridge.reset();
  }
}

TEST_F(BridgeTest, TheSecondAskShowsAfterTheFirstEndsWithItsTimeFromQueueing) {
  start();
  auto first = agent();
  auto second = agent();
  port.clock = 0;
  first->send("command.run", send_params(1));
  ASSERT_TRUE(until_asks(1));
  port.clock = 50;
  second->send("command.run", send_params(2));
  ASSERT_TRUE(until_asks(2));
  // The second ask is queued but not shown as long as the first is open.
  for (const Shown& s : port.shown) EXPECT_EQ(s.ask, 1u);

  port.clock = 100;
  port.person = [](const cb::Prompt&) { return refused(); };
  // Ends the first ask. A call settles one answer, so the second is shown by the next frame, still
  // at clock 100.
  frame();
  EXPECT_EQ(line_without_frames(*first, 2s)["error"], "the person at Tavelo's window said no");
  frame();
  EXPECT_EQ(port.shown.back().ask, 2u);
  EXPECT_EQ(port.shown.back().shown_at, 100.0);

  // 120 whole seconds after it was queued at 50, not after it was first shown.
  port.clock = 169.99;
  // 169.99 less 50 is 119 whole seconds, one short of the limit; at 170 it is 120 and the ask
  // ends.
  frame();
  EXPECT_EQ(bridge->asks(), 1u);
  port.clock = 170;
  frame();
  EXPECT_EQ(bridge->asks(), 0u);
  EXPECT_EQ(line_without_frames(*second, 2s)["error"], "nobody answered in Tavelo's window within 120 s");
}

// The checks come before the queue, so the person isn't bothered with a request that couldn't run
// anyway.
TEST_F(BridgeTest, DeviceCommandsThatFailTheirChecksAreRefusedWithoutAsking) {
  start();
  auto a = agent();
  struct Case {
    Value params;
    bool ready;
    std::string error;
  };
  const std::vector<Case> cases = {
      {send_params(0), true, "the params don't fit: "},
      {parse(R"({"id":"machine.send","params":{"colour":"red"}})"), true, "the params don't fit: "},
      {send_params(1), false, "it can't run now: no machine is connected"},
  };
  for (const auto& c : cases) {
    app.machine_ready = c.ready;
    a->send("command.run", c.params);
    const Value r = reply(*a);
    EXPECT_TRUE(r["error"].get<std::string>().starts_with(c.error)) << text(r);
    // These are refusals of the request itself, and "not_run" is kept for commands that were ready
    // to run and were held back.
    EXPECT_FALSE(r.contains("not_run"));
    EXPECT_EQ(bridge->asks(), 0u);
    EXPECT_TRUE(port.shown.empty());
  }
}

// ---- ui.describe ----

TEST_F(BridgeTest, DescribesWaitForATreeAndEndWithTheBridge) {
  start();
  auto a = agent();
  auto b = agent();
  const int before = port.wakes->load();
  a->send("ui.describe");
  b->send("ui.describe");
  // Each is queued (one wake) and then asks for a frame (another).
  for (int i = 0; i < 1000 && port.wakes->load() < before + 4; ++i) {
    frame();
    std::this_thread::sleep_for(2ms);
  }
  // Further frames without a tree must neither answer the describes nor install the capture a
  // second time.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_FALSE(a->client.line(20ms));
  EXPECT_EQ(port.installs, 1);
  port.tree = std::vector<Json>{Json(parse(R"({"name":"Open","role":"button"})"))};
  const std::string expected = R"({"controls":[{"name":"Open","role":"button"}]})";
  // The frames run here answer both describes at once, which is why the next line needs none.
  EXPECT_EQ(text(reply(*a)["result"]), expected);
  EXPECT_EQ(text(line_without_frames(*b, 2s)["result"]), expected);

  // Without a tree again, the third describe has to wait and is still open when the bridge is
  // turned off.
  port.tree.reset();
  const int again = port.wakes->load();
  a->send("ui.describe");
  for (int i = 0; i < 1000 && port.wakes->load() < again + 2; ++i) {
    frame();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(port.installs, 1);
  bridge->set_enabled(false);
  frame();
  // No "not_run", as a describe isn't a command. The id is 11 because this is the agent's second
  // request.
  EXPECT_EQ(text(line_without_frames(*a, 2s)), R"({"error":"Agents was turned off","id":11,"ok":false})");
}

// ---- screenshots ----

TEST_F(BridgeTest, ScreenshotsAreNotedWhenTakenAndEachGetsItsOwnAnswer) {
  start();
  auto a = agent();
  auto b = agent();
  const int wakes = port.wakes->load();
  a->send("screenshot", parse(R"({"ignored":true})"));
  b->send("screenshot");
  for (int i = 0; i < 1000 && port.shots.size() < 2; ++i) {
    frame();
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_EQ(port.shots.size(), 2u);
  // Beyond the wakes for queueing, the bridge wakes the window itself, since a picture needs a
  // frame to be drawn.
  EXPECT_GT(port.wakes->load(), wakes + 1);  // a frame is asked for
  EXPECT_EQ(noted("screenshot (connection " + std::to_string(a->conn) + ")")->outcome, "done");
  EXPECT_EQ(noted("screenshot (connection " + std::to_string(b->conn) + ")")->outcome, "done");

  // Which agent asked first depends on the threads; each answer goes to its own.
  port.shots[0](cb::Image{2, 1, std::vector<std::uint8_t>(8, 255)});
  port.shots[0](cb::Image{9, 9, std::vector<std::uint8_t>(9 * 9 * 4, 0)});  // a second delivery is ignored
  // 3 × 2 pixels need 24 bytes and these are 20, so the picture is refused and the agent gets an
  // error instead.
  port.shots[1](cb::Image{3, 2, std::vector<std::uint8_t>(3 * 2 * 4 - 4, 0)});
  const Value ra = line_without_frames(*a, 3s);
  const Value rb = line_without_frames(*b, 3s);
  std::vector<std::string> answers = {ra.contains("result") ? "2x1" : ra["error"].get<std::string>(),
                                      rb.contains("result") ? "2x1" : rb["error"].get<std::string>()};
  // Sorted because either agent may have been first; the test needs one picture and one error,
  // whoever got which.
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers, (std::vector<std::string>{"2x1", "the screenshot's size didn't match its pixels"}));
  const Value& ok = ra.contains("result") ? ra : rb;
  EXPECT_EQ(ok["result"]["width"], 2);
  EXPECT_EQ(ok["result"]["height"], 1);
  // The base64 form of the bytes that a PNG file begins with.
  EXPECT_TRUE(ok["result"]["png"].get<std::string>().starts_with("iVBORw0KGgo"));  // the PNG signature
  EXPECT_FALSE(a->client.line(50ms));
  EXPECT_FALSE(b->client.line(50ms));
}

// ---- events ----

TEST_F(BridgeTest, EventsFollowTheRevisionAndTheJobs) {
  start();
  auto a = agent();
  a->send("events.subscribe");
  // The server takes the subscription itself, so the reply comes without a frame.
  ASSERT_TRUE(line_without_frames(*a, 2s)["ok"].get<bool>());
  // Runs one frame and gives the line it caused, or an empty text after 300 ms of silence.
  auto next_event = [&]() -> std::string {
    frame();
    auto l = a->client.line(300ms);
    return l ? *l : "";
  };
  EXPECT_EQ(next_event(), "");  // revision 1 went out with the first frame, before anybody listened

  struct Step {
    std::uint64_t rev;
    std::vector<protocol::Job> jobs;
    std::string event;  // "" when nothing is posted
  };
  const protocol::Job quarter{"digitize-1", "Digitizing", "running", 0.25};
  const protocol::Job half{"digitize-1", "Digitizing", "running", 0.5};
  // Each step is judged against the one before it, so their order matters: the same revision or
  // job list twice in a row posts nothing. An emptied list is posted too, which is how an agent
  // learns that the last job ended. The final revision, 3 × 2^40 + 7, shows that numbers past 32
  // bits arrive whole.
  const std::vector<Step> steps = {
      {2, {}, R"({"event":"document.changed","params":{"revision":2}})"},
      {2, {}, ""},
      {2,
       {quarter},
       R"({"event":"job.changed","params":{"jobs":[{"id":"digitize-1","label":"Digitizing","progress":0.25,"state":"running"}]}})"},
      {2, {quarter}, ""},
      {2,
       {half},
       R"({"event":"job.changed","params":{"jobs":[{"id":"digitize-1","label":"Digitizing","progress":0.5,"state":"running"}]}})"},
      {2, {}, R"({"event":"job.changed","params":{"jobs":[]}})"},
      {(std::uint64_t{3} << 40) | 7, {}, R"({"event":"document.changed","params":{"revision":3298534883335}})"},
  };
  for (const auto& s : steps) {
    app.rev = s.rev;
    app.job_list = s.jobs;
    EXPECT_EQ(next_event(), s.event);
  }

  // A restarted server posts only what changed since the last post.
  bridge->set_enabled(false);
  // Stops the server. What was last posted is remembered by the bridge and not by the server, so
  // it survives this.
  frame();
  bridge->set_enabled(true);
  frame();
  auto b = agent();
  b->send("events.subscribe");
  ASSERT_TRUE(line_without_frames(*b, 2s)["ok"].get<bool>());
  frame();
  // Revision and jobs are the same as before the restart, so the new subscriber hears nothing.
  EXPECT_FALSE(b->client.line(200ms));
  // Lower than the last revision posted: any difference makes an event, not just growth.
  app.rev = 4;
  frame();
  EXPECT_EQ(b->client.line(2s).value_or(""), R"({"event":"document.changed","params":{"revision":4}})");
}

TEST_F(BridgeTest, DroppingTheBridgeAnswersWaitingAsksAsTheAppClosing) {
  start();
  auto a = agent();
  a->send("command.run", send_params(1));
  ASSERT_TRUE(until_asks(1));
  // No stop() and no frame come first: dropping the bridge has to answer the waiting ask by
  // itself.
  bridge.reset();
  EXPECT_EQ(text(line_without_frames(*a, 2s)), R"({"error":"the app is closing","id":10,"not_run":true,"ok":false})");
}

}  // namespace
