// The frame's rules over plain values, kept apart from the drawing so that each can be
// checked by itself: how long a toast lives, how the sew-out player advances, where a
// centred selection goes, and the sizes of the side panels.
#pragma once

#include <cstdint>
#include <span>

namespace tavelo::app::shell {

// Seconds a toast stays on screen: 9.0 with an action button, else 6.0 for an error, else 3.6.
double toast_life(bool has_action, bool error);
// A toast first shown at `shown` is still alive at `now`.
bool toast_alive(double shown, double now, bool has_action, bool error);
// Seconds from `now` until just after the first of the toasts goes (a millisecond past
// its end, at once when overdue); infinite with none. Nothing on a toast moves while it is shown, so its going is the one change
// the window must wake for.
struct ToastTimes {
  double shown = 0;
  bool has_action = false;
  bool error = false;
};
double toast_wake_after(std::span<const ToastTimes> toasts, double now);

// One advance of the sew-out player.
struct PlayerStep {
  std::uint64_t position = 0;
  float carry = 0;
  bool finished = false;  // the position reached the end of the plan
};
// dt (capped at 0.1 s) × speed + carry whole stitches on, the fraction carried over, never
// past `count`.
PlayerStep advance_player(float dt, float speed, float carry, std::uint64_t position, std::uint64_t count);

// A coordinate taken to the nearest 0.1 mm, halves away from zero.
double round_tenth(double value);

// The side panels' widths for a window whose content is `content` points wide.
struct PanelWidths {
  float default_width = 0;
  float min_width = 0;
  float max_width = 0;
};
// "order": 0.19 × content within 200..300; between 200 and max(0.30 × content, 220).
PanelWidths order_widths(float content);
// "props": 0.25 × content within 260..380; between 260 and max(0.36 × content, 280).
PanelWidths props_widths(float content);

}  // namespace tavelo::app::shell
