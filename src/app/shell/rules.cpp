#include "app/shell/rules.hpp"

#include "app/state/canvas/paint_pieces.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavelo::app::shell {

double toast_life(bool has_action, bool error) { return canvas::toast_life(has_action, error); }

bool toast_alive(double shown, double now, bool has_action, bool error) {
  return now - shown < toast_life(has_action, error);
}

double toast_wake_after(std::span<const ToastTimes> toasts, double now) {
  double first = std::numeric_limits<double>::infinity();
  for (const ToastTimes& t : toasts) first = std::min(first, t.shown + toast_life(t.has_action, t.error) - now);
  // A millisecond past the end, so the frame it wakes for finds the toast gone even when
  // the sums round a hair short of its life.
  constexpr double past_the_end = 1e-3;
  return std::max(first, 0.0) + past_the_end;
}

PlayerStep advance_player(float dt, float speed, float carry, std::uint64_t position, std::uint64_t count) {
  // A stalled frame moves the player no further than a tenth of a second would.
  const float step = std::min(dt, 0.1f);
  const float x = step * speed + carry;
  const float whole = std::floor(x);
  PlayerStep out;
  // Negative or not-a-number advances move nothing.
  const std::uint64_t n = whole > 0 ? static_cast<std::uint64_t>(whole) : 0;
  // A speed that is not a number would leave the player stuck on a carry that is none.
  out.carry = std::isfinite(x) ? x - static_cast<float>(n) : 0.0f;
  out.position = position >= count ? count : position + std::min(n, count - position);
  out.finished = out.position >= count;
  return out;
}

double round_tenth(double value) { return std::round(value * 10.0) / 10.0; }

PanelWidths order_widths(float content) {
  return {std::clamp(0.19f * content, 200.0f, 300.0f), 200.0f, std::max(0.30f * content, 220.0f)};
}

PanelWidths props_widths(float content) {
  return {std::clamp(0.25f * content, 260.0f, 380.0f), 260.0f, std::max(0.36f * content, 280.0f)};
}

}  // namespace tavelo::app::shell
