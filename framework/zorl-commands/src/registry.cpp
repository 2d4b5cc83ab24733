/*
 * Holds the run-time side of commands: the Json value wrapper, typed reads of a call's params, the
 * wording of errors, grants and the description of a command as JSON. Json hides a heap-held Value
 * behind value semantics, and grants and descriptions are handed out in it. describe joins a
 * command's own facts with what its two schemas give from to_json.
 */
#include "zorl/commands/registry.hpp"

#include <limits>

#include <nlohmann/json.hpp>

namespace zorl::commands::registry {

// Each constructor allocates a Value, so value_ is never null and the other methods dereference it
// without a check. Moving therefore moves the Value inside and leaves the source its own
// allocation.
Json::Json() : value_(std::make_unique<Value>()) {}
Json::Json(const Value& value) : value_(std::make_unique<Value>(value)) {}
Json::Json(Value&& value) : value_(std::make_unique<Value>(std::move(value))) {}
Json::Json(const Json& other) : value_(std::make_unique<Value>(*other.value_)) {}
// A moved-from value stays usable: it reads null.
Json::Json(Json&& other) : value_(std::make_unique<Value>(std::move(*other.value_))) {}
Json& Json::operator=(const Json& other) {
  if (this != &other) *value_ = *other.value_;
  return *this;
}
Json& Json::operator=(Json&& other) noexcept {
  // Swapping keeps both pointers set; the source ends up with this object's former value, not with
  // null.
  if (this != &other) std::swap(value_, other.value_);
  return *this;
}
Json::~Json() = default;

Json Json::object() { return Json(Value::object()); }
bool Json::is_null() const noexcept { return value_->is_null(); }
bool Json::is_object() const noexcept { return value_->is_object(); }
std::string Json::text() const { return core::json::write(*value_, core::json::Layout::Compact); }
bool operator==(const Json& a, const Json& b) noexcept { return *a.value_ == *b.value_; }

std::string_view effect_word(Effect effect) noexcept {
  switch (effect) {
    case Effect::Read:
      return "read";
    case Effect::Edit:
      return "edit";
    case Effect::File:
      return "file";
    case Effect::Device:
      return "device";
  }
  // Reached only by a value outside the enumerators, which then reads as an edit.
  return "edit";
}

std::optional<std::int64_t> Call::i64(std::string_view name) const {
  if (!params.is_object()) return std::nullopt;
  const auto it = params.find(name);
  if (it == params.end()) return std::nullopt;
  // Unsigned has to be tested first, because is_number_integer is true for unsigned values too.
  // 9223372036854775807 still fits, while 9223372036854775808 gives nullopt instead of wrapping to
  // a negative number.
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return std::int64_t(v);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  // Numbers stored as floats end here, 3.0 included.
  return std::nullopt;
}

std::optional<std::string_view> Call::str(std::string_view name) const {
  if (!params.is_object()) return std::nullopt;
  const auto it = params.find(name);
  if (it == params.end() || !it->is_string()) return std::nullopt;
  // The view points into the string held by params, so it must not outlive or survive a change of
  // that value.
  return std::string_view(it->get_ref<const std::string&>());
}

std::string Error::text() const {
  struct Print {
    std::string operator()(const Unknown& e) const {
      if (e.nearest) return "there's no command " + e.id + " (did you mean " + *e.nearest + "?)";
      return "there's no command " + e.id;
    }
    std::string operator()(const Params& e) const {
      std::string out = "the params don't fit: ";
      // The separator goes before all but the first: problems "a" and "b" end as "a; b".
      for (std::size_t i = 0; i < e.problems.size(); ++i) out += (i ? "; " : "") + e.problems[i];
      return out;
    }
    std::string operator()(const Disabled& e) const { return "it can't run now: " + e.reason; }
    std::string operator()(const NeedsPerson& e) const {
      return e.id + " works a machine or sends work out: a person confirms it in the window";
    }
    std::string operator()(const NotForAgents& e) const { return e.id + " isn't offered to agents"; }
    std::string operator()(const Failed& e) const { return e.text; }
  };
  return std::visit(Print{}, reason);
}

// The PersonKey is not read: having one to pass is the whole condition. The grant keeps its own
// copies of id and params.
Grant Grant::person_allowed(PersonKey, std::string_view id, const Value& params, std::uint64_t ask) {
  return Grant(std::string(id), Json(params), ask);
}

namespace detail {

Json describe(std::string_view id, std::string_view label, std::string_view help, std::string_view group,
              std::span<const std::string_view> keys, Effect effect, bool headless, const schema::Schema& params,
              const schema::Schema& reply, std::span<const Json> examples) {
  Value keys_list = Value::array();
  for (std::string_view k : keys) keys_list.push_back(std::string(k));
  Value examples_list = Value::array();
  for (const Json& e : examples) examples_list.push_back(e.get());
  // Members in ascending key order.
  Value out = Value::object();
  // The JSON layer keeps the order of insertion, so a new member must be added at its sorted
  // place.
  out["effect"] = std::string(effect_word(effect));
  out["examples"] = std::move(examples_list);
  out["group"] = std::string(group);
  out["headless"] = headless;
  out["help"] = std::string(help);
  out["id"] = std::string(id);
  out["keys"] = std::move(keys_list);
  out["label"] = std::string(label);
  out["params"] = params.to_json();
  out["reply"] = reply.to_json();
  return Json(std::move(out));
}

// One shared object, made at the first call, so the reference stays valid for later callers.
const Value& empty_object() {
  static const Value empty = Value::object();
  return empty;
}

bool is_null(const Value& value) noexcept { return value.is_null(); }

}  // namespace detail

}  // namespace zorl::commands::registry
