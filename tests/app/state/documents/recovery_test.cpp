#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/commands/command_table.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/recovery.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"
#include "app/state/documents/files.hpp"
#include "app/state/documents/session_steps.hpp"
#include "app/state/documents/quitting.hpp"
#include "project/project.hpp"

extern char** environ;

namespace {

using namespace state_test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Recovery : public ::testing::Test, public StateTest {
 protected:
  fs::path data_dir() const { return scratch / "data"; }
  fs::path folder() const { return tavelo::project::recovery_dir(data_dir()); }
  fs::path copy_of(const Doc& doc) const {
    return tavelo::project::recovery_file(data_dir(), doc.recovery_tag(app.session_id));
  }
  // The recovery copies on disk, by file name.
  std::set<std::string> copies() const {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec)) {
      if (entry.path().extension() == ".tavel") out.insert(entry.path().filename().string());
    }
    return out;
  }
  // An edited document in a tab of its own, `objects` lines long.
  Doc& edited_tab(const std::string& name, int objects) {
    if (!front_untouched(app)) new_design(app, host);
    set_design(app, design_with(name, objects), host);
    app.mark_changed();
    return app.front;
  }
  fs::path saved(const std::string& name, int objects = 1) {
    fs::create_directories(scratch / "designs");
    const fs::path path = scratch / "designs" / (name + ".tavel");
    EXPECT_TRUE(tavelo::project::save(design_with(name, objects), path, "test"));
    return path;
  }
  // A new application, writing its copies on the window's thread or on the writer's.
  void start_afresh(bool worker) {
    App fresh = App::with_library(host, {});
    std::swap(app, fresh);
    if (worker) copy_writer(app) = std::make_shared<tavelo::app::CopyWriter>(app);
  }
  // The copies handed to the writer are on disk.
  void settle() {
    if (copy_writer(app)) copy_writer(app)->drain();
  }
  // A copy left by an earlier run: its session id, written `age` ago.
  fs::path left_copy(const std::string& tag, const std::string& name, std::optional<fs::path> source,
                     std::chrono::seconds age = 0s) {
    tavelo::project::AppInfo info{"test", data_dir(), {}};
    EXPECT_TRUE(tavelo::project::write_recovery(info, tag, design_with(name, 2), source));
    const fs::path path = tavelo::project::recovery_file(data_dir(), tag);
    fs::last_write_time(path, fs::last_write_time(path) - age);
    return path;
  }
};

// ---- names and ages ----

TEST_F(Recovery, ACopyIsNamedByTheSessionAndTheZeroPaddedDocumentId) {
  Doc doc = Doc::blank(Design::make_default(), 7);
  EXPECT_EQ(doc.recovery_tag("1765000000123001"), "1765000000123001-0007");
  doc.id = 12345;
  EXPECT_EQ(doc.recovery_tag("1765000000123001"), "1765000000123001-12345");

  // The copy the frame writes is that name with ".tavel" in the data folder's Recovery.
  app.front.id = 7;
  edited_tab("rose", 1);
  host.clock = 31.0;
  autosave(app, host);
  EXPECT_EQ(copies(), std::set<std::string>{app.session_id + "-0007.tavel"});
  EXPECT_EQ(tavelo::app::recovery::session_of(folder() / (app.session_id + "-0007.tavel")), app.session_id);
}

TEST(RecoveryAge, WholeUnitsAtTheBoundaries) {
  using tavelo::app::recovery::age_text;
  using tavelo::app::recovery::Clock;
  const Clock::time_point now{std::chrono::sys_days{std::chrono::year{2026} / 12 / 17}};
  struct Case {
    Clock::duration age;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0s, "a moment ago"},
      {89s, "a moment ago"},
      {90s, "a moment ago"},
      {120s - 1ms, "a moment ago"},
      {120s, "2 minutes ago"},
      {30min, "30 minutes ago"},
      {119min + 59s, "119 minutes ago"},
      {120min, "2 hours ago"},
      {150min, "2 hours ago"},
      {49h + 59min, "49 hours ago"},
      // A copy from the future (a clock set back) is new.
      {-5min, "a moment ago"},
      {-100h, "a moment ago"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(age_text(now - c.age, now), c.text);
  }
}

