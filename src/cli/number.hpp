// The one reader of decimal numbers typed by a person: option values and the window size.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavelo {

// An optional sign, digits with an optional fraction (at least one digit in all), and an
// optional exponent; nothing else, not even a blank. Hex forms, "inf" and "nan" are
// refused, and so is a value too large for a double, so the answer is always finite.
std::optional<double> parse_decimal(std::string_view text);

// A count or size from a number: truncated toward zero, negative and NaN give 0, values
// beyond the range give its maximum.
std::uint32_t to_whole_u32(double value);

}  // namespace tavelo
