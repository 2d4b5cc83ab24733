// Scripted workflows: the driver's own cost per frame with no toolkit (a plain frame and
// port around the window's real state), and the design window's frame in a real window
// under the X server with a 200-step script driving it against the same window with none.
// A step takes three frames (its own and two idle ones), so the window figures' ratio is a
// step's overhead beyond its own frames.
//   scripts/with-xvfb.sh build/bench/workflow_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/agents/workflow.hpp"
#include "product/tavelo.hpp"
#include "window_bench.hpp"
#include "zorl/workflow/driver.hpp"
#include "zorl/workflow_gui/port.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = zorl::gui;
namespace port = zorl::workflow::port;
using tavelo::app::App;
using tavelo::app::shell::WindowApp;
using tavelo::app::workflow::Slot;

constexpr int steps = 200;

fs::path scratch() {
  const fs::path dir = fs::temp_directory_path() / ("tavelo-workflow-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

// 200 steps that each look something up and pass at once: half read the state, half find
// the control `name` among those on screen.
fs::path script_file(std::string_view name) {
  const fs::path path = scratch() / "steps.workflow";
  std::ofstream out(path);
  for (int i = 0; i < steps; ++i) out << (i % 2 == 0 ? std::string("expect tabs 1\n") : fmt::format("wait \"{}\"\n", name));
  return path;
}

void name_the_script(std::string_view control) {
  ::setenv("TAVELO_DATA_DIR", (scratch() / "data").c_str(), 1);
  ::setenv("TAVELO_WORKFLOW", script_file(control).c_str(), 1);
  ::setenv("TAVELO_WORKFLOW_LOG", (scratch() / "steps.log").c_str(), 1);
}

// ---- the driver alone ----

class PlainFrame final : public port::Frame {
 public:
  void drop_person_input() override {}
  void add(port::Event event) override { benchmark::DoNotOptimize(event); }
  void add_dropped_file(const fs::path&) override {}
  std::optional<port::Image> take_screenshot() override { return std::nullopt; }
  port::Interaction interaction() const override { return {}; }
  std::optional<std::uint64_t> focused() const override { return std::nullopt; }
  bool editing_text() const override { return false; }
  void repaint() override {}
  void repaint_after(double) override {}
  void request_screenshot() override {}
};

// 300 controls, a window's worth, with "Row 150" among them.
class PlainPort final : public port::Port {
 public:
  PlainPort() {
    for (std::uint64_t i = 0; i < 300; ++i) {
      zorl::workflow::tree::Control c;
      c.id = i + 1;
      c.name = "Row " + std::to_string(i);
      c.role = zorl::workflow::tree::Role::Button;
      c.bounds = std::array<float, 4>{0.0f, static_cast<float>(i) * 20.0f, 200.0f, static_cast<float>(i) * 20.0f + 18.0f};
      c.clickable = true;
      controls_.push_back(std::move(c));
    }
  }
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void install_capture() override {}
  std::vector<zorl::workflow::tree::Control> controls() const override { return controls_; }
  void raise_click_time(double) override {}
  std::function<void()> waker() const override {
    return [] {};
  }
  void error(std::string_view) override {}
  // The benchmark starts the script afresh before it could end.
  [[noreturn]] void exit(int) override { std::abort(); }

 private:
  std::vector<zorl::workflow::tree::Control> controls_;
};

void BM_DriverFrameHeadless(benchmark::State& state) {
  name_the_script("Row 150");
  tavelo::app::FakeHost host;
  App app = App::with_library(host, tavelo::production::Library{});
  PlainFrame frame;
  int frames = 0;
  for (auto _ : state) {
    if (frames % (steps * 3 - 60) == 0) {
      state.PauseTiming();
      app.workflow().start(tavelo::product(), std::make_unique<PlainPort>());
      state.ResumeTiming();
    }
    Slot::drive_in(app, frame);
    ++frames;
  }
  state.counters["steps passed"] = static_cast<double>(app.workflow().get()->state().current);
  app.workflow() = Slot{};
  state.SetLabel("200 steps, 300 controls");
}
BENCHMARK(BM_DriverFrameHeadless)->Unit(benchmark::kMicrosecond);

// ---- the window ----

// The design window's hooks as the window host calls them, one measured frame each after
// three to warm up; the script, when there is one, is dropped before the window closes so
// its verdict never ends the process.
void BM_WindowFrame(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display: run under scripts/with-xvfb.sh");
    return;
  }
  const bool scripted = state.range(0) == 1;
  name_the_script("New");
  // The window's creation starts the script the environment names.
  if (!scripted) ::unsetenv("TAVELO_WORKFLOW");
  struct Shell final : gui::FrameApp {
    benchmark::State* state = nullptr;
    std::unique_ptr<gui::FrameApp> window;
    bool scripted = false;
    int warm = 3;
    double passed = 0;
    double* passed_out = nullptr;
    ~Shell() override {
      if (passed_out != nullptr) *passed_out = passed;
    }
    WindowApp& shell() { return static_cast<WindowApp&>(*window); }
    void logic(gui::Context& ctx) override { window->logic(ctx); }
    void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override { window->raw_input_hook(ctx, raw); }
    void ui(gui::Region& root) override {
      window->ui(root);
      root.ctx().request_repaint();
      if (warm > 0) {
        --warm;
        return;
      }
      if (!state->KeepRunning()) {
        auto& slot = shell().app().workflow();
        if (slot) passed = static_cast<double>(slot.get()->state().current);
        slot = Slot{};
        root.ctx().send_viewport(close);
      }
    }
    bool persist_memory() const override { return false; }
    const gui::ViewportCommand close = gui::viewport::Close{};
  };
  gui::WindowOptions options;
  options.title = "workflow_bench";
  options.inner_size = {1440, 920};
  double passed = 0;
  auto status = gui::WindowHost(options).run([&](gui::Context& ctx) {
    auto app = std::make_unique<Shell>();
    app->passed_out = &passed;
    app->state = &state;
    app->window = tavelo::app::shell::create_window_app(ctx);
    app->shell().app().library.setup_done = true;
    if (scripted && !app->shell().app().workflow()) state.SkipWithError("the script did not start");
    return app;
  });
  if (!status) state.SkipWithError(status.error().message.c_str());
  state.counters["steps passed"] = passed;
  state.SetLabel(scripted ? "200-step script" : "no script");
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMicrosecond)->Iterations(steps * 3 - 60)->Arg(0)->Arg(1);

}  // namespace