// ---- the periodic copies ----

TEST_F(Recovery, EachChangedDocumentIsCopiedAtMostEvery30SecondsWhileThePointerIsUp) {
  for (const bool worker : {false, true}) {
    SCOPED_TRACE(worker ? "on the writer's thread" : "on the window's thread");
    start_afresh(worker);
    const std::string rose_tag = edited_tab("rose", 2).recovery_tag(app.session_id);
    const std::string tulip_tag = edited_tab("tulip", 3).recovery_tag(app.session_id);

    // Not yet 30 s since the clock started: nothing, but a frame is asked for when the
    // first copy falls due.
    host.clock = 20.0;
    host.repaints_after.clear();
    autosave(app, host);
    settle();
    EXPECT_TRUE(copies().empty());
    ASSERT_EQ(host.repaints_after.size(), 1u);
    EXPECT_NEAR(host.repaints_after[0], 10.05, 1e-9);

    // A pointer held down writes nothing, however late.
    host.clock = 100.0;
    host.button_down = true;
    autosave(app, host);
    settle();
    EXPECT_TRUE(copies().empty());

    host.button_down = false;
    host.repaints_after.clear();
    autosave(app, host);
    settle();
    EXPECT_EQ(copies(), (std::set<std::string>{rose_tag + ".tavel", tulip_tag + ".tavel"}));
    ASSERT_EQ(host.repaints_after.size(), 1u);
    EXPECT_NEAR(host.repaints_after[0], 30.05, 1e-9);
    EXPECT_TRUE(app.toasts.empty());

    // What a copy holds is the design as it was, with its file as the source.
    const auto read = tavelo::project::load(tavelo::project::recovery_file(data_dir(), tulip_tag));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->design.name, "tulip");
    EXPECT_EQ(read->design.objects.size(), 3u);

    // 30 s later exactly is not more than 30 s: the copy waits.
    app.front.design.name = "tulip 2";
    host.clock = 130.0;
    autosave(app, host);
    settle();
    EXPECT_EQ(tavelo::project::load(tavelo::project::recovery_file(data_dir(), tulip_tag))->design.name, "tulip");
    host.clock = 130.5;
    autosave(app, host);
    settle();
    EXPECT_EQ(tavelo::project::load(tavelo::project::recovery_file(data_dir(), tulip_tag))->design.name, "tulip 2");

    // Saved, the document stops being copied and its copy goes.
    const fs::path path = scratch / "designs" / "tulip.tavel";
    fs::create_directories(path.parent_path());
    save_project_to(app, path);
    autosave(app, host);
    settle();
    EXPECT_FALSE(fs::exists(tavelo::project::recovery_file(data_dir(), tulip_tag)));
    EXPECT_EQ(copies().size(), 1u);
    fs::remove_all(folder());
  }
}

