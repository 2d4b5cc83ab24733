#include "zorl/ui/row_controls.hpp"

#include <cmath>
#include <utility>

#include "zorl/core/utf8.hpp"
#include "zorl/gui/bevels.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/feedback.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"

namespace zorl::ui::fields {

namespace m = theme::measure;
using gui::Rect;
using gui::Vec2;
using theme::Tokens;

namespace {

constexpr float text_inset = 6;

float available_width(const Region& region) {
  const float w = region.available().width();
  return std::isfinite(w) ? std::fmax(w, 0.0f) : 0.0f;
}

// How a control looks in its state, from the region's style: the form look writes the
// outline, fill, ink and rounding of every state there.
const gui::WidgetVisuals& state_look(const Region& region, const Response& r, bool open) {
  const gui::WidgetsVisuals& w = region.style().visuals.widgets;
  if (open) return w.open;
  if (r.held || r.has_focus) return w.active;
  if (r.hovered) return w.hovered;
  return w.inactive;
}

void paint_face(Region& region, const Response& r, const gui::WidgetVisuals& look, gui::Color fill) {
  region.painter().rect_filled(r.rect, look.corner_radius, fill);
  region.painter().rect_stroke(r.rect, look.corner_radius, look.bg_stroke, gui::StrokeKind::Inside);
}

// One row of text cut with "…", its line box centred in `rect` from `inset` on.
void paint_line(Region& region, const Rect& rect, std::string_view text, gui::Color colour, float inset) {
  const Tokens tokens = Tokens::get();
  gui::TextFormat format{{m::body_size(tokens), ""}};
  format.wrap_width = std::fmax(rect.width() - 2 * inset, 0.0f);
  format.max_rows = 1;
  format.break_anywhere = true;
  const auto galley = gui::layout(region.ctx(), text, format);
  const float h = std::isfinite(galley->size().y) ? galley->size().y : 0.0f;
  // Cut to the width already: the region's own clip is enough, and a clip per text would
  // cost a draw call each.
  region.painter().text({rect.min.x + inset, std::round(rect.min.y + (rect.height() - h) * 0.5f)}, galley, colour);
}

void pop_last_character(std::string& text) {
  std::size_t last = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    last = pos;
    (void)core::utf8::next(text, pos);
  }
  text.erase(last);
}

// Typed text without line breaks or other control characters: the field holds one line.
std::string one_line(std::string_view typed) {
  std::string out;
  const std::string checked = core::utf8::valid(typed) ? std::string(typed) : core::utf8::lossy(typed);
  for (std::size_t pos = 0; pos < checked.size();) {
    const std::size_t at = pos;
    const char32_t c = core::utf8::next(checked, pos);
    if (c == U'\n' || c == U'\r') break;
    if (c < 0x20 || c == 0x7f) continue;
    out.append(checked, at, pos - at);
  }
  return out;
}

}  // namespace

Edited text_field(Region& region, std::string& text, std::string_view hint) {
  gui::Context& ctx = region.ctx();
  const Tokens tokens = Tokens::get();
  const gui::WidgetId id = region.id().with("zorl_text_field");
  // Drag sense: a click focuses it without Space and Enter becoming its clicks.
  Response r = region.allocate_with_id(id, {available_width(region), m::row_height(tokens)}, gui::Sense::drags());
  Edited out;
  if (r.has_focus) {
    const auto taken = ctx.take([](const gui::InputEvent& e) {
      if (std::holds_alternative<gui::event::Text>(e) || std::holds_alternative<gui::event::Paste>(e)) return true;
      const auto* k = std::get_if<gui::event::Key>(&e);
      return k != nullptr && k->pressed &&
             (k->key == gui::Key::Backspace || k->key == gui::Key::Enter || k->key == gui::Key::KeypadEnter);
    });
    for (const gui::InputEvent& e : taken) {
      if (const auto* t = std::get_if<gui::event::Text>(&e)) {
        const std::string add = one_line(t->text);
        out.changed = out.changed || !add.empty();
        text += add;
      } else if (const auto* p = std::get_if<gui::event::Paste>(&e)) {
        const std::string add = one_line(p->text);
        out.changed = out.changed || !add.empty();
        text += add;
      } else if (std::get<gui::event::Key>(e).key == gui::Key::Backspace) {
        if (!text.empty()) {
          pop_last_character(text);
          out.changed = true;
        }
      } else {
        ctx.surrender_focus(id);
        out.committed = true;
        break;
      }
    }
    if (out.changed) r.mark_changed();
  }
  const gui::Visuals& v = region.style().visuals;
  // The typed text's ground is the field colour, on which the form look's hint ink reads.
  paint_face(region, r, state_look(region, r, false), tokens.field);
  gui::input_bevel(region, tokens, r);
  const bool hinting = text.empty();
  paint_line(region, r.rect, hinting ? hint : std::string_view(text),
             hinting ? v.weak_text_color.value_or(tokens.form_dim) : tokens.field_ink(), text_inset);
  if (r.has_focus && !out.committed) {
    gui::TextFormat format{{m::body_size(tokens), ""}};
    const auto typed = gui::layout(ctx, text, format);
    const float w = text.empty() || !std::isfinite(typed->size().x) ? 0.0f : typed->size().x;
    const float x = std::fmin(r.rect.min.x + text_inset + w + 1, r.rect.max.x - text_inset);
    region.painter().line({{x, r.rect.min.y + 6}, {x, r.rect.max.y - 6}}, v.text_cursor);
    gui::paint_focus_ring(region, r);
  }
  gui::AccessNode& node = ctx.publish_node(id, gui::Role::TextInput);
  node.label = std::string(layout::label(region));
  node.value = text;
  node.bounds = r.rect;
  node.focusable = true;
  node.disabled = !region.enabled();
  layout::publish_geometry(region, r);
  return out;
}

