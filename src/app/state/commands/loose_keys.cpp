#include "app/state/commands/loose_keys.hpp"

#include <algorithm>
#include <array>

namespace tavelo::app {
namespace commands {

zorl::commands::keys::Mods loose_for(std::string_view id, bool primary_held) {
  using Mods = zorl::commands::keys::Mods;
  // Fields: cmd, ctrl, alt, shift.
  if (primary_held) {
    // A tab chord with Shift is another command's ("Cmd+Shift+1" is not "Cmd+1").
    if (id.starts_with("window.design.")) return Mods{false, true, true, false};
    return Mods{false, true, true, true};
  }
  constexpr std::array<std::string_view, 4> any_extra{"edit.escape", "edit.return", "edit.delete", "play.toggle"};
  if (std::ranges::find(any_extra, id) != any_extra.end()) return Mods{false, true, true, true};
  if (id == "view.zoom_in" || id == "view.zoom_out") return Mods{false, true, false, true};
  if (id.starts_with("satin.") || id.starts_with("object.angle.") || id.starts_with("view.fit_")) {
    return Mods{false, true, true, false};
  }
  return Mods{};
}

bool in_scope(const zorl::commands::keymap::Keymap& keymap, std::string_view id, std::string_view scope) {
  return keymap.scope(id) == scope;
}

}  // namespace commands
}  // namespace tavelo::app
