/*
 * Drives the control client, and the bridge that finds a window again after losing it, over real
 * loopback sockets. A scripted server on its own thread keeps each request line and writes back
 * the lines its script returns, so a test can check both what was sent and how the answer was
 * read. A temporary control folder holds the token and discovery files that lead a client to a
 * port. Those files name the port, so the server has to be started before they are written. One
 * test puts the window's own listener in the script's place, to show that client and server agree.
 */
#include "zorl/control/client.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/control/auth.hpp"
#include "zorl/control/bridged.hpp"
#include "zorl/control/server.hpp"
#include "zorl/product/product.hpp"

namespace client_test {

namespace {

namespace client = zorl::control::client;
namespace auth = zorl::control::auth;
namespace protocol = zorl::control::protocol;
namespace server = zorl::control::server;
namespace fs = std::filesystem;
using client::LineKind;
using protocol::Value;
using namespace std::chrono_literals;

Value parse(std::string_view text) { return Value::parse(text); }

zorl::product::Product product() {
  zorl::product::Product p{};
  p.name = "Tavelo";
  p.slug = "tavelo";
  p.version = "0.11.0";
  return p;
}

TEST(ReplyLines, AreClassifiedAgainstTheAwaitedId) {
  struct Case {
    std::string_view line;
    std::uint64_t id;
    LineKind kind;
  };
  // The awaited id decides first: an equal id is a reply and a different one is dropped, even when
  // the line also has an event member. A missing or null id makes the line an event if it names
  // one without an id member, and otherwise a reply, because a refusal sent before the request
  // could be read has no id to give.
  const Case cases[] = {
      {R"({"id":3,"ok":true})", 3, LineKind::Reply},
      {R"({"event":"job.changed","params":{}})", 3, LineKind::Event},
      {R"({"id":99,"ok":true})", 3, LineKind::Dropped},
      {R"({"ok":false,"error":"request too large"})", 3, LineKind::Reply},
      {R"({"id":null,"ok":false,"error":"bad JSON: x"})", 3, LineKind::Reply},
      {"{}", 3, LineKind::Reply},
      {"[1,2]", 3, LineKind::Reply},
      {"\"text\"", 3, LineKind::Reply},
      {"null", 3, LineKind::Reply},
      // An event that carries an id is no event: it answers a request or is stale.
      {R"({"event":"job.changed","id":3})", 3, LineKind::Reply},
      {R"({"event":"job.changed","id":2})", 3, LineKind::Dropped},
      {R"({"event":"job.changed","id":null})", 3, LineKind::Reply},
      // Only a JSON integer of the same value is this request's id.
      {R"({"id":"3","ok":true})", 3, LineKind::Dropped},
      {R"({"id":3.0,"ok":true})", 3, LineKind::Dropped},
      {R"({"id":-3,"ok":true})", 3, LineKind::Dropped},
      {R"({"id":18446744073709551615,"ok":true})", 18446744073709551615u, LineKind::Reply},
      {R"({"id":18446744073709551615,"ok":true})", 1, LineKind::Dropped},
      {R"({"id":[3],"ok":true})", 3, LineKind::Dropped},
      // The last of repeated members counts, as the server reads requests.
      {R"({"id":1,"id":3})", 3, LineKind::Reply},
  };
  for (const Case& c : cases) {
    auto got = client::classify(c.line, c.id);
    ASSERT_TRUE(got) << c.line;
    EXPECT_EQ(got->kind, c.kind) << c.line;
    // The parsed value comes back for dropped lines too, so the comparison holds for every kind.
    EXPECT_EQ(got->value.get(), parse(c.line)) << c.line;
  }
  // In turn: no text, a cut-off object, a trailing comma, a bare word, two values on one line, and
  // a string holding a byte that is not valid UTF-8. Each has to give an error with some text
  // instead of a kind.
  for (std::string_view bad : {"", "{", "{\"id\":1,}", "nope", "{\"id\":1}{}", "\"\xff\""}) {
    auto got = client::classify(bad, 1);
    ASSERT_FALSE(got) << bad;
    EXPECT_FALSE(got.error().empty()) << bad;
  }
}

// A control server of the test: it listens on 127.0.0.1 on a port the system picks and
// answers every request line with the lines its script gives; the line "<close>" ends
// that connection instead. Every request line is kept as it came.
class Scripted {
 public:
  using Script = std::function<std::vector<std::string>(const Value& request)>;

