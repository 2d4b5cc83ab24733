// A pointer driven over the canvas frame by frame, as the shell's canvas widget reports
// it: a press, moves and a release become one `CanvasInput` per frame, a move of 3
// points or more from the press starts a drag, and a release that ended no drag is a
// click. The frames go to whatever handler the test gives.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/canvas_view.hpp"

namespace canvas_test {

using tavelo::app::canvas::CanvasInput;
using tavelo::app::canvas::Cursor;
using tavelo::app::canvas::ScreenPt;
using tavelo::app::canvas::View;

// An 800 × 600 canvas at `zoom` points per mm with the hoop centre in its middle, y down.
inline View view_at(double zoom) {
  View v;
  v.screen = {{0.0, 0.0}, {800.0, 600.0}};
  v.zoom = zoom;
  v.zoom_f32 = static_cast<float>(zoom);
  return v;
}

class Pointer {
 public:
  using Handler = std::function<Cursor(const CanvasInput&)>;
  explicit Pointer(Handler handler) : handler_(std::move(handler)) {}

  std::uint8_t modifiers = 0;
  double time = 0.0;

  Cursor hover(ScreenPt at) {
    at_ = at;
    return frame({});
  }
  Cursor press(ScreenPt at) {
    at_ = at;
    origin_ = at;
    down_ = true;
    dragging_ = false;
    tavelo::app::canvas::ButtonFacts b;
    b.pressed = true;
    return frame(b);
  }
  Cursor move(ScreenPt at) {
    at_ = at;
    tavelo::app::canvas::ButtonFacts b;
    if (down_ && !dragging_ && std::hypot(at.x - origin_.x, at.y - origin_.y) >= 3.0f) {
      dragging_ = true;
      b.drag_started = true;
    }
    b.dragged = dragging_;
    return frame(b);
  }
  Cursor release() {
    tavelo::app::canvas::ButtonFacts b;
    b.released = true;
    b.clicked = !dragging_;
    b.drag_stopped = dragging_;
    down_ = false;
    dragging_ = false;
    return frame(b);
  }
  Cursor click(ScreenPt at) {
    press(at);
    return release();
  }
  Cursor double_click(ScreenPt at) {
    click(at);
    press(at);
    tavelo::app::canvas::ButtonFacts b;
    b.released = true;
    b.clicked = true;
    b.double_clicked = true;
    down_ = false;
    return frame(b);
  }
  // A press at `from`, moves in `steps` equal parts to `to`, and the release.
  void drag(ScreenPt from, ScreenPt to, int steps = 4) {
    press(from);
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    release();
  }

 private:
  Cursor frame(tavelo::app::canvas::ButtonFacts b) {
    CanvasInput in;
    in.hovered = true;
    in.pointer = at_;
    if (down_ || b.released) in.press_origin = origin_;
    b.down = down_;
    in.buttons[0] = b;
    in.modifiers = modifiers;
    in.time = (time += 1.0 / 60.0);
    return handler_(in);
  }

  Handler handler_;
  ScreenPt at_;
  ScreenPt origin_;
  bool down_ = false;
  bool dragging_ = false;
};

}  // namespace canvas_test
