/*
 * Draws the clickable controls of dialogs and tool rails: framed and bare text buttons, icon
 * buttons, and rail buttons with an optional caption. A text button picks its colours before it is
 * allocated, from the response its coming id had last frame, then takes its place, paints,
 * publishes an accessible node and registers a named target rectangle. Icon and rail buttons
 * instead interact with a rectangle the caller supplies and colour themselves from the response
 * they get at once. Nothing is kept here between frames; past responses and focus live in the
 * context, and colours and measures come from the current tokens. The last part turns rail rows
 * and the keymap into items and lays their groups out.
 */
#include "zorl/ui/actions.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "zorl/gui/bevels.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/feedback.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/surface.hpp"
#include "zorl/ui/text.hpp"

namespace zorl::ui::actions {

namespace m = theme::measure;
using theme::Tokens;

namespace {

// The contrast ratio below which an ink is exchanged for a stronger one; `button_colours`,
// `on_fill_ink` and `tone_ink` share it.
constexpr double readable = 4.5;

// The margin of an icon inside its button (4.5 in both token sets).
float icon_inset(const Tokens& t) { return t.metric_09; }

bool has_bevel(const Tokens& t) { return t.borders.bevel.has_value(); }

// `k` is a percentage: 45 scales the channels by 0.45, the look of a disabled icon.
Color at_percent(Color c, double k) { return theme::scale_channels(c, k / 100.0); }

// Turns NaN and infinite extents into 0, so that an unbounded rectangle cannot reach the layout or
// the painter as a size.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

// Space or Enter held down this frame.
bool activate_key_held(const gui::Context& ctx, const Response& r) {
  return gui::widget_state(ctx, r).activate_key_held;
}

// A mouse press counts while the pointer is still over the button, so dragging off releases the
// look; a key press counts only with the focus.
bool pressed_now(const gui::Context& ctx, const Response& r) {
  return r.enabled && ((r.held && r.contains_pointer) || (ctx.has_focus(r.id) && activate_key_held(ctx, r)));
}

void paint_bevel(Region& ui, const Tokens& tokens, const Response& r, bool sunken) {
  theme::WidgetState state = gui::widget_state(ui.ctx(), r);
  tokens.button_bevel_with_radius(ui.painter(), state, sunken, tokens.control_radius);
}

// The ring lies outside `rect`, grown by the small spacing on each side, so it may paint over
// whatever is next to the button and takes no room in the layout.
void paint_focus_ring(Region& ui, const Tokens& tokens, const Rect& rect) {
  const float d = m::space_2(tokens);
  const Rect ring{{rect.min.x - d, rect.min.y - d}, {rect.max.x + d, rect.max.y + d}};
  ui.painter().rect_stroke(ring, gui::CornerRadii::same(tokens.control_radius), {1.0f, tokens.form_primary},
                           gui::StrokeKind::Outside);
}

std::string prefixed(std::string_view prefix, std::string_view text) {
  std::string out(prefix);
  out += text;
  return out;
}

// Fills the fields common to the buttons here and returns the node, so that a caller can still add
// its own, such as `selected`.
gui::AccessNode& announce(Region& ui, const Response& r, std::string_view label) {
  gui::AccessNode& node = ui.ctx().publish_node(r.id, gui::Role::Button);
  node.label = std::string(label);
  node.disabled = !r.enabled;
  node.focusable = true;
  node.clickable = true;
  node.bounds = r.rect;
  return node;
}

}  // namespace

// Bytes 2 to 10 are cast unchanged, so a new enumerator outside that range would be read back as
// Secondary, as 1 and 11 are. Keep these bounds in step with the enum.
ButtonKind button_kind(std::uint8_t byte) {
  if (byte < 2 || byte > 10) return ButtonKind::Secondary;
  return static_cast<ButtonKind>(byte);
}

// The small kinds share a look with their full-size partners; their lesser height is set in
// `button_widget`. There is no default case, so a kind added without a case here falls through to
// Plain.
ButtonLook look_of(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::DangerOutline: return ButtonLook::DangerOutline;
    case ButtonKind::DangerFill: return ButtonLook::DangerFill;
    case ButtonKind::Primary: return ButtonLook::Primary;
    case ButtonKind::Ghost: return ButtonLook::Ghost;
    case ButtonKind::SmallSelected:
    case ButtonKind::Selected: return ButtonLook::Selected;
    case ButtonKind::Secondary:
    case ButtonKind::Small:
    case ButtonKind::SecondaryIf: break;
  }
  return ButtonLook::Plain;
}

