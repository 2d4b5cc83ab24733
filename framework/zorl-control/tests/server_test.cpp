/*
 * Runs a real control server on a loopback port and checks the exact reply lines its clients read.
 * The fixture plays the window: the listener queues requests, `take` polls them out with `next`,
 * and the test answers, drops or ignores each one while the client waits on its socket. Replies
 * are mostly compared as whole text, so key order, number form and wording are part of what is
 * pinned down. Two tests need no socket: port parsing, and the spreading of events over a bounded
 * queue. Tests with a server must start it before using its port or token, and must change the
 * configuration before that.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "zorl/control/lines.hpp"
#include "zorl/control/server.hpp"
#include "loopback_client.hpp"
#include "zorl/product/product.hpp"

namespace server_test {

namespace server = zorl::control::server;
namespace auth = zorl::control::auth;
namespace activity = zorl::control::activity;
namespace channel = zorl::control::channel;
namespace fs = std::filesystem;
using server::Value;
using namespace std::chrono_literals;

namespace {

// The hello reply gives the slug as "app", then the name and the version, so the literal reply in
// HelloNeedsTheTokenAndCountsConnections changes with these values.
zorl::product::Product test_product() {
  zorl::product::Product p{};
  p.name = "Tavelo";
  p.slug = "tavelo";
  p.version = "0.11.0";
  return p;
}

using Client = zorl::control::testing::LoopbackClient;

class Server : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep the folders of test processes running side by side
    // apart; a folder left under the same name is cleared first.
    root = fs::temp_directory_path() /
           ("zorl-control-server-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    files = auth::Files{root / "control"};
    // Port 0 lets the system pick a free port, so tests ask `listener->port()` and never assume a
    // number.
    config.port = 0;
    // Shorter than the 5 s that `take` and `wait_connections` poll for. A test that needs another
    // wait sets it before `start`, which hands the configuration over.
    config.reply_wait = 2s;
    config.run_wait = 4s;
    // A client has half a second from connecting to send its token. The figure is quoted in the
    // refusal that the silent client expects, so the two change together.
    config.token_wait = 500ms;
    config.event_capacity = 2;
    log = std::make_shared<activity::Activity>();
  }
  void TearDown() override {
    // The listener goes first: its token and discovery files live under `root`, and its waker
    // counts in `wakes`, which is declared after `listener` and would otherwise be destroyed
    // before it.
    listener.reset();
    fs::remove_all(root);
  }
  void start() {
    auto l = server::Listener::start_with(product, files, config, log, [this] { wakes.fetch_add(1); });
    ASSERT_TRUE(l) << l.error().message;
    listener = std::move(*l);
  }
  // Reads the token from the running listener, so it is valid only after `start`, and has to be
  // built anew after a restart. The line break at the end is what completes a request.
  std::string hello_line(int id = 1) {
    return R"({"id":)" + std::to_string(id) + R"(,"method":"control.hello","token":")" + listener->token() + "\"}\n";
  }
  // Takes the next request on the window's side, waiting at most 5 s.
  std::optional<server::Request> take() {
    for (int i = 0; i < 500; ++i) {
      if (auto r = listener->next()) return r;
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }
  // Polls for exactly n, since the server notices a closed socket on its own threads, some time
  // after the client has gone.
  bool wait_connections(std::size_t n) {
    for (int i = 0; i < 500; ++i) {
      if (listener->connections() == n) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  zorl::product::Product product = test_product();
  fs::path root;
  auth::Files files;
  server::Config config;
  // Shared with the listener, so a test can read the entries the server wrote.
  std::shared_ptr<activity::Activity> log;
  std::unique_ptr<server::Listener> listener;
  // Atomic because the waker is called from the server's threads while the test reads the count.
  std::atomic<int> wakes{0};
};

TEST(ServerConfig, PortFromText) {
  struct Case {
    std::string text;
    std::optional<std::uint16_t> port;
  };
  // Spaces around the number and a plus sign are accepted. 65535 is the largest 16-bit value, so
  // 65536 is refused; "000080" is refused too, although its value would fit.
  const Case cases[] = {{"27921", 27921}, {" +0 ", 0}, {"65535", 65535}, {"65536", std::nullopt},
                        {"-1", std::nullopt}, {"", std::nullopt}, {"12a", std::nullopt}, {"000080", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(server::parse_port(c.text), c.port) << c.text;
}

TEST_F(Server, HelloNeedsTheTokenAndCountsConnections) {
  start();
  EXPECT_TRUE(fs::exists(listener->token_file()));
  EXPECT_EQ(listener->token_file().filename(), std::to_string(listener->port()) + ".token");
  EXPECT_EQ(auth::read_token(listener->token_file()), listener->token());
  auto d = auth::read_discovery(files);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->port, listener->port());
  EXPECT_EQ(d->app, "tavelo");

  Client a(listener->port());
  ASSERT_TRUE(a.connected());
  // The blank line gets no reply of its own: the first line read back already answers id 7.
  a.send("   \n" + hello_line(7));
  EXPECT_EQ(a.line(), R"({"id":7,"ok":true,"result":{"app":"tavelo","connection":1,"name":"Tavelo","protocol":1,"version":"0.11.0"}})");
  a.send(R"({"token":"wrong","method":"control.hello"})" "\n");  // later tokens are ignored
  EXPECT_EQ(a.json()["result"]["connection"], 1);
  // An id of any shape is echoed whole, even in an error. The array sent next has no id to echo,
  // so its reply carries none.
  a.send(R"({"id":[1,{"b":2}]})" "\n");
  EXPECT_EQ(a.line(), R"({"error":"a request names its \"method\"","id":[1,{"b":2}],"ok":false})");
  a.send("[1]\n");
  EXPECT_EQ(a.line(), R"({"error":"a request is a JSON object","ok":false})");

  Client b(listener->port());
  b.send(hello_line());
  EXPECT_EQ(b.json()["result"]["connection"], 2);

  Client bad(listener->port());
  // The token is right but the trailing x makes the line invalid JSON, so it counts as
  // unauthorized. The 100 KiB without a line break leave the server with unread input: closing a
  // TCP socket in that state can reset the connection and lose the reply, which must still arrive.
  bad.send(R"({"token":")" + listener->token() + R"("} x)" "\n" + std::string(100 * 1024, 'z'));
  EXPECT_EQ(bad.line(),
            R"x({"error":"unauthorized: send the control token as \"token\" in the first request (it is in <data folder>/control/<port>.token)","ok":false})x");
  EXPECT_EQ(bad.line(), std::nullopt);
  const auto entries = log->recent(10);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().text, "connect");
  EXPECT_EQ(entries.front().outcome.words(), "wrong or missing token");
}

// The window answers what it holds and stops at once, as when Agents is turned off or the
// app closes: those answers still reach the agents, and the connections then end.
TEST_F(Server, RepliesGivenJustBeforeStoppingStillGoOut) {
  // Whether a reply beats the stop is a matter of timing, so one round could pass by luck.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    start();
    Client a(listener->port());
    Client b(listener->port());
    a.send(R"({"id":1,"method":"command.run","token":")" + listener->token() + "\"}\n");
    b.send(R"({"id":2,"method":"command.run","token":")" + listener->token() + "\"}\n");
    // Two clients are needed to hold two requests at once, as one connection hands over its next
    // request only after the previous one is answered. Either may arrive first, hence the same
    // reply text for both.
    auto first = take();
    auto second = take();
    ASSERT_TRUE(first && second);
    first->reply(zorl::control::protocol::not_run("the app is closing"));
    second->reply(zorl::control::protocol::not_run("the app is closing"));
    listener->stop();
    EXPECT_EQ(a.line(2s), R"({"error":"the app is closing","id":1,"not_run":true,"ok":false})");
    EXPECT_EQ(b.line(2s), R"({"error":"the app is closing","id":2,"not_run":true,"ok":false})");
    EXPECT_TRUE(a.ends(2s));
    EXPECT_TRUE(b.ends(2s));
    // Without this, the assignment in `start` would destroy the old listener only after the next
    // one was already running.
    listener.reset();
  }
}

TEST_F(Server, TheWindowAnswersQueuedRequests) {
  start();
  Client c(listener->port());
  // The token may come with any first request; a hello is not required.
  c.send(R"({"id":"a","method":"state.get","params":null,"token":")" + listener->token() + "\"}\n");
  auto r = take();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->method(), "state.get");
  EXPECT_TRUE(r->params().is_null());
  EXPECT_EQ(r->conn(), 1u);
  // `take` polls and would succeed without a wake, so the waker is checked on its own.
  EXPECT_GT(wakes.load(), 0);
  // Given as b, a and written as a, b: replies sort their keys, and 2.0 keeps its fraction.
  r->answer(Value::object({{"b", 1}, {"a", 2.0}}));
  EXPECT_EQ(c.line(), R"({"id":"a","ok":true,"result":{"a":2.0,"b":1}})");

  // Pipelined: the second waits until the first is answered; replies in order.
  c.send(R"({"id":1,"method":"x"})" "\n" R"({"id":2,"method":"y"})" "\n");
  auto first = take();
  ASSERT_TRUE(first);
  // Missing params arrive as an empty object, whereas the explicit null above stayed null.
  EXPECT_EQ(first->params(), Value::object());
  { auto dropped = std::move(*first); }  // ended without a reply
  EXPECT_EQ(c.line(), R"({"error":"the app ended the request without a reply","id":1,"ok":false})");
  auto second = take();
  ASSERT_TRUE(second);
  second->reply(zorl::control::protocol::not_run("held"));
  EXPECT_EQ(c.line(), R"({"error":"held","id":2,"not_run":true,"ok":false})");
}

TEST_F(Server, AnUnansweredRequestTimesOutNamingTheMethodCut) {
  // The message counts whole seconds, so 1200 ms reads as "1 s". The method's 70 characters are
  // cut to 64.
  config.reply_wait = 1200ms;
  start();
  Client c(listener->port());
  const std::string method(70, 'm');
  c.send(R"({"id":3,"method":")" + method + R"(","token":")" + listener->token() + "\"}\n");
  auto r = take();
  ASSERT_TRUE(r);
  EXPECT_EQ(c.line(), R"({"error":"timeout: the app didn't answer )" + std::string(64, 'm') + R"( within 1 s","id":3,"ok":false})");
  EXPECT_TRUE(r->is_gone());
  r->answer(Value(1));  // too late: dropped unseen
  // The timeout leaves the connection open, and the next line read being id 4 shows that the late
  // answer was not sent ahead of it.
  c.send(hello_line(4));
  EXPECT_EQ(c.json()["id"], 4);
}

TEST_F(Server, AClientLeavingWhileWaitingSetsGone) {
  start();
  auto c = std::make_unique<Client>(listener->port());
  c->send(R"({"method":"slow","token":")" + listener->token() + "\"}\n");
  auto r = take();
  ASSERT_TRUE(r);
  // Taken before the client leaves, so that wakes already counted for the request's arrival don't
  // pass for the one its leaving causes.
  const int before = wakes.load();
  c.reset();
  // The request sees its client gone at once; the connection wakes the window as well.
  for (int i = 0; i < 300 && !(r->is_gone() && wakes.load() > before); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(r->is_gone());
  EXPECT_GT(wakes.load(), before);
  EXPECT_TRUE(wait_connections(0));
}

TEST_F(Server, TheNinthConnectionIsRefusedAndTheSilentOneTimesOut) {
  start();
  std::vector<std::unique_ptr<Client>> eight;
  for (int i = 0; i < 8; ++i) {
    eight.push_back(std::make_unique<Client>(listener->port()));
    eight.back()->send(hello_line());
    // Waiting for each reply makes sure all eight connections are admitted before the ninth tries.
    EXPECT_EQ(eight.back()->json()["ok"], true);
  }
  Client ninth(listener->port());
  EXPECT_EQ(ninth.line(), R"({"error":"too many connections: close one and try again","ok":false})");
  // A refused connection gets no number and is logged under 0.
  EXPECT_EQ(log->recent(1).front().conn, 0u);
  eight.pop_back();
  // The freed place must be seen by the server first, or the silent client would be refused as one
  // too many instead of timing out.
  ASSERT_TRUE(wait_connections(7));
  Client silent(listener->port());
  // Closed after the token wait, told why.
  EXPECT_EQ(silent.line(), R"({"error":"no token in time: send the control token as \"token\" in a first request that )"
                           R"(ends within 500 ms of connecting","ok":false})");
  EXPECT_EQ(silent.line(), std::nullopt);
  bool noted = false;
  for (const auto& e : log->recent(5)) noted |= e.outcome.words() == "no token in time";
  EXPECT_TRUE(noted);
}

// The waker is the window's: once the listener has stopped, no connection thread still
// finishing may call it, or it would touch a window that is gone.
TEST_F(Server, NoWakeAfterTheListenerStops) {
  // Both are shared with the waker by value, so a call arriving after the test body has ended
  // would still find them alive.
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  auto late = std::make_shared<std::atomic<int>>(0);
  // A slow waker, as a busy window's may be: a call still running when `stop` returns
  // counts as late as one that starts afterwards.
  auto l = server::Listener::start_with(product, files, config, log, [stopped, late] {
    // Sleeping before the check is what catches a call that overlaps the stop: one begun 10 ms
    // before `stop` returns looks at the flag about 20 ms after it and is counted.
    std::this_thread::sleep_for(30ms);
    if (stopped->load()) late->fetch_add(1);
  });
  ASSERT_TRUE(l) << l.error().message;
  listener = std::move(*l);
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 6; ++i) {
    clients.push_back(std::make_unique<Client>(listener->port()));
    clients.back()->send(hello_line());
    EXPECT_EQ(clients.back()->json()["ok"], true);
  }
  listener->stop();
  stopped->store(true);
  clients.clear();
  std::this_thread::sleep_for(300ms);  // the connection threads see their sockets end
  EXPECT_EQ(late->load(), 0);
}

TEST_F(Server, ALineOverTheLimitIsRefused) {
  start();
  Client c(listener->port());
  c.send(hello_line());
  ASSERT_EQ(c.json()["ok"], true);
  // Spaces alone would pass as a blank line, so only the length, one byte over the limit, can
  // cause this refusal.
  c.send(std::string(server::line_limit + 1, ' ') + "\n");
  EXPECT_EQ(c.line(), R"({"error":"request too large","ok":false})");
  EXPECT_EQ(c.line(), std::nullopt);
}

TEST_F(Server, EightUnreadableLinesEndTheConnection) {
  start();
  Client c(listener->port());
  c.send(hello_line());
  ASSERT_EQ(c.json()["ok"], true);
  // Eight bad lines in all: seven "[1]" and, in round 3, one "{bad" after a hello that succeeds.
  // The good request in between doesn't start the count again.
  for (int i = 0; i < 8; ++i) {
    c.send(i == 3 ? hello_line() : "[1]\n");
    if (i == 3) {
      EXPECT_EQ(c.json()["ok"], true);
      c.send("{bad\n");
    }
    EXPECT_EQ(c.json()["ok"], false) << i;
  }
  EXPECT_EQ(c.line(), std::nullopt);
}

TEST_F(Server, SubscribersGetEachEventOnce) {
  start();
  Client c(listener->port());
  c.send(R"({"id":1,"method":"events.subscribe","token":")" + listener->token() + "\"}\n");
  EXPECT_EQ(c.line(), R"({"id":1,"ok":true,"result":{}})");
  c.send(R"({"id":2,"method":"events.subscribe"})" "\n");
  EXPECT_EQ(c.line(), R"({"id":2,"ok":true,"result":{}})");
  Client quiet(listener->port());
  quiet.send(hello_line());
  ASSERT_EQ(quiet.json()["ok"], true);
  // Posted only after both clients have read their replies, so the subscription is in place and
  // `quiet` is a connected client that never subscribed.
  listener->post("document.changed", Value::object({{"revision", 5}}));
  EXPECT_EQ(c.line(), R"({"event":"document.changed","params":{"revision":5}})");
  // Only one event line despite two subscribe requests.
  c.send(hello_line(9));
  EXPECT_EQ(c.json()["id"], 9);
  quiet.send(hello_line(10));
  EXPECT_EQ(quiet.json()["id"], 10);  // no event line came before the reply
}

// The spreading as a state machine: each step posts one event or lets the client read.
TEST(Events, AFullQueueLosesEventsAndOwesOneNotice) {
  struct Step {
    const char* act;         // "post" or "read"
    const char* expect;      // after a read: the names read, comma-joined
    bool dropped;            // the subscriber's flag afterwards
  };
  // Events are numbered by post, lost ones included: e3 and e4 find the queue full, e5 loses its
  // place to the notice, and so the next event read after e2 is e6.
  const Step steps[] = {
      {"post", "", false},
      {"post", "", false},                          // queue of 2 now full
      {"post", "", true},                           // lost
      {"post", "", true},                           // still full: lost, flag kept
      {"read", "e1", true},                         // one place free
      {"post", "", true},                           // the notice takes it, the event is lost
      {"read", "e2,events.dropped", true},
      {"post", "", false},                          // notice and event both fit
      {"read", "events.dropped,e6", false},
  };
  // Room for two, which the steps above rely on.
  auto [tx, rx] = channel::make<Value>(2);
  std::vector<server::Subscriber> subs;
  subs.push_back(server::Subscriber{std::move(tx), 1, false});
  int posted = 0;
  for (const auto& s : steps) {
    std::string read;
    if (std::string(s.act) == "post") {
      ++posted;
      std::vector<server::Subscriber> gone;
      server::spread(subs, Value::object({{"event", "e" + std::to_string(posted)}, {"params", Value::object()}}), gone);
      EXPECT_TRUE(gone.empty());
    } else {
      // A comma means two names and none means one, so a step can read at most two.
      const std::size_t n = std::string(s.expect).find(',') == std::string::npos ? 1 : 2;
      for (std::size_t i = 0; i < n; ++i) {
        auto v = rx.try_recv();
        ASSERT_TRUE(v);
        if (!read.empty()) read += ",";
        read += (*v)["event"].get<std::string>();
      }
    }
    if (std::string(s.act) == "read") {
      EXPECT_EQ(read, s.expect);
    }
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].dropped, s.dropped) << "after post " << posted;
  }
  // A full queue only cost events, but a closed receiver removes the subscriber: `spread` moves it
  // from `subs` to `gone`.
  rx.close();
  std::vector<server::Subscriber> gone;
  server::spread(subs, Value::object(), gone);
  EXPECT_TRUE(subs.empty());
  EXPECT_EQ(gone.size(), 1u);
}

TEST_F(Server, StopEndsConnectionsAndRemovesFilesAndRestartCountsFromOne) {
  start();
  // Copied while the listener runs, to be looked for after the stop.
  const auto token_file = listener->token_file();
  {
    Client c(listener->port());
    c.send(hello_line());
    ASSERT_EQ(c.json()["ok"], true);
    listener->stop();
    EXPECT_EQ(c.line(), std::nullopt);
  }
  EXPECT_FALSE(fs::exists(token_file));
  EXPECT_FALSE(fs::exists(files.discovery()));
  // The second start reuses the same folder, configuration and log, yet numbering begins at 1
  // again because it belongs to the listener.
  listener.reset();
  start();
  Client c(listener->port());
  c.send(hello_line());
  EXPECT_EQ(c.json()["result"]["connection"], 1);
}

}  // namespace

}  // namespace server_test
