// The seam between the command registry and the widgets: the registry's resolved menus
// turned into menu Items, the key caps and the "Only you" badge shown beside command
// names, a pressed key turned into a registry chord, and `AppCommands`, through which an
// application runs command ids and asks for their key text.
//
// The namespace is `command_menus`, not `commands`: inside zorl::ui a nested `commands`
// would hide the command library's own namespace that the other modules name as
// `commands::`.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/commands/keymap.hpp"
#include "zorl/commands/keys.hpp"
#include "zorl/commands/menu.hpp"
#include "zorl/commands/registry.hpp"
#include "zorl/gui/input.hpp"
#include "zorl/ui/menu_items.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::command_menus {

using gui::Color;
using gui::Rect;
using gui::Vec2;

// ---- menus from the registry ----

// One submenu Item per resolved menu, in order: id "menu:" + title, the title as label,
// the menu's entries as children.
std::vector<menu::Item> menu_items(std::span<const commands::menu::Menu> menus, bool display);
// The Items of one menu's entries, with the menu's title as path.
std::vector<menu::Item> menu_rows(const commands::menu::Menu& menu, bool display);
// One Item per entry, in order. A command row's id is the registry item's path (the
// command id for its first plain row, else "id#n"), which `MenuBar::pick` turns back into
// the command and its fixed params; the bare id would lose a parameter row's params and
// give several rows one published name. A submenu's id is "sub:" + path + "/" + title;
// `display` is the flag `Chord::display` takes for the key text.
std::vector<menu::Item> entries(std::span<const commands::menu::Entry> entries, std::string_view path, bool display);

// ---- chords from key presses ----

// The registry chord of a pressed key, or none for a key the registry has no name for.
// Alt and Shift are copied. `portable`: Cmd when the command modifier or Ctrl is held,
// Ctrl never, so Ctrl+S and the command key give one chord. Otherwise Cmd for the Mac
// command key, or the command modifier without Ctrl, and Ctrl as held. Where the command
// modifier is Ctrl (Linux, Windows) a held Ctrl is therefore Ctrl; Super is not read.
std::optional<commands::keys::Chord> chord_of(gui::Key key, const gui::Modifiers& modifiers, bool portable);

// ---- key caps and the "Only you" badge ----

// Paints a key cap with its right edge at `right`, centred on `centre_y`: the key text
// (key symbols in the icon font) in the monospace font at 11 points, on a rounded plate.
// Answers the cap's size, so that the caller can place the next cap to its left.
Vec2 paint_keycap(Region& ui, float right, float centre_y, std::string_view key_text, Color ink);
// Paints the "Only you" badge with its right edge at `right`, centred on `centre_y`;
// answers its rectangle.
Rect paint_persons_own(Region& ui, float right, float centre_y, Color ink);
// The badge as a widget that senses hover: labelled for accessibility and explained by
// its tooltip.
Response persons_own(Region& ui);

// ---- running commands ----

// The application's side of running commands by id. An application type derives from
// `AppCommands<App>` and provides
//   static const commands::registry::Registry<App>& command_registry();  // process-wide
//   const commands::keymap::Keymap& command_keymap() const;
// and uses these operations as they are.
template <class App>
class AppCommands {
 public:
  using Reply = std::expected<commands::registry::Json, commands::registry::Error>;

  // Runs the id through the registry for that caller and answers the registry's result:
  // the reply, or why it did not run (params, caller, disabled, its own failure).
  Reply command(std::string_view id, const commands::registry::Value& args, commands::registry::Origin caller) {
    App& app = static_cast<App&>(*this);
    return App::command_registry().run_inner(app, id, args, caller);
  }
  // Runs the id from the window with no params and drops the result: callers that must
  // report a failure use `command`.
  void act(std::string_view id) {
    const commands::registry::Json none = commands::registry::Json::object();
    static_cast<void>(command(id, none.get(), commands::registry::Origin::Window));
  }
  // The command's first chord (the person's own first, else the default) as display text;
  // empty for an unknown or unbound command.
  std::string key_text(std::string_view id) const {
    const App& app = static_cast<const App&>(*this);
    if (const auto chord = app.command_keymap().shortcut(id)) return chord->display(true);
    return {};
  }

 protected:
  AppCommands() = default;
  ~AppCommands() = default;
  AppCommands(const AppCommands&) = default;
  AppCommands& operator=(const AppCommands&) = default;
};

}  // namespace zorl::ui::command_menus
