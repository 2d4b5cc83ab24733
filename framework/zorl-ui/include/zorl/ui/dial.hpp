// The angle dial: a disc with a pointer in the direction of an angle in degrees (0 to
// the right, growing clockwise on screen), set by pressing or dragging anywhere on it or
// with the arrow keys while focused, Shift snapping to 15 degrees. Runs on the window's
// thread and keeps no state of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::dial {

// A `size` points square dial for `value`, published and announced under `label`; in
// the `mixed` state it shows a dash, and the first press sets the angle. Every angle it
// writes lies in (−180, 180]; the response is marked changed in each frame it writes.
Response dial(Region& ui, double& value, float size, std::string_view label, bool mixed);

// ---- the pieces, over plain inputs ----

// The angle in (−180, 180] with the same direction; NaN and infinities stay NaN.
double wrap(double degrees);
// The direction from the centre to a point, in degrees, on a whole degree or with
// `shift` on a multiple of 15 (halves away from zero); none within 2 points of the centre.
std::optional<double> pointed_angle(double dx, double dy, bool shift);
// What assistive technology reads: "45°" for a whole number once rounded to a tenth,
// else one decimal ("12.5°").
std::string value_text(double degrees);

}  // namespace zorl::ui::dial
