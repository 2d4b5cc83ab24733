// Fuzz target of the MCP argument check: a schema and arguments read from the input as
// JSON text, or grown from its bytes out of schema words, tested against each other. A
// crash, hang, sanitizer report or exception is a finding, and so is a verdict that
// changes on a second look, a sentence that is empty, not UTF-8 or not about the tool, or
// a JSON equality that is not reflexive and symmetric.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "zorl/control/rpc.hpp"
#include "zorl/core/json.hpp"
#include "zorl/core/utf8.hpp"

namespace rpc = zorl::control::rpc;
namespace json = zorl::core::json;
using rpc::Value;

namespace {

constexpr std::string_view words[] = {"type", "properties", "required", "enum", "additionalProperties", "inputSchema",
                                      "name", "integer", "number", "string", "null", "boolean", "object", "array",
                                      "t", "a", "b", "\xC3\xA9", ""};

// Values grown from bytes: each byte picks a kind, containers take a count, strings a word.
struct Grower {
  std::string_view bytes;
  std::size_t at = 0;
  std::uint8_t next() { return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at++]) : 0; }
  std::string word() { return std::string(words[next() % std::size(words)]); }
  Value grow(int depth) {
    const std::uint8_t b = next();
    switch (depth > 6 ? b % 6 : b % 8) {
      case 0: return nullptr;
      case 1: return (b & 8) != 0;
      case 2: return static_cast<std::int64_t>(static_cast<std::int8_t>(next()));
      case 3: return static_cast<double>(next()) / 4.0;
      case 4: return std::uint64_t{18446744073709551615u} - std::uint64_t{next()};
      case 5: return word();
      case 6: {
        Value a = Value::array();
        for (int n = next() % 5; n > 0; --n) a.push_back(grow(depth + 1));
        return a;
      }
      default: {
        Value o = Value::object();
        for (int n = next() % 5; n > 0; --n) o[word()] = grow(depth + 1);
        return o;
      }
    }
  }
};

void look(const Value& tools, std::string_view name, const Value& arguments) {
  std::optional<std::string> first, second;
  try {
    first = rpc::check_arguments(tools, name, arguments);
    second = rpc::check_arguments(tools, name, arguments);
  } catch (...) {
    check(false);
  }
  check(first == second);
  if (first) {
    check(!first->empty() && zorl::core::utf8::valid(*first));
    const std::string t = zorl::control::protocol::short_name(name);
    check(first->starts_with(t + ": ") || *first == "unknown tool `" + t + "`");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  Value schema, arguments;
  if (data[0] & 1) {
    Grower g{rest};
    schema = g.grow(0);
    arguments = g.grow(0);
    if (data[0] & 2) {  // arguments as an object, which most calls are
      Value o = Value::object();
      for (int n = g.next() % 6; n > 0; --n) o[g.word()] = g.grow(1);
      arguments = std::move(o);
    }
  } else {
    const std::size_t cut = std::min(rest.find('\n'), rest.size());
    auto s = json::parse(rest.substr(0, cut), json::Duplicates::KeepLast);
    auto a = json::parse(cut < rest.size() ? rest.substr(cut + 1) : std::string_view("{}"), json::Duplicates::KeepLast);
    if (!s || !a) return 0;
    schema = std::move(*s);
    arguments = std::move(*a);
  }
  Value definition = Value::object();
  definition["name"] = "t";
  definition["inputSchema"] = schema;
  const Value tools = Value::array({5, definition, Value::object()});
  look(tools, "t", arguments);
  look(tools, data[0] & 4 ? "u" : "t", arguments);
  look(schema, "t", arguments);  // whatever the list holds
  // Equality is reflexive and symmetric.
  check(rpc::same_json(arguments, arguments));
  check(rpc::same_json(schema, arguments) == rpc::same_json(arguments, schema));
  for (std::string_view type : {"null", "boolean", "string", "number", "integer", "array", "object", "other"}) {
    (void)rpc::type_matches(type, arguments);
  }
  return 0;
}
