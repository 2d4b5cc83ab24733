// The MCP backend that relays every control method to the running window over the
// control channel, reconnecting after a lost connection.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zorl/control/auth.hpp"
#include "zorl/control/mcp.hpp"
#include "zorl/control/client.hpp"
#include "zorl/product/product.hpp"

namespace zorl::control::mcp {

class Bridged final : public Backend {
 public:
  // Connected already, or the sentence why not. With a fixed `port` only that port is
  // tried; without one, current.json names it at every connection.
  static std::expected<std::unique_ptr<Bridged>, std::string> connect_in(const zorl::product::Product& product,
                                                                         std::optional<auth::Files> files,
                                                                         std::optional<std::uint16_t> port);
  static std::expected<std::unique_ptr<Bridged>, std::string> connect(const zorl::product::Product& product,
                                                                      std::optional<std::uint16_t> port);

  // The reply as it came, whatever its "ok"; a broken connection gives a sentence that
  // warns the command may have run, and the next request connects again.
  Delivery request(std::string_view method, const Value& params) override;
  std::string_view phrase() const override { return "the running window"; }
  bool window() const override { return true; }

  // Of the current connection (the last one while disconnected).
  std::uint16_t port() const { return port_of_connection_; }

 private:
  Bridged(const zorl::product::Product& product, std::optional<auth::Files> files, std::optional<std::uint16_t> port)
      : product_(product), files_(std::move(files)), port_(port) {}
  std::expected<void, std::string> reach();

  zorl::product::Product product_;
  std::optional<auth::Files> files_;
  std::optional<std::uint16_t> port_;
  std::optional<client::Client> client_;
  std::uint16_t port_of_connection_ = 0;
};

}  // namespace zorl::control::mcp
