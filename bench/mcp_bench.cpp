// Agents' round trips against a real Tavelo window (a process of its own at 1440 × 920,
// control on, started once): a screenshot from the request to decoded pixels, and an MCP
// tools/call of a harmless command through the JSON-RPC server, bridged to that window and
// on a windowless app in this process; beside them, the control server's reply with an
// idle fake window as the reference. The window's cases run back to back (argument 0: each
// request meets the frame the one before started, still drawing) and with the window idle
// again in between (argument 100: a 100 ms pause, not timed). Run under
// scripts/with-xvfb.sh, with --benchmark_repetitions=5 for medians.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "app/state/core/app.hpp"
#include "app/state/commands/command_table.hpp"
#include "control_rig.hpp"
#include "product/tavelo.hpp"
#include "zorl/control/auth.hpp"
#include "zorl/control/bridged.hpp"
#include "zorl/control/client.hpp"
#include "zorl/control/headless.hpp"
#include "zorl/control/mcp.hpp"
#include "zorl/control/rpc.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace control = zorl::control;
using Value = zorl::core::json::Value;
using namespace std::chrono_literals;

constexpr int width = 1440, height = 920;

// The window process, started on first use and ended when the benchmarks are done.
class Window {
 public:
  static Window& get() {
    static Window window;
    return window;
  }
  const fs::path& control_folder() const { return control_; }
  bool ok() const { return pid_ > 0 && port_ != 0; }

  ~Window() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    fs::remove_all(data_);
  }

 private:
  Window() {
    data_ = fs::temp_directory_path() / ("tavelo-mcp-bench-window-" + std::to_string(::getpid()));
    fs::remove_all(data_);
    fs::create_directories(data_ / "home");
    // Past the first-run setup: a fresh folder opens the setup sheet, which takes the
    // window and turns every command away.
    std::ofstream(data_ / "library.json") << "{\"setup_done\": true}\n";
    control_ = data_ / "control";
    std::vector<std::string> env;
    // The window's settings come from here alone, not from the caller's TAVELO_ variables.
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry = *e;
      if (!entry.starts_with("TAVELO_") && !entry.starts_with("HOME=")) env.emplace_back(entry);
    }
    env.push_back("TAVELO_DATA_DIR=" + data_.string());
    env.push_back("HOME=" + (data_ / "home").string());
    env.push_back("TAVELO_CONTROL=1");
    env.push_back("TAVELO_CONTROL_PORT=0");
    env.push_back("TAVELO_WINDOW=" + std::to_string(width) + "x" + std::to_string(height));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = TAVELO_EXE;
    char* argv[] = {exe.data(), nullptr};
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // A benchmark stopped by hand takes its window with it.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(1);
      ::execve(exe.c_str(), argv, envp.data());
      ::_exit(127);
    }
    if (pid_ < 0) {
      pid_ = 0;
      return;
    }
    const control::auth::Files files{control_};
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
      if (auto found = control::auth::read_discovery(files); found && found->pid == static_cast<std::uint32_t>(pid_)) {
        if (control::auth::read_token(files.token(found->port))) {
          port_ = found->port;
          break;
        }
      }
      std::this_thread::sleep_for(50ms);
    }
    // The first frames (fonts, the atlas) are not what a request waits for later.
    std::this_thread::sleep_for(1s);
  }

  fs::path data_, control_;
  pid_t pid_ = 0;
  std::uint16_t port_ = 0;
};

std::vector<std::uint8_t> from_base64(std::string_view text) {
  static const auto table = [] {
    std::array<int, 256> t{};
    t.fill(-1);
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return t;
  }();
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int v = table[static_cast<unsigned char>(c)];
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xff));
    }
  }
  return out;
}

std::optional<control::client::Client> window_client(benchmark::State& state) {
  Window& window = Window::get();
  if (!window.ok()) {
    state.SkipWithError("the window didn't start: run under scripts/with-xvfb.sh");
    return std::nullopt;
  }
  auto c = control::client::Client::find_in(window.control_folder(), "tavelo");
  if (!c) {
    state.SkipWithError(c.error().c_str());
    return std::nullopt;
  }
  return std::move(*c);
}

