/*
 * Draws the small controls the window's screens share, wrapping framework controls in fixed sizes,
 * the form look and extra accessibility data. Plain functions at the top work out angles, labels,
 * widths and colours without touching a region, and the drawing functions below call them. A
 * control that edits something takes the value by reference, so a change made this frame is
 * already in it on return. Spacing is changed on child or styled regions, which leaves the
 * caller's own as it was.
 */
#include "ui/widgets.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>
#include <vector>

#include "ui/look.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/feedback.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/anchor_picker.hpp"
#include "zorl/ui/checks.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/color.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/dial.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/slider_row.hpp"
#include "zorl/ui/swatches.hpp"

namespace tavelo::ui::widgets {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

// ---- the pieces ----

double reduce_angle(double degrees) {
  // fmod keeps the sign of its input, so r lies between −360 and 360 and one turn is enough: 270
  // becomes −90. An input of −180 goes to 180, since the lower end is excluded. An infinite angle
  // comes out as NaN.
  double r = std::fmod(degrees, 360.0);
  if (r <= -180.0) r += 360.0;
  if (r > 180.0) r -= 360.0;
  return r;
}

// The index counts into preset_angles, the order in which angle_param draws its segments. 315
// reduces to −45 and gives 3; 359.97 reduces to about −0.03 and gives 0; 50 and NaN give none.
std::optional<std::size_t> preset_of(double degrees, bool mixed) {
  if (mixed) return std::nullopt;
  const double r = reduce_angle(degrees);
  for (std::size_t i = 0; i < preset_angles.size(); ++i) {
    if (std::fabs(r - preset_angles[i]) <= preset_tolerance) return i;
  }
  return std::nullopt;
}

std::string preset_label(double degrees) {
  // The shortest form of a double takes at most 24 characters, so 32 leaves room. to_chars ignores
  // the locale, so the decimal point stays a full stop.
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, degrees);
  std::string plain = ec == std::errc{} ? std::string(buffer, end) : std::string("0");
  std::string out;
  for (const char c : plain) {
    if (c == '-') {
      out += "\u2212";
    } else {
      out += c;
    }
  }
  return out + "\u00b0";
}

// "Undo  (Ctrl+Z)" gives the label "Undo" and the whole string as hover text. Both views point
// into the caller's text, which must outlive the result.
ButtonText split_button_text(std::string_view text) {
  const std::size_t at = text.find(tooltip_separator);
  const std::string_view label = at == std::string_view::npos ? text : text.substr(0, at);
  if (label == text) return {label, std::nullopt};
  return {label, text};
}

float list_width(float available, float max_width) {
  if (std::isnan(available)) return max_width;
  return std::fmin(available, max_width);
}

// Rounding comes first, halves away from zero, so 7.5 gives 8 and −3 gives 0.
float row_radius(float radius) {
  // fmax/fmin drop a NaN radius to 0.
  return std::fmin(std::fmax(std::round(radius), 0.0f), 255.0f);
}

// 10.02 times 32 is 320.64, which rounds to 321 and gives 10.03125.
Rect on_32nds(const Rect& rect) {
  const auto snap = [](float v) { return std::round(v * 32.0f) / 32.0f; };
  return {{snap(rect.min.x), snap(rect.min.y)}, {snap(rect.max.x), snap(rect.max.y)}};
}

Color opaque_of(Color c) {
  if (c.a == 0) return {0, 0, 0, 255};
  // Each channel divided by the coverage, halves up, held to a byte.
  const auto straight = [&](std::uint8_t v) {
    // Adding half the divisor makes the division round: a channel of 64 at coverage 128 gives
    // (16320 + 64) / 128 = 128.
    const unsigned s = (static_cast<unsigned>(v) * 255u + c.a / 2u) / c.a;
    // A channel larger than its coverage would pass 255, and the cast would wrap it to a small
    // value without this cap.
    return static_cast<std::uint8_t>(std::min(s, 255u));
  };
  return {straight(c.r), straight(c.g), straight(c.b), 255};
}

// ---- layout ----

