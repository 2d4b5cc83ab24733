// The closures of the command rows, by command id: the run function of every row this
// layer drives (its own body, or its action handed to `exec` through the told
// wrapper), and the enabled predicates, check marks and changing labels. The command
// table takes them from here when it binds its rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/state/core/app.hpp"
#include "app/state/core/menu_action.hpp"
#include "app/state/core/command_registry.hpp"

namespace tavelo::app {
namespace bodies {

using Spec = zorl::commands::registry::CommandSpec<App>;
using zorl::commands::registry::Call;

// The action a row carries when one fixed action is all it does; none for the rows
// with a body of their own.
std::optional<MenuAction> action_of(std::string_view id);
// The action rows that open a sheet, a panel or a window: a told run is refused.
bool refuses_told(std::string_view id);

// The row's run function: its body, else its action through the told wrapper (or the
// window-only wrapper). Empty for an id this layer has nothing for.
Spec::RunFn run(std::string_view id);
// Why the row can't run now (none: it can); empty when the row is always available.
Spec::EnabledFn enabled(std::string_view id);
// The same, asked only by menus and key chords after `enabled`.
Spec::EnabledFn menu_enabled(std::string_view id);
Spec::CheckedFn checked(std::string_view id);
Spec::LabelFn label(std::string_view id);

// ---- reading parameters ----
// Parameters are read only from a JSON object.
// A JSON integer member; a fractional number or any other kind counts as absent, and
// a negative one as 0.
std::optional<std::uint64_t> count_param(const Call& call, std::string_view name);
// A JSON string member; anything else counts as absent.
std::optional<std::string_view> text_param(const Call& call, std::string_view name);

}  // namespace bodies
}  // namespace tavelo::app
