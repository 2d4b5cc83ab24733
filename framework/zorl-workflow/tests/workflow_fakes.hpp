// A window, a process and an application made up for the driver's tests: a port with a clock
// the test moves, frames that record what the driver adds, and an application with plain
// values for every fact.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/workflow/driver.hpp"
#include "zorl/workflow/port.hpp"

namespace zorl::workflow::fakes {

// What a fake `exit` throws in place of ending the process.
struct Exited {
  int status = 0;
};

// What the port and the test share.
struct World {
  // Seconds. It moves only when something writes to it: Rig::frame adds its `dt` before driving,
  // so the first default frame reads 1000.05.
  double now = 1000.0;
  std::vector<tree::Control> controls;
  std::string errors;
  int installs = 0;
  // Starts at 0.5 and can only grow through the port: raising it to 0.3 leaves 0.5, raising it to
  // 0.8 gives 0.8.
  double click_time = 0.5;
  // Held by its own shared pointer so a waker can outlive both the port and this World; atomic so
  // that it may be called from another thread.
  std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
};

class FakePort final : public port::Port {
 public:
  explicit FakePort(std::shared_ptr<World> world) : world_(std::move(world)) {}
  double now() const override { return world_->now; }
  void install_capture() override { ++world_->installs; }
  std::vector<tree::Control> controls() const override { return world_->controls; }
  void raise_click_time(double seconds) override { world_->click_time = std::max(world_->click_time, seconds); }
  std::function<void()> waker() const override {
    // Captures the counter's pointer, not `this`, so the returned function stays valid after the
    // port is destroyed.
    return [wakes = world_->wakes] { ++*wakes; };
  }
  void error(std::string_view text) override {
    // One line per message: "a" then "b" leaves "a\nb\n".
    world_->errors += text;
    world_->errors += '\n';
  }
  // Throwing satisfies [[noreturn]], since control never comes back to the caller. The exception
  // unwinds through the driver to Rig::exits, which turns it into a status.
  [[noreturn]] void exit(int status) override { throw Exited{status}; }

 private:
  std::shared_ptr<World> world_;
};

class FakeFrame final : public port::Frame {
 public:
  // What the person did this frame, and whether the driver took it away.
  std::vector<port::Event> person;
  // Tells input that was taken away from a frame in which the person did nothing; `person` is
  // empty in both cases.
  bool person_dropped = false;
  std::vector<port::Event> added;
  std::vector<std::filesystem::path> dropped_files;
  std::optional<port::Image> screenshot;
  port::Interaction seen;
  std::optional<std::uint64_t> focus;
  bool editing = false;
  int repaints = 0;
  // Holds the latest delay asked for, not the shortest; none means no delayed repaint was
  // requested.
  std::optional<double> repaint_delay;
  int screenshot_requests = 0;

  void drop_person_input() override {
    person.clear();
    person_dropped = true;
  }
  void add(port::Event event) override { added.push_back(std::move(event)); }
  void add_dropped_file(const std::filesystem::path& path) override { dropped_files.push_back(path); }
  // Hands the image out once. The exchange leaves none behind, where a plain move would leave the
  // optional engaged with a moved-from image.
  std::optional<port::Image> take_screenshot() override { return std::exchange(screenshot, std::nullopt); }
  port::Interaction interaction() const override { return seen; }
  std::optional<std::uint64_t> focused() const override { return focus; }
  bool editing_text() const override { return editing; }
  void repaint() override { ++repaints; }
  void repaint_after(double seconds) override { repaint_delay = seconds; }
  void request_screenshot() override { ++screenshot_requests; }
};

struct FakeApp {
  struct Step {
    friend bool operator==(const Step&, const Step&) = default;
  };
  // "expect fake WORD": passes when WORD is "yes".
  struct Check {
    std::string word;
    friend bool operator==(const Check&, const Check&) = default;
  };
  // `words` must hold at least one word. A first word other than "fake" gives an empty optional,
  // not an error. "fake yes" becomes Check{"yes"}; "fake" alone becomes an empty word, which
  // check() then fails.
  static CheckParse<Check> parse_check(std::span<const std::string> words) {
    if (words[0] != "fake") return std::optional<Check>();
    return std::optional<Check>(Check{words.size() > 1 ? words[1] : ""});
  }

  std::expected<core::json::Value, std::string> run_command(std::string_view id, const core::json::Value& params,
                                                            std::uint8_t kind) {
    // Recorded before the reply is returned, so a command that is answered with an error still
    // appears in `commands`. The params are kept as compact JSON text, which a test can compare as
    // a string.
    commands.push_back({std::string(id), core::json::write(params, core::json::Layout::Compact), kind});
    return command_reply;
  }
  std::optional<std::string> font() { return font_name; }
  std::optional<std::string> tool() { return tool_name; }
  std::expected<std::string, std::string> check(const Check& c) {
    if (c.word == "yes") return std::string("fine");
    return std::unexpected(std::string("not fine"));
  }
  std::optional<std::string> front() { return front_name; }
  std::vector<std::string> toasts() { return toast_texts; }
  std::optional<ScreenPos> screen_at(Point at) {
    if (!canvas_shows) return std::nullopt;
    // Two screen units per canvas unit, shifted by (100, 200): the point (10, 5) lands at (120,
    // 210).
    return ScreenPos{static_cast<float>(100.0 + at.x * 2.0), static_cast<float>(200.0 + at.y * 2.0)};
  }
  std::size_t object_count() { return objects; }
  std::size_t selected_count() { return selected; }
  bool unsaved() { return changed; }
  std::size_t open_documents() { return documents; }

