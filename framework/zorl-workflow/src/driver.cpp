/*
 * Runs a script step by step from within the app's frames. `begin` builds the State that holds all
 * progress; `start_frame` then settles pictures and endings, counts down the idle frames between
 * steps, and hands out a Turn when the current step may act. The `work` overload for that step
 * queues events or looks at the controls, and calls `pass`, `fail`, or neither, which leaves the
 * step current for the next frame. `end_frame` asks for the repaint that keeps this going, and
 * `on_exit` settles a run whose app quits. An ending may be held back up to 5 s for a picture
 * still on its way.
 */
#include "zorl/workflow/driver.hpp"

#include <pthread.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <png.h>

#include "zorl/core/utf8.hpp"
#include "zorl/mac/hooks.hpp"
#include "zorl/workflow/flags.hpp"
#include "zorl/workflow/inject.hpp"
#include "zorl/workflow/text.hpp"

namespace zorl::workflow::port {

// `_Exit` skips destructors and exit handlers and need not flush open streams, so output still
// buffered would be lost without these four flushes.
void end_process(int status) noexcept {
  std::fflush(stdout);
  std::fflush(stderr);
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(status);
}

}  // namespace zorl::workflow::port

namespace zorl::workflow::driver {

namespace {
namespace driver_cpp {


// The most controls a failure report lists.
constexpr std::size_t listed_controls = 160;
// How long an ending waits for a picture it asked for.
constexpr double picture_wait = 5.0;

double seconds_of(const script::Duration& d) {
  return static_cast<double>(d.seconds) + static_cast<double>(d.nanos) / 1e9;
}

// Rounds down: 20.7 gives "20". The clamp to 0 comes before the cast because converting a negative
// double to an unsigned integer is undefined.
std::string whole_seconds(double seconds) {
  return fmt::format("{}", static_cast<std::uint64_t>(std::floor(std::fmax(seconds, 0.0))));
}

// After the last step `current` equals the number of lines, so the bounds test must come before
// the lookup.
bool hold_step(const State& state) {
  return state.current < state.lines.size() && state.lines[state.current].hold;
}

// A "wait"/"wait-gone" sees the name when the lookup finds it or a control is named so.
bool present(const Turn& turn, const std::string& name) {
  // `find` also accepts a name that merely begins so, but it skips disabled and tiny controls. The
  // loop below adds those when the name matches exactly, so a greyed-out button still counts as
  // present.
  if (tree::find(turn.controls, name)) return true;
  const std::string want = tree::plain(name);
  for (const auto& c : turn.controls) {
    if (c.name == want) return true;
  }
  return false;
}

std::string quoted_paths(const std::vector<std::filesystem::path>& paths) {
  std::string out = "[";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) out += ", ";
    out += text::quoted(paths[i].string());
  }
  return out + "]";
}

bool file_exists(const std::filesystem::path& path) {
  // With the error code, a path that can't be examined counts as missing instead of throwing.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// One image serves all the requests waiting at that moment. Clearing the list is what tells
// `start_frame` that an ending has nothing left to wait for.
void write_pictures(State& state, const port::Image& image) {
  for (const auto& path : state.pictures) save_png(image, path);
  state.pictures.clear();
}

// Ends with status 0 once no picture is on its way.
void pass_out(State& state) {
  if (state.pictures.empty()) state.port->exit(0);
  // Starts the clock `start_frame` reads: a later frame exits when the picture has come or the
  // wait is over. A second call keeps the first time.
  if (!state.passed_at) state.passed_at = state.port->now();
}

}  // namespace driver_cpp
}  // namespace

using namespace driver_cpp;

HoldFlag& HoldFlag::operator=(HoldFlag&& other) noexcept {
  // Stops the thread this object owned before taking the other's flag; otherwise that thread would
  // go on with nobody left to stop it. Self-assignment must not reach `stop`, which would end the
  // running thread.
  if (this != &other) {
    stop();
    flag_ = std::move(other.flag_);
  }
  return *this;
}

