// The window's side of the session file: the open-files list of the tabs, and writing it
// when it changed.
#include <system_error>

#include "app/state/core/app.hpp"
#include "app/state/core/session.hpp"
#include "zorl/product/files.hpp"

namespace tavelo::app {

tabs::Session App::session() const {
  tabs::Session out;
  for (std::size_t p = 0; p < tab_count(); ++p) {
    const Doc* doc = doc_at(p);
    if (doc == nullptr || !doc->path) continue;
    if (p == front_index) out.front = out.files.size();
    out.files.push_back(*doc->path);
  }
  return out;
}

void App::write_session() {
  // Screen staging and the headless run never restore, so they never write either.
  if (!session_restored) return;
  tabs::Session now = session();
  if (last_session && *last_session == now) return;
  if (const auto text = tabs::session_text(now)) {
    const std::filesystem::path file = tabs::session_file(data_dir);
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    // A failed write is not retried until the list changes again.
    // The designs a person has open are theirs alone, like their recovery copies.
    (void)zorl::product::write_atomic_private(file, *text);
  }
  last_session = std::move(now);
}

}  // namespace tavelo::app
