// The modal dialog window and the focus bookkeeping of modals.
#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "zorl/gui/layers.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/app_bar.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/panel.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::panel {

namespace {
namespace window_impl {

namespace m = theme::measure;
using gui::Rect;
using theme::Tokens;

float card_width(const Tokens& t) { return m::panel_width(t); }
// The Centre placement lifts the panel by two and a half rows above the screen's centre.
float centre_lift(const Tokens& t) { return 2.5f * m::row_height(t); }
constexpr float max_cards = 16;

bool is_escape_press(const gui::InputEvent& e) {
  const auto* key = std::get_if<gui::event::Key>(&e);
  return key != nullptr && key->key == gui::Key::Escape && key->pressed;
}

float fraction_of(Align a) {
  switch (a) {
    case Align::Start: return 0.0f;
    case Align::Centre: return 0.5f;
    case Align::End: return 1.0f;
  }
  return 0.5f;
}

// Where the panel's pivot sits on the screen, and which point of the panel that is.
struct Anchor {
  Vec2 position;
  Vec2 pivot;
};

Anchor anchor_of(const gui::Context& ctx, const Placement& placement, const Tokens& t) {
  const Rect screen = ctx.screen_rect();
  const Vec2 centre = gui::centre_of(screen);
  if (const auto* top = std::get_if<Top>(&placement)) {
    const float offset = top->offset ? *top->offset : sheet_top(ctx);
    return {{centre.x, screen.min.y + offset}, {0.5f, 0.0f}};
  }
  if (std::holds_alternative<Centre>(placement)) return {{centre.x, centre.y - centre_lift(t)}, {0.5f, 0.5f}};
  const auto& at = std::get<Anchored>(placement);
  const Vec2 pivot{fraction_of(at.horizontal), fraction_of(at.vertical)};
  return {{screen.min.x + pivot.x * screen.width() + at.offset.x, screen.min.y + pivot.y * screen.height() + at.offset.y},
          pivot};
}

// Runs the content `width` wide in `on`, on the window's surface, and takes up its room.
WindowResponse run_sized(Region& on, WidgetId id, float width, const WindowContent& content) {
  const Vec2 at = on.cursor();
  WindowResponse out;
  float used_height = 0;
  {
    auto body = on.child_at({at, {at.x + width, std::max(on.max_rect().max.y, at.y)}}, gui::Layout::down());
    out = surface::surface_scope(*body, id, [&](Region& s) { return content ? content(s) : WindowResponse{}; });
    const Rect used = body->used_rect();
    if (gui::is_positive(used)) used_height = used.max.y - at.y;
  }
  on.place({width, std::max(used_height, 0.0f)});
  out.rect.reset();
  return out;
}

// The modal layer: a backdrop over the whole screen that takes clicks outside the panel,
// then the panel on top of it.
struct ModalShown {
  Rect rect;
  WindowResponse content;
  bool close_requested = false;
};

ModalShown modal_layer(gui::Context& ctx, const Window& w, const container::FrameLook& look, float width,
                       const Anchor& anchor, const Tokens& t, const WindowContent& content) {
  ModalShown out;
  const Rect screen = ctx.screen_rect();
  const gui::LayerId back{gui::Order::Foreground, w.id.with("zorl_backdrop")};
  ctx.add_modal(back);
  bool backdrop_clicked = false;
  const gui::Color dim = window_detail::backdrop_colour(t.tab_on_fill_dark);
  gui::show_area(ctx, {back.id, screen.min, {0, 0}, gui::Order::Foreground, true, gui::size_of(screen)},
                 [&](Region& r) {
                   r.painter().rect_filled(screen, {}, dim);
                   backdrop_clicked = r.interact(back.id.with("zorl_click"), screen, gui::Sense{.click = true}).clicked;
                 });
  out.rect = gui::show_area(
      ctx, {w.id, anchor.position, anchor.pivot, gui::Order::Foreground, true, std::nullopt},
      [&](Region& area) {
        (void)container::show_frame_with(area, w.id, look,
                                         [&](Region& on) { out.content = run_sized(on, w.id, width, content); });
      },
      gui::Role::Dialog);
  if (gui::AccessNode* node = ctx.access_node(w.id)) node->label = std::string(w.title);
  // The contents had their turn at Escape (a popup inside closes first); what is left
  // belongs to the topmost modal.
  bool escape = false;
  if (ctx.top_modal() == back) escape = !ctx.take(is_escape_press).empty();
  out.close_requested = backdrop_clicked || escape;
  return out;
}

// A floating form: the dialog frame with the title as its caption, no backdrop.
WindowResponse floating(gui::Context& ctx, const Window& w, const container::FrameLook& look, float width,
                        const Anchor& anchor, const Tokens& t, const WindowContent& content) {
  WindowResponse out;
  const Rect shown = gui::show_area(
      ctx, {w.id, anchor.position, anchor.pivot, gui::Order::Middle, true, std::nullopt},
      [&](Region& area) {
        (void)container::show_frame_with(area, w.id, look, [&](Region& on) {
          if (!w.title.empty()) {
            const Vec2 at = on.cursor();
            const Rect caption{at, {at.x + width, at.y + m::header_height(t)}};
            (void)on.allocate_with_id(w.id.with("zorl_window_caption"), gui::size_of(caption), gui::Sense::hover());
            text::paint_text_aligned_elided(on, caption, w.title, {m::body_size(t), "ui-semibold"}, t.form_ink, false,
                                            false);
          }
          out = run_sized(on, w.id, width, content);
        });
      },
      gui::Role::Dialog);
  if (gui::AccessNode* node = ctx.access_node(w.id)) node->label = std::string(w.title);
  out.rect = shown;
  return out;
}

}  // namespace window_impl
}  // namespace

