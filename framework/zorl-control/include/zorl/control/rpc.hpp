// The MCP server's JSON-RPC side: the tool provider interface, the builders of tool
// definitions and results, and the argument test every tool call passes first.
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

#include "zorl/control/protocol.hpp"

namespace zorl::control::rpc {

using Value = zorl::core::json::Value;
using Json = protocol::Json;

class Tools {  // the tool provider
 public:
  virtual ~Tools() = default;
  virtual Json list() = 0;                                               // the array of tool definitions
  virtual Json call(std::string_view name, const Value& arguments) = 0;  // a tool result object
  virtual std::string instructions() = 0;
};

Json tool(std::string_view name, std::string_view title, std::string_view description, Json input_schema, bool changes);
Json object(Json properties, std::vector<std::string> required);
Json props(std::vector<std::pair<std::string, Json>> pairs);
Json text_result(std::string_view text, bool is_error);
Json image_result(std::string data, std::string_view media_type, std::string_view caption);
std::string base64(std::span<const std::uint8_t> bytes);
std::optional<std::string> check_arguments(const Value& tools, std::string_view name, const Value& arguments);
bool type_matches(std::string_view type, const Value& value);

struct ServerInfo {
  std::string name, title, version;
  std::size_t max_message_bytes = 4'194'304;
};

class Server {
 public:
  Server(Tools& tools, ServerInfo info);
  std::optional<std::string> handle_line(std::string_view line);  // reply text without the line feed
  // Reads `input_fd` to its end, one reply line per answered message written to `output_fd`.
  // The error is the read or write failure's text.
  std::expected<void, std::string> serve(int input_fd, int output_fd);
};

std::vector<std::string_view> supported();

}  // namespace zorl::control::rpc
