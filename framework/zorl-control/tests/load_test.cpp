// The control server under load and under hostile clients, over 127.0.0.1 only. Every
// loop is bounded in count and in time and ends by itself; outcomes are asserted, never
// speeds. A fake window drains the queue every 16 ms or when woken, as the real one does.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/control/lines.hpp"
#include "zorl/control/server.hpp"
#include "loopback_client.hpp"
#include "zorl/product/product.hpp"

namespace server = zorl::control::server;
namespace auth = zorl::control::auth;
namespace activity = zorl::control::activity;
namespace protocol = zorl::control::protocol;
namespace fs = std::filesystem;
using server::Value;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// ---- what the process holds ----

std::size_t entries_in(const char* dir) {
  std::size_t n = 0;
  if (DIR* d = ::opendir(dir)) {
    while (const dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') ++n;
    }
    ::closedir(d);
  }
  return n;
}
std::size_t open_fds() { return entries_in("/proc/self/fd"); }

// The server's end of a client's connection: the server runs in this process, so it is
// the socket here whose peer is the client's own address. -1 when none is found.
int server_end_of(int client_fd) {
  sockaddr_in mine{};
  socklen_t len = sizeof mine;
  if (::getsockname(client_fd, reinterpret_cast<sockaddr*>(&mine), &len) != 0) return -1;
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  int found = -1;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const int fd = std::atoi(e->d_name);
    sockaddr_in peer{};
    socklen_t plen = sizeof peer;
    if (fd == client_fd || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) != 0) continue;
    if (plen == sizeof peer && peer.sin_family == AF_INET && peer.sin_port == mine.sin_port &&
        peer.sin_addr.s_addr == mine.sin_addr.s_addr) {
      found = fd;
      break;
    }
  }
  ::closedir(d);
  return found;
}
std::size_t threads() { return entries_in("/proc/self/task"); }
// Resident memory in KiB.
std::size_t rss_kib() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      std::size_t v = 0;
      in >> v;
      return v;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

// Polls `done` every 10 ms for at most `limit`.
template <class F>
bool eventually(F done, Clock::duration limit = 5s) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

using Client = zorl::control::testing::LoopbackClient;

// ---- the fake window ----

// The wake function's other end: the window sleeps 16 ms or until woken.
struct Waker {
  std::mutex lock;
  std::condition_variable cv;
  bool woken = false;
  void wake() {
    {
      std::lock_guard g(lock);
      woken = true;
    }
    cv.notify_one();
  }
};

class Window {
 public:
  using Handler = std::function<void(server::Request)>;

  Window(server::Listener& listener, std::shared_ptr<Waker> waker, Handler handler)
      : listener_(listener), waker_(std::move(waker)), handler_(std::move(handler)), thread_([this] { run(); }) {}
  ~Window() { stop(); }

  void stop() {
    stop_.store(true);
    waker_->wake();
    if (thread_.joinable()) thread_.join();
  }
  // A stalled window takes nothing from the queue.
  void stall(bool on) { stalled_.store(on); }

 private:
  void run() {
    const auto until = Clock::now() + 90s;
    while (!stop_.load() && Clock::now() < until) {
      {
        std::unique_lock g(waker_->lock);
        waker_->cv.wait_for(g, 16ms, [&] { return waker_->woken || stop_.load(); });
        waker_->woken = false;
      }
      if (stalled_.load()) continue;
      for (int i = 0; i < 100000; ++i) {
        auto r = listener_.next();
        if (!r) break;
        handler_(std::move(*r));
      }
    }
  }

  server::Listener& listener_;
  std::shared_ptr<Waker> waker_;
  Handler handler_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> stalled_{false};
  std::thread thread_;
};

// Answers "echo" with its params, "size" with the length of "pad" and "big" with a text of
// 10 MiB; "hold" requests are kept unanswered.
struct Behaviour {
  std::mutex lock;
  std::vector<server::Request> held;