// Works in a fixed order: base colours for the look, then the state's changes to them, then the
// contrast correction against the final fill, then the border. The correction has to follow the
// state step, since hovering or pressing may change the fill the ink is read on.
ButtonColours button_colours(const Tokens& t, ButtonLook look, const ButtonState& s, const gui::WidgetsVisuals& widgets) {
  const bool bevel = has_bevel(t);
  Color fill = t.control_fill;
  Color ink = t.form_ink;
  bool filled = false;
  switch (look) {
    case ButtonLook::Plain:
    case ButtonLook::Ghost: break;
    case ButtonLook::Primary:
      // With bevels a primary button keeps the plain fill and is not marked filled, so it reacts
      // to hover and press as a plain one does. DangerFill below keeps its colour with or without
      // bevels.
      if (!bevel) fill = t.form_primary_fill, ink = t.on_accent, filled = true;
      break;
    case ButtonLook::DangerFill: fill = t.form_error, ink = t.on_accent, filled = true; break;
    case ButtonLook::DangerOutline: ink = t.form_error; break;
    case ButtonLook::Selected:
      if (!bevel) {
        fill = t.chosen.fill.value_or(t.selected_bg);
        ink = t.chosen.ink.value_or(t.selected_ink);
        filled = true;
      }
      break;
  }
  // `live` stays false until the button has a response from an earlier frame, so a button that has
  // just appeared is drawn idle even under the pointer.
  const bool live = s.live && s.enabled;
  if (!s.enabled) {
    ink = t.form_dim;
  } else {
    bool skip_correction = false;
    if (filled) {
      // Press is tested before hover, because a pressed button is normally hovered too. The fill
      // moves toward the ink by 0.24 or 0.12, which keeps its hue, whereas an unfilled button
      // changes to another token colour.
      const double k = live && s.pressed ? 0.24 : live && s.hovered ? 0.12 : 0.0;
      if (k > 0) fill = theme::mix(fill, t.form_ink, k);
    } else if (live && s.pressed) {
      fill = t.selected_bg;
      // Where the tokens give the pressed colour the same value as the hover or idle fill,
      // pressing would show nothing, so the colour is shifted toward the ink.
      if (t.selected_bg == t.hover || t.selected_bg == t.control_fill) fill = theme::mix(t.selected_bg, t.form_ink, 0.24);
      ink = t.selected_ink;
    } else if (live && s.hovered) {
      fill = t.hover;
      if (t.hover == t.control_fill) fill = theme::mix(t.hover, t.form_ink, 0.12);
    }
    // A live ghost button shows its state through the ink alone. These inks skip the contrast
    // correction, which could replace the primary colour and so hide the change; the fill it
    // measures against is not painted for this look anyway.
    if (look == ButtonLook::Ghost && live) {
      if (s.pressed) {
        ink = theme::mix(t.form_primary, t.form_ink, 0.24);
        skip_correction = true;
      } else if (s.hovered || s.focused) {
        ink = t.form_primary;
        skip_correction = true;
      }
    }
    if (!skip_correction) {
      double best = theme::contrast_ratio(ink, fill);
      if (best < readable) {
        // Takes the strongest candidate, not the first readable one. With an ink at 2.0 and
        // candidates at 3.1, 5.2 and 4.8, the second wins. If none reaches 4.5 the best of them
        // still stands, and on a tie the earlier colour is kept.
        for (const Color c : {t.form_ink, t.on_accent, t.tab_on_fill_dark}) {
          const double ratio = theme::contrast_ratio(c, fill);
          if (ratio > best) ink = c, best = ratio;
        }
      }
    }
  }
  Color border;
  if (live && (s.focused || s.hovered || s.pressed)) {
    border = t.form_primary;
  } else {
    switch (look) {
      case ButtonLook::Primary:
      case ButtonLook::DangerFill: border = fill; break;
      case ButtonLook::DangerOutline: border = t.form_error; break;
      case ButtonLook::Selected: border = t.chosen.border.value_or(t.form_primary); break;
      case ButtonLook::Plain:
      case ButtonLook::Ghost: border = t.control_border; break;
    }
  }
  // A filled button's idle border is its fill, and the primary colour often is too, so a
  // focused one would look as it does unfocused: its ring takes the ink, which reads on
  // the fill by construction.
  if (filled && live && s.focused) border = ink;
  float width = 1;
  // A control border in the tokens replaces the colour chosen above, the focus and hover colours
  // included.
  if (t.borders.control) {
    border = t.borders.control->color;
    width = t.borders.control->width;
  }
  // Without bevels the width comes from the toolkit's visuals for the widget state, overriding the
  // token width just set; the token's colour stays. Selected keeps the width from above, as does
  // every look when bevels are on.
  if (!bevel && look != ButtonLook::Selected) {
    switch (s.style) {
      case StyleState::Noninteractive: width = widgets.noninteractive.bg_stroke.width; break;
      case StyleState::Inactive: width = widgets.inactive.bg_stroke.width; break;
      case StyleState::Hovered: width = widgets.hovered.bg_stroke.width; break;
      case StyleState::Active: width = widgets.active.bg_stroke.width; break;
    }
  }
  // Only the ink matters for an unframed button: `add_styled` paints neither ground nor border
  // when the last field is false.
  if (look == ButtonLook::Ghost) return {Color{}, ink, Color{}, 0, false};
  return {fill, ink, border, width, true};
}

