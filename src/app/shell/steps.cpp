// The frame's steps that do not draw: the sew-out player, bringing the plan up to date, the toasts' lives and actions,
// the undo snapshot and the answers of a closing tab's question. Only the state's own
// headers are included, so these run on the recording host in tests.
#include <algorithm>
#include <cmath>
#include <map>

#include "app/shell/rules.hpp"
#include "app/state/app.hpp"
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

void App::tick_simulation(Host& window) {
  Sewout& s = front.sewout;
  if (!s.playing) return;
  const float dt = steps_detail::clock_step(window);
  const shell::PlayerStep step = shell::advance_player(dt, s.speed, s.carry, s.position, front.plan.stitches.size());
  s.position = static_cast<std::size_t>(step.position);
  s.carry = step.carry;
  if (step.finished) {
    s.playing = false;
    s.held = false;
  }
  window.request_repaint();
}

void App::rebuild() {
  Doc& d = front;
  if (d.replan) {
    // Planning generates what has no cache and assembles the design: no engine work at
    // all for a design whose plan is current.
    d.plan = fonts ? stitch::plan_design(d.design, *fonts) : stitch::plan_design(d.design);
    if (fonts) {
      d.warnings = diagnostics::check(d.design, d.plan, *fonts);
    } else {
      lettering::FontCache own;
      d.warnings = diagnostics::check(d.design, d.plan, own);
    }
    d.arrivals = stitch::plan::arrivals(d.plan, d.design.objects.size());
    d.density.reset();
    d.replan = false;
    ++d.plan_generation;
    const std::size_t count = d.plan.stitches.size();
    d.sewout.position = d.sewout.held ? std::min(d.sewout.position, count) : count;
  }
  if (show_density && !d.density) d.density = stitch::plan::DensityMap::make(d.plan, 2.0);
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
    centre_objects(centre->ids);
  } else if (const auto* again = std::get_if<ToastAction::StitchAgain>(&what.what)) {
    set_tool(again->tool);
    (void)window;
  }
}

void App::autosave(Host& window) {
  // A snapshot never interrupts a drag or a field being typed into.
  if (window.pointer_down() || typing) return;
  front.history.commit(front.design);
}

}  // namespace tavelo::app

namespace tavelo::app {

void App::answer_discard(DiscardAnswer answer, Host& window) {
  if (!pending_close) {
    close_sheet();
    return;
  }
  const Closing closing = *pending_close;
  close_sheet();
  if (std::holds_alternative<Closing::Quit>(closing.what)) {
    switch (answer) {
      case DiscardAnswer::Save:
        save_project(false);
        if (!front.edited) continue_quit(window);
        else pending_close.reset();
        break;
      case DiscardAnswer::DontSave:
        quit_ids.push_back(front.id);
        continue_quit(window);
        break;
      case DiscardAnswer::Cancel:
        quit_ids.clear();
        pending_close.reset();
        break;
    }
    return;
  }
  pending_close.reset();
  const std::uint64_t id = std::get<Closing::CloseTab>(closing.what).doc;
  const auto position = position_of(id);
  if (!position) return;  // the document went meanwhile
  switch (answer) {
    case DiscardAnswer::Save: {
      // Saved in place the tab goes; a design with no file yet asks where first and
      // stays open, so a cancelled panel loses nothing.
      save_project(false);
      const Doc* doc = doc_at(*position);
      if (doc != nullptr && doc->id == id && !doc->edited) remove_tab(*position, window);
      break;
    }
    case DiscardAnswer::DontSave: remove_tab(*position, window); break;
    case DiscardAnswer::Cancel: break;
  }
}

// No background jobs run in this build.
void App::poll_jobs(Host& /*window*/) {}

// The quit asks about the first changed document with objects that was not answered yet;
// with none left the window closes.
void App::continue_quit(Host& window) {
  for (std::size_t i = 0; i < tab_count(); ++i) {
    const Doc* d = doc_at(i);
    if (d == nullptr || !d->edited || d->design.objects.empty()) continue;
    if (std::find(quit_ids.begin(), quit_ids.end(), d->id) != quit_ids.end()) continue;
    switch_tab(i, window);
    pending_close = Closing{Closing::Quit{}};
    open_sheet(SheetKind::ConfirmDiscard);
    return;
  }
  pending_close.reset();
  quit_confirmed = true;
  window.send_close();
}

}  // namespace tavelo::app
