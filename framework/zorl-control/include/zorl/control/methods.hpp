// The methods agents call on the application itself: its capabilities, the command list,
// running a command, the state views and "ui.describe". They run on the thread that owns
// the application, for the window's bridge and for the windowless backend alike, and hand
// back a value or a failure sentence. The window's own paths, which answer a queued request
// and note what agents did, sit at the end; what they need of the GUI toolkit comes in
// through the small interfaces below them.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zorl/commands/registry.hpp"
#include "zorl/commands/schema.hpp"
#include "zorl/commands/search.hpp"
#include "zorl/control/activity.hpp"
#include "zorl/control/protocol.hpp"
#include "zorl/control/server.hpp"

namespace zorl::product {
struct Product;
}

namespace zorl::control::protocol {

namespace registry = zorl::commands::registry;
namespace schema = zorl::commands::schema;

// One inspectable view of the application; "state." and its name reads it.
struct View {
  schema::Schema params = {};
  std::string_view name = {};
  std::string_view help = {};
  bool tool = false;  // the MCP server offers it as a tool of its own

  // Replaces the parameter schema (a builder step; `params` is the field's own name).
  View with_params(schema::Schema schema) && {
    params = std::move(schema);
    return std::move(*this);
  }
  // {"help", "name", "params": the schema's JSON form, "tool"}.
  Json describe() const;
};

// One background job as agents see it.
struct Job {
  std::string id;
  std::string label;
  std::string state;
  std::optional<double> progress;  // 0 to 1 when known

  // Progresses compare as numbers, so a not-a-number progress is never equal.
  friend bool operator==(const Job&, const Job&) = default;
  // "progress" is null when absent or not finite.
  Json to_json() const;
};

// What the application offers agents to look at: its views, in its own order, the value
// of one (asked only with a listed name and params that fit), its running jobs and the
// revision of the front document.
template <class App>
concept Inspect = requires(App& app, std::string_view name, const Value& params) {
  { app.views() } -> std::convertible_to<std::vector<View>>;
  { app.view(name, params) } -> std::convertible_to<Answer>;
  { app.jobs() } -> std::convertible_to<std::vector<Job>>;
  { app.revision() } -> std::convertible_to<std::uint64_t>;
};

// ---- capabilities ----

Json capabilities_record(const zorl::product::Product& product, std::span<const View> views, bool window);

// `window` is true for the window's bridge and false for the windowless backend.
template <Inspect App>
Json capabilities(const zorl::product::Product& product, App& app, bool window) {
  const std::vector<View> views = app.views();
  return capabilities_record(product, views, window);
}

// ---- commands.list ----

// Larger limits are cut to this; 0 counts as 1.
inline constexpr std::size_t list_limit = 1000;

// The "params" of "commands.list": a query only when it is a string with something
// besides white space, a limit only when it is a non-negative JSON integer.
struct ListRequest {
  std::optional<std::string> query;
  std::optional<std::size_t> limit;
  friend bool operator==(const ListRequest&, const ListRequest&) = default;
};
ListRequest list_request(const Value& params);

// The longest command search ranked, in characters: far more than any palette needs, and
// short enough that ranking every command takes a small part of a frame.
inline constexpr std::size_t query_limit = 256;

// Why the "query" of these params is not searched; none when it is short enough or no string.
std::optional<std::string> query_problem(const Value& params);

// The order of the listed candidates: table order without a query; otherwise the
// search's order (no recents), with the candidate whose id is the trimmed query, byte for
// byte, moved or added to the front.
std::vector<std::size_t> list_order(const std::optional<std::string>& query,
                                    std::span<const commands::search::Candidate> candidates);

namespace detail {
// A command's description with its current label, "enabled", "why" when not enabled and
// "needs_person".
Json command_entry(Json described, std::string label, const std::optional<std::string>& why, bool needs_person);
Json command_list(std::vector<Json> entries, std::size_t total);
}  // namespace detail

// `headless` lists only the commands that can run without the window.
template <class App>
Answer commands_list(const registry::Registry<App>& table, App& app, const Value& params, bool headless) {
  if (auto problem = query_problem(params)) return std::unexpected(std::move(*problem));
  const ListRequest request = list_request(params);
  struct Offered {
    const registry::CommandSpec<App>* spec;
    std::string label;
    std::optional<std::string> why;
  };
  std::vector<Offered> offered;
  for (const auto& s : table.specs()) {
    if (!s.agents || (headless && !s.headless)) continue;
    offered.push_back(Offered{&s, s.label_for(app), s.why_not_told(app)});
  }
  std::vector<commands::search::Candidate> candidates;
  candidates.reserve(offered.size());
  for (const Offered& o : offered) {
    candidates.push_back(commands::search::Candidate{.id = o.spec->id,
                                                     .label = o.label,
                                                     .help = o.spec->help,
                                                     .keywords = o.spec->keywords,
                                                     .group = o.spec->group,
                                                     .enabled = !o.why.has_value()});
  }
  const std::vector<std::size_t> order = list_order(request.query, candidates);
  const std::size_t count = request.limit ? std::min(*request.limit, order.size()) : order.size();
  std::vector<Json> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Offered& o = offered[order[i]];
    entries.push_back(detail::command_entry(o.spec->describe(), std::move(o.label), o.why,
                                            o.spec->effect == registry::Effect::Device));
  }
  return detail::command_list(std::move(entries), offered.size());
}

