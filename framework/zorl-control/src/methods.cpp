/*
 * Holds the rules of the control methods apart from any transport: what the app says it offers,
 * how params are read and refused, and how lists and refusals are worded. method_of sorts a method
 * name into a kind, and helpers such as list_request, run_params and view_problem check its params
 * before anything runs. Describes is the part with state: it holds ui.describe requests until a
 * frame has the window's controls, then answers them together.
 */
#include "zorl/control/methods.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "zorl/product/product.hpp"

namespace zorl::control::protocol {

namespace search = zorl::commands::search;

Json View::describe() const {
  Value v = Value::object();
  v["help"] = std::string(help);
  v["name"] = std::string(name);
  v["params"] = params.to_json();
  v["tool"] = tool;
  return Json(std::move(v));
}

Json Job::to_json() const {
  Value v = Value::object();
  v["id"] = id;
  v["label"] = label;
  // JSON has no NaN or infinity, so a progress that isn't finite is sent as null, the same as no
  // progress.
  v["progress"] = progress && std::isfinite(*progress) ? Value(*progress) : Value(nullptr);
  v["state"] = state;
  return Json(std::move(v));
}

// The record that control.capabilities reports. Without a window it offers no events and only the
// methods that can be answered without one, so a new method has to be added to the list for each
// case it works in.
Json capabilities_record(const zorl::product::Product& product, std::span<const View> views, bool window) {
  Value v = Value::object();
  v["app"] = std::string(product.slug);
  Value events = Value::array();
  Value methods = Value::array();
  if (window) {
    for (const char* e : {"document.changed", "job.changed", "events.dropped"}) events.push_back(e);
    for (const char* m : {"control.hello", "control.capabilities", "commands.list", "command.run", "ui.describe",
                          "state.*", "screenshot", "events.subscribe"}) {
      methods.push_back(m);
    }
  } else {
    for (const char* m : {"control.capabilities", "commands.list", "command.run", "state.*"}) methods.push_back(m);
  }
  v["events"] = std::move(events);
  v["methods"] = std::move(methods);
  v["name"] = std::string(product.name);
  v["protocol"] = 1;
  v["version"] = std::string(product.version);
  Value listed = Value::array();
  for (const View& view : views) listed.push_back(std::move(view.describe().get()));
  v["views"] = std::move(listed);
  v["window"] = window;
  return Json(std::move(v));
}

// Reads leniently: anything unusable is treated as absent, and the request still goes ahead. An
// over-long query is not caught here but by query_problem.
ListRequest list_request(const Value& params) {
  ListRequest r;
  if (!params.is_object()) return r;
  if (auto it = params.find("query"); it != params.end() && it->is_string()) {
    const auto& text = it->get_ref<const std::string&>();
    // A query of white space alone counts as none, which lists everything. Otherwise the text is
    // kept untrimmed, and list_order trims it for its id comparison.
    if (!trim(text).empty()) r.query = text;
  }
  if (auto it = params.find("limit"); it != params.end()) {
    // Only JSON integers count: 2.5 and -1 mean no limit, as any other type does.
    if (it->is_number_unsigned()) {
      // Clamped at both ends: 0 becomes 1, and a number above list_limit becomes list_limit.
      r.limit = static_cast<std::size_t>(std::clamp<std::uint64_t>(it->get<std::uint64_t>(), 1, list_limit));
    } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
      r.limit = static_cast<std::size_t>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 1, list_limit));
    }
  }
  return r;
}

std::optional<std::string> query_problem(const Value& params) {
  if (!params.is_object()) return std::nullopt;
  const auto it = params.find("query");
  if (it == params.end() || !it->is_string()) return std::nullopt;
  const auto& text = it->get_ref<const std::string&>();
  // A text has at least as many bytes as characters, so one that fits by bytes needs no counting.
  // Beyond that, "é" is two bytes but counts once, because its second byte, 0xA9, is a
  // continuation byte.
  if (text.size() <= query_limit) return std::nullopt;
  // Characters, not bytes: every byte but a continuation byte starts one.
  const auto characters = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  if (characters <= query_limit) return std::nullopt;
  return "query too long: a command search holds at most " + std::to_string(query_limit) + " characters, this one " +
         std::to_string(characters);
}

// Returns indexes into candidates, best first. Without a query that is their given order.
std::vector<std::size_t> list_order(const std::optional<std::string>& query, std::span<const search::Candidate> candidates) {
  std::vector<std::size_t> order;
  if (!query) {
    order.resize(candidates.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    return order;
  }
  order = search::rank(*query, candidates, {});
  const std::string_view exact = trim(*query);
  // A candidate whose id is exactly the trimmed query goes first, whatever its rank. If rank gives
  // 4, 2, 7 and candidate 2 has that id, the result is 2, 4, 7. Erasing first prevents a
  // duplicate, and the insert also covers a candidate that rank left out.
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].id != exact) continue;
    std::erase(order, i);
    order.insert(order.begin(), i);
    break;
  }
  return order;
}