TEST_F(Recovery, AnUnsavedDesignLeftAloneIsNotCopiedAgain) {
  for (const bool worker : {false, true}) {
    SCOPED_TRACE(worker ? "on the writer's thread" : "on the window's thread");
    start_afresh(worker);
    const fs::path copy = copy_of(edited_tab("rose", 2));
    host.clock = 40.0;
    autosave(app, host);
    settle();
    ASSERT_TRUE(fs::exists(copy));
    // Marked old, so a rewrite would show in its time.
    const auto old = fs::last_write_time(copy) - 1h;
    fs::last_write_time(copy, old);

    // Minutes pass with nothing changed: the copy stays as it is, and the window is not
    // asked for frames to write it.
    for (const double at : {75.0, 110.0, 300.0}) {
      host.clock = at;
      host.repaints_after.clear();
      autosave(app, host);
      settle();
      EXPECT_EQ(fs::last_write_time(copy), old) << at;
      EXPECT_TRUE(host.repaints_after.empty()) << at;
    }

    // A change is copied once more, 30 s after the last look.
    app.front.design.name = "rose 2";
    host.clock = 310.0;
    host.repaints_after.clear();
    autosave(app, host);
    settle();
    EXPECT_EQ(fs::last_write_time(copy), old);
    ASSERT_EQ(host.repaints_after.size(), 1u);
    EXPECT_NEAR(host.repaints_after[0], 20.05, 1e-9);
    host.clock = 330.1;
    autosave(app, host);
    settle();
    EXPECT_EQ(tavelo::project::load(copy)->design.name, "rose 2");

    // Saved, its copy goes; changed again, it is copied again.
    const fs::path path = scratch / "designs" / "rose.tavel";
    fs::create_directories(path.parent_path());
    save_project_to(app, path);
    autosave(app, host);
    settle();
    EXPECT_FALSE(fs::exists(copy));
    app.mark_changed();
    host.clock = 400.0;
    autosave(app, host);
    settle();
    EXPECT_TRUE(fs::exists(copy));
    fs::remove_all(folder());
  }
}

TEST_F(Recovery, AFailedCopyGivesOneToastAndWaitsAnother30Seconds) {
  edited_tab("rose", 1);
  edited_tab("tulip", 1);
  // A file where the folder should be.
  fs::create_directories(data_dir());
  test_support::write_file(folder(), "in the way");
  host.clock = 40.0;
  autosave(app, host);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't write the recovery copy: ")) << app.toasts[0].text;
  app.toasts.clear();
  host.clock = 50.0;
  autosave(app, host);
  EXPECT_TRUE(app.toasts.empty());
  host.clock = 70.5;
  autosave(app, host);
  EXPECT_EQ(app.toasts.size(), 1u);
}

TEST_F(Recovery, TheHeadlessRunKeepsNoCopies) {
  app.headless = true;
  edited_tab("rose", 1);
  host.clock = 40.0;
  autosave(app, host);
  EXPECT_TRUE(copies().empty());
  EXPECT_TRUE(host.repaints_after.empty());
}

// ---- copies found at start ----

TEST_F(Recovery, StartOffersTheCopiesOfRunsThatEnded) {
  const fs::path old = left_copy("1000000000000000-0001", "lost", std::nullopt, 150min);
  const fs::path rose = saved("rose");
  left_copy("1000000000000000-0002", "rose", rose, 30min);
  // Another window still runs and holds its session: its live work is not offered.
  auto other = tavelo::app::SessionLock::take(data_dir(), "2000000000000000");
  ASSERT_TRUE(other);
  left_copy("2000000000000000-0001", "live", std::nullopt);
  // A lock file of a run that ended without its exit steps.
  test_support::write_file(tavelo::app::recovery::lock_file(data_dir(), "3000000000000000"), "");

  App started = App::create(host);
  EXPECT_EQ(started.sheet, SheetKind::Recover);  // even though setup was never done
  ASSERT_EQ(sheet_forms(started).recovered.size(), 2u);
  const RecoveredWork& first = sheet_forms(started).recovered[0];
  EXPECT_EQ(first.copy, old);
  EXPECT_EQ(first.design.name, "lost");
  EXPECT_FALSE(first.source);
  EXPECT_EQ(first.age, "2 hours ago");
  const RecoveredWork& second = sheet_forms(started).recovered[1];
  EXPECT_EQ(second.source, rose);
  EXPECT_EQ(second.age, "30 minutes ago");
  EXPECT_FALSE(fs::exists(tavelo::app::recovery::lock_file(data_dir(), "3000000000000000")));
  EXPECT_TRUE(fs::exists(tavelo::app::recovery::lock_file(data_dir(), "2000000000000000")));

  // This run holds its own session; a second window started now skips this one's copies.
  EXPECT_TRUE(tavelo::app::recovery::session_live(data_dir(), started.session_id));
  other.reset();
  EXPECT_FALSE(tavelo::app::recovery::session_live(data_dir(), "2000000000000000"));
  EXPECT_FALSE(fs::exists(tavelo::app::recovery::lock_file(data_dir(), "2000000000000000")));
}

