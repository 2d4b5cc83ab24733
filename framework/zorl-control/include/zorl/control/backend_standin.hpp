// Where the MCP agent's calls go: the running window or an application in this process.
// Held here until the agent's own header declares it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "zorl/control/protocol.hpp"

namespace zorl::control::mcp {

using protocol::Json;
using protocol::Value;

// A control reply object, or why it could not be delivered.
using Delivery = std::expected<Json, std::string>;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual Delivery request(std::string_view method, const Value& params) = 0;
  virtual std::string_view phrase() const = 0;  // "the running window" / "headless (no window)"
  virtual bool window() const = 0;              // true for the bridged backend
};

}  // namespace zorl::control::mcp
