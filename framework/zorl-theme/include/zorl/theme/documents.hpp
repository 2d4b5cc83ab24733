// Theme documents ("zorl-theme/1" texts compiled into the program): the reader of a set
// of them, the plain mode themes, the record of installed sources, theme ids made from
// names, and the resolution of a theme file into tokens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/core/json.hpp"
#include "zorl/theme/options.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::theme::files {

// A source: the theme id and its document text.
using Source = std::pair<std::string, std::string>;

inline constexpr std::size_t max_document_bytes = 262'144;

// Every document checked and read, sorted by its "order"; one message for the first
// failure, and then nothing.
core::Result<std::vector<ThemeFile>> read_builtin(const std::vector<Source>& documents);

// Removes the colour keys (and the radius) that belong to another application from the
// document, its overlays and the swatches of its options.
void skip_upstream_only(core::json::Value& document);

// The plain theme "dark" or "light" (exact, lower case); none for anything else.
std::optional<ThemeFile> mode_file(std::string_view name);

// The first call in the process stores the list; every call answers whether the stored
// list equals the given one.
bool install_builtin(const std::vector<Source>& sources);

// The theme id of a name: lower case, ASCII letters and digits, one dash for any run of
// other characters, none at the ends; "theme" when nothing is left.
std::string slug(std::string_view name);

// ---- resolution; it never fails: a piece that does not read is skipped ----

// The tokens of the theme's base and tables, without options.
Tokens resolve_base(const ThemeFile& file);
// With the option values and, optionally, the colours of one tab (known tabs are the
// installed table, or `known`).
Tokens resolve_for_tab(const ThemeFile& file, const OptionValues& values, std::optional<std::string_view> tab);
Tokens resolve_for_tab(const ThemeFile& file, const OptionValues& values, std::optional<std::string_view> tab,
                       const TabTable& known);
Tokens resolve_with(const ThemeFile& file, const OptionValues& values);
Tokens resolve(const ThemeFile& file);

}  // namespace zorl::theme::files