  explicit Scripted(Script script) : script_(std::move(script)) {
    // Port 0 lets the system choose, so tests running side by side don't compete for one number;
    // the choice is read back below.
    auto fd = auth::bind_loopback(0, 1);
    if (!fd) {
      ADD_FAILURE() << fd.error().message;
      // No thread has been started here, so port() stays 0 and stop() finds nothing to join.
      return;
    }
    listening_ = std::move(*fd);
    port_ = auth::local_port(listening_.get()).value_or(0);
    // Started last, when the listening socket and port_ are set. Neither changes while the thread
    // runs, which is why port() needs no lock.
    thread_ = std::thread([this] { serve(); });
  }
  ~Scripted() { stop(); }

  std::uint16_t port() const { return port_; }

  // Returns a copy taken under the lock, because the serving thread may be adding lines while a
  // test reads them.
  std::vector<std::string> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

  // Closes the listening socket and every connection.
  void stop() {
    // The thread sees the flag after at most one 20ms poll if it is idle. It is joined before the
    // listening socket is closed, so it never polls a descriptor that has been given up. The
    // accepted connections are local to serve() and close when it returns. A second call, as from
    // the destructor after an explicit stop, finds no thread to join.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    listening_.reset();
  }

  // Hello answered as an instance of `app`; every other method with its own name.
  static Script answering(std::optional<std::string> app = "tavelo") {
    // The script captures its own copy of app, as it outlives this call. It reads id and method
    // through a const JSON value, where the key must exist, so it suits requests that carry both.
    return [app](const Value& request) -> std::vector<std::string> {
      Value reply = protocol::ok(Value::object());
      reply["id"] = request["id"];
      if (request["method"] == "control.hello") {
        // With no app given the member is left out altogether, which a client reads as null.
        if (app) reply["result"]["app"] = *app;
        reply["result"]["connection"] = 1;
      } else {
        reply["result"]["method"] = request["method"];
      }
      return {protocol::write(reply)};
    };
  }

 private:
  // One accepted connection. buf keeps the bytes that came after the last line feed until the rest
  // of their line arrives.
  struct Conn {
    zorl::control::Fd fd;
    std::string buf;
  };

  void serve() {
    std::vector<Conn> conns;
    while (!stopping_) {
      // Built anew each round: entry 0 is the listening socket and entry i + 1 belongs to
      // conns[i].
      std::vector<pollfd> polls{{listening_.get(), POLLIN, 0}};
      for (const Conn& c : conns) polls.push_back({c.fd.get(), POLLIN, 0});
      // A timeout or a failed poll goes back to the loop's condition, so stopping_ is looked at
      // even when no client writes.
      if (::poll(polls.data(), polls.size(), 20) <= 0) continue;
      if ((polls[0].revents & POLLIN) != 0) {
        const int fd = ::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) conns.push_back(Conn{zorl::control::Fd(fd), {}});
      }
      // The bound comes from polls, not conns: a connection accepted just above has no poll entry
      // yet and waits for the next round.
      for (std::size_t i = 0; i + 1 < polls.size(); ++i) {
        if (polls[i + 1].revents == 0) continue;
        // The descriptor is closed but its entry stays, since erasing here would shift later
        // connections away from their poll entries. The erase after the loop removes those with no
        // descriptor.
        if (!pump(conns[i])) conns[i].fd.reset();
      }
      std::erase_if(conns, [](const Conn& c) { return !c.fd; });
    }
  }

