/*
 * Lays out and paints an application bar in one pass: brand, menu button and start items run from
 * the left, end items sit against the right, and a tab strip takes what remains between them.
 * Items are measured before they are placed, and when the end items do not fit, a search shrinks
 * first and then items move from the left into a "more" menu. Clicks come back to the caller as a
 * list of actions. The bar's rectangle and the brand's place are kept in the context's memory
 * under fixed keys, where other code can look them up.
 */
#include "zorl/ui/app_bar.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "zorl/gui/feedback.hpp"
#include "zorl/gui/style.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/glyphs.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/bevel.hpp"
#include "zorl/theme/color.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::app_bar {

namespace {
namespace bar_detail {

using gui::Color;
using gui::FontId;
using gui::Vec2;
using theme::CornerRadii;
using theme::Tokens;

constexpr float control_side = 26;
constexpr float half_control = control_side / 2;
constexpr float item_gap = 4;
// Has to stay control_side plus item_gap, 26 + 4 = 30. fit_end counts it for the more button, and
// show_in steps by it past both that button and the menu button.
constexpr float more_width = 30;  // the more button and its gap
// Held back from the end items when there are tabs. The strip gives up 4 points on its left and 8
// on its right, so while the end items fit, at least 152 remain for it.
constexpr float tabs_reserve = 164;
constexpr float tabs_min = 56;
// A text given exactly its measured width can still be cut by the line breaker's rounding;
// the half point it may overshoot stays inside the padding.
constexpr float text_slack = 0.5f;

FontId semibold(float size) { return FontId{size, std::string(look::fonts::semibold_key)}; }
FontId proportional(float size) { return FontId{size, std::string(look::fonts::proportional_family)}; }
FontId monospace(float size) { return FontId{size, std::string(look::fonts::monospace_family)}; }

float text_12_5(const Tokens& t) { return t.size_07; }
float text_11(const Tokens& t) { return t.size_04; }
float text_14(const Tokens& t) { return t.size_09; }

// Measures a single row without an overflow mark. A width that is not finite becomes 0, because
// one bad measure would otherwise spread through the running sums that place the items after it.
float bar_text_width(gui::Context& ctx, std::string_view text, const FontId& font) {
  if (text.empty()) return 0;
  gui::TextFormat format;
  format.font = font;
  format.max_rows = 1;
  format.overflow_character = std::nullopt;
  const float w = gui::layout(ctx, text, format)->size().x;
  return std::isfinite(w) ? std::fmax(w, 0.0f) : 0.0f;
}

// The label with the key in parentheses after one blank: the collapsed search's words.
std::string label_and_key(std::string_view label, std::string_view key) {
  if (key.empty()) return std::string(label);
  std::string out(label);
  out += " (";
  out += key;
  out += ')';
  return out;
}

// The prefix keeps the bar's targets apart from others in the registry, and the suffix below tells
// a pill from its hide button: id "sync" gives "app_bar:sync" and "app_bar:sync:hide".
std::string published(std::string_view id) { return "app_bar:" + std::string(id); }
std::string published_hide(std::string_view id) { return "app_bar:" + std::string(id) + ":hide"; }

// 0..1 following the target over the bar's motion time, eased.
float highlight(gui::Context& ctx, WidgetId id, bool target) {
  const float duration = std::min(gui::panel_motion_duration(ctx, false), 0.12f);
  // Written as a negated test so that a NaN duration also lands here. The animation is still told
  // the target with a zero duration, so its stored value keeps up while motion is off.
  if (!(duration > 0)) {
    (void)gui::animate_value(ctx, id, target ? 1.0f : 0.0f, 0);
    return target ? 1.0f : 0.0f;
  }
  // Halfway through, linear is 0.5 and the result is 0.875 when lighting up but 0.125 when fading
  // out, so both directions start fast and settle slowly.
  const float linear = gui::animate_value(ctx, id, target ? 1.0f : 0.0f, duration);
  // The eased curve runs toward whichever end is the target.
  return target ? gui::ease_out_cubic(linear) : 1.0f - gui::ease_out_cubic(1.0f - linear);
}

Color scaled(Color c, double f) { return theme::scale_channels(c, f); }

// An ink that reads on the fill: on_accent when it reaches 4.5:1, else the best of three.
Color readable_on(const Tokens& t, Color fill) {
  // When no ink reaches 4.5 the highest ratio still wins: with 3.0 for on_accent, 4.0 for form_ink
  // and 3.9 for tab_on_fill_dark, form_ink is returned. The strict comparison below leaves a tie
  // with the earlier candidate.
  if (theme::contrast_ratio(t.on_accent, fill) >= 4.5) return t.on_accent;
  Color best = t.on_accent;
  double best_ratio = theme::contrast_ratio(t.on_accent, fill);
  for (const Color c : {t.form_ink, t.tab_on_fill_dark}) {
    const double r = theme::contrast_ratio(c, fill);
    if (r > best_ratio) best = c, best_ratio = r;
  }
  return best;
}

void focus_ring(Region& ui, const Response& r, const Rect& rect, float radius) {
  if (!r.has_focus) return;
  const Tokens t = Tokens::get();
  // The ring lies 1 point outside the rectangle, so a control with corner radius 5 passes 6 here
  // to keep the two curves parallel.
  ui.painter().rect_stroke(gui::expanded(rect, 1), CornerRadii::same(radius), {1, t.form_primary},
                           gui::StrokeKind::Middle);
}

void publish_control(std::string_view id, const Rect& rect) { registry::publish_target(published(id), rect); }

// One flag sets three fields, so a disabled control is still described to assistive tools but
// offers neither focus nor a click.
void node(gui::Context& ctx, WidgetId id, gui::Role role, std::string label, bool enabled, const Rect& rect) {
  gui::AccessNode& n = ctx.publish_node(id, role);
  n.label = std::move(label);
  n.disabled = !enabled;
  n.focusable = enabled;
  n.clickable = enabled;
  n.bounds = rect;
}

void bar_tooltip(Region& ui, const Response& r, std::string_view text) {
  if (!text.empty()) container::backing_on_hover_text(ui, r, text);
}

void draw_icon(Region& ui, const Rect& rect, std::string_view icon, Color ink) {
  // An empty name paints nothing, yet the callers still leave the icon's space, so labels start at
  // the same offset with or without one.
  if (icon.empty()) return;
  gui::Context& ctx = ui.ctx();
  look::icons::draw(ctx, ui.painter(), rect, look::icons::in_use(ctx).resolve(icon).icon, ink);
}

Rect square_at(float left, float mid, float side) { return {{left, mid - side / 2}, {left + side, mid + side / 2}}; }

// The items, the menu button, the more button and the collapsed search all take their ids from
// here, so ids must be unique within a bar and an item should not be called "menu" or "more". A
// search keeps the same widget id whether it is wide or collapsed.
WidgetId item_id(const Region& ui, std::string_view id) { return ui.id().with_all(std::string_view("zorl_app_bar"), id); }

bool activated(const Response& r) { return r.clicked; }

std::optional<BarAction> show_pill(Region& ui, const BarItem::Pill& p, const Rect& slot) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const float mid = (slot.min.y + slot.max.y) / 2;
  // The pill has a fixed height of 20 whatever the bar's height. Its top is snapped to a physical
  // pixel, so the horizontal edges do not blur on fractional scales.
  const float top = text::snap_to_pixels(mid - 10, ctx.pixels_per_point());
  const Rect pill{{slot.min.x, top}, {slot.max.x, top + 20}};
  const WidgetId id = item_id(ui, p.id);
  const Response r = ui.interact(id, pill, gui::Sense::clicks());

