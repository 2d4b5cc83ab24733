#include "zorl/control/headless.hpp"

#include <nlohmann/json.hpp>

namespace zorl::control::headless::detail {

Json hello(const zorl::product::Product& product) {
  Value v = Value::object();
  v["app"] = std::string(product.slug);
  v["name"] = std::string(product.name);
  v["protocol"] = 1;
  v["version"] = std::string(product.version);
  return Json(protocol::ok(std::move(v)));
}

Json capabilities(Json record) { return Json(protocol::ok(std::move(record.get()))); }

Json replied(protocol::Answer answer) { return Json(protocol::reply_of(std::move(answer))); }

bool window_only(std::string_view method) {
  return method == "screenshot" || method == "ui.describe" || method == "events.subscribe";
}

Json needs_window(std::string_view method, const zorl::product::Product& product) {
  return Json(protocol::error(std::string(method) + " needs the window: open " + std::string(product.name) +
                              ", turn on Agents in its Preferences, and start the MCP server again"));
}

Json unknown(std::string_view method) { return Json(protocol::error("unknown method " + protocol::short_name(method))); }

}  // namespace zorl::control::headless::detail
