#include "zorl/gui/feedback.hpp"

#include <algorithm>
#include <cmath>

#include "toolkit.hpp"
#include "zorl/gui/layers.hpp"

namespace zorl::gui {

namespace {

// Clock readings are doubles and delays floats: a rest of 0.3 s must count as 0.3 s.
constexpr double time_slack = 1.0e-6;
const Vec2 tooltip_offset{16, 16};

struct Animation {
  float from = 0;
  float to = 0;
  double start = 0;
  float duration = 0;
};


// The last tooltip shown: when, and whose.
struct LastTooltip {
  double at = 0;
  WidgetId widget;
};
WidgetId last_tooltip_key() { return WidgetId::named("zorl_tooltip_last_shown"); }

}  // namespace

bool tooltip_due(Region& region, const Response& response) {
  Context& ctx = region.ctx();
  const WidgetId since_key = response.id.with("zorl_tooltip_since");
  const WidgetId quiet_key = response.id.with("zorl_tooltip_quiet");
  if (!response.hovered) {
    ctx.memory().remove_temp(since_key);
    ctx.memory().remove_temp(quiet_key);
    return false;
  }
  // A press on the widget puts its tip away until the pointer leaves it: what the press
  // opens (a menu, a popup) must not lie under the tip.
  if (response.held || response.clicked || response.drag_started) ctx.memory().temp<bool>(quiet_key) = true;
  if (ctx.memory().find_temp<bool>(quiet_key) != nullptr) return false;
  const Style& style = region.style();
  const double now = ctx.time();
  double& since = ctx.memory().temp<double>(since_key, now);
  const double delay = static_cast<double>(style.interaction.tooltip_delay);
  const ImVec2 moved = ctx.impl().imgui->IO.MouseDelta;
  const bool moving = moved.x != 0 || moved.y != 0;
  if (moving && style.interaction.show_tooltips_only_when_still) since = now;
  if (const auto* last = ctx.memory().find_temp<LastTooltip>(last_tooltip_key());
      last != nullptr && last->widget != response.id && now - last->at <= tooltip_grace + time_slack) {
    return true;
  }
  if (now - since + time_slack < delay) {
    ctx.request_repaint_after(delay - (now - since));
    return false;
  }
  return true;
}

Rect show_tooltip(Region& region, const Response& response, const std::function<void(Region&)>& contents) {
  Context& ctx = region.ctx();
  ctx.memory().temp<LastTooltip>(last_tooltip_key()) = LastTooltip{ctx.time(), response.id};
  // Beside the pointer, below and to its right, flipped to its other side where the window
  // ends; the size is last frame's, so a tip settles inside on its second frame at most.
  const WidgetId id = response.id.with("zorl_tooltip");
  const Vec2 pointer = ctx.pointer_pos().value_or(response.rect.max);
  const auto last = area_last_rect(ctx, id);
  const Vec2 at = place_beside({pointer, pointer}, last ? size_of(*last) : Vec2{0, 0}, ctx.screen_rect(),
                               tooltip_offset);
  return show_area(ctx, {id, at, {0, 0}, Order::Tooltip, false, std::nullopt}, contents, Role::Tooltip);
}

bool tooltip(Region& region, const Response& response, std::string_view text) {
  Context& ctx = region.ctx();
  // The text describes the widget to assistive technology, shown or not.
  if (AccessNode* node = ctx.access_node(response.id)) node->description = std::string(text);
  if (text.empty() || !tooltip_due(region, response)) {
    if (text.empty()) ctx.memory().remove_temp(response.id.with("zorl_tooltip_since"));
    return false;
  }
  const Style& style = region.style();
  const Visuals& v = style.visuals;
  const Vec2 margin = style.spacing.window_margin;
  auto galley = layout(ctx, text, {style.font(TextStyle::Body), style.spacing.tooltip_width});
  show_tooltip(region, response, [&](Region& r) {
    const Rect frame = r.place(galley->size() + margin * 2);
    r.painter().rect_filled(frame, v.menu_corner_radius, v.window_fill);
    r.painter().rect_stroke(frame, v.menu_corner_radius, v.window_stroke, StrokeKind::Inside);
    r.painter().text(frame.min + margin, galley, v.override_text_color.value_or(v.widgets.noninteractive.fg_stroke.color));
  });
  return true;
}

float ease_out_cubic(float t) {
  const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
  return 1.0f - u * u * u;
}

float animate_value(Context& ctx, WidgetId id, float target, float duration) {
  const double now = ctx.time();
  const WidgetId key = id.with("zorl_animation");
  const bool first = ctx.memory().find_temp<Animation>(key) == nullptr;
  Animation& a = ctx.memory().temp<Animation>(key, {target, target, now, duration});
  const auto value_at = [&](double t) {
    if (!(a.duration > 0)) return a.to;
    const float f = ease_out_cubic(static_cast<float>((t - a.start) / static_cast<double>(a.duration)));
    return a.from + (a.to - a.from) * f;
  };
  if (!first && target != a.to) a = {value_at(now), target, now, duration};
  const float v = value_at(now);
  if (v != a.to) ctx.request_repaint();
  return v;
}

float animate_bool(Context& ctx, WidgetId id, bool on) {
  return animate_value(ctx, id, on ? 1.0f : 0.0f, ctx.style().animation_time);
}

}  // namespace zorl::gui