  // False when the connection ends.
  bool pump(Conn& c) {
    char tmp[4096];
    const ssize_t n = ::recv(c.fd.get(), tmp, sizeof tmp, 0);
    // Zero means the client closed its end, a negative value an error; both end the connection.
    if (n <= 0) return false;
    c.buf.append(tmp, static_cast<std::size_t>(n));
    // One read may bring several lines or part of one. Each complete line is handled, and the
    // remainder stays in buf.
    for (auto lf = c.buf.find('\n'); lf != std::string::npos; lf = c.buf.find('\n')) {
      const std::string line = c.buf.substr(0, lf);
      c.buf.erase(0, lf + 1);
      {
        std::lock_guard lock(mutex_);
        // Kept before the script runs and anything is sent, so a test that has its reply is sure
        // to find the request in received().
        received_.push_back(line);
      }
      // The parse throws on text that isn't JSON, and nothing on this thread catches it, so
      // clients under test have to send well-formed lines.
      for (const std::string& out : script_(Value::parse(line))) {
        if (out == "<close>") return false;
        const std::string text = out + "\n";
        // MSG_NOSIGNAL turns a client that has gone into a failed send; without it SIGPIPE could
        // end the whole test program. The socket is blocking, so a long line waits for the client
        // to read, and a short count is taken as the end of the connection.
        if (::send(c.fd.get(), text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) return false;
      }
    }
    return true;
  }

  Script script_;
  zorl::control::Fd listening_;
  std::uint16_t port_ = 0;
  // Written by the test's thread and read by the serving thread without the mutex, hence atomic.
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  std::thread thread_;
};

// A control folder of the test's own, with the files a running window leaves there.
class Folder : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests in parallel processes apart. Process ids are
    // reused, so whatever an earlier run left under the same name is removed before the test
    // begins.
    root = fs::temp_directory_path() /
           ("zorl-control-client-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    // This only names the control folder. It isn't created here, and one test relies on its
    // absence.
    files = auth::Files{root / "control"};
  }
  void TearDown() override { fs::remove_all(root); }

  // The file belongs to one port, so writing the token for a new window leaves an older window's
  // file in place. A failed ASSERT here leaves just this helper; the test itself goes on.
  void token(std::uint16_t port, std::string_view text = "secret") {
    ASSERT_TRUE(auth::write_private(files.token(port), text));
  }
  // Writes current.json, which names one port at a time: a second call replaces the window
  // announced by the first.
  void discovery(std::uint16_t port, std::string app = "tavelo") {
    auth::Discovery d{.pid = 1, .app = std::move(app), .version = "0.11.0", .started = 0, .port = port};
    ASSERT_TRUE(auth::write_private(files.discovery(), protocol::write(d.to_json())));
  }
  // A window on `port`: its token file and current.json.
  void announce(std::uint16_t port) {
    token(port);
    discovery(port);
  }

  fs::path root;
  auth::Files files;
};

using Client = Folder;

TEST_F(Client, NumbersItsRequestsAndSendsTheTokenOnlyFirst) {
  Scripted window(Scripted::answering());
  // Two connections in a row show that numbering starts at 1 on each and that the token goes with
  // the first request of each, not once per process.
  for (int connection = 0; connection < 2; ++connection) {
    auto c = client::Client::connect(window.port(), "secret");
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(c->port(), window.port());
    ASSERT_TRUE(c->request("control.hello", Value::object()));
    // The members are given as b, a and expected as a, b: JSON objects keep their keys sorted, so
    // the line sent doesn't depend on the order in which they were written.
    ASSERT_TRUE(c->request("state.design", parse(R"({"b":1,"a":[true]})")));
    // A null value is sent as "params":null; the member isn't left out.
    ASSERT_TRUE(c->request("commands.list", Value()));
  }
  const std::vector<std::string> once = {
      R"({"id":1,"method":"control.hello","params":{},"token":"secret"})",
      R"({"id":2,"method":"state.design","params":{"a":[true],"b":1}})",
      R"({"id":3,"method":"commands.list","params":null})",
  };
  std::vector<std::string> twice = once;
  // The first client is destroyed before the second connects, so the lines of the two connections
  // can't mix and the whole list has a fixed order.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(window.received(), twice);

  // Without a token none is sent, not even an empty one.
  Scripted other(Scripted::answering());
  auto bare = client::Client::connect(other.port(), std::nullopt);
  ASSERT_TRUE(bare);
  ASSERT_TRUE(bare->request("control.hello", Value::object()));
  EXPECT_EQ(other.received(), std::vector<std::string>{R"({"id":1,"method":"control.hello","params":{}})"});
}

TEST_F(Client, WaitsPastEventsAndStaleRepliesForItsOwn) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;  // written for the second request
    std::string reply;
    std::size_t events;
  };
  // The lines answer request 2. In the second case, for example, id 1 is a stale reply and is
  // passed over, and the refusal without an id then counts as the answer. Events passed on the way
  // are kept and counted.
  const std::vector<Case> cases = {
      {"event, stale, own",
       {R"({"event":"job.changed","params":{}})", R"({"id":99,"ok":true})", R"({"id":2,"ok":true,"result":7})"},
       R"({"id":2,"ok":true,"result":7})",
       1},
      {"refusal without an id",
       {R"({"id":1,"ok":true})", R"({"error":"request too large","ok":false})"},
       R"({"error":"request too large","ok":false})",
       0},
      {"null id", {R"({"error":"bad JSON: x","id":null,"ok":false})"}, R"({"error":"bad JSON: x","id":null,"ok":false})", 0},
      {"not an object", {R"({"event":"a"})", R"({"event":"b"})", "[1]"}, "[1]", 2},
  };
  for (const Case& c : cases) {
    // The script refers to c, which is sound because the window is destroyed, and its thread
    // joined, at the end of each pass.
    Scripted window([&](const Value& request) -> std::vector<std::string> {
      // The first request is answered plainly so that the second one has id 2, leaving id 1 free
      // to serve as a stale reply.
      if (request["id"] == 1) return {R"({"id":1,"ok":true})"};
      return c.lines;
    });
    auto conn = client::Client::connect(window.port(), std::nullopt);
    ASSERT_TRUE(conn) << c.name;
    ASSERT_TRUE(conn->request("first", Value::object())) << c.name;
    auto reply = conn->request("second", Value::object());
    ASSERT_TRUE(reply) << c.name << ": " << reply.error();
    // Compared as written text, which has sorted keys; the replies in the table are therefore
    // spelled in that order.
    EXPECT_EQ(protocol::write(reply->get()), c.reply) << c.name;
    EXPECT_EQ(conn->events().size(), c.events) << c.name;
  }
}