// ---- the recover sheet ----

TEST_F(Recovery, RestoringOpensEachCopyAsUnsavedWorkUnderThisRun) {
  const fs::path rose = saved("rose");
  const fs::path a = left_copy("1000000000000000-0001", "lost", std::nullopt);
  const fs::path b = left_copy("1000000000000000-0002", "rose", rose);
  const fs::path c = left_copy("1000000000000000-0003", "tulip", std::nullopt);
  collect_recoveries(app);
  ASSERT_EQ(sheet_forms(app).recovered.size(), 3u);
  // The rose's file is open in a tab already: its design is replaced there.
  open_project(app, rose, host);
  new_design(app, host);
  app.front.edited = true;
  const std::uint64_t rose_id = app.doc_at(0)->id;

  host.clock = 12.0;
  restore_recovered(app, host);
  EXPECT_TRUE(sheet_forms(app).recovered.empty());
  // Tabs: rose (replaced), Untitled 2, lost, tulip; the first record's tab in front.
  ASSERT_EQ(app.tab_count(), 4u);
  EXPECT_EQ(app.front.design.name, "lost");
  EXPECT_EQ(app.front_index, 2u);
  EXPECT_EQ(app.doc_at(0)->id, rose_id);
  EXPECT_EQ(app.doc_at(0)->path, rose);
  EXPECT_EQ(app.doc_at(0)->design.objects.size(), 2u);
  EXPECT_EQ(app.doc_at(3)->design.name, "tulip");
  for (const std::size_t p : {0u, 2u, 3u}) {
    const Doc& doc = *app.doc_at(p);
    EXPECT_TRUE(doc.edited);
    EXPECT_EQ(doc.recovery_written, 12.0);
    // Safe under this run's name; the old copy is gone.
    EXPECT_TRUE(fs::exists(copy_of(doc)));
  }
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_FALSE(fs::exists(c));
  // Restored work is saved nowhere: undoing an edit back to it leaves it unsaved.
  app.front.design.name = "edited";
  app.mark_changed();
  app.undo();
  EXPECT_EQ(app.front.design.name, "lost");
  EXPECT_TRUE(app.front.edited);
}

TEST_F(Recovery, AnOldCopyStaysWhenItsNewOneCannotBeWritten) {
  const fs::path a = left_copy("1000000000000000-0001", "lost", std::nullopt);
  collect_recoveries(app);
  // The untouched start-up tab takes the work; its new copy's name is a folder.
  fs::create_directories(copy_of(app.front));
  restore_recovered(app, host);
  EXPECT_EQ(app.front.design.name, "lost");
  EXPECT_TRUE(app.front.edited);
  EXPECT_EQ(app.tab_count(), 1u);
  EXPECT_TRUE(fs::exists(a));
}

TEST_F(Recovery, DiscardingDeletesTheListedCopiesOnly) {
  const fs::path a = left_copy("1000000000000000-0001", "lost", std::nullopt);
  collect_recoveries(app);
  edited_tab("mine", 1);
  host.clock = 40.0;
  autosave(app, host);
  const fs::path mine = copy_of(app.front);
  ASSERT_TRUE(fs::exists(mine));
  discard_recovered(app);
  EXPECT_TRUE(sheet_forms(app).recovered.empty());
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::exists(mine));
}

// ---- quitting ----