// ---- command.run ----

inline constexpr std::size_t id_limit = 128;

struct RunRequest {
  std::string id;
  Json params;  // an object
};

// The "params" of "command.run" as (id, parameter object), or why not.
std::expected<RunRequest, std::string> run_params(const Value& params);

namespace detail {
std::string needs_window(std::string_view id);
std::string needs_person_here(std::string_view id);
}  // namespace detail

// Runs a command for an agent with no confirmation step, for the windowless backend:
// with `headless`, commands that need the window or a person fail with sentences that say
// where to go instead. Nothing is noted in an activity log.
template <class App>
Answer run_for_agent(const registry::Registry<App>& table, App& app, std::string_view id, const Value& params,
                     bool headless) {
  if (headless) {
    if (const auto* s = table.get(id); s != nullptr && s->agents && !s->headless) {
      return std::unexpected(detail::needs_window(s->id));
    }
  }
  auto ran = table.run_inner(app, id, params, registry::Origin::Told);
  if (ran) return std::move(*ran);
  if (headless) {
    if (const auto* person = std::get_if<registry::NeedsPerson>(&ran.error().reason)) {
      return std::unexpected(detail::needs_person_here(person->id));
    }
  }
  return std::unexpected(ran.error().text());
}

// ---- state views ----

namespace detail {
// Why the view can't be read with these params, or nothing.
std::optional<std::string> view_problem(std::span<const View> views, std::string_view name, const Value& params);
// Null params stand for an empty object.
const Value& params_or_empty(const Value& params);
}  // namespace detail

template <Inspect App>
Answer view(App& app, std::string_view name, const Value& params) {
  const std::vector<View> views = app.views();
  if (auto problem = detail::view_problem(views, name, params)) return std::unexpected(std::move(*problem));
  return app.view(name, detail::params_or_empty(params));
}

// ---- the window's paths ----

// Every method that reaches the window leads to exactly one of these.
enum class Method { Capabilities, List, Run, Describe, State, Screenshot, Unknown };
Method method_of(std::string_view method);

inline constexpr std::string_view wait_prefix = "Agents' commands wait: ";

namespace detail {
// Every entry of a non-empty list gets "enabled" false and the waiting "why".
void set_waiting(Json& list, std::string_view reason);
std::string waiting_sentence(std::string_view reason);
std::string params_problems(const schema::Schema& schema, const Value& params);
}  // namespace detail