namespace detail {

// Adds the state of the moment to a command's fixed description. An old "why" is erased when the
// command can run, so "enabled": true is not sent along with a reason against it.
Json command_entry(Json described, std::string label, const std::optional<std::string>& why, bool needs_person) {
  Value& v = described.get();
  v["label"] = std::move(label);
  v["enabled"] = !why.has_value();
  if (why) {
    v["why"] = *why;
  } else {
    v.erase("why");
  }
  v["needs_person"] = needs_person;
  return described;
}

// The total is passed in, not counted from entries, so it can tell the reader of a shortened list
// how many there were.
Json command_list(std::vector<Json> entries, std::size_t total) {
  Value v = Value::object();
  Value list = Value::array();
  for (Json& e : entries) list.push_back(std::move(e.get()));
  v["commands"] = std::move(list);
  v["total"] = total;
  return Json(std::move(v));
}

std::string needs_window(std::string_view id) {
  return std::string(id) +
         " needs the window: open the app, turn on Agents in its Preferences, and its MCP server talks to the window";
}

std::string needs_person_here(std::string_view id) {
  return std::string(id) +
         " works a machine or sends work out: a person confirms it in the app's window, and there is no window here";
}

// Returns a reference either to the caller's own value or to a static object, so no temporary is
// involved. The caller's value still has to outlive the use.
const Value& params_or_empty(const Value& params) {
  static const Value empty = Value::object();
  return params.is_null() ? empty : params;
}

// An empty string means the params fit. Otherwise all the problems the walk collected are put into
// one text, so they can be mended in one go.
std::string params_problems(const schema::Schema& schema, const Value& params) {
  std::vector<std::string> problems;
  schema.walk(params_or_empty(params), "params", problems);
  if (problems.empty()) return {};
  return registry::Error{registry::Params{std::move(problems)}}.text();
}

// Nothing returned means the view exists and its params fit. An unknown name is answered with the
// names that do exist.
std::optional<std::string> view_problem(std::span<const View> views, std::string_view name, const Value& params) {
  // The name comes from the method, which can be as long as a line: it is echoed cut.
  if (views.empty()) return "there's no view " + short_name(name) + ": this app has none";
  const auto found = std::find_if(views.begin(), views.end(), [&](const View& v) { return v.name == name; });
  if (found == views.end()) {
    std::string names;
    for (const View& v : views) {
      if (!names.empty()) names += ", ";
      names += v.name;
    }
    return "there's no view " + short_name(name) + "; there are " + names;
  }
  std::string problems = params_problems(found->params, params);
  if (!problems.empty()) return problems;
  return std::nullopt;
}

// Marks every listed command as unable to run for the same reason, overwriting any reason an entry
// had. A value without a filled "commands" array is left as it is.
void set_waiting(Json& list, std::string_view reason) {
  Value& v = list.get();
  if (!v.is_object()) return;
  auto it = v.find("commands");
  if (it == v.end() || !it->is_array() || it->empty()) return;
  const std::string why = std::string(wait_prefix) + std::string(reason);
  for (Value& entry : *it) {
    if (!entry.is_object()) continue;
    entry["enabled"] = false;
    entry["why"] = why;
  }
}

std::string waiting_sentence(std::string_view reason) {
  return std::string(wait_prefix) + std::string(reason) + ". Nothing ran; reading goes on";
}

}  // namespace detail

// Params that are missing or null become an empty object, so the caller gets an object in any
// case. Any other type is refused: {"id": "x", "params": [1]} gives an error, while {"id": "x",
// "params": null} runs with {}.
std::expected<RunRequest, std::string> run_params(const Value& params) {
  const std::string no_id = "command.run needs the command's id as \"id\"";
  if (!params.is_object() || params.empty()) return std::unexpected(no_id);
  auto id = params.find("id");
  if (id == params.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
    return std::unexpected(no_id);
  }
  const auto& text = id->get_ref<const std::string&>();
  // Counted in bytes. The message doesn't repeat the id, which may be very long.
  if (text.size() > id_limit) return std::unexpected(std::string("that's no command id"));
  RunRequest r{text, Json::object()};
  if (auto inner = params.find("params"); inner != params.end() && !inner->is_null()) {
    if (!inner->is_object()) return std::unexpected(std::string("\"params\" is an object"));
    r.params = Json(*inner);
  }
  return r;
}

Method method_of(std::string_view method) {
  if (method == "control.capabilities") return Method::Capabilities;
  if (method == "commands.list") return Method::List;
  if (method == "command.run") return Method::Run;
  if (method == "ui.describe") return Method::Describe;
  if (method == "screenshot") return Method::Screenshot;
  // A prefix match: whatever follows "state." is left for view_problem to judge, so a misspelt
  // view is State, not Unknown.
  if (method.starts_with("state.")) return Method::State;
  return Method::Unknown;
}

void serve_unknown(server::Request request, activity::Activity& log) {
  const std::string m = short_name(request.method());
  log.note(request.conn(), m, {activity::Refused{"unknown method"}});
  request.give(Answer(std::unexpected("unknown method " + m)));
}

// Capture is installed at the first describe and stays on, so a window nobody asks about doesn't
// pay for it. The request is queued before the repaint is asked for, so the frame that follows
// finds it.
void Describes::ask(server::Request request, Window& window) {
  if (!installed_) {
    window.install_capture();
    installed_ = true;
  }
  waiting_.push_back(std::move(request));
  window.repaint();
}

void Describes::frame(Window& window) {
  if (waiting_.empty()) return;
  // No controls yet means the requests go on waiting for a later frame.
  auto controls = window.controls();
  if (!controls) {
    // A describe whose connection stopped waiting holds nothing any more.
    std::erase_if(waiting_, [](const server::Request& r) { return r.is_gone(); });
    return;
  }
  Value list = Value::array();
  for (Json& c : *controls) list.push_back(std::move(c.get()));
  Value result = Value::object();
  result["controls"] = std::move(list);
  std::vector<server::Request> answering;
  // The queue is emptied before any answer is given. A request that arrives while answers go out
  // then lands in waiting_ for the next frame and doesn't disturb this loop.
  answering.swap(waiting_);
  for (server::Request& r : answering) r.give(Answer(Json(result)));
}

// Refuses whatever is still waiting, for when no more frames will come to answer it.
void Describes::end(std::string_view why) {
  std::vector<server::Request> answering;
  answering.swap(waiting_);
  for (server::Request& r : answering) r.give(Answer(std::unexpected(std::string(why))));
}

}  // namespace zorl::control::protocol