  void operator()(server::Request r) {
    if (r.method() == "echo") {
      r.answer(Value(r.params()));
    } else if (r.method() == "size") {
      Value v = Value::object();
      v["n"] = r.params().value("pad", std::string()).size();
      r.answer(std::move(v));
    } else if (r.method() == "big") {
      r.answer(Value(std::string(10u << 20, 'b')));
    } else if (r.method() == "hold") {
      std::lock_guard g(lock);
      held.push_back(std::move(r));
    } else {
      r.answer(std::string("unknown method"));
    }
  }
  std::size_t holding() {
    std::lock_guard g(lock);
    return held.size();
  }
};

zorl::product::Product test_product() {
  zorl::product::Product p{};
  p.name = "Tavelo";
  p.slug = "tavelo";
  p.version = "0.11.0";
  return p;
}

class Load : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("zorl-control-load-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    files = auth::Files{root / "control"};
    config.port = 0;
    config.reply_wait = 3s;
    config.run_wait = 3s;
    config.token_wait = 400ms;
    log = std::make_shared<activity::Activity>();
  }
  void TearDown() override {
    window.reset();
    listener.reset();
    fs::remove_all(root);
  }
  void start() {
    auto l = server::Listener::start_with(product, files, config, log, [w = waker] { w->wake(); });
    ASSERT_TRUE(l) << l.error().message;
    listener = std::move(*l);
    window = std::make_unique<Window>(*listener, waker, [this](server::Request r) { behaviour(std::move(r)); });
  }
  std::string hello(int id = 0) const {
    return R"({"id":)" + std::to_string(id) + R"(,"method":"control.hello","token":")" + listener->token() + "\"}\n";
  }
  // A client past the token check.
  std::unique_ptr<Client> authorised() {
    auto c = std::make_unique<Client>(listener->port());
    if (!c->connected() || !c->send(hello())) return nullptr;
    const Value v = c->json();
    if (!v.is_object() || v.value("ok", false) != true) return nullptr;
    return c;
  }
  std::size_t refusals(std::string_view why) const {
    std::size_t n = 0;
    for (const auto& e : log->recent(activity::capacity)) {
      if (auto* r = std::get_if<activity::Refused>(&e.outcome.value); r && r->text == why) ++n;
    }
    return n;
  }

  zorl::product::Product product = test_product();
  fs::path root;
  auth::Files files;
  server::Config config;
  std::shared_ptr<activity::Activity> log;
  std::shared_ptr<Waker> waker = std::make_shared<Waker>();
  Behaviour behaviour;
  std::unique_ptr<server::Listener> listener;
  std::unique_ptr<Window> window;
};

TEST_F(Load, EightClientsOf500RequestsWhileEventsFlowKeepOrderAndWholeLines) {
  config.event_capacity = 256;
  start();
  constexpr int clients = 8, requests = 500, batch = 50;
  std::atomic<bool> done{false};
  std::thread poster([&] {
    const auto until = Clock::now() + 30s;
    for (int i = 0; i < 30000 && !done.load() && Clock::now() < until; ++i) {
      Value p = Value::object();
      p["revision"] = i;
      listener->post("document.changed", p);
      std::this_thread::sleep_for(1ms);
    }
  });
  std::mutex failures_lock;
  std::vector<std::string> failures;
  std::atomic<int> replies{0}, events{0};
  auto fail = [&](std::string f) {
    std::lock_guard g(failures_lock);
    if (failures.size() < 20) failures.push_back(std::move(f));
  };
  std::vector<std::thread> workers;
  for (int c = 0; c < clients; ++c) {
    workers.emplace_back([&, c] {
      auto client = authorised();
      if (!client) return fail("client " + std::to_string(c) + " didn't get in");
      if (!client->send(R"({"id":"s","method":"events.subscribe"})" "\n")) return fail("subscribe not sent");
      int expected = 0;
      bool subscribed = false;
      for (int b = 0; b < requests / batch; ++b) {
        std::string out;
        for (int k = 0; k < batch; ++k) {
          const int id = b * batch + k;
          out += R"({"id":)" + std::to_string(id) + R"(,"method":"echo","params":{"c":)" + std::to_string(c) +
                 R"(,"n":)" + std::to_string(id) + "}}\n";
        }
        if (!client->send(out)) return fail("requests not sent");
        const int last = (b + 1) * batch;
        for (int guard = 0; expected < last && guard < 200000; ++guard) {
          auto l = client->line();
          if (!l) return fail("client " + std::to_string(c) + " got no line after reply " + std::to_string(expected));
          const Value v = Value::parse(*l, nullptr, false);
          if (!v.is_object()) return fail("not one JSON object: " + l->substr(0, 200));
          if (v.contains("event")) {
            if (v.size() != 2 || !v.contains("params")) return fail("an event line with more: " + l->substr(0, 200));
            events.fetch_add(1);
            continue;
          }
          if (v.contains("params")) return fail("a reply line with event bytes: " + l->substr(0, 200));
          if (v["id"] == "s") {
            subscribed = v.value("ok", false);
            continue;
          }
          if (v["id"] != expected || v.value("ok", false) != true || v["result"]["n"] != expected ||
              v["result"]["c"] != c) {
            return fail("client " + std::to_string(c) + " expected reply " + std::to_string(expected) + ", got " +
                        l->substr(0, 200));
          }
          ++expected;
          replies.fetch_add(1);
        }
      }
      if (!subscribed) fail("the subscription wasn't answered");
    });
  }
  for (auto& w : workers) w.join();
  done.store(true);
  poster.join();
  for (const auto& f : failures) ADD_FAILURE() << f;
  EXPECT_EQ(replies.load(), clients * requests);
  EXPECT_GT(events.load(), 0);
}

