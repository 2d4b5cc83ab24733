// The control server over 127.0.0.1 with a fake window, shared by the benchmarks that
// measure a request's round trip, so every figure has the same reference beside it.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "../framework/zorl-control/tests/loopback_client.hpp"
#include "zorl/control/server.hpp"
#include "zorl/product/product.hpp"

namespace zorl::bench::control {

namespace server = zorl::control::server;
namespace auth = zorl::control::auth;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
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

// One connection's requests, one at a time, answered with their params.
inline void round_trips(benchmark::State& state, std::optional<Clock::duration> frame) {
  Rig rig(frame);
  auto c = rig.client();
  const std::string request = R"({"id":1,"method":"echo","params":{"n":1}})"
                              "\n";
  for (auto _ : state) {
    c->send(request);
    auto reply = c->line();
    benchmark::DoNotOptimize(reply);
  }
}

}  // namespace zorl::bench::control