TEST_F(Client, KeepsOnlyTheNewestEvents) {
  // 44 more than are kept: events 0 to 43 are pushed out, so the first left is n = 44 and the last
  // is n = sent - 1, exactly event_limit of them.
  constexpr std::size_t sent = client::event_limit + 44;
  Scripted window([&](const Value& request) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < sent; ++i) lines.push_back(R"({"event":"job.changed","params":{"n":)" + std::to_string(i) + "}}");
    // The reply comes after the events, so request() has read all of them by the time it returns.
    lines.push_back(protocol::write(protocol::ok(request["id"])));
    return lines;
  });
  auto c = client::Client::connect(window.port(), std::nullopt);
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->request("wait", Value::object()));
  const auto events = c->events();
  ASSERT_EQ(events.size(), client::event_limit);
  EXPECT_EQ(events.front().get()["params"]["n"], 44);
  EXPECT_EQ(events.back().get()["params"]["n"], sent - 1);
}

TEST_F(Client, TransportFailuresEndTheRequest) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string error;
  };
  // An event or a stale reply doesn't answer the request, so the client is still waiting when the
  // connection ends. All three cases thus give the same error.
  const std::vector<Case> cases = {
      {"closed before a reply", {"<close>"}, "unexpected end of file"},
      {"closed after an event", {R"({"event":"x"})", "<close>"}, "unexpected end of file"},
      {"a stale reply, then closed", {R"({"id":5,"ok":true})", "<close>"}, "unexpected end of file"},
  };
  for (const Case& c : cases) {
    Scripted window([&](const Value&) { return c.lines; });
    auto conn = client::Client::connect(window.port(), std::nullopt);
    ASSERT_TRUE(conn);
    auto reply = conn->request("x", Value::object());
    ASSERT_FALSE(reply) << c.name;
    EXPECT_EQ(reply.error(), c.error) << c.name;
  }
  // A line that is no JSON gives the reader's message.
  Scripted garbled([](const Value&) { return std::vector<std::string>{"{\"id\":1,"}; });
  auto conn = client::Client::connect(garbled.port(), std::nullopt);
  ASSERT_TRUE(conn);
  auto reply = conn->request("x", Value::object());
  ASSERT_FALSE(reply);
  // Compared with what classify says about the same text, so the test doesn't depend on the JSON
  // library's wording.
  EXPECT_EQ(reply.error(), client::classify("{\"id\":1,", 1).error());
}