TEST_F(Load, PastEightConnectionsAreRefusedAndALegitimateClientStillGetsIn) {
  start();
  std::vector<std::unique_ptr<Client>> holders;
  for (int i = 0; i < 8; ++i) {
    holders.push_back(authorised());
    ASSERT_TRUE(holders.back()) << i;
  }
  ASSERT_TRUE(eventually([&] { return listener->connections() == 8; }));
  // The 9th to the 20th: each told why and closed. Three of them keep their side open, so
  // the accept loop throws their input away for a while before it moves on.
  std::vector<std::unique_ptr<Client>> stubborn;
  for (int i = 9; i <= 20; ++i) {
    auto c = std::make_unique<Client>(listener->port());
    ASSERT_TRUE(c->connected());
    const Value v = c->json();
    EXPECT_EQ(protocol::write(v), R"({"error":"too many connections: close one and try again","ok":false})") << i;
    if (i % 4 == 0) {
      stubborn.push_back(std::move(c));
    } else {
      EXPECT_TRUE(c->ends()) << i;
    }
  }
  EXPECT_EQ(refusals("too many connections"), 12u);
  EXPECT_EQ(listener->connections(), 8u);
  holders.front().reset();
  ASSERT_TRUE(eventually([&] { return listener->connections() == 7; }));
  auto late = authorised();
  ASSERT_TRUE(late);
  ASSERT_TRUE(late->send(R"({"id":5,"method":"echo","params":{"x":1}})" "\n"));
  EXPECT_EQ(protocol::write(late->json()), R"({"id":5,"ok":true,"result":{"x":1}})");
}

TEST_F(Load, SlowTokenSendersLoseTheirSlotsAtTheTokenWait) {
  start();
  // Eight holders that trickle a request without ever finishing its line.
  std::vector<std::unique_ptr<Client>> slow;
  for (int i = 0; i < 8; ++i) {
    slow.push_back(std::make_unique<Client>(listener->port()));
    ASSERT_TRUE(slow.back()->connected());
  }
  ASSERT_TRUE(eventually([&] { return listener->connections() == 8; }));
  const std::string part = R"({"method":"control.hello","token":")";
  const auto until = Clock::now() + 3s;
  for (std::size_t k = 0; k < part.size() && listener->connections() > 0 && Clock::now() < until; ++k) {
    for (auto& c : slow) (void)c->send(part.substr(k, 1), 100ms);
    std::this_thread::sleep_for(50ms);
  }
  for (auto& c : slow) EXPECT_TRUE(c->ends(2s));
  EXPECT_TRUE(eventually([&] { return listener->connections() == 0; }));
  EXPECT_EQ(refusals("no token in time"), 8u);
  auto legit = authorised();
  EXPECT_TRUE(legit);
}

