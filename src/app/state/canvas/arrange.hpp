// The words and numbers of arranging: distances in the person's units, the edge words of
// the spoken-feedback line, and the snap range a zoom gives (the grid step is the
// canvas's `canvas::snap_step`). The arranging steps themselves are `App` members.
#pragma once

#include <string>
#include <string_view>

#include "ops/snapping.hpp"
#include "production/units.hpp"

namespace tavelo::app {

namespace layout {
// The first character in upper case by the full Unicode mapping ("ß" gives "SS"), the
// rest unchanged; text that does not begin with well-formed UTF-8 stays as it is.
std::string capitalised(std::string_view text);
}  // namespace layout

namespace arranging {

// "12.3 mm", or the millimetres divided by 25.4 as "0.49 in"; the sign is kept unless
// the text reads zero.
std::string distance_text(production::Units units, double mm);

// "left edge", "centre", "right edge" for a vertical line; "top edge", "middle",
// "bottom edge" for a horizontal one.
std::string_view edge_word(ops::arrange::Edge edge, bool vertical);

// 7 pixels in millimetres at this zoom, taken as at least 0.001.
double snap_range(float zoom);

// Rounded to the machine's 0.1 mm step, halves away from zero.
double to_tenth(double mm);

}  // namespace arranging
}  // namespace tavelo::app
