/*
 * Draws the controls of the theme picker: a segmented switch, the theme card, the day or night
 * slot and the import button. A control claims its space, paints itself from the current tokens
 * according to hover and selection, then adds focus ring, accessibility node and pointer shape.
 * Later paint covers earlier paint, so the order of the calls is the layering. Nothing is
 * remembered between frames here: a click is returned and the caller decides what it means.
 * `card_height` lets callers lay cards out before they are drawn, so it has to agree with what
 * `theme_card` paints.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "zorl/gui/context.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/theme_picker.hpp"

namespace zorl::ui::theme_picker {

using theme::Tokens;
namespace m = theme::measure;

namespace {
namespace picker_controls_detail {

// The accent as ink on the selected ground when it stands out from it at all, else the
// theme's own ink for selected things.
Color selected_accent_ink(const Tokens& t) {
  // A low bar on purpose of mere distinctness: the accent needs a ratio of 1.5 here, against 4.5
  // for ink on an accent disc below.
  return theme::contrast_ratio(t.form_primary, t.selected_bg) >= 1.5 ? t.form_primary : t.selected_ink;
}

// Ink on an accent disc: `on_accent` when it reads, else the best reader (earlier wins ties).
Color ink_on_accent(const Tokens& t) {
  if (theme::contrast_ratio(t.on_accent, t.form_primary) >= 4.5) return t.on_accent;
  Color best = t.on_accent;
  double best_ratio = theme::contrast_ratio(t.on_accent, t.form_primary);
  // `on_accent` stays in the running although it missed 4.5: with ratios of 3.0 for it and 2.5 and
  // 2.8 for the others, it is still the one returned.
  for (const Color c : {t.form_ink, t.tab_on_fill_dark}) {
    const double ratio = theme::contrast_ratio(c, t.form_primary);
    if (ratio > best_ratio) {
      best = c;
      best_ratio = ratio;
    }
  }
  return best;
}

// Alpha is scaled along with the colour channels, so a factor of 0.85 both darkens and lets a
// little of the ground through: 255 becomes 217. The clamp keeps factors above 1 from overflowing
// the byte.
Color scaled(Color c, float f) {
  auto ch = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(std::round(static_cast<float>(v) * f), 0.0f, 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

gui::CornerRadii radii(float r) { return gui::CornerRadii::same(r); }

void focus_ring_of(Region& area, const Response& r, const gui::CornerRadii& radius, const Tokens& t) {
  if (!area.ctx().has_focus(r.id)) return;
  // The ring's width is also its distance: the stroke is centred on the rectangle grown by `by`,
  // so at 2 it covers the band from 1 to 3 outside the control.
  const float by = m::space_2(t);
  area.painter().rect_stroke(gui::expanded(r.rect, by), radius, {by, t.form_primary}, gui::StrokeKind::Middle);
}

// Publishes a node when accessibility is on and otherwise does nothing. `selected` is nullopt for
// a control that has no such state, like the import button, which differs from false.
void access(Region& area, const Response& r, gui::Role role, std::string_view label, std::optional<bool> selected) {
  if (!area.ctx().accessibility()) return;
  gui::AccessNode& node = area.ctx().publish_node(r.id, role);
  node.label = std::string(label);
  node.disabled = !area.enabled();
  node.selected = selected;
  node.bounds = r.rect;
}

void hand_on_hover(Region& area, const Response& r) {
  if (r.hovered) area.ctx().set_cursor(gui::CursorIcon::PointingHand);
}

Rect square_at(Vec2 centre, float side) {
  return {{centre.x - side / 2.0f, centre.y - side / 2.0f}, {centre.x + side / 2.0f, centre.y + side / 2.0f}};
}

// Selection wins over hover, so a selected control keeps its fill under the pointer.
Color fill_of(bool selected, bool hovered, const Tokens& t) {
  return selected ? t.selected_bg : hovered ? t.hover : t.control_fill;
}

}  // namespace picker_controls_detail
}  // namespace

// Draws a row of joined segments and reports which one was clicked. `selected` counts only when
// `has_selection` is true, which lets a caller pass a value past the last segment for "none", as
// the filters do.
SegmentClick theme_segments(Region& area, std::string_view name, std::span<const ThemeSegment> segments,
                            bool has_selection, std::size_t selected, bool icons_only) {
  namespace d = picker_controls_detail;
  const Tokens t = Tokens::get();
  const gui::FontId font{m::control_text_size(t), ""};
  std::vector<std::string> shown;
  std::vector<float> widths;
  shown.reserve(segments.size());
  widths.reserve(segments.size());
  // The widths are worked out ahead of the drawing, since the row is allocated as one piece and
  // needs the total first.
  float total = 0;
  for (const ThemeSegment& s : segments) {
    shown.push_back(s.count ? fmt::format("{} {}", s.label, *s.count) : s.label);
    // The fixed width serves segments that show just a glyph; with text it is replaced by glyph,
    // gap, measured label and padding. The measured label includes the count, as that is what gets
    // painted.
    float w = m::space_24(t) + m::space_10(t);
    if (!icons_only) {
      w = (s.glyph != Glyph::None ? m::space_14(t) + m::space_6(t) : 0.0f) + metrics::label_width(area, shown.back()) +
          m::space_16(t);
    }
    widths.push_back(w);
    total += w;
  }
  const Response whole = area.allocate({total, m::control_height(t)}, gui::Sense::hover());
  const float radius = static_cast<float>(t.radius_md);
  SegmentClick out;
  float x = whole.rect.min.x;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const ThemeSegment& s = segments[i];
    const Rect rect{{x, whole.rect.min.y}, {x + widths[i], whole.rect.max.y}};
    x += widths[i];
    // The id is made of the switch's name and the index, so two switches in one region, like tone
    // and contrast, stay apart as long as their names differ.
    const Response r = area.interact(area.id().with_all(name, i), rect, gui::Sense::clicks());
    gui::CornerRadii corners;
    // Rounds the outer ends of the row and leaves the joints square. A single segment passes both
    // tests and gets four round corners.
    if (i == 0) corners.nw = corners.sw = radius;
    if (i + 1 == segments.size()) corners.ne = corners.se = radius;
    const bool on = has_selection && i == selected;
    area.painter().add(gui::shape::Rect{rect, corners, d::fill_of(on, r.hovered, t),
                                        {1.0f, on ? t.form_primary : t.control_border}, gui::StrokeKind::Middle});
    const Color ink = on ? d::selected_accent_ink(t) : t.form_ink;
    const float cy = gui::centre_of(rect).y;
    const float side = m::space_14(t);
    float text_left = rect.min.x + m::space_8(t);
    if (s.glyph != Glyph::None) {
      // With space_8 at 8 and a glyph side of 14, the glyph runs from 8 to 22 inside the segment,
      // and the text starts one space_6 further on.
      const float gx = icons_only ? gui::centre_of(rect).x : rect.min.x + m::space_8(t) + 7.0f;
      const Rect g = d::square_at({gx, cy}, side);
      glyph(area.painter(), g, s.glyph, ink);
      text_left = g.max.x + m::space_6(t);
    }
    if (!icons_only) {
      text::paint_text_aligned_elided(area, {{text_left, rect.min.y}, {rect.max.x, rect.max.y}}, shown[i], font, ink,
                                      false, false);
    }
    d::focus_ring_of(area, r, corners, t);
    // The spoken name is the plain label without the count. With `icons_only` this and the hover
    // text are the places where the wording appears.
    d::access(area, r, gui::Role::RadioButton, s.label, on);
    registry::publish_target(fmt::format("prefs:theme_{}:{}", name, i), rect);
    // The first clicked segment is the one reported.
    if (r.clicked && !out.clicked) out = {true, i};
    d::hand_on_hover(area, r);
    container::backing_on_hover_text(area, r, s.label);
  }
  return out;
}

// The miniature has the shape 124 to 76 and is as wide as the card less an inset at either side.
// Below it come gap, name line, caption line and the vertical insets. With the spaces at their
// nominal sizes, a card 132 wide has a miniature of 124 by 76 and a height of 76 + 44 = 120.
float card_height(float width) {
  const Tokens t = Tokens::get();
  return (width - m::space_8(t)) * 76.0f / 124.0f + m::space_16(t) + m::space_14(t) + m::space_8(t) + m::space_6(t);
}

// `view.current` is drawn as given; a click is returned without changing it, so the mark moves
// once the caller passes new values.
Response theme_card(Region& area, const ThemeCardView& view, float width) {
  namespace d = picker_controls_detail;
  const Tokens t = Tokens::get();
  const float h = card_height(width);
  const Response r = area.allocate({width, h}, gui::Sense::clicks());
  const Rect card = r.rect;
  const float lg = static_cast<float>(t.radius_lg);
  const float outline = view.current ? 2.0f : 1.0f;
  area.painter().add(gui::shape::Rect{card, d::radii(lg), d::fill_of(view.current, r.hovered, t),
                                      {outline, view.current ? t.form_primary : t.dialog_border},
                                      gui::StrokeKind::Middle});
  const float inset = m::space_4(t);
  const Vec2 mo{card.min.x + inset, card.min.y + inset};
  const float mw = width - m::space_8(t);
  const Rect mini{mo, {mo.x + mw, mo.y + mw * 76.0f / 124.0f}};
  // The inner corner radius is the card's less the outline, so the two curves run alongside; the
  // lower bound of 0 covers themes with small radii.
  paint_theme_sample(area.painter(), mini, view.colours, std::max(lg - outline, 0.0f));

  const Rect name_line{{mini.min.x, mini.max.y + m::space_6(t)}, {card.max.x - inset, mini.max.y + m::space_6(t) + m::space_16(t)}};
  if (view.current) {
    text_at(area, name_line, view.name, {m::control_text_size(t), "ui-semibold"}, d::selected_accent_ink(t), 1);
  } else {
    text_at(area, name_line, view.name, {m::control_text_size(t), ""}, t.form_ink, 1);
  }
  const Rect caption_line{{name_line.min.x, name_line.max.y}, {name_line.max.x, name_line.max.y + m::space_14(t)}};
  text_at(area, caption_line, view.caption, {m::small_text_size(t), ""}, t.form_dim, 1);

  // The tone badge over the miniature's top-left corner.
  const float b = m::space_16(t) + m::space_2(t);
  // High contrast needs room for a second glyph. At nominal sizes the badge grows from 18 to 30:
  // two insets of 4, two glyphs of 10 and a gap of 2.
  const float bw = view.high_contrast ? 2.0f * m::space_4(t) + 2.0f * m::space_10(t) + m::space_2(t) : b;
  const Rect badge{{mini.min.x + inset, mini.min.y + inset}, {mini.min.x + inset + bw, mini.min.y + inset + b}};
  area.painter().rect_filled(badge, d::radii(std::round(b / 2.0f)), d::scaled(t.app_bar, 0.85f));
  const float bcy = gui::centre_of(badge).y;
  const Rect tone_sq = d::square_at({badge.min.x + inset + 5.0f, bcy}, m::space_10(t));
  glyph(area.painter(), tone_sq, view.dark ? Glyph::Moon : Glyph::Sun, t.app_bar_text);
  if (view.high_contrast) {
    // A shift of space_12 is the first glyph's 10 plus the gap of 2.
    const Rect moved{{tone_sq.min.x + m::space_12(t), tone_sq.min.y}, {tone_sq.max.x + m::space_12(t), tone_sq.max.y}};
    glyph(area.painter(), moved, Glyph::Contrast, t.app_bar_text);
  }

  // Slot marks, right to left from the miniature's right.
  std::vector<Glyph> marks;
  // The first mark pushed ends up furthest right, so a theme used for both slots shows the sun to
  // the left of the moon. The check stands in for a current theme that holds neither slot.
  if (view.is_night) marks.push_back(Glyph::Moon);
  if (view.is_day) marks.push_back(Glyph::Sun);
  if (view.current && !view.is_day && !view.is_night) marks.push_back(Glyph::Check);
  const Color mark_ink = d::ink_on_accent(t);
  // Centre of the first disc, one inset in from the miniature's edge. Each further disc moves left
  // by its diameter and a small gap, 18 + 2 at nominal sizes.
  float mx = mini.max.x - inset - b / 2.0f;
  for (const Glyph g : marks) {
    area.painter().add(gui::shape::Circle{{mx, bcy}, b / 2.0f, t.form_primary, {}});
    glyph(area.painter(), d::square_at({mx, bcy}, m::space_10(t) + 1.0f), g, mark_ink);
    mx -= b + m::space_2(t);
  }

  d::focus_ring_of(area, r, d::radii(lg), t);
  d::access(area, r, gui::Role::Button, view.name, view.current);
  d::hand_on_hover(area, r);
  container::backing_on_hover_text(area, r, fmt::format("{} ({})", view.name, view.caption));
  return r;
}

// Shows which theme a slot holds and whether the slot is the one being filled. As with the card,
// the click is handed back and `view.chosen` is not touched.
Response theme_slot(Region& area, const ThemeSlotView& view) {
  namespace d = picker_controls_detail;
  const Tokens t = Tokens::get();
  // An unbounded or undefined width becomes 0, as does a negative one, so the layout is given a
  // usable size.
  const float width = std::isfinite(view.width) ? std::max(view.width, 0.0f) : 0.0f;
  const Response r = area.allocate({width, 2.0f * m::space_24(t) + m::space_16(t)}, gui::Sense::clicks());
  const Rect slot = r.rect;
  const float lg = static_cast<float>(t.radius_lg);
  area.painter().add(gui::shape::Rect{slot, d::radii(lg), view.chosen ? t.selected_bg : t.control_fill,
                                      {view.chosen ? 2.0f : 1.0f, view.chosen ? t.form_primary : t.dialog_border},
                                      gui::StrokeKind::Middle});
  const float pad = m::space_10(t);
  // At nominal sizes the slot is 64 high and the miniature 64 by 40, starting 10 in from the top
  // left.
  const Rect mini{{slot.min.x + pad, slot.min.y + pad},
                  {slot.min.x + pad + 2.0f * m::space_24(t) + m::space_16(t), slot.min.y + pad + 2.0f * m::space_24(t) - m::space_8(t)}};
  paint_theme_sample(area.painter(), mini, view.colours, 3.0f);
  const float gs = m::space_12(t);
  const Rect g{{mini.max.x + pad, slot.min.y + pad}, {mini.max.x + pad + gs, slot.min.y + pad + gs}};
  glyph(area.painter(), g, view.night ? Glyph::Moon : Glyph::Sun, t.form_dim);
  const gui::FontId small{m::small_text_size(t), ""};
  text::paint_text_aligned_elided(area, {{g.max.x + m::space_4(t), slot.min.y + pad}, {slot.max.x - pad, slot.min.y + pad + gs}},
                                  view.label, small, t.form_dim, false, false);
  // Measured before the name is painted, because the name has to be shortened to end one space_6
  // ahead of the action word.
  const float a = metrics::label_width(area, view.action);
  text_at(area, {{slot.max.x - pad - a, slot.min.y}, {slot.max.x - pad, slot.max.y}}, view.action, small, t.form_dim, 2);
  text::paint_text_aligned_elided(area,
                                  {{mini.max.x + pad, slot.max.y - m::space_24(t) - m::space_4(t)},
                                   {slot.max.x - pad - a - m::space_6(t), slot.max.y - m::space_8(t)}},
                                  view.name, {m::control_text_size(t), "ui-semibold"}, t.form_ink, false, false);
  d::focus_ring_of(area, r, d::radii(lg), t);
  d::access(area, r, gui::Role::Button, view.label, view.chosen);
  d::hand_on_hover(area, r);
  return r;
}

// The width is the sum of what is painted: padding, glyph, gap, label, padding. A change to the
// positions below needs the same change here.
Response theme_import_button(Region& area, std::string_view label) {
  namespace d = picker_controls_detail;
  const Tokens t = Tokens::get();
  const float lw = metrics::label_width(area, label);
  const Response r = area.allocate({lw + m::space_14(t) + m::space_6(t) + 2.0f * m::space_10(t), m::control_height(t)},
                                   gui::Sense::clicks());
  const float md = static_cast<float>(t.radius_md);
  area.painter().add(gui::shape::Rect{r.rect, d::radii(md), r.hovered ? t.hover : t.control_fill,
                                      {1.0f, t.control_border}, gui::StrokeKind::Middle});
  const float cy = gui::centre_of(r.rect).y;
  const Rect g = d::square_at({r.rect.min.x + m::space_10(t) + 7.0f, cy}, m::space_14(t));
  glyph(area.painter(), g, Glyph::Import, t.form_ink);
  // The text may run into the right-hand padding, which leaves a label slightly wider than
  // measured some room before it is shortened.
  text::paint_text_aligned_elided(area, {{g.max.x + m::space_6(t), r.rect.min.y}, r.rect.max}, label,
                                  {m::control_text_size(t), ""}, t.form_ink, false, false);
  d::focus_ring_of(area, r, d::radii(md), t);
  d::access(area, r, gui::Role::Button, label, std::nullopt);
  registry::publish_target("prefs:theme_import", r.rect);
  d::hand_on_hover(area, r);
  return r;
}

}  // namespace zorl::ui::theme_picker