// Looks up the id the region will hand out next, so nothing may be allocated between this call and
// the button itself, or the state read would be another widget's. Hover and press therefore trail
// the pointer by one frame.
ButtonState next_button_state(const Region& ui) {
  const gui::Context& ctx = ui.ctx();
  ButtonState s;
  s.enabled = ui.enabled();
  const Response* last = ctx.last_response(ui.next_auto_id());
  if (last == nullptr) return s;
  const bool focused = ctx.has_focus(last->id);
  // The style state is settled before the enabled test, so a disabled button still gets a matching
  // stroke width although its other flags stay false.
  if (!last->sense.interactive()) {
    s.style = StyleState::Noninteractive;
  } else if (last->held || focused || last->clicked) {
    s.style = StyleState::Active;
  } else if (last->hovered) {
    s.style = StyleState::Hovered;
  }
  if (!s.enabled) return s;
  s.live = true;
  s.hovered = last->hovered;
  s.focused = focused;
  s.pressed = (last->held && last->contains_pointer) || (focused && activate_key_held(ctx, *last));
  return s;
}

StyledButton styled_button(const Region& ui, std::string_view text, ButtonLook look) {
  StyledButton b;
  b.text = std::string(text);
  b.colours = button_colours(Tokens::get(), look, next_button_state(ui), ui.style().visuals.widgets);
  return b;
}

namespace {

// The button's one line of text in the region's button font.
std::shared_ptr<const gui::Galley> button_text(Region& ui, const StyledButton& b) {
  gui::TextFormat format;
  format.font = ui.style().font(gui::TextStyle::Button);
  format.max_rows = 1;
  return gui::layout(ui.ctx(), b.text, format);
}

// The size a button takes when nothing fixes it: its text and padding, at least the
// interaction height unless small, at least its own least size.
Vec2 natural_size(Region& ui, const StyledButton& b, const gui::Galley& galley) {
  const gui::Style& style = ui.style();
  Vec2 padding = style.spacing.button_padding;
  // A small button gives up its vertical padding and the interaction height. With a 13-point line,
  // 3 points of padding and an interaction height of 22, a normal button is 22 high (19 raised)
  // and a small one 13.
  if (b.small) padding.y = 0;
  Vec2 size{galley.size().x + 2 * padding.x, galley.size().y + 2 * padding.y};
  if (!b.small) size.y = std::fmax(size.y, style.spacing.interact_size.y);
  // The button's own least size is applied last and binds small buttons as well.
  size.x = std::fmax(size.x, b.min_size.x);
  size.y = std::fmax(size.y, b.min_size.y);
  return size;
}

}  // namespace