// A local program without the token opens 1,000 connections, holds them and opens a new
// one for each that the server closes. Meanwhile a client with the token connects now and
// then, and each time it must be answered within a second.
TEST_F(Load, AFloodOfAThousandTokenlessConnectionsKeepsNoAgentOut) {
  config.token_wait = 5s;
  start();
  constexpr int held = 1000;
  std::atomic<bool> done{false};
  std::atomic<int> opened{0};
  const std::uint16_t port = listener->port();
  auto open_one = [port] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0) (void)::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return fd;
  };
  std::thread flooder([&] {
    std::vector<pollfd> fds;
    for (int i = 0; i < held; ++i) {
      fds.push_back({open_one(), POLLIN, 0});
      opened.fetch_add(1);
    }
    const auto until = Clock::now() + 20s;
    char sink[4096];
    for (int round = 0; round < 100000 && !done.load() && Clock::now() < until; ++round) {
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      for (auto& p : fds) {
        if (p.revents == 0) continue;
        // Closed or told something by the server: read it, then come back at once.
        if (p.fd >= 0 && ::recv(p.fd, sink, sizeof sink, MSG_DONTWAIT) > 0) continue;
        if (p.fd >= 0) ::close(p.fd);
        p.fd = open_one();
        opened.fetch_add(1);
      }
    }
    for (auto& p : fds) {
      if (p.fd >= 0) ::close(p.fd);
    }
  });
  ASSERT_TRUE(eventually([&] { return opened.load() >= held; }, 10s));
  std::vector<double> waits;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::this_thread::sleep_for(250ms);
    const auto t0 = Clock::now();
    Client c(listener->port());
    ASSERT_TRUE(c.connected()) << attempt;
    ASSERT_TRUE(c.send(hello(attempt)));
    const Value v = c.json(1s);
    waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    EXPECT_EQ(v.is_object() ? v.value("ok", false) : false, true) << "attempt " << attempt << ": " << protocol::write(v);
  }
  const int during = opened.load();
  done.store(true);
  flooder.join();
  EXPECT_GT(during, held) << "the flood never had a connection closed";
  std::string figures;
  for (double w : waits) figures += std::to_string(static_cast<int>(w)) + " ms ";
  RecordProperty("tokened_waits", figures);
  for (double w : waits) EXPECT_LT(w, 1000.0) << figures;
}

// A client that asks for a command and resets the connection at once: the window takes
// the request from the queue after the reset and must see that nobody waits for it.
TEST_F(Load, ARequestWhoseClientResetItIsGoneWhenTheWindowTakesIt) {
  start();
  window->stall(true);
  for (int i = 0; i < 5; ++i) {
    auto c = authorised();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->send(R"({"id":1,"method":"hold"})" "\n"));
    std::optional<server::Request> r;
    for (int k = 0; k < 50 && !r; ++k) {
      std::this_thread::sleep_for(2ms);
      r = listener->next();
    }
    ASSERT_TRUE(r) << i;
    EXPECT_FALSE(r->is_gone()) << i;
    // Well inside the connection's own look every 100 ms.
    c->reset();
    std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(r->is_gone()) << i;
  }
  window->stall(false);
}

TEST_F(Load, LineSizesAtTheLimitAndPastIt) {
  start();
  // A request line of exactly the limit is read; one byte more is refused and ends the
  // connection.
  const std::string head = R"({"id":1,"method":"size","params":{"pad":")";
  const std::string tail = "\"}}";
  const std::size_t pad = server::line_limit - head.size() - tail.size();
  auto request = [&](std::size_t extra) { return head + std::string(pad + extra, 'p') + tail; };
  {
    auto c = authorised();
    ASSERT_TRUE(c);
    const std::string exact = request(0);
    ASSERT_EQ(exact.size(), server::line_limit);
    ASSERT_TRUE(c->send(exact + "\n"));
    const Value v = c->json();
    EXPECT_EQ(v["ok"], true) << protocol::write(v).substr(0, 200);
    EXPECT_EQ(v["result"]["n"], pad);
  }
  {
    auto c = authorised();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->send(request(1) + "\n"));
    EXPECT_EQ(protocol::write(c->json()), R"({"error":"request too large","ok":false})");
    EXPECT_TRUE(c->ends());
  }
}

