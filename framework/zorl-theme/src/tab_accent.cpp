// Values derived from other tokens: ramp accents, the neutral chosen look, the card
// fill, the accent family of one accent colour, and the panel and surface changes of
// theme options.
#include "zorl/theme/tab_accent.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "zorl/core/numeric.hpp"
#include "zorl/theme/readability.hpp"

namespace zorl::theme {

// Takes fill and soft colour from the ramp as they are and adjusts only the ink, which must read
// on the soft colour. The ramp's own ink is tried first, then its fill, then the general text
// colour.
TabAccent TabAccent::for_ramp(const Tokens& t, AccentRamp ramp) {
  struct Members {
    Color fill, ink, soft;
  };
  const Members m = [&]() -> Members {
    switch (ramp) {
      case AccentRamp::Accent: return {t.accent, t.selected_ink, t.accent_soft};
      case AccentRamp::Sketch: return {t.sketch_accent, t.sketch_ink, t.sketch_soft};
      case AccentRamp::Surface: return {t.surface_fill, t.surface_ink, t.surface_soft};
      case AccentRamp::Mesh: return {t.mesh_fill, t.mesh_ink, t.mesh_soft};
      case AccentRamp::Form: return {t.form_fill, t.form_tab_ink, t.form_soft};
      case AccentRamp::Sheet: return {t.sheet_fill, t.sheet_ink, t.sheet_soft};
      case AccentRamp::Render: return {t.render_fill, t.render_ink, t.render_soft};
    }
    // Reached only by a value outside the listed ramps, which is treated as Accent.
    return {t.accent, t.selected_ink, t.accent_soft};
  }();
  for (Color ink : {m.ink, m.fill, t.text}) {
    if (contrast_ratio(ink, m.soft) >= 4.5) return {m.fill, ink, m.soft};
  }
  // None of the theme's colours reached 4.5, so the better of black and white is used.
  const Color ink = contrast_ratio(black, m.soft) >= contrast_ratio(white, m.soft) ? black : white;
  return {m.fill, ink, m.soft};
}

// Picks the first of three fills on which form_ink reads at 4.5. Candidates may be translucent, so
// each is judged as it looks over the dialog body.
Chosen Chosen::neutral(const Tokens& t) {
  const Color surface = opaque_srgb(t.dialog_body);
  Chosen c;
  for (Color candidate : {t.nav_press, t.hover, t.panel_header}) {
    if (contrast_ratio(t.form_ink, composite(candidate, surface)) >= 4.5) {
      c.fill = candidate;
      c.ink = t.form_ink;
      break;
    }
  }
  // An empty fill means no candidate passed. The look is then inverted: form_ink as the fill,
  // dialog_body as the ink.
  if (!c.fill) {
    c.fill = t.form_ink;
    c.ink = t.dialog_body;
  }
  c.border = t.control_border;
  c.mark_fill = t.form_ink;
  c.mark_ink = t.dialog_body;
  c.dim_ink = t.form_dim;
  return c;
}

// An explicit mark ink is used without a contrast check; otherwise one is chosen for the fill the
// mark really gets.
Color Tokens::chosen_mark_ink() const {
  if (chosen.mark_ink) return *chosen.mark_ink;
  return ink_on_fill(chosen.mark_fill.value_or(form_primary_fill));
}

Color Tokens::derived_card_fill() const {
  const Color ink = unmultiplied(form_ink);
  // Dividing the channel sum by 7650, ten times 765, limits the fraction to 0.1: white ink gives
  // 0.1, a grey of 204 gives 0.08 and black gives 0. Light inks thus tint the card slightly.
  const double f = (ink.r + ink.g + ink.b) / 7650.0;
  return scale_channels(mix(dialog_body, form_ink, f), 0.6);
}

// Returns a changed copy; `*this` is not modified. The soft colour is computed first because the
// ink is then tuned to read on it.
Tokens Tokens::with_accent_recipe(Color accent_color, bool dark, const AccentRecipe& recipe) const {
  Tokens t = *this;
  if (!recipe.reach.has(AccentReach::controls)) return t;  // every member of the family is kept
  const Color d = opaque_srgb(accent_color);
  const Color p = opaque_srgb(panel);
  double s = recipe.soft ? static_cast<double>(*recipe.soft) : dark ? 0.3 : 0.18;
  // A NaN strength is no strength at all: the default stands.
  if (std::isnan(s)) s = dark ? 0.3 : 0.18;
  // Limits the accent's share in the soft colour: 0.9 becomes 0.5 and 0 becomes 0.05.
  s = std::fmin(std::fmax(s, 0.05), 0.5);

  t.accent = d;
  const Color soft = mix(p, d, s);
  t.accent_soft = soft;
  t.selected_bg = soft;

  const Color target = dark ? white : black;
  // The recipe can raise the floor but not lower it below 4.5. A NaN floor also gives 4.5, as fmax
  // ignores NaN.
  const double floor = std::fmax(recipe.text_floor, 4.5);
  // Fractions 0.35, 0.45, ... 0.95, then 1.0: counted in steps so none is lost to rounding.
  Color ink = mix(d, target, 0.35);
  // Step 7 would be 1.05 and is capped at 1.0, pure white or black. The loop stops there even if a
  // very high floor is still not met.
  for (int step = 1; contrast_ratio(ink, soft) < floor && step <= 7; ++step) {
    ink = mix(d, target, std::fmin(0.35 + 0.1 * step, 1.0));
  }
  t.selected_ink = ink;

  std::optional<Color> on;
  if (recipe.on_accent == OnAccentInk::Light) on = white;
  if (recipe.on_accent == OnAccentInk::Dark) on = black;
  // The requested ink is a preference; below 4.5 it gives way to the stronger of black and white.
  if (on && contrast_ratio(*on, d) >= 4.5) {
    t.on_accent = *on;
  } else {
    t.on_accent = contrast_ratio(d, black) >= contrast_ratio(d, white) ? black : white;
  }
  t.chip = d;
  t.form_primary = d;
  t.form_primary_fill = d;
  return t;
}

// Scales each fill's current alpha, so a second call works on the result of the first. Values
// under 40 act as 40.
void Tokens::apply_panel_opacity(float percent) {
  if (!(percent < 100.0f) || !std::isfinite(percent)) return;  // 100 or more, infinite, NaN
  const float x = std::fmax(percent, 40.0f) / 100.0f;
  // Order matters: the retry below keeps only the first three inks and drops the two dim ones.
  const std::array<Color, 5> inks{text, form_ink, dialog_label, text_dim, form_dim};
  for (Color* c : {&panel, &panel_header, &toolbar, &timeline, &dialog_bg, &dialog_body, &dialog_footer, &overlay}) {
    Color result = readable_fill(*c, inks, x);
    // Full opacity means the dim inks allowed no translucency, so the fill is tried again for the
    // main inks alone.
    if (result.a == 255) result = readable_fill(*c, std::span(inks).first(3), x);
    *c = result;
  }
  const Color tip_ink[] = {nav_tip_ink};
  nav_tip = readable_fill(nav_tip, tip_ink, x);
}

// Scales surfaces and lines but no text inks, so contrast can shift. Like the opacity change,
// repeated calls add up.
void Tokens::apply_surface_brightness(float percent) {
  if (percent == 100.0f || !std::isfinite(percent)) return;
  const double f = std::fmin(std::fmax(static_cast<double>(percent), 60.0), 120.0) / 100.0;
  auto scale = [f](Color& c) {
    // A fully transparent colour has no straight channels to recover.
    if (c.a == 0) return;
    auto ch = [&](std::uint8_t v) {
      // Works on straight channels and premultiplies again, which keeps alpha as it was. At 120
      // percent, 100 becomes 120, and 230 would be 276 and stops at 255.
      return static_cast<std::uint8_t>(std::clamp(core::saturate_round<int>(unmultiplied_channel(v, c.a) * f), 0, 255));
    };
    c = premultiplied(ch(c.r), ch(c.g), ch(c.b), c.a);
  };
  for (Color* c : {&panel, &panel_header, &toolbar, &timeline, &timeline_item, &dialog_bg, &dialog_body,
                   &dialog_footer, &overlay, &field, &control_fill, &app_bar, &app_bar_tab_active, &nav_tip,
                   &nav_field, &nav_viewport, &viewport_top, &viewport_bottom, &border, &dialog_border,
                   &dialog_rule, &control_border, &app_bar_separator, &nav_tip_key_border}) {
    scale(*c);
  }
  for (auto* line : {&borders.primary, &borders.secondary, &borders.tertiary, &borders.container, &borders.control}) {
    if (*line) scale((*line)->color);
  }
  if (borders.primary_inset) scale(borders.primary_inset->color);
}

// Changes the panel in place and also returns it. An already readable panel keeps its alpha;
// otherwise alpha rises from its present value.
Color Tokens::protect_tab_panel() {
  const std::array<Color, 4> inks{text, text_dim, form_ink, dialog_label};
  panel = readable_fill(panel, inks, 1.0f);
  return panel;
}

}  // namespace zorl::theme