  struct Command {
    std::string id;
    std::string params;
    std::uint8_t kind = 0;
  };
  std::vector<Command> commands;
  // Returned for every command until the test replaces it; an empty JSON object by default.
  std::expected<core::json::Value, std::string> command_reply = core::json::Value::object();
  std::optional<std::string> font_name;
  std::optional<std::string> tool_name = "Select";
  std::optional<std::string> front_name = "Untitled";
  std::vector<std::string> toast_texts;
  bool canvas_shows = true;
  std::size_t objects = 0;
  std::size_t selected = 0;
  bool changed = false;
  std::size_t documents = 1;

  // Empty until Rig fills it. Being the last data member, it is destroyed first, while the other
  // fields still exist.
  std::optional<Workflow<FakeApp>> slot;
  static std::optional<Workflow<FakeApp>>& WORKFLOW(FakeApp& app) { return app.slot; }
};
// Reports a mismatch with the concept here instead of deep inside the driver's templates.
static_assert(App<FakeApp>);

inline tree::Control control(std::uint64_t id, std::string name, tree::Role role,
                             std::optional<std::array<float, 4>> bounds) {
  tree::Control c;
  c.id = id;
  c.name = std::move(name);
  c.role = role;
  c.bounds = bounds;
  // Only buttons come out clickable; a test that needs another clickable role sets the field
  // afterwards.
  c.clickable = role == tree::Role::Button;
  return c;
}

// A folder of the test's own under the temporary folder, apart from other processes'.
inline std::filesystem::path temp_dir(const std::string& name) {
  auto dir = std::filesystem::path(testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
  // An existing folder is accepted and not emptied, so a second call with the same name in one
  // process sees the files of the first.
  std::filesystem::create_directories(dir);
  return dir;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A script run on the fake window: each `frame` call is one frame, the clock moved first.
class Rig {
 public:
  explicit Rig(std::string_view script, bool own_log = true) {
    static int serial = 0;
    // The serial number keeps several rigs in one process apart. A folder left by an earlier
    // process with the same id is cleared first.
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("zorl_workflow_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    script_path = dir_ / "run.workflow";
    // The temporary stream is closed at the end of this statement, so the script is fully on disk
    // before `start` is given its path.
    std::ofstream(script_path, std::ios::binary) << script;
    // Without a log of its own, `start` gets no log path and report() reads the script's path plus
    // ".log", here run.workflow.log.
    if (own_log) log_path = dir_ / "report.txt";
    else log_path = std::filesystem::path(script_path.string() + ".log");
    app.slot.emplace(start<FakeApp>(script_path,
                                    own_log ? std::optional<std::filesystem::path>(log_path) : std::nullopt,
                                    "Tavelo", std::make_unique<FakePort>(world)));
  }
  ~Rig() {
    // Ends the workflow before its folder goes; left to member destruction, it would outlive the
    // files.
    app.slot.reset();
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor, which
    // would end the test program.
    std::filesystem::remove_all(dir_, ignored);
  }

  // One frame after `dt` seconds; `set_up` fills what the window shows before the driver runs.
  FakeFrame& frame(double dt = 0.05, const std::function<void(FakeFrame&)>& set_up = {}) {
    world->now += dt;
    frames.emplace_back();
    auto& f = frames.back();
    if (set_up) set_up(f);
    // May throw Exited. The frame is already in `frames`, so what the driver did in its last frame
    // can still be inspected.
    drive_in(app, f);
    return f;
  }
  // The frame's exit status, or none when the process goes on.
  std::optional<int> exits(double dt = 0.05, const std::function<void(FakeFrame&)>& set_up = {}) {
    try {
      frame(dt, set_up);
    } catch (const Exited& e) {
      return e.status;
    }
    return std::nullopt;
  }
  // Frames until the process ends; -1 when it didn't within `limit` frames.
  int run(double dt = 0.05, int limit = 2000, const std::function<void(FakeFrame&)>& set_up = {}) {
    // With the defaults this covers 2000 × 0.05 = 100 seconds of the fake clock, without any real
    // waiting.
    for (int i = 0; i < limit; ++i) {
      if (auto status = exits(dt, set_up)) return *status;
    }
    return -1;
  }
  // Valid only while the app's slot holds a workflow.
  const driver::State& state() const { return app.slot->state(); }
  std::string report() const { return read_file(log_path); }
  std::filesystem::path dir() const { return dir_; }

  std::shared_ptr<World> world = std::make_shared<World>();
  FakeApp app;
  std::filesystem::path script_path;
  std::filesystem::path log_path;
  // A deque, because adding at its end leaves references to earlier elements valid: a test can
  // keep what frame() returned while it runs more frames.
  std::deque<FakeFrame> frames;

 private:
  std::filesystem::path dir_;
};

}  // namespace zorl::workflow::fakes