TEST_F(Load, A100MiBLineWithoutALineFeedIsCutOffAtTheLimit) {
  start();
  auto c = authorised();
  ASSERT_TRUE(c);
  const std::size_t before = rss_kib();
  std::size_t peak = before;
  const std::string chunk(1 << 16, 'x');
  std::size_t sent = 0;
  const auto until = Clock::now() + 10s;
  while (sent < (100u << 20) && Clock::now() < until) {
    if (!c->send(chunk, 1s)) break;
    sent += chunk.size();
    if ((sent & ((4u << 20) - 1)) == 0) peak = std::max(peak, rss_kib());
  }
  peak = std::max(peak, rss_kib());
  EXPECT_EQ(protocol::write(c->json()), R"({"error":"request too large","ok":false})");
  EXPECT_TRUE(c->ends());
  // The server keeps at most one line's worth; the client never had the 100 MiB at once.
  EXPECT_LT(peak - before, 24u << 10) << "KiB over the start, " << sent << " bytes sent";
  EXPECT_LT(sent, 100u << 20) << "the server read on past the limit";
}

TEST_F(Load, SevenBadLinesAGoodOneAndTheEighthEndsTheConnection) {
  start();
  auto c = authorised();
  ASSERT_TRUE(c);
  const std::string bad[] = {"{", "[1]", "nul", "\"text\"", "{\"a\":}", "7", "{]"};
  for (const auto& b : bad) {
    ASSERT_TRUE(c->send(b + "\n"));
    const Value v = c->json();
    EXPECT_EQ(v["ok"], false) << b;
    EXPECT_FALSE(v.contains("id")) << b;
  }
  ASSERT_TRUE(c->send(R"({"id":8,"method":"echo","params":{}})" "\n"));
  EXPECT_EQ(protocol::write(c->json()), R"({"id":8,"ok":true,"result":{}})");
  ASSERT_TRUE(c->send("true\n"));
  EXPECT_EQ(protocol::write(c->json()), R"({"error":"a request is a JSON object","ok":false})");
  EXPECT_TRUE(c->ends());
}

