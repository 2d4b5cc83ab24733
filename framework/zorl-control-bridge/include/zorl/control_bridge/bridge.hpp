// The window's side of agent control: it starts and stops the control server as the Agents
// preference and the environment ask, serves the queued requests once per frame on the
// window's thread, holds the device commands that wait for a person's Allow, answers
// screenshots and posts the document and job events. It knows no GUI toolkit: what it needs
// of the window comes in through `Port`, which the shell fills and tests fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zorl/commands/registry.hpp"
#include "zorl/control/activity.hpp"
#include "zorl/control/auth.hpp"
#include "zorl/control/methods.hpp"
#include "zorl/control/protocol.hpp"
#include "zorl/control/server.hpp"
#include "zorl/product/product.hpp"

namespace zorl::control_bridge {

namespace commands = zorl::commands;
namespace protocol = zorl::control::protocol;
namespace server = zorl::control::server;
namespace activity = zorl::control::activity;
namespace auth = zorl::control::auth;
using protocol::Json;
using protocol::Value;

// A captured frame: top-down rows of RGBA pixels, alpha 255.
struct Image {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// The ask as the prompt shows it, borrowed from the bridge for one frame.
struct Prompt {
  std::string_view command;  // the command's id
  std::string_view label;    // its label now, without a trailing "…"
  std::string_view help;     // its help sentence
  std::string_view agent;    // "An agent (connection N)"
  std::string_view app;      // the product's display name
  const Value& params;       // what will run
  std::uint64_t ask = 0;     // the ask's serial
  double shown_at = 0;       // the input clock when this ask was first shown
};

// None yet / refused / allowed once with the grant.
using PromptAnswer = std::optional<std::optional<commands::registry::Grant>>;

// One line of recent agent activity; tone 0 plain, 1 attention, 2 error.
struct ActivityLine {
  std::string when, what, outcome;
  std::uint8_t tone = 0;
  friend bool operator==(const ActivityLine&, const ActivityLine&) = default;
};

// What the Agents preference page shows; an absent text does not apply.
struct Facts {
  std::vector<ActivityLine> activity;  // newest first, at most 20
  std::optional<std::string> listening, error, token_file, mcp_server, waiting, note;
  std::uint64_t connections = 0;
  friend bool operator==(const Facts&, const Facts&) = default;
};

// What the bridge needs of the window; the shell fills it from the toolkit, tests with a fake.
class Port {
 public:
  virtual ~Port() = default;
  // A repaint of the current viewport; callable from any thread, also after the window has gone.
  virtual std::function<void()> waker() = 0;
  // What the server calls when a request comes: a wake-up for `Bridge::errands` between
  // frames where the window has one, else a repaint.
  virtual std::function<void()> errand_waker() { return waker(); }
  virtual void request_repaint_after(double seconds) = 0;
  // The input clock, seconds.
  virtual double now() const = 0;
  // The pixels of the next rendered frame, handed over on the window's thread.
  virtual void request_screenshot(std::function<void(Image)> done) = 0;
  virtual void install_capture() = 0;
  // The last frame's tree as control records; none while there is no tree.
  virtual std::optional<std::vector<Json>> controls() = 0;
  // Draws the prompt for this frame.
  virtual PromptAnswer confirm(const Prompt& prompt) = 0;
};

// "now", "N s ago", "N min ago", "N h ago".
std::string ago(std::uint64_t seconds);

// {"height", "png": the PNG in Base64, "width"}, or why the image couldn't be encoded.
std::expected<Json, std::string> png(const Image& image);

// "<executable> mcp", the path quoted for a shell when it holds a blank or a character a
// shell reads specially, so that the line can be pasted into an agent's settings as it is.
std::string mcp_line(const std::filesystem::path& executable);

// The longest an ask waits for the person, counted from when it was queued.
inline constexpr std::uint64_t ask_limit_seconds = 120;
inline constexpr std::size_t max_asks = 4;
inline constexpr std::size_t requests_per_frame = 64;

namespace detail {

// One device command waiting for the person.
struct Ask {
  std::optional<double> shown;  // the input clock of its first showing
  server::Request request;
  std::string id;
  std::string label;
  std::string help;
  double asked = 0;  // the input clock when it was queued
  Json params;
  std::uint64_t serial = 0;
};

// How an allowed command ran.
using Ran = std::expected<Json, commands::registry::Error>;
using RunGranted = std::function<Ran(commands::registry::Grant&&)>;

// Everything of the bridge that doesn't depend on the application type.
class Core {
 public:
  Core(const zorl::product::Product& product, server::Config config);
  ~Core();
  Core(Core&&) = default;  // nothing the server's threads hold points into the core
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  void set_enabled(bool on);
  void wait_because(std::optional<std::string_view> reason);
  void sync(Port& port);
  void stop(std::string_view why);
  Facts facts() const;

