// Text edits: one or more rows of editable text over the toolkit's own edit, which keeps
// the cursor, the selection, the clipboard and undo. The layer decides the frame, the
// margins, the colours, the character limit and how the edit takes and gives up the
// keyboard focus (Tab, clicks and requests of the layer's focus, never the toolkit's).
//
// The toolkit edits text in 16-bit units, so a character beyond U+FFFF would silently
// become U+FFFD: such characters are refused when typed or pasted, and a text that
// already holds one is shown read-only rather than damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "zorl/gui/region.hpp"
#include "zorl/gui/style.hpp"

namespace zorl::gui {

// Inner margins in whole points between the frame and the text; the text is centred
// vertically in what is left of a single row.
struct TextMargins {
  std::int8_t left = 4;
  std::int8_t right = 4;
  std::int8_t top = 2;
  std::int8_t bottom = 2;
  friend bool operator==(const TextMargins&, const TextMargins&) = default;
};

// Positions in characters (Unicode scalar values) from the start of the text: the
// cursor and the other end of the selection (equal when nothing is selected).
struct TextSelection {
  std::size_t cursor = 0;
  std::size_t anchor = 0;
  friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

struct TextEdit {
  // None: the region's next automatic id.
  std::optional<WidgetId> id;
  // Shown in the weak text colour while the text is empty.
  std::string hint;
  // None: the region's body text style.
  std::optional<FontId> font;
  // The edit paints its own frame (ground, outline, the selection stroke while
  // focused); a frameless edit paints only its text.
  bool frame = true;
  std::optional<Color> fill;        // the frame's ground; none: the style's text-field ground
  std::optional<Color> text_color;  // none: the style's text colour
  std::optional<Color> hint_color;  // none: the style's weak text colour
  TextMargins margins;
  // The most characters (scalar values, so "é" counts one) the text may hold; input
  // beyond it is dropped. A longer text given by the caller is kept as it is.
  std::optional<std::size_t> char_limit;
  // Above 1: a multi-line edit this many rows high, where Enter starts a new line.
  std::size_t rows = 1;
  // None: the style's text edit width.
  std::optional<float> width;
  float min_height = 0;
  // Focus from the keyboard or from code selects the whole text instead of putting the
  // cursor at its end. A click always puts the cursor where it was made.
  bool select_all_on_focus = false;
  // Sets the cursor and selection: now when the edit has the focus, else when it next
  // gains it.
  std::optional<TextSelection> set_selection;
};

struct TextEditOutput {
  Response response;
  bool changed = false;    // the text changed this frame
  // The edit lost the focus this frame with an Enter among the frame's events.
  bool submitted = false;
  // The text holds characters the edit cannot edit without damage (beyond U+FFFF).
  bool read_only = false;
  // Where the cursor and selection are while the edit has the focus.
  std::optional<TextSelection> selection;
};

TextEditOutput text_edit(Region& region, std::string& text, const TextEdit& edit);

// The cursor and selection of the edit `id` while the toolkit edits it; only the edit
// that has the focus has them.
std::optional<TextSelection> edit_selection(Context& ctx, WidgetId id);
// Sets the edit's cursor and selection: at once while the toolkit edits it, else when it
// next gains the focus. Positions past the text's end stop at it.
void set_edit_selection(Context& ctx, WidgetId id, TextSelection selection);

// Whether the toolkit's edit can hold every character of the text (none beyond U+FFFF).
bool editable_in_toolkit(std::string_view text);

}  // namespace zorl::gui
