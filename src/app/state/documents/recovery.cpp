// Recovery copies, the quit and the window's last steps: the periodic copies of changed
// documents, the recover sheet's answers, the questions about unsaved work when a tab
// or the window closes, and what runs once the window has closed.
#include "app/state/documents/recovery.hpp"
#include "app/state/documents/quitting.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/start_files.hpp"
#include "app/state/documents/discard.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/documents/files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "project/project.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/product.hpp"
#include "zorl/update/updater.hpp"

namespace tavelo::app {

namespace fs = std::filesystem;

namespace {
namespace recovery_detail {

// A document whose closing or quitting asks first: changed, and not empty.
bool needs_question(const Doc& doc) { return doc.edited && !doc.design.objects.empty(); }

// ---- termination signals ----

std::atomic<bool> g_terminated{false};
// The signal handler's way to the watcher thread; written to from the handler only.
std::atomic<int> g_signal_pipe{-1};

struct Watch {
  std::mutex lock;
  Waker wake;
  bool started = false;
};

Watch& watch() {
  static Watch w;
  return w;
}

void on_termination(int /*signal*/) {
  const int saved = errno;
  g_terminated.store(true, std::memory_order_relaxed);
  if (const int fd = g_signal_pipe.load(std::memory_order_relaxed); fd >= 0) {
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
  }
  errno = saved;
}

void watch_signals(int read_end) {
  for (;;) {
    char byte = 0;
    const ssize_t got = ::read(read_end, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    Waker wake;
    {
      std::lock_guard guard(watch().lock);
      wake = watch().wake;
    }
    if (wake) wake();
  }
}

// ---- the session lock ----

bool same_file(int fd, const fs::path& path) {
  struct stat held{};
  struct stat named{};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// What the design files need of this window: its version, its data folder and its log.
project::AppInfo app_info(const App& app) {
  project::AppInfo info;
  if (app.product != nullptr) {
    info.version = std::string(app.product->version);
    const auto* product = app.product;
    info.log = [product](std::string_view message) { product->log(message); };
  }
  info.data_dir = app.data_dir ? *app.data_dir : fs::path(".");
  return info;
}

// The recover sheet's record of a copy found on disk, its age taken at `now`.
RecoveredWork from_disk(project::Recovered found, recovery::Clock::time_point now) {
  RecoveredWork work;
  work.copy = std::move(found.path);
  work.design = std::move(found.loaded.design);
  work.source = std::move(found.loaded.source);
  work.modified = std::chrono::duration_cast<std::chrono::seconds>(found.modified.time_since_epoch()).count();
  work.age = recovery::age_text(found.modified, now);
  return work;
}

}  // namespace recovery_detail
}  // namespace

namespace recovery {

fs::path data_folder(const App& app) { return app.data_dir ? *app.data_dir : fs::path("."); }

std::string age_text(Clock::time_point written, Clock::time_point now) {
  using namespace std::chrono;
  if (now < written) return "a moment ago";
  const auto age = now - written;
  if (age < minutes(2)) return "a moment ago";
  if (age < hours(2)) return fmt::format("{} minutes ago", duration_cast<minutes>(age).count());
  return fmt::format("{} hours ago", duration_cast<hours>(age).count());
}

std::string session_of(const fs::path& copy) {
  const std::string name = copy.filename().string();
  const auto hyphen = name.find('-');
  return hyphen == std::string::npos ? std::string() : name.substr(0, hyphen);
}

fs::path lock_file(const fs::path& data_dir, std::string_view session_id) {
  return project::recovery_dir(data_dir) / (std::string(session_id) + ".lock");
}

bool session_live(const fs::path& data_dir, std::string_view session_id) {
  if (session_id.empty()) return false;
  // Opened without creating it: a run that never locked, or ended, leaves no file to hold.
  const int fd = ::open(lock_file(data_dir, session_id).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

void tidy_locks(const fs::path& data_dir) {
  std::error_code ec;
  fs::directory_iterator it(project::recovery_dir(data_dir), ec);
  if (ec) return;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return;
    const fs::path path = it->path();
    if (path.extension() != ".lock") continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // Held here, the file can go: a run that opens it next finds it gone and makes its own.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && recovery_detail::same_file(fd, path)) ::unlink(path.c_str());
    ::close(fd);
  }
}

void watch_termination(Waker wake) {
  auto& w = recovery_detail::watch();
  std::lock_guard guard(w.lock);
  w.wake = std::move(wake);
  if (w.started) return;
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  w.started = true;
  recovery_detail::g_signal_pipe.store(ends[1], std::memory_order_relaxed);
  std::thread(recovery_detail::watch_signals, ends[0]).detach();
  struct sigaction action{};
  action.sa_handler = recovery_detail::on_termination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

bool termination_requested() { return recovery_detail::g_terminated.load(std::memory_order_relaxed); }

}  // namespace recovery

// ---- the session lock ----

SessionLock::~SessionLock() {
  if (fd < 0) return;
  ::unlink(path.c_str());
  ::close(fd);
}

std::shared_ptr<SessionLock> SessionLock::take(const fs::path& data_dir, std::string_view session_id) {
  (void)project::make_recovery_dir(data_dir);
  const fs::path path = recovery::lock_file(data_dir, session_id);
  // A tidy-up by another window may unlink the file between opening and locking it; the
  // lock is only good on the file that is still there under the name.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return nullptr;
    }
    if (recovery_detail::same_file(fd, path)) {
      auto lock = std::make_shared<SessionLock>();
      lock->fd = fd;
      lock->path = path;
      return lock;
    }
    ::close(fd);
  }
  return nullptr;
}

// ---- the copy writer ----

CopyWriter::CopyWriter(const App& app) {
  const project::AppInfo info = recovery_detail::app_info(app);
  version_ = info.version;
  data_dir_ = info.data_dir;
  log_ = info.log;
  thread_ = std::thread([this] { run(); });
}

CopyWriter::~CopyWriter() {
  {
    std::lock_guard guard(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void CopyWriter::post(std::string tag, std::uint64_t doc, Design design, std::optional<fs::path> source) {
  tags.insert_or_assign(tag, doc);
  push(Task{std::move(tag), Copy{std::move(design), std::move(source)}});
}

void CopyWriter::clear(std::string tag) {
  tags.erase(tag);
  push(Task{std::move(tag), std::nullopt});
}

void CopyWriter::push(Task task) {
  {
    std::lock_guard guard(lock_);
    // A waiting copy of the same document is out of date before it was written.
    std::erase_if(queue_, [&](const Task& t) { return t.tag == task.tag; });
    queue_.push_back(std::move(task));
  }
  wake_.notify_all();
}

void CopyWriter::drain() {
  std::unique_lock guard(lock_);
  idle_.wait(guard, [&] { return queue_.empty() && !busy_; });
}

std::optional<std::string> CopyWriter::take_failure() {
  std::lock_guard guard(lock_);
  return std::exchange(failure_, std::nullopt);
}

std::uint64_t CopyWriter::written() const {
  std::lock_guard guard(lock_);
  return written_;
}

void CopyWriter::run() {
  std::unique_lock guard(lock_);
  for (;;) {
    wake_.wait(guard, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with everything written
    Task task = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    guard.unlock();
    Status done;
    if (task.copy) {
      done = project::write_recovery({version_, data_dir_, log_}, task.tag, task.copy->design, task.copy->source);
    } else {
      project::clear_recovery(data_dir_, task.tag);
    }
    // The copy of the design goes here, off the window's thread.
    const bool wrote = task.copy.has_value();
    task = Task{};
    guard.lock();
    busy_ = false;
    if (!done) failure_ = done.error().message;
    if (done && wrote) ++written_;
    if (queue_.empty()) idle_.notify_all();
  }
}

// ---- start-up: the restored session and the copies found ----

void restore_session(App& app, Host& window) {
  app.session_restored = true;
  const fs::path file = tabs::session_file(app.data_dir);
  std::error_code looked;
  if (!fs::exists(fs::symlink_status(file, looked))) return;  // no session yet
  const auto read = tabs::read_session(file);
  if (!read) {
    // Set aside before the first frame writes a new list over it.
    set_aside_start_file(StartFile::Session, file);
    return;
  }
  std::optional<std::uint64_t> front_id;
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < read->files.size(); ++i) {
    const fs::path& path = read->files[i];
    if (tab_with_file(app, path)) continue;
    if (open_in_background(app, path, window, true)) {
      if (read->front == i) front_id = app.front.id;
      continue;
    }
    auto loaded = project::load(path);
    const std::string name = zorl::core::utf8::lossy(path.filename().string());
    if (loaded) {
      app.show_in_tab(std::move(loaded->design), path, window);
      app.note_missing_fonts();
      if (read->front == i) front_id = app.front.id;
      continue;
    }
    std::error_code ec;
    (void)fs::status(path, ec);
    if (ec) {
      missing.push_back(name);
    } else {
      app.toast_err(fmt::format("Couldn't reopen {}: {}", name, loaded.error().message));
    }
  }
  if (front_id) {
    if (const auto position = app.position_of(*front_id)) switch_tab(app, *position, window);
  }
  if (missing.size() == 1) {
    app.toast_err(fmt::format("Couldn't reopen {}: it was moved, renamed or deleted", missing.front()));
  } else if (missing.size() > 1) {
    const std::string last = missing.back();
    missing.pop_back();
    app.toast_err(fmt::format("Couldn't reopen {} and {}: they were moved, renamed or deleted",
                              fmt::join(missing, ", "), last));
  }
  last_session(app) = session(app);
}

void collect_recoveries(App& app) {
  const project::AppInfo info = recovery_detail::app_info(app);
  recovery::tidy_locks(info.data_dir);
  const auto now = recovery::Clock::now();
  std::vector<fs::path> unreadable;
  auto copies = project::read_recoveries(info, &unreadable);
  for (const fs::path& copy : unreadable) {
    // Another window's copies are its own to judge.
    const std::string owner = recovery::session_of(copy);
    if (owner == app.session_id || recovery::session_live(info.data_dir, owner)) continue;
    set_aside_start_file(StartFile::Recovery, copy);
  }
  for (auto& found : copies) {
    // A copy of this run, or of another window still open, is that window's live work.
    const std::string owner = recovery::session_of(found.path);
    if (owner == app.session_id || recovery::session_live(info.data_dir, owner)) continue;
    sheet_forms(app).recovered.push_back(recovery_detail::from_disk(std::move(found), now));
  }
}

// ---- the recover sheet ----

void restore_recovered(App& app, Host& window) {
  std::vector<RecoveredWork> list = std::exchange(sheet_forms(app).recovered, {});
  const project::AppInfo info = recovery_detail::app_info(app);
  std::optional<std::uint64_t> first;
  for (RecoveredWork& work : list) {
    const auto open = work.source ? tab_with_file(app, *work.source) : std::nullopt;
    if (open) {
      switch_tab(app, *open, window);
    } else if (!front_untouched(app)) {
      app.push_tab(app.blank_doc(Design::make_default()), window);
    }
    set_design(app, std::move(work.design), window);
    app.front.path = work.source;
    app.front.mark_unsaved();
    app.front.recovery_written = window.now();
    // The old copy goes only once the work is safe under this run's name.
    const Status written =
        project::write_recovery(info, app.front.recovery_tag(app.session_id), app.front.design, app.front.path);
    if (written && !work.copy.empty()) {
      std::error_code ignored;
      fs::remove(work.copy, ignored);
    }
    if (!first) first = app.front.id;
  }
  if (first) {
    if (const auto position = app.position_of(*first)) switch_tab(app, *position, window);
  }
}

void discard_recovered(App& app) {
  std::vector<RecoveredWork> list = std::exchange(sheet_forms(app).recovered, {});
  for (const RecoveredWork& work : list) {
    if (work.copy.empty()) continue;
    std::error_code ignored;
    fs::remove(work.copy, ignored);
  }
}

// ---- the frame's idle work ----

void autosave(App& app, Host& window) {
  const std::shared_ptr<CopyWriter>& writer = copy_writer(app);
  // A copy handed to the writer outlives its document's save or close only until here:
  // the deletion then queues behind it.
  if (writer) {
    std::vector<std::string> stale;
    for (const auto& [tag, id] : writer->tags) {
      const auto position = app.position_of(id);
      if (!position || !app.doc_at(*position)->edited) stale.push_back(tag);
    }
    for (auto& tag : stale) writer->clear(std::move(tag));
  }

  // Neither a snapshot nor a file write ever interrupts a drag.
  if (window.pointer_down()) return;
  // A drag in the slot (a pan among them) is one undo step only once it has ended.
  if (app.front.drag) return;
  if (!app.typing) app.front.history.commit(app.front.design);
  // The agents' headless run keeps no copies, nor does a staging run of sample scenes.
  if (app.headless || app.staging_frames > 0) return;

  const double now = window.now();
  const project::AppInfo info = recovery_detail::app_info(app);
  std::optional<std::string> failure;
  double next_due = std::numeric_limits<double>::infinity();
  const auto copy = [&](Doc& doc) {
    if (!doc.edited) {
      doc.recovery_design.reset();
      return;
    }
    if (now - doc.recovery_written > recovery::copy_interval) {
      doc.recovery_written = now;
      // The copy on disk already holds this design: nothing to write, and no frame to
      // ask for until the next change comes with input of its own.
      if (doc.recovery_design && *doc.recovery_design == doc.design) return;
      doc.recovery_design = doc.design;
      const std::string tag = doc.recovery_tag(app.session_id);
      if (writer) {
        // The design as it is now; encoded and written on the writer's thread.
        writer->post(tag, doc.id, doc.design, doc.path);
      } else if (const Status written = project::write_recovery(info, tag, doc.design, doc.path); !written) {
        failure = written.error().message;
        doc.recovery_design.reset();
      }
    }
    next_due = std::min(next_due, doc.recovery_written + recovery::copy_interval - now);
  };
  copy(app.front);
  for (Doc& doc : app.others) copy(doc);
  if (writer) {
    if (auto failed = writer->take_failure()) {
      failure = std::move(failed);
      // Which copy failed is not known here: every one is tried again when due.
      app.front.recovery_design.reset();
      for (Doc& doc : app.others) doc.recovery_design.reset();
    }
  }
  if (failure) app.toast_err(fmt::format("Couldn't write the recovery copy: {}", *failure));
  // An idle window paints no frames, so a copy that falls due would wait for the next
  // input; a repaint at that time lets it be written. A little late, so the interval has
  // passed when the frame comes.
  if (std::isfinite(next_due)) window.request_repaint_after(std::max(next_due, 0.0) + 0.05);
}

// ---- closing and quitting ----

void close_request(App& app, Host& window) {
  if (recovery::termination_requested()) {
    // Logout or a closed terminal asks no questions: the exit steps keep every changed
    // document's copy instead.
    if (!app.quit_confirmed) {
      app.quit_confirmed = true;
      app.pending_close.reset();
      app.quit_ids.clear();
      if (app.sheet == SheetKind::ConfirmDiscard) app.close_sheet();
      window.send_close();
    }
    return;
  }
  if (!window.close_requested() || app.quit_confirmed) return;
  // A question, or the save panel of one, is already waiting for the person.
  if (app.pending_close) {
    window.cancel_close();
    return;
  }
  for (std::size_t i = 0; i < app.tab_count(); ++i) {
    if (recovery_detail::needs_question(*app.doc_at(i))) {
      window.cancel_close();
      continue_quit(app, window);
      return;
    }
  }
}

void request_quit(App& app, Host& window) {
  // The toolkit's own close ends the window at once, whatever is unsaved: it is sent only
  // once every changed design has been answered.
  if (app.quit_confirmed) {
    window.send_close();
    return;
  }
  // A question, or the save panel of one, is already waiting for the person.
  if (app.pending_close) return;
  continue_quit(app, window);
}

void continue_quit(App& app, Host& window) {
  for (std::size_t i = 0; i < app.tab_count(); ++i) {
    const Doc* doc = app.doc_at(i);
    if (!recovery_detail::needs_question(*doc)) continue;
    if (std::find(app.quit_ids.begin(), app.quit_ids.end(), doc->id) != app.quit_ids.end()) continue;
    switch_tab(app, i, window);
    app.pending_close = Closing{Closing::Quit{}};
    app.open_sheet(SheetKind::ConfirmDiscard);
    return;
  }
  // Every changed document is answered: the ones not saved lose their changes now.
  const project::AppInfo info = recovery_detail::app_info(app);
  for (const std::uint64_t id : std::exchange(app.quit_ids, {})) {
    const auto position = app.position_of(id);
    if (!position) continue;
    Doc* doc = app.doc_at(*position);
    doc->edited = false;
    project::clear_recovery(info.data_dir, doc->recovery_tag(app.session_id));
  }
  app.pending_close.reset();
  app.quit_confirmed = true;
  window.send_close();
}

namespace {
namespace recovery_detail {

// The question's end when nothing was removed or saved: the window stays as it is.
void cancel_closing(App& app) {
  app.pending_close.reset();
  app.quit_ids.clear();
  // A quit that an update's install started is over: no relaunch later by itself.
  app.updater().replace_on_quit.reset();
  if (app.sheet == SheetKind::ConfirmDiscard) app.close_sheet();
}

// After "Save": the document is answered when it is no longer changed; otherwise the
// panel was cancelled or the save failed (its toast says so), and the whole close or
// quit is cancelled.
void after_save(App& app, Host& window, const Closing& closing, std::uint64_t id) {
  const auto position = app.position_of(id);
  const Doc* doc = position ? app.doc_at(*position) : nullptr;
  if (doc == nullptr || doc->edited) {
    cancel_closing(app);
    return;
  }
  app.pending_close.reset();
  if (std::holds_alternative<Closing::Quit>(closing.what)) {
    continue_quit(app, window);
  } else {
    app.remove_tab(*position, window);
  }
}

}  // namespace recovery_detail
}  // namespace

void answer_discard(App& app, DiscardAnswer answer, Host& window) {
  app.close_sheet();
  if (!app.pending_close) return;
  const Closing closing = *app.pending_close;
  const bool quitting = std::holds_alternative<Closing::Quit>(closing.what);
  // The quit asks about the front document; a closing tab names its own.
  const std::uint64_t id = quitting ? app.front.id : std::get<Closing::CloseTab>(closing.what).doc;
  const auto position = app.position_of(id);
  if (!position) {
    recovery_detail::cancel_closing(app);
    return;
  }
  switch (answer) {
    case DiscardAnswer::Save: {
      if (*position != app.front_index) switch_tab(app, *position, window);
      if (app.front.path) {
        save_project_to(app, fs::path(*app.front.path));
        recovery_detail::after_save(app, window, closing, id);
        return;
      }
      // The panel answers on a later frame; the question stays pending until then, so a
      // second close request waits for it.
      save_file(app, "Tavelo design", "tavel", proposed_stem(app) + ".tavel",
                [closing, id](App& state, Host& answered, std::optional<fs::path> path) {
                  if (!state.pending_close || *state.pending_close != closing) return;
                  const auto at = state.position_of(id);
                  if (path && at) {
                    switch_tab(state, *at, answered);
                    save_project_to(state, *path);
                  }
                  recovery_detail::after_save(state, answered, closing, id);
                });
      return;
    }
    case DiscardAnswer::DontSave:
      if (quitting) {
        app.quit_ids.push_back(id);
        app.pending_close.reset();
        continue_quit(app, window);
      } else {
        Doc* doc = app.doc_at(*position);
        doc->edited = false;
        project::clear_recovery(recovery_detail::app_info(app).data_dir, doc->recovery_tag(app.session_id));
        app.pending_close.reset();
        app.remove_tab(*position, window);
      }
      return;
    case DiscardAnswer::Cancel: recovery_detail::cancel_closing(app); return;
  }
}

// ---- the window's last steps ----

void on_exit(App& app) {
  // Agents still waiting hear that the window is going before anything else happens.
  if (app.bridge) app.bridge->stop("the app is closing");
  // No worker may outlive the state it writes into.
  app.stop_jobs();
  // Copies still on their way reach the disk before this run decides what stays.
  if (const auto& writer = copy_writer(app)) writer->drain();
  write_session(app);
  const project::AppInfo info = recovery_detail::app_info(app);
  for (std::size_t i = 0; i < app.tab_count(); ++i) {
    const Doc* doc = app.doc_at(i);
    const std::string tag = doc->recovery_tag(app.session_id);
    if (recovery_detail::needs_question(*doc)) {
      (void)project::write_recovery(info, tag, doc->design, doc->path);
    } else {
      project::clear_recovery(info.data_dir, tag);
    }
  }
  (void)app.store_library();
  // The lock goes once every copy this run leaves is on the disk.
  session_lock(app).reset();
  // A release kept for the quit is handed over now; this copy has no way to replace
  // itself, so with its configuration nothing starts.
  app.updater().start_helper_on_quit();
  // The script's verdict comes last, once this run's files are all where they belong: a
  // run that fails, or quits before the script expected it, ends the process here.
  workflow::on_exit(app);
}

}  // namespace tavelo::app
