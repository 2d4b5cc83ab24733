/*
 * Describes the shape of command parameters, writes it as JSON Schema and checks values against
 * it. A Schema holds one kind out of a variant, and lists and objects hold further schemas through
 * Nested, so both to_json and walk recurse along the same tree. The builders grow an object schema
 * step by step. validate starts walk at the top, and every level appends to one shared list of
 * problems, so a caller sees them all at once. Member order is fixed by sorting, which keeps the
 * output the same however the input was ordered.
 */
#include "zorl/commands/schema.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "unicode.hpp"
#include "zorl/core/text.hpp"

namespace zorl::commands::schema {

using core::json::Value;

// ---- Nested ----

Nested::Nested() = default;
Nested::Nested(Schema schema) : schema_(std::make_unique<Schema>(std::move(schema))) {}
// Copies the whole subtree, so changing one copy leaves the other alone. An empty Nested stays
// empty.
Nested::Nested(const Nested& other) : schema_(other.schema_ ? std::make_unique<Schema>(*other.schema_) : nullptr) {}
Nested::Nested(Nested&& other) noexcept = default;
Nested& Nested::operator=(const Nested& other) {
  // The new copy is complete before the old schema is released, so other may even lie inside the
  // schema being replaced.
  if (this != &other) schema_ = other.schema_ ? std::make_unique<Schema>(*other.schema_) : nullptr;
  return *this;
}
Nested& Nested::operator=(Nested&& other) noexcept = default;
Nested::~Nested() = default;

// ---- Schema ----

Schema::Schema() : kind(Object{}) {}
Schema::Schema(const Schema&) = default;
Schema::Schema(Schema&&) noexcept = default;
Schema& Schema::operator=(const Schema&) = default;
Schema& Schema::operator=(Schema&&) noexcept = default;
Schema::~Schema() = default;

// An empty Nested, default-made or moved from, reads as an object schema without members, so
// callers never meet a null. The static cannot recurse, since a default Schema holds a plain
// Object.
const Schema& Nested::get() const noexcept {
  static const Schema empty_object;
  return schema_ ? *schema_ : empty_object;
}

namespace {

// ---- words and numbers of the problems ----

const char* kind_word(const Schema::Kind& kind) {
  return std::visit(core::Overload{
                        [](const Text&) { return "text"; },
                        [](const Number&) { return "a number"; },
                        [](const Integer&) { return "a whole number"; },
                        [](const Boolean&) { return "true or false"; },
                        [](const OneOf&) { return "one of its choices"; },
                        [](const List&) { return "a list"; },
                        [](const Object&) { return "an object"; },
                    },
                    kind);
}

const char* value_word(const Value& v) {
  switch (v.type()) {
    case Value::value_t::boolean: return "true or false";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return "a number";
    case Value::value_t::string: return "text";
    case Value::value_t::array: return "a list";
    case Value::value_t::object: return "an object";
    default: return "null";
  }
}

// Decides on the JSON type alone. Integer lets every number through so that walk can tell 3.0,
// which passes, from 3.5, which gets a message naming the number.
bool kind_accepts(const Schema::Kind& kind, const Value& v) {
  return std::visit(core::Overload{
                        [&](const Text&) { return v.is_string(); },
                        [&](const Number&) { return v.is_number(); },
                        [&](const Integer&) { return v.is_number(); },
                        [&](const Boolean&) { return v.is_boolean(); },
                        [&](const OneOf&) { return v.is_string(); },
                        [&](const List&) { return v.is_array(); },
                        [&](const Object&) { return v.is_object(); },
                    },
                    kind);
}

// A whole number below 10^15 in size, which both forms write without a fraction.
bool small_whole(double b) { return std::trunc(b) == b && std::fabs(b) < 1e15; }

// A bound in a problem: 3 rather than 3.0; anything else in plain decimals with the fewest
// digits that read back the same (0.5).
std::string bound_text(double b) {
  // 3.0 gives "3". From 1e15 on, to_chars writes the digits instead.
  if (small_whole(b)) return std::to_string(static_cast<std::int64_t>(b));
  // Plain decimals of a double take at most some 330 characters (5e-324 in full).
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, b, std::chars_format::fixed);
  // to_chars adds no terminator, so the end comes from r.ptr. The buffer holds the longest fixed
  // form, which is why the error code is not looked at.
  return std::string(buf, r.ptr);
}

// Whole bounds become JSON integers, so 3.0 is written as 3. Infinity and NaN have no JSON number
// and become null.
Value bound_json(double b) {
  if (small_whole(b)) return Value(static_cast<std::int64_t>(b));
  if (std::isfinite(b)) return Value(b);
  return Value(nullptr);
}

// Both limits are inclusive and an unset one is skipped. With limits 1 and 5 at path "x", 5 passes
// and 7 adds "x: it must be at most 5".
void check_bounds(double v, const Bound& lo, const Bound& hi, std::string_view path, std::string_view word,
                  std::vector<std::string>& problems) {
  // Plain comparisons: a bound that is not a number compares false and never fails.
  if (lo && v < *lo) problems.push_back(std::string(path) + ": " + std::string(word) + " must be at least " + bound_text(*lo));
  if (hi && v > *hi) problems.push_back(std::string(path) + ": " + std::string(word) + " must be at most " + bound_text(*hi));
}

// Member "b" below "a" gives "a.b"; the "params" that validate passes in is the top.
std::string member_path(std::string_view path, std::string_view name) {
  // Directly below the top a member is named alone: "x", not "params.x".
  if (path == "params") return std::string(name);
  std::string out(path);
  out += '.';
  out += name;
  return out;
}

// Indexes count from 0, so the third item of "rows" is "rows[2]".
std::string item_path(std::string_view path, std::size_t index) {
  return std::string(path) + "[" + std::to_string(index) + "]";
}

std::string in_quotes(std::string_view text) { return "\"" + unicode::quotable(text) + "\""; }

// Reports missing members first, in the order they were required, then goes through the present
// ones by name. Expects v to be an object, which walk has checked before.
void walk_object(const Object& o, const Value& v, std::string_view path, std::vector<std::string>& problems) {
  for (const std::string& name : o.required) {
    if (!v.contains(name)) problems.push_back(member_path(path, name) + ": is required");
  }
  // Members in ascending byte order of their names, whatever order the text had: the
  // JSON layer keeps the written order.
  std::vector<std::pair<std::string_view, const Value*>> members;
  members.reserve(v.size());
  // Views and pointers into v, not copies; they hold because v is not changed during the walk.
  for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(it.key(), &it.value());
  std::ranges::sort(members, {}, &std::pair<std::string_view, const Value*>::first);
  std::string takes;  // the "(it takes …)" part, made at the first unknown member
  for (const auto& [name, value] : members) {
    const auto prop = std::ranges::find(o.props, name, &Prop::name);
    if (prop != o.props.end()) {
      // A known member is checked by its own schema, which adds its problems under the longer
      // path.
      prop->schema->walk(*value, member_path(path, name), problems);
      continue;
    }
    // The text is the same for each unknown member, so it is built once and reused. It lists the
    // props in the order they were added: with "a" and "b" it reads "(it takes a, b)".
    if (takes.empty()) {
      if (o.props.empty()) {
        takes = "(this takes none)";
      } else {
        takes = "(it takes ";
        for (std::size_t i = 0; i < o.props.size(); ++i) {
          if (i > 0) takes += ", ";
          takes += o.props[i].name;
        }
        takes += ")";
      }
    }
    problems.push_back(member_path(path, name) + ": isn't a parameter " + takes);
  }
}

// An object with its members in ascending byte order of their names.
Value sorted_object(std::vector<std::pair<std::string, Value>> members) {
  std::ranges::sort(members, {}, &std::pair<std::string, Value>::first);
  Value out = Value::object();
  for (auto& [k, v] : members) out[k] = std::move(v);
  return out;
}

}  // namespace

