/*
 * Turns theme tokens into the colours, strokes, radii and spacing that widgets draw with. Two
 * fixed palettes, dark and light, serve as bases; visuals_for lays a theme's tokens over one of
 * them. apply_pair does this for both modes and stores the results in the context, while sync_pair
 * passes the context's current mode on to the theme module. The rest are small lookups with
 * fallbacks for fonts, numbers and animation time.
 */
#include "zorl/gui/style.hpp"

#include <cmath>

#include "zorl/gui/context.hpp"
#include "zorl/gui/number.hpp"
#include "zorl/theme/readability.hpp"

namespace zorl::gui {

namespace {

using theme::from_rgb;

// The two strokes are easy to swap: bg outlines the widget, and fg is the ink of its text and
// marks.
WidgetVisuals widget(Color fill, Color weak_fill, Stroke bg, float radius, Stroke fg, float expansion) {
  return {fill, weak_fill, bg, CornerRadii::same(radius), fg, expansion};
}

constexpr Color transparent{0, 0, 0, 0};

// The grounds a hyperlink must read on, and the contrast it needs there.
constexpr double link_contrast = 4.5;

}  // namespace

// A complete base on its own, and also what visuals_for starts from, so a colour changed here
// still shows in a themed style wherever no token replaces it.
Visuals Visuals::dark() {
  Visuals v;
  v.dark_mode = true;
  v.widgets.noninteractive = widget(from_rgb(0x1b1b1b), from_rgb(0x1b1b1b), {1, from_rgb(0x3c3c3c)}, 2,
                                    {1, from_rgb(0x8c8c8c)}, 0);
  v.widgets.inactive = widget(from_rgb(0x3c3c3c), from_rgb(0x3c3c3c), {0, transparent}, 2, {1, from_rgb(0xb4b4b4)}, 0);
  v.widgets.hovered = widget(from_rgb(0x464646), from_rgb(0x464646), {1, from_rgb(0x969696)}, 3,
                             {1.5f, from_rgb(0xf0f0f0)}, 1);
  v.widgets.active = widget(from_rgb(0x373737), from_rgb(0x373737), {1, theme::white}, 2, {2, theme::white}, 1);
  v.widgets.open = widget(from_rgb(0x1b1b1b), from_rgb(0x2d2d2d), {1, from_rgb(0x3c3c3c)}, 2,
                          {1, from_rgb(0xd2d2d2)}, 0);
  v.selection = {from_rgb(0x005c80), {1, from_rgb(0xc0deff)}};
  v.hyperlink_color = from_rgb(0x5aaaff);
  v.faint_bg_color = from_rgb(0x202020);
  v.extreme_bg_color = from_rgb(0x0a0a0a);
  v.code_bg_color = from_rgb(0x404040);
  v.warn_fg_color = from_rgb(0xffa500);
  v.error_fg_color = from_rgb(0xff5050);
  v.window_corner_radius = CornerRadii::same(6);
  v.window_fill = from_rgb(0x1b1b1b);
  v.window_stroke = {1, from_rgb(0x3c3c3c)};
  v.menu_corner_radius = CornerRadii::same(6);
  v.panel_fill = from_rgb(0x1b1b1b);
  v.text_cursor = {2, from_rgb(0xc0deff)};
  return v;
}

Visuals Visuals::light() {
  Visuals v;
  v.dark_mode = false;
  v.widgets.noninteractive = widget(from_rgb(0xf8f8f8), from_rgb(0xf8f8f8), {1, from_rgb(0xbebebe)}, 2,
                                    {1, from_rgb(0x505050)}, 0);
  v.widgets.inactive = widget(from_rgb(0xe6e6e6), from_rgb(0xe6e6e6), {0, transparent}, 2, {1, from_rgb(0x3c3c3c)}, 0);
  v.widgets.hovered = widget(from_rgb(0xdcdcdc), from_rgb(0xdcdcdc), {1, from_rgb(0x696969)}, 3,
                             {1.5f, theme::black}, 1);
  v.widgets.active = widget(from_rgb(0xa5a5a5), from_rgb(0xa5a5a5), {1, theme::black}, 2, {2, theme::black}, 1);
  v.widgets.open = widget(from_rgb(0xdcdcdc), from_rgb(0xdcdcdc), {1, from_rgb(0xa0a0a0)}, 2,
                          {1, theme::black}, 0);
  v.selection = {from_rgb(0x90d1ff), {1, from_rgb(0x005c80)}};
  v.hyperlink_color = from_rgb(0x009bff);
  v.faint_bg_color = from_rgb(0xf0f0f0);
  v.extreme_bg_color = theme::white;
  v.code_bg_color = from_rgb(0xe6e6e6);
  v.warn_fg_color = from_rgb(0xff6400);
  v.error_fg_color = from_rgb(0xff0000);
  v.window_corner_radius = CornerRadii::same(6);
  v.window_fill = from_rgb(0xf8f8f8);
  v.window_stroke = {1, from_rgb(0xbebebe)};
  v.menu_corner_radius = CornerRadii::same(6);
  v.panel_fill = from_rgb(0xf8f8f8);
  v.text_cursor = {2, from_rgb(0x005c80)};
  return v;
}

std::map<TextStyle, FontId> default_text_styles() {
  return {{TextStyle::Small, {9, ""}},
          {TextStyle::Body, {12.5f, ""}},
          {TextStyle::Monospace, {12, "monospace"}},
          {TextStyle::Button, {12.5f, ""}},
          {TextStyle::Heading, {18, ""}}};
}

// A text style missing from the map yields a default FontId, not an error, so a partly filled map
// still works.
FontId Style::font(TextStyle style) const {
  const auto it = text_styles.find(style);
  return it == text_styles.end() ? FontId{} : it->second;
}

std::string Style::number(double value, std::size_t min_decimals, std::size_t max_decimals) const {
  // Both the holder and the function inside it are tested, because calling an empty std::function
  // throws.
  return number_formatter && *number_formatter ? (*number_formatter)(value, min_decimals, max_decimals)
                                               : number_text(value, min_decimals, max_decimals);
}

// Nothing is set here, unlike in light(): the look rests entirely on the default member values of
// Style.
Style Style::dark() { return Style{}; }

Style Style::light() {
  Style s;
  s.visuals = Visuals::light();
  return s;
}

// Tries the accent, then blends of it with form_ink in quarter steps, and takes the first that
// reaches the required contrast on both the panel and the dialog ground. This keeps the link as
// close to the accent as legibility allows.
Color hyperlink_color(const theme::Tokens& t) {
  const Color panel = theme::opaque_srgb(t.panel);
  const Color dialog = theme::opaque_srgb(t.dialog_body);
  const auto reads = [&](Color c) {
    return theme::contrast_ratio(c, panel) >= link_contrast && theme::contrast_ratio(c, dialog) >= link_contrast;
  };
  for (const double toward_ink : {0.0, 0.25, 0.5, 0.75}) {
    const Color candidate = toward_ink == 0.0 ? t.accent : theme::mix(t.accent, t.form_ink, toward_ink);
    if (reads(candidate)) return candidate;
  }
  // No blend passed, so the choice is made on the ground where the accent does worse. With 3.0 on
  // the panel and 2.5 on the dialog, the dialog decides; if selected_ink then has 5 and form_ink
  // 7, form_ink is returned. The result may still be under the required contrast, and a tie goes
  // to selected_ink.
  const Color harder = theme::contrast_ratio(t.accent, dialog) < theme::contrast_ratio(t.accent, panel) ? dialog : panel;
  return theme::contrast_ratio(t.selected_ink, harder) >= theme::contrast_ratio(t.form_ink, harder) ? t.selected_ink
                                                                                                  : t.form_ink;
}

// Fields not assigned here keep the base palette's value, such as the warning and error colours,
// the code ground and the fill of the active state. The dark flag must therefore match the tokens,
// or these leftovers come from the wrong mode.
Visuals visuals_for(const theme::Tokens& t, bool dark) {
  Visuals v = dark ? Visuals::dark() : Visuals::light();
  // A theme may leave a border line out; its plain border colour at width 1 then stands in.
  const auto role = [](const std::optional<theme::BorderLine>& line, Color fallback) {
    return line ? Stroke{line->width, line->color} : Stroke{1, fallback};
  };
  v.override_text_color = t.text;
  v.weak_text_color = t.field_hint();
  v.window_fill = t.panel;
  v.panel_fill = t.panel;
  v.window_stroke = role(t.borders.primary, t.border);
  v.faint_bg_color = t.panel_header;
  v.extreme_bg_color = t.field;
  v.selection = {t.accent_soft, {1, t.accent}};
  // Just the colour is replaced; the cursor keeps the base width of 2.
  v.text_cursor.color = t.form_primary;
  v.hyperlink_color = hyperlink_color(t);

  auto& w = v.widgets;
  w.noninteractive.bg_stroke = role(t.borders.tertiary, t.border);
  w.noninteractive.fg_stroke = {1, t.text};
  w.inactive.fg_stroke = {1, t.text};
  // Every state's ink from the theme: the base record's inks belong to its own mode and
  // vanish on a ground of the other.
  for (WidgetVisuals* s : {&w.hovered, &w.active, &w.open}) s->fg_stroke.color = t.text;
  w.inactive.bg_fill = t.panel_header;
  w.inactive.weak_bg_fill = t.panel_header;
  w.hovered.bg_fill = t.hover;
  w.hovered.weak_bg_fill = t.hover;
  w.active.weak_bg_fill = t.accent_soft;
  w.open.weak_bg_fill = t.panel_header;
  // Without a control line the base strokes stay, so an inactive widget has no outline. The
  // noninteractive state is left out since its stroke was set above from the tertiary line.
  if (t.borders.control) {
    const Stroke control{t.borders.control->width, t.borders.control->color};
    for (WidgetVisuals* s : {&w.inactive, &w.hovered, &w.active, &w.open}) s->bg_stroke = control;
  }
  v.window_corner_radius = CornerRadii::same(t.radius_md);
  v.menu_corner_radius = CornerRadii::same(t.radius_md);
  const auto half = static_cast<float>(t.radius_sm / 2);
  for (WidgetVisuals* s : {&w.noninteractive, &w.inactive, &w.active, &w.open}) s->corner_radius = CornerRadii::same(half);
  // Hovered corners are rounder than the others: a radius_sm of 4 gives 3 here and 2 elsewhere.
  // The test for 0 keeps the subtraction from going below zero.
  w.hovered.corner_radius = CornerRadii::same(t.radius_sm == 0 ? 0.0f : static_cast<float>(t.radius_sm - 1));
  return v;
}

// Fills both modes at once, so a later switch between them finds its style ready. The colour
// vision changes are made on a copy, and the caller's tokens stay as they were.
void apply_pair(Context& ctx, const theme::Tokens& dark, const theme::Tokens& light) {
  const theme::ColorVision vision = theme::vision();
  for (const auto& [member, is_dark] : {std::pair{&dark, true}, std::pair{&light, false}}) {
    theme::Tokens adjusted = *member;
    theme::apply_vision(adjusted, is_dark, vision);
    const Theme which = is_dark ? Theme::Dark : Theme::Light;
    // Starting from the stored style keeps settings not touched below, such as text styles and
    // animation time. The visuals are replaced whole, so earlier edits to them are lost.
    Style style = *ctx.style_of(which);
    style.visuals = visuals_for(adjusted, is_dark);
    style.spacing.item_spacing = {adjusted.space_04, adjusted.space_03};
    style.spacing.button_padding = {adjusted.space_04, adjusted.space_02};
    style.interaction.tooltip_delay = 0.3f;
    style.interaction.show_tooltips_only_when_still = false;
    ctx.set_style_of(which, std::move(style));
  }
  ctx.request_repaint();
}

bool sync_pair(Context& ctx, const theme::Tokens& dark, const theme::Tokens& light) {
  const bool is_dark = ctx.theme() == Theme::Dark;
  theme::set_dark(is_dark);
  theme::set_custom(theme::Custom{is_dark ? dark : light, is_dark});
  return is_dark;
}

// Zero means no motion, and it must be settled before the clamp, which would otherwise turn a
// disabled animation into one of 0.12. Other times are held between 0.12 and 0.16: 0.05 becomes
// 0.12 and 0.3 becomes 0.16.
float panel_motion_duration(const Context& ctx, bool reduce_motion) {
  if (reduce_motion) return 0;
  const float t = ctx.style_of(ctx.theme())->animation_time;
  if (!std::isfinite(t) || t <= 0) return 0;
  return std::fmin(std::fmax(t, 0.12f), 0.16f);
}

}  // namespace zorl::gui
