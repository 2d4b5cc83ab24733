/*
 * Stands between the toolkit and the canvas, turning the toolkit's input, responses, rectangles
 * and cursors into the canvas's own types and back. show_canvas makes a CanvasSurface for a single
 * frame and passes it to cv::frame, which works through its methods. allocate must come first,
 * because it stores the response that describe, navigate and rulers read afterwards. Ids cross the
 * border as plain values and are turned back into toolkit ids on return.
 */
#include "app/shell/canvas_host.hpp"

#include "app/shell/canvas_areas.hpp"
#include "app/shell/gui_host.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/canvas_gui/navigate.hpp"
#include "zorl/canvas_gui/rulers.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/input.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;

namespace {
namespace canvas_host_detail {

// A press that moved this far (squared points) is a drag, as the pointer tools count it.
constexpr float drag_slop_sq = 9.0f;

// Reads a button without regard to where the press began. The limit is a squared distance, so 9
// means 3 points: a move of 2 across and 2 down gives 8 and is still a click, while 3 straight
// across gives 9 and is a drag. On release exactly one of `clicked` and `drag_stopped` is set.
// `drag_started` isn't filled here.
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

// Buttons are numbered 0 primary, 1 secondary and 2 middle. Each starts with the raw facts, then
// the canvas widget's response replaces some of them. `down`, `pressed` and `released` stay raw
// for all three, and the middle button is raw throughout.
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
  // The tools read a double click as the release of its second press, the click that
  // completes it; the toolkit's own flag comes with the press, a frame earlier, when
  // the button transitions come one per frame.
  in.buttons[0].double_clicked =
      response.clicked && ctx.button_state(gui::PointerButton::Primary).clicks == 2;
  // The drag facts come from the widget for the same reason as the click: a press that began on a
  // panel and moved over the canvas would pass the distance test in button_facts, yet it is no
  // drag of the canvas.
  in.buttons[0].drag_started = response.drag_started;
  in.buttons[0].dragged = response.dragged;
  in.buttons[0].drag_stopped = response.drag_stopped;
  in.buttons[1].clicked = response.secondary_clicked;
  // The first button in this order that is down or just released gives the origin, so the primary
  // one wins when two are held. The frame of the release counts too, since `down` is already false
  // there and a tool finishing a drag may still need its start.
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

// Matches presses only, so the releases of Enter and Space stay among the events.
void CanvasSurface::drop_enter_and_space() {
  (void)area_.ctx().take([](const gui::InputEvent& e) {
    const auto* k = std::get_if<gui::event::Key>(&e);
    return k != nullptr && k->pressed && (k->key == gui::Key::Enter || k->key == gui::Key::Space);
  });
}

// Claims all the room left in the area as one widget that takes clicks and drags. The response is
// kept in `response_`, and the input handed back is read from that same response, so both describe
// the same frame.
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

// Publishes the canvas for assistive technology. The bounds come from the stored response, so this
// has to follow allocate. A missing value is published as empty text, and a disabled canvas still
// counts as focusable.
void CanvasSurface::describe(WidgetId id, std::string_view name, bool enabled, std::optional<std::string> value) {
  gui::AccessNode& node = area_.ctx().publish_node(gui::WidgetId::from_value(id), gui::Role::Canvas);
  node.label = std::string(name);
  node.value = value.value_or(std::string());
  node.disabled = !enabled;
  node.focusable = true;
  node.bounds = response_.rect;
}

// This is the size of the whole window rectangle given to the surface, not of the canvas widget.
cv::ScreenPt CanvasSurface::content_size() const { return {window_.width(), window_.height()}; }

// The camera is changed in place, and the flags tell the caller what happened to it. The stored
// response is used, so allocate must have run in this frame.
CanvasState::NavFlags CanvasSurface::navigate(zorl::canvas::Camera2d& camera, const cv::NavRequest& request) {
  const zorl::canvas_gui::NavOptions options{request.navigation, request.primary_pans, request.secondary_pans,
                                             request.wheel_and_pinch};
  const zorl::canvas_gui::NavOutcome out = zorl::canvas_gui::navigate(area_, response_, camera, options);
  return {out.grabbed, out.panning, out.changed};
}

gui::Context& CanvasSurface::context() { return area_.ctx(); }
const gui::Painter& CanvasSurface::painter() const { return area_.painter(); }

gui::CursorIcon cursor_icon(cv::Cursor cursor) {
  switch (cursor) {
    case cv::Cursor::Default: return gui::CursorIcon::Default;
    case cv::Cursor::Crosshair: return gui::CursorIcon::Crosshair;
    case cv::Cursor::ResizeLeftRight: return gui::CursorIcon::ResizeHorizontal;
    case cv::Cursor::OpenHand:
    case cv::Cursor::Grab: return gui::CursorIcon::Grab;
    case cv::Cursor::Grabbing: return gui::CursorIcon::Grabbing;
    case cv::Cursor::Text: return gui::CursorIcon::Text;
    case cv::Cursor::PointingHand: return gui::CursorIcon::PointingHand;
    case cv::Cursor::Move: return gui::CursorIcon::Move;
    case cv::Cursor::Alias: return gui::CursorIcon::Alias;
    case cv::Cursor::NotAllowed: return gui::CursorIcon::NotAllowed;
    case cv::Cursor::ResizeUpDown: return gui::CursorIcon::ResizeVertical;
    case cv::Cursor::ResizeNwSe: return gui::CursorIcon::ResizeNwSe;
    case cv::Cursor::ResizeNeSw: return gui::CursorIcon::ResizeNeSw;
    case cv::Cursor::Progress: return gui::CursorIcon::Progress;
  }
  // Reached only by a value outside the enumeration. The switch has no default case, so a compiler
  // can point out a new cursor that lacks a mapping.
  return gui::CursorIcon::Default;
}

void CanvasSurface::set_cursor(cv::Cursor cursor) { area_.ctx().set_cursor(cursor_icon(cursor)); }

void CanvasSurface::request_repaint_after(double seconds) { area_.ctx().request_repaint_after(seconds); }

cv::KnobInput CanvasSurface::knob(const cv::KnobRequest& wanted) {
  gui::Context& ctx = area_.ctx();
  // The index is mixed into the id, so handles that share a name, such as those of one selection,
  // keep separate hover, drag and focus.
  const gui::WidgetId id = gui::WidgetId::named(wanted.id).with(wanted.index);
  const float h = wanted.size * 0.5f;
  // A square round the centre: size 12 at (100, 50) covers (94, 44) to (106, 56). A given area
  // replaces it entirely, and then centre and size have no effect on the rectangle.
  gui::Rect rect{{wanted.centre.x - h, wanted.centre.y - h}, {wanted.centre.x + h, wanted.centre.y + h}};
  if (wanted.area) rect = gui::Rect{{wanted.area->min_x, wanted.area->min_y}, {wanted.area->max_x, wanted.area->max_y}};
  gui::Sense sense = gui::Sense::click_and_drag();
  gui::Role role = gui::Role::Slider;
  // The kind decides both what the handle reacts to and how it is announced. Knob keeps the
  // defaults set above; Line changes only the sense, as its role is never published.
  switch (wanted.sense) {
    case cv::KnobSense::Knob: break;
    case cv::KnobSense::Band: sense = gui::Sense::drags(); role = gui::Role::Button; break;
    case cv::KnobSense::Line: sense = gui::Sense{true, true, false}; break;
    case cv::KnobSense::Label: sense = gui::Sense::hover(); role = gui::Role::Status; break;
  }
  const gui::Response r = area_.interact(id, rect, sense);
  if (wanted.sense == cv::KnobSense::Knob) ui::widgets::keep_arrows(area_, r);
  // Lines work with the pointer but get no accessibility node. For the other kinds the node takes
  // its flags from the same sense as the interaction, so what is announced agrees with what the
  // handle accepts.
  if (wanted.sense != cv::KnobSense::Line) {
    gui::AccessNode& node = ctx.publish_node(id, role);
    node.label = std::string(wanted.name);
    node.value = wanted.value.value_or(std::string());
    node.focusable = sense.focusable;
    node.clickable = sense.interactive();
    node.bounds = rect;
    // A polite live region lets a screen reader speak a changed label without cutting off what it
    // is saying.
    if (wanted.sense == cv::KnobSense::Label) node.live = gui::Live::Polite;
  }

  cv::KnobInput in;
  in.id = id.value();
  in.hovered = r.hovered;
  in.pressed = r.held;
  in.clicked = r.clicked;
  in.drag_started = r.drag_started;
  in.dragged = r.dragged;
  in.drag_stopped = r.drag_stopped;
  in.double_clicked = r.double_clicked;
  in.focused = r.has_focus;
  if (const auto p = ctx.pointer_pos()) in.pointer = cv::ScreenPt{p->x, p->y};
  in.modifiers = plain_modifiers(ctx.modifiers());
  // Keys count only for the focused handle; otherwise one arrow press would move every handle
  // asked about in the frame. The events are read and not removed. Each key sets a flag, so two
  // presses of Left within one frame count as one step.
  if (in.focused) {
    for (const gui::InputEvent& e : ctx.events()) {
      const auto* k = std::get_if<gui::event::Key>(&e);
      if (k == nullptr || !k->pressed) continue;
      switch (k->key) {
        case gui::Key::Left: in.left = true; break;
        case gui::Key::Right: in.right = true; break;
        case gui::Key::Up: in.up = true; break;
        case gui::Key::Down: in.down = true; break;
        case gui::Key::Delete:
        case gui::Key::Backspace: in.delete_key = true; break;
        case gui::Key::Enter: in.enter = true; break;
        default: break;
      }
    }
  }
  return in;
}

// The id is looked up by the enumerator's position, so float_area_ids must keep the order of
// FloatArea. area_last_rect uses the same lookup and would otherwise find a different area. With
// no app the area is still placed, but nothing is drawn into it.
Rect CanvasSurface::floating_area(cv::FloatArea which, cv::ScreenPt at, cv::ScreenPt pivot, bool compact) {
  gui::Area placed;
  placed.id = gui::WidgetId::named(cv::float_area_ids[static_cast<std::size_t>(which)]);
  placed.position = {at.x, at.y};
  placed.pivot = {pivot.x, pivot.y};
  // The bar of actions stands above the pills and the card when they meet.
  placed.order = which == cv::FloatArea::SelectionBar ? gui::Order::Foreground : gui::Order::Middle;
  const gui::Rect shown = gui::show_area(area_.ctx(), placed, [&](gui::Region& r) {
    if (app_ != nullptr) area_content(which, r, *app_, compact);
  });
  return Rect{shown.min.x, shown.min.y, shown.max.x, shown.max.y};
}

std::optional<Rect> CanvasSurface::area_last_rect(cv::FloatArea which) const {
  const auto r = gui::area_last_rect(area_.ctx(), gui::WidgetId::named(cv::float_area_ids[static_cast<std::size_t>(which)]));
  if (!r) return std::nullopt;
  return Rect{r->min.x, r->min.y, r->max.x, r->max.y};
}

void CanvasSurface::rulers(const zorl::canvas::Camera2d& camera, const zorl::canvas::rulers::RulerUnit& unit,
                           std::optional<geom::BBox> selection) {
  zorl::canvas_gui::RulerOptions options;
  options.unit = unit;
  options.thickness = 18.0f;
  // An absent or empty selection leaves the extent unset, so no meaningless box reaches the
  // rulers.
  if (selection && !selection->is_empty()) {
    options.extent = zorl::canvas::Box{{selection->min.x, selection->min.y}, {selection->max.x, selection->max.y}};
  }
  zorl::canvas_gui::rulers(area_, camera, response_.rect, options);
}

// The surface lives for this one call, so its stored response never carries over to the next frame
// and allocate is needed again each time.
void show_canvas(gui::Region& area, App& app, const gui::Rect& window, double now) {
  CanvasSurface surface(area, window, now, &app);
  cv::frame(app, surface);
}

}  // namespace tavelo::app::shell
