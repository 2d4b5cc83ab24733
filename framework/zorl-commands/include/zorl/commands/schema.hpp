// What a command accepts and replies with. A schema checks a JSON value before a command
// runs, reporting every problem as one sentence that names its place in the value, and
// tells agents what to send as a JSON Schema document.
//
//   Schema params = Schema()
//       .required_prop("path", Text{}, "The design to open")
//       .prop("copies", Integer{.min = 1, .max = 20}, "How many to open");
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/core/json.hpp"

namespace zorl::commands::schema {

class Schema;

// An optional bound; one that is not a number never fails a value.
using Bound = std::optional<double>;

// A schema held inside another one (a property's value, the items of a list), copied
// with its owner. Empty, it stands for the empty object schema.
class Nested {
 public:
  Nested();
  Nested(Schema schema);  // NOLINT: implicit, so that schemas are given as they are
  // A kind, as a schema of that kind (List{.items = Integer{}}).
  template <class K>
    requires(!std::is_same_v<std::remove_cvref_t<K>, Nested> && !std::is_same_v<std::remove_cvref_t<K>, Schema> &&
             std::is_constructible_v<Schema, K &&>)
  Nested(K&& kind);  // NOLINT: implicit, as above
  Nested(const Nested& other);
  Nested(Nested&& other) noexcept;
  Nested& operator=(const Nested& other);
  Nested& operator=(Nested&& other) noexcept;
  ~Nested();

  const Schema& get() const noexcept;
  const Schema& operator*() const noexcept { return get(); }
  const Schema* operator->() const noexcept { return &get(); }

 private:
  std::unique_ptr<Schema> schema_;
};

// A text; its length counts Unicode scalar values, not bytes.
struct Text {
  Bound min_len = {};
  Bound max_len = {};
};

struct Number {
  Bound min = {};
  Bound max = {};
};

// A number without a fractional part (3 and 3.0, not 3.5).
struct Integer {
  Bound min = {};
  Bound max = {};
};

struct Boolean {};

// A text that must be one of the choices, byte for byte.
struct OneOf {
  std::vector<std::string> choices = {};
};

struct List {
  Bound min_items = {};
  Bound max_items = {};
  Nested items = {};  // the schema of every item
};

// One property of an object schema.
struct Prop {
  std::string name;
  std::string help;  // one sentence for agents; may be empty
  Nested schema;
};

struct Object {
  std::vector<Prop> props;            // in the order they were added; names distinct
  std::vector<std::string> required;  // each name once; a name never added fails every value
};

class Schema {
 public:
  using Kind = std::variant<Text, Number, Integer, Boolean, OneOf, List, Object>;

  // The empty object schema: the params of a command that takes none.
  Schema();
  template <class K>
    requires std::is_constructible_v<Kind, K&&> && (!std::is_same_v<std::remove_cvref_t<K>, Schema>)
  Schema(K&& k) : kind(std::forward<K>(k)) {}  // NOLINT: implicit, so that calls read as the schema they build
  // Made in schema.cpp: copying, moving and dropping the variant of kinds is costly to
  // compile, and every unit that declares a command would make them again.
  Schema(const Schema&);
  Schema(Schema&&) noexcept;
  Schema& operator=(const Schema&);
  Schema& operator=(Schema&&) noexcept;
  ~Schema();

  // On an object schema: drops any property called `name` and appends the new one at the
  // end. Any other kind comes back unchanged.
  Schema prop(std::string_view name, Schema schema, std::string_view help = {}) &&;
  Schema prop(std::string_view name, Schema schema, std::string_view help = {}) const&;
  // `prop`, then `require` of that name.
  Schema required_prop(std::string_view name, Schema schema, std::string_view help = {}) &&;
  Schema required_prop(std::string_view name, Schema schema, std::string_view help = {}) const&;
  // On an object schema: appends each name not already required, in the given order.
  Schema require(std::span<const std::string_view> names) &&;
  Schema require(std::initializer_list<std::string_view> names) && {
    return std::move(*this).require(std::span<const std::string_view>(names.begin(), names.size()));
  }

  // The JSON Schema document; every object in it has its members in ascending byte order.
  core::json::Value to_json() const;

  // Checks `value`, found at `path` ("params" at the top), and appends one sentence per
  // problem, in a fixed order. Reads only as deep as the schema goes.
  void walk(const core::json::Value& value, std::string_view path, std::vector<std::string>& problems) const;

  // Every problem of a command's params, or none when there is none.
  std::optional<std::vector<std::string>> validate(const core::json::Value& value) const;

  Kind kind;
};

template <class K>
  requires(!std::is_same_v<std::remove_cvref_t<K>, Nested> && !std::is_same_v<std::remove_cvref_t<K>, Schema> &&
           std::is_constructible_v<Schema, K &&>)
Nested::Nested(K&& kind) : Nested(Schema(std::forward<K>(kind))) {}

// A list of items of the given schema, with no bounds on their number.
Schema array(Schema items);

// A text that must be one of these choices, kept in the given order.
Schema one_of(std::span<const std::string_view> choices);
inline Schema one_of(std::initializer_list<std::string_view> choices) {
  return one_of(std::span<const std::string_view>(choices.begin(), choices.size()));
}

}  // namespace zorl::commands::schema
