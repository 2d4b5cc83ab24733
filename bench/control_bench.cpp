// The control server over 127.0.0.1: how long a request takes to come back when the
// window sleeps until the wake function calls it and when it only looks once per 60 Hz
// frame, eight connections of 500 requests each, a held request's presence checks (run
// this one under `strace -c -f`), and how long one refused client that keeps its side
// open holds up accepting the next connection; and the ranking of "commands.list" with the
// longest query it takes, on the window's thread. Run with --benchmark_repetitions for medians.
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

#include "control_rig.hpp"
#include "zorl/control/methods.hpp"

namespace {

namespace server = zorl::control::server;
using zorl::bench::control::Client;
using zorl::bench::control::Clock;
using zorl::bench::control::Rig;
using zorl::bench::control::round_trips;
using namespace std::chrono_literals;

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
          c->send(R"({"id":)" + std::to_string(k) +
                  R"(,"method":"echo","params":{}})"
                  "\n");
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
    c->send(R"({"id":1,"method":"hold"})"
            "\n");
    std::this_thread::sleep_for(2s);
  }
}
BENCHMARK(BM_PresenceWhileHeld)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// With eight slots taken, how long until the connection after a refused one is answered:
// the refused client either closes at once or keeps its side open and sends nothing, and
// its input is thrown away until its drain time runs out, beside the accept thread's other work.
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

// 600 commands ranked against a query of the longest length taken, made of words that
// occur in the labels and help so that every matching step runs (aim: well inside a frame).
void BM_ListOrderLongestQuery(benchmark::State& state) {
  namespace search = zorl::commands::search;
  static constexpr const char* things[] = {"satin column", "tatami fill", "running stitch", "lettering", "hoop"};
  std::vector<std::string> texts;
  texts.reserve(1800);
  for (int i = 0; i < 600; ++i) {
    texts.push_back("cmd." + std::to_string(i));
    texts.push_back(std::string("Add ") + things[i % 5]);
    texts.push_back(std::string("Adds the ") + things[(i / 5) % 5] + " of the current design");
  }
  std::vector<search::Candidate> candidates;
  for (int i = 0; i < 600; ++i) {
    const auto k = static_cast<std::size_t>(i) * 3;
    candidates.push_back({.id = texts[k], .label = texts[k + 1], .help = texts[k + 2], .enabled = i % 7 != 0});
  }
  std::string query;
  while (query.size() + 13 <= zorl::control::protocol::query_limit) query += "satin column ";
  for (auto _ : state) benchmark::DoNotOptimize(zorl::control::protocol::list_order(query, candidates));
  state.SetLabel(std::to_string(query.size()) + " characters, 600 commands");
}
BENCHMARK(BM_ListOrderLongestQuery)->Unit(benchmark::kMillisecond);

}  // namespace
