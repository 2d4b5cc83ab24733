/*
 * Measures contrast between colours and picks or adjusts fills and inks until text can be read on
 * them. Everything rests on relative luminance and the contrast ratio, which look at the colour
 * channels and ignore alpha, so translucent colours are composited or made opaque before they are
 * compared. Fills are repaired by raising opacity, inks by bisecting a mix between two colours.
 * The Tokens methods at the end apply this to a theme's own fields.
 */
#include "zorl/theme/readability.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "zorl/core/numeric.hpp"

namespace zorl::theme {
namespace {

// Decodes one sRGB channel to linear light, from 0 to 1; luminance weights are only meaningful on
// linear values.
double linear(std::uint8_t v) {
  const double s = v / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// Tests the fill over black and over white, the two extremes of what may lie behind it. Each ink
// is flattened onto the resulting ground first. An empty ink list counts as readable.
bool readable(Color candidate, std::span<const Color> inks) {
  for (Color backdrop : {black, white}) {
    const Color ground = composite(candidate, backdrop);
    for (Color ink : inks) {
      if (contrast_ratio(composite(ink, ground), ground) < 4.5) return false;
    }
  }
  return true;
}

// Each step halves the interval, so 24 leave about 6e-8, far finer than one 8-bit channel step.
constexpr int bisection_steps = 24;

}  // namespace

double relative_luminance(Color c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

// Symmetric in its arguments. It runs from 1 for equal luminance to 1.05 / 0.05 = 21 for white on
// black.
double contrast_ratio(Color a, Color b) {
  const double la = relative_luminance(a);
  const double lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `color` is premultiplied and `under` is taken as opaque; its alpha is not read. Straight 200 at
// alpha 51 over 100 gives 100 * 0.8 + 200 * 0.2 = 120.
Color composite(Color color, Color under) {
  const double alpha = color.a / 255.0;
  auto ch = [&](std::uint8_t c, std::uint8_t u) {
    const double straight = unmultiplied_channel(c, color.a);
    return static_cast<std::uint8_t>(std::clamp(std::round(u * (1.0 - alpha) + straight * alpha), 0.0, 255.0));
  };
  return {ch(color.r, under.r), ch(color.g, under.g), ch(color.b, under.b), 255};
}

// Finds the lowest alpha that keeps the inks readable, searching upward from a share of the fill's
// own alpha: 0.5 on alpha 200 starts at 100. If even 255 fails, the opaque colour is returned
// without meeting the ratio.
Color readable_fill(Color fill, std::span<const Color> inks, float min_opacity) {
  if (min_opacity >= 1.0f && readable(fill, inks)) return fill;
  const Color straight = unmultiplied(fill);
  const int start = std::clamp(core::saturate_round<int>(static_cast<double>(min_opacity) * fill.a), 0, 255);
  for (int alpha = start; alpha <= 255; ++alpha) {
    const Color candidate = premultiplied(straight.r, straight.g, straight.b, static_cast<std::uint8_t>(alpha));
    if (readable(candidate, inks)) return candidate;
  }
  return {straight.r, straight.g, straight.b, 255};
}

namespace readability {

Color typed_ink(Color fill, Color ink) {
  const Color h = opaque_srgb(fill);
  if (contrast_ratio(ink, h) >= 4.5) return ink;
  // Black and white contrast equally with a ground of luminance about 0.18, so this picks the
  // stronger end. Near that point 7.0 is out of reach; `high` then stays 1 and the result is the
  // end colour itself.
  const Color toward = relative_luminance(h) > 0.18 ? black : white;
  double low = 0;
  double high = 1;
  for (int i = 0; i < bisection_steps; ++i) {
    const double mid = (low + high) / 2;
    (contrast_ratio(mix(ink, toward, mid), h) >= 7.0 ? high : low) = mid;
  }
  return mix(ink, toward, high);
}

// Looks for an ink that is readable on the fill yet fainter than the typed text. Ready-made
// candidates come first, the fainter if both qualify; then a candidate strengthened toward
// `typed`; last, `typed` itself faded.
Color hint_ink(const Tokens& tokens, Color fill, Color typed) {
  const Color h = opaque_srgb(fill);
  const double m = contrast_ratio(typed, h);
  const std::array<Color, 2> candidates{tokens.text_dim, tokens.form_dim};
  std::array<double, 2> ratio{};
  std::array<bool, 2> eligible{};
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    ratio[i] = contrast_ratio(candidates[i], h);
    eligible[i] = ratio[i] >= 4.5 && ratio[i] < m;
  }
  if (eligible[0]) return eligible[1] && ratio[1] < ratio[0] ? candidates[1] : candidates[0];
  if (eligible[1]) return candidates[1];

  // The faintest readable mix of the best candidate that is too faint on its own.
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (ratio[i] < 4.5 && (!best || ratio[i] >= ratio[*best])) best = i;
  }
  if (best) {
    double low = 0;
    double high = 1;
    for (int i = 0; i < bisection_steps; ++i) {
      const double mid = (low + high) / 2;
      (contrast_ratio(mix(candidates[*best], typed, mid), h) >= 4.5 ? high : low) = mid;
    }
    const Color mixed = mix(candidates[*best], typed, high);
    const double r = contrast_ratio(mixed, h);
    // The search may have ended at `typed` itself, which is no fainter than the text, so the mix
    // is measured again.
    if (r >= 4.5 && r < m) return mixed;
  }

  // Fade the typed ink toward the ground as far as the target allows.
  const double target = std::clamp(m / 2, 4.5, 7.0);
  double low = 0;
  double high = 1;
  for (int i = 0; i < bisection_steps; ++i) {
    const double mid = (low + high) / 2;
    (contrast_ratio(mix(typed, h, mid), h) >= target ? low : high) = mid;
  }
  return low == 0 ? typed : mix(typed, h, low);
}

Color selection_ink(const Tokens& t) {
  return contrast_ratio(t.form_primary, t.selected_bg) >= 1.5 ? t.form_primary : t.selected_ink;
}

// When `preferred` falls short, the better of the two fallbacks is returned even if it misses
// `min_ratio` as well.
Color ink_on(const Tokens& t, Color fill, Color preferred, double min_ratio) {
  if (contrast_ratio(preferred, fill) >= min_ratio) return preferred;
  return contrast_ratio(t.selected_ink, fill) >= contrast_ratio(t.form_ink, fill) ? t.selected_ink : t.form_ink;
}

ThemeTraits theme_traits(const Tokens& t) {
  return {relative_luminance(t.dialog_footer) < 0.5, contrast_ratio(t.form_ink, t.dialog_footer) >= 20};
}

}  // namespace readability

// The strict comparison keeps the earlier colour on a tie, so on_accent has precedence over the
// two alternatives.
Color Tokens::ink_on_fill(Color fill) const {
  if (contrast_ratio(on_accent, fill) >= 4.5) return on_accent;
  Color best = on_accent;
  double best_ratio = contrast_ratio(on_accent, fill);
  for (Color c : {form_ink, tab_on_fill_dark}) {
    const double r = contrast_ratio(c, fill);
    if (r > best_ratio) best = c, best_ratio = r;
  }
  return best;
}

namespace {
Color field_ground(const Tokens& t) { return t.borders.bevel ? t.field : t.control_fill; }
}  // namespace

Color Tokens::field_ink() const { return readability::typed_ink(field_ground(*this), text); }

// Measured against field_ink rather than `text`, because the hint must stay fainter than the ink
// actually drawn.
Color Tokens::field_hint() const { return readability::hint_ink(*this, field_ground(*this), field_ink()); }

}  // namespace zorl::theme
