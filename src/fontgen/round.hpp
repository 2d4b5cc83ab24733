// The step a font's stored measures are rounded to, so its files stay short and the same
// from run to run.
#pragma once

#include <cmath>

namespace tavelo::fontgen {

// `v` to the nearest 1 / `per_unit` (half away from zero).
inline double round_to(double v, double per_unit) { return std::round(v * per_unit) / per_unit; }

}  // namespace tavelo::fontgen
