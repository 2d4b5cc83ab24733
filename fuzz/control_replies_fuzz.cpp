// Fuzz target of the lines a control client reads while it waits for a reply: the first
// byte picks the awaited id, the rest is the line. A crash or sanitizer report is a
// finding, and so is a line that is taken as JSON when the reader refuses it (or the other
// way round), a kind that contradicts the line's members, a value other than the line's,
// or a kind that changes when the value is written compactly and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "zorl/control/client.hpp"
#include "zorl/core/json.hpp"

namespace client = zorl::control::client;
namespace json = zorl::core::json;
using client::LineKind;
using json::Value;

namespace {

bool is_id(const Value& id, std::uint64_t awaited) {
  if (id.is_number_unsigned()) return id.get<std::uint64_t>() == awaited;
  if (id.is_number_integer()) return id.get<std::int64_t>() >= 0 && static_cast<std::uint64_t>(id.get<std::int64_t>()) == awaited;
  return false;
}

void check_kind(const Value& v, LineKind kind, std::uint64_t awaited) {
  const bool object = v.is_object() && !v.empty();
  const auto id = object ? v.find("id") : v.end();
  const bool has_id = object && id != v.end();
  switch (kind) {
    case LineKind::Event: check(object && v.contains("event") && !has_id); break;
    case LineKind::Reply:
      check(!object || (has_id ? id->is_null() || is_id(*id, awaited) : !v.contains("event")));
      break;
    case LineKind::Dropped: check(has_id && !id->is_null() && !is_id(*id, awaited)); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Small ids meet the ones written in the line; the largest one tests the top of the range.
  const std::uint64_t awaited = data[0] == 255 ? UINT64_MAX : data[0] % 8u;
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto got = client::classify(line, awaited);
  const auto parsed = json::parse(line, json::Duplicates::KeepLast);
  check(got.has_value() == parsed.has_value());
  if (!got) {
    check(got.error() == parsed.error().message);
    return 0;
  }
  const Value& v = got->value.get();
  check(v == *parsed);
  check_kind(v, got->kind, awaited);
  // What the server writes is what it built: the same value, written its way, is read the same.
  const bool float_id = v.is_object() && v.contains("id") && v["id"].is_number_float();
  if (!float_id) {
    const auto again = client::classify(zorl::control::protocol::write(v), awaited);
    check(again && again->kind == got->kind);
  }
  return 0;
}
