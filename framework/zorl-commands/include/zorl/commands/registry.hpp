// The one table of an application's commands. Every action of the program is a row:
// menus, key chords, the command palette, buttons, workflow steps and agents all name a
// command by its id and run it through `run_inner`, which checks the request in a fixed
// order and then calls the row's run function. Generic over the application type; the
// table is written once as literal rows and never changes afterwards.
//
// JSON values cross this header only by reference or inside `Json`, so that the JSON
// library stays out of every file that includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/commands/keymap.hpp"
#include "zorl/commands/schema.hpp"
#include "zorl/commands/search.hpp"
#include "zorl/core/json.hpp"

namespace zorl::commands::menu {
struct MenuDef;
struct Def;
struct MenuBar;
struct Entry;
}  // namespace zorl::commands::menu

namespace zorl::commands::registry {

using core::json::Value;

// An owned JSON value (null when made empty), copied with its owner.
class Json {
 public:
  Json();  // null
  Json(const Value& value);  // NOLINT: implicit, a value is handed over as it is
  Json(Value&& value);       // NOLINT: as above
  Json(const Json& other);
  Json(Json&& other);
  Json& operator=(const Json& other);
  Json& operator=(Json&& other) noexcept;
  ~Json();

  static Json object();  // {}

  const Value& get() const noexcept { return *value_; }
  Value& get() noexcept { return *value_; }
  const Value& operator*() const noexcept { return *value_; }
  const Value* operator->() const noexcept { return value_.get(); }

  bool is_null() const noexcept;
  bool is_object() const noexcept;
  // Compact JSON text; for tests and logs.
  std::string text() const;
  friend bool operator==(const Json& a, const Json& b) noexcept;

 private:
  std::unique_ptr<Value> value_;
};

// What a run touches, as agents are told.
enum class Effect : std::uint8_t { Read, Edit, File, Device };
// "read", "edit", "file", "device".
std::string_view effect_word(Effect effect) noexcept;

// Where a run request comes from: a person in the window, or an agent or workflow
// script acting on the person's behalf.
enum class Origin : std::uint8_t { Window, Told };

// What a run function receives; its parts live for the run.
struct Call {
  std::string_view id;
  const Value& params;  // an object (empty when the request had none)
  Origin origin;

  // The member when it holds a JSON integer that fits 64 signed bits; none for 2.0,
  // "2", a wider number, any other kind, or params that are not an object.
  std::optional<std::int64_t> i64(std::string_view name) const;
  // The member's text when it holds a JSON string; borrowed from `params`.
  std::optional<std::string_view> str(std::string_view name) const;
};

// Why a request did not run, or the run's own failure; `text` is what people read.
struct Unknown {
  std::string id;  // as given
  std::optional<std::string> nearest;
};
struct Params {
  std::vector<std::string> problems;
};
struct Disabled {
  std::string reason;
};
struct NeedsPerson {
  std::string id;
};
struct NotForAgents {
  std::string id;
};
struct Failed {
  std::string text;
};

struct Error {
  std::variant<Unknown, Params, Disabled, NeedsPerson, NotForAgents, Failed> reason;
  std::string text() const;
};

class Grant;

// The key of the one place that may make grants: the window's confirmation, where a
// person allows an agent's request. That code defines `PersonConfirmation`; nothing
// else can make the key, so no other caller can lift the rule that a person confirms
// work sent to a machine.
struct PersonConfirmation;
class PersonKey {
  PersonKey() = default;
  friend struct PersonConfirmation;
};

// A person's permission for one told request of a command that works a machine or
// sends work out. It binds that id and those params; it is used once.
class Grant {
 public:
  static Grant person_allowed(PersonKey, std::string_view id, const Value& params, std::uint64_t ask);

  Grant(Grant&&) = default;
  Grant& operator=(Grant&&) = default;
  Grant(const Grant&) = delete;
  Grant& operator=(const Grant&) = delete;

  const std::string& id() const noexcept { return id_; }
  const Json& params() const noexcept { return params_; }
  std::uint64_t ask() const noexcept { return ask_; }

 private:
  Grant(std::string id, Json params, std::uint64_t ask) : id_(std::move(id)), params_(std::move(params)), ask_(ask) {}
  std::string id_;
  Json params_;
  std::uint64_t ask_;
};

// A run's reply, or its failure text told as it stands.
using Reply = std::expected<Json, std::string>;

template <class App>
struct CommandSpec {
  using EnabledFn = std::function<std::optional<std::string>(const App&)>;
  using CheckedFn = std::function<bool(const App&, const Value&)>;
  using LabelFn = std::function<std::string(const App&)>;
  using RunFn = std::function<Reply(App&, const Call&)>;