void HoldFlag::start(std::function<void()> wake) {
  // Starting twice keeps the first thread, and an empty function starts none.
  if (flag_ || !wake) return;
  // The flag is shared because the thread is detached and can outlive this object. `stop` doesn't
  // wait for it: the thread notices within about 250 ms, so `wake` has to be callable from another
  // thread and must not rely on this object.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([flag, wake = std::move(wake)] {
    // Linux keeps 15 bytes of a thread's name.
    pthread_setname_np(pthread_self(), "zw-hold");
    while (!flag->load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      // Tested again after the sleep, so a stop during those 250 ms brings no further wake.
      if (flag->load()) break;
      wake();
    }
  });
  thread.detach();
  flag_ = std::move(flag);
}

void HoldFlag::stop() {
  if (flag_) flag_->exchange(true);
  flag_.reset();
}

void Turn::pass(std::string_view note) { driver::pass(state, note); }
void Turn::fail(std::string_view message) { driver::fail(state, frame, controls, message); }

// Sets the limit after which `start_frame` fails a step that is still going. It lies beyond the
// step's own time, so the step's own ending or message comes first: a hold of 30 s gets 40 s, a
// wait within 15 s gets 25 s, and a wait within 10 s or less keeps the usual 20 s.
LineInfo line_info(std::string text, std::uint64_t number, const script::step::Hold* hold,
                   const script::step::Wait* wait) {
  LineInfo info{std::move(text), number, false, 20.0};
  if (hold) {
    info.hold = true;
    info.limit = seconds_of(hold->duration) + 10.0;
  } else if (wait && wait->within && seconds_of(*wait->within) > 10.0) {
    info.limit = seconds_of(*wait->within) + 10.0;
  }
  return info;
}

std::expected<std::string, std::string> read_text(const std::filesystem::path& path) {
  const auto system_text = [] { return std::error_code(errno, std::generic_category()).message(); };
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::unexpected(system_text());
  std::string text;
  std::array<char, 1 << 16> chunk{};
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) text.append(chunk.data(), got);
  // A folder opens but can't be read: that is an error, not an empty script.
  const bool failed = std::ferror(file) != 0;
  // The error text is taken before `fclose`, which may overwrite `errno`.
  const std::string why = failed ? system_text() : std::string();
  std::fclose(file);
  if (failed) return std::unexpected(why);
  if (!core::utf8::valid(text)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return text;
}

State begin(std::filesystem::path script_path, std::filesystem::path log_path, std::string app_name,
            std::vector<LineInfo> lines, std::unique_ptr<port::Port> port) {
  port->install_capture();
  port->raise_click_time(10.0);
  start_running();
  State state;
  // The clock is read through the parameter, so this must come before the port is moved into the
  // state. The first step's time starts with the run's.
  state.run_started = port->now();
  state.step_started = state.run_started;
  state.port = std::move(port);
  state.script_path = std::move(script_path);
  state.log_path = std::move(log_path);
  state.lines = std::move(lines);
  state.app_name = std::move(app_name);
  return state;
}

// A ticked box named Grid ends in `"Grid" (on)`. A mixed toggle also shows as on, since Control
// counts any state but off as true.
std::string control_entry(const tree::Control& control) {
  std::string toggle;
  if (control.toggled) toggle = *control.toggled ? " (on)" : " (off)";
  return fmt::format("{} {}{}", tree::role_name(control.role), text::quoted(control.name), toggle);
}

std::string report_text(const State& state, std::string_view verdict, double seconds) {
  std::string out = fmt::format("{} workflow {}\n{} after {} s\n\n", state.app_name, state.script_path.string(),
                                verdict, text::fixed(seconds, 1));
  for (std::size_t i = 0; i < state.report.size(); ++i) {
    if (i > 0) out += '\n';
    out += state.report[i];
  }
  out += '\n';
  return out;
}

void write_report(const State& state, std::string_view verdict) {
  const std::string body = report_text(state, verdict, state.port->now() - state.run_started);
  // Truncates, so the log holds the latest verdict alone and not a mixture of two reports.
  std::ofstream out(state.log_path, std::ios::binary | std::ios::trunc);
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  out.flush();  // the process may end at once after this
}

