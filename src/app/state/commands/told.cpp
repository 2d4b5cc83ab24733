// Told runs on this application: the toast list is the notice list, a sheet, the
// preferences window or the command palette make the window wait, and settling brings
// the front document's linked offsets, stitches and plan up to date and records the run
// as one undo step before the answer leaves.
#include "app/state/commands/told.hpp"

#include <algorithm>

#include "app/state/shapes/offset_form.hpp"

using tavelo::app::App;

std::optional<std::string> zorl::commands::told::Told<App>::error_since(const App& app, std::size_t mark) {
  for (std::size_t i = mark; i < app.toasts.size(); ++i) {
    if (app.toasts[i].error) return app.toasts[i].text;
  }
  return std::nullopt;
}

// A told run is one undo step of its own, as the person's commands are by the idle frame
// that follows each of them: the windowless app has no frames, and the window serves
// every request queued for a frame in that one frame, so two agents' commands would
// otherwise be taken back by a single undo. The step holds what the frame would have made
// of the edit, linked offsets following their sources among it. A drag held by a script
// or text being typed stays one step until it ends, as it does for the person.
void zorl::commands::told::Told<App>::settle(App& app) {
  tavelo::app::refresh_links(app);
  app.rebuild();
  if (!app.front.drag && !app.typing) app.front.history.commit(app.front.design);
}

bool zorl::commands::told::Told<App>::waiting_window(const App& app) {
  return app.sheet != tavelo::app::SheetKind::None || app.command_search_open;
}

void zorl::commands::told::Told<App>::close_waiting_windows(App& app) {
  app.close_sheet();
  app.command_search_open = false;
}
