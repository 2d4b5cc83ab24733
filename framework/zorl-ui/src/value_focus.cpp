/*
 * Wraps the toolkit's drag value so that a number survives being shown as rounded text, and tracks
 * which number field had focus and whether the text being typed ends in a possible unit.
 * add_number hooks after_format and read_through into the widget, then records the focus and runs
 * keep_shown. State between passes sits in gui::Memory: a Shown for each field, and one focus id
 * and one NumericEdit shared by the fields.
 */
#include "zorl/ui/value_focus.hpp"

#include <algorithm>
#include <utility>

#include <unicode/uchar.h>

#include "entry.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"

namespace zorl::ui::value_focus {

namespace {

bool is_enter_press(const gui::InputEvent& e) {
  const auto* k = std::get_if<gui::event::Key>(&e);
  return k != nullptr && k->pressed && (k->key == gui::Key::Enter || k->key == gui::Key::KeypadEnter);
}

// Letters and digits in the Unicode sense: the Alphabetic property and the numbers.
bool is_letter(char32_t c) { return u_isUAlphabetic(static_cast<UChar32>(c)) != 0; }
bool is_digit(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0; }

// Byte offset of the trailing run of characters the predicate accepts.
template <class P>
std::size_t trailing_run(std::string_view text, P accept) {
  // A start equal to the size means no run, and a refused character sets it back to that. The scan
  // goes forwards, decoding whole characters: the letters in "12 mm" start at 3.
  std::size_t start = text.size();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = core::utf8::next(text, pos);
    if (!accept(c)) {
      start = text.size();
    } else if (start == text.size()) {
      start = at;
    }
  }
  return start;
}

}  // namespace

WidgetId value_focus_id() { return WidgetId::named("zorl_value_focus"); }
WidgetId numeric_edit_id() { return WidgetId::named("zorl_numeric_edit"); }
WidgetId shown_id(WidgetId field) { return field.with("zorl_number_shown"); }

// Returns the text unchanged and, for a focused field, records it with the exact value behind it.
// A recent record is kept when the value is its own or the one just typed, so retyping the first
// text still leads back to the first value.
std::string after_format(const FieldPass& at, std::string text, double value) {
  const WidgetId key = shown_id(at.field);
  if (const Shown* record = at.records.find_temp<Shown>(key); record != nullptr && record->pass + 1 >= at.pass) {
    if (record->value == value || (record->typed && *record->typed == value)) return text;
  }
  if (at.focused) at.records.temp<Shown>(key) = Shown{std::nullopt, text, value, at.pass};
  return text;
}

// If 1/3 is shown as 0.333 and that text comes back untouched, the result is the recorded 1/3, not
// 0.333. Other text goes to the reader, and its result is kept as typed for after_format to
// compare.
std::optional<double> read_through(gui::Memory& records, WidgetId field, std::string_view text, const Reader& reader) {
  const WidgetId key = shown_id(field);
  if (records.find_temp<Shown>(key) == nullptr) return reader(text);
  Shown& record = records.temp<Shown>(key);
  if (entry::trim(record.text) == entry::trim(text)) return record.value;
  const std::optional<double> read = reader(text);
  // The reader may have touched the store: look the record up again.
  if (records.find_temp<Shown>(key) != nullptr) records.temp<Shown>(key).typed = read;
  return read;
}

void keep_shown(const FieldPass& at) {
  const WidgetId key = shown_id(at.field);
  const Shown* record = at.records.find_temp<Shown>(key);
  if (record == nullptr) return;
  if (at.focused) {
    at.records.temp<Shown>(key).pass = at.pass;
  } else if (at.pass > record->pass + 2) {
    // A record last stamped in pass 10 lasts through pass 12 and goes in 13, so text read just
    // after focus leaves still finds it.
    at.records.remove_temp(key);
  }
}

bool hovered(const std::optional<Rect>& last_rect, const std::optional<Vec2>& pointer) {
  if (!last_rect || !pointer) return false;
  return pointer->x >= last_rect->min.x && pointer->x <= last_rect->max.x && pointer->y >= last_rect->min.y &&
         pointer->y <= last_rect->max.y;
}

std::vector<gui::InputEvent> wheel_presses(std::int64_t steps) {
  // Limits the events a single call can make, and keeps the negation below in range. 3 gives three
  // Up presses, -2 two Down, 0 none.
  const std::int64_t limited = std::clamp<std::int64_t>(steps, -100, 100);
  const gui::Key key = limited > 0 ? gui::Key::Up : gui::Key::Down;
  gui::event::Key press;
  press.key = key;
  press.physical_key = key;
  press.pressed = true;
  return std::vector<gui::InputEvent>(static_cast<std::size_t>(limited < 0 ? -limited : limited), press);
}

