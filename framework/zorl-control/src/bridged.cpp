#include "zorl/control/bridged.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace zorl::control::mcp {

std::expected<std::unique_ptr<Bridged>, std::string> Bridged::connect_in(const zorl::product::Product& product,
                                                                        std::optional<auth::Files> files,
                                                                        std::optional<std::uint16_t> port) {
  std::unique_ptr<Bridged> b(new Bridged(product, std::move(files), port));
  if (auto reached = b->reach(); !reached) return std::unexpected(std::move(reached.error()));
  return b;
}

std::expected<std::unique_ptr<Bridged>, std::string> Bridged::connect(const zorl::product::Product& product,
                                                                     std::optional<std::uint16_t> port) {
  return connect_in(product, auth::Files::of(product), port);
}

std::expected<void, std::string> Bridged::reach() {
  if (!files_) return std::unexpected(std::string("the app has no data folder"));
  auto c = port_ ? client::Client::at(files_->folder, *port_, product_.slug)
                 : client::Client::find_in(files_->folder, product_.slug);
  if (!c) return std::unexpected(std::move(c.error()));
  port_of_connection_ = c->port();
  client_.emplace(std::move(*c));
  return {};
}

Delivery Bridged::request(std::string_view method, const Value& params) {
  if (!client_) {
    if (auto reached = reach(); !reached) return std::unexpected(std::move(reached.error()));
  }
  auto reply = client_->request(method, params);
  if (reply) return std::move(*reply);
  // A broken connection is never reused: the next request starts from the files again.
  client_.reset();
  return std::unexpected(fmt::format("lost the {} window ({}); if it may have run, inspect before calling again",
                                     product_.name, reply.error()));
}

}  // namespace zorl::control::mcp
