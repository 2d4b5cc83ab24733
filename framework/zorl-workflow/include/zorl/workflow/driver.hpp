// The workflow driver: a script named by the environment drives the window one step a
// frame, through the port (port.hpp), and ends the process with its verdict: 0 passed,
// 1 failed, 2 the script can't be read. The state and the steps are plain code over the
// port; only the thin layer at the bottom knows the application's type.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/core/json.hpp"
#include "zorl/product/product.hpp"
#include "zorl/workflow/app.hpp"
#include "zorl/workflow/checks.hpp"
#include "zorl/workflow/port.hpp"
#include "zorl/workflow/script.hpp"
#include "zorl/workflow/tree.hpp"

namespace zorl::workflow::driver {

// What the driver's steps ask of the application beyond the checks' facts.
class AppOps : public checks::Facts {
 public:
  virtual std::expected<core::json::Value, std::string> run_command(std::string_view id,
                                                                    const core::json::Value& params) = 0;
  virtual std::optional<ScreenPos> screen_at(Point at) = 0;
};

// What the driver keeps of a script line.
struct LineInfo {
  std::string text;
  std::uint64_t number = 0;
  bool hold = false;    // a "hold" step: the person's input goes through
  double limit = 20.0;  // seconds the step may take
};

// The stop flag of the wake thread of a "hold" step; dropping it stops the thread.
class HoldFlag {
 public:
  HoldFlag() = default;
  HoldFlag(HoldFlag&& other) noexcept : flag_(std::move(other.flag_)) {}
  HoldFlag& operator=(HoldFlag&& other) noexcept;
  HoldFlag(const HoldFlag&) = delete;
  HoldFlag& operator=(const HoldFlag&) = delete;
  ~HoldFlag() { stop(); }
  bool running() const { return flag_ != nullptr; }
  // Starts a thread named "zw-hold" that calls `wake` every 0.25 s until stopped.
  void start(std::function<void()> wake);
  void stop();

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

// The run: the script's lines, the progress of the current step across frames, the report.
struct State {
  std::unique_ptr<port::Port> port;
  std::optional<tree::Control> held_control;
  std::filesystem::path script_path;
  std::filesystem::path log_path;
  std::vector<LineInfo> lines;
  std::vector<std::string> report;
  double run_started = 0.0;
  double step_started = 0.0;
  std::optional<double> failed_at;
  std::optional<double> phase_at;
  std::string app_name;
  std::size_t current = 0;
  HoldFlag hold_waker;
  std::optional<ScreenPos> held_pointer;
  std::optional<std::pair<ScreenPos, ScreenPos>> drag_ends;
  std::optional<ScreenPos> drag_target;
  std::uint8_t phase = 0;  // 7: idle frames
  std::uint8_t counter = 0;
  std::uint8_t steady = 0;
  ScreenPos pointer;
  bool expect_exit = false;
  bool done = false;
  script::Modifiers held_modifiers;
  std::optional<bool> outcome;
  std::uint8_t retries = 0;
  // The control a click aims at, how many of the click's presses the window's own record
  // shows going down on it, each in the frame that received it, and the number the window
  // gave the last of them in its run of quick presses (2 for a double click).
  std::optional<std::uint64_t> aim;
  std::uint8_t presses_taken = 0;
  std::uint8_t press_count = 0;
  // Screenshots asked for and not yet come, with where each goes; one picture answers all.
  std::vector<std::filesystem::path> pictures;
  // A status 0 ending that waits for the pictures, and since when it waits.
  std::optional<double> passed_at;
};

inline constexpr std::uint8_t idle_phase = 7;

// One frame's work: the run, the window's frame, the captured controls and the
// application.
struct Turn {
  State& state;
  port::Frame& frame;
  std::vector<tree::Control> controls;
  AppOps& app;

