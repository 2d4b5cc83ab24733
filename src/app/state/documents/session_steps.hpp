// The documents' steps for the work that outlives a run: the open-files list written to
// `session.json` and reopened at start, and the periodic recovery copies of changed
// designs. The records they keep (the last list written, this run's lock on its copies
// and the worker that writes them) live in the window's slots.
#pragma once

#include <memory>
#include <optional>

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

}  // namespace tavelo::app
