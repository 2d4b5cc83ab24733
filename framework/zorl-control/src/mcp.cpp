/*
 * Turns MCP tool calls into requests to the app's backend, and the replies into tool results.
 * Agent::make asks for the capabilities record once; overview and list then read the app's views
 * from that stored copy. call maps a tool name to one control method and sends it through ask,
 * which gives back either the result or a finished error result, so a branch can return a failure
 * as it is. The lookup helpers return pointers into the JSON they searched, which has to outlive
 * them.
 */
#include "zorl/control/mcp.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "zorl/core/json.hpp"

namespace zorl::control::mcp {

namespace json = zorl::core::json;

namespace {
namespace mcp_detail {

// Null stands for both "not an object" and "no such member", so callers can chain lookups without
// checking the type first.
const Value* member(const Value& v, std::string_view name) {
  if (!v.is_object()) return nullptr;
  const auto it = v.find(name);
  return it == v.end() ? nullptr : &*it;
}

const std::string* string_member(const Value& v, std::string_view name) {
  const Value* m = member(v, name);
  return m != nullptr && m->is_string() ? &m->get_ref<const std::string&>() : nullptr;
}

// Accepts JSON integers of zero or more. The parser stores those as unsigned, but a value built in
// code may hold a signed integer, hence the second path. 7 gives 7, while -1, 2.5, "7" and a
// missing member give nothing.
std::optional<std::uint64_t> non_negative(const Value* v) {
  if (v == nullptr || !v->is_number_integer()) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  const auto n = v->get<std::int64_t>();
  if (n < 0) return std::nullopt;
  return static_cast<std::uint64_t>(n);
}

// The views of the capabilities record; none when it is not an object with a "views" array.
const Value* views_of(const Value& capabilities) {
  const Value* views = member(capabilities, "views");
  return views != nullptr && views->is_array() ? views : nullptr;
}

Json error_text(std::string_view text) { return rpc::text_result(text, true); }

Json property(std::string_view type, std::string_view description) {
  Value v = Value::object();
  v["description"] = std::string(description);
  v["type"] = std::string(type);
  return Json(std::move(v));
}

Json empty_schema() { return rpc::object(rpc::props({}), {}); }

}  // namespace mcp_detail
}  // namespace

std::string pretty(const Value& value) { return protocol::write(value, json::Layout::Pretty); }

// A failed request or a reply without "result" doesn't stop the agent from being made: the record
// keeps its default value, and the agent offers no views. The request has to come before backend
// is moved into the Agent.
Agent Agent::make(const zorl::product::Product& product, std::unique_ptr<Backend> backend) {
  Json capabilities;
  if (Delivery reply = backend->request("control.capabilities", Value::object())) {
    // The pointer leads into the reply, which lives only as long as the outer if, so the record is
    // copied out here.
    if (const Value* result = mcp_detail::member(reply->get(), "result")) capabilities = *result;
  }
  return Agent(product, std::move(backend), std::move(capabilities));
}

Agent::Agent(const zorl::product::Product& product, std::unique_ptr<Backend> backend, Json capabilities)
    : product_(product), backend_(std::move(backend)), capabilities_(std::move(capabilities)) {}

Backend& Agent::backend() { return *backend_; }

// The value is the reply's "result", or a default Json when the reply is ok without one. The error
// side is already a tool result marked as an error, whether the request failed to arrive or the
// app refused it.
std::expected<Json, Json> Agent::ask(std::string_view method, const Value& params) {
  using namespace mcp_detail;
  Delivery delivered = backend_->request(method, params);
  if (!delivered) return std::unexpected(error_text(delivered.error()));
  const Value& reply = delivered->get();
  // Only a boolean true counts as success. A missing "ok", or one of another type, is handled as a
  // refusal.
  if (const Value* ok = member(reply, "ok"); ok != nullptr && ok->is_boolean() && ok->get<bool>()) {
    const Value* result = member(reply, "result");
    return result != nullptr ? Json(*result) : Json();
  }
  const std::string* message = string_member(reply, "error");
  std::string text = message != nullptr ? *message : std::string("refused");
  // Tells the model that the command had no effect, as opposed to failing midway: {"ok": false,
  // "error": "busy", "not_run": true} becomes "Not run: busy".
  if (const Value* not_run = member(reply, "not_run");
      not_run != nullptr && not_run->is_boolean() && not_run->get<bool>()) {
    text = "Not run: " + text;
  }
  return std::unexpected(error_text(text));
}

// Picks the control method by tool name. The exact names are compared first and the "inspect_"
// prefix last; a name that matches nothing becomes an error result, not an exception.
Json Agent::call(std::string_view name, const Value& arguments) {
  using namespace mcp_detail;
  const auto text_of = [](const Json& value) { return rpc::text_result(pretty(value.get()), false); };

  if (name == "inspect") {
    const std::string* what = string_member(arguments, "what");
    // Without a view name the answer is the overview, built from the stored record with no request
    // through ask.
    if (what == nullptr || what->empty()) return rpc::text_result(overview(), false);
    // "ui" and "commands" are taken before the app's views, so a view with either name can't be
    // reached here. Any other word becomes a state method: "selection" asks for "state.selection".
    auto got = [&] {
      if (*what == "ui") return ask("ui.describe", Value::object());
      if (*what == "commands") return ask("commands.list", Value::object());
      const Value* params = member(arguments, "params");
      return ask("state." + *what, params != nullptr ? *params : Value::object());
    }();
    if (!got) return std::move(got.error());
    // A view may answer with a finished tool result of its own.
    if (member(got->get(), "content") != nullptr) return std::move(*got);
    return text_of(*got);
  }

  if (name == "screenshot") {
    auto got = ask("screenshot", Value::object());
    if (!got) return std::move(got.error());
    const Value& shot = got->get();
    // A missing or unusable size shows as 0 in the caption; it doesn't fail the call.
    const std::uint64_t width = non_negative(member(shot, "width")).value_or(0);
    const std::uint64_t height = non_negative(member(shot, "height")).value_or(0);
    const std::string* png = string_member(shot, "png");
    return rpc::image_result(png != nullptr ? *png : std::string(), "image/png",
                             fmt::format("{}'s window, {} \u00d7 {} pixels.", product_.name, width, height));
  }

  if (name == "call_command") {
    const std::string* id = string_member(arguments, "id");
    const Value* params = member(arguments, "params");
    Value request = Value::object();
    // A missing id is sent as an empty string and missing params as null. run_params refuses the
    // first and reads the second as an empty object.
    request["id"] = id != nullptr ? *id : std::string();
    request["params"] = params != nullptr ? *params : Value();
    auto got = ask("command.run", request);
    if (!got) return std::move(got.error());
    // The id is read back from the request because the pointer `id` may be null.
    return rpc::text_result(fmt::format("Ran {}.\n{}", request["id"].get_ref<const std::string&>(), pretty(got->get())),
                            false);
  }

  if (name == "find_commands") {
    Value request = Value::object();
    if (const std::string* query = string_member(arguments, "query")) request["query"] = *query;
    // A limit that isn't a non-negative integer is left out of the request, which then asks for no
    // limit.
    if (const auto limit = non_negative(member(arguments, "limit"))) request["limit"] = *limit;
    auto got = ask("commands.list", request);
    if (!got) return std::move(got.error());
    return text_of(*got);
  }

  // Serves the per-view tools that list adds: "inspect_selection" asks for "state.selection". Here
  // the whole arguments object is the view's params, whereas "inspect" takes them from its
  // "params" member.
  if (constexpr std::string_view prefix = "inspect_"; name.starts_with(prefix)) {
    auto got = ask(fmt::format("state.{}", name.substr(prefix.size())), arguments);
    if (!got) return std::move(got.error());
    return text_of(*got);
  }

  // The name comes from the caller and can be any length, so it is cut before it is echoed.
  return error_text("there's no tool " + protocol::short_name(name));
}

// The text "inspect" gives when it isn't told what to read. It names the two built-in subjects,
// then each view with its help in brackets; a view that lacks a name or help is still listed, with
// that part blank.
std::string Agent::overview() const {
  using namespace mcp_detail;
  std::string text = fmt::format("{} {} ({}), through {}.\nInspect: ui (the window's controls), commands, ",
                                 product_.name, product_.version, product_.slug, backend_->phrase());
  const Value* views = views_of(capabilities_.get());
  if (views != nullptr && !views->empty()) {
    std::string listed;
    for (const Value& view : *views) {
      const std::string* view_name = string_member(view, "name");
      const std::string* help = string_member(view, "help");
      if (!listed.empty()) listed += ", ";
      listed += fmt::format("{} ({})", view_name != nullptr ? *view_name : std::string(),
                            help != nullptr ? *help : std::string());
    }
    text += listed;
    text += '.';
  } else {
    text += "and no views of the app's own.";
  }
  // Tells an app that gave no record apart from one that gave a record without views. Both have
  // already got the "no views" sentence above.
  if (capabilities_.is_null()) text += "\n(The app didn't say what it offers.)";
  return text;
}

std::string Agent::instructions() {
  // These braces reach the reader as they are, because this text is passed to fmt::format as an
  // argument. Moved into the format string itself, they would have to be doubled.
  constexpr std::string_view window_part =
      "A command that works a machine or sends work out (needs_person) waits until the person at the window "
      "presses Allow; if they don't, it is not run. Don't ask again without telling them why. inspect "
      "{\"what\": \"ui\"} lists the window's controls; screenshot shows it.";
  constexpr std::string_view headless_part =
      "Only commands that run without the window are offered, and none that works a machine. Open the app and "
      "turn on Agents in its Preferences for the rest.";
  return fmt::format(
      "{0} {1}, through {2}. Find what {0} can do with find_commands, run it with call_command (params as "
      "find_commands describes them), and check the result with inspect. Commands never open dialogs here: give "
      "every value in params. {3}",
      product_.name, product_.version, backend_->phrase(), backend_->window() ? window_part : headless_part);
}

// Builds the tool list anew on each call: four fixed tools, then one "inspect_" tool for each view
// that asks for it. The names have to match the ones call compares against.
Json Agent::list() {
  using namespace mcp_detail;
  const std::string_view n = product_.name;
  const Value* views = views_of(capabilities_.get());

  // Value::array is spelled out because a plain braced pair of strings would be read by
  // nlohmann::json as an object with key "ui" and value "commands".
  Value what = Value::array({"ui", "commands"});
  if (views != nullptr) {
    for (const Value& view : *views) {
      // A view without a string name is left out, since there would be nothing to call it by.
      if (const std::string* view_name = string_member(view, "name")) what.push_back(*view_name);
    }
  }
  Json what_property = property("string", "What to read");
  // The enum has to be in place before what_property is moved into the "inspect" schema further
  // down.
  what_property.get()["enum"] = std::move(what);

  Value tools = Value::array();
  tools.push_back(std::move(
      rpc::tool("find_commands", "Find commands",
                fmt::format("{}'s commands an agent may run, best match for `query` first (all of them without "
                            "one): id, label, help, params schema and examples, whether it can run now "
                            "(`enabled`, `why`), and whether a person must confirm it (`needs_person`).",
                            n),
                rpc::object(rpc::props({{"query", property("string", "Words to look for, or a command's id")},
                                        {"limit", property("integer", "At most this many (default all)")}}),
                            {}),
                false)
          .get()));
  tools.push_back(std::move(
      rpc::tool(
          "call_command", "Run a command",
          fmt::format("Run one of {}'s commands by id, with its params. It never opens a dialog, so give "
                      "every value. Changes to the document are one undo step each. A command that works a "
                      "machine or sends work out waits for the person at the window to press Allow, and is "
                      "not run if they don't.",
                      n),
          rpc::object(
              rpc::props({{"id", property("string", "The command's id, as find_commands lists it")},
                          {"params", property("object", "Its params (find_commands shows the schema and examples)")}}),
              {"id"}),
          true)
          .get()));
  tools.push_back(std::move(
      rpc::tool("inspect", "Inspect",
                fmt::format("Read {}'s state. Without `what`: what can be inspected. `ui`: the window's controls "
                            "as a screen reader names them. `commands`: every command. Or one of the app's views "
                            "by name.",
                            n),
                rpc::object(rpc::props({{"what", std::move(what_property)},
                                        {"params", property("object", "The view's params, if it takes any")}}),
                            {}),
                false)
          .get()));
  tools.push_back(std::move(rpc::tool("screenshot", "Screenshot",
                                      fmt::format("A picture of {}'s window as it is now (only when a window is "
                                                  "running).",
                                                  n),
                                      empty_schema(), false)
                                .get()));

  if (views != nullptr) {
    for (const Value& view : *views) {
      const std::string* view_name = string_member(view, "name");
      const Value* offered = member(view, "tool");
      // A view gets its own tool only when it has a name and its "tool" is the boolean true. The
      // others stay reachable through "inspect", whose enum has every named view.
      if (view_name == nullptr || offered == nullptr || !offered->is_boolean() || !offered->get<bool>()) continue;
      const std::string* help = string_member(view, "help");
      const Value* params = member(view, "params");
      // Params count as a schema only if they are an object with a "type" member. Anything else is
      // replaced by a schema without properties, so the tool still has one.
      Json schema = params != nullptr && member(*params, "type") != nullptr ? Json(*params) : empty_schema();
      tools.push_back(std::move(rpc::tool("inspect_" + *view_name, "Inspect " + *view_name,
                                          help != nullptr ? *help : std::string_view(), std::move(schema), false)
                                    .get()));
    }
  }
  return Json(std::move(tools));
}

}  // namespace zorl::control::mcp
