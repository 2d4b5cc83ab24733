/*
 * Draws and runs tick rows and switches for an immediate-mode interface: each call measures,
 * claims space, reads the click, paints and reports in one pass. The caller owns the bool; a click
 * flips it before painting, so the same pass already shows the new state. The plain checkbox is
 * the check row without icon or mixed state, and the switch row only reserves space for the switch
 * drawn inside a given rectangle. Colours are picked apart from the painting, and both kinds of
 * control end by publishing an accessibility node and their geometry.
 */
#include "zorl/ui/checks.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/text.hpp"

namespace zorl::ui::checks {

namespace m = theme::measure;
using theme::Tokens;

namespace {
namespace checks_detail {

// A disabled row is faded as the framework's buttons fade.
Color faded_unless(bool enabled, Color c) { return enabled ? c : theme::scale_channels(c, 0.6); }

// NaN and infinity become 0 and negatives are raised to 0, so a bad text measurement cannot spread
// into the row's size.
float finite_size(float v) { return std::isfinite(v) ? std::fmax(v, 0.0f) : 0.0f; }

// The box's corner on the device pixel grid. A scale that is not a positive number leaves
// the point as it is rather than dividing by it.
float snap_box(float v, float pixels_per_point) {
  // The negated comparison also catches NaN, which a plain test for zero or less would let
  // through; infinity needs its own test.
  if (!(pixels_per_point > 0) || !std::isfinite(pixels_per_point)) return v;
  // At 1.5 pixels per point, 10.3 becomes 15.45 pixels, rounds to 15 and comes back as 10.0
  // points.
  return std::round(v * pixels_per_point) / pixels_per_point;
}

// Track and knob of a switch, from the tokens: 32 by 18, knob radius 7.
struct SwitchSizes {
  float width;
  float height;
  float knob;
  float radius;
};
SwitchSizes switch_sizes(const Tokens& t) {
  const float w = m::space_24(t) + m::space_8(t);
  const float h = m::space_16(t) + m::space_2(t);
  return {w, h, h / 2 - m::space_2(t), std::round(h / 2)};
}

// Switches go through here too, so they are announced with the check box role. A null checked
// leaves toggled empty, which is how check_row reports a mixed box. The response must already be
// final, since its id, rectangle and enabled state are copied into the node.
void announce_check(Region& ui, const Response& r, std::string_view label, std::optional<bool> checked) {
  gui::Context& ctx = ui.ctx();
  if (!ctx.accessibility()) return;
  gui::AccessNode& node = ctx.publish_node(r.id, gui::Role::CheckBox);
  node.role = gui::Role::CheckBox;
  node.label = std::string(label);
  node.disabled = !r.enabled;
  node.focusable = r.enabled;
  node.clickable = r.enabled;
  node.bounds = r.rect;
  node.toggled = checked ? std::optional(*checked ? gui::Toggled::On : gui::Toggled::Off) : std::nullopt;
}

}  // namespace checks_detail
}  // namespace

// The states are ranked: marked beats hovered, hovered beats focused, and the resting look comes
// last, so a ticked box looks the same under the pointer. With a bevel the fill is the field
// colour in every state. Disabled fading is left to the caller.
BoxLook box_look(const Tokens& t, bool marked, bool hovered, bool focused) {
  const bool bevel = t.borders.bevel.has_value();
  BoxLook look;
  if (marked) {
    look.fill = bevel ? t.field : t.chosen.mark_fill.value_or(t.form_primary_fill);
    look.border = t.chosen.mark_fill.value_or(t.form_primary);
    look.mark = bevel ? t.form_ink : t.chosen_mark_ink();
  } else if (hovered) {
    look.fill = bevel ? t.field : t.hover;
    look.border = t.form_primary;
  } else if (focused) {
    look.fill = bevel ? t.field : t.control_fill;
    look.border = t.form_primary;
  } else {
    look.fill = bevel ? t.field : t.control_fill;
    look.border = t.control_border;
    // Only the resting state takes the theme's control border and its width; the other states keep
    // the width BoxLook starts with.
    if (t.borders.control) {
      look.border = t.borders.control->color;
      look.border_width = t.borders.control->width;
    }
  }
  return look;
}

Response checkbox(Region& ui, std::string_view text, bool& value) { return check_row(ui, text, "", value, false); }

// Size is worked out first, then the click is read, then everything is painted from the updated
// value. With mixed set the box shows a dash in place of a tick, whatever value holds.
Response check_row(Region& ui, std::string_view text, std::string_view icon, bool& value, bool mixed) {
  using namespace checks_detail;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const float box_side = m::space_14(t);
  const float gap = text.empty() ? 0.0f : m::space_6(t);
  // The icon's room is kept even when the set has no icon of that name.
  const float room = icon.empty() ? 0.0f : m::space_6(t) + m::space_16(t);
  const float available = layout::row_width(ui.available().width());
  const bool wrap = ui.style().wrap_mode == gui::WrapMode::Wrap;

  const gui::FontId font{m::control_text_size(t), ""};
  gui::TextFormat format{font};
  // The wrap width is what remains after box, icon and gap, held at 0 so that a very narrow region
  // cannot produce a negative width.
  if (wrap) format.wrap_width = std::fmax(0.0f, available - box_side - room - gap);
  const auto galley = gui::layout(ctx, text, format);
  const float text_width = finite_size(galley->size().x);
  const float text_height = finite_size(galley->size().y);
  const float least = ui.style().spacing.interact_size.y;
  // With a 14 point box, a 6 point gap and 50 points of text the width is 70; an icon adds 22,
  // giving 92. The available width is applied last, so it wins even over the minimum interaction
  // size.
  const float width = std::fmin(std::fmax(box_side + room + gap + text_width, least), available);
  float height = std::fmax(std::fmax(least, box_side), text_height);
  if (!icon.empty()) height = std::fmax(height, m::space_16(t));

  Response r = ui.allocate({width, height}, gui::Sense::clicks());
  if (r.clicked) {
    // A click on a mixed row always sets true, whatever value held, and the next click toggles as
    // usual.
    value = mixed ? true : !value;
    r.mark_changed();
    ctx.update_response(r);
  }
  // A click settles the mixed state at once: the dash gives way to the tick in this same pass,
  // although the caller's mixed argument is still true.
  const bool shown_mixed = mixed && !r.changed;
  const bool marked = value || shown_mixed;
  const bool hovered = r.enabled && r.hovered;
  const bool focused = ctx.has_focus(r.id);
  const auto fade = [&](Color c) { return faded_unless(r.enabled, c); };

  const Rect row = r.rect;
  const float middle = (row.min.y + row.max.y) * 0.5f;
  const float ppp = ctx.pixels_per_point();
  // Only the corner is snapped and the side length is kept, so the box does not change size as the
  // row moves.
  const gui::Vec2 corner{snap_box(row.min.x, ppp), snap_box(middle - box_side / 2, ppp)};
  const Rect box = gui::rect_from_size(corner, {box_side, box_side});
  const gui::CornerRadii radius = gui::CornerRadii::same(static_cast<float>(t.radius_sm));
  const BoxLook look = box_look(t, marked, hovered, focused);
  gui::Painter& painter = ui.painter();
  painter.rect_filled(box, radius, fade(look.fill));
  painter.rect_stroke(box, radius, {look.border_width, fade(look.border)}, gui::StrokeKind::Inside);
  // The bevel goes over fill and border but under the mark, which would otherwise be partly
  // painted over.
  if (t.borders.bevel) t.borders.bevel->paint(painter, box, t.radius_sm, true, r.enabled);
  if (marked) paint_check_glyph(painter, box, shown_mixed, fade(look.mark));
  if (focused) {
    painter.rect_stroke(gui::expanded(box, m::space_2(t)), radius, {1.0f, t.form_primary}, gui::StrokeKind::Outside);
  }

  if (!icon.empty()) {
    const float side = m::space_16(t);
    const Rect icon_rect = gui::rect_from_size({box.max.x + m::space_6(t), middle - side / 2}, {side, side});
    // The painter is narrowed to the row because the icon's place is computed from the box alone
    // and may lie beyond the end of a row that was cut to the available width.
    gui::Painter in_row = painter.narrowed(row);
    const auto resolved = ::zorl::look::icons::in_use(ctx).resolve(icon);
    ::zorl::look::icons::draw(ctx, in_row, icon_rect, resolved.icon, fade(t.icon));
  }

  if (!text.empty()) {
    // The left edge is held at the row's right edge, so a row too narrow for its label gives a
    // rectangle one point wide, not a reversed one.
    const Rect label_rect{{std::fmin(box.max.x + room + gap, row.max.x), row.min.y}, {row.max.x + 1, row.max.y}};
    // Wrapped text reuses the layout that set the row's height, so the drawn lines match the
    // reserved space. Otherwise the label is drawn on one line and shortened to fit.
    if (wrap) {
      const gui::Vec2 at{text::snap_to_pixels(label_rect.min.x, ppp),
                         text::snap_to_pixels(middle - text_height / 2, ppp)};
      painter.narrowed(label_rect).text(at, galley, fade(t.form_ink));
    } else {
      text::paint_text_aligned_elided(ui, label_rect, text, font, fade(t.form_ink), false, false);
    }
  }

  // A row without text takes the region's label as its spoken name. The value passed is the one
  // after the click, and a mixed row passes none.
  announce_check(ui, r, text.empty() ? layout::label(ui) : text,
                 shown_mixed ? std::nullopt : std::optional<bool>(value));
  layout::publish_geometry(ui, r);
  return r;
}

Response switch_row(Region& ui, std::string_view text, bool& value) {
  using namespace checks_detail;
  const Tokens t = Tokens::get();
  const SwitchSizes s = switch_sizes(t);
  gui::TextFormat format{gui::FontId{m::control_text_size(t), ""}};
  const auto galley = gui::layout(ui.ctx(), text, format);
  const float available = layout::row_width(ui.available().width());
  const float width = std::fmin(finite_size(galley->size().x) + s.width + m::space_6(t), available);
  const float height = std::fmax(ui.style().spacing.interact_size.y, s.height);
  // The row senses hover only; the click belongs to the interaction that switch_in opens over the
  // same rectangle under its own id, and that is the response returned.
  const Response row = ui.allocate({width, height}, gui::Sense::hover());
  return switch_in(ui, row.rect, text, value);
}

Response switch_in(Region& ui, const Rect& rect, std::string_view text, bool& value) {
  using namespace checks_detail;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const SwitchSizes s = switch_sizes(t);
  // The id is built from the region's id and the text, so switches within one region need
  // different texts to keep focus and clicks apart.
  const WidgetId id = ui.id().with_all(std::string_view("switch"), text);
  Response r = ui.interact(id, rect, gui::Sense::clicks());
  if (r.clicked) {
    value = !value;
    r.mark_changed();
    ctx.update_response(r);
  }
  const bool hovered = r.enabled && r.hovered;
  const auto fade = [&](Color c) { return faded_unless(r.enabled, c); };

  const float middle = (rect.min.y + rect.max.y) * 0.5f;
  const Rect track = gui::rect_from_size({rect.min.x, middle - s.height / 2}, {s.width, s.height});
  // Being on outranks hover, so the hover colour appears only while the switch is off.
  const Color fill = value ? t.chosen.mark_fill.value_or(t.form_primary_fill) : hovered ? t.form_dim : t.control_border;
  gui::Painter& painter = ui.painter();
  painter.rect_filled(track, gui::CornerRadii::same(s.radius), fade(fill));
  // The knob jumps between its ends; there is no animation.
  const float inset = m::space_2(t) + s.knob;
  // With a 2 point margin and a knob radius of 7 the inset is 9: on a track from 0 to 32 the
  // knob's centre sits at 9 when off and at 23 when on.
  const gui::Vec2 knob{value ? track.max.x - inset : track.min.x + inset, middle};
  painter.add(gui::shape::Circle{knob, s.knob, fade(value ? t.chosen_mark_ink() : t.form_ink), {}});
  if (ctx.has_focus(id)) {
    const float d = m::space_2(t);
    // The corner radius grows by the same amount as the rectangle, which keeps the focus ring
    // parallel to the track's rounded ends.
    painter.rect_stroke(gui::expanded(track, d), gui::CornerRadii::same(s.radius + d), {d, t.form_primary},
                        gui::StrokeKind::Outside);
  }

  announce_check(ui, r, text, value);
  layout::publish_geometry(ui, r);
  container::backing_on_hover_text(ui, r, text);
  // One point past the row, as the check row's label has: a row sized to its label
  // would otherwise cut the label by a rounding of its own width.
  const Rect label_rect{{std::fmin(track.max.x + m::space_6(t), rect.max.x), rect.min.y}, {rect.max.x + 1, rect.max.y}};
  text::paint_text_aligned_elided(ui, label_rect, text, gui::FontId{m::control_text_size(t), ""}, fade(t.form_ink),
                                  false, false);
  return r;
}

// The rectangle is the whole box; the glyph insets itself. The colour is used as given, so any
// fading must be done by the caller.
void paint_check_glyph(const gui::Painter& painter, const Rect& rect, bool dash, Color colour) {
  const Tokens t = Tokens::get();
  const float width = m::space_2(t);
  // A zero, negative or NaN stroke width, or a fully transparent colour, draws nothing.
  if (!(width > 0) || colour.a == 0) return;
  const float inset = m::space_3(t);
  const float x0 = rect.min.x + inset;
  const float x1 = rect.max.x - inset;
  const float y0 = rect.min.y + inset;
  const float y1 = rect.max.y - inset;
  const float ym = (y0 + y1) / 2;
  if (dash) {
    painter.line({{x0, ym}, {x1, ym}}, {width, colour});
  } else {
    // With an inset of 3 in a 14 point box at the origin, the tick runs from (3, 7) down to (7,
    // 11) and up to (11, 3). The dash uses the same middle height, 7.
    painter.line({{x0, ym}, {(x0 + x1) / 2, y1}, {x1, y0}}, {width, colour});
  }
}

}  // namespace zorl::ui::checks