  bool listening() const { return listener_ != nullptr; }
  std::optional<std::string_view> waiting() const;
  activity::Activity& log() { return *activity_; }
  const zorl::product::Product& product() const { return product_; }
  const server::Listener* listener() const { return listener_.get(); }

  // The frame's steps, in the order `Bridge::frame` calls them.
  void answer_describes(Port& port);
  // The next queued request still wanted, those kept for a frame first; one whose agent
  // stopped waiting is noted and dropped here, so a command it asked for never runs after
  // it was told it timed out. Between frames only the server's queue is looked at.
  std::optional<server::Request> next(bool kept_too = true);
  // A request that needs a frame, taken between frames: the next frame serves it first.
  void keep(server::Request request) { kept_.push_back(std::move(request)); }
  bool keeping() const { return !kept_.empty(); }
  void screenshot(Port& port, server::Request request);
  void describe(Port& port, server::Request request);
  // A device command that passed its checks: it waits for the person, or is refused as busy.
  void ask(Port& port, server::Request request, std::string id, std::string label, std::string help, Json params);
  void look_after_asks(Port& port, const RunGranted& run);
  void post_events(std::uint64_t revision, const std::vector<protocol::Job>& jobs);

  std::size_t asks() const { return asks_.size(); }

 private:
  void note(std::uint64_t conn, std::string text, activity::Outcome outcome);

  const zorl::product::Product& product_;
  server::Config config_;
  std::optional<auth::Files> files_;
  std::shared_ptr<activity::Activity> activity_;
  std::unique_ptr<server::Listener> listener_;
  bool enabled_ = false;
  bool forced_ = false;
  std::optional<std::string> problem_;
  std::optional<std::string> mcp_;
  std::optional<std::string> waiting_;
  protocol::Describes describes_;
  std::deque<Ask> asks_;
  std::deque<server::Request> kept_;
  std::uint64_t ask_serial_ = 0;
  std::optional<std::uint64_t> revision_;
  std::vector<protocol::Job> jobs_;
};

// The run path's way to the person, with the label and help the prompt shows.
class Asking final : public protocol::Confirmation {
 public:
  Asking(Core& core, Port& port, std::string label, std::string help)
      : core_(core), port_(port), label_(std::move(label)), help_(std::move(help)) {}
  void ask(server::Request request, std::string id, Json params) override {
    core_.ask(port_, std::move(request), std::move(id), std::move(label_), std::move(help_), std::move(params));
  }

 private:
  Core& core_;
  Port& port_;
  std::string label_;
  std::string help_;
};

// Every trailing "…" removed.
std::string bare_label(std::string label);

}  // namespace detail

template <class App>
class Bridge {
 public:
  Bridge(const zorl::product::Product& product, server::Config config) : core_(product, std::move(config)) {}
  ~Bridge() { stop("the app is closing"); }
  // A moved-from bridge holds nothing: dropping it answers and stops nothing.
  Bridge(Bridge&&) = default;
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The Agents preference, given every frame.
  void set_enabled(bool on) { core_.set_enabled(on); }
  // Why agents' commands must wait now; absent, empty or blank clears it.
  void wait_because(std::optional<std::string_view> reason) { core_.wait_because(reason); }