  std::optional<Response> hide;
  Rect hide_rect;
  if (p.closable) {
    // The hide square is 14 wide and centred 15 from the pill's end, which leaves 8 points of
    // padding to its right. It is made after the pill's own interaction, so it takes the pointer
    // where the two overlap.
    const Vec2 c{pill.max.x - 15, mid};
    hide_rect = {{c.x - 7, c.y - 7}, {c.x + 7, c.y + 7}};
    hide = ui.interact(ui.id().with_all(std::string_view("zorl_app_bar_hide"), p.id), hide_rect, gui::Sense::clicks());
  }
  // The pill stays lit while its hide button has the pointer or the focus; otherwise the highlight
  // would fade as the pointer moved onto that button.
  const bool hide_lit = hide && (hide->hovered || hide->has_focus);
  const float h = highlight(ctx, id.with("hover"), r.hovered || r.has_focus || hide_lit);

  Color fill = theme::mix(t.app_bar, t.app_bar_text, 0.12);
  switch (p.tone) {
    case PillTone::Neutral: break;
    case PillTone::Accent: fill = t.form_primary_fill; break;
    case PillTone::Warning: fill = t.warning; break;
    case PillTone::Error: fill = t.form_error; break;
    case PillTone::Success: fill = t.form_success; break;
  }
  // The neutral fill is only 12% away from the bar's own colour, so the bar's text ink is kept.
  // The toned fills can be any colour in the theme and have their ink chosen by contrast.
  const Color ink = p.tone == PillTone::Neutral ? t.app_bar_text : readable_on(t, fill);
  const CornerRadii round = CornerRadii::same(10);
  ui.painter().rect_filled(pill, round, fill);
  if (h > 0) ui.painter().rect_filled(pill, round, scaled(t.app_bar_text, 0.08 * static_cast<double>(h)));

