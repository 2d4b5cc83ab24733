// Small text helpers of workflow scripts and reports: number forms, the quoted form of
// names in messages, padding, number readers and the white space that separates words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorl::workflow::text {

// The number with `decimals` digits after the point; exact halves go to the even digit
// (0.125 with two digits is "0.12").
std::string fixed(double value, int decimals);
// The shortest digits that read back as the same number, never with an exponent
// (45.0 is "45", 1e21 is "1000000000000000000000").
std::string shortest(double value);
// The text between double quotes with `"` and `\` escaped by a backslash and control
// characters as \n, \r, \t or \u{hex}; bytes that are not UTF-8 become U+FFFD.
std::string quoted(std::string_view text);
// The text with spaces in front up to `width` characters (code points); longer text stays.
std::string rjust(std::string_view text, std::size_t width);

// An unsigned decimal count: one optional "+", then digits only, no overflow.
std::optional<std::uint64_t> read_unsigned(std::string_view word);
// A decimal float: one optional sign, digits with an optional fraction and exponent, or
// inf, infinity and nan in any letter case. Too large reads as infinity, too small as 0.
std::optional<double> read_float(std::string_view word);

// The 25 code points of Unicode's White_Space property.
bool white_space(char32_t c);
// The Basic Multilingual Plane's Private Use Area (icon glyphs), U+E000 to U+F8FF.
bool private_use(char32_t c);
// The text without white space at either end; bytes that are not UTF-8 count as text.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);

}  // namespace zorl::workflow::text