// ---- the window ----

namespace window_detail {

float content_width(float width, float screen_width, float frame_horizontal) {
  const float d = std::isfinite(screen_width) ? std::max(screen_width, 0.0f) : 0.0f;
  const float w = std::min(width, d) - frame_horizontal;
  // A NaN width or margin leaves nothing to draw in.
  return w > 0 ? w : 0.0f;
}

float default_top(const std::optional<gui::Rect>& bar, float below_bar, float without_bar) {
  return bar ? bar->max.y + below_bar : without_bar;
}

gui::Color backdrop_colour(gui::Color dark) {
  const auto channel = [](std::uint8_t c) {
    const double v = std::clamp(static_cast<double>(c) * 0.35 + 0.5, 0.0, 255.0);
    return static_cast<std::uint8_t>(v);
  };
  return {channel(dark.r), channel(dark.g), channel(dark.b), channel(dark.a)};
}

}  // namespace window_detail

float sheet_top(const gui::Context& ctx) {
  const theme::Tokens t = theme::Tokens::get();
  return window_detail::default_top(app_bar::last_bar_rect(ctx), theme::measure::space_8(t),
                                    theme::measure::space_24(t));
}

Window Window::make(WidgetId id, std::string_view icon, std::string_view title) {
  const theme::Tokens t = theme::Tokens::get();
  Window w;
  w.id = id;
  w.icon = icon;
  w.title = title;
  w.ok = ui_text::tr_by_id("ui.ok");
  w.cancel = ui_text::tr_by_id("ui.cancel");
  w.width = 1.5f * window_impl::card_width(t);
  return w;
}

Window Window::cards(float n) const {
  Window w = *this;
  if (n > 0 && std::isfinite(n)) w.width = std::min(n, window_impl::max_cards) * window_impl::card_width(theme::Tokens::get());
  return w;
}

WindowResponse Window::show_custom(gui::Context& ctx, const WindowContent& content) const {
  return surface(ctx, [&](Region& area) {
    return layout::scope_inner(area, [&](Region& scope) {
      const theme::Tokens t = theme::Tokens::get();
      scope.style_mut().spacing.item_spacing = {theme::measure::space_4(t), theme::measure::row_gap(t)};
      layout::form_look(scope, t);
      scope.style_mut().wrap_mode = gui::WrapMode::Truncate;
      scope.style_mut().spacing.item_spacing.y = 0;
      return content ? content(scope) : WindowResponse{};
    });
  });
}

