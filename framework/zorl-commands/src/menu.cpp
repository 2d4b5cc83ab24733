/*
 * Builds menu definitions, and lists, looks up and disables the items of a menu bar. The bar's
 * operations rest on walk, which goes depth first through nested submenus. find searches the flat
 * list that items makes, and pick turns its hit into an id with params. block_because changes the
 * items in place, so only picks made after it see the block.
 */
#include "zorl/commands/menu.hpp"

#include <algorithm>

namespace zorl::commands::menu {

MenuDef menu(std::string_view title, std::vector<Def> rows) { return {std::string(title), std::move(rows)}; }

Def sub(std::string title, std::vector<Def> rows) { return Sub{std::move(title), std::move(rows)}; }

Def cmd_with(std::string_view id, Json params, std::string label) {
  return Cmd{.id = id, .params = std::move(params), .label = std::move(label)};
}

namespace {

// Entries may be const or not, so items and block_because share it; an entry that is neither item
// nor submenu is passed over.
template <class Entries, class Visit>
void walk(Entries& entries, const Visit& visit) {
  for (auto& e : entries) {
    if (auto* item = std::get_if<MenuItem>(&e.entry)) {
      visit(*item);
    } else if (auto* sub = std::get_if<SubEntries>(&e.entry)) {
      walk(sub->entries, visit);
    }
  }
}

}  // namespace

std::vector<std::reference_wrapper<const MenuItem>> MenuBar::items() const {
  std::vector<std::reference_wrapper<const MenuItem>> out;
  for (const Menu& m : menus) walk(m.entries, [&](const MenuItem& item) { out.emplace_back(item); });
  return out;
}

// The pointer leads into menus, not into the temporary list. Of two equal paths the first in menu
// order wins.
const MenuItem* MenuBar::find(std::string_view path) const {
  for (const MenuItem& item : items()) {
    if (item.path == path) return &item;
  }
  return nullptr;
}

std::optional<Pick> MenuBar::pick(std::string_view path) const {
  const MenuItem* item = find(path);
  if (item == nullptr || item->disabled) return std::nullopt;
  return Pick{item->id, item->params ? *item->params : Json::object()};
}

void MenuBar::block_because(bool keep_text_editing, std::span<const std::string_view> allowed,
                            std::string_view reason) {
  for (Menu& m : menus) {
    walk(m.entries, [&](MenuItem& item) {
      if (std::ranges::find(allowed, item.id) != allowed.end()) return;
      if (keep_text_editing && item.edits_text) return;
      // Replaces the reason of an item that was already disabled.
      item.disabled = std::string(reason);
    });
  }
}

namespace detail {

// For id "x" and n 2: "x" when plain, else "x#2".
std::string path_for(std::string_view id, bool plain, std::size_t n) {
  if (plain) return std::string(id);
  return std::string(id) + "#" + std::to_string(n);
}

}  // namespace detail

}  // namespace zorl::commands::menu