// Screenshots come as Base64 inside one line: far longer than any request may be.
TEST_F(Client, TakesReplyLinesUpToTheirLimit) {
  const std::string head = R"({"id":1,"ok":true,"result":")";
  const std::string tail = R"("})";
  // The longest line allowed, and one byte more. The line feed added by the server isn't part of
  // size, so the limit counts the line without it.
  for (const std::size_t size : {client::reply_limit, client::reply_limit + 1}) {
    Scripted window([&](const Value&) {
      // The filler makes up what head and tail leave over, so the whole line is size bytes long.
      // The same subtraction gives the length expected of the result string below.
      return std::vector<std::string>{head + std::string(size - head.size() - tail.size(), 'A') + tail};
    });
    auto conn = client::Client::connect(window.port(), std::nullopt);
    ASSERT_TRUE(conn);
    auto reply = conn->request("screenshot", Value::object());
    if (size == client::reply_limit) {
      ASSERT_TRUE(reply) << reply.error();
      EXPECT_EQ(reply->get()["result"].get_ref<const std::string&>().size(), size - head.size() - tail.size());
    } else {
      ASSERT_FALSE(reply);
      EXPECT_EQ(reply.error(), "reply too large");
    }
  }
}

TEST_F(Client, CallGivesTheResultOrASentence) {
  struct Case {
    std::string reply;
    std::optional<std::string> result;  // as compact JSON
    std::string error;
  };
  // A case without a result expects a failure. A reply with ok true but no result succeeds with
  // null. A refusal whose error is missing or is not a string becomes "refused", and a lost
  // connection gets a prefix that sets it apart from a refusal by the window.
  const std::vector<Case> cases = {
      {R"({"id":1,"ok":true,"result":{"b":2}})", R"({"b":2})", ""},
      {R"({"id":1,"ok":true})", "null", ""},
      {R"({"id":1,"ok":false,"error":"no such view"})", std::nullopt, "no such view"},
      {R"({"id":1,"ok":false,"error":"x","not_run":true})", std::nullopt, "x"},
      {R"({"id":1,"ok":false})", std::nullopt, "refused"},
      {R"({"id":1,"ok":false,"error":7})", std::nullopt, "refused"},
      // Only the JSON value true is success.
      {R"({"id":1,"ok":"true","result":1,"error":"not quite"})", std::nullopt, "not quite"},
      {R"({"id":1,"ok":1,"result":1})", std::nullopt, "refused"},
      {"[true]", std::nullopt, "refused"},
      {"<close>", std::nullopt, "lost the window: unexpected end of file"},
  };
  for (const Case& c : cases) {
    Scripted window([&](const Value&) { return std::vector<std::string>{c.reply}; });
    auto conn = client::Client::connect(window.port(), std::nullopt);
    ASSERT_TRUE(conn);
    auto got = conn->call("x", Value::object());
    if (c.result) {
      ASSERT_TRUE(got) << c.reply << ": " << got.error();
      EXPECT_EQ(protocol::write(got->get()), *c.result) << c.reply;
    } else {
      ASSERT_FALSE(got) << c.reply;
      EXPECT_EQ(got.error(), c.error) << c.reply;
    }
  }
}

TEST_F(Client, AtChecksTheAppThatAnswers) {
  struct Case {
    std::string name;
    Scripted::Script script;
    std::string error;  // after "127.0.0.1:<port>" when it starts with " is"; empty: connected
  };
  // The app in the hello's result has to be the string asked for. Anything else is quoted as JSON
  // in the message: the string x keeps its quotation marks, while 7 and null stand bare. A refused
  // hello passes on the server's sentence without a port in front.
  const std::vector<Case> cases = {
      {"the app", Scripted::answering(), ""},
      {"another app", Scripted::answering("x"), R"( is "x", not tavelo)"},
      {"no app", Scripted::answering(std::nullopt), " is null, not tavelo"},
      {"a number", [](const Value& r) { return std::vector<std::string>{protocol::write(Value{{"id", r["id"]}, {"ok", true}, {"result", {{"app", 7}}}})}; },
       " is 7, not tavelo"},
      {"no result", [](const Value&) { return std::vector<std::string>{R"({"ok":true})"}; }, " is null, not tavelo"},
      {"the token refused", [](const Value&) { return std::vector<std::string>{protocol::write(protocol::error(std::string(protocol::sentence::unauthorized)))}; },
       std::string(protocol::sentence::unauthorized)},
      {"too many", [](const Value&) { return std::vector<std::string>{protocol::write(protocol::error(std::string(protocol::sentence::too_many)))}; },
       std::string(protocol::sentence::too_many)},
      {"gone mid-hello", [](const Value&) { return std::vector<std::string>{"<close>"}; }, "lost the window: unexpected end of file"},
  };
  for (const Case& c : cases) {
    Scripted window(c.script);
    // at() is told the port, so the token file is enough and no current.json is written.
    token(window.port());
    auto got = client::Client::at(files.folder, window.port(), "tavelo");
    if (c.error.empty()) {
      ASSERT_TRUE(got) << c.name << ": " << got.error();
      EXPECT_EQ(got->port(), window.port());
      // The hello took id 1 and the token; the next request goes on from there.
      ASSERT_TRUE(got->request("state.design", Value::object()));
      EXPECT_EQ(window.received().back(), R"({"id":2,"method":"state.design","params":{}})");
    } else {
      ASSERT_FALSE(got) << c.name;
      const std::string expected = c.error.starts_with(" is") ? "127.0.0.1:" + std::to_string(window.port()) + c.error : c.error;
      EXPECT_EQ(got.error(), expected) << c.name;
    }
    // Stops the test if nothing arrived, since front() on an empty list is undefined.
    ASSERT_FALSE(window.received().empty()) << c.name;
    // Holds for the failing cases as well: the token goes out with the hello, before the client
    // knows which app answers.
    EXPECT_EQ(window.received().front(), R"({"id":1,"method":"control.hello","params":{},"token":"secret"})") << c.name;
  }
}

