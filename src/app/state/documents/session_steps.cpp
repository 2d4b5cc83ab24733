// The window's side of the session file: the open-files list of the tabs, and writing it
// when it changed; and the slots' records of the session, the recovery copies and the
// recover sheet.
#include <system_error>

#include "app/state/core/app.hpp"
#include "app/state/core/session.hpp"
#include "app/state/documents/session_steps.hpp"
#include "zorl/product/files.hpp"

namespace tavelo::app {

namespace {
namespace session_detail {

struct Kept {
  std::optional<tabs::Session> last_session;
  std::shared_ptr<SessionLock> session_lock;
  std::shared_ptr<CopyWriter> copy_writer;
  std::vector<TextureId> recover_thumbs;
};

}  // namespace session_detail
}  // namespace

std::optional<tabs::Session>& last_session(App& app) { return app.slots.get<session_detail::Kept>().last_session; }
const std::optional<tabs::Session>& last_session(const App& app) {
  return app.slots.get<session_detail::Kept>().last_session;
}
std::shared_ptr<SessionLock>& session_lock(App& app) { return app.slots.get<session_detail::Kept>().session_lock; }
std::shared_ptr<CopyWriter>& copy_writer(App& app) { return app.slots.get<session_detail::Kept>().copy_writer; }
std::vector<TextureId>& recover_thumbs(App& app) { return app.slots.get<session_detail::Kept>().recover_thumbs; }

tabs::Session session(const App& app) {
  tabs::Session out;
  for (std::size_t p = 0; p < app.tab_count(); ++p) {
    const Doc* doc = app.doc_at(p);
    if (doc == nullptr || !doc->path) continue;
    if (p == app.front_index) out.front = out.files.size();
    out.files.push_back(*doc->path);
  }
  return out;
}

void write_session(App& app) {
  // Screen staging and the headless run never restore, so they never write either.
  if (!app.session_restored) return;
  tabs::Session now = session(app);
  std::optional<tabs::Session>& last = last_session(app);
  if (last && *last == now) return;
  if (const auto text = tabs::session_text(now)) {
    const std::filesystem::path file = tabs::session_file(app.data_dir);
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    // A failed write is not retried until the list changes again.
    // The designs a person has open are theirs alone, like their recovery copies.
    (void)zorl::product::write_atomic_private(file, *text);
  }
  last = std::move(now);
}

}  // namespace tavelo::app
