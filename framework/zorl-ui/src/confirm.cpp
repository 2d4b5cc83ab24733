/*
 * Draws a modal question and returns the person's answer for the frame. Confirm::make fills in the
 * default texts, and show() opens a centred panel window whose callback, content(), lays out the
 * icon disc, the title with its close button, the caller's body, the optional detail box and the
 * footer. A plain Enter is taken before any of these exist and is turned into an answer by
 * with_enter after the footer has reported its own. `armed` is handed to the footer and also
 * decides whether Enter counts.
 */
#include "zorl/ui/confirm.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/panel.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::confirm {

namespace {
namespace confirm_detail {

using gui::Rect;
using gui::Vec2;
using theme::Tokens;

// The measures of the question by their place in the token ramps.
float card_width(const Tokens& t) { return theme::measure::panel_width(t); }
float icon_button(const Tokens& t) { return t.metric_07; }

// Rounds to steps of 1/32, which a float holds exactly, so gaps add up without drift: 7.3 becomes
// 234/32, or 7.3125.
float on_32nds(float v) { return std::round(v * 32.0f) / 32.0f; }

// Clamped first, as a float outside the int8 range has no defined conversion. The cast drops the
// fraction, so 12.8 gives 12.
std::int8_t margin_of(float v) { return static_cast<std::int8_t>(std::clamp(v, -128.0f, 127.0f)); }

// Moves the cursor of a top-down region by `amount` and no item gap.
void advance(Region& ui, float amount) {
  // The item gap is set to 0 while the space is placed, because it would be added to `amount`, and
  // then put back for the caller's own items.
  const float gap = ui.style().spacing.item_spacing.y;
  if (gap != 0) ui.style_mut().spacing.item_spacing.y = 0;
  ui.place({0, amount});
  if (gap != 0) ui.style_mut().spacing.item_spacing.y = gap;
}

// Presses only, and only without a modifier; this is the test that ctx.take uses to pick events.
bool is_plain_enter(const gui::InputEvent& e) {
  const auto* k = std::get_if<gui::event::Key>(&e);
  return k != nullptr && k->pressed && k->key == gui::Key::Enter && !k->modifiers.any();
}

// One line in the framed detail box, cut with "…" at the width it has; the whole text
// shows as the box's tooltip, since the cut may hide most of it.
void detail_box(Region& ui, const Tokens& t, std::string_view detail) {
  const float margin = std::round(t.space_05);
  const theme::BorderLine outline = t.borders.container.value_or(theme::BorderLine{1.0f, t.control_border});
  // A width that is negative or not finite counts as no outline, so it cannot spoil the inset and
  // the sizes built on it.
  const float stroke = std::isfinite(outline.width) ? std::fmax(outline.width, 0.0f) : 0.0f;
  // The outline is drawn inside the box, so the text has to clear both the margin and the stroke.
  const float inset = margin + stroke;
  const Rect avail = ui.available();
  const float room = std::fmax(avail.width() - 2 * inset, 0.0f);
  gui::TextFormat format{{t.size_04, "monospace"}};
  format.wrap_width = room;
  format.max_rows = 1;
  format.break_anywhere = true;
  const auto galley = gui::layout(ui.ctx(), detail, format);
  // The box shrinks to fit a short detail and never takes more than the room available.
  const Vec2 text_size{std::fmin(galley->size().x, room), galley->size().y};
  const Rect box = ui.place({text_size.x + 2 * inset, text_size.y + 2 * inset});
  const gui::CornerRadii radius = gui::CornerRadii::same(t.control_radius);
  ui.painter().rect_filled(box, radius, t.control_fill);
  if (stroke > 0) ui.painter().rect_stroke(box, radius, {stroke, outline.color}, gui::StrokeKind::Inside);
  const Vec2 at{box.min.x + inset, box.min.y + inset};
  ui.painter().narrowed({at, {at.x + text_size.x, at.y + text_size.y}}).text(at, galley, t.form_dim);
  const Response r = ui.interact(ui.id().with("zorl_confirm_detail"), box, gui::Sense::hover());
  gui::AccessNode& node = ui.ctx().publish_node(r.id, gui::Role::Label);
  node.label = std::string(detail);
  node.bounds = box;
  node.disabled = !ui.enabled();
  container::backing_on_hover_text(ui, r, detail);
}

// The close button is kept apart from the footer's action, because the answer reports the two
// separately.
struct Content {
  bool close_clicked = false;
  Action action = Action::None;
};

Content content(const Confirm& q, Region& ui, const Tokens& t, bool armed,
                const std::function<void(Region&)>& body) {
  gui::Context& ctx = ui.ctx();
  // Taken before anything of the question exists, so neither the footer's Enter rule
  // nor a focused button sees it: Enter answers what the question says.
  const bool enter_taken = ui.enabled() && !ctx.take(is_plain_enter).empty();

  Content out;
  const float side = t.space_01 + t.space_09;
  // Whole-number margins; the bottom one is smaller because the footer follows directly.
  const std::int8_t left = margin_of(side), top = margin_of(side), bottom = margin_of(t.space_09);
  const Rect avail = ui.available();
  const Rect inner{{avail.min.x + left, avail.min.y + top}, {std::fmax(avail.max.x - left, avail.min.x + left), avail.max.y}};
  Rect used;
  {
    // In a right-to-left layout the row is filled from the right, so the disc stands on that side.
    const bool rtl = ui.layout().flow == gui::Flow::RightToLeft;
    auto row = ui.child_at(inner, rtl ? gui::Layout::right_to_left() : gui::Layout::across(), "zorl_confirm_body");
    row->style_mut().spacing.item_spacing = {t.space_08, t.space_04};

    // The icon is inset by space_05 on each side. With size_16 at 28 and space_05 at 8, the disc
    // is 36 across and the icon 20.
    const float disc_side = t.size_16 + t.space_05;
    const Response disc = row->allocate({disc_side, disc_side}, gui::Sense::hover());
    const ToneColours colours = tone_colours(t, q.tone);
    row->painter().circle_filled(gui::centre_of(disc.rect), disc_side / 2, colours.disc);
    const Rect icon_rect{{disc.rect.min.x + t.space_05, disc.rect.min.y + t.space_05},
                         {disc.rect.max.x - t.space_05, disc.rect.max.y - t.space_05}};
    look::icons::draw(ctx, row->painter(), icon_rect, look::icons::in_use(ctx).resolve(q.icon).icon, colours.icon);
    registry::publish_rect("confirm:disc", disc.rect);

    auto column = row->child(gui::Layout::down(), "zorl_confirm_text");
    const float width = std::fmax(column->available().width(), 0.0f);
    const float button = icon_button(t);
    const Response title_row = column->allocate({width, button}, gui::Sense::hover());
    const Rect r = title_row.rect;
    // Keeps the button from sliding left of the row when the column is narrower than the button.
    const float close_x = std::fmax(r.max.x - button, r.min.x);
    const Rect close{{close_x, r.min.y}, {close_x + button, r.min.y + button}};
    const Rect title_rect{r.min, {close.min.x, r.max.y}};
    text::paint_text_aligned_elided(*column, title_rect, q.title, {t.size_10, "ui-semibold"}, t.form_ink, false, true);
    {
      // The accessible bounds cover only the part of the title that the clip leaves visible.
      const Rect seen = gui::intersect(title_rect, column->clip_rect());
      const Response title = column->interact(column->id().with("zorl_confirm_title"), seen, gui::Sense::hover());
      gui::AccessNode& node = ctx.publish_node(title.id, gui::Role::Label);
      node.label = std::string(q.title);
      node.bounds = seen;
      node.disabled = !column->enabled();
    }
    const Response closed = actions::icon_button_presentation(*column, close, "close", ui_text::tr_by_id("ui.close"),
                                                              std::nullopt, actions::IconPresentation::Plain);
    out.close_clicked = closed.clicked;
    registry::publish_handle("dialog:close", gui::centre_of(close));
    registry::publish_rect("dialog:close", close);
    registry::publish_rect("dialog:header", r);

    advance(*column, on_32nds(t.space_03));
    body(*column);
    if (q.detail) {
      advance(*column, on_32nds(t.space_04));
      detail_box(*column, t, *q.detail);
    }
    // Ends the column before the row is measured, so that the row's used rectangle takes in the
    // title, body and detail.
    column.reset();
    used = row->used_rect();
  }
  const float height = gui::is_positive(used) ? used.max.y - inner.min.y : 0.0f;
  // The body was laid out in a child region at a fixed rectangle; placing its full height with
  // both margins moves the cursor on, so the footer lands below it.
  ui.place({std::fmax(avail.width(), 0.0f), static_cast<float>(top) + height + static_cast<float>(bottom)});

  panel::FooterOptions options;
  options.third = q.third;
  options.danger = q.tone == ConfirmTone::Danger;
  options.third_on_left = true;
  const Action footer = panel::footer_with_left(ui, q.ok, q.cancel, armed, options, [](Region&) {});
  // A disabled region never takes Enter, so enter_taken is false there and the footer's own action
  // stands.
  out.action = with_enter(footer, enter_taken, armed, q.enter);
  return out;
}

}  // namespace confirm_detail
}  // namespace

