// Told runs on this application: the toast list is the notice list, a sheet, the
// preferences window or the command palette make the window wait, and settling brings
// the front document's stitches and plan up to date before the answer leaves.
#include "app/state/told.hpp"

#include <algorithm>

#include "diagnostics/diagnostics.hpp"
#include "stitch/plan/survey/survey.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::app {
namespace {
namespace told_detail {

// What the frame's rebuild step does, for the front document. The frame's own step lives
// with the window's drawing code, which this layer may not call.
void rebuild_front(App& app) {
  Doc& d = app.front;
  if (d.replan) {
    if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
    d.plan = stitch::plan_design(d.design, *app.fonts);
    d.warnings = diagnostics::check(d.design, d.plan, *app.fonts);
    d.arrivals = stitch::plan::arrivals(d.plan, d.design.objects.size());
    d.density.reset();
    d.replan = false;
    ++d.plan_generation;
    const std::size_t count = d.plan.stitches.size();
    d.sewout.position = d.sewout.held ? std::min(d.sewout.position, count) : count;
  }
  if (app.show_density && !d.density) d.density = stitch::plan::DensityMap::make(d.plan, 2.0);
}

}  // namespace told_detail
}  // namespace
}  // namespace tavelo::app

using tavelo::app::App;

std::optional<std::string> zorl::commands::told::Told<App>::error_since(const App& app, std::size_t mark) {
  for (std::size_t i = mark; i < app.toasts.size(); ++i) {
    if (app.toasts[i].error) return app.toasts[i].text;
  }
  return std::nullopt;
}

void zorl::commands::told::Told<App>::settle(App& app) { tavelo::app::told_detail::rebuild_front(app); }

bool zorl::commands::told::Told<App>::waiting_window(const App& app) {
  return app.sheet != tavelo::app::SheetKind::None || app.command_search_open;
}

void zorl::commands::told::Told<App>::close_waiting_windows(App& app) {
  app.close_sheet();
  app.command_search_open = false;
}
