// Stand-ins for the frame's steps that later work builds (the digitizing jobs, the whole
// quit with its questions): weak, so the real definitions replace them at link time.
// Compiled on its own, never in a unity batch with a real definition.
#include <algorithm>

#include "app/state/app.hpp"

namespace tavelo::app {

// The edit operations' own version also resets the canvas interaction.
[[gnu::weak]] void App::set_tool(Tool next) { tool = next; }

// No background jobs run in this build.
[[gnu::weak]] void App::poll_jobs(Host& /*window*/) {}

// The quit asks about the first changed document with objects that was not answered yet;
// with none left the window closes.
[[gnu::weak]] void App::continue_quit(Host& window) {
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