namespace detail {

// The box's size is known only after its contents are drawn, yet it has to lie beneath them. So a
// painter slot is reserved first, the contents are drawn in an inset child, and the slot is filled
// last from the room they used.
void filled_row_with(Region& ui, std::optional<Color> fill, std::optional<Stroke> stroke, float corner_radius,
                     float margin, const std::function<void(Region&)>& add) {
  const gui::ShapeSlot slot = ui.painter().reserve();
  const Rect room = on_32nds(ui.available());
  // The bottom edge is not inset, only kept from rising above the top, so inner has no negative
  // height when little room is left.
  const Rect inner{{room.min.x + margin, room.min.y + margin},
                   {room.max.x - margin, std::fmax(room.max.y, room.min.y + margin)}};
  Rect used = gui::nothing_rect();
  {
    auto child = ui.child_at(inner, ui.layout());
    add(*child);
    used = child->used_rect();
  }
  // A child that placed nothing still keeps the margin round its corner.
  if (!(used.min.x <= used.max.x && used.min.y <= used.max.y)) used = {inner.min, inner.min};
  const Rect outer{{used.min.x - margin, used.min.y - margin}, {used.max.x + margin, used.max.y + margin}};
  const Vec2 at = ui.cursor();
  // The space runs from the parent's cursor to the far corner of the box, margin included:
  // contents of 100 by 20 at the inset corner with a margin of 8 take 116 by 36.
  ui.place({std::fmax(outer.max.x - at.x, 0.0f), std::fmax(outer.max.y - at.y, 0.0f)});
  // This comes after the placing, so the layout is the same with or without a painted box.
  if (!fill && !stroke) return;
  gui::shape::Rect shape;
  shape.rect = outer;
  shape.radius = zorl::theme::CornerRadii::same(row_radius(corner_radius));
  shape.fill = fill.value_or(Color{0, 0, 0, 0});
  shape.stroke = stroke.value_or(Stroke{});
  shape.stroke_kind = gui::StrokeKind::Inside;
  ui.painter().fill(slot, shape);
}

void choices_with(Region& ui, std::string_view label, const std::function<void(Region&)>& add) {
  {
    // The 4-point spacing belongs to this block, so the parent keeps its own between its items.
    auto block = ui.child(ui.layout());
    block->style_mut().spacing.item_spacing.y = 4.0f;
    (void)zui::widgets::row_label(*block, label, block->available().width());
    // A wrapping line, not a centred one: centring would place it in the middle of all
    // the height left, which in a scroll area's content has no end.
    auto row = block->child(gui::Layout::wrapping());
    zui::layout::named_control(*row, label, [&](Region& named) { add(named); });
  }
  zui::sections::add_space(ui, 2.0f);
}

}  // namespace detail

// ---- value controls ----

