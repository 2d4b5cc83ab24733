// Which extra held modifiers a command's chords tolerate when a press does not match any
// chord exactly, and which commands a scope's loose match looks among.
#pragma once

#include <string_view>

#include "zorl/commands/keymap.hpp"
#include "zorl/commands/keys.hpp"

namespace tavelo::app {
namespace commands {

// The modifiers that may be held beyond the bound chord's for `id`; `primary_held` says
// whether the pressed chord has Cmd or Ctrl. Cmd is never loose, so a chord with Cmd
// never runs a command bound without it, and the other way round.
zorl::commands::keys::Mods loose_for(std::string_view id, bool primary_held);

// Whether the key map puts `id` in `scope`; an id it has no scope for is in the unnamed one.
bool in_scope(const zorl::commands::keymap::Keymap& keymap, std::string_view id, std::string_view scope);

}  // namespace commands
}  // namespace tavelo::app
