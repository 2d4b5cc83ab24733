// Text rules every reader of typed entries shares: Unicode white space, lower case and
// the reading of decimal numbers. The texts given here are well-formed UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorl::ui::entry {

// White_Space.
bool is_white_space(char32_t c) noexcept;
// The text without white space at either end.
std::string_view trim(std::string_view text) noexcept;
// The text with every white-space character removed.
std::string without_white_space(std::string_view text);
// The full lowercase mapping in the root locale, so a capital whose lower case is
// several characters (İ) does not turn into a plain letter.
std::string lower(std::string_view text);

// A run of digits, commas and points as a number: commas are points, at most one point,
// a leading or trailing point allowed, at least one digit. Too many digits give infinity,
// too small a value gives 0, as decimal reading does.
std::optional<double> decimal_run(std::string_view run) noexcept;
// The standard decimal float syntax over the whole text: an optional "+" or "-", digits
// with at most one point, an optional exponent; also the words for infinity and NaN.
// Out of range gives infinity or 0 with the sign.
std::optional<double> decimal(std::string_view text) noexcept;

}  // namespace zorl::ui::entry
