// Tool definitions and results, Base64, and the test of a call's arguments against the
// tool's published schema, which runs before any tool does.
#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "zorl/control/rpc.hpp"

namespace zorl::control::rpc {

namespace {
namespace checks {

// Exact comparison of two numbers of any kinds: 2 equals 2.0, but 2^53 + 1 does not equal
// the double nearest to it (the library's own == goes through double and would say so).
bool same_number(const Value& a, const Value& b) {
  const bool a_float = a.is_number_float();
  const bool b_float = b.is_number_float();
  if (a_float && b_float) return a.get<double>() == b.get<double>();
  if (a_float || b_float) {
    const Value& f = a_float ? a : b;
    const Value& i = a_float ? b : a;
    // long double holds every 64-bit integer and every double exactly on the machines we build for.
    const long double whole = i.is_number_unsigned() ? static_cast<long double>(i.get<std::uint64_t>())
                                                     : static_cast<long double>(i.get<std::int64_t>());
    return static_cast<long double>(f.get<double>()) == whole;
  }
  if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
  if (a.is_number_unsigned()) return std::cmp_equal(a.get<std::uint64_t>(), b.get<std::int64_t>());
  if (b.is_number_unsigned()) return std::cmp_equal(a.get<std::int64_t>(), b.get<std::uint64_t>());
  return a.get<std::int64_t>() == b.get<std::int64_t>();
}

std::vector<std::string> sorted_keys(const Value& object) {
  std::vector<std::string> keys;
  keys.reserve(object.size());
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());  // std::string compares bytes as unsigned: byte order
  return keys;
}

// The members of an object in ascending byte order of their names; looking each one up
// again would cost the length of the object every time.
std::vector<std::pair<const std::string*, const Value*>> sorted_members(const Value& object) {
  std::vector<std::pair<const std::string*, const Value*>> members;
  members.reserve(object.size());
  for (auto it = object.begin(); it != object.end(); ++it) members.emplace_back(&it.key(), &it.value());
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  return members;
}

std::string joined(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string out;
  for (const auto& n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

}  // namespace checks
}  // namespace

Json tool(std::string_view name, std::string_view title, std::string_view description, Json input_schema, bool changes) {
  Value annotations = Value::object();
  annotations["title"] = std::string(title);
  annotations["readOnlyHint"] = !changes;
  annotations["destructiveHint"] = changes;
  annotations["idempotentHint"] = !changes;
  annotations["openWorldHint"] = false;
  Value v = Value::object();
  v["name"] = std::string(name);
  v["title"] = std::string(title);
  v["description"] = std::string(description);
  v["inputSchema"] = std::move(input_schema.get());
  v["annotations"] = std::move(annotations);
  return v;
}

Json object(Json properties, std::vector<std::string> required) {
  Value v = Value::object();
  v["type"] = "object";
  v["properties"] = std::move(properties.get());
  v["additionalProperties"] = false;
  if (!required.empty()) {
    Value names = Value::array();
    for (auto& r : required) names.push_back(std::move(r));
    v["required"] = std::move(names);
  }
  return v;
}

Json props(std::vector<std::pair<std::string, Json>> pairs) {
  Value v = Value::object();
  for (auto& [name, schema] : pairs) v[name] = std::move(schema.get());
  return v;
}

Json text_result(std::string_view text, bool is_error) {
  Value item = Value::object();
  item["type"] = "text";
  item["text"] = std::string(text);
  Value v = Value::object();
  v["content"] = Value::array({std::move(item)});
  if (is_error) v["isError"] = true;
  return v;
}

Json image_result(std::string data, std::string_view media_type, std::string_view caption) {
  Value image = Value::object();
  image["type"] = "image";
  image["data"] = std::move(data);
  image["mimeType"] = std::string(media_type);
  Value text = Value::object();
  text["type"] = "text";
  text["text"] = std::string(caption);
  Value v = Value::object();
  v["content"] = Value::array({std::move(image), std::move(text)});
  return v;
}

std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
    out += alphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool type_matches(std::string_view type, const Value& value) {
  if (type == "null") return value.is_null();
  if (type == "boolean") return value.is_boolean();
  if (type == "string") return value.is_string();
  if (type == "number") return value.is_number();
  // The reader keeps a number written with a fraction or an exponent, or too wide for 64
  // bits, as a float: only the two integer kinds count.
  if (type == "integer") return value.is_number_integer();
  if (type == "array") return value.is_array();
  if (type == "object") return value.is_object();
  return true;
}

bool same_json(const Value& a, const Value& b) {
  // An explicit stack: argument values come from outside and may nest deeply.
  std::vector<std::pair<const Value*, const Value*>> todo{{&a, &b}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (x->is_number() && y->is_number()) {
      if (!checks::same_number(*x, *y)) return false;
      continue;
    }
    if (x->type() != y->type()) return false;
    if (x->is_array()) {
      if (x->size() != y->size()) return false;
      for (std::size_t i = 0; i < x->size(); ++i) todo.emplace_back(&(*x)[i], &(*y)[i]);
    } else if (x->is_object()) {
      if (x->size() != y->size()) return false;
      // Looked up by name, so the member order of either side doesn't matter.
      for (auto it = x->begin(); it != x->end(); ++it) {
        auto other = y->find(it.key());
        if (other == y->end()) return false;
        todo.emplace_back(&it.value(), &*other);
      }
    } else if (*x != *y) {
      return false;
    }
  }
  return true;
}

const Value* find_tool(const Value& tools, std::string_view name) {
  if (!tools.is_array()) return nullptr;
  for (const auto& t : tools) {
    if (!t.is_object()) continue;
    auto it = t.find("name");
    if (it != t.end() && it->is_string() && it->get_ref<const std::string&>() == name) return &t;
  }
  return nullptr;
}

std::optional<std::string> check_arguments(const Value& tools, std::string_view name, const Value& arguments) {
  const std::string t = protocol::short_name(name);
  const Value* definition = find_tool(tools, name);
  if (!definition) return fmt::format("unknown tool `{}`", t);
  static const Value none;
  const Value* schema = &none;
  if (auto it = definition->find("inputSchema"); it != definition->end()) schema = &*it;
  if (!arguments.is_object()) return fmt::format("{}: arguments must be an object", t);

  auto member = [&](std::string_view key) -> const Value* {
    if (!schema->is_object()) return nullptr;
    auto it = schema->find(key);
    return it == schema->end() ? nullptr : &*it;
  };

  if (const Value* required = member("required"); required && required->is_array()) {
    for (const auto& k : *required) {
      if (!k.is_string()) continue;
      const auto& key = k.get_ref<const std::string&>();
      auto it = arguments.find(key);
      if (it == arguments.end() || it->is_null()) return fmt::format("{}: missing required argument `{}`", t, key);
    }
  }

  const Value* extra = member("additionalProperties");
  const bool extra_allowed = extra && extra->is_boolean() && extra->get<bool>();
  const Value* properties = member("properties");
  const auto members = checks::sorted_members(arguments);

  if (!properties || !properties->is_object()) {
    if (!extra_allowed && !members.empty()) {
      return fmt::format("{}: unknown argument `{}`; its arguments are: none", t, protocol::short_name(*members.front().first));
    }
    return std::nullopt;
  }

  for (const auto& [name_of, value_of] : members) {
    const std::string& key = *name_of;
    auto p = properties->find(key);
    if (p == properties->end()) {
      if (extra_allowed) continue;
      return fmt::format("{}: unknown argument `{}`; its arguments are: {}", t, protocol::short_name(key),
                         checks::joined(checks::sorted_keys(*properties)));
    }
    const Value& v = *value_of;
    if (v.is_null() || !p->is_object()) continue;
    if (auto type = p->find("type"); type != p->end()) {
      bool matches = true;
      if (type->is_string()) {
        matches = type_matches(type->get_ref<const std::string&>(), v);
      } else if (type->is_array()) {
        matches = std::any_of(type->begin(), type->end(), [&](const Value& y) {
          return y.is_string() && type_matches(y.get_ref<const std::string&>(), v);
        });
      }
      if (!matches) return fmt::format("{}: argument `{}` must be of type {}", t, key, protocol::write(*type));
    }
    if (auto allowed = p->find("enum"); allowed != p->end() && allowed->is_array()) {
      const bool listed = std::any_of(allowed->begin(), allowed->end(), [&](const Value& e) { return same_json(e, v); });
      if (!listed) return fmt::format("{}: `{}` must be one of {}", t, key, protocol::write(*allowed));
    }
  }
  return std::nullopt;
}

}  // namespace zorl::control::rpc