TEST_F(Client, FindingTheWindowSaysWhatIsMissing) {
  Scripted window(Scripted::answering());
  const std::uint16_t port = window.port();
  const std::string folder = files.folder.string();
  const std::string p = std::to_string(port);

  // No control folder at all, then a folder without current.json.
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass writes just the token file, which brings the folder into being without
    // current.json. The message has to be the same both times.
    if (pass == 1) token(port);
    auto got = client::Client::find_in(files.folder, "tavelo");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "no window is listening: there's no " + folder + "/current.json");
  }
  // The window is running and its token file is there, so the app named in current.json is the one
  // thing that can stop the client here.
  discovery(port, "other");
  auto other = client::Client::find_in(files.folder, "tavelo");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), folder + "/current.json belongs to other, not tavelo");
  EXPECT_TRUE(window.received().empty()) << "another app's file must not lead to a connection";

  // A token file of blanks is no token.
  discovery(port);
  token(port, " \t\r\n ");
  auto blank = client::Client::find_in(files.folder, "tavelo");
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error(), "no token file for port " + p + " in " + folder);
  EXPECT_TRUE(window.received().empty());

  // With a proper token the same files lead to the window, so the refusals above came from the
  // files and not from the server.
  token(port);
  auto found = client::Client::find_in(files.folder, "tavelo");
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->port(), port);

  // Once the window is gone nothing answers on its port; the system's words sit between.
  window.stop();
  auto gone = client::Client::find_in(files.folder, "tavelo");
  ASSERT_FALSE(gone);
  EXPECT_TRUE(gone.error().starts_with("nothing answers on 127.0.0.1:" + p + " (")) << gone.error();
  EXPECT_TRUE(gone.error().ends_with("); the window may have closed")) << gone.error();
  // Longer than the same sentence with empty brackets, so the system's reason is really there,
  // without fixing its wording.
  EXPECT_GT(gone.error().size(), std::string("nothing answers on 127.0.0.1:" + p + " (); the window may have closed").size());
}

