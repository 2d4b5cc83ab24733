// Told runs on this application: the toast list is the notice list, a sheet, the
// preferences window or the command palette make the window wait, and settling brings
// the front document's stitches and plan up to date before the answer leaves.
#include "app/state/commands/told.hpp"

#include <algorithm>

using tavelo::app::App;

std::optional<std::string> zorl::commands::told::Told<App>::error_since(const App& app, std::size_t mark) {
  for (std::size_t i = mark; i < app.toasts.size(); ++i) {
    if (app.toasts[i].error) return app.toasts[i].text;
  }
  return std::nullopt;
}

void zorl::commands::told::Told<App>::settle(App& app) { app.rebuild(); }

bool zorl::commands::told::Told<App>::waiting_window(const App& app) {
  return app.sheet != tavelo::app::SheetKind::None || app.command_search_open;
}

void zorl::commands::told::Told<App>::close_waiting_windows(App& app) {
  app.close_sheet();
  app.command_search_open = false;
}