Response angle_param(Region& ui, double& value, const zui::widgets::Param& param, bool mixed) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const std::string tooltip = zui::widgets::Param::tooltip(param, false);
  const zui::slider_row::SliderRow row = zui::widgets::Param::slider_row(param, tooltip, false, mixed);
  // Starts as the slider's response and is widened below by the dial and the segments, so its id
  // remains the slider's.
  Response out;
  {
    auto scope = ui.child(ui.layout());
    scope->style_mut().spacing.item_spacing.y = 2.0f;
    const Response slider = zui::layout::scope_inner(*scope, [&](Region& form) {
      form.style_mut().spacing.item_spacing.x = zorl::theme::measure::space_4(t);
      zui::layout::form_look(form, t);
      form.style_mut().wrap_mode = gui::WrapMode::Truncate;
      form.style_mut().spacing.item_spacing.y = 0.0f;
      return zui::slider_row::field_row(form, value, row);
    });
    if (scope->ctx().access_node(slider.id) != nullptr) zui::widgets::keep_stored_number(*scope, slider, value);
    out = slider;

    // The dial's line is one dial high. Centred in all the height left below, it would
    // float down the form, and in a scroll area's unbounded content go off to infinity.
    const gui::Vec2 at = scope->cursor();
    const gui::Rect line{at, {at.x + std::fmax(scope->available().width(), 0.0f), at.y + dial_size}};
    auto across = scope->child_at(line, gui::Layout::across().centred());
    Response dial = zui::dial::dial(*across, value, dial_size, param.label, mixed);
    std::string hover(dial_hover);
    hover += "\n\n";
    hover += tooltip;
    dial = zui::container::backing_on_hover_text(*across, dial, hover);
    zui::sections::add_space(*across, 4.0f);

    std::vector<std::string> labels;
    std::vector<std::string> names;
    for (const double a : preset_angles) {
      labels.push_back(preset_label(a));
      // Beside the plain "45°", each segment gets a name with the parameter in front: a label of
      // Angle gives "Angle 45°".
      names.push_back(param.label + " " + labels.back());
    }
    // preset_of reads the value after the slider and dial have run, so the highlighted segment
    // follows their changes in the same frame.
    zui::widgets::TrackPick pick =
        zui::widgets::segment_track(*across, param.label, labels, names, {}, preset_of(value, mixed));
    // The line grows past the dial's 30 points when the segments need more: content ending 44
    // points down makes it 44.
    const float line_height = std::fmax(across->used_rect().max.y, line.max.y) - at.y;
    across.reset();
    (void)scope->place({line.max.x - line.min.x, line_height});
    // A pick overwrites what the slider or dial wrote this frame. The response is marked changed
    // before the union below, so that the union carries the pick to the caller.
    if (pick.picked && *pick.picked < preset_angles.size()) {
      value = preset_angles[*pick.picked];
      pick.response.mark_changed();
    }
    // The union: any part's change or interaction is the parameter's.
    out.changed = out.changed || dial.changed || pick.response.changed;
    out.hovered = out.hovered || dial.hovered || pick.response.hovered;
    out.clicked = out.clicked || dial.clicked || pick.response.clicked;
    out.dragged = out.dragged || dial.dragged;
    out.has_focus = out.has_focus || dial.has_focus || pick.response.has_focus;
    out.rect = {{std::fmin(out.rect.min.x, std::fmin(dial.rect.min.x, pick.response.rect.min.x)),
                 std::fmin(out.rect.min.y, std::fmin(dial.rect.min.y, pick.response.rect.min.y))},
                {std::fmax(out.rect.max.x, std::fmax(dial.rect.max.x, pick.response.rect.max.x)),
                 std::fmax(out.rect.max.y, std::fmax(dial.rect.max.y, pick.response.rect.max.y))}};
  }
  zui::sections::add_space(ui, 4.0f);
  return out;
}

Response checkbox(Region& ui, bool& value, std::string_view label) {
  // A right-to-left parent keeps its direction; any other flow is laid out across.
  const gui::Layout flow = ui.layout().flow == gui::Flow::RightToLeft ? gui::Layout::right_to_left() : gui::Layout::across();
  auto area = ui.child(flow);
  return zui::layout::form_styled(*area, [&](Region& styled) {
    styled.style_mut().wrap_mode = gui::WrapMode::Wrap;
    styled.style_mut().spacing.interact_size.y = check_row_height;
    return zui::checks::check_row(styled, label, "", value, false);
  });
}

// Nothing is stored here: the index counts into items and the caller applies it. No value means
// nothing was picked this frame.
std::optional<std::size_t> dropdown_pick(Region& ui, std::string_view name, std::string_view label,
                                         std::string_view current, float width, std::span<const std::string> items,
                                         std::span<const std::string> notes, std::optional<std::size_t> selected) {
  const std::vector<std::string> copied(items.begin(), items.end());
  const zui::fields::Picked picked = zui::layout::named_control(ui, label, [&](Region& named) {
    return zui::fields::dropdown_list(named, name, current, width, copied, notes, selected);
  });
  return picked.picked;
}