class Quit : public Recovery {
 protected:
  // Tabs: changed "one", unchanged "two", changed "three", changed but empty "four";
  // each changed one with a copy on disk.
  void SetUp() override {
    ids.push_back(edited_tab("one", 1).id);
    new_design(app, host);
    app.front.design.add(tavelo::design::Path{{tavelo::design::Node::corner({0, 0}),
                                                tavelo::design::Node::corner({1, 0})}, false},
                         tavelo::design::Style::Run, tavelo::ThreadIndex{0});
    ids.push_back(app.front.id);
    ids.push_back(edited_tab("three", 2).id);
    new_design(app, host);
    app.mark_changed();
    ids.push_back(app.front.id);
    host.clock = 40.0;
    autosave(app, host);
    ASSERT_EQ(copies().size(), 3u);
  }
  void close() {
    host.close_asked = true;
    close_request(app, host);
  }
  std::vector<std::uint64_t> ids;
};

TEST_F(Quit, AsksFromTheLeftmostChangedTabAndDontSaveLeavesNoCopies) {
  close();
  EXPECT_EQ(host.close_cancelled, 1);
  EXPECT_EQ(app.sheet, SheetKind::ConfirmDiscard);
  EXPECT_EQ(app.front.id, ids[0]);
  EXPECT_EQ(app.pending_close, Closing{Closing::Quit{}});

  answer_discard(app, DiscardAnswer::DontSave, host);
  EXPECT_EQ(app.sheet, SheetKind::ConfirmDiscard);
  EXPECT_EQ(app.front.id, ids[2]);
  EXPECT_EQ(app.quit_ids, std::vector<std::uint64_t>{ids[0]});
  EXPECT_EQ(host.closes_sent, 0);

  answer_discard(app, DiscardAnswer::DontSave, host);
  EXPECT_TRUE(app.quit_confirmed);
  EXPECT_EQ(host.closes_sent, 1);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_TRUE(app.quit_ids.empty());
  EXPECT_FALSE(app.doc_at(0)->edited);
  EXPECT_FALSE(app.doc_at(2)->edited);
  // The empty changed design asked nothing; at exit it keeps no copy either.
  on_exit(app);
  EXPECT_TRUE(copies().empty());

  // The next close request passes.
  host.close_cancelled = 0;
  close();
  EXPECT_EQ(host.close_cancelled, 0);
}

TEST_F(Quit, CancelAtTheSecondQuestionKeepsEverythingAndALaterQuitStartsOver) {
  close();
  answer_discard(app, DiscardAnswer::DontSave, host);
  ASSERT_EQ(app.front.id, ids[2]);
  answer_discard(app, DiscardAnswer::Cancel, host);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_FALSE(app.pending_close);
  EXPECT_TRUE(app.quit_ids.empty());
  EXPECT_FALSE(app.quit_confirmed);
  EXPECT_TRUE(app.doc_at(0)->edited);
  EXPECT_EQ(copies().size(), 3u);

  close();
  EXPECT_EQ(app.front.id, ids[0]);
  EXPECT_EQ(app.sheet, SheetKind::ConfirmDiscard);
  // A second close request while the question waits only cancels itself.
  close();
  EXPECT_EQ(app.front.id, ids[0]);
  EXPECT_EQ(host.close_cancelled, 3);
}

TEST_F(Quit, SaveWritesTheFileOrACancelledPanelCancelsTheQuit) {
  close();
  // "one" has no file yet: the save panel asks, and cancelling it cancels the quit.
  host.panel_answers = {panel::Answer{panel::Status::Cancelled, {}}};
  answer_discard(app, DiscardAnswer::Save, host);
  ASSERT_EQ(host.panels_opened.size(), 1u);
  EXPECT_EQ(host.panels_opened[0].kind, panel::Kind::Save);
  EXPECT_EQ(host.panels_opened[0].save_name, "one.tavel");
  EXPECT_EQ(app.pending_close, Closing{Closing::Quit{}});
  poll_panels(app, host);
  EXPECT_FALSE(app.pending_close);
  EXPECT_FALSE(app.quit_confirmed);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_TRUE(app.front.edited);

  // Chosen, the file is saved and the quit goes on to the next changed tab.
  close();
  const fs::path path = scratch / "designs" / "one.tavel";
  fs::create_directories(path.parent_path());
  host.panel_answers.push_back(panel::Answer{panel::Status::Chosen, {path}});
  answer_discard(app, DiscardAnswer::Save, host);
  poll_panels(app, host);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(app.doc_at(0)->edited);
  EXPECT_EQ(app.front.id, ids[2]);
  EXPECT_EQ(app.sheet, SheetKind::ConfirmDiscard);

  // "three" saved where it has a file already, in place; then the window closes.
  app.front.path = scratch / "designs" / "three.tavel";
  answer_discard(app, DiscardAnswer::Save, host);
  EXPECT_TRUE(fs::exists(scratch / "designs" / "three.tavel"));
  EXPECT_TRUE(app.quit_confirmed);
  EXPECT_EQ(host.closes_sent, 1);
  on_exit(app);
  EXPECT_TRUE(copies().empty());
}

