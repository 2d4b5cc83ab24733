// The MCP agent: the tools an MCP client sees, the instruction text it is given, and how
// each tool call becomes at most one control method, delivered by a backend (the running
// window over the control channel, or a windowless application in this process).
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "zorl/control/protocol.hpp"
#include "zorl/control/rpc.hpp"
#include "zorl/product/product.hpp"

namespace zorl::control::mcp {

using Value = zorl::core::json::Value;
using Json = protocol::Json;

// A control reply object, or why it could not be delivered.
using Delivery = std::expected<Json, std::string>;

// Where the agent's control requests go.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual Delivery request(std::string_view method, const Value& params) = 0;
  virtual std::string_view phrase() const = 0;  // "the running window" / "headless (no window)"
  virtual bool window() const = 0;              // true for the bridged backend
};

// The value with two blanks of indentation per level, members in ascending byte order of
// their names, empty arrays and objects as [] and {}.
std::string pretty(const Value& value);

class Agent final : public rpc::Tools {
 public:
  // Asks the backend for "control.capabilities" with {} (null capabilities when it has no "result").
  static Agent make(const zorl::product::Product& product, std::unique_ptr<Backend> backend);
  Agent(const zorl::product::Product& product, std::unique_ptr<Backend> backend, Json capabilities);

  Json list() override;
  Json call(std::string_view name, const Value& arguments) override;
  std::string instructions() override;

  // One control method: its result (null when the reply has none), or the finished error
  // tool result that says why there is none.
  std::expected<Json, Json> ask(std::string_view method, const Value& params);

  // What "inspect" says without `what`.
  std::string overview() const;
  Backend& backend();

 private:
  zorl::product::Product product_;
  std::unique_ptr<Backend> backend_;
  Json capabilities_;  // as the backend answered when the agent was made; never refreshed
};

}  // namespace zorl::control::mcp