Response add_styled(Region& ui, const StyledButton& b, std::optional<Vec2> exact) {
  gui::Context& ctx = ui.ctx();
  const gui::Style& style = ui.style();
  const auto galley = button_text(ui, b);
  const Vec2 size = exact.value_or(natural_size(ui, b, *galley));
  // The colours in `b` were fixed before this allocation; this frame's response supplies the place
  // and the fade for a disabled button.
  const Response r = ui.allocate(size, gui::Sense::clicks());
  // A disabled widget is faded as the toolkit fades its own.
  const auto faded = [&](Color c) { return r.enabled ? c : theme::scale_channels(c, 0.6); };
  const gui::CornerRadii radius = b.radius.value_or(style.visuals.widgets.inactive.corner_radius);
  if (b.colours.framed) {
    ui.painter().rect_filled(r.rect, radius, faded(b.colours.fill));
    if (b.colours.border_width > 0) {
      // The stroke runs inside the rectangle, so a wider border never spills past the allocated
      // size.
      ui.painter().rect_stroke(r.rect, radius, {b.colours.border_width, faded(b.colours.border)}, gui::StrokeKind::Inside);
    }
  }
  const Vec2 at = text::centred_in(ctx, *galley, (r.rect.min.x + r.rect.max.x) / 2, (r.rect.min.y + r.rect.max.y) / 2);
  ui.painter().text(at, galley, faded(b.colours.ink));
  announce(ui, r, b.text);
  return r;
}

Response button_widget(Region& ui, std::string_view text, ButtonKind kind, std::optional<Vec2> exact) {
  StyledButton b = styled_button(ui, text, look_of(kind));
  b.small = kind == ButtonKind::Small || kind == ButtonKind::SmallSelected;
  // The outlined danger button takes its corner radius and least height from the tokens; the other
  // kinds follow the region's style.
  if (kind == ButtonKind::DangerOutline) {
    const Tokens t = Tokens::get();
    b.radius = gui::CornerRadii::same(t.control_radius);
    b.min_size = {0, m::control_height(t)};
  }
  return add_styled(ui, b, exact);
}

namespace {

// Steps after the widget: bevel, pointer, primary note, published names.
void finish_button(Region& ui, const Response& r, std::string_view text, ButtonKind kind) {
  const Tokens t = Tokens::get();
  if (kind != ButtonKind::Ghost && has_bevel(t)) {
    // Selected kinds stay sunken whether pressed or not; others sink for as long as they are
    // pressed.
    const bool sunken = kind == ButtonKind::Selected || kind == ButtonKind::SmallSelected || pressed_now(ui.ctx(), r);
    paint_bevel(ui, t, r, sunken);
  }
  pointer_on_hover(ui, r);
  if (kind == ButtonKind::Primary) surface::note_primary(ui, text);
  publish_button(ui, r, text);
}

}  // namespace

Response button(Region& ui, std::string_view text, ButtonKind kind, bool enabled) {
  Response r;
  // `enabled` is consulted for SecondaryIf alone. Any other kind ignores it and is enabled or
  // disabled with its region.
  if (kind == ButtonKind::SecondaryIf && !enabled) {
    // The place is taken in the caller's own layout, so a wrapping row moves a disabled
    // button to its next line as it would an enabled one; the button is drawn into it.
    const StyledButton b = styled_button(ui, text, look_of(kind));
    // The size is measured in the caller's region and passed on as exact, so the button fills the
    // place taken for it whatever room the child region would have given.
    const Vec2 size = natural_size(ui, b, *button_text(ui, b));
    auto off = ui.child_at(ui.place(size), gui::Layout::down());
    off->disable();
    r = button_widget(*off, text, kind, size);
  } else {
    r = button_widget(ui, text, kind);
  }
  finish_button(ui, r, text, kind);
  return r;
}

