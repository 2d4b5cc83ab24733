#include "app/shell/canvas_host.hpp"

#include "app/shell/gui_host.hpp"
#include "zorl/canvas_gui/navigate.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/input.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;

namespace {
namespace canvas_host_detail {

// A press that moved this far (squared points) is a drag, as the pointer tools count it.
constexpr float drag_slop_sq = 9.0f;

cv::ButtonFacts button_facts(const gui::Context& ctx, gui::PointerButton button) {
  const gui::Context::ButtonState s = ctx.button_state(button);
  cv::ButtonFacts b;
  b.down = s.down;
  b.pressed = s.pressed;
  b.released = s.released;
  const bool moved = s.max_drag_sq >= drag_slop_sq;
  b.dragged = s.down && moved;
  b.drag_stopped = s.released && moved;
  b.clicked = s.released && !moved;
  return b;
}

}  // namespace canvas_host_detail
}  // namespace

cv::CanvasInput canvas_input(const gui::Context& ctx, const gui::Response& response, double now) {
  using canvas_host_detail::button_facts;
  cv::CanvasInput in;
  in.hovered = response.hovered;
  if (const auto p = ctx.pointer_pos()) in.pointer = cv::ScreenPt{p->x, p->y};
  in.buttons[0] = button_facts(ctx, gui::PointerButton::Primary);
  in.buttons[1] = button_facts(ctx, gui::PointerButton::Secondary);
  in.buttons[2] = button_facts(ctx, gui::PointerButton::Middle);
  // The widget's own reading of the primary button wins: it knows which presses began on it.
  in.buttons[0].clicked = response.clicked;
  in.buttons[0].double_clicked = response.double_clicked;
  in.buttons[0].drag_started = response.drag_started;
  in.buttons[0].dragged = response.dragged;
  in.buttons[0].drag_stopped = response.drag_stopped;
  in.buttons[1].clicked = response.secondary_clicked;
  for (const gui::PointerButton b : {gui::PointerButton::Primary, gui::PointerButton::Secondary, gui::PointerButton::Middle}) {
    const gui::Context::ButtonState s = ctx.button_state(b);
    if (s.press_pos && (s.down || s.released)) {
      in.press_origin = cv::ScreenPt{s.press_pos->x, s.press_pos->y};
      break;
    }
  }
  in.modifiers = plain_modifiers(ctx.modifiers());
  in.time = now;
  in.focused = response.has_focus;
  return in;
}

void CanvasSurface::drop_enter_and_space() {
  (void)area_.ctx().take([](const gui::InputEvent& e) {
    const auto* k = std::get_if<gui::event::Key>(&e);
    return k != nullptr && k->pressed && (k->key == gui::Key::Enter || k->key == gui::Key::Space);
  });
}

cv::Allocation CanvasSurface::allocate() {
  const gui::Rect room = area_.available();
  response_ = area_.allocate_with_id(gui::WidgetId::named("tavelo_canvas"), gui::size_of(room),
                                     gui::Sense::click_and_drag());
  cv::Allocation a;
  a.id = response_.id.value();
  a.rect = Rect{response_.rect.min.x, response_.rect.min.y, response_.rect.max.x, response_.rect.max.y};
  a.enabled = response_.enabled;
  a.input = canvas_input(area_.ctx(), response_, now_);
  return a;
}

std::optional<WidgetId> CanvasSurface::focused() const {
  const auto f = area_.ctx().focused_id();
  if (!f) return std::nullopt;
  return f->value();
}

void CanvasSurface::take_focus(WidgetId id) { area_.ctx().request_focus(gui::WidgetId::from_value(id)); }

void CanvasSurface::lock_arrows(WidgetId id) {
  area_.ctx().set_focus_lock_filter(gui::WidgetId::from_value(id), gui::FocusLockFilter{false, true, true, false});
}

void CanvasSurface::describe(WidgetId id, std::string_view name, bool enabled, std::optional<std::string> value) {
  gui::AccessNode& node = area_.ctx().publish_node(gui::WidgetId::from_value(id), gui::Role::Canvas);
  node.label = std::string(name);
  node.value = value.value_or(std::string());
  node.disabled = !enabled;
  node.focusable = true;
  node.bounds = response_.rect;
}

cv::ScreenPt CanvasSurface::content_size() const { return {window_.width(), window_.height()}; }

App::NavFlags CanvasSurface::navigate(zorl::canvas::Camera2d& camera, const cv::NavRequest& request) {
  const zorl::canvas_gui::NavOptions options{request.navigation, request.primary_pans, request.secondary_pans,
                                             request.wheel_and_pinch};
  const zorl::canvas_gui::NavOutcome out = zorl::canvas_gui::navigate(area_, response_, camera, options);
  return {out.grabbed, out.panning, out.changed};
}

gui::Context& CanvasSurface::context() { return area_.ctx(); }
const gui::Painter& CanvasSurface::painter() const { return area_.painter(); }

void show_canvas(gui::Region& area, App& app, const gui::Rect& window, double now) {
  CanvasSurface surface(area, window, now);
  cv::frame(app, surface);
}

}  // namespace tavelo::app::shell
