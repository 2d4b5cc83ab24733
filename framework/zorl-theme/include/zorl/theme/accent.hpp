// Accents described by hue and vividness, solved into concrete colours in OKLCH: the
// lightness held inside a band and chosen to reach a contrast floor on the background.
// All colour arithmetic is in 32-bit floats, so results match on every platform that
// rounds IEEE single precision the same way.
#pragma once

#include "zorl/theme/color.hpp"

namespace zorl::theme::accent {

struct Lch {
  float l = 0, c = 0, h = 0;
};

struct Described {
  float hue = 0;        // degrees, [0, 360)
  float vividness = 0;  // percent, 0 to 100
};

// An opaque colour; the chroma is held inside the gamut at that lightness and hue.
Color oklch(float l, float c, float h);
// Alpha is ignored in both.
Lch to_oklch(Color color);
Described describe(Color color);
// The opaque colour of that hue and vividness whose lightness, inside the band, is the
// nearest to its middle that reaches `floor` on the background (else the best ratio).
Color solve(float hue, float vividness, float lightness_a, float lightness_b, Color background, double floor);

}  // namespace zorl::theme::accent
