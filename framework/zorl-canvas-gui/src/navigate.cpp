/*
 * Turns one frame of toolkit input into a camera move. navigate loads the last frame's pan flag,
 * gathers the input with read_frame and read_pan_input, runs step and stores the new flag under
 * the same key. step works on its arguments alone and handles zooming before pan drags. The same
 * flag value has to reach read_pan_input and step, since it decides in both whether a drag may
 * start or one is being continued.
 */
#include "zorl/canvas_gui/navigate.hpp"

#include <cmath>
#include <variant>

#include "zorl/gui/context.hpp"
#include "zorl/gui/input.hpp"
#include "zorl/gui/region.hpp"

namespace zorl::canvas_gui {

namespace {
namespace navigate_detail {

bool inside(const gui::Rect& r, gui::Vec2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

canvas::Box box_of(const gui::Rect& r) {
  return {{static_cast<double>(r.min.x), static_cast<double>(r.min.y)},
          {static_cast<double>(r.max.x), static_cast<double>(r.max.y)}};
}

// Rejects zero, negatives, NaN, infinities and subnormals; step then takes the pinch as a factor
// of 1.
bool positive_normal(float v) { return std::isnormal(v) && v > 0; }

}  // namespace navigate_detail
}  // namespace

StepResult step(const Frame& frame, const PanInput& in, canvas::Camera2d& camera, const NavOptions& options,
                bool pan_flag) {
  using navigate_detail::inside;
  StepResult out;
  const double zoom0 = camera.zoom;
  const canvas::Point pan0 = camera.pan;
  const canvas::nav::Navigation& nav = options.navigation;

  // Wheel and pinch, only over the canvas itself.
  if (options.zoom_enabled && in.hovered && in.hover_pos && inside(in.rect, *in.hover_pos)) {
    const double sign = nav.zoom_up_in ? 1.0 : -1.0;
    const double v = nav.zoom_speed;
    const double p = navigate_detail::positive_normal(frame.pinch) ? static_cast<double>(frame.pinch) : 1.0;
    // exp turns a wheel distance into a ratio, so opposite turns cancel: at speed 1 a plain turn
    // of 50 points gives exp(0.09), about 1.094, and one of -50 its inverse.
    const double command = std::exp(sign * command_zoom_rate * v * static_cast<double>(frame.command_zoom));
    const double plain = std::exp(sign * plain_zoom_rate * v * static_cast<double>(frame.scroll.y));
    double factor = p;
    if (nav.wheel_pans) {
      // Panning comes before zoom_at below, so the zoom holds the world point that lies under the
      // pointer after this shift.
      camera.pan.x += static_cast<double>(frame.scroll.x);
      camera.pan.y += static_cast<double>(frame.scroll.y);
      factor *= command;
    } else if (nav.command_zooms) {
      factor *= plain * command;
    } else {
      camera.pan.x += static_cast<double>(frame.command_wheel.x);
      camera.pan.y += static_cast<double>(frame.command_wheel.y);
      factor *= plain;
    }
    const canvas::Point at{static_cast<double>(in.hover_pos->x), static_cast<double>(in.hover_pos->y)};
    (void)camera.zoom_at(navigate_detail::box_of(in.rect), at, factor);
  }

  // Pan drags.
  const bool hands = options.pan_tool || frame.space;
  bool starting = false;
  if (in.drag_started) {
    // The buttons, the tool and Space are asked only as a drag starts. Later frames go by
    // pan_flag, so letting go of Space does not end a pan.
    starting = in.middle_down || (options.secondary_pans && in.secondary_down) || (hands && in.primary_down);
  }
  if (starting || pan_flag) {
    if (starting) {
      // The toolkit sees a drag only after some movement: catch up from the press.
      if (in.hover_pos && in.press_pos) {
        // The way from the press already contains this frame's delta, which is why the delta is
        // added in the other branch only.
        camera.pan.x += static_cast<double>(in.hover_pos->x - in.press_pos->x);
        camera.pan.y += static_cast<double>(in.hover_pos->y - in.press_pos->y);
      }
    } else if (in.dragged) {
      camera.pan.x += static_cast<double>(in.delta.x);
      camera.pan.y += static_cast<double>(in.delta.y);
    }
    out.cursor = HandCursor::Closed;
    // A drag that starts and stops within one frame moves the camera and grabs the pointer, but
    // leaves no flag for the next frame.
    if (in.dragged && !in.drag_stopped) {
      out.pan_flag = true;
      out.outcome.grabbed = true;
      out.outcome.panning = true;
    } else if (starting) {
      out.outcome.grabbed = true;
    }
  } else if (hands && in.hovered) {
    out.cursor = HandCursor::Open;
  }
  // With the pan tool or Space, hovering alone takes the pointer, before a button goes down.
  if (!out.outcome.panning && in.hovered && hands) out.outcome.grabbed = true;
  out.outcome.changed = camera.zoom != zoom0 || camera.pan.x != pan0.x || camera.pan.y != pan0.y;
  return out;
}

Frame read_frame(const gui::Context& ctx) {
  Frame f;
  for (const gui::InputEvent& e : ctx.events()) {
    const auto* s = std::get_if<gui::event::Scroll>(&e);
    if (s == nullptr) continue;
    if (s->modifiers.command) {
      f.command_wheel.x += s->delta.x;
      f.command_wheel.y += s->delta.y;
      f.command_zoom += s->delta.y;
    } else {
      f.scroll.x += s->delta.x;
      f.scroll.y += s->delta.y;
    }
  }
  f.space = ctx.key_down(gui::Key::Space) && !ctx.text_editing();
  return f;
}

PanInput read_pan_input(const gui::Context& ctx, const gui::Response& r, bool pan_flag) {
  using gui::PointerButton;
  PanInput in;
  in.rect = r.rect;
  in.hovered = r.hovered;
  in.hover_pos = ctx.pointer_pos();
  in.delta = ctx.pointer_delta();
  const auto primary = ctx.button_state(PointerButton::Primary);
  const auto secondary = ctx.button_state(PointerButton::Secondary);
  const auto middle = ctx.button_state(PointerButton::Middle);
  in.primary_down = primary.down;
  in.secondary_down = secondary.down;
  in.middle_down = middle.down;
  // A press on the canvas that has moved past the click distance.
  const auto drags_from_canvas = [&](const gui::Context::ButtonState& st) {
    // Both sides of the distance test are squared, which spares a square root.
    return st.down && st.press_pos && navigate_detail::inside(r.rect, *st.press_pos) &&
           st.max_drag_sq >= gui::click_slop * gui::click_slop;
  };
  if (!pan_flag) {
    if (r.drag_started) {
      in.drag_started = true;
      in.dragged = true;
      in.drag_stopped = r.drag_stopped;
      in.press_pos = primary.press_pos;
    } else if (r.hovered && drags_from_canvas(middle)) {
      in.drag_started = in.dragged = true;
      in.press_pos = middle.press_pos;
      in.primary_down = false;
    } else if (r.hovered && drags_from_canvas(secondary)) {
      in.drag_started = in.dragged = true;
      in.press_pos = secondary.press_pos;
      // Otherwise, with secondary_pans off, a primary button held at the same time would start
      // this pan under the pan tool or Space.
      in.primary_down = false;
    }
  } else {
    const bool held = primary.down || secondary.down || middle.down;
    // The release frame still counts as dragged, so its last movement reaches the camera, while
    // drag_stopped makes step drop the flag.
    in.dragged = held || primary.released || secondary.released || middle.released;
    in.drag_stopped = !held;
  }
  return in;
}

NavOutcome navigate(gui::Region& area, const gui::Response& response, canvas::Camera2d& camera,
                    const NavOptions& options) {
  gui::Context& ctx = area.ctx();
  const gui::WidgetId key = response.id.with("zorl_canvas_pan");
  const bool was = ctx.memory().temp<bool>(key, false);
  const Frame frame = read_frame(ctx);
  const PanInput input = read_pan_input(ctx, response, was);
  const StepResult result = step(frame, input, camera, options, was);
  // Written on every call, so the flag falls back to false as soon as step reports no running pan.
  ctx.memory().temp<bool>(key, false) = result.pan_flag;
  if (result.cursor == HandCursor::Open) ctx.set_cursor(gui::CursorIcon::Grab);
  if (result.cursor == HandCursor::Closed) ctx.set_cursor(gui::CursorIcon::Grabbing);
  return result.outcome;
}

}  // namespace zorl::canvas_gui