  const Rect icon_rect = square_at(pill.min.x + 8, mid, 14);
  draw_icon(ui, icon_rect, p.icon, ink);
  if (!p.text.empty()) {
    // These offsets are the ones BarItem::width adds up. Changing a padding here without changing
    // it there would cut the text or leave a hole.
    const float right = hide ? hide_rect.min.x - 4 : pill.max.x - 8;
    text::paint_text_aligned_elided(ui, {{icon_rect.max.x + 4, pill.min.y}, {right + text_slack, pill.max.y}}, p.text,
                                    semibold(text_12_5(t)), ink, false, false);
  }
  node(ctx, id, gui::Role::Button, std::string(p.text), true, pill);
  if (r.hovered) ctx.set_cursor(gui::CursorIcon::PointingHand);
  focus_ring(ui, r, pill, 11);
  publish_control(p.id, pill);
  bar_tooltip(ui, r, p.help);

  std::optional<BarAction> out;
  if (hide) {
    if (hide_lit) ui.painter().circle_filled(gui::centre_of(hide_rect), 7, scaled(t.tab_on_fill_dark, 0.35));
    look::glyphs::paint_glyph_scaled(ui.painter(), 2, false, gui::centre_of(hide_rect), {1.2f, ink}, 0.7f);
    const std::string label = ui_text::interpolate(ui_text::tr_by_id("ui.hide_named"), {{"name", std::string(p.text)}});
    node(ctx, hide->id, gui::Role::Button, label, true, hide_rect);
    focus_ring(ui, *hide, hide_rect, 7);
    registry::publish_target(published_hide(p.id), hide_rect);
    bar_tooltip(ui, *hide, label);
    if (activated(*hide)) out = BarAction{BarAction::Hide{std::string(p.id)}};
  }
  // The pill wins over its hide button when both report a click.
  if (activated(r)) out = BarAction{BarAction::Clicked{std::string(p.id)}};
  return out;
}

std::optional<BarAction> show_text(Region& ui, const BarItem::Text& x, const Rect& control) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const WidgetId id = item_id(ui, x.id);
  // When disabled it still senses hover, so the tooltip keeps working while clicks are not asked
  // for. show_action and icon_item do the same.
  const Response r = ui.interact(id, control, x.enabled ? gui::Sense::clicks() : gui::Sense::hover());
  const float h = highlight(ctx, id.with("hover"), x.enabled && r.hovered);
  if (h > 0) ui.painter().rect_filled(control, CornerRadii::same(5), scaled(t.app_bar_hover, h));
  text::paint_text_aligned_elided(ui, {{control.min.x + 12, control.min.y}, {control.max.x - 12, control.max.y}},
                                  x.text, proportional(text_11(t)), t.app_bar_text, false, false);
  node(ctx, id, x.enabled ? gui::Role::Link : gui::Role::Label, std::string(x.text), x.enabled, control);
  focus_ring(ui, r, control, 6);
  publish_control(x.id, control);
  bar_tooltip(ui, r, x.tooltip);
  if (x.enabled && activated(r)) return BarAction{BarAction::Clicked{std::string(x.id)}};
  return std::nullopt;
}

std::optional<BarAction> show_action(Region& ui, const BarItem::Action& a, const Rect& control) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const WidgetId id = item_id(ui, a.id);
  const Response r = ui.interact(id, control, a.enabled ? gui::Sense::clicks() : gui::Sense::hover());
  const float h = highlight(ctx, id.with("hover"), a.enabled && (r.hovered || r.has_focus));
  // The same factor dims fill, icon and label together. The hover layer needs no dimming, because
  // its target is off while the action is disabled.
  const double fade = a.enabled ? 1.0 : 0.4;
  const Color fill = a.primary ? t.form_primary_fill : theme::mix(t.app_bar, t.app_bar_text, 0.12);
  const Color ink = a.primary ? readable_on(t, t.form_primary_fill) : t.app_bar_text;
  const CornerRadii round = CornerRadii::same(5);
  ui.painter().rect_filled(control, round, scaled(fill, fade));
  if (h > 0) ui.painter().rect_filled(control, round, scaled(t.app_bar_text, 0.08 * static_cast<double>(h)));
  const float mid = (control.min.y + control.max.y) / 2;
  const Rect icon_rect = square_at(control.min.x + 8, mid, 14);
  draw_icon(ui, icon_rect, a.icon, scaled(ink, fade));
  text::paint_text_aligned_elided(ui, {{icon_rect.max.x + 4, control.min.y}, {control.max.x - 8 + text_slack, control.max.y}},
                                  a.label, semibold(text_12_5(t)), scaled(ink, fade), false, false);
  if (a.primary) surface::note_primary(ui, a.label);
  node(ctx, id, gui::Role::Button, std::string(a.label), a.enabled, control);
  if (r.hovered && a.enabled) ctx.set_cursor(gui::CursorIcon::PointingHand);
  focus_ring(ui, r, control, 6);
  publish_control(a.id, control);
  bar_tooltip(ui, r, with_key(a.help, a.key));
  if (a.enabled && activated(r)) return BarAction{BarAction::Clicked{std::string(a.id)}};
  return std::nullopt;
}

