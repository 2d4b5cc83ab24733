#include "zorl/ui/container.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <variant>

#include "zorl/gui/layers.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"

namespace zorl::ui::container {

using theme::Tokens;
namespace m = theme::measure;

namespace {
namespace popover_detail {

WidgetId layout_key() { return WidgetId::named("zorl_container_layout"); }

bool is_press(const gui::InputEvent& e, gui::Vec2* pos) {
  const auto* b = std::get_if<gui::event::PointerButton>(&e);
  if (b == nullptr || !b->pressed) return false;
  *pos = b->pos;
  return true;
}

bool is_plain_escape(const gui::InputEvent& e) {
  const auto* k = std::get_if<gui::event::Key>(&e);
  return k != nullptr && k->key == gui::Key::Escape && k->pressed && !k->modifiers.any();
}

// The toolkit paints no blur: rounded rects growing across the blur width, each a part
// of the shadow's colour, stack into an edge that fades outwards.
constexpr std::size_t shadow_steps = 4;

std::array<gui::Shape, shadow_steps> small_shadow(const Rect& frame, float radius, const Tokens& t) {
  std::array<gui::Shape, shadow_steps> out{};
  const gui::Color colour = theme::scale_channels(t.app_bar, 0.18);
  if (colour.a == 0) return out;
  const gui::Color part = theme::scale_channels(colour, 1.0 / static_cast<double>(shadow_steps));
  const float blur = m::space_8(t);
  const gui::Vec2 offset{0, m::space_2(t)};
  const Rect base{gui::operator+(frame.min, offset), gui::operator+(frame.max, offset)};
  for (std::size_t i = 0; i < shadow_steps; ++i) {
    const float step = (static_cast<float>(i) + 0.5f) / static_cast<float>(shadow_steps);
    const float by = blur * 0.5f * (1.0f - 2.0f * step);  // the widest first
    out[i] = gui::shape::Rect{gui::expanded(base, by), gui::CornerRadii::same(std::max(radius + by, 0.0f)), part, {},
                              gui::StrokeKind::Middle};
  }
  return out;
}

}  // namespace popover_detail
}  // namespace

// ---- layout mode ----

LayoutMode LayoutMode::current(const gui::Context& ctx) {
  const LayoutMode* stored = ctx.memory().find_temp<LayoutMode>(popover_detail::layout_key());
  return stored != nullptr ? *stored : LayoutMode{};
}

void LayoutMode::publish(gui::Context& ctx, LayoutMode mode) {
  ctx.memory().temp<LayoutMode>(popover_detail::layout_key()) = mode;
}

// ---- popovers ----

Container Container::popover_preset(const gui::Context& ctx) { return Container{LayoutMode::current(ctx).compact}; }

BackingPopup Container::popover(const Response& opener) const {
  BackingPopup popup;
  popup.id = opener.id.with("zorl_popover");
  popup.anchor = opener.rect;
  popup.toggle = opener.clicked;
  popup.compact = compact;
  return popup;
}

bool is_open(const gui::Context& ctx, WidgetId popup) { return gui::is_popup_open(ctx, popup); }

void close(gui::Context& ctx, WidgetId popup) { gui::close_popup(ctx, popup); }

gui::Vec2 popover_position(const Rect& anchor, gui::Vec2 size, const Rect& screen, float gap) {
  gui::Vec2 at{anchor.min.x, anchor.max.y + gap};
  const float above = anchor.min.y - gap - size.y;
  if (at.y + size.y > screen.max.y && above >= screen.min.y) at.y = above;
  if (at.x + size.x > screen.max.x) at.x = std::max(screen.max.x - size.x, screen.min.x);
  return at;
}

std::optional<Response> BackingPopup::show(Region& ui, const std::function<void(Region&)>& content) {
  gui::Context& ctx = ui.ctx();
  if (toggle) {
    if (gui::is_popup_open(ctx, id)) {
      gui::close_popup(ctx, id);
    } else {
      gui::open_popup(ctx, id);
    }
  }
  if (!gui::is_popup_open(ctx, id)) return std::nullopt;

  const Tokens t = Tokens::get();
  const float margin = m::space_12(t);
  const float radius = static_cast<float>(t.radius_xl);
  const gui::Stroke stroke = t.borders.primary ? gui::Stroke{t.borders.primary->width, t.borders.primary->color}
                                               : gui::Stroke{1.0f, t.border};
  // Without a width the content may take a popover's usual width and no more, so
  // controls that fill what they are given do not run to the screen's edge.
  const float inner_width = std::max(width.value_or(m::popover_width(t) - 2.0f * margin), 0.0f);

  const auto last = gui::area_last_rect(ctx, id);
  const gui::Vec2 position = popover_position(anchor, last ? gui::size_of(*last) : gui::Vec2{0, 0}, ctx.screen_rect(), popover_gap);

  Response inner_response;
  inner_response.id = id;
  inner_response.enabled = ui.enabled();
  Rect frame;
  gui::show_area(ctx, {id, position, {0, 0}, gui::Order::Foreground, true, std::nullopt}, [&](Region& area) {
    // The shadow and the frame go behind the content, sized once it has been laid out.
    std::array<gui::ShapeSlot, popover_detail::shadow_steps> shadow{};
    for (gui::ShapeSlot& slot : shadow) slot = area.painter().reserve();
    const gui::ShapeSlot ground = area.painter().reserve();
    const gui::Vec2 inner_min{position.x + margin, position.y + margin};
    const Rect inner_room{inner_min, {inner_min.x + inner_width, std::max(ctx.screen_rect().max.y, inner_min.y)}};
    Rect used;
    {
      auto inner = area.child_at(inner_room, gui::Layout::down(), "zorl_popover_inner");
      surface::tag(*inner, id);
      // The area starts a region tree of its own; a popover left open while its opener
      // turned disabled must not take edits either.
      if (!ui.enabled()) inner->disable();
      inner->style_mut().visuals.widgets.noninteractive.bg_stroke = {1.0f, t.dialog_rule};
      layout::scope_inner(*inner, [&](Region& scoped) { content(scoped); });
      used = inner->used_rect();
    }
    const float content_w = width ? inner_width : std::max(used.max.x - inner_min.x, 0.0f);
    const float content_h = std::max(used.max.y - inner_min.y, 0.0f);
    inner_response.rect = gui::rect_from_size(inner_min, {content_w, content_h});
    frame = gui::expanded(inner_response.rect, margin);
    // Slots nest: the last one reserved is filled first, or the ones after it lose
    // their place and land on top of the content.
    area.painter().fill(ground, gui::shape::Rect{frame, gui::CornerRadii::same(radius), t.control_fill, stroke,
                                                 gui::StrokeKind::Inside});
    const auto layers = popover_detail::small_shadow(frame, radius, t);
    for (std::size_t i = shadow.size(); i-- > 0;) area.painter().fill(shadow[i], layers[i]);
    area.place(gui::size_of(frame));
  });
  registry::publish_rect("kit:popup", inner_response.rect);

  const auto pointer = ctx.pointer_pos();
  inner_response.contains_pointer = pointer && gui::contains(frame, *pointer);
  inner_response.hovered = inner_response.contains_pointer && ctx.hovered_layer() == gui::LayerId{gui::Order::Foreground, id};

  // A press anywhere but on the popover and its opener closes it; the opener's own click
  // toggles it above. An Escape its content left closes it as the toolkit's popups do.
  bool pressed_outside = false;
  for (const gui::InputEvent& e : ctx.events()) {
    gui::Vec2 at;
    if (popover_detail::is_press(e, &at) && !gui::contains(frame, at) && !gui::contains(anchor, at)) pressed_outside = true;
  }
  const bool escape = ctx.layer_live({gui::Order::Foreground, id}) && !ctx.take(popover_detail::is_plain_escape).empty();
  if (pressed_outside || escape) gui::close_popup(ctx, id);
  return inner_response;
}

}  // namespace zorl::ui::container
