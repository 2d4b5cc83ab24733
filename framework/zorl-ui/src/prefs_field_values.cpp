// What each kind of schema field shows for its stored value and what it writes back:
// kept apart from the drawing so every rule can be checked without a frame.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "zorl/core/numeric.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/ui/prefs_pages.hpp"

namespace zorl::ui::prefs::field_values {

namespace {
namespace field_values_detail {

// Gives nullptr both when nothing is stored and when another type is stored, so readers handle the
// two cases alike. The pointer refers into the argument and must not outlive it.
template <class T>
const T* stored_as(const Stored& stored) {
  return stored ? std::get_if<T>(&*stored) : nullptr;
}

// A NaN on either side is a difference: the field then writes, and the schema's check
// decides what stays.
bool numbers_differ(double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; }

}  // namespace field_values_detail
}  // namespace

using field_values_detail::numbers_differ;
using field_values_detail::stored_as;

bool read_bool(const Stored& stored) {
  const bool* b = stored_as<bool>(stored);
  return b != nullptr && *b;
}

// As in the other write functions, nullopt means there is nothing to write. The comparison is with
// what read_bool reports, so showing false over a missing value does not create an entry.
std::optional<Value> write_bool(const Stored& stored, bool shown) {
  if (shown == read_bool(stored)) return std::nullopt;
  return Value(shown);
}

std::int64_t read_whole(const Stored& stored) {
  if (const std::int64_t* w = stored_as<std::int64_t>(stored)) return *w;
  // A plain cast of a double outside the int64 range would be undefined behaviour, hence the
  // saturating helper.
  if (const double* d = stored_as<double>(stored)) return core::saturate_cast<std::int64_t>(*d);
  return 0;
}

std::optional<Value> write_whole(const Stored& stored, std::int64_t shown) {
  if (shown == read_whole(stored)) return std::nullopt;
  return Value(shown);
}

// Whole numbers beyond 2^53 may lose their last digits here: 9007199254740993 reads as
// 9007199254740992.
double read_number(const Stored& stored) {
  if (const double* d = stored_as<double>(stored)) return *d;
  if (const std::int64_t* w = stored_as<std::int64_t>(stored)) return static_cast<double>(*w);
  return 0;
}

std::optional<Value> write_number(const Stored& stored, double shown) {
  if (!numbers_differ(shown, read_number(stored))) return std::nullopt;
  return Value(shown);
}

// Text that matches no choice falls back to 0, and so does an empty list, where 0 is not a valid
// index. With duplicate values the first one is found.
std::size_t choice_index(const product::prefs::kind::Choice& kind, const Stored& stored) {
  const std::string text = read_text(stored);
  for (std::size_t i = 0; i < kind.choices.size(); ++i) {
    if (kind.choices[i].value == text) return i;
  }
  return 0;
}

// Compares the texts, not the indexes. If "blue" is stored and the choices are "red" and "green",
// choice_index gives 0, yet passing 0 here returns "red", because that differs from the stored
// text.
std::optional<Value> write_choice(const product::prefs::kind::Choice& kind, const Stored& stored,
                                  std::size_t index) {
  if (index >= kind.choices.size()) return std::nullopt;
  const std::string& value = kind.choices[index].value;
  if (value == read_text(stored)) return std::nullopt;
  return Value(value);
}

std::string read_text(const Stored& stored) {
  const std::string* s = stored_as<std::string>(stored);
  return s != nullptr ? *s : std::string();
}

std::optional<Value> write_text(const product::prefs::kind::Text& kind, const Stored& stored,
                                const std::string& shown) {
  if (shown == read_text(stored)) return std::nullopt;
  // Cut by characters, never inside one: a field of 3 keeps "ééé", not 3 bytes.
  const std::string whole = core::utf8::valid(shown) ? shown : core::utf8::lossy(shown);
  return Value(std::string(core::utf8::truncate(whole, kind.max_chars)));
}

// The hold belongs to one field at a time, matched by id. While it matches, the dragged value is
// shown in place of the stored one, which has not changed yet.
SliderShown slider_shown(const product::prefs::Field& field, const Stored& stored, const SliderHold& hold) {
  if (hold.field && *hold.field == field.id) return {hold.value, true};
  return {read_number(stored), false};
}

// Decides once per frame whether a slider writes. For an on_release field dragged from 10 to 14,
// the pressed frames put 14 in the hold and return nullopt; the first frame without a press finds
// it held, clears it and returns 14. Other fields write each change at once.
std::optional<Value> slider_settle(const product::prefs::Field& field, const SliderShown& shown, double returned,
                                   bool pressed, SliderHold& hold) {
  if (numbers_differ(returned, shown.value)) {
    if (pressed && field.on_release) {
      hold.field = field.id;
      hold.value = returned;
      return std::nullopt;
    }
    // If the value changes in the same frame as the release, the new value is written and the
    // older held one is discarded.
    hold.field.reset();
    return slider_value(field, returned);
  }
  if (shown.held && !pressed) {
    hold.field.reset();
    return slider_value(field, shown.value);
  }
  return std::nullopt;
}

// Sliders work in doubles, so a Whole field is converted back to int64 here to be stored under its
// own type.
Value slider_value(const product::prefs::Field& field, double value) {
  if (std::holds_alternative<product::prefs::kind::Whole>(field.kind)) {
    return Value(core::saturate_round<std::int64_t>(value));
  }
  return Value(value);
}

}  // namespace zorl::ui::prefs::field_values