std::optional<BarAction> show_search(Region& ui, const BarItem::Search& s, const Rect& control) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const WidgetId id = item_id(ui, s.id);
  const Response r = ui.interact(id, control, gui::Sense::clicks());
  const float h = highlight(ctx, id.with("hover"), r.hovered);
  const float radius = static_cast<float>(t.radius_md);
  ui.painter().rect_filled(control, CornerRadii::same(radius), t.app_bar_hover_subtle);
  if (h > 0) ui.painter().rect_filled(control, CornerRadii::same(radius), scaled(t.app_bar_hover, h));
  const Color ink = scaled(t.app_bar_text, 0.7);
  const float mid = (control.min.y + control.max.y) / 2;
  const Rect icon_rect = square_at(control.min.x + 8, mid, 14);
  draw_icon(ui, icon_rect, "search", ink);
  float label_right = control.max.x - 8;
  if (!s.key.empty()) {
    std::string storage;
    // The returned view may point into storage, so storage has to outlive the painting below.
    const std::string_view glyphs = look::icons::key_glyphs(s.key, storage);
    // The key is painted before the label because its measured left edge decides where the label
    // must stop. Without a key the label may run to 8 points from the control's right edge.
    const Rect key_rect = text::paint_anchored(ctx, ui.painter(), {control.max.x - 8, mid},
                                               {text::Align::End, text::Align::Centre}, glyphs,
                                               monospace(text_11(t)), ink);
    label_right = key_rect.min.x - 4;
  }
  text::paint_text_aligned_elided(ui, {{icon_rect.max.x + 4, control.min.y}, {label_right, control.max.y}}, s.label,
                                  proportional(text_12_5(t)), ink, false, false);
  // Announced as a button although the pointer turns into a text cursor: nothing is typed here,
  // and a click just reports a Search action for the caller to act on.
  node(ctx, id, gui::Role::Button, label_and_key(s.label, s.key), true, control);
  if (r.hovered) ctx.set_cursor(gui::CursorIcon::Text);
  focus_ring(ui, r, control, radius + 1);
  publish_control(s.id, control);
  if (activated(r)) return BarAction{BarAction::Search{std::string(s.id)}};
  return std::nullopt;
}

void show_separator(Region& ui, const Rect& slot) {
  const Tokens t = Tokens::get();
  const float x = (slot.min.x + slot.max.x) / 2;
  const float mid = (slot.min.y + slot.max.y) / 2;
  const Color ink = theme::mix(t.app_bar, t.app_bar_separator, 0.4);
  ui.painter().rect_filled({{x - 0.5f, mid - 8}, {x + 0.5f, mid + 8}}, {}, ink);
}

// Gives an empty view for the other kinds, so a caller should check the kind first, as more_action
// does, before comparing ids.
std::string_view search_id_of(const BarItem& item) {
  if (const auto* s = std::get_if<BarItem::Search>(&item.kind)) return s->id;
  return {};
}

}  // namespace bar_detail
}  // namespace

// Gives the width the painters expect for each kind, so the sums here must match their paddings.
// It lays text out again on each call, and its result is the natural width, before fit_end
// collapses anything.
float BarItem::width(gui::Context& ctx) const {
  using namespace bar_detail;
  const Tokens t = Tokens::get();
  return std::visit(
      [&](const auto& k) -> float {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Icon>) {
          return control_side;
        } else if constexpr (std::is_same_v<K, Pill>) {
          // 34 is 8 of padding, the 14 icon, a gap of 4 and 8 of padding; with no text, 8 + 14 + 8
          // leaves 30. A hide button adds 18, since the text then stops 26 from the end (15 + 7 +
          // 4) instead of 8.
          const float w = k.text.empty() ? 30.0f : bar_text_width(ctx, k.text, semibold(text_12_5(t))) + 34;
          return w + (k.closable ? 18.0f : 0.0f);
        } else if constexpr (std::is_same_v<K, Separator>) {
          return 1.0f;
        } else if constexpr (std::is_same_v<K, Text>) {
          return bar_text_width(ctx, k.text, proportional(text_11(t))) + 24;
        } else if constexpr (std::is_same_v<K, Action>) {
          return bar_text_width(ctx, k.label, semibold(text_12_5(t))) + 34;
        } else {
          float w = bar_text_width(ctx, k.label, proportional(text_12_5(t))) + 34;
          if (!k.key.empty()) {
            std::string storage;
            w += bar_text_width(ctx, look::icons::key_glyphs(k.key, storage), monospace(text_11(t))) + 8;
          }
          // A search is never narrower than 160 when measured: a label of 60 and a key of 20 come
          // to 94 + 28 = 122 and are raised to 160. show_in relies on this to recognise a
          // collapsed one.
          return std::max(160.0f, w);
        }
      },
      kind);
}