void save_png(const port::Image& image, const std::filesystem::path& path) {
  if (image.width == 0 || image.height == 0) return;
  if (image.width > std::numeric_limits<png_uint_32>::max() || image.height > std::numeric_limits<png_uint_32>::max())
    return;
  // Written as divisions because width * height * 4 could overflow; zero sizes are already ruled
  // out, so nothing divides by zero. The next test then makes sure the pixels are all there: a 2
  // by 2 image needs 16 bytes.
  if (image.width > std::numeric_limits<std::size_t>::max() / 4 / image.height) return;
  if (image.rgba.size() < image.width * image.height * 4) return;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  const std::string name = path.string();
  // A row stride of 0 tells libpng that the rows are packed without gaps, which fits the size
  // tested above.
  png_image_write_to_file(&png, name.c_str(), 0, image.rgba.data(), 0, nullptr);
  png_image_free(&png);
}

void pass(State& state, std::string_view note) {
  if (state.current >= state.lines.size()) return;
  const auto& line = state.lines[state.current];
  state.retries = 0;
  std::string noted = note.empty() ? std::string() : fmt::format("  ({})", note);
  state.report.push_back(fmt::format("ok    {}  {}{}  [{} s]", text::rjust(std::to_string(line.number), 3),
                                     line.text, noted, text::fixed(state.port->now() - state.step_started, 2)));
  state.current += 1;
  state.phase = idle_phase;
  // Two idle frames follow a step: `start_frame` takes the counter from 2 to 1, then from 1 to 0
  // while leaving the idle phase, and the third frame gives the next step its turn. Their time
  // already counts towards that step, as its clock starts here.
  state.counter = 2;
  state.steady = 0;
  state.step_started = state.port->now();
}

void fail(State& state, port::Frame& frame, const std::vector<tree::Control>& controls, std::string_view message) {
  // The first failure stands; a later one would otherwise replace its report and restart the wait
  // for the picture.
  if (state.done) return;
  // Past the last line (a dialog in the idle frames after it) the failure is the end's.
  const LineInfo end{"end", 0, false, 0.0};
  const auto& line = state.current < state.lines.size() ? state.lines[state.current] : end;
  state.report.push_back(
      fmt::format("FAIL  {}  {}\n      {}", text::rjust(std::to_string(line.number), 3), line.text, message));
  std::string listed;
  std::size_t count = 0;
  for (const auto& control : controls) {
    if (control.name.empty()) continue;
    // The cap counts named controls, as unnamed ones were skipped above and use up none of the 160
    // places.
    if (count == listed_controls) break;
    if (count > 0) listed += "\n  ";
    listed += control_entry(control);
    ++count;
  }
  state.report.push_back("\nControls on screen:\n  " + listed);
  write_report(state, fmt::format("FAILED at line {}", line.number));
  state.done = true;
  state.failed_at = state.port->now();
  state.outcome = false;
  // The process isn't ended here. The picture comes in a later frame, where `start_frame` saves it
  // and exits with status 1, or exits without it after 5 s. The report is already on disk by then.
  frame.request_screenshot();
  state.pictures.push_back(state.log_path.string() + ".fail.png");
}

// The order of the tests matters. An app that quits while a failure waits for its picture must
// still end with status 1, and a run already settled keeps its outcome. An expected exit then
// passes wherever the script stands, even with lines left to run.
void on_exit(State& state) {
  if (state.failed_at) state.port->exit(1);
  if (state.done) return;
  state.done = true;
  if (state.expect_exit) {
    state.report.push_back("ok         the app quit, as expected");
    write_report(state, "PASSED");
    state.outcome = true;
    return;
  }
  std::uint64_t number = 0;
  std::string text = "end";
  if (state.current < state.lines.size()) {
    number = state.lines[state.current].number;
    text = state.lines[state.current].text;
  }
  state.report.push_back(fmt::format("FAIL  {}  {}\n      the app quit before the script expected it to",
                                     text::rjust(std::to_string(number), 3), text));
  write_report(state, fmt::format("FAILED at line {}", number));
  state.outcome = false;
  state.port->exit(1);
}

