// Menus as data. The application writes its menus every frame as plain rows naming
// command ids, submenus, separators and notes; resolving them against the command table,
// the key map and the application's state gives the bar the menu widgets draw: labels,
// chords, why an item can't be chosen, tick marks and fixed params. The widgets report
// the chosen item's path, and `pick` turns it into the command to run next frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/commands/keymap.hpp"
#include "zorl/commands/registry.hpp"

namespace zorl::commands::menu {

using registry::Json;

struct Def;

// A command row: fixed params and a label of its own are optional.
struct Cmd {
  std::string_view id;  // lives as long as the program
  std::optional<Json> params = {};
  std::optional<std::string> label = {};
};
struct Sub {
  std::string title;
  std::vector<Def> rows;
};
struct Sep {};
// A line that can't be chosen, such as "No recent designs".
struct Note {
  std::string text;
};

struct Def {
  std::variant<Cmd, Sub, Sep, Note> row;
  Def(Cmd c) : row(std::move(c)) {}    // NOLINT: rows are written as their kind
  Def(Sub s) : row(std::move(s)) {}    // NOLINT
  Def(Sep s) : row(s) {}               // NOLINT
  Def(Note n) : row(std::move(n)) {}   // NOLINT
};

struct MenuDef {
  std::string title;
  std::vector<Def> rows;
};

MenuDef menu(std::string_view title, std::vector<Def> rows);
Def sub(std::string title, std::vector<Def> rows);
Def cmd_with(std::string_view id, Json params, std::string label);

struct MenuItem {
  std::string path = {};  // the id for a command's first plain row, else "id#n"
  std::string label = {};
  std::optional<std::string> disabled = {};  // why it can't be chosen now
  std::optional<keys::Chord> chord = {};
  std::optional<Json> params = {};
  std::string_view id = {};
  std::string_view icon = {};
  std::uint8_t check = 0;  // 0 none; 1 or 2 the tick style
  std::optional<bool> checked = {};
  bool edits_text = false;
};

struct Entry;
struct SubEntries {
  std::string title;
  std::vector<Entry> entries;
};
struct Entry {
  std::variant<MenuItem, SubEntries, Sep, Note> entry;
};

struct Menu {
  std::string title;
  std::vector<Entry> entries;
};

// What choosing an item runs.
struct Pick {
  std::string_view id;
  Json params;
};

// The reason every item reads while a dialog is open.
inline constexpr std::string_view dialog_reason = "Finish the open dialog first";

struct MenuBar {
  std::vector<Menu> menus;

  // Every item, depth first.
  std::vector<std::reference_wrapper<const MenuItem>> items() const;
  const MenuItem* find(std::string_view path) const;
  // None for a path the bar doesn't hold or an item that can't be chosen.
  std::optional<Pick> pick(std::string_view path) const;
  // Every item but the allowed ids (and, with `keep_text_editing`, those that edit
  // text) reads `reason`, replacing any sentence it had.
  void block_because(bool keep_text_editing, std::span<const std::string_view> allowed, std::string_view reason);
  void block(bool keep_text_editing, std::span<const std::string_view> allowed) {
    block_because(keep_text_editing, allowed, dialog_reason);
  }
};

namespace detail {
// "id" for a plain row, else "id#n".
std::string path_for(std::string_view id, bool plain, std::size_t n);
}  // namespace detail

}  // namespace zorl::commands::menu

namespace zorl::commands::registry {

template <class App>
menu::MenuBar Registry<App>::menus(const App& app, const keymap::Keymap& map, std::span<const menu::MenuDef> defs,
                                   bool dialog_open, bool typing) const {
  std::map<std::string, std::size_t, std::less<>> counts;
  menu::MenuBar bar;
  bar.menus.reserve(defs.size());
  for (const menu::MenuDef& def : defs) bar.menus.push_back({def.title, resolve(app, map, def.rows, counts, typing)});
  if (dialog_open) bar.block_because(typing, {}, menu::dialog_reason);
  return bar;
}

template <class App>
std::vector<menu::Entry> Registry<App>::resolve(const App& app, const keymap::Keymap& map,
                                                std::span<const menu::Def> rows,
                                                std::map<std::string, std::size_t, std::less<>>& counts,
                                                bool typing) const {
  std::vector<menu::Entry> out;
  out.reserve(rows.size());
  for (const menu::Def& def : rows) {
    if (const auto* sub = std::get_if<menu::Sub>(&def.row)) {
      out.push_back({menu::SubEntries{sub->title, resolve(app, map, sub->rows, counts, typing)}});
      continue;
    }
    if (std::holds_alternative<menu::Sep>(def.row)) {
      out.push_back({menu::Sep{}});
      continue;
    }
    if (const auto* note = std::get_if<menu::Note>(&def.row)) {
      out.push_back({*note});
      continue;
    }
    const auto& row = std::get<menu::Cmd>(def.row);
    auto count = counts.find(row.id);
    if (count == counts.end()) count = counts.emplace(std::string(row.id), 0).first;
    const std::size_t n = ++count->second;
    const bool plain = !row.params && n == 1;
    menu::MenuItem item{.path = menu::detail::path_for(row.id, plain, n), .params = row.params, .id = row.id};
    if (const Spec* s = get(row.id)) {
      if (!row.params && !s->takes_no_params()) {
        item.disabled = std::string(s->id) + " needs values its item doesn't give";
      } else if (typing && s->not_while_typing) {
        item.disabled = "Finish typing first";
      } else {
        item.disabled = s->is_menu_enabled(app);
      }
      if (s->checked) {
        item.checked = s->checked(app, row.params ? row.params->get() : detail::empty_object());
        item.check = s->check_style != 0 ? 2 : 1;
      }
      item.label = row.label ? *row.label : s->label_for(app);
      item.icon = s->icon;
      item.id = s->id;
      item.edits_text = s->edits_text;
      if (plain) item.chord = map.shortcut(s->id);
    } else {
      item.label = row.label ? *row.label : std::string(row.id);
      item.disabled = "there's no command " + std::string(row.id);
    }
    out.push_back({std::move(item)});
  }
  return out;
}

}  // namespace zorl::commands::registry
