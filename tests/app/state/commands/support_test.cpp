/*
 * Exercises the support archive, the updates sheet, the install hand-over and the updater's work
 * in each frame, on an App driven by a fake host. The Support tests call the app's functions, then
 * read its toasts, the panels the host was asked for and, through Python's zipfile, the archive on
 * disk. UpdaterFrame adds a source that counts its calls and fails them, so a check can run to its
 * end without a server. The window's real start sets process-wide marks, so it runs in child
 * processes that report their first problem on stderr and through their exit code.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"
#include "app/state/commands/support.hpp"
#include "app/state/documents/quitting.hpp"
#include "product/tavelo.hpp"
#include "production/library.hpp"
#include "zorl/product/time.hpp"
#include "zorl/update/fetch.hpp"
#include "zorl/workflow/flags.hpp"
#include "zorl/update/updater.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

using namespace state_test;
namespace fs = std::filesystem;
namespace u = zorl::update::updater;

// What a command printed on its standard output, and its exit status.
std::pair<std::string, int> run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  // The callers compare the status with 0, so -1 here turns a pipe that never opened into a test
  // failure.
  if (pipe == nullptr) return {out, -1};
  std::array<char, 4096> buffer{};
  // A count of 0 ends the reading, at the end of the output or on an error; appending by count
  // keeps a short last block exact.
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), got);
  // pclose waits for the child and gives its wait status, not the bare exit code; 0 still means a
  // clean exit.
  return {out, ::pclose(pipe)};
}

// The shell takes what stands between single quotes literally, so a space stays inside one
// argument. The path itself must hold no single quote.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The archive's entry names as Python's zipfile lists them, one a line.
std::string listing(const fs::path& zip) {
  // Python fails on a file it can't read as a zip, so a status of 0 also shows that the archive is
  // well formed.
  const auto [out, status] = run("python3 -m zipfile -l " + quoted(zip));
  EXPECT_EQ(status, 0) << out;
  return out;
}

// The about text inside the archive, read by Python.
std::string about_text(const fs::path& zip) {
  // The suffix has a slash in front, so about.txt is found under whatever folder the archive puts
  // it in. With no match n[0] raises, and the status check below reports it.
  const auto [out, status] = run(
      "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
      "n = [x for x in z.namelist() if x.endswith('/about.txt')]; sys.stdout.write(z.read(n[0]).decode())\" " +
      quoted(zip));
  EXPECT_EQ(status, 0) << out;
  return out;
}

class Support : public ::testing::Test, public StateTest {
 protected:
  // One comparison with a vector of these strings checks the number of toasts, their order, their
  // wording and whether each was an error.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& t : app.toasts) out.push_back((t.error ? "error: " : "") + t.text);
    return out;
  }
};

TEST_F(Support, TheArchiveCountsTheOpenDesignsAndCarriesTheLibrary) {
  // The library has to be on disk before the archive is written, as the entry looked for below
  // comes from that file.
  ASSERT_TRUE(app.store_library());
  const fs::path zip = scratch / "out" / "support.zip";
  fs::create_directories(zip.parent_path());
  write_support_file(app, zip);
  EXPECT_EQ(texts(),
            std::vector<std::string>{"Saved the support file, support.zip. Send it along with what happened."});
  const std::string names = listing(zip);
  EXPECT_NE(names.find("settings/library.json"), std::string::npos) << names;
  EXPECT_NE(names.find("about.txt"), std::string::npos) << names;
  const std::string about = about_text(zip);
  // The leading newline puts the count on a line of its own, and ends_with makes it the last line.
  // The count is 1 because the app starts with one design open.
  EXPECT_TRUE(about.ends_with("\nOpen designs: 1\n")) << about;

  // Without a library file the entry is left out and the archive still comes.
  fs::remove(scratch / "data" / "library.json");
  // Two new designs beside the one already open give the 1 + 2 = 3 that the second archive must
  // state.
  new_design(app, host);
  new_design(app, host);
  const fs::path second = scratch / "out" / "second.zip";
  write_support_file(app, second);
  EXPECT_EQ(listing(second).find("settings/library.json"), std::string::npos);
  EXPECT_TRUE(about_text(second).ends_with("\nOpen designs: 3\n"));
}

TEST_F(Support, AWriteThatFailsSaysSo) {
  { std::ofstream(scratch / "plain") << "a file, not a folder"; }
  // "plain" is a regular file, so no path below it can be created, whatever rights the test runs
  // with.
  write_support_file(app, scratch / "plain" / "support.zip");
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  // The rest of the sentence is the reason for the failure, so the test fixes just its start and
  // prints the whole on a mismatch.
  EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't save the support file: ")) << app.toasts[0].text;
}

// 1798761600 / 86400 is exactly 20819 days: 57 years of 365 days and 14 leap days after 1970, so
// the time is midnight.
std::uint64_t new_year() noexcept { return 1798761600; }  // 2027-01-01T00:00:00Z

TEST_F(Support, TheSavePanelIsNamedByTodayAndACancelSaysNothing) {
  // The replaced clock outlives this test unless it is put back. That happens right after the one
  // call that needs it and before the assertions, since a failed ASSERT leaves the function at
  // once.
  const auto previous = zorl::product::time::set_clock(&new_year);
  save_support_file(app);
  zorl::product::time::set_clock(previous);
  ASSERT_EQ(host.panels_opened.size(), 1u);
  // This refers into the host's list, so it is read before the second save_support_file below,
  // which may add to that list.
  const panel::Request& asked = host.panels_opened[0];
  EXPECT_EQ(asked.kind, panel::Kind::Save);
  EXPECT_EQ(asked.save_name, "tavelo-support-2027-01-01.zip");
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0], (panel::Filter{"Zip archive", {"zip"}}));

  // Saving takes two steps: save_support_file asks for a panel, and poll_panels takes the answer
  // and acts on it. Without the poll neither a cancel nor a chosen path has an effect.
  host.panel_answers.push_back({panel::Status::Cancelled, {}});
  poll_panels(app, host);
  EXPECT_TRUE(app.toasts.empty());

  const fs::path chosen = scratch / "chosen.zip";
  // The answer may be queued before the panel is asked for, because it isn't taken until the poll.
  host.panel_answers.push_back({panel::Status::Chosen, {chosen}});
  save_support_file(app);
  poll_panels(app, host);
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_EQ(texts(), std::vector<std::string>{"Saved the support file, chosen.zip. Send it along with what happened."});
}

TEST_F(Support, CheckingOnRequestOpensTheUpdatesSheet) {
  struct Case {
    std::string name;
    u::State state;
    bool checks;
  };
  // The checks column splits the states in two: from idle, up to date or failed a request starts a
  // job, while a running download or a waiting release must come through untouched.
  const std::vector<Case> cases = {
      {"idle", u::Idle{}, true},
      {"up to date", u::UpToDate{}, true},
      {"failed", u::Failed{"no network"}, true},
      {"downloading", u::Downloading{}, false},
      {"ready", u::Ready{{}, "/tmp/new"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new updater for each case clears the job and the last check of the case before; otherwise
    // the expected 0 for last_check would fail after a case that checked.
    app.updater() = Updater::offline();
    // A skipped version is set in every case so that both outcomes show: a check clears it, and a
    // refused check leaves it.
    app.updater().skip = "2.0.0";
    app.updater().state = c.state;
    app.close_sheet();
    app.check_for_updates_now();
    EXPECT_EQ(app.sheet, SheetKind::Updates);
    EXPECT_EQ(app.updater().job.has_value(), c.checks);
    if (c.checks) {
      // A check the person asked for, now: it forgets a version that did not take.
      EXPECT_TRUE(std::holds_alternative<u::Checking>(app.updater().state));
      // The new updater starts at 0, so a positive value was stamped by this request.
      EXPECT_GT(app.updater().last_check, 0);
      EXPECT_EQ(app.updater().skip, std::nullopt);
    } else {
      EXPECT_EQ(app.updater().state, c.state);
      EXPECT_EQ(app.updater().last_check, 0);
      EXPECT_EQ(app.updater().skip, "2.0.0");
    }
  }
}

// One app goes through four attempts in turn. Each refusal replaces the Ready state with Failed,
// so the state is set again before the next attempt, and closes_sent adds up over the whole test.
TEST_F(Support, InstallingHandsTheUpdateOverOnlyWhenTheHelperCanReplaceThisCopy) {
  // Nothing downloaded: nothing happens.
  app.install_update(host);
  EXPECT_EQ(app.updater().replace_on_quit, std::nullopt);
  EXPECT_EQ(host.closes_sent, 0);

  u::Ready ready;
  ready.manifest.version = "2.1.0";
  ready.path = scratch / "Tavelo-2.1.0";
  app.updater().state = ready;

  // This copy runs from no application bundle and has no helper: the window stays, and
  // the person is sent to the download page.
  app.install_update(host);
  EXPECT_EQ(app.updater().replace_on_quit, std::nullopt);
  EXPECT_EQ(host.closes_sent, 0);
  EXPECT_EQ(app.updater().state, (u::State{u::Failed{"This copy of Tavelo can't install the new version itself. "
                                                     "Download it from brevant.example."}}));
  // Here there is nothing to show in a folder; the next attempt differs in that it does set
  // reveal.
  EXPECT_EQ(app.updater().reveal, std::nullopt);

  // A bundle whose folder cannot be changed: the download is kept to be put in place by hand.
  app.updater().state = ready;
  // The folder "missing" is never created, so the place that would hold the bundle can't be
  // written to.
  app.updater().bundle_dir = scratch / "missing" / "Tavelo.app";
  app.install_update(host);
  EXPECT_EQ(app.updater().replace_on_quit, std::nullopt);
  EXPECT_EQ(host.closes_sent, 0);
  ASSERT_TRUE(std::holds_alternative<u::Failed>(app.updater().state));
  EXPECT_TRUE(std::get<u::Failed>(app.updater().state).message.starts_with("Tavelo can't change "))
      << std::get<u::Failed>(app.updater().state).message;
  EXPECT_EQ(app.updater().reveal, ready.path);

  // A bundle in a folder this copy can change: the release is kept for the quit.
  fs::create_directories(scratch / "Applications");
  app.updater().state = ready;
  // Just the folder around the bundle is created. That is enough for the hand-over to be accepted,
  // though Tavelo.app itself isn't there.
  app.updater().bundle_dir = scratch / "Applications" / "Tavelo.app";
  app.install_update(host);
  EXPECT_EQ(app.updater().replace_on_quit, ready.path);
  // The count goes from 0 to 1: the window is asked to close, and the path in replace_on_quit
  // waits for the exit to use it.
  EXPECT_EQ(host.closes_sent, 1);
}

TEST(SupportSite, TheWebHostIsTheSupportAddressDomain) {
  EXPECT_EQ(tavelo::app::support::web_site(tavelo::product()), "brevant.example");
}

// ---- the updater's share of each frame ----

// A source that counts what it is asked and answers a feed with nothing.
struct CountingSource final : zorl::update::fetch::Source {
  // The counters are mutable because the Source calls are const, and atomic so that a job on
  // another thread can count while the test reads.
  mutable std::atomic<int> feeds{0};
  mutable std::atomic<int> downloads{0};
  zorl::core::Result<zorl::core::json::Value> feed(std::string_view, std::string_view) const override {
    ++feeds;
    // A failed feed ends the check without a manifest, so no release turns up that could be
    // downloaded.
    return zorl::core::fail_with("no answer");
  }
  zorl::core::Status download(std::string_view, const fs::path&, std::uint64_t, std::atomic<std::uint64_t>&,
                              const std::atomic<bool>&) const override {
    ++downloads;
    return zorl::core::fail_with("no answer");
  }
  std::optional<std::string> legacy(std::string_view) const override { return std::nullopt; }
};

// Support's fixture with an updater that counts as online. Tests call go_live first, run frames by
// hand with updater_frame, and use settle when a job may be running.
class UpdaterFrame : public Support {
 protected:
  // The App's updater as the window's start makes it, on a source the test watches.
  void go_live() {
    // The updater shares the source with the fixture, which is how the test can read the counts
    // after the job is done.
    app.updater() = Updater::with(source, {}, "stable", "linux-x64", zorl::update::updates_dir(), std::nullopt);
    app.updater_live = true;
  }
  // Frames until the running job's result is taken.
  void settle() {
    // The job's result is taken inside updater_frame, so waiting alone would never end the job.
    // The 5000 rounds of at least 1 ms each turn a stuck job into a failure after five seconds or
    // more instead of a hang.
    for (int i = 0; i < 5000 && app.updater().job; ++i) {
      updater_frame(app, host);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_FALSE(app.updater().job);
  }
  std::shared_ptr<CountingSource> source = std::make_shared<CountingSource>();
};

TEST_F(UpdaterFrame, OnlyTheOnlineUpdaterWithChecksOnChecksByItself) {
  struct Case {
    const char* what;
    bool live;
    bool checks_on;
    int feeds;
  };
  for (const Case& c : {Case{"online, checks off", true, false, 0}, Case{"online, checks on", true, true, 1},
                        Case{"offline, checks on", false, true, 0}}) {
    SCOPED_TRACE(c.what);
    // The three cases share one source, so its count is cleared, while go_live brings a new
    // updater that has not checked yet.
    source->feeds = 0;
    go_live();
    // go_live sets this to true, so the case's own value has to come after it.
    app.updater_live = c.live;
    app.library.check_updates.value = c.checks_on;
    for (int i = 0; i < 5; ++i) updater_frame(app, host);
    settle();
    // The first check has failed by now but has stamped last_check, so these frames must leave the
    // feed count at 1.
    for (int i = 0; i < 5; ++i) updater_frame(app, host);  // one check a day
    settle();
    EXPECT_EQ(source->feeds.load(), c.feeds);
    EXPECT_EQ(app.updater().last_check != 0, c.feeds > 0);
    EXPECT_EQ(source->downloads.load(), 0);
  }
}

TEST_F(UpdaterFrame, ADownloadRepaintsEveryFifthOfASecond) {
  go_live();
  // With checks off no job starts, so nothing but the state set below can ask for a repaint.
  app.library.check_updates.value = false;
  app.updater().state = u::Downloading{};
  host.repaints_after.clear();
  updater_frame(app, host);
  EXPECT_EQ(host.repaints_after, std::vector<double>{0.2});
  app.updater().state = u::UpToDate{};
  updater_frame(app, host);
  // The list still holds the single 0.2 of the first frame, so the second one, with no download
  // running, asked for nothing.
  EXPECT_EQ(host.repaints_after, std::vector<double>{0.2});
}

TEST_F(UpdaterFrame, TheStartIsNotedOnceARun) {
  go_live();
  app.library.check_updates.value = false;
  const std::string version(tavelo::product().version);
  const fs::path updates = zorl::update::updates_dir();
  fs::create_directories(updates);
  // The temporary stream closes at the end of this statement, so the log is complete on disk
  // before the frame looks for it.
  std::ofstream(updates / (version + ".install.log")) << "10:00:00 the new version is in place\n";
  updater_frame(app, host);
  EXPECT_TRUE(app.update_start_noted);
  EXPECT_TRUE(fs::exists(updates / (version + ".started")));
  // With the marker deleted, a second note would show up as the file coming back.
  fs::remove(updates / (version + ".started"));
  updater_frame(app, host);
  EXPECT_FALSE(fs::exists(updates / (version + ".started")));
}

TEST_F(UpdaterFrame, AnInstallAskedForEarlierEndsAtTheDownloadPageOnThisCopy) {
  go_live();
  app.library.check_updates.value = false;
  u::Ready ready;
  ready.manifest.version = "9.0.0";
  ready.path = scratch / "staged";
  app.updater().state = ready;
  // The test never calls install_update: the flag and a Ready state together make the frame try
  // the install. The flag is cleared even though the attempt fails, so later frames don't repeat
  // it.
  app.updater().install_when_ready = true;
  updater_frame(app, host);
  EXPECT_EQ(host.closes_sent, 0);
  EXPECT_FALSE(app.updater().install_when_ready);
  EXPECT_EQ(app.updater().state, (u::State{u::Failed{"This copy of Tavelo can't install the new version itself. "
                                                     "Download it from brevant.example."}}));
}

TEST_F(UpdaterFrame, TheUpdaterOpensItsSheetWhenNoOtherIsOpen) {
  go_live();
  app.library.check_updates.value = false;
  app.updater().show_sheet = true;
  app.open_sheet(SheetKind::Setup);
  updater_frame(app, host);
  EXPECT_EQ(app.sheet, SheetKind::Setup);
  // The request stays pending under the Setup sheet and is cleared once its own sheet opens.
  EXPECT_TRUE(app.updater().show_sheet);
  app.close_sheet();
  updater_frame(app, host);
  EXPECT_EQ(app.sheet, SheetKind::Updates);
  EXPECT_FALSE(app.updater().show_sheet);
}

// The window's start in a run of the program's window, with the service address on a
// local socket: the online updater, the updates folder swept, and no connection until a
// check. Gives the first thing that went wrong, or nothing.
std::string window_start(const fs::path& scratch, bool scripted) {
  // Without SOCK_NONBLOCK the accept loop below would block on an empty queue instead of ending
  // with -1.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (listener < 0) return "no socket";
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0 from the initializer, so the system picks a free one, and getsockname reads
  // it back for the address.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return "no listening socket";
  }
  ::setenv("TAVELO_UPDATE_SERVER", fmt::format("https://127.0.0.1:{}", ntohs(address.sin_port)).c_str(), 1);
  // Gives the connections that arrived since the last call. Each is closed at once, so the
  // client's TLS handshake can't finish and its check has to fail.
  const auto connections = [&] {
    int count = 0;
    for (int fd = ::accept(listener, nullptr, nullptr); fd >= 0; fd = ::accept(listener, nullptr, nullptr)) {
      ::close(fd);
      ++count;
    }
    return count;
  };
  const fs::path updates = scratch / "data" / "Updates";
  // An old version's folder is planted here, and whether it is still there after App::create tells
  // whether the sweep ran.
  fs::create_directories(updates / "0.0.1");

  // Both marks are set before App::create, whose result is examined straight afterwards. In a
  // scripted run both are on, and the scripted one wins.
  updates_go_online_this_run(true);
  if (scripted) zorl::workflow::a_script_drives_this_run();
  FakeHost window;
  App started = App::create(window);
  if (scripted) {
    // A scripted run is a test of the window: it keeps the offline updater.
    if (started.updater_live) return "a scripted run went online";
    if (!fs::exists(updates / "0.0.1")) return "a scripted run swept the updates folder";
    return {};
  }
  if (!started.updater_live) return "the updater is not live";
  if (started.updater().dir != updates) return "the updates folder is " + started.updater().dir.string();
  if (started.updater().platform != "linux-x64") return "the platform is " + started.updater().platform;
  if (fs::exists(updates / "0.0.1")) return "the sweep left an old version's download";
  if (!started.updater().wake) return "no waker";

  started.library.check_updates.value = false;
  // Twenty frames at least 5 ms apart give an unwanted check a tenth of a second or more to show
  // itself.
  for (int i = 0; i < 20; ++i) {
    updater_frame(started, window);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (connections() != 0) return "a connection with checks off";
  if (started.updater().job) return "a job with checks off";

  // With checks on, the check is the one thing that connects.
  started.library.check_updates.value = true;
  updater_frame(started, window);
  if (!started.updater().job) return "no check with checks on";
  int seen = 0;
  // No frame runs in this loop, so the connection must come from the job itself. The wait lasts
  // 2000 rounds of 5 ms, about ten seconds.
  for (int i = 0; i < 2000 && seen == 0; ++i) {
    seen += connections();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (seen == 0) return "the check did not connect";
  ::close(listener);
  // With the listener closed, further attempts are refused and the job can end. Frames run again
  // here because they take its result.
  for (int i = 0; i < 6000 && started.updater().job; ++i) {
    updater_frame(started, window);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!std::holds_alternative<u::Failed>(started.updater().state)) return "the failed check did not say so";
  if (window.wakes->load() < 1) return "the check did not wake the window";
  return {};
}

// Each start runs in a process of its own: the marks of the window's run are process-wide.
TEST_F(UpdaterFrame, TheWindowsStartMakesTheOnlineUpdaterAndOpensNoConnection) {
  // In this style the child starts the test binary afresh and runs the test up to this point, so
  // it has a scratch folder of its own to remove.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool scripted : {false, true}) {
    // The child passes with exit code 0 and nothing on stderr; otherwise the problem it printed
    // appears in the failure message.
    EXPECT_EXIT(
        {
          const std::string problem = window_start(scratch.path(), scripted);
          std::fputs(problem.c_str(), stderr);
          std::error_code ec;
          fs::remove_all(scratch.path(), ec);  // the process ends without the fixture's cleanup
          std::_Exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$")
        << (scripted ? "scripted" : "plain");
  }
}

// At exit the release kept for the quit is handed over; this copy runs from no bundle and
// has no helper, so the hand-over is dropped and nothing starts or complains.
TEST_F(UpdaterFrame, TheExitHandsOverNothingOnThisCopy) {
  go_live();
  u::Ready ready;
  ready.manifest.version = "9.0.0";
  ready.path = scratch / "staged";
  app.updater().state = ready;
  // Set directly, because install_update refuses on this copy and would never fill it in.
  app.updater().replace_on_quit = ready.path;
  ::testing::internal::CaptureStderr();
  on_exit(app);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(app.updater().replace_on_quit, std::nullopt);
  // Dropping the hand-over doesn't turn the release into a failure: the state stays Ready and no
  // pending file is written.
  EXPECT_EQ(app.updater().state, (u::State{ready}));
  EXPECT_FALSE(fs::exists(zorl::update::updates_dir() / "pending.json"));
}

TEST_F(UpdaterFrame, AppsBuiltOutsideTheWindowsRunStayOffline) {
  FakeHost window;
  // The online mark is set just in the child processes above, so this process still builds its App
  // offline.
  const App started = App::create(window);
  EXPECT_FALSE(started.updater_live);
  EXPECT_EQ(started.updater().dir.filename(), "tavelo-updates-offline");
}

}  // namespace
