// Numbers as the drawings and the worksheet write them: locale-free, and never in the
// exponent form that SVG lengths and people both read badly.
#pragma once

#include <string>

namespace tavelo::formats::decimal {

// The shortest text that reads back as the same double, without an exponent and without
// a decimal point when whole ("4", "12.3", "-63.25"). Not-a-number and infinities, which
// no reader accepts, are written as 0.
std::string shortest(double v);

// Exactly `decimals` digits after the point ("-12.500"), rounded to nearest; the same
// guard for values that are not finite.
std::string fixed(double v, int decimals);

}  // namespace tavelo::formats::decimal