TEST_F(Load, ASubscriberThatStopsReadingGetsOneDroppedNoticeWhenItResumes) {
  config.event_capacity = 16;
  start();
  auto sub = authorised();
  ASSERT_TRUE(sub);
  // A fixed receive buffer: loopback's autotuning may grow it to tens of megabytes, and
  // then all that is posted below fits in the socket and the queue is never full.
  const int receive_buffer = 64 << 10;
  ASSERT_EQ(::setsockopt(sub->fd(), SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer), 0);
  // The same for the server's end: its send buffer otherwise keeps growing with the acks of
  // the window probes, and the events thread, which looked stuck, writes on long after.
  const int server_end = server_end_of(sub->fd());
  ASSERT_GE(server_end, 0) << "the server's end of the connection was not found";
  ASSERT_EQ(::setsockopt(server_end, SOL_SOCKET, SO_SNDBUF, &receive_buffer, sizeof receive_buffer), 0);
  ASSERT_TRUE(sub->send(R"({"id":1,"method":"events.subscribe"})" "\n"));
  ASSERT_EQ(protocol::write(sub->json()), R"({"id":1,"ok":true,"result":{}})");
  // Far more than the socket's buffers and the queue hold, while nothing is read. While
  // the events thread still gets rid of a line now and then, a freed place may take a
  // notice; once it is stuck, every further event is lost and one notice is owed.
  Value big = Value::object();
  big["pad"] = std::string(16 << 10, 'e');
  for (int i = 0; i < 1500; ++i) {
    big["n"] = i;
    listener->post("document.changed", big);
  }
  // The events thread is stuck once what waits on both ends of the connection stops
  // growing: on a busy machine it may still be writing well after the posts, and a fixed
  // pause then ends while it still frees places in the queue. The reading end alone is
  // not enough: once it is full, the server's end still takes lines, and its buffer grows
  // on its own.
  std::pair<int, int> waiting{-1, -1};
  for (int quiet = 0, tries = 0; quiet < 3 && tries < 100; ++tries) {
    std::this_thread::sleep_for(100ms);
    int read_side = 0;
    ASSERT_EQ(::ioctl(sub->fd(), FIONREAD, &read_side), 0);
    int unsent = 0;
    ASSERT_EQ(::ioctl(server_end, SIOCOUTQ, &unsent), 0);
    const std::pair<int, int> now{read_side, unsent};
    quiet = now.first > 0 && now == waiting ? quiet + 1 : 0;
    waiting = now;
  }
  for (int i = 1500; i < 1700; ++i) {
    big["n"] = i;
    listener->post("document.changed", big);
  }
  // Read until quiet, then one more event: the one notice comes just before it.
  int seen = 0;
  bool saw_1699 = false;
  while (auto l = sub->line(300ms)) {
    const Value v = Value::parse(*l, nullptr, false);
    ASSERT_TRUE(v.is_object());
    ++seen;
    if (v["params"].value("n", -1) == 1699) saw_1699 = true;
  }
  EXPECT_LT(seen, 1700);
  EXPECT_FALSE(saw_1699) << "an event posted while the queue was full arrived";
  Value last = Value::object();
  last["n"] = "last";
  listener->post("document.changed", last);
  // On a busy machine the events thread may pause longer than the quiet spell while the
  // queue still drains: what was queued before the stall may still come first, but never
  // after the notice, and never an event posted while the queue was full.
  std::vector<std::string> tail;
  for (int i = 0; i < 100; ++i) {
    auto l = sub->line(2s);
    ASSERT_TRUE(l) << "nothing after the notice";
    if (tail.empty()) {
      const Value v = Value::parse(*l, nullptr, false);
      if (v.is_object() && v["params"].is_object() && v["params"].value("n", Value()).is_number()) {
        ++seen;
        EXPECT_NE(v["params"].value("n", -1), 1699) << "an event posted while the queue was full arrived";
        continue;
      }
    }
    tail.push_back(*l);
    if (l->find("\"last\"") != std::string::npos) break;
  }
  EXPECT_LT(seen, 1700);
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_EQ(tail[0], R"({"event":"events.dropped","params":{}})");
  EXPECT_EQ(tail[1], R"({"event":"document.changed","params":{"n":"last"}})");
}

TEST_F(Load, AClientNotReadingAHugeReplyHoldsOnlyItsOwnConnection) {
  start();
  auto stuck = authorised();
  ASSERT_TRUE(stuck);
  ASSERT_TRUE(stuck->send(R"({"id":1,"method":"big"})" "\n"));
  auto other = authorised();
  ASSERT_TRUE(other);
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(other->send(R"({"id":)" + std::to_string(i) + R"(,"method":"echo","params":{}})" "\n"));
    EXPECT_EQ(protocol::write(other->json()), R"({"id":)" + std::to_string(i) + R"(,"ok":true,"result":{}})");
  }
  // The window's own thread stops the server; the fake one is let go first.
  window->stop();
  const auto t0 = Clock::now();
  listener->stop();
  EXPECT_LT(Clock::now() - t0, 5s);
  EXPECT_TRUE(other->ends());
  EXPECT_TRUE(stuck->ends(10s));
  EXPECT_TRUE(eventually([&] { return listener->connections() == 0; }));
}

TEST_F(Load, AResetWhileWaitingMarksTheRequestGone) {
  start();
  auto c = authorised();
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->send(R"({"id":1,"method":"hold"})" "\n"));
  ASSERT_TRUE(eventually([&] { return behaviour.holding() == 1; }));
  c->reset();
  std::lock_guard g(behaviour.lock);
  EXPECT_TRUE(eventually([&] { return behaviour.held[0].is_gone(); }));
  EXPECT_TRUE(eventually([&] { return listener->connections() == 0; }));
  behaviour.held[0].answer(Value(1));  // too late: nobody reads it, nothing breaks
}