BarItem BarItem::help() { return {Icon{"help", "help", ui_text::tr_by_id("ui.help"), "", true, false}}; }
BarItem BarItem::settings() {
  return {Icon{"settings", "settings", ui_text::tr_by_id("ui.settings"), "", true, false}};
}

// Translates a bar item's short id into a command id: "settings" gives "app.preferences", while
// "help" has no entry and gives nullopt. The views point at string literals, so a result stays
// valid after the call.
std::optional<std::string_view> bar_command(std::string_view id) {
  static constexpr std::pair<std::string_view, std::string_view> table[] = {
      {"open", "file.open"},       {"save", "file.save"},          {"undo", "edit.undo"},
      {"redo", "edit.redo"},       {"search", "app.command_search"}, {"report", "report.problem"},
      {"support", "help.support_file"}, {"settings", "app.preferences"},
  };
  for (const auto& [item, command] : table) {
    if (item == id) return command;
  }
  return std::nullopt;
}

// Builds tooltip text: "Save" with "Ctrl+S" becomes "Save  (Ctrl+S)" with two blanks, and an empty
// label leaves "(Ctrl+S)". If both are empty the result is empty, and bar_tooltip then shows
// nothing.
std::string with_key(std::string_view label, std::string_view key) {
  if (key.empty()) return std::string(label);
  std::string out;
  if (!label.empty()) {
    out += label;
    out += "  ";
  }
  out += '(';
  out += key;
  out += ')';
  return out;
}

gui::Color mark_ink(const theme::Tokens& t) {
  // The mark is a graphic rather than text, so 3:1 is enough here where readable_on asks for
  // 4.5:1.
  return theme::contrast_ratio(t.accent, t.app_bar) >= 3 ? t.accent : t.app_bar_text;
}

gui::WidgetId bar_key() { return gui::WidgetId::named("zorl_app_bar_rect"); }
gui::WidgetId brand_key() { return gui::WidgetId::named("zorl_app_bar_brand"); }

// The key is a fixed name rather than one built from a region, so a context remembers one bar: a
// second bar drawn in it replaces the first one's rectangle.
void note_bar_rect(gui::Context& ctx, const Rect& rect) { ctx.memory().temp<Rect>(bar_key()) = rect; }

// Empty until a bar has been noted in this context. Read before show_in runs in a frame, it gives
// the rectangle of an earlier one.
std::optional<Rect> last_bar_rect(const gui::Context& ctx) {
  if (const Rect* rect = ctx.memory().find_temp<Rect>(bar_key())) return *rect;
  return std::nullopt;
}

// Take widths 26, separator 1, 26 and search 160, which need 225 with gaps. With 100 available the
// search shrinks to 26 and the need of 91 fits. With 80, the first item goes and the separator is
// hidden, but 26 + 4 + 26 + 30 is 86; passing the separator leaves 86, and passing the next item
// leaves 26 + 30 = 56, so first is 3 and total is 56.
EndFit fit_end(std::span<const BarItem> end, std::span<const float> widths, float available) {
  using namespace bar_detail;
  EndFit fit;
  fit.widths.assign(widths.begin(), widths.end());
  // Makes the list as long as the items, with 0 for a missing width, so the indexing below stays
  // in range.
  fit.widths.resize(end.size(), 0.0f);
  const std::size_t n = end.size();
  const auto needed = [&](std::size_t first, const std::vector<std::size_t>& hidden) {
    float sum = 0;
    std::size_t count = 0;
    for (std::size_t i = first; i < n; ++i) {
      if (std::find(hidden.begin(), hidden.end(), i) != hidden.end()) continue;
      sum += fit.widths[i];
      ++count;
    }
    // Gaps are counted between visible items only. The one after the more button is already part
    // of more_width, which is added as soon as anything has overflowed.
    if (count > 0) sum += item_gap * static_cast<float>(count - 1);
    if (first > 0) sum += more_width;
    return sum;
  };
  // Only the first search is collapsed, and this happens before any item is moved out, so the bar
  // prefers a search without its label to a shorter row of items.
  if (available < needed(0, {})) {
    for (std::size_t i = 0; i < n; ++i) {
      if (std::holds_alternative<BarItem::Search>(end[i].kind)) {
        fit.widths[i] = control_side;
        fit.collapsed = true;
        break;
      }
    }
  }
  while (available < needed(fit.first, fit.hidden) && fit.first < n) {
    // A separator hidden in the last round is about to fall before first, where it no longer needs
    // an entry. One that now leads the row is hidden instead, so no line stands directly after the
    // more button.
    std::erase_if(fit.hidden, [&](std::size_t i) { return i <= fit.first; });
    ++fit.first;
    if (fit.first < n && std::holds_alternative<BarItem::Separator>(end[fit.first].kind)) {
      fit.hidden.push_back(fit.first);
    }
  }
  // This can exceed available: once all the items have moved out, the more button alone still
  // takes 30. With no end items at all it is 0 and no button is shown.
  fit.total = needed(fit.first, fit.hidden);
  return fit;
}

