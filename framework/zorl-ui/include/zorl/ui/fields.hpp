// Reading plain numbers that a person types, the drag step of a number, and the
// replaceable expression language through which length fields read and write lengths.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace zorl::ui::fields
