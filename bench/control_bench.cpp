// The control server over 127.0.0.1: how long a request takes to come back when the
// window sleeps until the wake function calls it and when it only looks once per 60 Hz
// frame, eight connections of 500 requests each, a held request's presence checks (run
// this one under `strace -c -f`), and how long one refused client that keeps its side
// open holds up accepting the next connection. Run with --benchmark_repetitions for medians.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "zorl/control/server.hpp"
#include "../framework/zorl-control/tests/loopback_client.hpp"
#include "zorl/product/product.hpp"

namespace {

namespace server = zorl::control::server;
namespace auth = zorl::control::auth;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using Client = zorl::control::testing::LoopbackClient;

// A server with a fake window: `frame` none sleeps until woken, otherwise it looks once
// per frame and ignores the wake function. It answers every request with its params.
struct Rig {
  std::mutex lock;
  std::condition_variable cv;
  bool woken = false;
  std::atomic<bool> stop{false};
  std::optional<Clock::duration> frame;
  fs::path root;
  std::unique_ptr<server::Listener> listener;
  std::thread window;
  std::vector<server::Request> held;  // "hold" requests, kept unanswered

  explicit Rig(std::optional<Clock::duration> f) : frame(f) {
    root = fs::temp_directory_path() / ("zorl-control-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    zorl::product::Product p{};
    p.name = "Tavelo";
    p.slug = "tavelo";
    p.version = "0.11.0";
    server::Config config;
    config.port = 0;
    auto l = server::Listener::start_with(p, auth::Files{root / "control"}, config, nullptr, [this] {
      {
        std::lock_guard g(lock);
        woken = true;
      }
      cv.notify_one();
    });
    if (!l) std::abort();
    listener = std::move(*l);
    window = std::thread([this] { run(); });
  }
  ~Rig() {
    stop.store(true);
    cv.notify_one();
    window.join();
    held.clear();
    listener->stop();
    fs::remove_all(root);
  }
  void run() {
    auto next_frame = Clock::now();
    while (!stop.load()) {
      if (frame) {
        next_frame += *frame;
        std::this_thread::sleep_until(next_frame);
      } else {
        std::unique_lock g(lock);
        cv.wait(g, [&] { return woken || stop.load(); });
        woken = false;
      }
      while (auto r = listener->next()) {
        if (r->method() == "hold") {
          held.push_back(std::move(*r));
        } else {
          r->answer(server::Value(r->params()));
        }
      }
    }
  }
  std::unique_ptr<Client> client() {
    auto c = std::make_unique<Client>(listener->port());
    c->send(R"({"id":0,"method":"control.hello","token":")" + listener->token() + "\"}\n");
    if (!c->line()) std::abort();
    return c;
  }
};

void round_trips(benchmark::State& state, std::optional<Clock::duration> frame) {
  Rig rig(frame);
  auto c = rig.client();
  const std::string request = R"({"id":1,"method":"echo","params":{"n":1}})" "\n";
  for (auto _ : state) {
    c->send(request);
    auto reply = c->line();
    benchmark::DoNotOptimize(reply);
  }
}

// Request to reply with a window that sleeps until the server wakes it (aim: a few ms).
void BM_ReplyIdleWindowWoken(benchmark::State& state) { round_trips(state, std::nullopt); }
BENCHMARK(BM_ReplyIdleWindowWoken)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same with a window that looks once per 60 Hz frame (aim: one frame).
void BM_ReplyWindowAt60Hz(benchmark::State& state) { round_trips(state, std::chrono::microseconds(16667)); }
BENCHMARK(BM_ReplyWindowAt60Hz)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// Eight connections of 500 requests each, one at a time on each connection.
void BM_EightConnectionsOf500(benchmark::State& state) {
  Rig rig(std::nullopt);
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 8; ++i) clients.push_back(rig.client());
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (auto& c : clients) {
      threads.emplace_back([&c] {
        for (int k = 0; k < 500; ++k) {
          c->send(R"({"id":)" + std::to_string(k) + R"(,"method":"echo","params":{}})" "\n");
          if (!c->line()) std::abort();
        }
      });
    }
    for (auto& t : threads) t.join();
  }
  state.SetItemsProcessed(state.iterations() * 4000);
}
BENCHMARK(BM_EightConnectionsOf500)->UseRealTime()->Unit(benchmark::kMillisecond);

// One request the window holds for two seconds while its connection checks every 100 ms
// that the client is still there: run under `strace -c -f` to count the system calls.
void BM_PresenceWhileHeld(benchmark::State& state) {
  Rig rig(std::nullopt);
  auto c = rig.client();
  for (auto _ : state) {
    c->send(R"({"id":1,"method":"hold"})" "\n");
    std::this_thread::sleep_for(2s);
  }
}
BENCHMARK(BM_PresenceWhileHeld)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// With eight slots taken, how long until the connection after a refused one is answered:
// the refused client either closes at once or keeps its side open and sends nothing, so
// the accept loop throws its input away until its drain time runs out.
void refusal_hold(benchmark::State& state, bool stubborn) {
  Rig rig(std::nullopt);
  std::vector<std::unique_ptr<Client>> holders;
  for (int i = 0; i < 8; ++i) holders.push_back(rig.client());
  for (auto _ : state) {
    auto refused = std::make_unique<Client>(rig.listener->port());
    if (!refused->line()) std::abort();
    if (!stubborn) refused.reset();
    const auto t0 = Clock::now();
    Client next(rig.listener->port());
    if (!next.line()) std::abort();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    refused.reset();
  }
}
void BM_RefusalHoldClosingClient(benchmark::State& state) { refusal_hold(state, false); }
void BM_RefusalHoldStubbornClient(benchmark::State& state) { refusal_hold(state, true); }
BENCHMARK(BM_RefusalHoldClosingClient)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RefusalHoldStubbornClient)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
