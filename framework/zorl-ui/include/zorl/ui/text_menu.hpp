// The edit menu of text fields (Cut, Copy, Paste, Select All) and the keeping of a
// field's selection across the secondary click that opens it. The field draws itself
// first; `menu` then works on its response and text in the same frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/gui/text_edit.hpp"
#include "zorl/ui/menu_items.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::text_menu {

// The commands, in the menu's order.
enum class Edit : std::uint8_t { Cut, Copy, Paste, SelectAll };

// Cursor and anchor in characters (Unicode scalar values), as the toolkit's edit keeps them.
using Range = gui::TextSelection;

struct EditOutcome {
  std::optional<std::string> copy;  // for the system clipboard
  Range selection;                  // the field's selection after the edit
  bool changed = false;             // the text changed (only a cut does)
  bool paste = false;               // the platform is to be asked for a paste
  friend bool operator==(const EditOutcome&, const EditOutcome&) = default;
};

// The menu's entries ("text_cut", "text_copy", "text_paste", "text_select_all"), each
// enabled by its condition: `editable` is a text that takes edits in an enabled field.
std::vector<menu::Item> items(bool editable, bool has_selection, bool has_text, bool password);
// The command of an entry id; none for any other id.
std::optional<Edit> edit_of(std::string_view id);

// One command on `text` at `selection` (none: the empty range at the end). Ranges are
// clamped to the text first; `accepts_edits` false makes Cut and Paste do nothing, and
// `password` keeps Cut and Copy from taking any text.
EditOutcome apply(std::string& text, std::optional<Range> selection, Edit edit, bool password,
                  bool accepts_edits = true);

// Where the field's selection is remembered, per field.
WidgetId last_key(WidgetId field);
WidgetId kept_key(WidgetId field);

// The selection the menu works on this frame, with `count` the text's characters. A
// secondary press inside the last frame's selection keeps that selection in the field
// while the button is held; the last selection is remembered while the field has the focus.
std::optional<Range> keep_selection(Region& ui, const Response& response, std::size_t count);

// The field's edit menu, called once a frame right after the field is drawn: opens on a
// secondary click or Shift+F10 while the field has the focus. A cut edits `text` and
// marks `response` changed in this frame; a paste arrives in a later frame as the
// toolkit's paste input. All present callers pass `password` false.
void menu(Region& ui, Response& response, std::string& text, bool password);

}  // namespace zorl::ui::text_menu