TEST_F(Client, ConnectingGivesUpAfterTwoSeconds) {
  // A listener that never accepts and whose backlog is full: the system drops further
  // connection attempts, so they hang until the client's own limit ends them.
  zorl::control::Fd full(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The port is left at zero, so the system picks one, which is read back after listen.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(full.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(full.get(), 0), 0);
  const std::uint16_t port = auth::local_port(full.get()).value();
  std::vector<client::Client> queued;
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::string> failure;
  // How many connections the system takes with a backlog of 0 is its own affair, so the test tries
  // up to eight times and stops at the first failure. The clients that did connect are held in
  // queued until the test ends.
  for (int i = 0; i < 8 && !failure; ++i) {
    auto c = client::Client::connect(port, std::nullopt);
    if (c) {
      queued.push_back(std::move(*c));
    } else {
      failure = c.error();
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(failure) << "every connection was taken";
  EXPECT_EQ(*failure, zorl::control::system_error(ETIMEDOUT).message);
  // The time covers the quick successes and the one attempt that hangs. The lower bound allows
  // 100ms of slack under two seconds, and the upper one leaves room for a slow machine.
  EXPECT_GE(took, 1900ms);
  EXPECT_LT(took, 6s);
}

// The window's own control server: the client speaks its protocol.
TEST_F(Client, ReachesTheRealServer) {
  const auto p = product();
  server::Config config;
  // Zero again leaves the choice to the system; the listener tells which port it got.
  config.port = 0;
  config.reply_wait = 5s;
  auto listener = server::Listener::start_with(p, files, config, std::make_shared<zorl::control::activity::Activity>(), [] {});
  ASSERT_TRUE(listener) << listener.error().message;
  const std::uint16_t port = (*listener)->port();

  // The window's thread: it echoes what it was asked, until the test ends.
  struct Window {
    // Declared after the listener, so it is destroyed first: the thread is told to stop and joined
    // while the listener it uses still exists. This also covers an ASSERT that leaves the test
    // early.
    std::atomic<bool> done{false};
    std::thread thread;
    ~Window() {
      done = true;
      if (thread.joinable()) thread.join();
    }
  } window;
  window.thread = std::thread([&] {
    while (!window.done) {
      // The hello must not arrive here. The echo has no app member, so a hello answered by this
      // thread would fail the client's check of the app.
      if (auto r = (*listener)->next()) {
        Value result = Value::object();
        result["method"] = r->method();
        result["params"] = r->params();
        r->give(protocol::Answer(protocol::Json(std::move(result))));
      }
      std::this_thread::sleep_for(2ms);
    }
  });
  // No announce() was needed: the listener has put its token file and current.json into the folder
  // itself.
  auto found = client::Client::find_in(files.folder, "tavelo");
  ASSERT_TRUE(found) << found.error();
  auto ran = found->call("state.design", parse(R"({"limit":3})"));
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(protocol::write(ran->get()), R"({"method":"state.design","params":{"limit":3}})");

  // Another instance's token is refused with the server's own sentence.
  ASSERT_TRUE(auth::write_private(files.token(port), std::string(64, 'a')));
  // at() reads the token file afresh, so the overwritten token is the one sent, while the listener
  // goes on expecting its own.
  auto refused = client::Client::at(files.folder, port, "tavelo");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), protocol::sentence::unauthorized);
}

using Bridged = Folder;

TEST_F(Bridged, SaysWhenThereIsNoControlFolder) {
  // The missing second argument says there is no control folder; the third would be a fixed port.
  auto b = zorl::control::mcp::Bridged::connect_in(product(), std::nullopt, std::nullopt);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error(), "the app has no data folder");
  // A fixed port changes nothing about that.
  auto fixed = zorl::control::mcp::Bridged::connect_in(product(), std::nullopt, std::uint16_t{27920});
  ASSERT_FALSE(fixed);
  EXPECT_EQ(fixed.error(), "the app has no data folder");
}

const std::string loss_end = "; if it may have run, inspect before calling again";

// The first window drops the connection at its second "command.run" without answering.
Scripted::Script dropping_at_second_run() {
  // The count sits behind a shared pointer because the script is copied into a std::function;
  // every copy has to advance the same number. It also runs on across connections to that window.
  auto runs = std::make_shared<int>(0);
  return [runs, answer = Scripted::answering()](const Value& request) {
    // The count goes up only for "command.run", since the comparison before it has to hold first.
    // The first run is answered, the second closes the connection, and later ones would be
    // answered again.
    if (request["method"] == "command.run" && ++*runs == 2) return std::vector<std::string>{"<close>"};
    return answer(request);
  };
}

