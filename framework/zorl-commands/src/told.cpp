/*
 * Builds a one-line text from a command id and its parameters, the same for equal parameters
 * whatever order their members came in.
 */
#include "zorl/commands/told.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

namespace zorl::commands::told {

namespace {

// A copy with the members of every object in ascending byte order.
registry::Value sorted(const registry::Value& v) {
  if (v.is_array()) {
    registry::Value out = registry::Value::array();
    for (const auto& item : v) out.push_back(sorted(item));
    return out;
  }
  if (!v.is_object()) return v;
  // Views and pointers into v, which stays alive throughout, so the sort moves no values.
  std::vector<std::pair<std::string_view, const registry::Value*>> members;
  for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(it.key(), &it.value());
  std::ranges::sort(members, {}, &std::pair<std::string_view, const registry::Value*>::first);
  registry::Value out = registry::Value::object();
  for (const auto& [name, value] : members) out[std::string(name)] = sorted(*value);
  return out;
}

}  // namespace

std::string trace_line(std::string_view id, const registry::Value& params) {
  std::string out(id);
  // Null, any other non-object and an empty object add nothing, not even the space: the line is
  // then the id alone.
  if (params.is_object() && !params.empty()) {
    out += ' ';
    out += core::json::write(sorted(params), core::json::Layout::Compact);
  }
  return out;
}

}  // namespace zorl::commands::told
