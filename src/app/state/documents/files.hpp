// Opening design files into tabs, saving the front document, and the recent-files list:
// the documents' steps on files, which the commands, agents and the start-up call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavelo::app {

class App;
class Host;

// Opens a design file in a tab of its own; a file already open comes to the front with
// its unsaved changes kept. A large file opens on a worker (`open_in_background`).
void open_project(App& app, const std::filesystem::path& path, Host& host);
// The file panel for a design, opening the file chosen.
void open_project_dialog(App& app, Host& host);
// Saves the front design to its file, or through the save panel when it has none or
// `save_as` is set.
void save_project(App& app, bool save_as);
// Writes the front design to `path` with the next revision number; a failure is an error
// toast and leaves the revision as it was.
void save_project_to(App& app, const std::filesystem::path& path);
// The name the save and export panels propose for the front design, without its
// extension (`discard::proposed_stem`).
std::string proposed_stem(const App& app);
// Puts `path` first in the recent-files list (at most 10, each once) and stores the library.
void note_recent(App& app, const std::filesystem::path& path);
void clear_recent(App& app);
// Opens a design file of `App::background_open_bytes` or more in a tab that shows its
// progress while a worker reads and plans it; false when the file is smaller, unreadable
// here or no thread is free, and the caller opens it at once. A `reopen` (the session's
// files) leaves the recent-files list alone.
bool open_in_background(App& app, const std::filesystem::path& path, Host& host, bool reopen);
// Stops opening the front tab's file and closes that tab.
void cancel_opening(App& app, Host& host);
// The toast of a design opened under `title`.
std::string opened_text(std::string_view title, bool upgraded, std::uint32_t format);

}  // namespace tavelo::app