WindowResponse Window::surface(gui::Context& ctx, const WindowContent& content) const {
  using namespace window_impl;
  const Tokens t = Tokens::get();
  (void)focus::note_shown(ctx, id);
  const container::FrameLook look =
      container::Container::make(ctx, container::ContainerKind::Dialog).frame(ctx, t.dialog_body);
  const gui::Insets in = container::frame_insets(look);
  const float width_now = window_detail::content_width(width, ctx.screen_rect().width(), in.left + in.right);
  // The panel's width is known before it is drawn, so it is placed across by its left
  // edge: an area placed by a pivot learns its size only from the frame before, and a
  // first showing would stand half its width to the right.
  Anchor anchor = anchor_of(ctx, placement, t);
  anchor.position.x -= anchor.pivot.x * (width_now + in.left + in.right);
  anchor.pivot.x = 0;

  WindowResponse out;
  if (modal) {
    const ModalShown shown = modal_layer(ctx, *this, look, width_now, anchor, t, content);
    out = shown.content;
    out.rect = shown.rect;
    const bool escape_left = std::any_of(ctx.events().begin(), ctx.events().end(), is_escape_press);
    if (shown.close_requested && dismissable && !escape_left) out.close = true;
  } else {
    out = floating(ctx, *this, look, width_now, anchor, t, content);
  }
  if (!wordless_cancel && cancel.empty() && out.action == Action::Cancel) out.action = Action::None;
  if (out.rect) registry::publish_rect("dialog:window", *out.rect);
  if (out.close || out.action == Action::Ok || out.action == Action::Cancel) focus::give_back(ctx, id);
  return out;
}

// ---- focus ----

namespace focus {

namespace {
namespace focus_impl {

WidgetId hook_key() { return WidgetId::named("zorl_window_focus_hook"); }

// At a frame's end: a return due in the frame after its window went away is made when
// the widget was drawn in it; a return no longer due is dropped.
void settle(gui::Context& ctx) {
  const Pending* pending = ctx.memory().find_temp<Pending>(pending_key());
  if (pending == nullptr) return;
  const std::uint64_t now = ctx.pass();
  if (now >= pending->frame) {
    ctx.memory().remove_temp(pending_key());
    return;
  }
  // The frame the window went away in may still show it again in the next one.
  if (now + 1 < pending->frame) return;
  const WidgetId target = pending->focus;
  const auto& drawn = ctx.last_widget_records();
  const bool found = std::any_of(drawn.begin(), drawn.end(), [&](const gui::WidgetRecord& r) {
    return r.id == target && r.sense.focusable && r.enabled;
  });
  if (found) ctx.request_focus(target);
  ctx.memory().remove_temp(pending_key());
}

void ensure_hook(gui::Context& ctx) {
  bool& hooked = ctx.memory().lasting<bool>(hook_key(), false);
  if (hooked) return;
  hooked = true;
  gui::Context* at = &ctx;
  ctx.add_output_hook([at](const gui::FrameOutput&, const gui::AccessTree&) { settle(*at); });
}

}  // namespace focus_impl
}  // namespace

WidgetId shown_key(WidgetId window) { return WidgetId{}.with_all(std::string_view("zorl_window_focus"), window.value()); }

WidgetId pending_key() { return WidgetId::named("zorl_window_focus_pending"); }

bool note_shown(gui::Context& ctx, WidgetId window) {
  const std::uint64_t now = ctx.pass();
  const std::optional<WidgetId> focused = ctx.focused_id();
  gui::Memory& memory = ctx.memory();
  const WidgetId key = shown_key(window);
  const Shown* before = memory.find_temp<Shown>(key);
  const bool kept = before != nullptr && before->frame + 1 >= now;
  const std::optional<WidgetId> recorded = kept ? before->focus : focused;
  memory.temp<Shown>(key) = Shown{recorded, now};
  if (const Pending* pending = memory.find_temp<Pending>(pending_key());
      pending != nullptr && pending->window == window && now < pending->frame) {
    memory.remove_temp(pending_key());
  }
  return !kept;
}

void give_back(gui::Context& ctx, WidgetId window) {
  gui::Memory& memory = ctx.memory();
  const WidgetId key = shown_key(window);
  const Shown* shown = memory.find_temp<Shown>(key);
  if (shown == nullptr) return;
  const std::optional<WidgetId> had = shown->focus;
  memory.remove_temp(key);
  if (!had) return;
  memory.temp<Pending>(pending_key()) = Pending{window, *had, ctx.pass() + 2};
  focus_impl::ensure_hook(ctx);
}

}  // namespace focus

}  // namespace zorl::ui::panel
