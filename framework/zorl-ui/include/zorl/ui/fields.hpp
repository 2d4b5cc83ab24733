// Reading plain numbers that a person types, the drag step of a number, the replaceable
// expression language through which length fields read and write lengths, and the
// bounded number and length fields drawn over the toolkit's drag value.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "zorl/core/numeric.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::fields {

// Entries longer than this, in bytes, read as nothing: what a person types is short,
// and a pasted megabyte must not cost a frame.
inline constexpr std::size_t max_entry_bytes = 1024;

// A plain number: white space anywhere is dropped (so "1 000" is 1000), a typographic
// minus is a minus and a lone comma with no point is the decimal mark. Then an optional
// sign, digits with at most one point and an optional exponent. Only finite numbers
// read; no arithmetic, no units.
std::optional<double> parse_number(std::string_view text);

// The step of changing a number by dragging over it: 0.01 below 10, 0.1 from 10, 1 from
// 100 and so on up to 1000000 from 100000000. NaN steps like 1.
double scrub_step(double value) noexcept;

// A unit name's factor and the label shown after a length in that unit.
struct UnitScale {
  double factor = 1;  // units per millimetre
  std::string label;
};

// The language in which length fields read typed text and write lengths. One object is
// shared by every field of a window, also between threads, so implementations keep no
// mutable state. The operations are in the order the fields rely on.
class Expressions {
 public:
  virtual ~Expressions() = default;

  // One plain signed number, optionally followed by a unit.
  virtual bool is_literal(std::string_view text) const = 0;
  // A unit the language shows after numbers (the empty text counts).
  virtual bool is_unit(std::string_view text) const = 0;
  // A proper beginning of a unit, which a person is still typing.
  virtual bool unit_is_prefix(std::string_view text) const = 0;
  // Completes the field's text in place; answers whether it did.
  virtual bool complete(Region& region, const Response& response, std::string& text) const = 0;
  // Steps the scroll wheel adds to the widget in this frame.
  virtual std::int64_t wheel_steps(Region& region, const WidgetId& id, bool hovered) const = 0;
  virtual UnitScale unit_scale(std::string_view unit) const = 0;
  // The length in the unit with exactly min(decimals, 8) decimals, without the label.
  virtual std::string length_number(double mm, std::string_view unit, std::uint8_t decimals) const = 0;
  // A typed length in millimetres, `factor` being units per millimetre.
  virtual std::optional<double> parse_length_mm(std::string_view text, double factor) const = 0;
  // The drag step of `value`; the region and widget let a language vary it per field.
  virtual double scrub_step(Region& region, const WidgetId& id, double value) const = 0;
};

// The window's shared language: one object in the context's temporary memory (never
// saved with the window), found again by every field. Without one, fields read plain
// numbers only.
gui::WidgetId expressions_id();
// The installed language, a new shared reference; none when nothing is installed.
std::shared_ptr<const Expressions> expressions(const gui::Context& ctx);
// Installs the language for every field of the window; one installed before is released.
// A null pointer removes it.
void install_expressions(gui::Context& ctx, std::shared_ptr<const Expressions> language);

// ---- bounded number and length fields ----

// A closed range, both ends included.
template <class T>
struct Range {
  T lowest{};
  T highest{};
};

struct NumberFormat {
  // None: floats show the decimals one drag step reaches (gui::speed_decimals); integer
  // types never show decimals.
  std::optional<std::size_t> max_decimals;
  std::string prefix;
  std::string suffix;  // usually a unit after a blank, " mm"
  double speed = 1;    // change per point of sideways drag
};

// The value types a number field edits.
template <class T>
concept FieldNumber = std::same_as<T, double> || std::same_as<T, float> || std::same_as<T, std::uint8_t> ||
                      std::same_as<T, std::uint32_t> || std::same_as<T, std::uint64_t> ||
                      std::same_as<T, std::size_t> || std::same_as<T, std::int64_t>;

// The field's 64-bit result stored in the value type: integers truncated toward zero and
// saturated (NaN stores 0), 32-bit floats rounded to the nearest, held to the finite
// floats when finite.
template <FieldNumber T>
T store_number(double v) noexcept {
  if constexpr (std::same_as<T, double>) {
    return v;
  } else if constexpr (std::same_as<T, float>) {
    constexpr double most = static_cast<double>(std::numeric_limits<float>::max());
    if (std::isfinite(v)) v = v > most ? most : v < -most ? -most : v;
    return static_cast<float>(v);
  } else {
    return core::saturate_cast<T>(v);
  }
}

// Announces a number control: a spin button, enabled as the region, with the value and
// the nearest form label (the empty text outside forms).
void name_number(Region& ui, const Response& response, double value);

namespace detail {
// The field over its number as a double; `integer` drags and shows whole numbers.
Response draw_number_field(Region& ui, double& number, double lowest, double highest, bool integer,
                           const NumberFormat& format, bool clamp_existing);
// After the value is stored: the key sink, the bevel, the announcement, the geometry.
void finish_number_field(Region& ui, Response& response, double stored);
}  // namespace detail

// The single-line number control of any value type: the toolkit's drag value held to
// the range (the ends as doubles), typed text read as a plain number, the theme's input
// bevel, published under "dialog:widget:" and "dialog:" with the form's name. Changed in
// each frame the stored value changed; with `clamp_existing` a value found outside the
// range becomes the nearer end in the frame it is drawn.
template <FieldNumber T>
Response bounded_number_field(Region& ui, T& value, Range<T> range, const NumberFormat& format, bool clamp_existing) {
  const T before = value;
  double number = static_cast<double>(value);
  Response r = detail::draw_number_field(ui, number, static_cast<double>(range.lowest),
                                         static_cast<double>(range.highest), std::is_integral_v<T>, format,
                                         clamp_existing);
  // Written only on a change: a 64-bit integer read back from its double is not itself.
  if (r.changed) value = store_number<T>(number);
  if constexpr (std::is_floating_point_v<T>) {
    r.changed = !(value == before) && !(std::isnan(value) && std::isnan(before));
  } else {
    r.changed = value != before;
  }
  detail::finish_number_field(ui, r, static_cast<double>(value));
  return r;
}

// A length kept in millimetres, shown in the person's unit with min(decimals, 8)
// decimals and its label, read through the installed language (plain millimetres
// without one), held to the range in millimetres and dragged by `speed` millimetres per
// point. It paints no bevel and publishes its centre and rectangle under
// "dialog:length:" with the form label, seen or not.
Response bounded_length_field(Region& ui, double& value, std::string_view unit, std::uint8_t decimals,
                              Range<double> range, double speed);

}  // namespace zorl::ui::fields