TEST_F(Bridged, FindsARestartedWindowAfterALoss) {
  auto first = std::make_unique<Scripted>(dropping_at_second_run());
  announce(first->port());
  auto b = zorl::control::mcp::Bridged::connect_in(product(), files, std::nullopt);
  ASSERT_TRUE(b) << b.error();
  zorl::control::mcp::Bridged& bridged = **b;
  EXPECT_TRUE(bridged.window());
  EXPECT_EQ(bridged.phrase(), "the running window");
  // With no fixed port given, the port comes from current.json.
  EXPECT_EQ(bridged.port(), first->port());

  auto ran = bridged.request("command.run", parse(R"({"id":"edit.undo"})"));
  ASSERT_TRUE(ran) << ran.error();
  // The reply has id 2 because the hello made while connecting took id 1.
  EXPECT_EQ(protocol::write(ran->get()), R"({"id":2,"ok":true,"result":{"method":"command.run"}})");

  auto lost = bridged.request("command.run", parse(R"({"id":"edit.undo"})"));
  // The window still listens and would answer a third run, so a silent retry would have succeeded.
  // The error shows there is none: the command may already have run, and repeating it could do it
  // twice.
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error(), "lost the Tavelo window (unexpected end of file)" + loss_end);

  // The window comes back on another port; its old one is closed.
  auto second = std::make_unique<Scripted>(Scripted::answering());
  first.reset();
  announce(second->port());
  // The request after the loss reads the folder again and connects to whichever window it names
  // now.
  auto again = bridged.request("state.design", Value::object());
  ASSERT_TRUE(again) << again.error();
  // Numbering starts over with the new connection: id 1 was its hello, so this request is number
  // 2.
  EXPECT_EQ(protocol::write(again->get()), R"({"id":2,"ok":true,"result":{"method":"state.design"}})");
  EXPECT_EQ(bridged.port(), second->port());
  // A new connection: hello with the new token first.
  EXPECT_EQ(second->received().front(), R"({"id":1,"method":"control.hello","params":{},"token":"secret"})");
}

TEST_F(Bridged, TriesAgainAtEveryRequestWhileNothingIsFound) {
  auto first = std::make_unique<Scripted>(dropping_at_second_run());
  announce(first->port());
  auto b = zorl::control::mcp::Bridged::connect_in(product(), files, std::nullopt);
  ASSERT_TRUE(b);
  ASSERT_TRUE((*b)->request("command.run", Value::object()));
  ASSERT_FALSE((*b)->request("command.run", Value::object()));
  first.reset();
  // With current.json gone the search fails before any connection is tried, so the message names
  // the missing file.
  fs::remove(files.discovery());
  // Asked twice to show that a failed search isn't remembered as final; the announcement below is
  // then picked up by the next request.
  for (int i = 0; i < 2; ++i) {
    auto r = (*b)->request("state.design", Value::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "no window is listening: there's no " + files.discovery().string());
  }
  Scripted second(Scripted::answering());
  announce(second.port());
  EXPECT_TRUE((*b)->request("state.design", Value::object()));
}

TEST_F(Bridged, AFixedPortIsNotFollowed) {
  struct Case {
    std::string name;
    bool token_left;  // whether the old window's token file is still there
    std::string start;
  };
  const std::vector<Case> cases = {
      {"token file removed", false, "no token file for port "},
      {"token file left", true, "nothing answers on 127.0.0.1:"},
  };
  for (const Case& c : cases) {
    // Removes the files of the case before, whose token would otherwise still lie in the folder.
    fs::remove_all(files.folder);
    auto first = std::make_unique<Scripted>(dropping_at_second_run());
    const std::uint16_t fixed = first->port();
    announce(fixed);
    auto b = zorl::control::mcp::Bridged::connect_in(product(), files, fixed);
    ASSERT_TRUE(b) << c.name << ": " << b.error();
    ASSERT_TRUE((*b)->request("command.run", Value::object())) << c.name;
    auto lost = (*b)->request("command.run", Value::object());
    ASSERT_FALSE(lost) << c.name;
    EXPECT_TRUE(lost.error().ends_with(loss_end)) << lost.error();

    // Opened before the first window goes, so it can't be given the fixed port and be reached by
    // accident.
    Scripted second(Scripted::answering());
    first.reset();
    // Without the token file the search ends before connecting; with it the client tries the port
    // and finds nobody there. Hence the two different messages.
    if (!c.token_left) fs::remove(files.token(fixed));
    // Now current.json and a good token point to the second window, which a bridge without a fixed
    // port would follow.
    announce(second.port());
    for (int i = 0; i < 2; ++i) {
      auto r = (*b)->request("state.design", Value::object());
      ASSERT_FALSE(r) << c.name;
      EXPECT_TRUE(r.error().starts_with(c.start + std::to_string(fixed))) << c.name << ": " << r.error();
    }
    // Not even a hello reached the second window, so its token and port were never tried.
    EXPECT_TRUE(second.received().empty()) << c.name;
  }
}

}  // namespace

}  // namespace client_test