std::optional<Turn> start_frame(State& state, port::Frame& frame, AppOps& app) {
  auto& port = *state.port;
  // A person's own input reaches the app just while an unfinished script is at a hold step, so
  // stray clicks can't disturb the other steps.
  if (state.done || !hold_step(state)) frame.drop_person_input();
  // A picture asked for is written as it comes, and an ending that waited for it goes on.
  if (auto image = frame.take_screenshot()) {
    if (!state.pictures.empty()) {
      write_pictures(state, *image);
      if (state.failed_at) port.exit(1);
    }
  }
  const double now = port.now();
  // These two exits must come before the return on `done`, because a run that waits for its
  // picture is already marked done.
  if (state.failed_at && now - *state.failed_at > picture_wait) port.exit(1);
  if (state.passed_at && (state.pictures.empty() || now - *state.passed_at > picture_wait)) port.exit(0);
  if (state.done) return std::nullopt;
  // Looked at before the idle countdown, so a dialog is caught even between steps. When the step
  // that opened it has already passed, the failure is reported against the line after it.
  if (take_unanswered()) {
    fail(state, frame, port.controls(), "a file dialog opened with no `answer` queued for it");
    return std::nullopt;
  }
  if (state.phase == idle_phase) {
    const auto was = state.counter;
    state.counter = static_cast<std::uint8_t>(was > 0 ? was - 1 : 0);
    if (was < 2) state.phase = 0;
    return std::nullopt;
  }
  if (state.current >= state.lines.size()) {
    // The empty entry leaves a blank line at the end of a passing report.
    state.report.emplace_back();
    write_report(state, "PASSED");
    state.done = true;
    state.outcome = true;
    pass_out(state);
    return std::nullopt;
  }
  const double elapsed = now - state.step_started;
  if (elapsed > state.lines[state.current].limit) {
    fail(state, frame, port.controls(), fmt::format("the step was still going after {} s", whole_seconds(elapsed)));
    return std::nullopt;
  }
  return Turn{state, frame, port.controls(), app};
}

// A hold repaints every quarter of a second, with the waker thread to call for frames as well.
// Other steps ask for the next frame at once, since a step that neither passed nor failed moves on
// only when another frame comes.
void end_frame(State& state, port::Frame& frame) {
  if (!state.done && hold_step(state)) {
    frame.repaint_after(0.25);
    if (!state.hold_waker.running()) state.hold_waker.start(state.port->waker());
    return;
  }
  state.hold_waker.stop();
  // An ending that waits for its picture, or for its 5 s, needs frames to come.
  if (!state.done || state.failed_at || state.passed_at) frame.repaint();
}

// The click goes to the widget's id and not to a point on screen. While no usable control matches,
// the step stays current and looks again each frame, up to 10 s.
void work(Turn& turn, const script::step::Press& step) {
  if (auto control = tree::find(turn.controls, step.name)) {
    turn.add(port::event::Access{port::Action::Click, control->id});
    turn.pass("");
  } else if (turn.elapsed() > 10.0) {
    turn.fail(fmt::format("no control named {} to press", text::quoted(step.name)));
  }
}

void work(Turn& turn, const script::step::Focus& step) {
  if (auto control = tree::find(turn.controls, step.name)) {
    turn.add(port::event::Access{port::Action::Focus, control->id});
    turn.pass("");
  } else if (turn.elapsed() > 10.0) {
    turn.fail(fmt::format("no control named {} to focus", text::quoted(step.name)));
  }
}

void work(Turn& turn, const script::step::Type& step) {
  turn.add(port::event::Text{step.text});
  turn.pass("");
}

void work(Turn& turn, const script::step::Release&) {
  auto& s = turn.state;
  if (!s.held_pointer) {
    turn.fail("nothing is held down to release");
    return;
  }
  const ScreenPos at = *s.held_pointer;
  s.held_pointer.reset();
  // The button goes up at the place it was held and with the modifiers still down; they are let go
  // afterwards, so the app sees the end of a modified drag and not of a plain one.
  turn.add(port::event::PointerButton{at, port::Button::Primary, false, s.held_modifiers});
  inject::let_go_of_modifiers(turn);
  turn.pass("");
}

void work(Turn& turn, const script::step::Drop& step) {
  // All the paths are checked before any is added, so a missing file fails the step without a
  // partial drop.
  for (const auto& path : step.paths) {
    if (!file_exists(path)) {
      turn.fail(fmt::format("{} doesn't exist", path.string()));
      return;
    }
  }
  for (const auto& path : step.paths) turn.frame.add_dropped_file(path);
  turn.pass("");
}