// Where a device command goes once it passed every check: to the person, who allows it or
// not (or it is refused as busy). The request is answered from there.
class Confirmation {
 public:
  virtual ~Confirmation() = default;
  virtual void ask(server::Request request, std::string id, Json params) = 0;
};

// "command.run" in the window. `waiting` is why agents' commands wait now, if they do.
template <class App>
void serve_run(const registry::Registry<App>& table, App& app, server::Request request,
               std::optional<std::string_view> waiting, activity::Activity& log, Confirmation& confirmation) {
  const std::uint64_t conn = request.conn();
  auto refuse = [&](std::string text, std::string sentence) {
    log.note(conn, std::move(text), {activity::Refused{sentence}});
    request.give(Answer(std::unexpected(std::move(sentence))));
  };
  auto asked = run_params(request.params());
  if (!asked) return refuse("run", std::move(asked.error()));
  const std::string text = "ran " + asked->id;
  if (waiting) return refuse(text, detail::waiting_sentence(*waiting));
  if (const auto* s = table.get(asked->id); s != nullptr && s->agents && s->effect == registry::Effect::Device) {
    if (auto found = table.lookup(asked->id, registry::Origin::Told); !found) return refuse(text, found.error().text());
    if (auto problems = detail::params_problems(s->params, asked->params.get()); !problems.empty()) {
      return refuse(text, std::move(problems));
    }
    if (s->enabled) {
      if (auto reason = s->enabled(app)) return refuse(text, registry::Error{registry::Disabled{std::move(*reason)}}.text());
    }
    return confirmation.ask(std::move(request), std::move(asked->id), std::move(asked->params));
  }
  auto ran = table.run_inner(app, asked->id, asked->params.get(), registry::Origin::Told);
  if (ran) {
    log.note(conn, text, {activity::Done{}});
    request.give(Answer(std::move(*ran)));
    return;
  }
  if (const auto* own = std::get_if<registry::Failed>(&ran.error().reason)) {
    log.note(conn, text, {activity::Failed{own->text}});
    request.give(Answer(std::unexpected(own->text)));
    return;
  }
  refuse(text, ran.error().text());
}

// "commands.list" in the window: every entry disabled while agents' commands wait.
template <class App>
void serve_list(const registry::Registry<App>& table, App& app, server::Request request,
                std::optional<std::string_view> waiting) {
  Answer list = commands_list(table, app, request.params(), false);
  if (list && waiting) detail::set_waiting(*list, *waiting);
  request.give(std::move(list));
}

// "state." and a view's name (possibly empty) in the window.
template <Inspect App>
void serve_state(App& app, server::Request request) {
  std::string_view name = request.method();
  name.remove_prefix(std::min<std::size_t>(name.size(), 6));
  request.give(view(app, name, request.params()));
}

template <Inspect App>
void serve_capabilities(const zorl::product::Product& product, App& app, server::Request request) {
  request.give(Answer(capabilities(product, app, true)));
}

// Any other method: noted and answered with its first 64 characters.
void serve_unknown(server::Request request, activity::Activity& log);

// What "ui.describe" needs of the GUI toolkit.
class Window {
 public:
  virtual ~Window() = default;
  // From now on every frame builds an accessibility tree; asked once.
  virtual void install_capture() = 0;
  // The controls of the last frame's tree as their records, or nothing while there is none.
  virtual std::optional<std::vector<Json>> controls() = 0;
  // A frame of the current viewport soon.
  virtual void repaint() = 0;
};

// The describes waiting for a frame with an accessibility tree.
class Describes {
 public:
  // Installs the tree capture the first time, queues the request and asks for a frame.
  void ask(server::Request request, Window& window);
  // At the start of a frame: with a tree, answers every waiting describe, oldest first.
  void frame(Window& window);
  // Answers every waiting describe with the failure `why`, oldest first (the window stops serving).
  void end(std::string_view why);
  std::size_t waiting() const { return waiting_.size(); }
  bool installed() const { return installed_; }

 private:
  bool installed_ = false;
  std::vector<server::Request> waiting_;
};

}  // namespace zorl::control::protocol