// Measures the items and passes the result on; the other overload works on plain numbers and needs
// no context.
EndFit fit_end(gui::Context& ctx, std::span<const BarItem> end, float available) {
  std::vector<float> widths;
  widths.reserve(end.size());
  for (const BarItem& item : end) widths.push_back(item.width(ctx));
  return fit_end(end, widths, available);
}

// Rows keep the bar's order and carry the items' own ids, which is what lets more_action trace a
// chosen row back to its item. The enabled state is carried over for the kinds that have one.
std::vector<menu::Item> more_items(std::span<const BarItem> overflowed) {
  std::vector<menu::Item> rows;
  for (const BarItem& item : overflowed) {
    std::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, BarItem::Icon>) {
            menu::Item row = menu::Item::action(std::string(k.id), std::string(k.label), std::string(k.icon));
            row.key = std::string(k.key);
            row.enabled = k.enabled;
            rows.push_back(std::move(row));
          } else if constexpr (std::is_same_v<K, BarItem::Pill>) {
            rows.push_back(menu::Item::action(std::string(k.id), std::string(k.text), std::string(k.icon)));
          } else if constexpr (std::is_same_v<K, BarItem::Separator>) {
            // Drops a separator that would lead the menu or follow another one; the check after
            // the loop removes a trailing one. Icon, separator, separator, pill gives two rows
            // with one line between them.
            if (!rows.empty() && !rows.back().is_separator()) rows.push_back(menu::Item::sep());
          } else if constexpr (std::is_same_v<K, BarItem::Text>) {
            menu::Item row = menu::Item::action(std::string(k.id), std::string(k.text), "");
            row.enabled = k.enabled;
            rows.push_back(std::move(row));
          } else if constexpr (std::is_same_v<K, BarItem::Action>) {
            menu::Item row = menu::Item::action(std::string(k.id), std::string(k.label), std::string(k.icon));
            row.key = std::string(k.key);
            row.enabled = k.enabled;
            rows.push_back(std::move(row));
          } else {
            menu::Item row = menu::Item::action(std::string(k.id), std::string(k.label), "search");
            row.key = std::string(k.key);
            rows.push_back(std::move(row));
          }
        },
        item.kind);
  }
  if (!rows.empty() && rows.back().is_separator()) rows.pop_back();
  return rows;
}

// Makes a pick from the menu look like a click in the bar: a search's id yields a Search action,
// any other id a Clicked one, so the caller needs no separate case for overflowed items.
BarAction more_action(std::span<const BarItem> end, std::string_view picked) {
  for (const BarItem& item : end) {
    if (std::holds_alternative<BarItem::Search>(item.kind) && bar_detail::search_id_of(item) == picked) {
      return BarAction{BarAction::Search{std::string(picked)}};
    }
  }
  return BarAction{BarAction::Clicked{std::string(picked)}};
}

