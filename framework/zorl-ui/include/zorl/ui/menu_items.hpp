// The entries of every popup and context menu of the framework: command rows, submenu
// rows, headings, notes and separators, as plain values. A menu hands back a copy of the
// chosen Item and callers act on its `id`; nothing here touches the GUI.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorl::ui::menu {

// What a row is, read from its id alone: exactly "-" is a separator, a first byte "~" a
// note and "#" a heading; everything else (also "", "-x", "--") is a row.
enum class ItemKind : unsigned char { Row, Separator, Note, Heading };

struct Item {
  // The row's identity, kind and published name ("menu:" followed by it).
  std::string id;
  // The row's text; a heading's caption, a note's text, empty for a separator.
  std::string label;
  // The chord text at the row's right end; empty for none.
  std::string key;
  // An icon name of the installed set, drawn when `checked` is none; empty for none.
  std::string icon;
  // A non-empty list makes the row open a submenu; such a row is never chosen itself.
  std::vector<Item> children;
  // Why the row can't be used now, shown as its tooltip while hovered.
  std::optional<std::string> off_because;
  bool enabled = true;
  // With `checked` set: a radio circle instead of a tick.
  bool radio = false;
  // A destructive action, inked in the error colour even while highlighted.
  bool danger = false;
  // Choosing the row reports it and leaves the menu open (toggle rows).
  bool keep_open = false;
  // None: no mark, the icon shows. False or true: a check or radio row in that state.
  std::optional<bool> checked;

  // A plain enabled row.
  static Item action(std::string id, std::string label, std::string icon);
  // A row opening `children`; enabled exactly when one of its direct children is
  // choosable, so an empty or all-inert submenu can't be reached.
  static Item submenu(std::string id, std::string label, std::string icon, std::vector<Item> children);
  // "#" + text, drawn as an upper-case caption.
  static Item heading(std::string_view text);
  // "~" + text, one dim line.
  static Item note(std::string_view text);
  static Item sep();

  // The row with `key` replaced (named `with_` because a member can't share the field's
  // name).
  [[nodiscard]] Item with_key(std::string text) const&;
  [[nodiscard]] Item with_key(std::string text) &&;
  // With a reason: the reason set and the row disabled. Without one: the row unchanged.
  [[nodiscard]] Item with_off_because(std::optional<std::string> reason) const&;
  [[nodiscard]] Item with_off_because(std::optional<std::string> reason) &&;

  ItemKind kind() const;
  // Enabled and a row (not a separator, note or heading): the keyboard reaches it, a click
  // may choose it, and a fresh submenu highlights the first such child.
  bool choosable() const;
  bool is_note() const;
  bool is_separator() const;
  bool is_heading() const;
  bool has_children() const { return !children.empty(); }

  friend bool operator==(const Item&, const Item&) = default;
};

// The kind an id stands for.
ItemKind kind_of(std::string_view id);

}  // namespace zorl::ui::menu