TEST_F(Quit, TheQuitCommandAsksAsTheCloseButtonDoes) {
  // The menu, its key and the palette all run this row.
  tavelo::app::commands::attach(app);
  app.command("app.quit");
  EXPECT_FALSE(host.closed);
  EXPECT_EQ(app.sheet, SheetKind::ConfirmDiscard);
  EXPECT_EQ(app.front.id, ids[0]);
  EXPECT_EQ(app.pending_close, Closing{Closing::Quit{}});

  // Quitting again while the question waits neither closes nor asks anew.
  app.command("app.quit");
  EXPECT_FALSE(host.closed);
  EXPECT_EQ(app.front.id, ids[0]);

  // Cancel keeps the window; a later quit asks from the first changed tab again.
  answer_discard(app, DiscardAnswer::Cancel, host);
  EXPECT_FALSE(host.closed);
  EXPECT_FALSE(app.pending_close);
  app.command("app.quit");
  EXPECT_EQ(app.front.id, ids[0]);
  answer_discard(app, DiscardAnswer::DontSave, host);
  EXPECT_FALSE(host.closed);
  answer_discard(app, DiscardAnswer::DontSave, host);
  EXPECT_TRUE(host.closed);
  EXPECT_EQ(host.closes_sent, 1);
  on_exit(app);
  EXPECT_TRUE(copies().empty());
}

TEST_F(Quit, NothingUnsavedQuitsAtOnce) {
  tavelo::app::commands::attach(app);
  for (const std::size_t i : {0u, 2u}) app.doc_at(i)->edited = false;
  app.command("app.quit");
  EXPECT_TRUE(host.closed);
  EXPECT_EQ(app.sheet, SheetKind::None);
}

TEST_F(Quit, ClosingATabAsksAboutThatTabOnly) {
  close_tab(app, 0, host);
  ASSERT_EQ(app.pending_close, (Closing{Closing::CloseTab{ids[0]}}));
  answer_discard(app, DiscardAnswer::Cancel, host);
  EXPECT_EQ(app.tab_count(), 4u);
  EXPECT_FALSE(app.pending_close);

  close_tab(app, 0, host);
  const fs::path copy = copy_of(app.front);
  ASSERT_TRUE(fs::exists(copy));
  answer_discard(app, DiscardAnswer::DontSave, host);
  EXPECT_EQ(app.tab_count(), 3u);
  EXPECT_FALSE(app.position_of(ids[0]));
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(app.quit_confirmed);
  EXPECT_EQ(host.closes_sent, 0);
}

TEST_F(Quit, TheExitStepsKeepCopiesOfUnansweredWorkAndWriteTheSession) {
  app.session_restored = true;
  auto lock = tavelo::app::SessionLock::take(data_dir(), app.session_id);
  ASSERT_TRUE(lock);
  session_lock(app) = lock;
  lock.reset();
  on_exit(app);
  // "one" and "three" keep copies (rewritten now), the empty "four" loses its own.
  EXPECT_EQ(copies(), (std::set<std::string>{app.doc_at(0)->recovery_tag(app.session_id) + ".tavel",
                                             app.doc_at(2)->recovery_tag(app.session_id) + ".tavel"}));
  EXPECT_TRUE(fs::exists(data_dir() / "session.json"));
  EXPECT_TRUE(fs::exists(data_dir() / "library.json"));
  EXPECT_FALSE(fs::exists(tavelo::app::recovery::lock_file(data_dir(), app.session_id)));
}