  // Once per frame on the window's thread.
  void frame(Port& port, App& app, const commands::registry::Registry<App>& registry)
    requires protocol::Inspect<App>
  {
    core_.sync(port);
    if (!core_.listening()) return;
    core_.answer_describes(port);
    for (std::size_t served = 0; served < requests_per_frame && core_.listening(); ++served) {
      auto request = core_.next();
      if (!request) break;
      serve(port, app, registry, std::move(*request));
    }
    core_.look_after_asks(
        port, [&](commands::registry::Grant&& grant) { return registry.run_granted(app, std::move(grant)); });
    core_.post_events(app.revision(), app.jobs());
  }

  // Between frames, on the window's thread, when the server woke the window: answers the
  // queued requests that only read (the state's views, the command list, the
  // capabilities, unknown methods) at once, so that a read draws no frame, and keeps the
  // others for the next frame. True when one was kept: a frame must follow.
  bool errands(Port& port, App& app, const commands::registry::Registry<App>& registry)
    requires protocol::Inspect<App>
  {
    if (!core_.listening()) return false;
    for (std::size_t served = 0; served < requests_per_frame && core_.listening(); ++served) {
      auto request = core_.next(false);
      if (!request) break;
      switch (protocol::method_of(request->method())) {
        case protocol::Method::Capabilities:
        case protocol::Method::List:
        case protocol::Method::State:
        case protocol::Method::Unknown: serve(port, app, registry, std::move(*request)); break;
        case protocol::Method::Run:
        case protocol::Method::Describe:
        case protocol::Method::Screenshot: core_.keep(std::move(*request)); break;
      }
    }
    return core_.keeping();
  }

  // Starts or stops the server to match the preference and the environment.
  void sync(Port& port) { core_.sync(port); }
  void stop(std::string_view why) { core_.stop(why); }
  Facts facts() const { return core_.facts(); }

  // For tests and the window's own checks.
  bool listening() const { return core_.listening(); }
  std::optional<std::uint16_t> port() const {
    if (const auto* l = core_.listener()) return l->port();
    return std::nullopt;
  }
  std::optional<std::string> token() const {
    if (const auto* l = core_.listener()) return l->token();
    return std::nullopt;
  }
  std::size_t asks() const { return core_.asks(); }

 private:
  void serve(Port& port, App& app, const commands::registry::Registry<App>& registry, server::Request request) {
    switch (protocol::method_of(request.method())) {
      case protocol::Method::Screenshot: return core_.screenshot(port, std::move(request));
      case protocol::Method::Describe: return core_.describe(port, std::move(request));
      case protocol::Method::Run: {
        // A device command that passes its checks goes to the person, who reads its label
        // and help.
        std::string label, help;
        if (auto run = protocol::run_params(request.params())) {
          if (const auto* spec = registry.get(run->id);
              spec != nullptr && spec->effect == commands::registry::Effect::Device) {
            label = spec->label_for(app);
            help = std::string(spec->help);
          }
        }
        detail::Asking asking(core_, port, detail::bare_label(std::move(label)), std::move(help));
        return protocol::serve_run(registry, app, std::move(request), core_.waiting(), core_.log(), asking);
      }
      case protocol::Method::List: return protocol::serve_list(registry, app, std::move(request), core_.waiting());
      case protocol::Method::Capabilities:
        return protocol::serve_capabilities(core_.product(), app, std::move(request));
      case protocol::Method::State: return protocol::serve_state(app, std::move(request));
      case protocol::Method::Unknown: return protocol::serve_unknown(std::move(request), core_.log());
    }
  }

  detail::Core core_;
};

}  // namespace zorl::control_bridge
