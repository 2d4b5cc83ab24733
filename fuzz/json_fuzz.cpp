// Fuzz target of the JSON text layer: parse under both duplicate-key rules, then the
// canonical writer's round trip. What parses must write, parse again, and write the
// same text again; a crash, hang, sanitizer report or a changed text is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "zorl/core/json.hpp"

#include <nlohmann/json.hpp>

namespace json = zorl::core::json;

namespace {

void round_trip(const json::Value& value) {
  for (const auto layout : {json::Layout::Pretty, json::Layout::Compact}) {
    const std::string once = json::write(value, layout);
    const auto again = json::parse(once, json::Duplicates::Reject);
    check(again.has_value());
    check(json::write(*again, layout) == once);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto strict = json::parse(text, json::Duplicates::Reject);
  const auto lenient = json::parse(text, json::Duplicates::KeepLast);
  if (!strict) check(!strict.error().message.empty());
  if (!lenient) {
    check(!lenient.error().message.empty());
    // Refusing under the lenient rule what the strict rule accepts would be a fault.
    check(!strict.has_value());
    return 0;
  }
  // Without repeated keys both rules read the same value.
  if (strict) check(*strict == *lenient);
  round_trip(*lenient);
  return 0;
}