// ---- the termination signals and the kill test, in child processes ----

// Set by the parent tests below: the child's end of the report pipe.
std::optional<int> child_fd(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::atoi(value);
}

void say(int fd, const std::string& line) {
  const std::string text = line + "\n";
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
}

// What the children do: edit and let the autosave step write copies as fast as it can,
// reporting before each step and after each completed write.
TEST(RecoveryChild, EditsAndLetsTheAutosaveWrite) {
  const auto fd = child_fd("TAVELO_TEST_KILL_CHILD");
  if (!fd) GTEST_SKIP() << "runs as the child of the kill test";
  FakeHost host;
  App app = App::create(host);
  set_design(app, design_with("state-0", 600), host);
  for (int k = 1;; ++k) {
    app.front.design.name = "state-" + std::to_string(k);
    app.mark_changed();
    host.clock += 31.0;
    say(*fd, "s " + std::to_string(k));
    autosave(app, host);
    say(*fd, "w " + std::to_string(k));  // encoded; the writer's thread has it now
    copy_writer(app)->drain();
    if (!app.toasts.empty()) {
      say(*fd, "failed " + app.toasts.back().text);
      return;
    }
    say(*fd, "d " + std::to_string(k));
  }
}

TEST(RecoveryChild, WaitsForTheSignalAndCloses) {
  const auto fd = child_fd("TAVELO_TEST_TERM_CHILD");
  if (!fd) GTEST_SKIP() << "runs as the child of the termination test";
  FakeHost host;
  App app = App::create(host);
  set_design(app, design_with("kept", 3), host);
  app.mark_changed();
  const int wakes = host.wakes->load();
  say(*fd, "ready");
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  // The loop sleeps until the window is woken, as an idle window does.
  while (host.wakes->load() == wakes && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
  close_request(app, host);
  if (host.closes_sent != 1 || !app.quit_confirmed || app.sheet == SheetKind::ConfirmDiscard) std::_Exit(3);
  on_exit(app);
  say(*fd, "closed");
}

struct Child {
  pid_t pid = -1;
  int reports = -1;
};

Child spawn_child(const char* role, const char* test, const fs::path& data) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("TAVELO_DATA_DIR=") || entry.starts_with("TAVELO_SNAPSHOT=")) continue;
    env_text.push_back(entry);
  }
  env_text.push_back(std::string(role) + "=" + std::to_string(ends[1]));
  env_text.push_back("TAVELO_DATA_DIR=" + data.string());
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  std::string filter = std::string("--gtest_filter=") + test;
  char* argv[] = {exe.data(), filter.data(), nullptr};
  // The child's own test output would only clutter this test's.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  Child child;
  EXPECT_EQ(::posix_spawn(&child.pid, exe.c_str(), &quiet, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&quiet);
  ::close(ends[1]);
  child.reports = ends[0];
  return child;
}

// Reads report lines until one starts with `until` (none: to the end); the lines read.
std::vector<std::string> read_reports(int fd, std::string& buffer, std::optional<std::string> until) {
  std::vector<std::string> lines;
  for (;;) {
    for (auto nl = buffer.find('\n'); nl != std::string::npos; nl = buffer.find('\n')) {
      lines.push_back(buffer.substr(0, nl));
      buffer.erase(0, nl + 1);
      if (until && lines.back().starts_with(*until)) return lines;
    }
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) return lines;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
}

