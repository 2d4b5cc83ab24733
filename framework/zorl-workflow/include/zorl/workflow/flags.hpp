// What a script-driven run asks of the application beyond injected input: its file
// dialogs take the script's queued answers instead of waiting for a person, its window
// paints even while hidden, and files a script drops reach the window as if dragged there.
// The queue and the run marks belong to the window's thread (each thread has its own);
// the mark that a script drives the run is the process's, set once before the window.
#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorl::workflow {

// What a file, files or folder dialog does instead of asking the person.
struct DialogAnswer {
  enum class Kind : std::uint8_t {
    NoScript,  // no script drives the run: the real dialog opens
    Path,      // take `path` as the person's pick (a list of one, or the folder)
    Cancel,    // as if the person had cancelled
    OwnPanel,  // the window's own panel opens (never the desktop's), for the script's input
  };
  Kind kind = Kind::NoScript;
  std::filesystem::path path;  // for `Path`
  friend bool operator==(const DialogAnswer&, const DialogAnswer&) = default;
};

// The window thread's share of a run. RUNNING is set once a script has loaded and stays
// set; ANSWERS holds the script's answers in the order it gave them (none for cancel);
// UNANSWERED marks a dialog that found the queue empty, until the driver takes it.
extern thread_local bool RUNNING;
extern thread_local std::deque<DialogAnswer> ANSWERS;  // each a Path, Cancel or OwnPanel
extern thread_local bool UNANSWERED;

// Asked by each of the application's dialogs just before it would open, on the window's
// thread. While a script runs, the front answer is taken; with none queued the dialog is
// cancelled and marked unanswered, so it never waits for a person who is not there.
DialogAnswer dialog_answer();

// The driver's side: a script has loaded; one answer for a later dialog (none: cancel);
// whether a dialog found no answer since the last look (the mark is cleared).
void start_running();
// Ends this thread's share of a run: no script, no answers, nothing unanswered. A test
// that played a script on its own thread leaves the thread as it found it.
void end_running();
void queue_answer(std::optional<std::filesystem::path> answer);
// The next dialog opens as the window's own panel, which the script's clicks and keys
// then answer.
void queue_own_panel();
bool take_unanswered();

// Marks the process as one a script (or a screenshot staging run) drives, before the
// window is made; never cleared.
void a_script_drives_this_run();
bool a_script_drives();

// A file a script drops on the window; the toolkit takes it as if dragged there.
class Dropped {
 public:
  explicit Dropped(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }
  // The whole file, or the system's message when it cannot be read ("No such file or
  // directory").
  std::expected<std::vector<std::uint8_t>, std::string> contents() const;
  // "Dropped(" with the path in quotes and ")".
  std::string debug() const;
  friend bool operator==(const Dropped&, const Dropped&) = default;

 private:
  std::filesystem::path path_;
};

}  // namespace zorl::workflow
