// The MCP server: JSON-RPC 2.0, one message a line, over a pair of descriptors. It answers
// the protocol's housekeeping itself and hands the listing and calling of tools to a
// provider; it keeps no state between messages. Also the small builders of tool
// definitions and results, and the test of a call's arguments against a tool's schema.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zorl/control/lines.hpp"
#include "zorl/control/protocol.hpp"

namespace zorl::control::rpc {

using Value = protocol::Value;
using Json = protocol::Json;

// The tool provider.
class Tools {
 public:
  virtual ~Tools() = default;
  virtual Json list() = 0;                                               // the array of tool definitions
  virtual Json call(std::string_view name, const Value& arguments) = 0;  // a tool result object
  virtual std::string instructions() = 0;
};

// ---- tool definitions and results ----

// A tool definition; `changes` says whether the tool can change the document or the world.
Json tool(std::string_view name, std::string_view title, std::string_view description, Json input_schema, bool changes);
// An input schema that refuses arguments it doesn't list; "required" only when some are.
Json object(Json properties, std::vector<std::string> required);
Json props(std::vector<std::pair<std::string, Json>> pairs);
// A successful text result has no "isError" member at all.
Json text_result(std::string_view text, bool is_error);
Json image_result(std::string data, std::string_view media_type, std::string_view caption);

// Standard Base64 with padding and no line breaks.
std::string base64(std::span<const std::uint8_t> bytes);

// Nothing when the named tool of `tools` may run with `arguments`, else the sentence why not.
std::optional<std::string> check_arguments(const Value& tools, std::string_view name, const Value& arguments);
// The first definition in `tools` named `name`, or none.
const Value* find_tool(const Value& tools, std::string_view name);
// Whether a value has the named JSON-schema type ("integer": written without fraction or
// exponent, within 64 bits; any name the schema language doesn't have matches everything).
bool type_matches(std::string_view type, const Value& value);
// JSON equality: members compared whatever their order, numbers by their exact value.
bool same_json(const Value& a, const Value& b);

// ---- the server ----

// The protocol versions known, newest first; the first is only ever named per request.
std::vector<std::string_view> supported();

inline constexpr std::string_view default_version = "2025-11-25";

struct ServerInfo {
  std::string name, title, version;
  std::size_t max_message_bytes = 4'194'304;
};

// An error reply {"error": {"code", "message"}, "id", "jsonrpc": "2.0"}.
Json error(const Value& id, long long code, std::string_view message);

// What one read of the input gave.
struct Message {
  enum class Kind : std::uint8_t {
    Line,   // `text` is the line without its line feed
    Reply,  // `text` is an error reply made while reading (too large, not UTF-8)
    End,    // the input has ended
  };
  Kind kind = Kind::End;
  std::string text;
};

// Buffered reading of messages from a byte source.
class MessageReader {
 public:
  explicit MessageReader(server::Source& source) : source_(source) {}

 private:
  friend std::expected<Message, std::string> read_message(MessageReader& reader, std::size_t limit);
  server::Source& source_;
  std::vector<char> buf_ = std::vector<char>(65536);
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// The next message. A line passing `limit` bytes is never held: the rest of it is read and
// dropped up to its line feed and the "request too large" reply comes back instead. A last
// line without a line feed is a line. The error is the read failure's sentence.
std::expected<Message, std::string> read_message(MessageReader& reader, std::size_t limit);

class Server {
 public:
  Server(Tools& tools, ServerInfo info);

  // The reply text without the line feed; nothing for blank lines, notifications and
  // batches of notifications only.
  std::optional<std::string> handle_line(std::string_view line);
  // The reply to one parsed message, or nothing.
  std::optional<Json> handle(const Value& message);
  // {"name", "title", "version"}.
  Json server_info() const;

  // Reads `input_fd` to its end, one reply line per answered message written to `output_fd`.
  // The error is the read or write failure's text.
  std::expected<void, std::string> serve(int input_fd, int output_fd);
  // The same over byte streams; each reply goes out whole, with its line feed, before the
  // next message is read.
  std::expected<void, std::string> serve(server::Source& input, server::Sink& output);

 private:
  Tools& tools_;
  ServerInfo info_;
};

}  // namespace zorl::control::rpc
