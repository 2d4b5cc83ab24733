// Recovery copies of unsaved work as the window keeps them: how old a copy found at
// start is, which run a copy belongs to and whether that run still lives, the worker
// that writes large copies, and the termination signals that must still leave copies.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/state/core/app.hpp"
#include "app/state/documents/session_steps.hpp"

namespace tavelo::app {
namespace recovery {

using Clock = std::chrono::system_clock;

// The folder that holds this window's "Recovery" folder: its data folder, "." when it has none.
std::filesystem::path data_folder(const App& app);

// Seconds an edited document waits between two copies.
inline constexpr double copy_interval = 30.0;

// "a moment ago" under 2 minutes (and for a copy from the future), "{} minutes ago" under
// 2 hours, else "{} hours ago"; whole units, rounded down.
std::string age_text(Clock::time_point written, Clock::time_point now);

// The run a copy belongs to: its file name up to the first hyphen ("{session}-{id}.tavel").
std::string session_of(const std::filesystem::path& copy);

// "Recovery/{session}.lock" in the data folder: a run holds an exclusive lock on it for
// as long as it lives, so its copies are never offered to, or discarded by, another window.
std::filesystem::path lock_file(const std::filesystem::path& data_dir, std::string_view session_id);
// True while some open file holds the session's lock (this process's own hold counts too).
bool session_live(const std::filesystem::path& data_dir, std::string_view session_id);
// Removes the lock files no run holds any more, left by runs that ended without their
// exit steps.
void tidy_locks(const std::filesystem::path& data_dir);

// Turns SIGTERM and SIGHUP (logout, a closed terminal) into a request that the frame
// loop answers by closing without questions, so the exit steps leave recovery copies.
// The handler only sets a flag and wakes a watcher thread, which calls `wake`; a later
// call replaces the waker.
void watch_termination(Waker wake);
bool termination_requested();

}  // namespace recovery

struct SessionLock {
  SessionLock() = default;
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;
  // Removes the lock file, then lets go of it.
  ~SessionLock();
  // Takes the session's lock, creating the folder and the file; none when it cannot.
  static std::shared_ptr<SessionLock> take(const std::filesystem::path& data_dir, std::string_view session_id);

  int fd = -1;
  std::filesystem::path path;
};

// Encodes and writes copies on its own thread, one at a time in the order given, so an
// older copy never replaces a newer one and a deletion comes after the writes before it.
// It takes a copy of the design: copying a 300,000-stitch design takes the window's thread
// a fraction of a millisecond, encoding it most of a tenth of a second.
struct CopyWriter {
  // Writes into the window's recovery folder, with its version and log.
  explicit CopyWriter(const App& app);
  CopyWriter(const CopyWriter&) = delete;
  CopyWriter& operator=(const CopyWriter&) = delete;
  // Finishes what was given, then stops the thread.
  ~CopyWriter();

  // A copy of `design`, recording `source`, to write under `tag`; replaces a task for the
  // same tag still waiting. `doc` is the document the copy is of.
  void post(std::string tag, std::uint64_t doc, Design design, std::optional<std::filesystem::path> source);
  // Deletes the tag's copy after whatever was given before.
  void clear(std::string tag);
  // Waits until every task given so far is done.
  void drain();
  // The last failure since the previous call, if any.
  std::optional<std::string> take_failure();
  // How many copies were written since the start.
  std::uint64_t written() const;

  // Tags whose copies this writer made or was given, with their documents; the window
  // deletes a copy through here once its document is saved or closed, since a deletion
  // done beside the queue could come before a write still waiting in it.
  std::map<std::string, std::uint64_t> tags;

 private:
  struct Copy {
    Design design;
    std::optional<std::filesystem::path> source;
  };
  struct Task {
    std::string tag;
    std::optional<Copy> copy;  // none: delete
  };
  void push(Task task);
  void run();

  std::string version_;
  std::filesystem::path data_dir_;
  std::function<void(std::string_view)> log_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Task> queue_;
  bool busy_ = false;
  bool stop_ = false;
  std::optional<std::string> failure_;
  std::uint64_t written_ = 0;
  std::thread thread_;
};

}  // namespace tavelo::app