  port::Port& port() { return *state.port; }
  double now() const { return state.port->now(); }
  double elapsed() const { return now() - state.step_started; }
  void add(port::Event event) { frame.add(std::move(event)); }
  void pass(std::string_view note);
  void fail(std::string_view message);
};

// The run's first state for the script's lines, once the script has been read and parsed.
State begin(std::filesystem::path script_path, std::filesystem::path log_path, std::string app_name,
            std::vector<LineInfo> lines, std::unique_ptr<port::Port> port);

// The step passed with the note: the report's "ok" line, then two idle frames.
void pass(State& state, std::string_view note);
// The step failed: the report with the controls on screen, then the failure picture; the
// process ends with status 1 when it comes, or 5 s later.
void fail(State& state, port::Frame& frame, const std::vector<tree::Control>& controls, std::string_view message);
// Writes the report file whole with the verdict ("PASSED", "FAILED at line 3").
void write_report(const State& state, std::string_view verdict);
// The report file's text.
std::string report_text(const State& state, std::string_view verdict, double seconds);
// One control as the report lists it: the role, the name in quotes, " (on)" or " (off)".
std::string control_entry(const tree::Control& control);
// Writes the picture as an RGBA PNG; nothing when the pixels are short. Errors are ignored.
void save_png(const port::Image& image, const std::filesystem::path& path);
// The window is closing.
void on_exit(State& state);

// The frame up to the step's own work: drops the person's input, writes pictures that
// came, ends the process when its time has come, the idle frames, the end of the script
// and the step's time limit. Gives the turn when the step is to be worked on.
std::optional<Turn> start_frame(State& state, port::Frame& frame, AppOps& app);
// The end of the frame: the hold thread or the next frame.
void end_frame(State& state, port::Frame& frame);

// The steps the driver works itself, one frame's share of each.
void work(Turn& turn, const script::step::Click& step);
void work(Turn& turn, const script::step::Tap& step);
void work(Turn& turn, const script::step::Press& step);
void work(Turn& turn, const script::step::Key& step);
void work(Turn& turn, const script::step::Type& step);
void work(Turn& turn, const script::step::Set& step);
void work(Turn& turn, const script::step::ClickAt& step);
void work(Turn& turn, const script::step::Drag& step);
void work(Turn& turn, const script::step::DragControl& step);
void work(Turn& turn, const script::step::Release& step);
void work(Turn& turn, const script::step::Focus& step);
void work(Turn& turn, const script::step::Drop& step);
void work(Turn& turn, const script::step::HoverAt& step);
void work(Turn& turn, const script::step::OpenInFinder& step);
void work(Turn& turn, const script::step::Answer& step);
void work(Turn& turn, const script::step::Menu& step);
void work(Turn& turn, const script::step::CloseWindow& step);
void work(Turn& turn, const script::step::Terminate& step);
void work(Turn& turn, const script::step::Wait& step);
void work(Turn& turn, const script::step::Hold& step);
void work(Turn& turn, const script::step::WaitGone& step);
void work(Turn& turn, const script::step::ExpectExit& step);
void work(Turn& turn, const script::step::Screenshot& step);
void work(Turn& turn, const script::step::Run& step);
// An "expect" step with its check's answer this frame.
void expect(Turn& turn, const checks::Outcome& outcome);

// The limit and the hold flag of a step.
LineInfo line_info(std::string text, std::uint64_t number, const script::step::Hold* hold,
                   const script::step::Wait* wait);

// The file as UTF-8 text, or the system's words for why it can't be read.
std::expected<std::string, std::string> read_text(const std::filesystem::path& path);

// The application seen through `AppOps`.
template <App A>
class Ops final : public checks::FactsOf<A, AppOps> {
 public:
  using checks::FactsOf<A, AppOps>::FactsOf;
  // Spelled through the application so that the JSON value need be complete only where
  // the driver is instantiated.
  auto run_command(std::string_view id, const core::json::Value& params)
      -> decltype(std::declval<A&>().run_command(id, params, workflow_caller)) override {
    return this->app_.run_command(id, params, workflow_caller);
  }
  std::optional<ScreenPos> screen_at(Point at) override { return this->app_.screen_at(at); }
};

}  // namespace zorl::workflow::driver

namespace zorl::workflow {

// The running workflow of an application; one per process, in the application's slot. Its
// layout doesn't need the application's type complete, so the application can hold the
// slot as a member.
template <class A>
class Workflow {
 public:
  Workflow(driver::State state, std::vector<script::LineOf<A>> lines)
      : state_(std::move(state)), lines_(std::make_unique<Lines>(std::move(lines))) {}

