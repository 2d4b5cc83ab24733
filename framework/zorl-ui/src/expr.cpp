/*
 * Reads what a user types into a number field: sums, brackets, mixed fractions, units, and changes
 * relative to the current value. `read` picks the unit and `read_kind` does the work: it rewrites
 * mixed numbers, strips blanks, lowers the case, splits off a leading sign and hands the rest to
 * `length_value` or `unitless`. Those go through `tokens_of` and then `Parser`, where `sum` calls
 * `product`, which calls `unary`. Text that does not read to its end gives nothing. `Language`
 * answers a field's questions with the same rules and tables.
 */
#include "zorl/ui/expr.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "entry.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::ui::expr {
namespace {

// `scale` is millimetres for one of the unit, so a number times it is a length in millimetres.
struct Unit {
  std::string_view text;
  double scale;
};

// In the order they are tried: "mm" before "m…" words would matter if there were any.
constexpr std::array<Unit, 5> units{{
    {"mm", 1.0},
    {"cm", 10.0},
    {"in", 25.4},
    {"\"", 25.4},
    {"\u2032\u2032", 25.4},
}};

// These signs take more than one byte in UTF-8, so `tokens_of` compares them as text after its
// switch on single characters.
constexpr std::string_view times = "\u00d7";
constexpr std::string_view divided = "\u00f7";

bool digit(char c) noexcept { return c >= '0' && c <= '9'; }
// A comma is a decimal point here and never groups thousands: "1,5" is 1.5, and "1,234.5" is
// refused for having two points.
bool number_char(char c) noexcept { return digit(c) || c == ',' || c == '.'; }

bool holds_unit(std::string_view text) noexcept {
  for (const Unit& unit : units) {
    if (text.find(unit.text) != std::string_view::npos) return true;
  }
  return false;
}

// Tokens and parse without the entry cap: the callers below pass bodies made from an
// entry that was checked, which the mixed-number step may have grown a little.
std::optional<std::vector<Tok>> tokens_of(std::string_view text, bool with_units, double default_scale) {
  std::vector<Tok> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (number_char(c)) {
      std::size_t end = i;
      while (end < text.size() && number_char(text[end])) ++end;
      auto value = entry::decimal_run(text.substr(i, end - i));
      if (!value) return std::nullopt;
      i = end;
      if (with_units) {
        double scale = default_scale;
        for (const Unit& unit : units) {
          if (text.substr(i).starts_with(unit.text)) {
            scale = unit.scale;
            i += unit.text.size();
            break;
          }
        }
        *value *= scale;
      }
      out.emplace_back(Num{*value});
      continue;
    }
    switch (c) {
      case '(':
      case ')':
      case '*':
      case '+':
      case '-':
      case '/':
        out.emplace_back(Op{c});
        ++i;
        continue;
      default:
        break;
    }
    const std::string_view rest = text.substr(i);
    if (rest.starts_with(times)) {
      out.emplace_back(Op{'*'});
      i += times.size();
    } else if (rest.starts_with(divided)) {
      out.emplace_back(Op{'/'});
      i += divided.size();
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Parses every token into a finite value, or nothing.
std::optional<double> evaluate(std::optional<std::vector<Tok>> toks) {
  if (!toks) return std::nullopt;
  Parser parser(std::move(*toks));
  const auto value = parser.sum();
  // Leftover tokens are a failure: "2)" reads 2 and stops before the bracket. The finite test
  // catches a sum or product that grew past the range of a double.
  if (!value || !parser.done() || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<double> unitless(std::string_view text) { return evaluate(tokens_of(text, false, 1.0)); }

bool usable(std::string_view text) noexcept {
  return text.size() <= fields::max_entry_bytes && core::utf8::valid(text);
}

// Step 1 of reading an entry: "W N/D" (one or more blanks) and "W-N/D" (exactly one
// dash) become "(W+N/D)", so a dash between a whole number and a fraction never
// subtracts. Only a digit run not preceded by a digit or a point starts a whole number,
// and the fraction must not go on with a point or a slash.
std::string join_mixed_numbers(std::string_view t) {
  std::string out;
  out.reserve(t.size() + 8);
  std::size_t i = 0;
  const auto run_end = [&](std::size_t from) {
    while (from < t.size() && digit(t[from])) ++from;
    return from;
  };
  while (i < t.size()) {
    // Without the look at the character before, the 5 in "1.5" would count as a whole number of
    // its own.
    const bool starts = digit(t[i]) && (i == 0 || (!digit(t[i - 1]) && t[i - 1] != '.'));
    if (!starts) {
      out.push_back(t[i++]);
      continue;
    }
    const std::size_t whole_end = run_end(i);
    std::size_t j = whole_end;
    if (j < t.size() && t[j] == '-') {
      ++j;
    } else {
      while (j < t.size() && t[j] == ' ') ++j;
    }
    // Some separator must stand between the two numbers, so "11/2" stays a plain division. In "5 -
    // 1/2" the blank is skipped but a dash follows where a numerator is needed, so it stays a
    // subtraction and gives 4.5.
    bool mixed = j > whole_end;
    std::size_t num_end = j, den_end = j;
    if (mixed) {
      num_end = run_end(j);
      mixed = num_end > j && num_end < t.size() && t[num_end] == '/';
    }
    if (mixed) {
      den_end = run_end(num_end + 1);
      // A fraction that goes on is left alone: "1-1/2/2" remains a subtraction and gives 0.75.
      mixed = den_end > num_end + 1 && !(den_end < t.size() && (t[den_end] == '.' || t[den_end] == '/'));
    }
    if (mixed) {
      // The brackets keep the mixed number together next to other operators: "2*1 1/2" becomes
      // "2*(1+1/2)", which is 3.
      out.push_back('(');
      out.append(t.substr(i, whole_end - i));
      out.push_back('+');
      out.append(t.substr(j, den_end - j));
      out.push_back(')');
      i = den_end;
    } else {
      out.append(t.substr(i, whole_end - i));
      i = whole_end;
    }
  }
  return out;
}

// Gives millimetres. "2+3cm" has its one unit at the end, so the sum is scaled: 5 times 10 is 50.
// "1in+2cm" has another unit before the last, so each number is scaled on its own: 25.4 + 20 is
// 45.4.
std::optional<double> length_value(std::string_view body, double field_scale) {
  for (const Unit& unit : units) {
    if (!body.ends_with(unit.text)) continue;
    const std::string_view before = body.substr(0, body.size() - unit.text.size());
    if (holds_unit(before)) continue;
    // A unit at the very end applies to the whole expression before it; when that does
    // not read, no other unit is tried.
    const auto value = unitless(before);
    if (!value) return std::nullopt;
    return *value * unit.scale;
  }
  if (holds_unit(body)) return evaluate(tokens_of(body, true, field_scale));
  const auto value = unitless(body);
  if (!value) return std::nullopt;
  // Without units the result is scaled once, not each number: "2*3" in an inch field is 6 inches,
  // 152.4, where scaling both factors would apply 25.4 twice.
  return *value * field_scale;
}

}  // namespace

std::optional<std::vector<Tok>> tokens(std::string_view text, bool units_read, double default_scale) {
  if (!usable(text)) return std::nullopt;
  return tokens_of(text, units_read, default_scale);
}

// Null both at the end of the tokens and in front of a number, so the loops in `sum` and `product`
// stop on either.
const Op* Parser::peek_op() const noexcept {
  return pos_ < tokens_.size() ? std::get_if<Op>(&tokens_[pos_]) : nullptr;
}

// Works from left to right, so "10-2-3" is 5. `product` has taken any '*' and '/' by the time it
// returns, which gives those the higher rank.
std::optional<double> Parser::sum() {
  auto value = product();
  if (!value) return std::nullopt;
  while (const Op* op = peek_op()) {
    if (op->op != '+' && op->op != '-') break;
    const char sign = op->op;
    ++pos_;
    const auto right = product();
    if (!right) return std::nullopt;
    *value = sign == '+' ? *value + *right : *value - *right;
  }
  return value;
}

std::optional<double> Parser::product() {
  auto value = unary();
  if (!value) return std::nullopt;
  while (const Op* op = peek_op()) {
    if (op->op != '*' && op->op != '/') break;
    const char sign = op->op;
    ++pos_;
    const auto right = unary();
    if (!right) return std::nullopt;
    if (sign == '/') {
      // A zero divisor, of either sign, makes the whole entry unreadable instead of infinite.
      if (*right == 0.0) return std::nullopt;
      *value /= *right;
    } else {
      *value *= *right;
    }
  }
  return value;
}

// Reads a number, a signed value or a bracketed sum. A sign applies to what directly follows, so
// "2*-3" is −6.
std::optional<double> Parser::unary() {
  if (pos_ >= tokens_.size()) return std::nullopt;
  if (const Num* num = std::get_if<Num>(&tokens_[pos_])) {
    ++pos_;
    return num->value;
  }
  const char op = std::get<Op>(tokens_[pos_]).op;
  if (op != '(' && op != '+' && op != '-') return std::nullopt;
  // Brackets and signs share one depth count. Each way back into the recursion passes here, so
  // this bounds the stack for a long run of "(" or "-".
  if (depth_ >= max_depth) return std::nullopt;
  ++pos_;
  ++depth_;
  std::optional<double> value;
  if (op == '(') {
    value = sum();
    // The closing bracket must be there: "(2" gives nothing. It is checked here and stepped over
    // after.
    if (value && !(peek_op() && peek_op()->op == ')')) value.reset();
    if (value) ++pos_;
  } else {
    value = unary();
    if (value && op == '-') *value = -*value;
  }
  --depth_;
  return value;
}

// Plain arithmetic alone: no units, mixed numbers or blanks, which `read_kind` deals with.
std::optional<double> expr(std::string_view text) {
  if (!usable(text)) return std::nullopt;
  return unitless(text);
}

// `current` and the result are in the same measure: millimetres for a `Scale`, the field's own
// number for a `Suffix`.
std::optional<double> read_kind(std::string_view text, const Kind& kind, double current, bool minus_is_sign) {
  if (!usable(text)) return std::nullopt;
  // Mixed numbers must be joined before the blanks go: "1 1/2" would otherwise shrink to "11/2"
  // and read as 5.5 instead of 1.5.
  const std::string entry = entry::lower(entry::without_white_space(join_mixed_numbers(text)));
  if (entry.empty()) return std::nullopt;

  const char c = entry.front();
  const bool percent = entry.ends_with('%');
  // A leading '+' always means a change. A leading '-' does too, unless the field takes it as a
  // sign; "-10%" is a change even then.
  const bool relative = c == '+' || (c == '-' && (!minus_is_sign || percent));
  const Suffix* suffix = std::get_if<Suffix>(&kind);

  // The percentage is of the current value: "+10%" on 50 gives 55. In a field whose suffix is "%"
  // it falls through instead and adds points: 50 becomes 60.
  if (relative && percent && !(suffix && suffix->text == "%")) {
    const std::string_view body = std::string_view(entry).substr(1, entry.size() - 2);
    auto x = unitless(body);
    if (!x) return std::nullopt;
    if (c == '-') *x = -*x;
    return current * (*x / 100.0 + 1.0);
  }

  std::string_view body = entry;
  if (relative) body.remove_prefix(1);
  std::optional<double> value;
  if (suffix) {
    // The test for an empty suffix is needed: every text ends with an empty one, and removing
    // nothing would loop forever. The suffix is compared with an entry already in lower case.
    if (!suffix->text.empty()) {
      while (body.ends_with(suffix->text)) body.remove_suffix(suffix->text.size());
    }
    value = unitless(body);
  } else {
    value = length_value(body, std::get<Scale>(kind).mm_per_unit);
  }
  if (!value) return std::nullopt;
  if (!relative) return value;
  return c == '+' ? current + *value : current - *value;
}

std::optional<double> read(std::string_view text, const FieldUnit& unit, double current, bool minus_is_sign) {
  if (const Suffix* suffix = std::get_if<Suffix>(&unit)) return read_kind(text, *suffix, current, minus_is_sign);
  const double scale = std::get<Length>(unit).inches ? 25.4 : 1.0;
  return read_kind(text, Scale{scale}, current, minus_is_sign);
}

// The factor is units per millimetre, the inverse of `Unit::scale`. An unknown name or text that
// is not valid UTF-8 falls back to millimetres.
fields::UnitScale Language::scale(std::string_view unit) {
  const std::string_view name = entry::trim(core::utf8::valid(unit) ? unit : std::string_view{});
  if (name == "\"" || name == "in" || name == "inch" || name == "inches") return {1.0 / 25.4, "in"};
  if (name == "cm") return {0.1, "cm"};
  return {1.0, "mm"};
}

// True for one number with at most one sign and a unit, and no arithmetic: "-2.5 mm" passes, "1+2"
// does not, since "+2" is no unit. A number too large for a double fails too.
bool Language::is_literal(std::string_view text) const {
  if (!usable(text)) return false;
  std::string_view rest = entry::trim(text);
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  std::size_t end = 0;
  while (end < rest.size() && number_char(rest[end])) ++end;
  const auto value = entry::decimal_run(rest.substr(0, end));
  if (!value || !std::isfinite(negative ? -*value : *value)) return false;
  return is_unit(rest.substr(end));
}

bool Language::is_unit(std::string_view text) const {
  if (!usable(text)) return false;
  const std::string_view t = entry::trim(text);
  // Empty text counts as a unit, which is what lets `is_literal` accept a bare number.
  return t.empty() || t == "%" || t == "\"" || t == "mm" || t == "cm" || t == "in" || t == "\u00b0" ||
         t == "\u2032\u2032";
}

// The first characters of the longer units, so a half-typed "5m" can be told from a wrong unit.
bool Language::unit_is_prefix(std::string_view text) const {
  return text == "m" || text == "c" || text == "i" || text == "\u2032";
}

bool Language::complete(Region&, const Response&, std::string&) const { return false; }

std::int64_t Language::wheel_steps(Region&, const WidgetId&, bool) const { return 0; }

fields::UnitScale Language::unit_scale(std::string_view unit) const { return scale(unit); }

std::string Language::length_number(double mm, std::string_view unit, std::uint8_t decimals) const {
  const double value = scale(unit).factor * mm;
  // The cap on the decimals keeps the longest result within the buffer below.
  const int precision = decimals < 8 ? decimals : 8;
  // The largest double written in full with 8 decimals takes 309 + 1 + 8 characters.
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  if (ec != std::errc{}) return {};
  return std::string(buffer, end);
}

// `factor` is units per millimetre as `scale` gives it, so 0.1 makes "2" read as 20. A factor of 0
// has an infinite inverse and is refused, as are negative ones and NaN.
std::optional<double> Language::parse_length_mm(std::string_view text, double factor) const {
  const double mm_per_unit = 1.0 / factor;
  if (!std::isfinite(mm_per_unit) || !(mm_per_unit > 0)) return std::nullopt;
  return read_kind(text, Scale{mm_per_unit}, 0.0, true);
}

double Language::scrub_step(Region&, const WidgetId&, double value) const { return fields::scrub_step(value); }

}  // namespace zorl::ui::expr