TEST(RecoveryKill, EveryCopyLeftByAKilledRunLoadsAndHoldsWorkThatWasComplete) {
  test_support::Scratch scratch;
  const fs::path data = scratch / "data";
  std::mt19937 random(70);
  std::uniform_int_distribution<int> wait_us(0, 40000);
  int during_copy = 0;   // between the start of the autosave step and the copy on disk
  int during_write = 0;  // of those, while the writer's thread wrote
  int offered = 0;
  for (int run = 0; run < 100; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Child child = spawn_child("TAVELO_TEST_KILL_CHILD", "RecoveryChild.EditsAndLetsTheAutosaveWrite", data);
    std::string buffer;
    auto lines = read_reports(child.reports, buffer, "d ");
    ASSERT_FALSE(lines.empty()) << "the child wrote no copy";
    ASSERT_TRUE(lines.back().starts_with("d ")) << lines.back();
    std::this_thread::sleep_for(std::chrono::microseconds(wait_us(random)));
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    const auto rest = read_reports(child.reports, buffer, std::nullopt);
    ::close(child.reports);
    lines.insert(lines.end(), rest.begin(), rest.end());
    ASSERT_TRUE(WIFSIGNALED(status));

    int done = 0;
    int started = 0;
    for (const auto& line : lines) {
      ASSERT_FALSE(line.starts_with("failed")) << line;
      if (line.starts_with("s ")) started = std::stoi(line.substr(2));
      if (line.starts_with("d ")) done = std::stoi(line.substr(2));
    }
    if (started > done) ++during_copy;
    if (started > done && lines.back().starts_with("w ")) ++during_write;

    // Every copy on disk loads; anything else there is the lock or a write's temporary file.
    for (const auto& entry : fs::directory_iterator(tavelo::project::recovery_dir(data))) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".tavel") {
        const auto read = tavelo::project::load(entry.path());
        EXPECT_TRUE(read) << name << ": " << (read ? "" : read.error().message);
      } else {
        EXPECT_TRUE(entry.path().extension() == ".lock" || name.find(".tavel.tmp-") != std::string::npos) << name;
      }
    }
    // The copy a new start offers is the last complete state, or the one being written.
    FakeHost host;
    test_support::ScopedEnv env("TAVELO_DATA_DIR", data.string());
    App next = App::with_library(host, {});
    collect_recoveries(next);
    ASSERT_EQ(sheet_forms(next).recovered.size(), 1u);
    const std::string name = sheet_forms(next).recovered[0].design.name;
    EXPECT_TRUE(name == "state-" + std::to_string(done) || (started > done && name == "state-" + std::to_string(started)))
        << name << " after " << done << " complete, " << started << " started";
    EXPECT_EQ(sheet_forms(next).recovered[0].design.objects.size(), 600u);
    ++offered;
    fs::remove_all(data);
  }
  EXPECT_EQ(offered, 100);
  // The kills land in the writes often enough to have tried the worst moment.
  EXPECT_GT(during_write, 0);
  std::printf("kills during a copy: %d of 100, %d of them while it was written\n", during_copy, during_write);
}

TEST(RecoveryKill, TerminationSignalsCloseWithoutQuestionsAndKeepTheCopies) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    test_support::Scratch scratch;
    const fs::path data = scratch / "data";
    Child child = spawn_child("TAVELO_TEST_TERM_CHILD", "RecoveryChild.WaitsForTheSignalAndCloses", data);
    std::string buffer;
    auto lines = read_reports(child.reports, buffer, "ready");
    ASSERT_EQ(lines.back(), "ready");
    ::kill(child.pid, signal);
    lines = read_reports(child.reports, buffer, std::nullopt);
    ::close(child.reports);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"closed"});
    const auto found = tavelo::project::read_recoveries({"test", data, {}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].loaded.design.name, "kept");
    EXPECT_EQ(found[0].loaded.design.objects.size(), 3u);
    // The run's lock went with it, so the next start offers the copy.
    for (const auto& entry : fs::directory_iterator(tavelo::project::recovery_dir(data))) {
      EXPECT_NE(entry.path().extension(), ".lock") << entry.path();
    }
  }
}

}  // namespace
