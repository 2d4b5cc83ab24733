/*
 * Turns the fixed tables, the recent paths, the selection's units and the open tabs into menu
 * entries. Entries that share one command id are told apart by a small JSON object holding an
 * index or an object id. The Convert menu goes one step further: its rows are wrapped in a menu
 * and resolved through the command table with the app's state.
 */
#include "app/state/commands/menus.hpp"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "app/state/core/app.hpp"
#include "app/state/commands/command_table.hpp"

namespace tavelo::app {

namespace commands {

namespace {
namespace menus_detail {

using zorl::commands::registry::Json;
using zorl::commands::registry::Value;

// Builds an object with a single member: the key "index" and 3 give {"index": 3}.
Json one_number(std::string_view key, std::uint64_t n) {
  Value v = Value::object();
  v[std::string(key)] = n;
  return Json(std::move(v));
}

// A template because the three tables have different row types; it needs only an id member and
// ignores the labels and chords.
template <class Rows>
std::vector<menu::Def> plain(const Rows& rows) {
  std::vector<menu::Def> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.emplace_back(menu::Cmd{row.id});
  return out;
}

}  // namespace menus_detail
}  // namespace

menu::Def named(std::string_view id, std::string label) { return menu::Cmd{id, std::nullopt, std::move(label)}; }

std::vector<menu::Def> align_entries() { return menus_detail::plain(align_edges); }
std::vector<menu::Def> snap_entries() { return menus_detail::plain(snap_targets); }
std::vector<menu::Def> view_entries() { return menus_detail::plain(view_items); }

std::vector<menu::Def> recent_entries(std::span<const std::string> recent) {
  std::vector<menu::Def> out;
  out.reserve(recent.size());
  for (std::size_t i = 0; i < recent.size(); ++i) {
    out.emplace_back(
        menu::Cmd{"file.open_recent", menus_detail::one_number("index", i), app::menu::recent_label(recent[i])});
  }
  return out;
}

std::vector<menu::Def> key_object_entries(std::span<const std::pair<ObjectId, std::string>> units) {
  // An empty selection takes this path too.
  if (units.size() < 2) return {menu::Note{std::string(key_object_note)}};
  std::vector<menu::Def> out;
  out.reserve(units.size());
  for (const auto& [id, name] : units) {
    // The id, not the label, identifies the unit, so two units with the same name stay distinct.
    out.emplace_back(menu::Cmd{"object.key_object", menus_detail::one_number("id", id.value), name});
  }
  return out;
}

TabEntry tab_entry(std::size_t place, std::size_t count) {
  // This test must come first. With ten tabs, place 7 gives "window.design.8", place 8 gives
  // "window.show_design" with index 8, and place 9 gives "window.design.last"; with eight tabs,
  // place 7 keeps its own row.
  if (count > 8 && place + 1 == count) return {tab_rows[8].id, std::nullopt};
  if (place >= 8) return {"window.show_design", place};
  return {tab_rows[place].id, std::nullopt};
}

std::vector<menu::Def> tab_entries(const App& app) {
  const std::size_t n = app.tab_count();
  std::vector<menu::Def> out;
  out.reserve(n);
  for (std::size_t r = 0; r < n; ++r) {
    const Doc* doc = app.doc_at(r);
    const TabEntry entry = tab_entry(r, n);
    std::optional<zorl::commands::registry::Json> data;
    if (entry.index) data = menus_detail::one_number("index", *entry.index);
    // A place without a document still gets its entry, with an empty label, so entries and tab
    // places stay aligned.
    out.emplace_back(menu::Cmd{entry.id, std::move(data), doc != nullptr ? doc->tab_name() : std::string()});
  }
  return out;
}

menu::MenuBar convert_menu_of(const App& app, const Table& table, std::vector<menu::Def> rows) {
  const std::vector<menu::MenuDef> defs{menu::menu("Convert", std::move(rows))};
  // An open command search counts as a dialog just as a sheet does; typing is passed on
  // separately.
  const bool dialog_open = app.sheet != SheetKind::None || app.command_search_open;
  return table.menus(app, app.keymap, defs, dialog_open, app.typing);
}

}  // namespace commands

zorl::commands::menu::MenuBar convert_menu(const App& app) {
  return commands::convert_menu_of(app, commands::registry(), commands::convert_defs(app));
}

}  // namespace tavelo::app