void work(Turn& turn, const script::step::OpenInFinder& step) {
  // An empty list fails the step just as a missing file does.
  bool all = !step.paths.empty();
  for (const auto& path : step.paths) all = all && file_exists(path);
  if (!all) {
    turn.fail(fmt::format("open-in-finder needs files that exist: {}", quoted_paths(step.paths)));
    return;
  }
  if (auto sent = mac::send_open_documents(); !sent) {
    turn.fail(fmt::format("the Apple Event wasn't sent: {}", sent.error().message));
    return;
  }
  turn.pass("");
}

// Has to run before the step that opens the dialog: `start_frame` fails the run when a dialog
// opens with nothing queued for it.
void work(Turn& turn, const script::step::Answer& step) {
  if (step.own_panel) {
    queue_own_panel();
  } else {
    queue_answer(step.path);
  }
  turn.pass("");
}

void work(Turn& turn, const script::step::Menu& step) {
  if (auto picked = mac::pick_menu_item(step.name); !picked) {
    // A failed pick is tried again on the following frames and its error is reported after 3 s,
    // which gives an item time to become available.
    if (turn.elapsed() > 3.0) turn.fail(picked.error().message);
    return;
  }
  turn.pass("");
}

void work(Turn& turn, const script::step::CloseWindow&) {
  // Unlike the menu step, this one isn't retried: the first error fails the run.
  if (auto pressed = mac::close_button(); !pressed) {
    turn.fail(pressed.error().message);
    return;
  }
  turn.pass("");
}

// Ends the run with status 0 even if lines remain after this one.
void work(Turn& turn, const script::step::Terminate&) {
  turn.pass("");
  // The report is left as it was; only a picture on its way is waited for.
  turn.state.done = true;
  turn.state.outcome = true;
  pass_out(turn.state);
}

void work(Turn& turn, const script::step::Wait& step) {
  if (present(turn, step.name)) {
    turn.pass("");
    return;
  }
  // A longer time given by the script works because `line_info` raised the step's limit to match.
  const double within = step.within ? seconds_of(*step.within) : 10.0;
  if (turn.elapsed() > within) turn.fail(fmt::format("{} never appeared", text::quoted(step.name)));
}

void work(Turn& turn, const script::step::Hold& step) {
  if (turn.elapsed() >= seconds_of(step.duration)) turn.pass("");
}

void work(Turn& turn, const script::step::WaitGone& step) {
  // Uses the same test as the wait step, so a control that is merely disabled still counts as
  // there.
  if (!present(turn, step.name)) {
    turn.pass("");
  } else if (turn.elapsed() > 10.0) {
    turn.fail(fmt::format("{} was still there after {} s", text::quoted(step.name), 10));
  }
}

void work(Turn& turn, const script::step::ExpectExit&) {
  // Stays set for the rest of the run, so a quit during any later step passes too.
  turn.state.expect_exit = true;
  turn.pass("");
}

void work(Turn& turn, const script::step::Screenshot& step) {
  turn.frame.request_screenshot();
  turn.state.pictures.push_back(step.path);
  turn.pass("");
  // Set after `pass`, which would put it back to 2. No step acts during the next four frames,
  // which leaves the picture time to be taken before the screen changes.
  turn.state.counter = 4;
}

void work(Turn& turn, const script::step::Run& step) {
  auto reply = turn.app.run_command(step.id, *step.params);
  if (!reply) {
    turn.fail(fmt::format("{}: {}", step.id, reply.error()));
    return;
  }
  std::string note = core::json::write(*reply, core::json::Layout::Compact);
  // A command that replies with an empty object gets no note in the report.
  if (note == "{}") note.clear();
  turn.pass(note);
}

// Gives the app time to catch up: a check that fails now is tried again on later frames, and the
// latest message is reported once 3 s have gone by. A check that already holds passes on its first
// turn.
void expect(Turn& turn, const checks::Outcome& outcome) {
  if (outcome) {
    turn.pass(*outcome);
  } else if (turn.elapsed() > 3.0) {
    turn.fail(outcome.error());
  }
}

}  // namespace zorl::workflow::driver
