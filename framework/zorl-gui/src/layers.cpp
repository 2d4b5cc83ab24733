// Areas, their layers' order, modality and popups.
#include "zorl/gui/layers.hpp"

#include <algorithm>
#include <cstdio>

#include "toolkit.hpp"

namespace zorl::gui {

namespace {

// Derived from the area's id, so the stored rectangle does not share a key with values kept under
// the id itself.
WidgetId rect_key(WidgetId id) { return id.with("zorl_area_rect"); }

}  // namespace

// The order comes first and the place in that order's stack second, so comparing two pairs tells
// which layer is in front. The background's -1 puts it below the stacked ones.
std::pair<int, std::ptrdiff_t> Context::depth(const LayerId& layer) const {
  if (layer == LayerId::background()) return {-1, 0};
  const auto& stack = stack_[static_cast<std::size_t>(layer.order)];
  const auto at = std::find(stack.begin(), stack.end(), layer);
  return {static_cast<int>(layer.order), at - stack.begin()};  // one not stacked yet goes on top
}

void Context::move_to_top(const LayerId& layer) {
  auto& stack = stack_[static_cast<std::size_t>(layer.order)];
  std::erase(stack, layer);
  stack.push_back(layer);
}

void Context::enter_layer(const LayerId& layer) {
  auto& stack = stack_[static_cast<std::size_t>(layer.order)];
  // A layer already stacked keeps its place, so showing an area again does not raise it. The
  // current layer is overwritten here: the caller saves it first and gives it back to
  // leave_layer().
  if (std::find(stack.begin(), stack.end(), layer) == stack.end()) stack.push_back(layer);
  layer_ = layer;
}

void Context::leave_layer(const LayerId& previous, const Rect& rect, bool interactable) {
  shown_.push_back({layer_, rect, interactable});
  layer_ = previous;
}

std::optional<LayerId> Context::top_modal() const {
  std::optional<LayerId> top;
  // Last frame's modals count too, so layers shown before the modal's own call in this frame are
  // already blocked. The price is that a modal no longer shown blocks for one frame more.
  for (const auto* list : {&last_modals_, &modals_}) {
    for (const LayerId& m : *list) {
      if (!top || depth(m) > depth(*top)) top = m;
    }
  }
  return top;
}

bool Context::layer_live(const LayerId& layer) const {
  const auto top = top_modal();
  // Equal depth passes, so the modal's own layer stays live along with what lies above it, such as
  // its dialog or a popup opened from it.
  return !top || depth(layer) >= depth(*top);
}

// Works from the rectangles of the last frame, since this frame's areas are not laid out yet.
// Areas that are not interactable are passed over, so the pointer reaches what lies beneath them.
void Context::find_hovered_layer() {
  hover_layer_ = LayerId::background();
  const auto p = pointer_pos();
  if (!p) return;
  for (const Shown& s : last_shown_) {
    if (s.interactable && contains(s.rect, *p) && depth(s.layer) > depth(hover_layer_)) hover_layer_ = s.layer;
  }
}

void Context::order_layers() {
  // The root goes to the back, then each window is brought to the front from the lowest layer up,
  // so the one brought last ends on top.
  ImGui::BringWindowToDisplayBack(impl_->root_window);
  for (auto& stack : stack_) {
    // A layer not shown this frame starts on top when it comes back.
    std::erase_if(stack, [&](const LayerId& l) {
      return std::none_of(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.layer == l; });
    });
    for (const LayerId& l : stack) {
      for (const auto& [layer, window] : impl_->area_windows) {
        if (layer == l) ImGui::BringWindowToDisplayFront(window);
      }
    }
  }
  // This frame's lists become the last frame's. It has to come after the pruning above, which
  // still reads shown_.
  last_shown_ = std::move(shown_);
  shown_.clear();
  last_modals_ = std::move(modals_);
  modals_.clear();
}

std::optional<Rect> area_last_rect(const Context& ctx, WidgetId id) {
  const Rect* r = ctx.memory().find_temp<Rect>(rect_key(id));
  return r == nullptr ? std::nullopt : std::optional<Rect>(*r);
}