  std::string_view id = {};  // "file.new"
  std::string_view label = {};
  std::string_view help = {};
  std::string_view icon = {};
  std::string_view group = {};
  std::vector<std::string_view> keywords = {};
  std::vector<std::string_view> keys = {};  // default chords, saved form
  std::string_view scope = {};              // empty: everywhere
  Effect effect = Effect::Edit;
  bool headless = false;
  bool agents = true;
  bool palette = true;
  bool locked = false;
  std::uint8_t check_style = 0;  // 0 or 1
  bool edits_text = false;
  bool not_while_typing = false;
  schema::Schema params = {};
  schema::Schema reply = {};
  std::vector<Json> examples = {};
  EnabledFn enabled = {};
  EnabledFn menu_enabled = {};  // only menus and listings ask it
  CheckedFn checked = {};
  LabelFn live_label = {};
  RunFn run_fn = {};
  // Every told run is refused: the row opens a dialog that only a person can answer.
  bool window_only = false;
  // A told run is refused while this gives a reason: rows a person may press to no effect
  // (Undo with nothing to undo) would otherwise tell an agent they ran.
  EnabledFn told_enabled = {};

  // Stores the run function and hands the row back, for rows written as one expression.
  CommandSpec run(RunFn body) && {
    run_fn = std::move(body);
    return std::move(*this);
  }

  // What agents receive: ten members in key order, the table's own label and keys.
  Json describe() const;
  // The reason the command is unavailable in menus and listings, or none.
  std::optional<std::string> is_menu_enabled(const App& app) const {
    if (enabled) {
      if (auto reason = enabled(app)) return reason;
    }
    if (menu_enabled) return menu_enabled(app);
    return std::nullopt;
  }
  // The reason a teller's run would be refused before it starts, or none: listings for
  // agents say it, so that no agent is offered a row it can never run.
  std::optional<std::string> why_not_told(const App& app) const {
    if (enabled) {
      if (auto reason = enabled(app)) return reason;
    }
    if (told_enabled) {
      if (auto reason = told_enabled(app)) return reason;
    }
    if (window_only) return std::string(id) + " opens a dialog: it runs from the window";
    return std::nullopt;
  }
  std::string label_for(const App& app) const { return live_label ? live_label(app) : std::string(label); }
  // The command can run with no params: its schema requires nothing.
  bool takes_no_params() const {
    const auto* object = std::get_if<schema::Object>(&params.kind);
    return object == nullptr || object->required.empty();
  }
};

// One command as the window's listings show it; views refer to the table.
struct Row {
  std::string_view id;
  std::string label;
  std::string_view help;
  std::string_view icon;
  std::string_view group;
  std::string_view scope;
  std::span<const std::string_view> keywords;
  std::vector<keys::Chord> keys;
  std::vector<keys::Chord> defaults;
  std::optional<std::string> enabled;  // the reason it is unavailable
  bool locked = false;
  bool agents = false;
  bool no_params = false;
  bool palette = false;
  std::optional<bool> checked;
  Effect effect = Effect::Edit;
};

namespace detail {
Json describe(std::string_view id, std::string_view label, std::string_view help, std::string_view group,
              std::span<const std::string_view> keys, Effect effect, bool headless, const schema::Schema& params,
              const schema::Schema& reply, std::span<const Json> examples);
// The empty object standing in for null params.
const Value& empty_object();
bool is_null(const Value& value) noexcept;
}  // namespace detail

template <class App>
Json CommandSpec<App>::describe() const {
  return detail::describe(id, label, help, group, keys, effect, headless, params, reply, examples);
}

template <class App>
class Registry {
 public:
  using Spec = CommandSpec<App>;

  Registry() = default;
  explicit Registry(std::vector<Spec> specs) : specs_(std::move(specs)) {}

  std::span<const Spec> specs() const noexcept { return specs_; }

  // The first row with this id, byte for byte; no origin rule applies.
  const Spec* get(std::string_view id) const {
    for (const Spec& s : specs_) {
      if (s.id == id) return &s;
    }
    return nullptr;
  }

