// The sheet framework's rules that need no drawing: the kinds and their bytes, widths and
// the top edge, the header icons, which key presses count as Return, when Escape or the
// backdrop closes a sheet, the one primary button a Return drives, and the keyboard focus
// carried in and out of sheets. The shell draws; these decide.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "app/state/core/host.hpp"

namespace tavelo::app {

class App;

// The one open sheet (modal dialog), one byte; 0 is none. The bytes are fixed: 15 is
// not a kind, `ConfirmDiscard` and `Preferences` share the byte but draw no sheet window.
enum class SheetKind : std::uint8_t {
  None = 0,
  AutoDigitize = 1,
  Export = 2,
  Threads = 3,
  Library = 4,
  Personalize = 5,
  Patch = 6,
  Offset = 7,
  Optimize = 8,
  Recover = 9,
  ConfirmDiscard = 10,
  Setup = 11,
  Tutorials = 12,
  ImportSvg = 13,
  Limits = 14,
  Updates = 16,
  Simplify = 17,
  UpgradeCurves = 18,
  ImportFiles = 19,
  MoveBy = 20,
  Spacing = 21,
  Guide = 22,
  Array = 23,
  Preferences = 24,
};

namespace sheets {

// The kind of a byte; none for 15 and anything above 24.
std::optional<SheetKind> kind_of(std::uint8_t byte);
// Factor of the card width a sheet window takes: 3.25, 2.75, 2.25 or 1.75 by kind; the
// auto-digitize sheet is wider while the front document has artwork.
float width_factor(SheetKind kind, bool artwork);
// The window's width in points: the factor times the theme's card width.
float width(SheetKind kind, bool artwork, float card_width);
// Where a sheet's top edge goes: 6 points under the "title" panel, or 16 from the top of
// the window when that panel took no height.
float top_edge(const Rect& title_rect);
// The header icon of a kind, by name in the application's icon set; "" for none, the
// discard question and any byte that is no kind.
std::string_view dialog_icon(SheetKind kind);
// Whether the kind is shown in a sheet window (the discard question and Preferences are not).
bool in_sheet_window(SheetKind kind);

// Return counts for a sheet when it was pressed this frame with no modifier held and no
// widget at all has the keyboard.
bool return_counts(std::span<const input::Event> events, std::optional<WidgetId> focused);
bool escape_pressed(std::span<const input::Event> events);
// After drawing `drawn`: Escape or the window's close request closes a sheet window
// unless it is the restore sheet, the kind changed while drawing, or it opened this very
// frame. The discard question and Preferences answer Escape in their own windows.
bool closes(SheetKind drawn, SheetKind now, bool escape, bool close_asked, bool opened_this_frame);

// The sheet's primary button: used when clicked; otherwise an enabled one takes the
// frame's pending Return, so only the first enabled one drawn counts.
bool take_primary(bool& enter_pending, bool enabled, bool clicked);

// How much wider the body turned out than the `width` it was given: the scroll content
// beyond its visible width, the area's growth over `width`, never below 0.
float overflow(float width, float content_beyond, float used_width);

// Early in every frame: a waiting focus return counts one frame down and is given on
// the second frame after the sheet closed.
void focus_return_step(App& app, Host& host);
// Takes the one-shot autofocus: true once after a sheet opened or changed kind.
bool take_autofocus(App& app);

}  // namespace sheets
}  // namespace tavelo::app