// Shared by icon items, the menu button, the more button and the collapsed search. It returns the
// raw response instead of an action because each of them does something different with a click.
Response icon_item(Region& ui, const Rect& rect, std::string_view id, std::string_view icon, std::string_view label,
                   bool enabled, bool badge, std::string_view key) {
  using namespace bar_detail;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const WidgetId wid = item_id(ui, id);
  const Response r = ui.interact(wid, rect, enabled ? gui::Sense::clicks() : gui::Sense::hover());
  const float h = highlight(ctx, wid.with("hover"), enabled && (r.hovered || r.has_focus));
  if (h > 0) ui.painter().rect_filled(rect, CornerRadii::same(5), scaled(t.app_bar_hover_button, h));
  const Vec2 c = gui::centre_of(rect);
  draw_icon(ui, {{c.x - 9, c.y - 9}, {c.x + 9, c.y + 9}}, icon, enabled ? t.app_bar_text : scaled(t.app_bar_text, 0.35));
  if (badge) {
    // The badge sits inside the top right corner by the same distance on both axes, and its
    // outline in the bar's colour separates the dot from the icon beneath it.
    const float in = 1 + theme::measure::space_3(t);
    const Vec2 at{rect.max.x - in, rect.min.y + in};
    ui.painter().circle_filled(at, 4, t.warning);
    ui.painter().circle_stroke(at, 4, {1, t.app_bar});
  }
  node(ctx, wid, gui::Role::Button, std::string(label), enabled, rect);
  focus_ring(ui, r, rect, 6);
  publish_control(id, rect);
  if (r.hovered && enabled) ctx.set_cursor(gui::CursorIcon::PointingHand);
  bar_tooltip(ui, r, with_key(label, key));
  return r;
}

std::optional<BarAction> show_item(Region& ui, const BarItem& item, const Rect& slot) {
  using namespace bar_detail;
  const float mid = (slot.min.y + slot.max.y) / 2;
  // The slot is as tall as the bar, so text, action and search get a band 26 high around its
  // middle. Pills and separators take the whole slot and work out their own height from its
  // centre.
  const Rect control{{slot.min.x, mid - half_control}, {slot.max.x, mid + half_control}};
  return std::visit(
      [&](const auto& k) -> std::optional<BarAction> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, BarItem::Icon>) {
          const Rect square{{slot.min.x, mid - half_control}, {slot.min.x + control_side, mid + half_control}};
          const Response r = icon_item(ui, square, k.id, k.icon, k.label, k.enabled, k.badge, k.key);
          if (k.enabled && activated(r)) return BarAction{BarAction::Clicked{std::string(k.id)}};
          return std::nullopt;
        } else if constexpr (std::is_same_v<K, BarItem::Pill>) {
          return show_pill(ui, k, slot);
        } else if constexpr (std::is_same_v<K, BarItem::Separator>) {
          show_separator(ui, slot);
          return std::nullopt;
        } else if constexpr (std::is_same_v<K, BarItem::Text>) {
          return show_text(ui, k, control);
        } else if constexpr (std::is_same_v<K, BarItem::Action>) {
          return show_action(ui, k, control);
        } else {
          return show_search(ui, k, control);
        }
      },
      item.kind);
}