Response button_at(Region& ui, std::string_view id_salt, const Rect& rect, std::string_view text, ButtonKind kind,
                   bool enabled) {
  Response r;
  {
    // The salt separates the ids of buttons placed by rectangle, so each needs its own within a
    // region. The scope ends before `finish_button`, which works on the outer region and so
    // publishes under the outer region's label.
    auto scope = ui.child_at(rect, gui::Layout::down(), id_salt);
    const Tokens t = Tokens::get();
    scope->set_tag(std::string(metrics::dense_form_tag));
    scope->style_mut().spacing.item_spacing = {m::space_4(t), m::space_5(t)};
    layout::form_look(*scope, t);
    scope->style_mut().wrap_mode = gui::WrapMode::Truncate;
    const Vec2 size{finite_or_zero(rect.width()), finite_or_zero(rect.height())};
    if (kind == ButtonKind::SecondaryIf && !enabled) scope->disable();
    r = button_widget(*scope, text, kind, size);
  }
  finish_button(ui, r, text, kind);
  return r;
}

Response primary_button(Region& ui, std::string_view text) {
  const Response r = button(ui, text, ButtonKind::Primary);
  // A second target without the region label that `publish_button` includes, so the button can be
  // found by its text alone. Two primary buttons with the same text share this name.
  registry::publish_target(prefixed("dialog:button:", text), r.rect);
  return r;
}

Response text_button(Region& ui, std::string_view text, bool enabled) {
  const Tokens t = Tokens::get();
  std::unique_ptr<Region> off;
  Region* in = &ui;
  // Disabling acts on a whole region, so the button gets a child region of its own and the
  // caller's stays enabled.
  if (!enabled) {
    off = ui.child(ui.layout());
    off->disable();
    in = off.get();
  }
  Region& region = *in;
  gui::Context& ctx = region.ctx();
  gui::TextFormat format;
  format.font = gui::FontId{m::control_text_size(t), ""};
  format.max_rows = 1;
  const auto galley = gui::layout(ctx, text, format);
  const Vec2 padding = region.style().spacing.button_padding;
  const Vec2 size{galley->size().x + 2 * padding.x,
                  std::fmax(galley->size().y + 2 * padding.y, m::control_height(t))};
  const Response r = region.allocate(size, gui::Sense::clicks());
  const Color ink = r.enabled ? t.form_ink : theme::scale_channels(t.form_ink, 0.6);
  const Vec2 at = text::centred_in(ctx, *galley, (r.rect.min.x + r.rect.max.x) / 2, (r.rect.min.y + r.rect.max.y) / 2);
  region.painter().text(at, galley, ink);
  announce(region, r, text);
  // Ends the child region, if there is one. `region` refers into it and must not be used after
  // this; `r` is a copy and stays valid.
  off.reset();
  registry::publish_target(prefixed("dialog:action:", text), r.rect);
  return r;
}

void publish_button(Region& ui, const Response& r, std::string_view text) {
  // Text "Save" in a region labelled "Export" is published as "dialog:button:Export:Save".
  std::string name = "dialog:button:";
  name += layout::label(ui);
  name += ':';
  name += text;
  registry::publish_target(name, r.rect);
}

void pointer_on_hover(Region& ui, const Response& r) {
  if (r.enabled && r.hovered) ui.ctx().set_cursor(gui::CursorIcon::PointingHand);
}

Color on_fill_ink(const Tokens& t, Color fill) {
  // The usual accent ink wins as soon as it is readable, even if another would contrast more: at
  // 4.6 it is kept over a 9.0. Below the limit the strongest of the three is taken.
  if (theme::contrast_ratio(t.on_accent, fill) >= readable) return t.on_accent;
  Color best = t.on_accent;
  double ratio = theme::contrast_ratio(best, fill);
  for (const Color c : {t.form_ink, t.tab_on_fill_dark}) {
    const double r = theme::contrast_ratio(c, fill);
    if (r > ratio) best = c, ratio = r;
  }
  return best;
}

