// The command palette: a floating window under the app bar where the person types a few
// letters and runs any command the palette may offer, from a list ranked by the command
// registry's search (recently run commands first). It draws one frame at a time from a
// `CommandSearch` the application owns, and hands the chosen command id back; running it
// is the caller's business. A command that can't run now is listed dimmed and, when
// chosen, explains itself in the footer instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zorl/commands/registry.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::command_palette {

using gui::Rect;
using commands::registry::Row;

inline constexpr std::size_t max_recent = 12;  // ids kept in `recent`
inline constexpr std::size_t max_listed = 60;  // rows offered in one frame
inline constexpr std::size_t max_query = 200;  // scalar values the field holds

// Everything the palette keeps between frames; one per window, owned by the application.
struct CommandSearch {
  std::string query;
  std::vector<std::string> recent;  // command ids run from the palette, newest first
  std::optional<std::string> note;  // shown in the footer in place of the key hints
  std::size_t selected = 0;         // the highlighted row of the current list
  // The viewport's frame number in the first frame shown after opening: the press that
  // opened the palette must not close it in that frame.
  std::optional<std::uint64_t> opened_at;
  // Whether the palette is shown. Not `open`: that name is the operation that opens it.
  bool is_open = false;
  bool focus = false;  // the field takes the keyboard focus the next frame it is drawn

  // Shows the palette with an empty query, the first row selected and the field focused.
  void open();
  // Records a run: the id moves to the front of `recent`, which keeps at most 12.
  void used(std::string_view id);
  // Hides it and forgets the query and the note; `recent` and `selected` stay.
  void close();
};

// The command chosen this frame, with its parameters (always the empty object).
struct Choice {
  std::string id;
  commands::registry::Json params;
};

// The palette's fixed id: its area and surface; the field's id is derived from it.
WidgetId search_id();
// The text field's id.
WidgetId field_id();

// Draws the palette for one frame when `state.is_open`, handles its keys and answers the
// chosen command, which it has already recorded with `used`. `words`: chords are shown
// spelled with modifier words ("Ctrl+Shift+P").
std::optional<Choice> command_search(gui::Context& ctx, CommandSearch& state, std::span<const Row> rows, bool words);

// ---- the window's parts, used by command_search ----

// The search row: icon, the frameless text field bound to the query, the Esc key cap.
void field(Region& ui, CommandSearch& state);
// The listed rows in a scroll area, or the no-match line; answers the row clicked this
// frame. `moved`: the keyboard moved the selection this frame (scroll it into view);
// `pointer_moved`: only then does hovering a row select it.
std::optional<std::size_t> results(Region& ui, CommandSearch& state, std::span<const Row* const> list, bool moved,
                                   bool pointer_moved, bool words);
// The band under the rows: the note, or the key hints with the count.
void footer(Region& ui, const CommandSearch& state, std::size_t count);

// ---- the pieces, over plain inputs ----

// Positions into `rows` of the rows offered for the query, best first, at most 60: rows
// the palette may show, ranked by the registry's search with `recent`.
std::vector<std::size_t> listed(std::string_view query, std::span<const Row> rows,
                                std::span<const std::string> recent);
// The palette's width for a content area `content_width` wide: 48 less, held to 200..520
// with the built-in tokens.
float palette_width(float content_width, const theme::Tokens& t);
// Where its top edge goes: under the app bar of the last frame, else `space_24` down.
float palette_top(const std::optional<Rect>& bar, const theme::Tokens& t);
// The byte range [first, second) of the label that the trimmed query matches, comparing
// each character lower-cased; the first such place from the left. None for an empty
// query or label, or no match.
std::optional<std::pair<std::size_t, std::size_t>> label_match(std::string_view query, std::string_view label);
// "{label} can't run now: {why}".
std::string disabled_message(std::string_view label, std::string_view why);
// The "Only you" badge belongs on the row: it works a machine or sends work out, or
// agents may not run it.
bool persons_own(const Row& row);
// Keyboard movement of the selection over a list of `count` rows; answers whether a
// key moved it.
bool move_selection(std::size_t& selected, std::size_t count, bool up, bool down);

}  // namespace zorl::ui::command_palette
