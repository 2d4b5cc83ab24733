// Helpers shared by the theme readers: members in byte order, lookups, messages.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/core/json.hpp"

namespace zorl::theme::files::detail {

// An object's members in ascending byte order of their keys, a repeated key keeping
// its last value.
std::vector<std::pair<std::string_view, const core::json::Value*>> sorted(const core::json::Value& object);
// The member under `key` (the last when repeated), or null.
const core::json::Value* member(const core::json::Value& object, std::string_view key);
// The key in backticks, as messages name it.
std::string tick(std::string_view key);
// Unicode White_Space removed at both ends.
std::string_view trim(std::string_view s);
bool is_color_key(std::string_view key);
// The object rebuilt with its keys in byte order, so that written records come out sorted.
core::json::Value sorted_object(const core::json::Value& object);
// The options the window applies itself rather than through the tokens' resolution:
// "blur", "tab_colours", "tab_fade_ms" and "opacity".
bool is_runtime(std::string_view id);

}  // namespace zorl::theme::files::detail