// ---- builders ----

Schema Schema::prop(std::string_view name, Schema schema, std::string_view help) && {
  if (auto* o = std::get_if<Object>(&kind)) {
    std::erase_if(o->props, [&](const Prop& p) { return p.name == name; });
    o->props.push_back(Prop{std::string(name), std::string(help), Nested(std::move(schema))});
  }
  return std::move(*this);
}

Schema Schema::prop(std::string_view name, Schema schema, std::string_view help) const& {
  // Works on a copy, so the receiver keeps its state; the temporary selects the overload that
  // moves.
  return Schema(*this).prop(name, std::move(schema), help);
}

Schema Schema::required_prop(std::string_view name, Schema schema, std::string_view help) && {
  // require takes a span, so the single name needs an array that lives through the call.
  const std::string_view names[] = {name};
  return std::move(*this).prop(name, std::move(schema), help).require(names);
}

Schema Schema::required_prop(std::string_view name, Schema schema, std::string_view help) const& {
  return Schema(*this).required_prop(name, std::move(schema), help);
}

// Does nothing to a schema that is not an object. Each name should also be a prop: otherwise
// walk_object reports it as missing when absent and as unknown when present.
Schema Schema::require(std::span<const std::string_view> names) && {
  if (auto* o = std::get_if<Object>(&kind)) {
    for (std::string_view n : names) {
      // A name is kept once, so a missing member is reported once.
      if (std::ranges::find(o->required, n) == o->required.end()) o->required.emplace_back(n);
    }
  }
  return std::move(*this);
}

Schema array(Schema items) { return List{.min_items = {}, .max_items = {}, .items = Nested(std::move(items))}; }

// Copies the choices, so the caller's views need not last. With no choices every string is
// refused.
Schema one_of(std::span<const std::string_view> choices) {
  OneOf o;
  o.choices.assign(choices.begin(), choices.end());
  return o;
}

// ---- to_json ----

