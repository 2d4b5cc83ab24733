/*
 * Does the work of a sheet change once, by comparing the open kind with the one last seen.
 */
#include "app/state/documents/sheet_focus.hpp"

#include <utility>

#include "app/state/core/app.hpp"
#include "app/state/documents/restore.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/session_steps.hpp"

namespace tavelo::app {
namespace sheets {

void track_dialog_focus(App& app, Host& host) {
  if (app.sheet == app.sheet_seen) return;
  // Going from one sheet straight to another keeps the focus saved before the first.
  if (app.sheet_seen == SheetKind::None) app.focus_before_sheet = host.focused();
  if (app.sheet == SheetKind::None) {
    app.focus_return = std::exchange(app.focus_before_sheet, std::nullopt);
    app.focus_return_frames = 2;
  }
  if (app.sheet_seen == SheetKind::Recover) {
    // The textures are freed before the list is cleared, as the list holds their ids.
    for (const TextureId id : recover_thumbs(app)) host.free_texture(id);
    recover_thumbs(app).clear();
    restore::leave(app);
  }
  // A removal waits only while the threads sheet that asked is the one shown.
  sheet_forms(app).threads.pending_removal.reset();
  // Updated after the tests above, which need the kind being left.
  app.sheet_seen = app.sheet;
  app.autofocus_pending = true;
}

}  // namespace sheets
}  // namespace tavelo::app