Response add_number(Region& ui, double& value, gui::DragValue drag, Formatter formatter, Reader reader) {
  gui::Context& ctx = ui.ctx();
  // The id the drag value will take: reading it leaves the region's counter alone.
  const WidgetId id = drag.id.value_or(ui.next_auto_id());
  drag.id = id;
  // Built afresh at each use, since focus may change while the drag value runs.
  const auto here = [&] { return FieldPass{ctx.memory(), id, ctx.pass(), ctx.has_focus(id)}; };
  drag.formatter = [&](double v, std::size_t lo, std::size_t hi) {
    return after_format(here(), formatter ? formatter(v, lo, hi) : gui::number_text(v, lo, hi), v);
  };
  drag.parser = [&](std::string_view t) {
    return read_through(ctx.memory(), id, t, reader ? reader : Reader(fields::parse_number));
  };
  if (const auto language = fields::expressions(ctx)) {
    const Response* last = ctx.last_response(id);
    const bool over = hovered(last != nullptr ? std::optional<Rect>(last->rect) : std::nullopt, ctx.pointer_pos());
    // Pushed before drag_value runs, so that it can see them in this same pass.
    for (gui::InputEvent& e : wheel_presses(language->wheel_steps(ui, id, over))) ctx.push(std::move(e));
  }
  const Response r = gui::drag_value(ui, value, drag);
  note_value_focus(ctx, r);
  keep_shown(here());
  return r;
}

Response add_plain_number(Region& ui, double& value, gui::DragValue drag, Reader reader) {
  gui::Style style;  // only its formatter, which the call keeps alive
  style.number_formatter = ui.style().number_formatter;
  const Formatter formatter = [&style](double v, std::size_t lo, std::size_t hi) { return style.number(v, lo, hi); };
  return add_number(ui, value, std::move(drag), formatter, std::move(reader));
}

// Nothing here clears the id, so it goes on naming the last focused number field after focus has
// left.
void note_value_focus(gui::Context& ctx, const Response& response) {
  if (ctx.has_focus(response.id)) ctx.memory().temp<WidgetId>(value_focus_id()) = response.id;
}

// Where in is a unit and i alone is not, "12i" and "12 i" are both true, as i may grow into in; "a
// i" is false, having no number before it.
bool ends_in_partial_unit(std::string_view text, const fields::Expressions& language) {
  const std::string checked = core::utf8::valid(text) ? std::string(text) : core::utf8::lossy(text);
  const std::string_view t = checked;
  const std::size_t word_at = trailing_run(t, [](char32_t c) { return is_letter(c) || is_digit(c) || c == U'_'; });
  const std::string_view word = t.substr(word_at);
  const std::size_t letters_at = trailing_run(word, is_letter);
  const std::string_view letters = word.substr(letters_at);
  const std::string_view number = word.substr(0, letters_at);
  if (letters.empty() || !language.unit_is_prefix(letters)) return false;
  if (!number.empty()) return fields::parse_number(number).has_value();
  if (language.is_unit(letters)) return true;
  // Trimmed at both ends: the start changes neither emptiness nor the last character.
  const std::string_view before = entry::trim(t.substr(0, word_at));
  // A closing bracket counts as the end of a number, as in "(1+2) i".
  return !before.empty() && ((before.back() >= '0' && before.back() <= '9') || before.back() == ')');
}

void note_numeric_edit(gui::Memory& records, WidgetId field, const EditState& state, std::optional<std::string_view> text,
                       bool changed) {
  const WidgetId key = numeric_edit_id();
  std::optional<NumericEdit> prev;
  if (const NumericEdit* found = records.find_temp<NumericEdit>(key)) prev = *found;
  if (!state.typing) {
    if (prev && prev->id == field) records.remove_temp(key);
    return;
  }
  if (prev && prev->id != field) prev.reset();
  std::string now;
  if (text) {
    now = std::string(*text);
  } else if (prev) {
    now = prev->text;
  } else {
    return;
  }
  const bool same = prev && prev->text == now;
  if (state.language == nullptr || !ends_in_partial_unit(now, *state.language)) {
    records.remove_temp(key);
    return;
  }
  if (changed) {
    records.temp<NumericEdit>(key) = NumericEdit{std::move(now), field, state.time, state.pass};
  } else if (same) {
    records.temp<NumericEdit>(key) = NumericEdit{std::move(now), field, prev->time, state.pass};
  } else {
    // Text that differs with no change reported has no known time, so the record goes.
    records.remove_temp(key);
  }
}

void note_numeric_edit(Region& ui, const Response& response, std::optional<std::string_view> text, bool changed,
                       bool finished) {
  gui::Context& ctx = ui.ctx();
  const auto language = fields::expressions(ctx);
  EditState state;
  // Enter ends the typing in the pass it is pressed, even if focus is still there.
  state.typing = !finished && ctx.has_focus(response.id) && !response.lost_focus &&
                 std::none_of(ctx.events().begin(), ctx.events().end(), is_enter_press);
  state.language = language.get();
  state.time = ctx.time();
  state.pass = ctx.pass();
  note_numeric_edit(ctx.memory(), response.id, state, text, changed);
}

}  // namespace zorl::ui::value_focus
