// A stand-in for the window bridge of agent control while its library is not in this
// build: the same records and port, and a bridge that never listens, so the frame's
// agents step, the shell's port and the Agents page are wired and tested already.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/commands/registry.hpp"
#include "zorl/control/server.hpp"
#include "zorl/core/json.hpp"
#include "zorl/product/product.hpp"

namespace tavelo::app {
namespace stand_in {

using Json = zorl::commands::registry::Json;

struct Image {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

struct Prompt {
  std::string_view command;
  std::string_view label;
  std::string_view help;
  std::string_view agent;
  std::string_view app;
  const zorl::core::json::Value& params;
  std::uint64_t ask = 0;
  double shown_at = 0;
};

using PromptAnswer = std::optional<std::optional<zorl::commands::registry::Grant>>;

struct ActivityLine {
  std::string when, what, outcome;
  std::uint8_t tone = 0;
};

struct Facts {
  std::vector<ActivityLine> activity;
  std::optional<std::string> listening, error, token_file, mcp_server, waiting, note;
  std::uint64_t connections = 0;
};

class Port {
 public:
  virtual ~Port() = default;
  virtual std::function<void()> waker() = 0;
  virtual void request_repaint_after(double seconds) = 0;
  virtual double now() const = 0;
  virtual void request_screenshot(std::function<void(Image)> done) = 0;
  virtual void install_capture() = 0;
  virtual std::optional<std::vector<Json>> controls() = 0;
  virtual PromptAnswer confirm(const Prompt& prompt) = 0;
};

template <class App>
class Bridge {
 public:
  Bridge(const zorl::product::Product& product, zorl::control::server::Config config)
      : product_(product), config_(config) {}
  void set_enabled(bool on) { enabled_ = on; }
  void wait_because(std::optional<std::string_view> reason) {
    if (reason) {
      waiting_ = std::string(*reason);
    } else {
      waiting_.reset();
    }
  }
  void frame(Port& /*port*/, App& /*app*/, const zorl::commands::registry::Registry<App>& /*registry*/) {}
  void sync(Port& /*port*/) {}
  void stop(std::string_view /*why*/) {}
  Facts facts() const { return {}; }

 private:
  zorl::product::Product product_;
  zorl::control::server::Config config_;
  bool enabled_ = false;
  std::optional<std::string> waiting_;
};

}  // namespace stand_in
}  // namespace tavelo::app