Rect show_area(Context& ctx, const Area& area, const std::function<void(Region&)>& contents, Role layer_role) {
  auto& impl = ctx.impl();
  const auto last = area_last_rect(ctx, area.id);
  // Without a fixed size the area is placed by the size it had last frame. At position (400, 300)
  // with pivot (0.5, 0.5) and a last size of 200 by 100, the corner is (300, 250). On the first
  // showing the size is 0, so the corner sits at the position itself until the next frame.
  const Vec2 size = area.size.value_or(last ? size_of(*last) : Vec2{0, 0});
  const Vec2 min{area.position.x - area.pivot.x * size.x, area.position.y - area.pivot.y * size.y};
  const Rect screen = ctx.screen_rect();
  // An area that sizes itself may grow to the screen's far edges. The max with `min` keeps the
  // room from turning inside out when the area starts beyond them.
  const Rect room = area.size ? rect_from_size(min, *area.size) : Rect{min, {std::max(screen.max.x, min.x), std::max(screen.max.y, min.y)}};
  const LayerId layer{area.order, area.id};

  char name[32];
  // ImGui knows a window by its name, so the name comes from the id and stays the same from frame
  // to frame.
  std::snprintf(name, sizeof name, "##zorl_area_%08x", static_cast<unsigned>(area.id.folded()));
  // A window first made while another is being shown must not take the focus (the
  // toolkit aborts there), and below the foreground a click must not lift it.
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                           ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse;
  if (area.order < Order::Foreground) flags |= ImGuiWindowFlags_NoBringToFrontOnFocus;
  if (!area.interactable) flags |= ImGuiWindowFlags_NoInputs;
  ImGui::SetNextWindowPos(detail::im(min));
  // ImGui takes a size of 0 as a request to fit the window to its contents, hence at least 1.
  ImGui::SetNextWindowSize({std::max(size.x, 1.0f), std::max(size.y, 1.0f)});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin(name, nullptr, flags);
  // Begin has read both values by now; popping them here keeps them from windows opened by the
  // contents.
  ImGui::PopStyleVar(2);
  impl.area_windows.emplace_back(layer, ImGui::GetCurrentWindow());

  const LayerId previous = ctx.current_layer();
  ctx.enter_layer(layer);
  const WidgetId previous_parent = ctx.access_parent();
  ctx.publish_node(area.id, layer_role, Context::access_root()).bounds = last ? *last : rect_from_size(min, size);
  ctx.set_access_parent(area.id);
  DrawListCanvas canvas(ImGui::GetWindowDrawList(), ctx.fonts().impl(), ctx.pixels_per_point(),
                        impl.recording_on ? &impl.recording : nullptr);
  Rect taken;
  {
    // The block ends the region before the canvas it paints on is finished.
    Region region(ctx, area.id, room, Layout::down(), Painter(canvas, intersect(room, screen)));
    contents(region);
    const Rect used = region.used_rect();
    // Measured from `min`, not from where the contents began, so the corner stays put. Contents
    // that used nothing give an empty rectangle.
    taken = area.size ? room : is_positive(used) ? Rect{min, used.max} : Rect{min, min};
  }
  canvas.finish();
  ImGui::End();
  ctx.leave_layer(previous, taken, area.interactable);
  ctx.set_access_parent(previous_parent);

  Rect& kept = ctx.memory().temp<Rect>(rect_key(area.id));
  if (!last || kept != taken) ctx.request_repaint();  // the area settles on the next frame
  kept = taken;
  return taken;
}