BarResponse show_in(Region& ui, const Rect& rect, const BarSpec& spec) {
  using namespace bar_detail;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  // The actions form a list because more than one control can report in a single pass. They are
  // added in drawing order, from the drag area through the menu, items and tabs to the resize
  // edges.
  BarResponse out;
  out.rect = rect;
  out.tabs_rect = gui::nothing_rect();
  const auto add = [&](BarAction::Variant v) { out.actions.push_back(BarAction{std::move(v)}); };

  note_bar_rect(ctx, rect);
  ui.painter().narrowed(rect).rect_filled(rect, {}, t.app_bar);
  registry::publish_rect("app_bar", rect);
  // Under everything else: the bar's controls, made later, take the pointer where they lie.
  if (auto a = window_chrome::drag_area(ui, rect, spec.title_bar)) add(BarAction::Window{*a});

  auto bar = ui.child_at(rect, gui::Layout::across(), "zorl_app_bar");
  Region& b = *bar;
  {
    gui::AccessNode& n = ctx.publish_node(b.id(), gui::Role::TitleBar);
    n.label = std::string(spec.brand_name);
    n.bounds = rect;
  }
  const float mid = (rect.min.y + rect.max.y) / 2;
  // The space the window's own controls need at either end; the brand starts after kept.left and
  // the end items stop before kept.right.
  const window_chrome::KeptFree kept = window_chrome::kept_free(spec.title_bar);
  if (spec.title_bar == TitleBar::Custom) {
    if (auto a = window_chrome::caption_buttons(b, rect, spec.title_bar)) add(BarAction::Window{*a});
  }
  // Reserved before the brand is painted, so shapes put into this slot later lie beneath the mark
  // and the name. It is stored with the brand's rectangle further down.
  const gui::ShapeSlot slot = b.painter().reserve();

  // The brand: the mark and the product's name; it takes no input.
  const float x0 = rect.min.x + kept.left + 8;
  float x = x0;
  bool brand = false;
  if (!spec.brand_icon.empty()) {
    draw_icon(b, {{x0, mid - 9}, {x0 + 18, mid + 9}}, spec.brand_icon, mark_ink(t));
    x = x0 + 26;
    brand = true;
  }
  if (!spec.brand_name.empty()) {
    const Rect name = text::paint_anchored(ctx, b.painter(), {x, mid}, {text::Align::Start, text::Align::Centre},
                                           spec.brand_name, semibold(text_14(t)), t.app_bar_text);
    x = name.max.x + 8;
    brand = true;
  }
  if (brand) {
    // x already stands 8 past the brand's last part, so x - 4 leaves the same 4 points on the
    // right as x0 - 4 does on the left.
    const Rect brand_rect{{x0 - 4, mid - half_control}, {x - 4, mid + half_control}};
    registry::publish_target("app_bar:brand", brand_rect);
    // The pass number is stored along with the slot so that a reader can tell whether it belongs
    // to the current pass.
    ctx.memory().temp<BrandSlot>(brand_key()) = BrandSlot{brand_rect, ctx.pass(), ctx.current_layer(), slot};
  } else {
    // Without this, a bar that has lost its brand would leave the earlier slot to be found.
    ctx.memory().remove_temp(brand_key());
  }

  if (!spec.menu.empty()) {
    const Response r = icon_item(b, square_at(x, mid, control_side), "menu", "menu", ui_text::tr_by_id("ui.menu"), true,
                                 false, "");
    const menu::MenuOutput picked = menu::Menu::button_items_output(ctx, r, spec.menu);
    if (picked.chosen) add(BarAction::Menu{picked.chosen->id});
    x += more_width;
  }

  // Start items are placed at their full width however narrow the bar is; the end items and the
  // tabs are what give way.
  for (const BarItem& item : spec.start) {
    const float w = item.width(ctx);
    if (auto a = show_item(b, item, {{x, rect.min.y}, {x + w, rect.max.y}})) out.actions.push_back(std::move(*a));
    x += w + item_gap;
  }

  const float limit = rect.max.x - kept.right - 8;
  // With limit 900 and x 300 the end items may use 600, or 436 when there are tabs. On a very
  // narrow bar this turns negative, and fit_end then moves all the end items into the menu.
  const float available = spec.tabs ? limit - x - tabs_reserve : limit - x;
  const EndFit fit = fit_end(ctx, spec.end, available);
  // total was summed with the same widths and gaps as the loop below uses, so the last visible
  // item ends exactly at limit.
  const float left = limit - fit.total;
  float at = left;
  if (fit.first > 0) {
    const Response r = icon_item(b, square_at(left, mid, control_side), "more", "dots",
                                 ui_text::tr_by_id("ui.more_items"), true, false, "");
    const std::vector<menu::Item> rows = more_items(spec.end.first(fit.first));
    const menu::MenuOutput picked = menu::Menu::button_items_output(ctx, r, rows);
    if (picked.chosen) out.actions.push_back(more_action(spec.end, picked.chosen->id));
    at += more_width;
  }
  for (std::size_t i = fit.first; i < spec.end.size(); ++i) {
    if (std::find(fit.hidden.begin(), fit.hidden.end(), i) != fit.hidden.end()) continue;
    const BarItem& item = spec.end[i];
    const float w = fit.widths[i];
    const Rect item_slot{{at, rect.min.y}, {at + w, rect.max.y}};
    const auto* search = std::get_if<BarItem::Search>(&item.kind);
    // The exact comparison is sound because fit_end assigned this very constant, while a search
    // that was not collapsed measures at least 160.
    if (search != nullptr && fit.collapsed && w == control_side) {
      const std::string label = label_and_key(search->label, search->key);
      // The key is already part of the label, so an empty key is passed; otherwise the tooltip
      // would name it twice.
      const Response r = icon_item(b, square_at(at, mid, control_side), search->id, "search", label, true, false, "");
      if (activated(r)) add(BarAction::Search{std::string(search->id)});
    } else if (auto a = show_item(b, item, item_slot)) {
      out.actions.push_back(std::move(*a));
    }
    at += w + item_gap;
  }

  if (spec.tabs) {
    const Rect strip{{x + 4, rect.min.y}, {left - 8, rect.max.y}};
    // Below this width no strip is drawn and tabs_rect keeps the nothing_rect set at the start,
    // which tells the caller that the tabs were left out.
    if (strip.max.x - strip.min.x >= tabs_min) {
      out.tabs_rect = strip;
      if (auto a = tabs::tab_strip(b, strip, *spec.tabs)) add(BarAction::Tab{std::move(*a)});
    }
  }
  // Ends the bar's region before the window's edges are handled. b refers to the same object and
  // must not be used after this.
  bar.reset();

  if (auto a = window_chrome::resize_edges(ctx, spec.title_bar)) add(BarAction::Window{*a});
  return out;
}

}  // namespace zorl::ui::app_bar
