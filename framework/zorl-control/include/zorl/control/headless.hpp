// The MCP backend without a window: the control methods answered in this process by a
// windowless application, through the same method code the window's bridge uses, with
// the methods only a window can serve refused.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "zorl/commands/registry.hpp"
#include "zorl/control/mcp.hpp"
#include "zorl/control/methods.hpp"
#include "zorl/control/protocol.hpp"
#include "zorl/product/product.hpp"

namespace zorl::control::headless {

using protocol::Json;
using protocol::Value;

// The application also lets its background jobs finish and settles before each request.
template <class App>
concept Settles = protocol::Inspect<App> && requires(App& app) { app.catch_up(); };

namespace detail {
// {"ok": true, "result": {"app", "name", "protocol": 1, "version"}}: no connection here.
Json hello(const zorl::product::Product& product);
Json capabilities(Json record);
// The reply object of an answer.
Json replied(protocol::Answer answer);
// Whether the method is one that only the window serves.
bool window_only(std::string_view method);
Json needs_window(std::string_view method, const zorl::product::Product& product);
Json unknown(std::string_view method);
}  // namespace detail

template <class App>
  requires Settles<App>
class Headless final : public mcp::Backend {
 public:
  // The registry outlives the backend.
  Headless(App app, const zorl::product::Product& product, const commands::registry::Registry<App>& registry)
      : app_(std::move(app)), product_(product), registry_(registry) {}

  App& app() { return app_; }

  // Always a reply object: nothing here can fail to deliver one.
  mcp::Delivery request(std::string_view method, const Value& params) override {
    // Every request sees what the jobs of earlier commands made.
    app_.catch_up();
    if (method == "control.hello") return detail::hello(product_);
    if (method == "control.capabilities") return detail::capabilities(protocol::capabilities(product_, app_, false));
    if (method == "commands.list") return detail::replied(protocol::commands_list(registry_, app_, params, true));
    if (method == "command.run") {
      auto asked = protocol::run_params(params);
      if (!asked) return detail::replied(std::unexpected(std::move(asked.error())));
      protocol::Answer ran = protocol::run_for_agent(registry_, app_, asked->id, asked->params.get(), true);
      app_.catch_up();
      return detail::replied(std::move(ran));
    }
    if (method.starts_with("state.")) return detail::replied(protocol::view(app_, method.substr(6), params));
    if (detail::window_only(method)) return detail::needs_window(method, product_);
    return detail::unknown(method);
  }

  std::string_view phrase() const override { return "headless (no window)"; }
  bool window() const override { return false; }

 private:
  App app_;
  zorl::product::Product product_;
  const commands::registry::Registry<App>& registry_;
};

}  // namespace zorl::control::headless
