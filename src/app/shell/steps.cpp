// The frame's steps that do not draw: the sew-out player and the toasts' lives and
// actions. Only the state's own
// headers are included, so these run on the recording host in tests.
#include <algorithm>
#include <cmath>
#include <map>

#include "app/shell/steps.hpp"

#include "app/shell/rules.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "diagnostics/diagnostics.hpp"
#include "stitch/plan/survey/survey.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::app {

namespace {
namespace steps_detail {

// The time between two ticks on one window's clock; a first tick counts as one frame at
// 60 frames a second. The state has no field for it, so each window's last tick is kept
// here, on the window's own thread.
float clock_step(const Host& window) {
  thread_local std::map<const Host*, double> last;
  const double now = window.now();
  const auto it = last.find(&window);
  const double step = it == last.end() ? 1.0 / 60.0 : std::max(now - it->second, 0.0);
  last[&window] = now;
  return static_cast<float>(step);
}

}  // namespace steps_detail
}  // namespace

void tick_simulation(App& app, Host& window) {
  // The clock is read every frame, so that the first advance after a press of play is
  // that frame's length and not the time since the player last ran.
  const float dt = steps_detail::clock_step(window);
  Sewout& s = app.front.sewout;
  if (!s.playing) return;
  const shell::PlayerStep step = shell::advance_player(dt, s.speed, s.carry, s.position, app.front.plan.stitches.size());
  s.position = static_cast<std::size_t>(step.position);
  s.carry = step.carry;
  if (step.finished) {
    s.playing = false;
    s.held = false;
  }
  window.request_repaint();
}

void App::expire_toasts(double now) {
  for (auto& t : toasts) {
    if (t.shown < 0) t.shown = now;
  }
  std::erase_if(toasts, [&](const Toast& t) { return !shell::toast_alive(t.shown, now, t.action.has_value(), t.error); });
}

void App::run_toast_action(const ToastAction& action, Host& window) {
  // Copied first: the toast that holds it goes with the others of the same action.
  const ToastAction what = action;
  std::erase_if(toasts, [&](const Toast& t) { return t.action && t.action->second == what; });
  if (const auto* centre = std::get_if<ToastAction::CentreObjects>(&what.what)) {
    centre_objects(*this, centre->ids);
  } else if (const auto* again = std::get_if<ToastAction::StitchRegion>(&what.what)) {
    set_tool(*this, again->tool);
    stitch_region_at(*this, again->at, again->tool, false, false);
  }
  (void)window;
}

}  // namespace tavelo::app
