// Stand-ins for the members the tab and file flows call before the file panels and the
// edit operations are built: weak, so the real definitions replace them at link time.
// Compiled on its own (never in a unity batch) so that no real definition meets them in
// one translation unit.
#include "app/state/app.hpp"

namespace tavelo::app {

[[gnu::weak]] void App::finish_direction_drag() {
  if (front.drag && std::holds_alternative<Drag::Direction>(front.drag->what)) front.drag.reset();
}

[[gnu::weak]] void App::ask_panel(
    panel::Request request,
    std::function<void(App&, Host&, std::optional<std::vector<std::filesystem::path>>)> then) {
  if (host == nullptr) return;
  const panel::Ticket ticket = host->open_panel(request);
  panels.push_back(PendingPanel{ticket, std::move(request), std::move(then)});
}

[[gnu::weak]] void App::poll_panels(Host& window) {
  for (std::size_t i = 0; i < panels.size();) {
    const panel::Answer answer = window.poll_panel(panels[i].ticket);
    if (answer.status == panel::Status::Waiting) {
      ++i;
      continue;
    }
    PendingPanel done = std::move(panels[i]);
    panels.erase(panels.begin() + static_cast<std::ptrdiff_t>(i));
    std::optional<std::vector<std::filesystem::path>> paths;
    if (answer.status == panel::Status::Chosen && !answer.paths.empty()) paths = answer.paths;
    if (done.then) done.then(*this, window, std::move(paths));
  }
}

[[gnu::weak]] void App::pick_file(std::function<void(App&, Host&, std::optional<std::filesystem::path>)> then) {
  panel::Request request{panel::Kind::OpenOne, {{"Tavelo design", {"tavel", "qdx", "json"}}}, {}, {}};
  ask_panel(std::move(request), [then = std::move(then)](App& app, Host& window, auto paths) {
    then(app, window, paths ? std::optional(paths->front()) : std::nullopt);
  });
}

[[gnu::weak]] void App::save_file(std::string label, std::string extension, std::string default_name,
                                  std::function<void(App&, Host&, std::optional<std::filesystem::path>)> then) {
  panel::Request request{panel::Kind::Save, {{std::move(label), {std::move(extension)}}}, std::move(default_name), {}};
  ask_panel(std::move(request), [then = std::move(then)](App& app, Host& window, auto paths) {
    then(app, window, paths ? std::optional(paths->front()) : std::nullopt);
  });
}

}  // namespace tavelo::app