gui::Color faded(gui::Color c, float fraction) {
  // Scales every channel, alpha included, and rounds to the nearest step: 255 at 0.15 gives 38.75
  // and is stored as 38. NaN becomes 0 before the clamp, which would let it through to the cast.
  const auto f = [fraction](std::uint8_t v) {
    const float scaled = static_cast<float>(v) * fraction + 0.5f;
    return static_cast<std::uint8_t>(std::clamp(std::isnan(scaled) ? 0.0f : scaled, 0.0f, 255.0f));
  };
  return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

ToneColours tone_colours(const theme::Tokens& t, ConfirmTone tone) {
  switch (tone) {
    case ConfirmTone::Warning: return {faded(t.warning, 0.15f), t.warning};
    case ConfirmTone::Danger: return {t.form_error_fill, t.form_error};
    case ConfirmTone::Primary: break;
  }
  // Primary leaves the switch and ends here, as would any value the switch does not name.
  return {t.accent_soft, t.form_primary};
}

Action with_enter(Action footer, bool enter_taken, bool armed, std::optional<Action> enter) {
  // Cancel from the footer wins over Enter in the same frame. Otherwise an armed Enter gives
  // q.enter, or Ok when that is unset, even if the footer reported another action. Unarmed, the
  // Enter has been taken from the queue but gives no answer.
  if (footer != Action::Cancel && enter_taken && armed) return enter.value_or(Action::Ok);
  return footer;
}

Confirm Confirm::make(WidgetId id, std::string_view icon, std::string_view title) {
  Confirm q;
  q.id = id;
  q.icon = icon;
  q.title = title;
  // Translated defaults; a caller may replace them before calling show().
  q.ok = ui_text::tr_by_id("ui.ok");
  q.cancel = ui_text::tr_by_id("ui.cancel");
  return q;
}

Answer Confirm::show(gui::Context& ctx, bool armed, const std::function<void(Region&)>& body) const {
  const theme::Tokens t = theme::Tokens::get();
  panel::Window window = panel::Window::make(id, icon, title);
  window.ok = ok;
  window.cancel = cancel;
  window.width = 1.75f * confirm_detail::card_width(t);
  // Placed by its top-left corner: the width is known before the panel is drawn, so
  // even the first frame shows it centred.
  const gui::Rect screen = ctx.screen_rect();
  // A screen width that is not finite counts as 0, which keeps the placement finite.
  const float d = std::isfinite(screen.width()) ? std::fmax(screen.width(), 0.0f) : 0.0f;
  // The panel may be no wider than the screen. With a width of 700 on a screen of 1000 it starts
  // at 150; on a screen of 500 it is taken as 500 wide and starts at 0.
  const float outer = std::fmin(window.width, d);
  window.placement = panel::Anchored{panel::Align::Start, panel::Align::Start,
                                     {(d - outer) * 0.5f, top.value_or(panel::sheet_top(ctx))}};
  // The window's modal layer: backdrop, Escape of the topmost modal, the panel on the
  // surface `id`, "dialog:window", and the focus noted as it appears and given back.
  const panel::WindowResponse shown = window.show_custom(ctx, [&](Region& ui) {
    const confirm_detail::Content c = confirm_detail::content(*this, ui, t, armed, body);
    panel::WindowResponse r;
    r.close = c.close_clicked;
    r.action = c.action;
    return r;
  });
  const Answer out{shown.close, shown.action};
  // The window gives the focus back on its own answers; the third answer ends the
  // question too.
  if (out.action == Action::Apply) panel::focus::give_back(ctx, id);
  return out;
}

}  // namespace zorl::ui::confirm