Response list_choice(Region& ui, std::string_view text, bool selected, float max_width) {
  const float w = list_width(ui.available().width(), max_width);
  const Vec2 at = ui.cursor();
  const Rect cell_rect{at, {at.x + w, at.y + list_row_height}};
  Response r;
  {
    // The framework's picker is one control high; the kit's rows are 26 points, so the
    // picker is held to its cell and the rows of a list stay 26 apart.
    auto cell = ui.child_at(cell_rect, gui::Layout::down());
    // Clipping stops a picker taller than the cell from painting over the next row.
    cell->narrow_clip(cell_rect);
    r = zui::layout::form_styled(*cell, [&](Region& styled) { return zui::choice::list_picker(styled, text, text, selected); });
  }
  ui.place({w, list_row_height});
  // Callers get the full 26-point cell in place of the picker's own rectangle, matching the
  // published target.
  r.rect = cell_rect;
  zui::registry::publish_target(std::string("dialog:list:") + std::string(text), cell_rect);
  zui::widgets::name(ui, r, gui::Role::ListItem, selected, text);
  return r;
}

Response colour_well_compact(Region& ui, zui::Rgb& colour, std::string_view label) {
  return zui::layout::form_styled(ui, [&](Region& styled) { return zui::color::well(styled, colour, label, false); });
}

Response anchor_picker(Region& ui, std::uint8_t& anchor) {
  return zui::widgets::anchor_picker(ui, anchor, anchor_names, list_row_height);
}

// ---- buttons ----

Response icon_button_sized(Region& ui, std::string_view glyph, std::string_view text, std::uint8_t state, float size) {
  // This allocation senses only hovering. The button is drawn next under an id derived from this
  // one, and the salt keeps the two apart.
  const Response area = ui.allocate({size, size}, gui::Sense::hover());
  const Vec2 c = gui::centre_of(area.rect);
  // The square is rebuilt round the centre of the allocated area, so the button keeps its size
  // even if the area is larger.
  const Rect rect{{c.x - size / 2, c.y - size / 2}, {c.x + size / 2, c.y + size / 2}};
  const ButtonText split = split_button_text(text);
  zui::actions::IconItem item;
  item.icon = std::string(kit::look::icon_name(glyph));
  item.label = std::string(split.label);
  item.tooltip = std::string(split.hover.value_or(std::string_view{}));
  item.selected = state == 1;
  const Response r = zui::actions::icon_button_with_id(ui, rect, area.id.with(icon_button_salt), item);
  // An action has no on or off, so the value is cleared from the accessible node; false would
  // describe a toggle that is off.
  if (state == 2) {
    if (gui::AccessNode* node = ui.ctx().access_node(r.id)) node->selected.reset();
  }
  return r;
}

Response icon_button(Region& ui, std::string_view glyph, std::string_view text, std::uint8_t state) {
  return icon_button_sized(ui, glyph, text, state, icon_button_side);
}

Response icon_action(Region& ui, std::string_view glyph, std::string_view text) {
  return icon_button_sized(ui, glyph, text, 2, icon_button_side);
}

Response secondary_button_if(Region& ui, std::string_view text, bool enabled) {
  return zui::layout::form_styled(ui, [&](Region& styled) {
    return zui::actions::button(styled, text, zui::actions::ButtonKind::SecondaryIf, enabled);
  });
}

Response button_in(Region& ui, std::string_view name, const Rect& area, std::string_view label) {
  return zui::layout::form_styled(ui, [&](Region& styled) {
    return zui::actions::button_at(styled, name, area, label, zui::actions::button_kind(4));
  });
}

// ---- swatches, chips and marks ----

Response needle_chip(Region& ui, std::uint8_t n) { return zui::swatches::needle_chip(ui, n); }
Response swatch_mark(Region& ui, zui::Rgb colour, float size) { return zui::swatches::swatch_mark(ui, colour, size); }
Response chip(Region& ui, std::string_view text) { return zui::swatches::chip(ui, text); }