Color tone_ink(const Tokens& t, Color tone) {
  const auto opaque = [](Color c) {
    // Channels are divided by alpha to undo premultiplication: 64 at alpha 128 becomes 127. The
    // alpha test avoids a division by zero, and the cap at 255 covers a channel larger than its
    // alpha.
    if (c.a == 0) return Color{c.r, c.g, c.b, 255};
    const auto un = [&](std::uint8_t v) {
      return static_cast<std::uint8_t>(std::min(255, static_cast<int>(v) * 255 / c.a));
    };
    return Color{un(c.r), un(c.g), un(c.b), 255};
  };
  const Color panel = opaque(t.panel);
  const Color body = opaque(t.dialog_body);
  // Tries the tone itself, then mixes a quarter, half and three quarters of the way to the form
  // ink, and returns the first that is readable on both the panel and the dialog body. This keeps
  // as much of the tone as legibility allows; the plain form ink is the last resort.
  for (const double k : {0.0, 0.25, 0.5, 0.75}) {
    const Color c = k == 0 ? tone : theme::mix(tone, t.form_ink, k);
    if (theme::contrast_ratio(c, panel) >= readable && theme::contrast_ratio(c, body) >= readable) return c;
  }
  return t.form_ink;
}

// ---- icon buttons ----

Response icon_button_presentation(Region& ui, const Rect& rect, std::string_view icon, std::string_view label,
                                  std::optional<Color> ink, IconPresentation presentation) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  // The id is built from the icon and the label, so two buttons with both alike in one region
  // would share focus and clicks. A label that changes also changes the id.
  const WidgetId id = ui.id().with_all(std::string_view("icon_button"), icon, label);
  Response r = ui.interact(id, rect, gui::Sense::clicks());
  if (r.clicked) ctx.request_focus(id);
  const bool focused = ctx.has_focus(id);
  const gui::CornerRadii radius = gui::CornerRadii::same(t.control_radius);
  if (r.hovered && presentation != IconPresentation::Bare) ui.painter().rect_filled(rect, radius, t.hover);
  Rect icon_rect = rect;
  const Vec2 c{(rect.min.x + rect.max.x) / 2, (rect.min.y + rect.max.y) / 2};
  const auto square = [&](float side) {
    side = std::fmax(side, 0.0f);
    return Rect{{c.x - side / 2, c.y - side / 2}, {c.x + side / 2, c.y + side / 2}};
  };
  switch (presentation) {
    case IconPresentation::Quiet: icon_rect = square(m::space_12(t)); break;
    case IconPresentation::Bare: icon_rect = square(std::fmin(std::fmin(rect.width(), rect.height()), 22.0f)); break;
    case IconPresentation::Plain:
    case IconPresentation::Mirrored: {
      const float inset = icon_inset(t);
      icon_rect = Rect{{rect.min.x + inset, rect.min.y + inset}, {rect.max.x - inset, rect.max.y - inset}};
      // A button smaller than twice the inset would give an inverted rectangle: 8 points less 2 ×
      // 4.5 is -1. The icon then shrinks to an empty square at the centre.
      if (icon_rect.width() < 0 || icon_rect.height() < 0) icon_rect = square(0);
      break;
    }
  }
  Color colour = t.form_dim;
  // A caller's ink outranks hover and focus, so such a button shows hover by its ground alone, and
  // a Bare one not at all.
  if (ink) {
    colour = *ink;
  } else if (r.hovered || focused) {
    colour = t.form_ink;
  } else if (presentation == IconPresentation::Quiet) {
    colour = theme::mix(t.form_dim, t.control_fill, 0.35);
  }
  if (presentation == IconPresentation::Mirrored) {
    ::zorl::look::icons::paint_ink_mirrored(ui, icon_rect, icon, colour);
  } else {
    ::zorl::look::icons::paint_ink(ui, icon_rect, icon, colour);
  }
  announce(ui, r, label).disabled = !ui.enabled();
  pointer_on_hover(ui, r);
  container::backing_on_hover_text(ui, r, label);
  return r;
}

Response icon_button_at(Region& ui, const Rect& rect, std::string_view icon, std::string_view label) {
  return icon_button_presentation(ui, rect, icon, label, std::nullopt, IconPresentation::Plain);
}

