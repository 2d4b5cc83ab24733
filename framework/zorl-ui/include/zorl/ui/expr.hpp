// The expression language of length and value fields: decimal numbers with a point or a
// comma, + - * / (also × and ÷) with parentheses, mixed numbers ("1 1/2", "1-1/2"), the
// length units mm, cm, in, the inch mark and a doubled prime, and entries relative to the
// current value ("+0.2", "-10%"). Every reader answers nothing for an entry it cannot
// read and never says why: the field decides what the person sees.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/ui/fields.hpp"

namespace zorl::ui::expr {

// Nesting of parentheses and signs deeper than this reads as nothing, so the parser's
// recursion stays shallow whatever is pasted.
inline constexpr std::size_t max_depth = 64;

// A number, already multiplied by its unit's scale when units are read.
struct Num {
  double value = 0;
  friend bool operator==(const Num&, const Num&) = default;
};
// One of ( ) * + - /; × and ÷ are stored as * and /.
struct Op {
  char op = 0;
  friend bool operator==(const Op&, const Op&) = default;
};
using Tok = std::variant<Num, Op>;

// The tokens of a text, or nothing when it holds a character the language does not
// know or a number that does not read. With `units`, a unit right after a number scales
// it and a number without one takes `default_scale`.
std::optional<std::vector<Tok>> tokens(std::string_view text, bool units, double default_scale);

// Recursive descent over tokens, evaluated while parsed. Every level is
// left-associative and a sign binds tighter than * and /, so 2*-3 is -6.
class Parser {
 public:
  explicit Parser(std::vector<Tok> tokens) : tokens_(std::move(tokens)) {}

  // product (("+" | "-") product)*, product being unary (("*" | "/") unary)*; dividing
  // by zero gives nothing.
  std::optional<double> sum();
  // A number, "(" sum ")", or a sign and a unary.
  std::optional<double> unary();

  std::size_t position() const noexcept { return pos_; }
  // Every token read: the only way a parse counts.
  bool done() const noexcept { return pos_ == tokens_.size(); }

 private:
  std::optional<double> product();
  const Op* peek_op() const noexcept;

  std::vector<Tok> tokens_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
};

// A unitless expression with every token read and a finite value.
std::optional<double> expr(std::string_view text);

// A number with a fixed suffix such as "%" or "°": repetitions of it at the end of the
// entry are ignored and no length units are read.
struct Suffix {
  std::string text;
};
// A length, `mm_per_unit` millimetres in one unit of the field (25.4 for inches); the
// result is in millimetres.
struct Scale {
  double mm_per_unit = 1;
};
using Kind = std::variant<Suffix, Scale>;

struct Length {
  bool inches = false;
};
using FieldUnit = std::variant<Suffix, Length>;

// The value to store for an entry typed into a field holding `current`. A leading "+"
// (or "-" unless `minus_is_sign`) makes the entry relative to `current`, and a relative
// entry ending in "%" changes it by that percentage.
std::optional<double> read_kind(std::string_view text, const Kind& kind, double current, bool minus_is_sign);
// `read_kind` with `Length` as a scale of 25.4 or 1.
std::optional<double> read(std::string_view text, const FieldUnit& unit, double current, bool minus_is_sign);

// The framework's language. It has no state, so one object may serve every window and
// thread.
class Language final : public fields::Expressions {
 public:
  // Trimmed and compared exactly: the inch mark, "in", "inch" and "inches" give inches,
  // "cm" centimetres and anything else millimetres.
  static fields::UnitScale scale(std::string_view unit);

  bool is_literal(std::string_view text) const override;
  bool is_unit(std::string_view text) const override;
  bool unit_is_prefix(std::string_view text) const override;
  bool complete(Region& region, const Response& response, std::string& text) const override;
  std::int64_t wheel_steps(Region& region, const WidgetId& id, bool hovered) const override;
  fields::UnitScale unit_scale(std::string_view unit) const override;
  std::string length_number(double mm, std::string_view unit, std::uint8_t decimals) const override;
  // Relative entries count from 0.
  std::optional<double> parse_length_mm(std::string_view text, double factor) const override;
  double scrub_step(Region& region, const WidgetId& id, double value) const override;
};

}  // namespace zorl::ui::expr