// The rings are painted after the fill so that they stay on top of it. For a radius of 8 the
// selection ring is drawn at 10.5, outside the swatch.
void paint_swatch(const gui::Painter& painter, Vec2 centre, float radius, Color colour, bool selected) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  painter.add(gui::shape::Circle{centre, radius, opaque_of(colour), {}});
  painter.add(gui::shape::Circle{centre, radius, {}, {1.0f, t.control_border}});
  if (selected) painter.add(gui::shape::Circle{centre, radius + 2.5f, {}, {1.5f, t.form_ink}});
}

// ---- other ----

Response truncated(Region& ui, std::string_view text) {
  gui::TextFormat format;
  format.font = ui.style().font(gui::TextStyle::Body);
  const float available = std::fmax(ui.available().width(), 0.0f);
  format.wrap_width = available;
  format.max_rows = 1;
  const auto galley = gui::layout(ui.ctx(), text, format);
  const Vec2 size = galley->size();
  const Response r = ui.allocate({std::fmin(std::fmax(size.x, 0.0f), available), std::fmax(size.y, 0.0f)},
                                 gui::Sense::hover());
  ui.painter().text(r.rect.min, galley, ui.style().visuals.override_text_color.value_or(zorl::theme::Tokens::get().text));
  // The accessible name is the full text, even when the painted line is cut.
  zui::widgets::name(ui, r, gui::Role::Label, std::nullopt, text);
  if (galley->elided) (void)gui::tooltip(ui, r, text);
  return r;
}

void keep_arrows(Region& ui, const Response& response) {
  gui::Context& ctx = ui.ctx();
  if (!ctx.has_focus(response.id)) return;
  gui::FocusLockFilter filter;
  filter.horizontal = true;
  filter.vertical = true;
  ctx.set_focus_lock_filter(response.id, filter);
}

void announce(Region& ui, const Response& response, std::string_view text) {
  gui::Context& ctx = ui.ctx();
  gui::AccessNode* node = ctx.access_node(response.id);
  // A widget without a node gets one here, with no particular role, so that the text has somewhere
  // to go.
  if (node == nullptr) node = &ctx.publish_node(response.id, gui::Role::Unknown);
  node->live = gui::Live::Polite;
  node->value = std::string(text);
}

zorl::gui::WidgetId picker_id(std::string_view text) { return zui::color::picker_id(text); }

Response text_label(Region& ui, std::string_view text, const zorl::gui::FontId& font, Color colour, Lines lines,
                    float box) {
  const auto finite_or_zero = [](float v) { return std::isfinite(v) ? std::fmax(v, 0.0f) : 0.0f; };
  zorl::gui::TextFormat format;
  format.font = font;
  const float available = std::fmax(ui.available().width(), 0.0f);
  // An endless or used-up region leaves wrap_width at its default, so the text is not wrapped.
  // Lines::One skips the limit too and may run past the region.
  if (lines != Lines::One && std::isfinite(available) && available > 0) format.wrap_width = available;
  if (lines == Lines::Cut) format.max_rows = 1;
  const auto galley = zorl::gui::layout(ui.ctx(), text, format);
  const Vec2 size = galley->size();
  const float w = finite_or_zero(size.x);
  const float h = finite_or_zero(size.y);
  // A text 16 high in a box of 26 drops by 5 and takes 16 + 10 = 26. The drop is a whole number,
  // so an odd difference rounds up: 17 in 26 takes 27.
  const float drop = box > h ? std::round((box - h) / 2.0f) : 0.0f;
  const Response r = ui.allocate({w, h + 2.0f * drop}, zorl::gui::Sense::hover());
  ui.painter().text({r.rect.min.x, r.rect.min.y + drop}, galley, colour);
  zorl::ui::widgets::name(ui, r, zorl::gui::Role::Label, std::nullopt, text);
  return r;
}

std::string glyph(std::string_view name) {
  const auto resolved = tavelo::ui::kit::look::ICONS.resolve(name);
  // A name may resolve to something other than a font character; get_if then gives null and the
  // result stays empty.
  const auto* g = std::get_if<zorl::look::icons::Glyph>(&resolved.icon);
  std::string out;
  if (g != nullptr) zorl::core::utf8::append(out, g->ch);
  return out;
}

}  // namespace tavelo::ui::widgets
