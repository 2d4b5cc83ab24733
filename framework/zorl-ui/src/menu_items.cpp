/*
 * Builds menu items and derives what kind each one is from its id alone: "-" is a separator, a
 * leading "~" a note, a leading "#" a heading, and the rest are rows. The factories start from
 * action and then adjust the enabled flag, and the with_ methods can be chained on the result.
 * Nothing stores the kind, so changing an item's id changes what it is.
 */
#include "zorl/ui/menu_items.hpp"

#include <algorithm>
#include <utility>

namespace zorl::ui::menu {

ItemKind kind_of(std::string_view id) {
  if (id == "-") return ItemKind::Separator;
  // Must come before the front() tests, because front() on an empty view is undefined.
  if (id.empty()) return ItemKind::Row;
  if (id.front() == '~') return ItemKind::Note;
  if (id.front() == '#') return ItemKind::Heading;
  return ItemKind::Row;
}

Item Item::action(std::string id, std::string label, std::string icon) {
  Item item;
  item.id = std::move(id);
  item.label = std::move(label);
  item.icon = std::move(icon);
  return item;
}

Item Item::submenu(std::string id, std::string label, std::string icon, std::vector<Item> children) {
  Item item = action(std::move(id), std::move(label), std::move(icon));
  item.children = std::move(children);
  // Reads the item's own list, as the parameter has been moved from. A submenu that is empty or
  // holds just separators, notes and disabled rows comes out disabled.
  item.enabled = std::ranges::any_of(item.children, [](const Item& child) { return child.choosable(); });
  return item;
}

Item Item::heading(std::string_view text) {
  Item item = action("#" + std::string(text), std::string(text), "");
  item.enabled = false;
  return item;
}

Item Item::note(std::string_view text) {
  Item item = action("~" + std::string(text), std::string(text), "");
  item.enabled = false;
  return item;
}

Item Item::sep() {
  Item item = action("-", "", "");
  item.enabled = false;
  return item;
}

Item Item::with_key(std::string text) const& { return Item(*this).with_key(std::move(text)); }

Item Item::with_key(std::string text) && {
  key = std::move(text);
  return std::move(*this);
}

Item Item::with_off_because(std::optional<std::string> reason) const& {
  return Item(*this).with_off_because(std::move(reason));
}

Item Item::with_off_because(std::optional<std::string> reason) && {
  // No reason leaves the item as it was, so this never enables a disabled one.
  if (reason) {
    off_because = std::move(reason);
    enabled = false;
  }
  return std::move(*this);
}

ItemKind Item::kind() const { return kind_of(id); }

bool Item::choosable() const { return enabled && kind() == ItemKind::Row; }

bool Item::is_note() const { return kind() == ItemKind::Note; }

bool Item::is_separator() const { return kind() == ItemKind::Separator; }

bool Item::is_heading() const { return kind() == ItemKind::Heading; }

}  // namespace zorl::ui::menu
