// The documents' steps for the work that outlives a run: the open-files list written to
// `session.json` and reopened at start, the periodic recovery copies of changed designs,
// and the recover sheet's copies found at start. The records they keep (the last list
// written, this run's lock on its copies, the worker that writes them, the recover sheet's
// textures) live in the window's slots.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/state/core/host.hpp"
#include "app/state/core/session.hpp"

namespace tavelo::app {

class App;
struct SessionLock;
struct CopyWriter;

// ---- the session file ----

// The current open-files list, in tab order.
tabs::Session session(const App& app);
// Writes the open-files list when it differs from the one written last; nothing before
// the start-up restored the last one (screen staging and the headless run never do).
void write_session(App& app);
// Start-up: reopens the files of `session.json` with its messages.
void restore_session(App& app, Host& host);
// The open-files list last written to `session.json`, or taken at start.
std::optional<tabs::Session>& last_session(App& app);
const std::optional<tabs::Session>& last_session(const App& app);

// ---- recovery copies ----

// This run's hold on its recovery copies, so a second window leaves them alone; and the
// worker that writes large copies off the window's thread (`recovery.hpp`). Both are made
// at start; a windowless run has neither.
std::shared_ptr<SessionLock>& session_lock(App& app);
std::shared_ptr<CopyWriter>& copy_writer(App& app);
// The frame's idle work: commits the pending undo step unless a drag or typing runs, and
// writes the copies of changed documents that fell due.
void autosave(App& app, Host& host);

// ---- the recover sheet ----

// Lists the recovery copies no live window holds, for the recover sheet.
void collect_recoveries(App& app);
// The recover sheet's two answers: every copy reopened in a tab, or every copy deleted.
void restore_recovered(App& app, Host& host);
void discard_recovered(App& app);
// The recover sheet's preview textures, freed when that sheet is left.
std::vector<TextureId>& recover_thumbs(App& app);

}  // namespace tavelo::app