Value Schema::to_json() const {
  using Members = std::vector<std::pair<std::string, Value>>;
  const auto bounds = [](Members& m, const char* lo_key, const Bound& lo, const char* hi_key, const Bound& hi) {
    if (lo) m.emplace_back(lo_key, bound_json(*lo));
    if (hi) m.emplace_back(hi_key, bound_json(*hi));
  };
  Members m;
  std::visit(core::Overload{
                 [&](const Text& k) {
                   m.emplace_back("type", "string");
                   bounds(m, "minLength", k.min_len, "maxLength", k.max_len);
                 },
                 [&](const Number& k) {
                   m.emplace_back("type", "number");
                   bounds(m, "minimum", k.min, "maximum", k.max);
                 },
                 [&](const Integer& k) {
                   m.emplace_back("type", "integer");
                   bounds(m, "minimum", k.min, "maximum", k.max);
                 },
                 [&](const Boolean&) { m.emplace_back("type", "boolean"); },
                 [&](const OneOf& k) {
                   m.emplace_back("type", "string");
                   Value choices = Value::array();
                   for (const std::string& c : k.choices) choices.push_back(c);
                   m.emplace_back("enum", std::move(choices));
                 },
                 [&](const List& k) {
                   m.emplace_back("type", "array");
                   m.emplace_back("items", k.items->to_json());
                   bounds(m, "minItems", k.min_items, "maxItems", k.max_items);
                 },
                 [&](const Object& k) {
                   m.emplace_back("type", "object");
                   Members props;
                   for (const Prop& p : k.props) {
                     Value one = p.schema->to_json();
                     // The help belongs to the Prop, not to its schema, so it is merged in here.
                     // Rebuilding through sorted_object puts "description" in its place: a text
                     // with a maximum gets description, maxLength, type.
                     if (!p.help.empty()) {
                       Members with;
                       for (auto it = one.begin(); it != one.end(); ++it) with.emplace_back(it.key(), std::move(it.value()));
                       with.emplace_back("description", p.help);
                       one = sorted_object(std::move(with));
                     }
                     props.emplace_back(p.name, std::move(one));
                   }
                   m.emplace_back("properties", sorted_object(std::move(props)));
                   // Left out when empty; otherwise the names keep the order in which they were
                   // required.
                   if (!k.required.empty()) {
                     Value required = Value::array();
                     for (const std::string& r : k.required) required.push_back(r);
                     m.emplace_back("required", std::move(required));
                   }
                   // States the rule walk_object applies, where an unknown member is a problem.
                   m.emplace_back("additionalProperties", false);
                 },
             },
             kind);
  return sorted_object(std::move(m));
}

// ---- walk ----

void Schema::walk(const Value& value, std::string_view path, std::vector<std::string>& problems) const {
  // A wrong type gives one problem, such as "x: must be a number, not text", and ends the check
  // here. The branches below depend on it: get_ref and get would throw on a value of another type.
  if (!kind_accepts(kind, value)) {
    problems.push_back(std::string(path) + ": must be " + kind_word(kind) + ", not " + value_word(value));
    return;
  }
  std::visit(core::Overload{
                 [&](const Text& k) {
                   const auto& text = value.get_ref<const std::string&>();
                   // The limits apply to unicode::count, not to text.size(), which would count
                   // bytes.
                   check_bounds(static_cast<double>(unicode::count(text)), k.min_len, k.max_len, path, "its length",
                                problems);
                 },
                 [&](const Number& k) { check_bounds(value.get<double>(), k.min, k.max, path, "it", problems); },
                 [&](const Integer& k) {
                   const double v = value.get<double>();
                   // Only a float can have a fraction. 3.0 goes on to the bounds, while 3.5 adds
                   // "x: must be a whole number, not 3.5" and skips them.
                   if (value.is_number_float() && std::trunc(v) != v) {
                     std::string number;
                     core::json::write_number(number, v);
                     problems.push_back(std::string(path) + ": must be a whole number, not " + number);
                     return;
                   }
                   check_bounds(v, k.min, k.max, path, "it", problems);
                 },
                 [&](const Boolean&) {},
                 [&](const OneOf& k) {
                   const auto& text = value.get_ref<const std::string&>();
                   // The match is exact, case included.
                   if (std::ranges::find(k.choices, text) != k.choices.end()) return;
                   std::string problem = std::string(path) + ": " + in_quotes(text) + " isn't one of ";
                   for (std::size_t i = 0; i < k.choices.size(); ++i) {
                     if (i > 0) problem += ", ";
                     problem += in_quotes(k.choices[i]);
                   }
                   problems.push_back(std::move(problem));
                 },
                 [&](const List& k) {
                   // A wrong number of items does not stop the walk, so the items are still
                   // checked one by one.
                   check_bounds(static_cast<double>(value.size()), k.min_items, k.max_items, path,
                                "its number of items", problems);
                   for (std::size_t i = 0; i < value.size(); ++i) k.items->walk(value[i], item_path(path, i), problems);
                 },
                 [&](const Object& k) { walk_object(k, value, path, problems); },
             },
             kind);
}

// Returns nullopt when the value fits, so a returned list is never empty. A problem with the value
// itself carries the starting path, as in "params: must be an object, not a list".
std::optional<std::vector<std::string>> Schema::validate(const Value& value) const {
  std::vector<std::string> problems;
  walk(value, "params", problems);
  if (problems.empty()) return std::nullopt;
  return problems;
}

}  // namespace zorl::commands::schema