Response quiet_icon_button_at(Region& ui, const Rect& rect, std::string_view icon, std::string_view label) {
  return icon_button_presentation(ui, rect, icon, label, std::nullopt, IconPresentation::Quiet);
}

namespace {

Response square_button(Region& ui, const Rect& rect, WidgetId id) {
  return ui.interact(id, rect, gui::Sense::clicks());
}

Rect centred_square(const Rect& rect, float side, float top) {
  side = std::fmax(finite_or_zero(side), 0.0f);
  const float cx = (rect.min.x + rect.max.x) / 2;
  // NaN for `top` asks for vertical centring: in a rectangle from y 10 to 50, a side of 16 starts
  // at 22. Any other value is used as the top edge directly.
  const float y = std::isnan(top) ? (rect.min.y + rect.max.y) / 2 - side / 2 : top;
  return {{cx - side / 2, y}, {cx + side / 2, y + side}};
}

void hover_tooltip(Region& ui, const Response& r, std::string_view text) {
  // A disabled button still explains itself, through the separate call for disabled widgets.
  if (r.enabled) {
    container::backing_on_hover_text(ui, r, text);
  } else {
    container::backing_on_disabled_hover_text(ui, r, text);
  }
}

}  // namespace

Response icon_button_with_id(Region& ui, const Rect& rect, WidgetId id, const IconItem& item) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const Response r = square_button(ui, rect, id);
  const bool focused = ctx.has_focus(id);
  const gui::CornerRadii radius = gui::CornerRadii::same(t.control_radius);
  // Starts from the disabled ink, which the branches below replace only when the button is
  // enabled. A selected but disabled button thus keeps its chosen ground under a dimmed icon.
  Color ink = at_percent(t.form_dim, 45);
  if (item.selected) {
    ui.painter().rect_filled(rect, radius, t.chosen.fill.value_or(t.selected_bg));
    if (r.enabled) ink = t.chosen.ink.value_or(t.selected_ink);
  } else if (r.enabled) {
    if (r.hovered) ui.painter().rect_filled(rect, radius, t.hover);
    ink = r.hovered || focused ? t.form_ink : t.form_dim;
  }
  // The shorter side less both insets, capped at the token icon size: 30 by 24 with an inset of
  // 4.5 allows 15. A negative result is raised to 0 in `centred_square`.
  const float side = std::fmin(std::fmin(rect.width(), rect.height()) - 2 * icon_inset(t), m::icon_size(t));
  ::zorl::look::icons::paint_ink(ui, centred_square(rect, side, NAN), item.icon, ink);
  if (focused) paint_focus_ring(ui, t, rect);
  gui::AccessNode& node = announce(ui, r, item.label);
  node.selected = item.selected;
  pointer_on_hover(ui, r);
  registry::publish_target(prefixed("dialog:icon:", item.label), rect);
  hover_tooltip(ui, r, item.tooltip.value_or(item.label));
  return r;
}

Response rail_button(Region& ui, const Rect& rect, const RailItem& item) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  // The key names the widget id, the accessible label and the published target, so it must be
  // unique within the region. The caption steps in when the key is empty.
  const std::string& key = item.key.empty() ? item.caption : item.key;
  const WidgetId id = ui.id().with_all(std::string_view("rail_button"), key);
  const Response r = square_button(ui, rect, id);
  const bool focused = ctx.has_focus(id);
  const gui::CornerRadii radius = gui::CornerRadii::same(t.control_radius);
  Color ink = at_percent(t.form_dim, 45);
  if (item.selected) {
    ui.painter().rect_filled(rect, radius, t.selected_bg);
    ui.painter().rect_stroke(rect, radius, {1.0f, t.form_primary}, gui::StrokeKind::Inside);
    if (r.enabled) ink = t.accent;
  } else if (r.enabled && r.hovered) {
    ui.painter().rect_filled(rect, radius, t.hover);
    ink = t.form_ink;
  } else if (r.enabled) {
    ink = focused ? t.form_ink : t.form_dim;
  }
  // Only the width limits the icon, since the height may also have to hold the caption.
  const float side = std::fmin(m::icon_size(t), rect.width() - 2 * m::space_2(t));
  if (item.show_caption) {
    ::zorl::look::icons::paint_ink(ui, centred_square(rect, side, rect.min.y + m::space_8(t)), item.icon, ink);
    const Vec2 at{(rect.min.x + rect.max.x) / 2, rect.max.y - m::space_8(t)};
    text::paint_anchored(ctx, ui.painter(), at, {text::Align::Centre, text::Align::Centre}, item.caption,
                         gui::FontId{m::small_text_size(t), ""}, item.selected ? t.form_ink : t.text_dim);
  } else {
    ::zorl::look::icons::paint_ink(ui, centred_square(rect, side, NAN), item.icon, ink);
  }
  if (focused) paint_focus_ring(ui, t, rect);
  gui::AccessNode& node = announce(ui, r, key);
  node.selected = item.selected;
  pointer_on_hover(ui, r);
  registry::publish_target(prefixed("rail:", key), rect);
  hover_tooltip(ui, r, item.tooltip.empty() ? key : item.tooltip);
  return r;
}

