// The framework's shared English wording: one compiled-in table of texts keyed by dotted
// ids, and the filling of the named placeholders ("{count} more") that some texts hold.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zorl::ui::ui_text {

struct Row {
  std::string_view key;
  std::string_view text;
};

// A placeholder's name and the value put in its place.
using Pair = std::pair<std::string_view, std::string_view>;

// Every row, sorted by key bytes; lookups depend on that order.
std::span<const Row> table() noexcept;

// The text of the row whose key is exactly `key`; otherwise `key` itself, so a missing
// row shows its key on screen. Never allocates.
std::string_view tr_by_id(std::string_view key) noexcept;
std::string_view tr(std::string_view key) noexcept;

// `interpolate` over the text of `key`.
std::string format(std::string_view key, std::span<const Pair> pairs);
std::string format(std::string_view key, std::initializer_list<Pair> pairs);

// Replaces each "{name}" by the value of the first pair with that name. A placeholder
// runs from a "{" to the first "}" after it (so its name may hold a "{"); an unknown one
// stays as written, an unclosed "{" keeps the rest as it is, values are not scanned again
// and there is no escape for braces.
std::string interpolate(std::string_view text, std::span<const Pair> pairs);
std::string interpolate(std::string_view text, std::initializer_list<Pair> pairs);

}  // namespace zorl::ui::ui_text
