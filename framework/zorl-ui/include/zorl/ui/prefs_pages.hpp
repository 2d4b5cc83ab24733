// The preferences pages drawn from the product's schema: one collapsible section per
// schema section, one row per shown field, the control chosen by the field's kind and
// hint, and every change written through the window's context. The pieces the
// hand-drawn pages reuse (the section wrapper, a field row, the slider, the paragraph
// helpers and the publishing of hand-drawn settings) live here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "zorl/gui/geometry.hpp"
#include "zorl/product/prefs.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::prefs {

struct Cx;

// A slider's parameters as the row draws them.
struct SliderSpec {
  double min = 0;
  double max = 0;
  double step = 1;
  std::uint8_t decimals = 0;
  std::string unit;
};

// The schema part of a page: its sections in schema order with the shown fields and the
// page's fact blocks, then the blocks whose section no field of the page has.
void generated(Region& area, Cx& cx, std::string_view page_id);

// The titled, collapsible section every page places its settings in; the body runs in
// the section's settings form while the section is open.
void section_dyn(Region& area, Cx& cx, std::string_view title, std::optional<std::string> caption,
                 const std::function<void(Region&)>& body);
template <class Body>
void section(Region& area, Cx& cx, std::string_view title, std::optional<std::string> caption, Body&& body) {
  section_dyn(area, cx, title, std::move(caption), [&body](Region& inner) { body(inner); });
}

// One field's row: its label, its control, its published place and the outline of a
// flash or of the search's highlight.
void field_row(Region& area, Cx& cx, const product::prefs::Field& field);
// The control of a row, by kind and hint (field_row calls it).
void control(Region& area, Cx& cx, const product::prefs::Field& field);
// A numeric field as a slider; an on-release field holds its value while a button is down.
void slider(Region& area, Cx& cx, const product::prefs::Field& field, const SliderSpec& spec);

// ---- the pure halves: what a control shows for a stored value and what it writes ----
// `stored` is the value kept under the field's id, none when there is none.
namespace field_values {

using product::prefs::Value;
using Stored = std::optional<Value>;

// The stored boolean; false when absent or of another type.
bool read_bool(const Stored& stored);
// What to write after the control: none while `shown` equals the stored boolean (absent
// reading as false), so an absent value stays absent until turned on.
std::optional<Value> write_bool(const Stored& stored, bool shown);

// A stored whole, or a stored number truncated toward zero (saturating, NaN giving 0),
// else 0.
std::int64_t read_whole(const Stored& stored);
std::optional<Value> write_whole(const Stored& stored, std::int64_t shown);

// A stored number, or a stored whole as a float, else 0.
double read_number(const Stored& stored);
// A NaN on either side counts as different.
std::optional<Value> write_number(const Stored& stored, double shown);

// The first choice whose value equals the stored text (absent reads as ""), else 0.
std::size_t choice_index(const product::prefs::kind::Choice& kind, const Stored& stored);
// The chosen entry's value when it differs from the stored text: a text that matches no
// choice thus becomes the first choice.
std::optional<Value> write_choice(const product::prefs::kind::Choice& kind, const Stored& stored,
                                  std::size_t index);

// The stored text, empty when absent.
std::string read_text(const Stored& stored);
// The first `max_chars` characters (Unicode scalar values) of the edited text when it
// differs from the stored one.
std::optional<Value> write_text(const product::prefs::kind::Text& kind, const Stored& stored,
                                const std::string& shown);

// The slot the window keeps for one slider's held value.
struct SliderHold {
  std::optional<std::string> field;  // the field whose value is held
  double value = 0;
};
// One frame of a slider: the value it shows (the held one for the held field, else the
// stored one) and whether that came from the hold.
struct SliderShown {
  double value = 0;
  bool held = false;
};
SliderShown slider_shown(const product::prefs::Field& field, const Stored& stored, const SliderHold& hold);
// After the row: `returned` is what it gives back, `pressed` whether any pointer button
// is down. Updates the hold and gives the value to write, if any.
std::optional<Value> slider_settle(const product::prefs::Field& field, const SliderShown& shown, double returned,
                                   bool pressed, SliderHold& hold);
// A Whole field stores the value rounded half away from zero (saturating, NaN 0); any
// other a number.
Value slider_value(const product::prefs::Field& field, double value);

}  // namespace field_values

}  // namespace zorl::ui::prefs

namespace zorl::ui::prefs_pages {

// One paragraph of secondary text, wrapping.
void dim(Region& area, std::string_view text);
// A titled paragraph: the title in the semibold face, then `dim` of the text.
void item(Region& area, std::string_view title, std::string_view text);
// Publishes "prefs:field:{key}" over `rect` for every shown key, so a hand-drawn
// setting is found under the name a schema row would give it.
void publish_fields(const prefs::Cx& cx, std::span<const std::string_view> keys, const gui::Rect& rect);
inline void publish_fields(const prefs::Cx& cx, std::initializer_list<std::string_view> keys, const gui::Rect& rect) {
  publish_fields(cx, std::span<const std::string_view>(keys.begin(), keys.size()), rect);
}

}  // namespace zorl::ui::prefs_pages
