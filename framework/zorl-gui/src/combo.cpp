#include "zorl/gui/combo.hpp"

#include <algorithm>
#include <cmath>

#include "toolkit.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/gui/text.hpp"

namespace zorl::gui {

namespace {

WidgetId popup_of(WidgetId id) { return id.with("zorl_combo_list"); }

bool plain_press(const InputEvent& e, Key key) {
  const auto* k = std::get_if<event::Key>(&e);
  return k != nullptr && k->key == key && k->pressed && !k->modifiers.any();
}

float combo_width(const Region& region, const Combo& combo) {
  float w = combo.width.value_or(region.available().width());
  if (!std::isfinite(w) || w < 0) w = 0;
  return w;
}

}  // namespace

void paint_chevron(const Painter& painter, const Rect& rect, Color color) {
  const Vec2 c = centre_of(rect);
  const float h = std::min(rect.width(), rect.height()) * 0.25f;
  painter.line({{c.x - h, c.y - h * 0.5f}, {c.x, c.y + h * 0.5f}, {c.x + h, c.y - h * 0.5f}}, Stroke{1.5f, color});
}

ComboPick ComboList::option(std::string_view label, bool selected) {
  Context& ctx = region_.ctx();
  const Style& style = region_.style();
  const auto galley = layout(ctx, label, TextFormat{style.font(TextStyle::Body)});
  const Vec2 pad = style.spacing.button_padding;
  const float w = std::max(combo_width(region_, combo_), galley->size().x + 2 * pad.x);
  ComboPick out;
  out.response = region_.allocate({w, std::max(style.spacing.interact_size.y, galley->size().y + 2 * pad.y)}, Sense::clicks());
  const Response& r = out.response;
  if (selected) selected_ = ids_.size();
  ids_.push_back(r.id);
  const Visuals& v = style.visuals;
  // The option the arrow keys have reached is marked as one under the pointer is, and
  // outlined, so the keyboard's place in the list shows.
  const bool focused = ctx.has_focus(r.id);
  if (selected || r.hovered || focused) {
    region_.painter().rect_filled(r.rect, v.widgets.hovered.corner_radius, selected ? v.selection.bg_fill : v.widgets.hovered.weak_bg_fill);
  }
  if (focused) region_.painter().rect_stroke(r.rect, v.widgets.hovered.corner_radius, v.selection.stroke, StrokeKind::Inside);
  const Color ink = selected ? v.selection.stroke.color : (r.hovered || focused ? v.widgets.hovered : v.widgets.inactive).fg_stroke.color;
  region_.painter().text({r.rect.min.x + pad.x, centre_of(r.rect).y - galley->size().y * 0.5f}, galley, ink);
  AccessNode& node = ctx.publish_node(r.id, Role::ListBoxOption);
  node.label = std::string(label);
  node.selected = selected;

  if (r.clicked) {
    out.picked = true;
    // A release of the pointer on the option is a pointer pick; any other click came
    // from Space or Enter on the focused option.
    out.by_keyboard = !(ctx.primary_released() && r.contains_pointer);
    const WidgetId popup = popup_of(combo_.id);
    if (!out.by_keyboard) {
      close_popup(ctx, popup);
    } else if (combo_.close_on_keyboard_pick) {
      close_popup(ctx, popup);
      ctx.request_focus(button_);
      (void)ctx.take([](const InputEvent& e) { return plain_press(e, Key::Enter) || plain_press(e, Key::KeypadEnter); });
    }
  }
  return out;
}

ComboOutput combo(Region& region, const Combo& combo, const std::function<void(ComboList&)>& contents) {
  Context& ctx = region.ctx();
  const Style& style = region.style();
  const Visuals& v = style.visuals;
  const WidgetId popup = popup_of(combo.id);
  const WidgetId button = combo.id;
  ComboOutput out;

  // The list is open by last frame's state; an Escape then belongs to it: it closes the
  // list, the button gets the focus back and nothing later in the frame sees the key.
  if (is_popup_open(ctx, popup)) {
    if (ctx.layer_live({Order::Foreground, popup}) && !ctx.take([](const InputEvent& e) { return plain_press(e, Key::Escape); }).empty()) {
      close_popup(ctx, popup);
      ctx.request_focus(button);
      out.escape_taken = true;
    }
  }

  const float w = combo_width(region, combo);
  const FontId font = style.font(TextStyle::Body);
  std::shared_ptr<const Galley> galley = layout(ctx, combo.shown, TextFormat{font});
  const Vec2 pad = style.spacing.button_padding;
  const float h = std::max(style.spacing.interact_size.y, galley->size().y + 2 * pad.y);
  out.response = region.allocate_with_id(button, {w, h}, Sense::clicks());
  const Response& r = out.response;
  if (r.clicked) {
    if (is_popup_open(ctx, popup)) {
      close_popup(ctx, popup);
    } else {
      open_popup(ctx, popup);
    }
  }
  const bool open = is_popup_open(ctx, popup);
  // Focused, the button takes the look it has while pressed, or Tab would reach it unseen.
  const WidgetVisuals& look = !r.enabled ? v.widgets.noninteractive
                              : open     ? v.widgets.open
                              : r.held || ctx.has_focus(button) ? v.widgets.active
                              : r.hovered ? v.widgets.hovered
                                          : v.widgets.inactive;
  region.painter().rect_filled(r.rect, look.corner_radius, look.weak_bg_fill);
  region.painter().rect_stroke(r.rect, look.corner_radius, look.bg_stroke, StrokeKind::Inside);
  const float arrow_size = std::min(h, style.spacing.icon_width + 2 * pad.x);
  const Rect arrow{{r.rect.max.x - arrow_size, r.rect.min.y}, r.rect.max};
  // In a region that truncates, a text too long for the room before the arrow ends in
  // an ellipsis instead of running under the arrow cut off mid-letter.
  if (const float room = arrow.min.x - (r.rect.min.x + pad.x);
      style.wrap_mode == WrapMode::Truncate && galley->size().x > room) {
    TextFormat cut{font};
    cut.wrap_width = std::max(room, 0.0f);
    cut.max_rows = 1;
    cut.break_anywhere = true;
    galley = layout(ctx, combo.shown, cut);
  }
  {
    const Painter clipped = region.painter().narrowed({r.rect.min, {arrow.min.x, r.rect.max.y}});
    clipped.text({r.rect.min.x + pad.x, centre_of(r.rect).y - galley->size().y * 0.5f}, galley, look.fg_stroke.color);
  }
  if (combo.arrow) {
    combo.arrow(region.painter(), arrow, look, open);
  } else {
    paint_chevron(region.painter(), arrow, look.fg_stroke.color);
  }
  AccessNode& node = ctx.publish_node(button, Role::ComboBox);
  node.value = combo.shown;
  node.expanded = open;

  out.list_shown = popup_below(ctx, popup, r, [&](Region& list) {
    const ShapeSlot ground = list.painter().reserve();
    ScrollArea area;
    area.id_salt = "zorl_combo_scroll";
    area.max_height = combo.max_list_height;
    const ScrollOutput scrolled = scroll_area(list, area, [&](Region& inside) {
      ComboList items(inside, combo, button);
      contents(items);
      // Down and Up walk the options, from the button to the selected one (else the
      // first); Space or Enter then picks the one reached.
      const std::vector<WidgetId>& ids = items.option_ids();
      if (ids.empty()) return;
      for (const InputEvent& e : ctx.take([](const InputEvent& e) {
             return plain_press(e, Key::Down) || plain_press(e, Key::Up);
           })) {
        const bool down = std::get<event::Key>(e).key == Key::Down;
        const std::optional<WidgetId> focused = ctx.focused_id();
        const auto at = focused ? std::ranges::find(ids, *focused) : ids.end();
        std::size_t next = 0;
        if (at == ids.end()) {
          next = items.selected_index().value_or(0);
        } else {
          const auto i = static_cast<std::size_t>(at - ids.begin());
          next = down ? std::min(i + 1, ids.size() - 1) : (i == 0 ? 0 : i - 1);
        }
        ctx.request_focus(ids[next]);
        // A long list scrolls to keep the option reached in view.
        if (const Response* reached = ctx.last_response(ids[next])) {
          const Rect view = inside.clip_rect();
          if (reached->rect.min.y < view.min.y || reached->rect.max.y > view.max.y) {
            scroll_to_rect(ctx, reached->rect, std::nullopt, down ? 1.0f : 0.0f);
          }
        }
        ctx.request_repaint();
      }
    });
    // The view spans the width the popup's area was given (to the screen's edge); the
    // frame is as wide as the button or the widest option.
    Rect frame = scrolled.view;
    frame.max.x = std::min(frame.max.x, frame.min.x + std::max(r.rect.width(), scrolled.content_size.x));
    list.painter().fill(ground, shape::Rect{frame, v.menu_corner_radius, v.window_fill, v.window_stroke, StrokeKind::Outside});
  });
  return out;
}

}  // namespace zorl::gui
