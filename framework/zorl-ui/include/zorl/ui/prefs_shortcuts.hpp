// The Preferences page "shortcuts": every command that can run from a key, grouped, with
// its keys as caps; a filter, recording a new key or replacing one, taking a key over from
// the commands that hold it, putting a command's keys back or taking them away. The page
// keeps no key map between frames: it rebuilds one from the rows' defaults and the stored
// "shortcuts.keys" text each frame and writes the map's saved text back when it changed,
// so the window's OK, Apply and Cancel treat key changes like any other preference.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/commands/keymap.hpp"
#include "zorl/commands/keys.hpp"
#include "zorl/commands/registry.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::prefs {
struct Cx;
}  // namespace zorl::ui::prefs

namespace zorl::ui::prefs_pages {

using commands::keymap::Keymap;
using commands::keys::Chord;
using CommandRow = commands::registry::Row;

// Where a recorded chord goes, as the key map's `bind` takes it: none appends a key, an
// index replaces the key there.
using KeySlot = std::optional<std::size_t>;

// A recorded chord that other commands already use, waiting for the person's answer.
struct TakenKey {
  KeySlot slot;
  std::string command;
  Chord chord;
  std::vector<std::string> others;
  friend bool operator==(const TakenKey&, const TakenKey&) = default;
};

// The command whose next key press is recorded, and where the key goes.
struct Recording {
  std::string command;
  KeySlot slot;
  friend bool operator==(const Recording&, const Recording&) = default;
};

// The last refusal, shown under its command's row.
struct RowNote {
  std::string command;
  std::string message;
  friend bool operator==(const RowNote&, const RowNote&) = default;
};

// The page's state, held by the window's state for as long as the window is open; a
// new one, and the one the window leaves on closing, has nothing set.
struct ShortcutsState {
  using Taken = TakenKey;
  using Recording = prefs_pages::Recording;
  using Note = RowNote;

  std::optional<TakenKey> taken;
  std::optional<Recording> recording;
  std::string filter;
  std::optional<RowNote> note;
  friend bool operator==(const ShortcutsState&, const ShortcutsState&) = default;
};

// Maps a command id to the name shown for it.
using LabelOf = std::function<std::string(std::string_view)>;

// ---- the pure half ----

// The rows that can run from a key, in their order.
std::vector<const CommandRow*> bindable_rows(std::span<const CommandRow> rows);
// The key map of the rows (first four defaults, scopes, locked ids) with the person's
// overrides read from `stored`; problems in `stored` are dropped.
Keymap keymap_of(std::span<const CommandRow* const> rows, std::string_view stored);
// `filter` trimmed and lower-cased.
std::string query_of(std::string_view filter);
// Whether the row shows for the query (as `query_of` gives it): an empty query shows
// every row; else the query occurs in the lower-cased label, the id, the lower-cased
// group, or a current key's lower-cased display or saved text.
bool row_matches(const CommandRow& row, const Keymap& map, std::string_view query, bool ctrl_primary);
// The label of the first row with the id, or the id itself.
std::string label_in(std::span<const CommandRow* const> rows, std::string_view id);

// ---- the page ----

// Draws the page for one frame (the dispatcher calls it for the page "shortcuts").
void shortcuts(Region& ui, prefs::Cx& cx);
// While a recording runs: takes the keyboard from the search, and on the first press
// that names a chord (or a bare Escape) takes the frame's key and text events, ends the
// recording and binds the chord.
void record_key(Region& ui, prefs::Cx& cx, Keymap& map, bool ctrl_primary);
// One command's row: its label, its key caps and buttons, its note or take-over question.
void shortcut_row(Region& ui, prefs::Cx& cx, Keymap& map, const CommandRow& row, bool ctrl_primary,
                  std::span<const CommandRow* const> listed, const LabelOf& label_of);
// One key cap; no text means waiting for a key (the prompt).
Response key_cap(Region& ui, std::string_view command_label, std::optional<std::string_view> text, bool locked);
// Applies one chord and files the outcome (a take-over question or a refusal) in the state.
void bind(prefs::Cx& cx, Keymap& map, std::string_view command, const Chord& chord, KeySlot slot, bool take_over,
          bool ctrl_primary);
// The "Only you" chip of a row.
Response persons_own(Region& ui, std::string_view command);

}  // namespace zorl::ui::prefs_pages
