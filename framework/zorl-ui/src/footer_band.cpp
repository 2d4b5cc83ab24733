// The dialog footer: the band along a panel's bottom edge, its buttons, and the two
// footers built of them (a sheet's, whose buttons the sheet draws, and the one that draws
// OK, Apply and Cancel itself and answers which was pressed).
#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "zorl/gui/context.hpp"
#include "zorl/gui/input.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/footer.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/toasts.hpp"

namespace zorl::ui::panel {

namespace {
namespace footer_band_detail {

using theme::Tokens;
namespace tm = theme::measure;

float footer_height(const Tokens& t) { return t.metric_03; }
// The spacing ramp of the footer, by step.
float band_pad_y(const Tokens& t) { return tm::space_10(t); }    // 10
float band_pad_x(const Tokens& t) { return tm::space_12(t); }    // 12; a plain button's side padding too
float control_gap(const Tokens& t) { return tm::space_6(t); }    // 6
float left_gap(const Tokens& t) { return tm::space_8(t); }       // 8
float primary_pad(const Tokens& t) { return tm::space_16(t); }   // 16
float primary_unit(const Tokens& t) { return tm::space_24(t); }  // 24

std::string_view control_name(Action action) {
  switch (action) {
    case Action::Apply: return "dialog:apply";
    case Action::Ok: return "dialog:ok";
    case Action::None:
    case Action::Cancel: break;
  }
  return "dialog:cancel";
}

gui::FontId label_font(const Tokens& t, bool primary) {
  return {tm::control_text_size(t), primary ? look::fonts::bold_family() : std::string(look::fonts::proportional_family)};
}

void publish_control(std::string_view name, const Rect& rect) {
  registry::publish_rect(name, rect);
  registry::publish_handle(name, gui::centre_of(rect));
}

// The note of the left part: one line in the medium face, dim, cut where it runs out.
void note_label(Region& ui, std::string_view note, const Tokens& t) {
  gui::TextFormat format;
  format.font = look::fonts::medium(tm::body_size(t));
  format.max_rows = 1;
  const float room = ui.available().width();
  format.wrap_width = std::isfinite(room) ? std::fmax(room, 0.0f) : 0.0f;
  const auto galley = gui::layout(ui.ctx(), note, format);
  const gui::Vec2 size = galley->size();
  const Response r = ui.allocate({std::fmax(size.x, 0.0f), std::fmax(size.y, 0.0f)}, gui::Sense::hover());
  ui.painter().text(r.rect.min, galley, t.form_dim);
}

// Whether a widget holds the keyboard focus, or held it when this frame began: a text edit
// that Enter ends gives its focus up while it is drawn, and that Enter was the edit's.
bool focus_taken(const gui::Context& ctx) {
  if (ctx.focused_id()) return true;
  return std::ranges::any_of(ctx.responses(), [](const Response& r) { return r.lost_focus; });
}

}  // namespace footer_band_detail
}  // namespace

Action keyboard(gui::Context& ctx, bool ok_enabled) {
  bool escape = false;
  bool enter = false;
  for (const gui::InputEvent& e : ctx.events()) {
    const auto* k = std::get_if<gui::event::Key>(&e);
    if (k == nullptr || !k->pressed) continue;
    if (k->key == gui::Key::Escape) escape = true;
    if (k->key == gui::Key::Enter && !k->modifiers.any()) enter = true;
  }
  if (escape) return Action::Cancel;
  if (enter && ok_enabled && !footer_band_detail::focus_taken(ctx)) return Action::Ok;
  return Action::None;
}

float action_padding(const theme::Tokens& t, bool primary, float text_width) {
  using namespace footer_band_detail;
  const float base = primary ? primary_pad(t) : band_pad_x(t);
  const float least = primary ? 3 * primary_unit(t) : 0.0f;
  const float fill = std::ceil((least - text_width) / 2);
  if (std::isnan(fill)) return base;
  return std::fmax(base, fill);
}

Rect footer_band(Region& ui) {
  using namespace footer_band_detail;
  const Tokens t = Tokens::get();
  float width = ui.available().width();
  if (!std::isfinite(width) || width < 0) width = 0;
  const Rect band = ui.allocate({width, footer_height(t)}, gui::Sense::hover()).rect;
  // Square on top, rounded below: the band closes the panel's rounded bottom edge.
  const float round = t.radius_xl > 0 ? static_cast<float>(t.radius_xl) - 1 : 0.0f;
  ui.painter().rect_filled(band, gui::CornerRadii{0, 0, round, round}, t.dialog_footer);
  t.secondary_line(ui.painter(), band.min, {band.max.x, band.min.y}, t.dialog_rule);
  registry::publish_rect("dialog:footer", band);
  toast::note_footer(ui.ctx(), band);
  return {{band.min.x + band_pad_x(t), band.min.y + band_pad_y(t)},
          {band.max.x - band_pad_x(t), band.max.y - band_pad_y(t)}};
}

Response action_button(Region& ui, std::string_view label, Action action, bool primary, bool danger, bool enabled) {
  using namespace footer_band_detail;
  const Tokens t = Tokens::get();
  const gui::FontId font = label_font(t, primary);
  gui::TextFormat format;
  format.font = font;
  format.max_rows = 1;
  const float text_width = gui::layout(ui.ctx(), label, format)->size().x;
  const float pad = action_padding(t, primary, text_width);
  Response r;
  {
    auto cell = ui.child(ui.layout());
    Style& style = cell->style_mut();
    style.spacing.button_padding = {pad, 0};
    style.spacing.interact_size.y = tm::control_height(t);
    style.text_styles[gui::TextStyle::Button] = font;
    auto live = cell->child(cell->layout());
    if (!enabled) live->disable();
    const actions::ButtonKind kind = !primary ? actions::ButtonKind::Secondary
                                     : danger ? actions::ButtonKind::DangerFill
                                              : actions::ButtonKind::Primary;
    r = actions::button(*live, label, kind);
  }
  publish_control(control_name(action), r.rect);
  return r;
}

void sheet_footer_ui(Region& ui, const std::function<void(Region&)>& footer) {
  using namespace footer_band_detail;
  const Tokens t = Tokens::get();
  const Rect inner = footer_band(ui);
  tabs_in_reading_order(ui, [&](Region& area) {
    auto row = area.child_at(inner, gui::Layout::right_to_left().centred());
    row->style_mut().spacing.item_spacing.x = control_gap(t);
    footer(*row);
  });
}

Action footer_with_left(Region& ui, std::string_view ok, std::string_view cancel, bool ok_enabled,
                        const FooterOptions& options, const std::function<void(Region&)>& left) {
  using namespace footer_band_detail;
  const Tokens t = Tokens::get();
  gui::Context& ctx = ui.ctx();
  const bool ok_on = !ok.empty() && ok_enabled;
  const Rect inner = footer_band(ui);
  registry::publish_count("dialog:ok:enabled", ok_on && ui.enabled() ? 1 : 0);
  // Keys belong to the dialog on top: a footer under another modal leaves them alone, or
  // Escape in a question over a dialog would cancel both.
  Action action = ui.enabled() && ctx.layer_live(ctx.current_layer()) ? keyboard(ctx, ok_on) : Action::None;
  const bool third_on = ok_on && !options.third_disabled;

  tabs_in_reading_order(ui, [&](Region& area) {
    float left_edge = inner.max.x;
    {
      auto right = area.child_at(inner, gui::Layout::right_to_left().centred());
      right->style_mut().spacing.item_spacing.x = control_gap(t);
      const auto add = [&](std::string_view label, Action a, bool primary, bool enabled) {
        const Response r = action_button(*right, label, a, primary, options.danger, enabled);
        if (!std::isnan(r.rect.min.x)) left_edge = std::fmin(left_edge, r.rect.min.x);
        if (r.clicked) action = a;  // drawn later, so it wins over an earlier click
      };
      if (!ok.empty()) add(ok, Action::Ok, ok_on, ok_on);
      if (options.third && !options.third_on_left) add(*options.third, Action::Apply, false, third_on);
      if (!cancel.empty()) add(cancel, Action::Cancel, false, true);
    }
    const Rect room{inner.min, {std::fmax(left_edge - left_gap(t), inner.min.x), inner.max.y}};
    auto part = area.child_at(room, gui::Layout::across().centred());
    part->narrow_clip(room);  // nothing on the left paints over the buttons
    if (options.third && options.third_on_left) {
      Response r;
      {
        auto cell = part->child(part->layout());
        if (options.third_disabled) cell->disable();
        r = actions::button(*cell, *options.third, actions::ButtonKind::Ghost);
      }
      publish_control("dialog:apply", r.rect);
      if (r.clicked) action = Action::Apply;
    }
    if (options.note) note_label(*part, *options.note, t);
    left(*part);
  });
  return action;
}

}  // namespace zorl::ui::panel