// Times `once` per iteration, after a pause of state.range(0) ms that isn't counted.
template <class F>
void timed(benchmark::State& state, F once) {
  const auto pause = std::chrono::milliseconds(state.range(0));
  for (auto _ : state) {
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
    const auto t0 = std::chrono::steady_clock::now();
    if (!once()) return;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}

// The reference: request to reply with a fake window that sleeps until woken.
void BM_ReplyIdleWindowWoken(benchmark::State& state) { zorl::bench::control::round_trips(state, std::nullopt); }
BENCHMARK(BM_ReplyIdleWindowWoken)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A plain request to the real, idle window: what every agent call pays at least.
void BM_RealWindowCapabilities(benchmark::State& state) {
  auto c = window_client(state);
  if (!c) return;
  timed(state, [&] {
    auto got = c->call("control.capabilities", Value::object());
    if (!got) state.SkipWithError(got.error().c_str());
    return got.has_value();
  });
}
BENCHMARK(BM_RealWindowCapabilities)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(0)->Iterations(50);
BENCHMARK(BM_RealWindowCapabilities)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(100)->Iterations(30);

// A screenshot of the 1440 × 920 window, from the request to its decoded pixels.
void BM_ScreenshotRoundTrip(benchmark::State& state) {
  auto c = window_client(state);
  if (!c) return;
  std::size_t png_bytes = 0;
  timed(state, [&] {
    auto got = c->call("screenshot", Value::object());
    if (!got || !got->get().contains("png")) {
      state.SkipWithError(got ? "the reply had no picture" : got.error().c_str());
      return false;
    }
    const std::vector<std::uint8_t> png = from_base64(got->get()["png"].get_ref<const std::string&>());
    png_bytes = png.size();
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
    const bool whole = pixels != nullptr && w == width && h == height;
    if (whole) benchmark::DoNotOptimize(pixels[0]);
    stbi_image_free(pixels);
    if (!whole) state.SkipWithError("the picture isn't the window's size");
    return whole;
  });
  state.counters["png_kib"] = static_cast<double>(png_bytes) / 1024.0;
}
BENCHMARK(BM_ScreenshotRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(0)->Iterations(10);
BENCHMARK(BM_ScreenshotRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(100)->Iterations(10);

// The same screenshot request without decoding: the window's and the encoder's share.
void BM_ScreenshotRequestOnly(benchmark::State& state) {
  auto c = window_client(state);
  if (!c) return;
  timed(state, [&] {
    auto got = c->call("screenshot", Value::object());
    if (!got) state.SkipWithError(got.error().c_str());
    return got.has_value();
  });
}
BENCHMARK(BM_ScreenshotRequestOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(0)->Iterations(10);
BENCHMARK(BM_ScreenshotRequestOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(100)->Iterations(10);

// tools/call of call_command for a harmless command, the line in to the line out.
const std::string call_line =
    R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"call_command","arguments":{"id":"edit.select_all"}}})";

void mcp_calls(benchmark::State& state, control::mcp::Agent& agent) {
  const auto& product = tavelo::product();
  control::rpc::Server server(agent, control::rpc::ServerInfo{std::string(product.slug), std::string(product.name),
                                                              std::string(product.version)});
  timed(state, [&] {
    const std::optional<std::string> reply = server.handle_line(call_line);
    const bool ran = reply && reply->find("Ran edit.select_all.") != std::string::npos;
    if (!ran) state.SkipWithError(reply ? reply->substr(0, 200).c_str() : "no reply");
    return ran;
  });
}

void BM_McpCallCommandBridged(benchmark::State& state) {
  if (!Window::get().ok()) {
    state.SkipWithError("the window didn't start: run under scripts/with-xvfb.sh");
    return;
  }
  auto bridged = control::mcp::Bridged::connect_in(tavelo::product(),
                                                   control::auth::Files{Window::get().control_folder()}, std::nullopt);
  if (!bridged) {
    state.SkipWithError(bridged.error().c_str());
    return;
  }
  auto agent = control::mcp::Agent::make(tavelo::product(), std::move(*bridged));
  mcp_calls(state, agent);
}
BENCHMARK(BM_McpCallCommandBridged)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(0)->Iterations(50);
BENCHMARK(BM_McpCallCommandBridged)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(100)->Iterations(30);

void BM_McpCallCommandHeadless(benchmark::State& state) {
  using tavelo::app::App;
  auto backend = std::make_unique<control::headless::Headless<App>>(App::make_headless(), tavelo::product(),
                                                                    tavelo::app::commands::registry());
  auto agent = control::mcp::Agent::make(tavelo::product(), std::move(backend));
  mcp_calls(state, agent);
}
BENCHMARK(BM_McpCallCommandHeadless)->UseManualTime()->Unit(benchmark::kMicrosecond)->Arg(0);

}  // namespace

// The windowless app keeps its own data folder, away from the window's and the person's.
int main(int argc, char** argv) {
  const fs::path data = fs::temp_directory_path() / ("tavelo-mcp-bench-headless-" + std::to_string(::getpid()));
  fs::create_directories(data);
  ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(data);
  return 0;
}