  // The step passed with the note, or failed with the message.
  void pass(std::string_view note) { driver::pass(state_, note); }
  void fail(std::string_view message, port::Frame& frame) {
    driver::fail(state_, frame, state_.port->controls(), message);
  }
  void write_report(std::string_view verdict) const { driver::write_report(state_, verdict); }
  // The window is closing.
  void on_exit() { driver::on_exit(state_); }

  const driver::State& state() const { return state_; }
  driver::State& state() { return state_; }
  const std::vector<script::LineOf<A>>& lines() const { return lines_->lines; }

  // One frame's step work, once `start_frame` has let it through.
  void work(driver::Turn& turn, A& app) {
    std::visit(
        [&](const auto& step) {
          using T = std::remove_cvref_t<decltype(step)>;
          if constexpr (std::is_same_v<T, script::step::Expect<typename A::Check>>) {
            driver::expect(turn, checks::check_one(app, step.check, turn.controls, turn.frame.focused()));
          } else if constexpr (std::is_same_v<T, script::step::App<typename A::Step>>) {
            turn.pass("");  // the application adds no steps of its own
          } else {
            driver::work(turn, step);
          }
        },
        lines_->lines[state_.current].step);
  }

 private:
  struct Lines {
    std::vector<script::LineOf<A>> lines;
  };
  driver::State state_;
  std::unique_ptr<Lines> lines_;
};

// The workflow of a script file, with the report at `log_path` (the script's full name and
// ".log" when none). Ends the process with status 2 when the script can't be read or parsed.
template <App A>
Workflow<A> start(const std::filesystem::path& script_path, std::optional<std::filesystem::path> log_path,
                  std::string app_name, std::unique_ptr<port::Port> port) {
  auto text = driver::read_text(script_path);
  if (!text) {
    port->error(script_path.string() + ": " + text.error());
    port->exit(2);
  }
  auto parsed = script::parse<A>(*text);
  if (!parsed) {
    port->error(script_path.string() + ": " + parsed.error().message);
    port->exit(2);
  }
  std::vector<driver::LineInfo> info;
  info.reserve(parsed->size());
  for (const auto& line : *parsed) {
    info.push_back(driver::line_info(line.text, line.number, std::get_if<script::step::Hold>(&line.step),
                                     std::get_if<script::step::Wait>(&line.step)));
  }
  std::filesystem::path log = log_path ? *log_path : std::filesystem::path(script_path.string() + ".log");
  return Workflow<A>(driver::begin(script_path, std::move(log), std::move(app_name), std::move(info), std::move(port)),
                     std::move(*parsed));
}

// The workflow the product's environment names ("WORKFLOW", "WORKFLOW_LOG"), if any.
template <App A>
std::optional<Workflow<A>> from_env(const product::Product& product, std::unique_ptr<port::Port> port) {
  auto script_path = product.env("WORKFLOW");
  if (!script_path) return std::nullopt;
  auto log = product.env("WORKFLOW_LOG");
  return start<A>(std::filesystem::path(*script_path),
                  log ? std::optional<std::filesystem::path>(*log) : std::nullopt, std::string(product.name),
                  std::move(port));
}

// The frame's raw input goes to the driver before the toolkit sees it. The workflow is out
// of its slot for the frame, so the application's own methods may run meanwhile.
template <App A>
void drive_in(A& app, port::Frame& frame) {
  auto& slot = A::WORKFLOW(app);
  if (!slot) return;
  Workflow<A> workflow = std::move(*slot);
  slot.reset();
  struct PutBack {
    std::optional<Workflow<A>>& slot;
    Workflow<A>& workflow;
    ~PutBack() { slot.emplace(std::move(workflow)); }
  } put_back{slot, workflow};
  driver::Ops<A> ops(app);
  if (auto turn = driver::start_frame(workflow.state(), frame, ops)) workflow.work(*turn, app);
  driver::end_frame(workflow.state(), frame);
}

// The application's exit handler: the window is closing. Nothing without a workflow.
template <App A>
void on_exit(A& app) {
  if (auto& slot = A::WORKFLOW(app)) slot->on_exit();
}

}  // namespace zorl::workflow
