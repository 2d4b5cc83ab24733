// Readability rules: the WCAG 2 contrast ratio and the inks and fills derived from the
// tokens so that text stays legible on whatever colours a theme chose. Targets: 4.5:1
// for derived inks, 7:1 for typed text.
#pragma once

#include <span>

#include "zorl/theme/color.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::theme {

// Relative luminance of the stored (premultiplied) channels; alpha is not looked at.
double relative_luminance(Color c);

// The WCAG 2 contrast ratio of the stored channels, 1 to 21, symmetric.
double contrast_ratio(Color a, Color b);

// `color` laid over the opaque `under` (whose alpha is not looked at); opaque.
Color composite(Color color, Color under);

// The least opaque form of `fill`, at least `min_opacity` of its own alpha, on which
// every ink reads (4.5:1) over black and over white; the fill opaque when none does.
Color readable_fill(Color fill, std::span<const Color> inks, float min_opacity);

namespace readability {

// The ink for typed text: `ink` when it reaches 4.5 on the fill, else the smallest mix
// toward black (light fills) or white that reaches 7.
Color typed_ink(Color fill, Color ink);

// A fainter ink than `typed` that still reads on the fill.
Color hint_ink(const Tokens& tokens, Color fill, Color typed);

// `form_primary` when it stands out from `selected_bg` (1.5:1), else `selected_ink`.
Color selection_ink(const Tokens& tokens);

// `preferred` when it reaches `min_ratio` on the fill, else the better of
// `selected_ink` and `form_ink` (`selected_ink` on a tie).
Color ink_on(const Tokens& tokens, Color fill, Color preferred, double min_ratio);

struct ThemeTraits {
  bool dark = false;
  bool high_contrast = false;
  friend bool operator==(const ThemeTraits&, const ThemeTraits&) = default;
};

ThemeTraits theme_traits(const Tokens& tokens);

}  // namespace readability
}  // namespace zorl::theme