ModalResponse modal(Context& ctx, WidgetId id, Color backdrop, const std::function<void(Region&)>& contents) {
  ModalResponse out;
  const Rect screen = ctx.screen_rect();
  const LayerId back{Order::Foreground, id.with("zorl_backdrop")};
  // The backdrop's layer stands for the modal. It is shown before the dialog, so on first showing
  // it is stacked beneath it and the dialog counts as live.
  ctx.add_modal(back);
  show_area(ctx, {back.id, screen.min, {0, 0}, Order::Foreground, true, size_of(screen)}, [&](Region& r) {
    r.painter().rect_filled(screen, {}, backdrop);
    out.backdrop_clicked = r.interact(back.id.with("zorl_click"), screen, Sense{.click = true}).clicked;
  });
  show_area(ctx, {id, centre_of(screen), {0.5f, 0.5f}, Order::Foreground, true, std::nullopt}, contents, Role::Dialog);
  // Escape belongs to the topmost modal only.
  if (ctx.top_modal() == back) {
    out.escape_pressed = !ctx.take([](const InputEvent& e) { return detail::is_press(e, Key::Escape); }).empty();
  }
  return out;
}

void open_popup(Context& ctx, WidgetId id) {
  auto& open = ctx.impl().open_popups;
  if (std::find(open.begin(), open.end(), id) == open.end()) open.push_back(id);
}

void close_popup(Context& ctx, WidgetId id) { std::erase(ctx.impl().open_popups, id); }

bool is_popup_open(const Context& ctx, WidgetId id) {
  const auto& open = ctx.impl().open_popups;
  return std::find(open.begin(), open.end(), id) != open.end();
}

namespace {

// Along one axis: from `after` when the extent fits before `far`, else from `before` when
// that fits after `near`, else as far in as the room allows.
float fit_axis(float after, float before, float extent, float near, float far) {
  // On a screen from 0 to 800 with an extent of 200 and an anchor from 700 to 750, 750 + 200 is
  // too far, so it flips to 500. With an extent of 750 the flip gives -50, so it is pushed in to
  // 50. An extent larger than the room starts at `near` and runs over the far end.
  if (after + extent <= far) return std::max(after, near);
  if (before >= near) return before;
  return std::max(std::min(after, far - extent), near);
}

}  // namespace

Vec2 place_beside(const Rect& anchor, Vec2 size, const Rect& screen, Vec2 gap) {
  // The axes are settled separately, so the usual place is diagonal: right of the anchor and below
  // it.
  return {fit_axis(anchor.max.x + gap.x, anchor.min.x - gap.x - size.x, size.x, screen.min.x, screen.max.x),
          fit_axis(anchor.max.y + gap.y, anchor.min.y - gap.y - size.y, size.y, screen.min.y, screen.max.y)};
}

Vec2 place_below(const Rect& anchor, Vec2 size, const Rect& screen, float gap) {
  // Left edges line up unless that overruns the screen: an anchor at 700 and a width of 200 on a
  // screen 800 wide give 600.
  return {std::max(std::min(anchor.min.x, screen.max.x - size.x), screen.min.x),
          fit_axis(anchor.max.y + gap, anchor.min.y - gap - size.y, size.y, screen.min.y, screen.max.y)};
}

// Returns whether the popup was open on entry, so the frame that closes it still gives true.
bool popup_below(Context& ctx, WidgetId popup_id, const Response& widget, const std::function<void(Region&)>& contents) {
  if (!is_popup_open(ctx, popup_id)) return false;
  const auto last = area_last_rect(ctx, popup_id);
  const Vec2 at = place_below(widget.rect, last ? size_of(*last) : Vec2{0, 0}, ctx.screen_rect(), 0.0f);
  const Rect shown = show_area(ctx, {popup_id, at, {0, 0}, Order::Foreground, true, std::nullopt}, contents, Role::Menu);
  // The layer test comes first, so a popup beneath a modal leaves the Escape in the frame for that
  // modal.
  const bool escape = ctx.layer_live({Order::Foreground, popup_id}) &&
                      !ctx.take([](const InputEvent& e) { return detail::is_press(e, Key::Escape); }).empty();
  bool pressed_outside = false;
  for (const InputEvent& e : ctx.events()) {
    const auto* b = std::get_if<event::PointerButton>(&e);
    // A press on the widget itself is not outside, which leaves opening and closing by that press
    // to the widget's own handling.
    if (b != nullptr && b->pressed && !contains(shown, b->pos) && !contains(widget.rect, b->pos)) pressed_outside = true;
  }
  if (escape || pressed_outside) close_popup(ctx, popup_id);
  return true;
}

}  // namespace zorl::gui