TEST_F(Load, AWindowStalledPastTheReplyWaitTimesOutAndItsLateAnswerIsDropped) {
  config.reply_wait = 1s;
  start();
  auto c = authorised();
  ASSERT_TRUE(c);
  window->stall(true);
  ASSERT_TRUE(c->send(R"({"id":1,"method":"echo","params":{"late":true}})" "\n"));
  EXPECT_EQ(protocol::write(c->json(4s)),
            R"({"error":"timeout: the app didn't answer echo within 1 s","id":1,"ok":false})");
  window->stall(false);
  ASSERT_TRUE(c->send(R"({"id":2,"method":"echo","params":{"late":false}})" "\n"));
  EXPECT_EQ(protocol::write(c->json()), R"({"id":2,"ok":true,"result":{"late":false}})");
}

TEST_F(Load, TenThousandShortConnectionsLeaveNothingBehind) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  // The sanitizers make each cycle many times slower (ThreadSanitizer some thirty), and the
  // loop has 40 s beside the rest of a parallel test run.
  constexpr int cycles = 1000;
#else
  constexpr int cycles = 10000;
#endif
  start();
  // One connection first, so that lazily made things (arenas, the log) are in the baseline.
  { ASSERT_TRUE(authorised()); }
  ASSERT_TRUE(eventually([&] { return listener->connections() == 0; }));
  const std::size_t task_base = threads();
  ASSERT_TRUE(eventually([&] { return threads() <= task_base; }));
  const std::size_t fd_base = open_fds();
  [[maybe_unused]] const std::size_t rss_base = rss_kib();
  int good = 0;
  int made = 0;
  // The loop stops at 40 s so that a machine busy with other tests ends it all the same;
  // what it asks is that every connection it made was answered, however many there were.
  const auto until = Clock::now() + 40s;
  for (int i = 0; i < cycles && Clock::now() < until; ++i) {
    ++made;
    Client c(listener->port());
    if (!c.connected() || !c.send(hello(i))) continue;
    const Value v = c.json();
    if (v.is_object() && v["ok"] == true && v["id"] == i) ++good;
    // The server may still be counting the previous ones out; wait when all slots are taken.
    if (listener->connections() >= 6) eventually([&] { return listener->connections() < 4; }, 2s);
  }
  EXPECT_EQ(good, made);
  EXPECT_GE(made, cycles / 10) << "too few connections were made for the counts below to mean much";
  EXPECT_TRUE(eventually([&] { return listener->connections() == 0; }));
  EXPECT_TRUE(eventually([&] { return threads() <= task_base; })) << threads() << " threads, " << task_base << " before";
  EXPECT_TRUE(eventually([&] { return open_fds() <= fd_base; })) << open_fds() << " fds, " << fd_base << " before";
#if !defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine, so the resident size says nothing there.
  EXPECT_LT(rss_kib(), rss_base + (16u << 10)) << "KiB before " << rss_base;
#endif
}

TEST_F(Load, StopWithEightBusyConnectionsEndsThemAll) {
  start();
  std::vector<std::unique_ptr<Client>> busy;
  for (int i = 0; i < 8; ++i) {
    busy.push_back(authorised());
    ASSERT_TRUE(busy.back());
    ASSERT_TRUE(busy.back()->send(R"({"id":1,"method":"hold"})" "\n"));
  }
  ASSERT_TRUE(eventually([&] { return behaviour.holding() == 8; }));
  window->stop();
  const auto t0 = Clock::now();
  listener->stop();
  EXPECT_LT(Clock::now() - t0, 5s);
  for (auto& c : busy) EXPECT_TRUE(c->ends());
  EXPECT_TRUE(eventually([&] { return listener->connections() == 0; }));
  EXPECT_FALSE(fs::exists(listener->token_file()));
  std::lock_guard g(behaviour.lock);
  for (auto& r : behaviour.held) r.answer(Value(1));  // after the stop: ignored
}

}  // namespace
