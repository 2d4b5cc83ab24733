// The numeric edit between the framework's number-like fields and the toolkit's drag
// value: a number committed without being changed keeps its exact value (the text shown
// on focus maps back to the value behind it), the installed language may turn the wheel
// over a field into arrow presses, and the last focused value field is noted. A second
// note follows a focused text or length field while a unit is partly typed after a number.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/gui/input.hpp"
#include "zorl/gui/memory.hpp"
#include "zorl/gui/number.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::value_focus {

using gui::Rect;
using gui::Vec2;

// What the field showed when it held the focus and the value behind that text, under the
// field's id with "zorl_number_shown".
struct Shown {
  std::optional<double> typed;  // the reader's number for the last text that differed
  std::string text;
  double value = 0;
  std::uint64_t pass = 0;  // written or last refreshed
  friend bool operator==(const Shown&, const Shown&) = default;
};

// A focused field whose text ends in a partly typed unit, at most one per window.
struct NumericEdit {
  std::string text;
  WidgetId id;
  double time = 0;  // the input time of the frame the text last changed in
  std::uint64_t pass = 0;
  friend bool operator==(const NumericEdit&, const NumericEdit&) = default;
};

WidgetId value_focus_id();
WidgetId numeric_edit_id();
WidgetId shown_id(WidgetId field);

// The caller's texts for a number and its reading of a typed text.
using Formatter = gui::NumberFormatter;
using Reader = std::function<std::optional<double>(std::string_view text)>;

// ---- the wrapper rules, over the record store and what the pass knows ----

// What one call of a wrapper sees of the window.
struct FieldPass {
  gui::Memory& records;
  WidgetId field;
  std::uint64_t pass = 0;
  bool focused = false;  // the field holds the keyboard focus
};

// The formatter's bookkeeping for `text`, the caller's text for `value`: a record of this
// pass or the one before standing for the value (shown or typed) is kept; otherwise a
// focused field records the text and value afresh. Returns the text unchanged.
std::string after_format(const FieldPass& at, std::string text, double value);
// A text equal to the recorded one (both trimmed) gives the recorded value; any other is
// the reader's, remembered as typed. Any record still present counts, however old.
std::optional<double> read_through(gui::Memory& records, WidgetId field, std::string_view text, const Reader& reader);
// Each pass: a focused field refreshes its record; 3 or more passes after the last
// refresh an unfocused field's record goes.
void keep_shown(const FieldPass& at);
// The pointer inside or on the edge of last pass's rectangle; never without either.
bool hovered(const std::optional<Rect>& last_rect, const std::optional<Vec2>& pointer);
// The arrow presses that `steps` wheel steps become: at most 100 either way, Up for
// positive steps, pressed, no repeat, no modifiers.
std::vector<gui::InputEvent> wheel_presses(std::int64_t steps);

// ---- the fields' entry points ----

// Draws the drag value through the wrapped formatter and reader (replacing any set on
// `drag`) under the region's next automatic id, and answers its response.
Response add_number(Region& ui, double& value, gui::DragValue drag, Formatter formatter, Reader reader);
// `add_number` with the number text of `ui`'s style (the toolkit's standard text unless
// the application set another).
Response add_plain_number(Region& ui, double& value, gui::DragValue drag, Reader reader);
// Notes the response's widget as the value focus while it holds the keyboard focus.
void note_value_focus(gui::Context& ctx, const Response& response);

// What the partly typed unit note needs of the window in one frame.
struct EditState {
  bool typing = false;  // focused, not finished, focus not lost, no Enter this frame
  const fields::Expressions* language = nullptr;
  double time = 0;
  std::uint64_t pass = 0;
};
// The note's rules over the store, `text` absent when the caller has none this frame.
void note_numeric_edit(gui::Memory& records, WidgetId field, const EditState& state, std::optional<std::string_view> text,
                       bool changed);
// A text ending in a number (or a closing parenthesis) and the beginning of a unit.
bool ends_in_partial_unit(std::string_view text, const fields::Expressions& language);
void note_numeric_edit(Region& ui, const Response& response, std::optional<std::string_view> text, bool changed,
                       bool finished);

}  // namespace zorl::ui::value_focus