Response dropdown(Region& region, std::string_view id_text, std::size_t& chosen, std::span<const std::string> options) {
  gui::Context& ctx = region.ctx();
  const Tokens tokens = Tokens::get();
  const gui::WidgetId id = region.id().with(id_text);
  const gui::WidgetId popup = id.with("zorl_dropdown_popup");
  Response r = region.allocate_with_id(id, {available_width(region), m::row_height(tokens)}, gui::Sense::clicks());
  if (r.clicked) {
    if (gui::is_popup_open(ctx, popup)) {
      gui::close_popup(ctx, popup);
    } else {
      gui::open_popup(ctx, popup);
    }
  }
  const bool open = gui::is_popup_open(ctx, popup);
  const gui::WidgetVisuals& look = state_look(region, r, open);
  paint_face(region, r, look, look.weak_bg_fill);
  const std::string_view face = chosen < options.size() ? std::string_view(options[chosen]) : std::string_view();
  const float chevron = 16;
  paint_line(region, {r.rect.min, {r.rect.max.x - chevron, r.rect.max.y}}, face, look.fg_stroke.color, text_inset + 2);
  const Vec2 c{r.rect.max.x - chevron * 0.5f - 4, (r.rect.min.y + r.rect.max.y) * 0.5f};
  region.painter().line({{c.x - 4, c.y - 2}, {c.x, c.y + 2}, {c.x + 4, c.y - 2}}, {1.5f, look.fg_stroke.color});
  gui::paint_focus_ring(region, r);
  layout::publish(region, r, gui::Role::ComboBox);
  if (gui::AccessNode* node = ctx.access_node(id)) {
    node->value = std::string(face);
    node->expanded = open;
    node->focusable = true;
    node->clickable = true;
  }
  const float width = r.rect.width();
  const float height = m::row_height(tokens);
  gui::popup_below(ctx, popup, r, [&](Region& list) {
    const gui::Visuals& v = list.style().visuals;
    const Rect frame{list.cursor(),
                     {list.cursor().x + width, list.cursor().y + height * static_cast<float>(options.size())}};
    list.painter().rect_filled(frame, v.menu_corner_radius, tokens.control_fill);
    list.painter().rect_stroke(frame, v.menu_corner_radius, {1.0f, tokens.control_border}, gui::StrokeKind::Inside);
    auto column = list.child(gui::Layout::down());
    column->style_mut().spacing.item_spacing = {0, 0};
    for (std::size_t i = 0; i < options.size(); ++i) {
      const Response o = column->allocate_with_id(popup.with(i), {width, height}, gui::Sense::clicks());
      const bool picked = i == chosen;
      if (o.hovered || picked) column->painter().rect_filled(o.rect, {}, picked ? tokens.selected_bg : tokens.hover);
      paint_line(*column, o.rect, options[i], picked ? tokens.selected_ink : tokens.form_ink, text_inset + 2);
      gui::AccessNode& n = ctx.publish_node(o.id, gui::Role::ListBoxOption);
      n.label = options[i];
      n.selected = picked;
      n.bounds = o.rect;
      n.clickable = true;
      if (o.clicked) {
        if (chosen != i) r.mark_changed();
        chosen = i;
        gui::close_popup(ctx, popup);
      }
    }
  });
  return r;
}

}  // namespace zorl::ui::fields

namespace zorl::ui::container {

Response backing_on_hover_text(Region& region, const Response& response, std::string_view text) {
  gui::tooltip(region, response, text);
  return response;
}

}  // namespace zorl::ui::container
