// The client end of the control channel: one authenticated connection to the window's
// control server on 127.0.0.1, found through the discovery and token files, that numbers
// its requests and picks each reply out of the lines the server writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/control/io.hpp"
#include "zorl/control/protocol.hpp"

namespace zorl::control::client {

using protocol::Json;
using protocol::Value;

// Screenshots travel as Base64 inside a reply line.
inline constexpr std::size_t reply_limit = 67'108'864;
// The backends never subscribe, so events are unexpected here: a flood keeps only the newest.
inline constexpr std::size_t event_limit = 256;
inline constexpr int connect_limit_ms = 2000;

// What one line read while waiting for the reply to request `id` is.
enum class LineKind {
  Event,    // queued, the wait goes on
  Reply,    // the answer to the request
  Dropped,  // an answer to another request; the wait goes on
};

struct Line {
  LineKind kind = LineKind::Dropped;
  Json value;
};

// The line's meaning, or the JSON reader's message when the line is no JSON. Replies
// without an id (or with a null one), empty objects and values that aren't objects are
// taken as the reply: that is how the server's refusals without an id arrive.
std::expected<Line, std::string> classify(std::string_view line, std::uint64_t id);

class Client {
 public:
  // Connects within `connect_limit_ms`; the error is the system's text.
  static std::expected<Client, std::string> connect(std::uint16_t port, std::optional<std::string> token);

  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  ~Client();

  // The reply value as it came, or the input or output error's text. No read time limit:
  // the server bounds every wait with its own and answers with its time-out.
  std::expected<Json, std::string> request(std::string_view method, const Value& params);

  // The reply's result (null when it has none), or a sentence.
  std::expected<Json, std::string> call(std::string_view method, const Value& params);

  // An authenticated client of the instance on `port` whose hello names `app`.
  static std::expected<Client, std::string> at(const std::filesystem::path& folder, std::uint16_t port,
                                               std::string_view app);
  // The same for the instance that the folder's current.json names.
  static std::expected<Client, std::string> find_in(const std::filesystem::path& folder, std::string_view app);

  std::uint16_t port() const;
  // The event lines that came while replies were awaited, oldest first.
  std::vector<Json> events() const;

 private:
  struct Conn;
  explicit Client(std::unique_ptr<Conn> conn);
  std::unique_ptr<Conn> conn_;
};

}  // namespace zorl::control::client
