// The loopback control server: it accepts agents' connections, checks each one's token,
// answers "control.hello" and "events.subscribe" itself and queues every other request for
// the window, which takes them with `next` and answers on each request's own reply channel.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zorl/control/activity.hpp"
#include "zorl/control/auth.hpp"
#include "zorl/control/channel.hpp"
#include "zorl/control/io.hpp"
#include "zorl/control/protocol.hpp"

namespace zorl::product {
struct Product;
}

namespace zorl::control::server {

using protocol::Value;
using Millis = std::chrono::milliseconds;

struct Config {
  Millis reply_wait{60'000};
  Millis run_wait{600'000};
  Millis token_wait{5'000};
  std::uint16_t port = 27920;
  bool port_from_env = false;
  // Events waiting for one subscriber; the product keeps 256, tests make it small.
  std::size_t event_capacity = 256;

  // TAVELO_CONTROL_PORT (the product's prefix and "CONTROL_PORT"), when it reads as a port.
  static Config with_env(Config config, const zorl::product::Product& product);
};

// Reads a decimal port, a leading plus allowed, white space around it trimmed.
std::optional<std::uint16_t> parse_port(std::string_view text);

// The client end of one connection as the window's thread sees it: whether the client is
// still connected, asked without waiting. The connection thread clears it when it ends.
struct Peer {
  std::mutex lock;
  int fd = -1;
  bool present();
  void ended();
};

// One request handed to the window's thread. It owns the sending end of its reply
// channel: dropping it unanswered tells the connection "no reply".
class Request {
 public:
  Request(std::string method, Value params, channel::Sender<Value> reply, std::shared_ptr<std::atomic<bool>> gone,
          std::uint64_t conn, std::shared_ptr<Peer> peer = nullptr);
  // Out of line, so that holding a request needs no JSON library.
  Request(Request&&) noexcept;
  Request& operator=(Request&&) noexcept;
  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  const std::string& method() const { return method_; }
  const Value& params() const;
  std::uint64_t conn() const { return conn_; }
  // Whether the connection stopped waiting for the answer: it timed out, or its client has
  // gone (looked at on every call, so a request taken from the queue is checked then).
  bool is_gone() const;

  // A finished reply object; ignored once the connection stopped waiting.
  void reply(Value value);
  void answer(protocol::Outcome result);
  // The same for a control method's boxed answer.
  void give(protocol::Answer result);

 private:
  std::string method_;
  protocol::Json params_;
  channel::Sender<Value> reply_;
  std::shared_ptr<std::atomic<bool>> gone_;
  std::shared_ptr<Peer> peer_;
  std::uint64_t conn_ = 0;
};

// One subscribed connection's event queue.
struct Subscriber {
  channel::Sender<Value> queue;
  std::uint64_t conn = 0;
  bool dropped = false;  // an event found the queue full; a notice goes before the next one
};

// Offers one event to every subscriber without waiting: a full queue loses the event and
// owes an "events.dropped" notice, which may take the last free place. Subscribers whose
// queue is closed are moved to `gone` (dropped by the caller, outside any lock).
void spread(std::vector<Subscriber>& subscribers, const Value& event, std::vector<Subscriber>& gone);

struct Shared;

class Listener {
 public:
  using Wake = std::function<void()>;

  static IoResult<std::unique_ptr<Listener>> start_with(const zorl::product::Product& product, const auth::Files& files,
                                                        const Config& config, std::shared_ptr<activity::Activity> activity,
                                                        Wake wake);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Never blocks; called on the window's thread.
  std::optional<Request> next();
  void post(std::string_view event, const Value& params);
  std::size_t connections() const;
  std::filesystem::path token_file() const;
  std::uint16_t port() const { return port_; }
  void stop();

  // For tests and the bridge's own checks.
  const std::string& token() const { return token_; }

 private:
  Listener() = default;
  channel::Receiver<Request> queue_;
  channel::Receiver<channel::EndSignal> ended_;
  std::string token_;
  auth::Files files_;
  std::uint16_t port_ = 0;
  std::shared_ptr<Shared> shared_;
  bool stopped_ = false;
};

}  // namespace zorl::control::server