// ---- the rail ----

std::string_view rail_command(const RailRow& row) {
  // A row's own command comes first. Otherwise the exact caption "Auto" picks automatic digitizing
  // and any other caption the new patch command, so rewording that caption changes which shortcut
  // the tooltip shows.
  if (row.tool_command) return *row.tool_command;
  return row.caption == "Auto" ? "design.auto_digitize" : "object.new_patch";
}

std::string rail_shortcut(const commands::keymap::Keymap& keys, std::string_view command, bool windows) {
  std::string text;
  // Only the first chord bound to the command is shown. The pan tool also names the held Space
  // key: a chord displayed as "H" reads "H, or hold Space", and with no chord just "hold Space".
  if (const auto chords = keys.keys(command); !chords.empty()) text = chords.front().display(windows);
  if (command == "tool.pan") text = text.empty() ? std::string("hold Space") : text + ", or hold Space";
  return text;
}

std::string rail_tooltip(std::string_view tip, std::string_view shortcut) {
  if (shortcut.empty()) return std::string(tip);
  std::string out(tip);
  // "Pan" with "H" gives "Pan  (H)"; an empty tip gives "(H)" without leading spaces.
  if (!tip.empty()) out += "  ";
  out += '(';
  out += shortcut;
  out += ')';
  return out;
}

// "Pan: move the view" gives "Pan"; a tip without a colon is returned whole. The result is a view
// into `tip` and must not outlive it. Since it becomes the rail button's key, rewording a tip
// before its colon changes the button's id and target name.
std::string_view rail_key(std::string_view tip) { return tip.substr(0, tip.find(':')); }

RailItem rail_item(const RailRow& row, const commands::keymap::Keymap& keys, bool selected, bool show_caption, bool windows) {
  RailItem item;
  item.icon = std::string(row.icon);
  item.caption = std::string(row.caption);
  item.key = std::string(rail_key(row.tip));
  item.tooltip = rail_tooltip(row.tip, rail_shortcut(keys, rail_command(row), windows));
  item.selected = selected;
  item.show_caption = show_caption;
  return item;
}

void rail_groups(Region& ui, std::span<const std::span<const RailRow>> groups, Vec2 button_size, const RailRowFn& row) {
  auto rail = ui.child(gui::Layout::down());
  // Set on the child region, so the tighter spacing does not reach the caller's layout.
  rail->style_mut().spacing.item_spacing.y = 2;
  bool first = true;
  for (const auto group : groups) {
    // The divider comes before each group but the first, and an empty group counts too: it still
    // brings its divider.
    if (!first) {
      rail->allocate({0, 3}, gui::Sense::hover());
      sections::divider(*rail, "rail group");
      rail->allocate({0, 3}, gui::Sense::hover());
    }
    first = false;
    for (const RailRow& r : group) {
      // The cell reserves the place and senses hover alone; clicks are left to whatever `row` puts
      // into the rectangle.
      const Response cell = rail->allocate(button_size, gui::Sense::hover());
      row(*rail, cell.rect, r);
    }
  }
}

}  // namespace zorl::ui::actions