  std::expected<const Spec*, Error> lookup(std::string_view id, Origin origin) const {
    if (const Spec* s = get(id)) {
      if (origin == Origin::Told && !s->agents) return std::unexpected(Error{NotForAgents{std::string(s->id)}});
      return s;
    }
    // A teller is only ever pointed at ids it may use.
    std::vector<std::string_view> ids;
    ids.reserve(specs_.size());
    for (const Spec& s : specs_) {
      if (origin == Origin::Window || s.agents) ids.push_back(s.id);
    }
    std::optional<std::string> nearest;
    if (auto near = search::closest(id, ids)) nearest = std::string(*near);
    return std::unexpected(Error{Unknown{std::string(id), std::move(nearest)}});
  }

  // The one operation that runs commands. Requests from the window and from tellers
  // alike; a command that works a machine never runs told without a person's grant.
  std::expected<Json, Error> run_inner(App& app, std::string_view id, const Value& params, Origin origin) const {
    return run(app, id, params, origin, false);
  }

  // A told run the person allowed: only the confirmation rule is lifted.
  std::expected<Json, Error> run_granted(App& app, Grant&& grant) const {
    const Grant used = std::move(grant);
    return run(app, used.id(), used.params().get(), Origin::Told, true);
  }

  std::vector<Row> rows(const App& app, const keymap::Keymap& map) const {
    std::vector<Row> out;
    out.reserve(specs_.size());
    for (const Spec& s : specs_) {
      Row r{.id = s.id,
            .label = s.label_for(app),
            .help = s.help,
            .icon = s.icon,
            .group = s.group,
            .scope = s.scope,
            .keywords = s.keywords,
            .keys = {},
            .defaults = {},
            .enabled = s.is_menu_enabled(app),
            .locked = s.locked,
            .agents = s.agents,
            .no_params = s.takes_no_params(),
            .palette = false,
            .checked = std::nullopt,
            .effect = s.effect};
      const auto current = map.keys(s.id);
      const auto defaults = map.defaults(s.id);
      r.keys.assign(current.begin(), current.end());
      r.defaults.assign(defaults.begin(), defaults.end());
      r.palette = s.palette && r.no_params;
      if (r.no_params && s.checked) r.checked = s.checked(app, detail::empty_object());
      out.push_back(std::move(r));
    }
    return out;
  }

  // The key map of the table's defaults, scopes and locks, with nothing chosen.
  keymap::Keymap keymap() const {
    std::vector<std::pair<std::string_view, std::vector<std::string_view>>> defaults;
    std::vector<std::pair<std::string_view, std::string_view>> scopes;
    std::vector<std::string_view> locked;
    for (const Spec& s : specs_) {
      defaults.emplace_back(s.id, s.keys);
      scopes.emplace_back(s.id, s.scope);
      if (s.locked) locked.push_back(s.id);
    }
    return keymap::Keymap::make(defaults).with_scopes(scopes).with_locked(locked);
  }

  // Menus as data, resolved against the table: defined with the menus.
  menu::MenuBar menus(const App& app, const keymap::Keymap& map, std::span<const menu::MenuDef> defs,
                      bool dialog_open, bool typing) const;
  std::vector<menu::Entry> resolve(const App& app, const keymap::Keymap& map, std::span<const menu::Def> rows,
                                   std::map<std::string, std::size_t, std::less<>>& counts, bool typing) const;

 private:
  std::expected<Json, Error> run(App& app, std::string_view id, const Value& given, Origin origin,
                                 bool granted) const {
    auto found = lookup(id, origin);
    if (!found) return std::unexpected(std::move(found.error()));
    const Spec& s = **found;
    const Value& params = detail::is_null(given) ? detail::empty_object() : given;
    std::vector<std::string> problems;
    s.params.walk(params, "params", problems);
    if (!problems.empty()) return std::unexpected(Error{Params{std::move(problems)}});
    if (origin == Origin::Told && !granted && s.effect == Effect::Device) {
      return std::unexpected(Error{NeedsPerson{std::string(s.id)}});
    }
    if (s.enabled) {
      if (auto reason = s.enabled(app)) return std::unexpected(Error{Disabled{std::move(*reason)}});
    }
    if (origin == Origin::Told && s.told_enabled) {
      if (auto reason = s.told_enabled(app)) return std::unexpected(Error{Disabled{std::move(*reason)}});
    }
    if (!s.run_fn) return std::unexpected(Error{Failed{std::string(s.id) + " isn't wired to anything"}});
    Reply reply = s.run_fn(app, Call{s.id, params, origin});
    if (!reply) return std::unexpected(Error{Failed{std::move(reply.error())}});
    if (reply->is_null()) return Json::object();
    return std::move(*reply);
  }

  std::vector<Spec> specs_;
};

}  // namespace zorl::commands::registry
