/*
 * Drives the updater's state machine with no network: scripted answers stand in for the feed and
 * the downloads, and entries are signed with a key made for the run. A check or download starts a
 * worker that calls the fake source; polling on the test's thread then takes the result and moves
 * the state. A gate in the source can hold the worker there, which lets a test act while a job is
 * surely running. The answers run on the worker and mostly capture by reference, so a test has to
 * open the gate and wait for the result before the things they refer to go.
 */
#include "zorl/update/updater.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sodium.h>
#include <unistd.h>

#include "records.hpp"
#include "signing.hpp"
#include "states.hpp"

namespace zorl::update::updater {
namespace {

namespace fs = std::filesystem;

// ---- signed feed entries, made with a key of the test run's own ----

using test_signing::Signer;

// Gives the digest as lower-case hex, two digits a byte, so 32 bytes make 64 characters. The zero
// padding matters: byte 0x0a must become "0a", or the text would be too short to match.
std::string sha256_of(std::string_view bytes) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> out{};
  crypto_hash_sha256(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::string hex;
  for (const unsigned char b : out) hex += fmt::format("{:02x}", b);
  return hex;
}

// The bytes every test release carries.
const std::string release_bytes = "release bytes of a test build\n";

// Everything but the version is fixed or derived from it, so two calls with the same version
// compare equal and tests can compare whole states by value. The version is not checked here,
// which lets a test build one such as "../2.5.0".
manifest::Manifest release(std::string version) {
  manifest::Manifest m;
  m.version = version;
  m.date = 1700000000;
  m.channel = "stable";
  m.platform = "linux-x64";
  m.url = "https://dl.example.org/" + version + "/alpha.tar.gz";
  // Size and digest describe the bytes that write_release puts on disk, so a release made here and
  // a download written there agree.
  m.size = release_bytes.size();
  m.sha256 = sha256_of(release_bytes);
  m.min_os = "1";
  m.notes = "Notes of " + version;
  return m;
}

// The fields go into the JSON text unescaped, so a quote or backslash in a version or in the notes
// would break the payload. The key id "k1" has to match the one make() gives the updater.
std::string release_entry(const Signer& signer, const manifest::Manifest& m) {
  return signer.entry(fmt::format(
      R"({{"kid":"k1","v":1,"kind":"release","version":"{}","date":{},"channel":"{}","platform":"{}","url":"{}","size":{},"sha256":"{}","min_os":"{}","notes":"{}"}})",
      m.version, m.date, m.channel, m.platform, m.url, m.size, m.sha256, m.min_os, m.notes));
}

// ---- a source whose answers the test scripts ----

// Holds a worker inside the source until the test lets it go on.
class Gate {
 public:
  // Holds back workers that arrive from now on; one already past the gate goes on. That is why the
  // tests close it before they start the job they want held.
  void close() {
    std::lock_guard hold(lock_);
    open_ = false;
  }
  void open() {
    {
      // The flag changes under the lock that pass() waits with, so a worker cannot miss the change
      // between testing the flag and going to sleep.
      std::lock_guard hold(lock_);
      open_ = true;
    }
    // Sent after the inner block has released the lock, so a woken worker can take it at once.
    changed_.notify_all();
  }
  void pass() const {
    std::unique_lock hold(lock_);
    // The flag is tested before the first wait and after every wake-up, so an open gate lets the
    // worker straight through and a spurious wake-up does not.
    changed_.wait(hold, [this] { return open_; });
  }

 private:
  // Mutable because pass() is const: it is called from the source's methods, which are const too.
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool open_ = true;
};

// Counts a feed or download call before it waits at the gate, so the count covers a worker that is
// still held. The counters are atomic because the worker raises them while the test reads them.
struct FakeSource final : fetch::Source {
  using FeedAnswer = std::function<core::Result<core::json::Value>()>;
  using DownloadAnswer = std::function<core::Status(const fs::path& destination, std::atomic<std::uint64_t>&)>;

  // Runs on the worker's thread during a check, so it may be replaced only while no job runs. Left
  // empty, calling it would throw std::bad_function_call.
  FeedAnswer feed_answer;
  DownloadAnswer download_answer;
  std::optional<std::string> legacy_answer;
  mutable std::atomic<int> feeds{0};
  mutable std::atomic<int> downloads{0};
  mutable std::atomic<int> legacy_reads{0};
  Gate gate;

  // Ignores both arguments and gives every caller the same answer, so any choice by channel or
  // platform that a test sees was made from the entries afterwards.
  core::Result<core::json::Value> feed(std::string_view, std::string_view) const override {
    ++feeds;
    gate.pass();
    return feed_answer();
  }
  // The flag in the last argument is ignored: a cancel does not cut the scripted answer short.
  // This is how a test gets a download that completes although it was cancelled.
  core::Status download(std::string_view, const fs::path& destination, std::uint64_t,
                        std::atomic<std::uint64_t>& progress, const std::atomic<bool>&) const override {
    ++downloads;
    gate.pass();
    return download_answer(destination, progress);
  }
  // Does not wait at the gate, unlike the other two calls.
  std::optional<std::string> legacy(std::string_view) const override {
    ++legacy_reads;
    return legacy_answer;
  }
};

// Writes the release's bytes, as a download that went through.
core::Status write_release(const fs::path& destination, std::atomic<std::uint64_t>& progress) {
  // The temporary stream is closed at the end of this statement, so the bytes are written out
  // before the progress reports them.
  std::ofstream(destination, std::ios::binary) << release_bytes;
  progress = release_bytes.size();
  return {};
}

// A record like the installed test record, with what the state machine reads set.
constexpr product::Product alpha = test_records::product_named("Alpha", "2.4.1");
// The product's version, 2.4.1, is the running one that offers are measured against: 2.5.0 counts
// as newer, 2.4.0 does not. Updaters keep the address of this record, so it lives as long as the
// program.
const Config remembering{.product = alpha,
                         .helper = std::nullopt,
                         .installer = std::nullopt,
                         .defaults = {},
                         .keys = {},
                         .downloads = "https://dl.example.org/",
                         .site_address = "https://example.org/alpha",
                         .skip_failed = true};
// Differs from the record above in two ways: automatic checks are off by default, and a version
// that failed is not remembered.
const Config forgetting{.product = alpha,
                        .helper = std::nullopt,
                        .installer = std::nullopt,
                        .defaults = {.auto_check = false},
                        .keys = {},
                        .downloads = "https://dl.example.org/",
                        .site_address = "https://example.org/alpha",
                        .skip_failed = false};

// Gives each test its own key, folder and source. The defaults offer one release newer than the
// running 2.4.1 and one older, so leaving out 2.5.0 leaves nothing to offer.
class StateMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before an updater is made: a new one takes its record and default settings from
    // the installed record.
    install(test_records::alpha);
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for the tests within one. The folder is still cleared first, since a process id can come
    // round again.
    folder = fs::temp_directory_path() / fmt::format("zorl-updater-{}-{}", ::getpid(), ++made);
    fs::remove_all(folder);
    fs::create_directories(folder);
    source = std::make_shared<FakeSource>();
    // Reads the offered list when the check runs, not now, so a test can change the list at any
    // time before it starts a check.
    source->feed_answer = [this] { return feed_with(offered); };
    source->download_answer = write_release;
  }
  void TearDown() override {
    // Lets go a worker that a test left held, for instance by stopping at a failed assertion after
    // it closed the gate.
    source->gate.open();
    fs::remove_all(folder);
  }

  // Signs every entry with the fixture's key, so they pass under the keys make() sets. The order
  // of the list is kept, which lets tests hand in releases unsorted.
  core::json::Value feed_with(const std::vector<manifest::Manifest>& list) const {
    core::json::Value entries = core::json::Value::array();
    for (const auto& m : list) entries.push_back(release_entry(signer, m));
    return core::json::Value{{"releases", entries}, {"packs", core::json::Value::array()}};
  }

  // Keeps the record's address, not a copy, so a record passed in has to outlive the updater.
  Updater make(const Config& record = remembering) {
    Updater u = Updater::with(source, {Key{"k1", signer.public_key}}, "stable", "linux-x64", folder / "Updates",
                              std::nullopt);
    u.record = &record;
    // Needed because the updater was created with the installed record's defaults, which belong to
    // another record than the one just set.
    u.settings = record.defaults;
    // Captures its own shared handle to the counter rather than the fixture, so a worker that
    // outlasts the updater still has a live counter to raise.
    u.wake = [wakes = wakes] { ++*wakes; };
    return u;
  }

  // Polls as the window does, frame after frame, until a result is taken.
  static bool settle(Updater& u, std::string_view skipped = {}) {
    // Gives up after 20000 tries with a pause of 1 ms after each, so at least 20 seconds. A worker
    // that sends nothing then fails the test instead of hanging it.
    for (int i = 0; i < 20000; ++i) {
      if (u.poll(skipped)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Runs one check to its end.
  static void checked(Updater& u, std::string_view skipped = {}, bool manual = false) {
    u.check_with(1000, manual);
    // A fatal assertion in a helper returns from the helper alone; the calling test goes on to its
    // own expectations.
    ASSERT_TRUE(settle(u, skipped));
  }

  inline static int made = 0;
  Signer signer;
  fs::path folder;
  std::shared_ptr<FakeSource> source;
  std::vector<manifest::Manifest> offered{release("2.5.0"), release("2.4.0")};
  std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
};

// Looks the name up by the variant's index, so the table has to keep the order of State's
// alternatives. Available, for example, is the fourth and has index 3.
std::string name_of(const State& s) {
  static constexpr std::array<const char*, 7> names{"Idle",        "Checking", "UpToDate", "Available",
                                                    "Downloading", "Ready",    "Failed"};
  return names[s.index()];
}

// Creates the updater directly rather than through make(), which would overwrite the record, the
// settings and the wake callback that are examined here.
TEST_F(StateMachine, StartsIdleWithNothingAndTheRecordsDefaults) {
  Updater u = Updater::with(source, {}, "internal", "linux-x64", folder, folder / "Alpha.app");
  EXPECT_EQ(u.state, State{Idle{}});
  EXPECT_FALSE(u.job || u.legacy_feed || u.reveal || u.problem || u.skip || u.replace_on_quit || u.wake);
  EXPECT_TRUE(u.releases.empty() && u.packs.empty());
  EXPECT_EQ(u.received(), 0u);
  EXPECT_FALSE(u.cancel_flag->load());
  EXPECT_EQ(u.last_check, 0);
  EXPECT_FALSE(u.show_sheet || u.install_when_ready);
  EXPECT_EQ(u.settings, test_records::alpha.defaults);
  EXPECT_EQ(u.record, &test_records::alpha);
  EXPECT_EQ(u.bundle_dir, folder / "Alpha.app");
}

TEST_F(StateMachine, OfflineUpdaterNeverGoesOnlineAndUsesATemporaryFolder) {
  Updater u = Updater::offline();
  EXPECT_EQ(u.platform, "linux-x64");
  EXPECT_EQ(u.dir, fs::temp_directory_path() / "probe-updates-offline");
  EXPECT_FALSE(u.bundle_dir);
  EXPECT_EQ(u.settings, test_records::alpha.defaults);
  // The check is not refused up front: it runs to a result like any other, and the source's
  // refusal ends up in the brackets of the usual failure text.
  checked(u);
  EXPECT_EQ(u.state, State{Failed{"Couldn't check for updates (this copy of Alpha doesn't go online). Check the "
                                  "internet connection and try again."}});
}

// Every check outcome from every state: a check result never moves a download or a
// staged release, and always replaces the releases when it brings some.
TEST_F(StateMachine, CheckResultsMoveTheStateAsTheTableSays) {
  enum class Outcome { Newer, NothingNewer, Error, Died };
  // Neither feed answer below holds 2.6.0, so a check that wrongly touched the download or the
  // staged release would show.
  const manifest::Manifest downloading = release("2.6.0");
  const State staged = Ready{downloading, folder / "staged"};
  const State failed_offer = Available{release("2.4.9")};
  const std::string error_text =
      "Couldn't check for updates (no route to host). Check the internet connection and try again.";
  struct Case {
    State from;
    Outcome outcome;
    State to;
  };
  const std::vector<Case> cases{
      {Idle{}, Outcome::Newer, Available{release("2.5.0")}},
      {UpToDate{}, Outcome::Newer, Available{release("2.5.0")}},
      {failed_offer, Outcome::Newer, Available{release("2.5.0")}},
      {Failed{"old"}, Outcome::Newer, Available{release("2.5.0")}},
      {Idle{}, Outcome::NothingNewer, UpToDate{}},
      {failed_offer, Outcome::NothingNewer, UpToDate{}},
      {Idle{}, Outcome::Error, Failed{error_text}},
      {UpToDate{}, Outcome::Error, Failed{error_text}},
      {Idle{}, Outcome::Died, Failed{"The update check stopped. Try again."}},
      {failed_offer, Outcome::Died, Failed{"The update check stopped. Try again."}},
      {Downloading{downloading}, Outcome::Newer, Downloading{downloading}},
      {Downloading{downloading}, Outcome::Error, Downloading{downloading}},
      {Downloading{downloading}, Outcome::Died, Downloading{downloading}},
      {staged, Outcome::Newer, staged},
      {staged, Outcome::NothingNewer, staged},
      {staged, Outcome::Error, staged},
      {staged, Outcome::Died, staged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name_of(c.from) + " -> " + name_of(c.to));
    source->feed_answer = [&]() -> core::Result<core::json::Value> {
      switch (c.outcome) {
        // Handed over oldest first, while the list expected below is newest first, so the updater
        // has to sort.
        case Outcome::Newer: return feed_with({release("2.4.0"), release("2.5.0")});
        // The first is exactly the running version: an equal version is no update.
        case Outcome::NothingNewer: return feed_with({release("2.4.1"), release("1.0.0")});
        case Outcome::Error: return core::fail_with("no route to host");
        // Thrown on the worker's thread. It has to arrive as a failed result with a text of its
        // own, not end the program.
        case Outcome::Died: throw std::runtime_error("the worker died");
      }
      return core::fail_with("unreachable");
    };
    Updater u = make();
    // A marker for the earlier list: it must be replaced when the feed answers, and still be there
    // after an error or a dead worker.
    u.releases = {release("2.4.9")};
    u.state = c.from;
    u.check_with(5000, false);
    // The state was set by hand with no job behind it, so the check starts even from Downloading
    // or Ready. Those two keep their state while it runs; the others show Checking.
    EXPECT_EQ(name_of(u.state), std::holds_alternative<Downloading>(c.from) || std::holds_alternative<Ready>(c.from)
                                    ? name_of(c.from)
                                    : "Checking");
    ASSERT_TRUE(settle(u));
    EXPECT_EQ(u.state, c.to);
    EXPECT_FALSE(u.job);
    // The time is the one given at the start of the check, and it stands for failed checks too.
    EXPECT_EQ(u.last_check, 5000);
    std::vector<std::string> versions;
    for (const auto& m : u.releases) versions.push_back(m.version);
    const std::vector<std::string> expected = c.outcome == Outcome::Newer ? std::vector<std::string>{"2.5.0", "2.4.0"}
                                              : c.outcome == Outcome::NothingNewer
                                                  ? std::vector<std::string>{"2.4.1", "1.0.0"}
                                                  : std::vector<std::string>{"2.4.9"};
    EXPECT_EQ(versions, expected);
    EXPECT_FALSE(u.poll({}));  // nothing more to take
  }
}

TEST_F(StateMachine, OneCheckAtATimeAndNoneWhileADownloadRuns) {
  source->gate.close();
  Updater u = make();
  u.check_with(10, false);
  u.check_with(20, true);  // the same frame: the first check still runs
  EXPECT_EQ(u.last_check, 10);
  // The worker is held in the source, so there is no result to take yet.
  EXPECT_FALSE(u.poll({}));
  source->gate.open();
  ASSERT_TRUE(settle(u));
  EXPECT_EQ(source->feeds.load(), 1);

  source->gate.close();
  u.download(release("2.5.0"));
  u.check_with(30, true);
  u.download(release("2.4.0"));  // dropped: a download runs
  EXPECT_EQ(u.state, State{Downloading{release("2.5.0")}});
  EXPECT_EQ(u.last_check, 10);
  source->gate.open();
  ASSERT_TRUE(settle(u));
  // Still 1, which shows that the check asked for during the download was dropped, not put off
  // until later.
  EXPECT_EQ(source->feeds.load(), 1);
  EXPECT_EQ(source->downloads.load(), 1);
  // The staged path is the updates folder, then the version, then the file name at the end of the
  // release's address.
  EXPECT_EQ(u.state, (State{Ready{release("2.5.0"), folder / "Updates" / "2.5.0" / "alpha.tar.gz"}}));
}

TEST_F(StateMachine, WakesTheWindowOnceAResultIsSentAndSurvivesTheUpdaterGoing) {
  {
    Updater u = make();
    checked(u);
    EXPECT_EQ(wakes->load(), 1);
  }
  // Closed before the second check, so its worker is surely still inside the source when the
  // updater is destroyed.
  source->gate.close();
  {
    Updater u = make();
    u.check_with(1, false);
  }  // dropped while its check runs: the thread holds nothing of it
  source->gate.open();
  // No updater is left to poll, so the counter itself is watched. The wait also keeps the fixture,
  // which the feed answer reads, alive until the worker is through.
  for (int i = 0; i < 20000 && wakes->load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(wakes->load(), 2);
}

// Every download outcome: staged, cancelled in its two forms, failed, or a worker that
// died; the cancelled ones fall back to the offer, leaving out a skipped version.
TEST_F(StateMachine, DownloadResultsMoveTheStateAsTheTableSays) {
  // StagedAfterCancel is a download that still completes after the cancel was asked for; it must
  // count as cancelled, not become a staged release.
  enum class Outcome { Staged, StagedAfterCancel, Cancelled, Error, Died };
  struct Case {
    Outcome outcome;
    std::string skipped;
    std::string to;
  };
  // With 2.5.0 skipped, the fall-back has only 2.4.0 left, which is older than the running 2.4.1,
  // so the state is UpToDate instead of Available.
  const std::vector<Case> cases{
      {Outcome::Staged, "", "Ready"},
      {Outcome::StagedAfterCancel, "", "Available"},
      {Outcome::Cancelled, "", "Available"},
      {Outcome::Cancelled, "2.5.0", "UpToDate"},
      {Outcome::StagedAfterCancel, "2.5.0", "UpToDate"},
      {Outcome::Error, "", "Failed"},
      {Outcome::Died, "", "Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("outcome {} skipped '{}'", static_cast<int>(c.outcome), c.skipped));
    fs::remove_all(folder / "Updates");  // no release staged by an earlier case
    Updater u = make();
    checked(u);
    ASSERT_EQ(u.state, State{Available{release("2.5.0")}});
    // The gate has to be closed before install() starts the download; otherwise the worker could
    // finish before cancel() is called.
    source->gate.close();
    source->download_answer = [&](const fs::path& to, std::atomic<std::uint64_t>& progress) -> core::Status {
      switch (c.outcome) {
        case Outcome::Staged:
        case Outcome::StagedAfterCancel: return write_release(to, progress);
        case Outcome::Cancelled: return core::fail_with("cancelled");
        case Outcome::Error: return core::fail_with("the disk is full");
        case Outcome::Died: throw std::runtime_error("the worker died");
      }
      return {};
    };
    // From an offer, install() has no file to return yet: it starts the download and notes that
    // the install should follow.
    EXPECT_EQ(u.install(), std::nullopt);
    EXPECT_TRUE(u.install_when_ready);
    EXPECT_EQ(u.state, State{Downloading{release("2.5.0")}});
    if (c.outcome == Outcome::StagedAfterCancel || c.outcome == Outcome::Cancelled) {
      u.cancel();
      EXPECT_TRUE(u.cancel_flag->load());
      // Cancelling also withdraws the wish to install, so a later staged release would not start
      // installing by itself.
      EXPECT_FALSE(u.install_when_ready);
    }
    source->gate.open();
    ASSERT_TRUE(settle(u, c.skipped));
    EXPECT_EQ(name_of(u.state), c.to);
    if (c.outcome == Outcome::Staged) {
      const fs::path staged = folder / "Updates" / "2.5.0" / "alpha.tar.gz";
      EXPECT_EQ(u.state, (State{Ready{release("2.5.0"), staged}}));
      // All 30 bytes, as the fake download reported them through the progress counter.
      EXPECT_EQ(u.received(), release_bytes.size());
      // Asking with false gives nothing and leaves the request standing; the next call, with true,
      // takes it.
      EXPECT_EQ(u.ready_to_install(false), std::nullopt);
      EXPECT_EQ(u.ready_to_install(true), staged);
      EXPECT_EQ(u.ready_to_install(true), std::nullopt);  // taken once
      // The state is still Ready, so asking for the install again hands out the same file although
      // the earlier request was used up.
      EXPECT_EQ(u.install(), staged);
    }
    if (c.to == "Available") {
      EXPECT_EQ(u.state, State{Available{release("2.5.0")}});
    }
    if (c.outcome == Outcome::Error) {
      EXPECT_EQ(u.state, State{Failed{"The update couldn't be installed: the disk is full. Try again, or download it "
                                      "from example.org."}});
    }
    if (c.outcome == Outcome::Died) {
      EXPECT_EQ(u.state, State{Failed{"The download stopped. Try again."}});
    }
    EXPECT_FALSE(u.job);
  }
}

TEST_F(StateMachine, ADownloadResultAfterTheStateMovedOnIsDropped) {
  Updater u = make();
  source->gate.close();
  u.download(release("2.5.0"));
  // Moves the state from Downloading to Failed while the worker is still held. The result is then
  // taken by the poll but no longer applied, so the failure text stays.
  u.didnt_take("2.3.0", "It didn't take.");
  source->gate.open();
  ASSERT_TRUE(settle(u));
  EXPECT_EQ(u.state, State{Failed{"It didn't take."}});
}

TEST_F(StateMachine, AFailedVersionIsLeftOutUntilThePersonChecks) {
  offered = {release("2.5.0")};
  Updater u = make();
  u.didnt_take("2.5.0", "2.5.0 didn't start.");
  EXPECT_EQ(u.state, State{Failed{"2.5.0 didn't start."}});
  EXPECT_EQ(u.problem, "2.5.0 didn't start.");
  EXPECT_TRUE(u.show_sheet);
  EXPECT_EQ(u.skip, "2.5.0");

  // The feed's one release is the remembered failure, so nothing is left to offer. The state keeps
  // the failure and does not turn into UpToDate, which would hide the message.
  checked(u);
  EXPECT_EQ(u.state, State{Failed{"2.5.0 didn't start."}});
  u.refresh({});
  EXPECT_EQ(u.state, State{Failed{"2.5.0 didn't start."}});  // refresh leaves a failure alone

  // A check the person asks for forgets the failed version first, so the same release can be
  // offered again.
  u.check_now(2000);
  EXPECT_EQ(u.skip, std::nullopt);
  ASSERT_TRUE(settle(u));
  EXPECT_EQ(u.state, State{Available{release("2.5.0")}});

  // A newer release than the failed one is offered even while it is remembered.
  offered = {release("2.5.0"), release("2.6.0")};
  u.didnt_take("2.5.0", "again");
  checked(u);
  EXPECT_EQ(u.state, State{Available{release("2.6.0")}});
}

// The counterpart of the test above: the failure is shown but no version is remembered, so the
// next ordinary check offers it again.
TEST_F(StateMachine, WithoutSkipFailedAFailedVersionIsOfferedAgain) {
  offered = {release("2.5.0")};
  Updater u = make(forgetting);
  u.didnt_take("2.5.0", "It didn't take.");
  EXPECT_EQ(u.skip, std::nullopt);
  checked(u);
  EXPECT_EQ(u.state, State{Available{release("2.5.0")}});
}

TEST_F(StateMachine, ThePersonsSkippedVersionIsLeftOutOfOffers) {
  Updater u = make();
  // The skipped version is given with each poll and not kept by the updater, so the next check
  // without it offers 2.5.0 again.
  checked(u, "2.5.0");
  EXPECT_EQ(u.state, State{UpToDate{}});  // 2.4.0 is older than the running 2.4.1

  checked(u);
  EXPECT_EQ(u.state, State{Available{release("2.5.0")}});
  // Works the offer out anew from the releases already held; no check is started.
  u.refresh("2.5.0");
  EXPECT_EQ(u.state, State{UpToDate{}});
  u.refresh("");
  EXPECT_EQ(u.state, State{Available{release("2.5.0")}});
  EXPECT_EQ(u.offer("2.5.0"), State{UpToDate{}});
}

TEST_F(StateMachine, CheckWantedOnlyWhenNothingRunsAndADayHasPassed) {
  struct Case {
    const char* what;
    std::function<void(Updater&)> set;
    std::int64_t now;
    bool wanted;
  };
  // A day is 86400 seconds: after a check at 1000, a time of 87399 is too early and 87400 is due.
  // A last check of 0 means none was made, so one is wanted even at time 0. With the last check at
  // 100000 and the clock at 50, the difference is negative and nothing is due.
  const std::vector<Case> cases{
      {"right after start", [](Updater&) {}, 1000, true},
      {"at the clock's start", [](Updater&) {}, 0, true},
      {"within a day", [](Updater& u) { u.last_check = 1000; }, 1000 + 86399, false},
      {"a day later", [](Updater& u) { u.last_check = 1000; }, 1000 + 86400, true},
      {"the clock went back", [](Updater& u) { u.last_check = 100000; }, 50, false},
      {"automatic checks off", [](Updater& u) { u.settings.auto_check = false; }, 1000, false},
      {"ready",
       [this](Updater& u) {
         u.state = Ready{release("2.5.0"), folder};
       },
       1000, false},
      {"downloading", [this](Updater& u) { u.state = Downloading{release("2.5.0")}; }, 1000, false},
      {"failed", [](Updater& u) { u.state = Failed{"x"}; }, 1000, true},
  };
  for (const Case& c : cases) {
    Updater u = make();
    c.set(u);
    EXPECT_EQ(u.check_wanted(c.now), c.wanted) << c.what;
  }
  source->gate.close();
  Updater u = make();
  u.check_with(1000, false);
  // Two full days have passed, so the time alone would allow a check; the running one is what
  // prevents it.
  EXPECT_FALSE(u.check_wanted(1000 + 86400 * 2)) << "a job runs";
  source->gate.open();
  ASSERT_TRUE(settle(u));  // the worker is done with the fixture before it goes
}

// Only the offer's notice holds the given name and the version; Idle, Checking, UpToDate and
// Failed have none.
TEST_F(StateMachine, NoticeNamesTheOfferTheDownloadAndTheStagedRelease) {
  const std::vector<std::pair<State, std::optional<std::string>>> cases{
      {Idle{}, std::nullopt},
      {Checking{}, std::nullopt},
      {UpToDate{}, std::nullopt},
      {Failed{"x"}, std::nullopt},
      {Available{release("2.5.0")}, "Alpha 2.5.0 is available"},
      {Downloading{release("2.5.0")}, "Downloading the update"},
      {Ready{release("2.5.0"), folder}, "Update ready to install"},
  };
  for (const auto& [state, notice] : cases) {
    Updater u = make();
    u.state = state;
    EXPECT_EQ(u.notice("Alpha"), notice) << name_of(state);
  }
}

TEST_F(StateMachine, InstallDoesNothingOutsideAnOfferOrAStagedRelease) {
  for (const State& s : {State{Idle{}}, State{Checking{}}, State{UpToDate{}}, State{Failed{"x"}}}) {
    Updater u = make();
    u.state = s;
    EXPECT_EQ(u.install(), std::nullopt);
    EXPECT_EQ(u.state, s);
    EXPECT_FALSE(u.job || u.install_when_ready);
  }
  Updater u = make();
  // Set without a job, so a job found afterwards could only have been started by install().
  u.state = Downloading{release("2.5.0")};
  EXPECT_EQ(u.install(), std::nullopt);
  EXPECT_FALSE(u.job);
}

// This copy has no helper program and runs from no bundle: an install always ends with
// the download page, and nothing is handed over at quit.
TEST_F(StateMachine, ThisCopyCannotReplaceItselfAndHandsNothingOverAtQuit) {
  Updater u = make();
  const fs::path staged = folder / "Updates" / "2.5.0" / "alpha.tar.gz";
  u.state = Ready{release("2.5.0"), staged};
  u.install_when_ready = true;
  const auto path = u.ready_to_install(true);
  ASSERT_EQ(path, staged);
  // False means nothing was handed over; the staged state gives way to a failure that sends the
  // person to the site.
  EXPECT_FALSE(u.quit_to_install(*path, "Alpha", "example.org"));
  EXPECT_EQ(u.state, State{Failed{"This copy of Alpha can't install the new version itself. Download it from "
                                  "example.org."}});
  EXPECT_EQ(u.replace_on_quit, std::nullopt);
  EXPECT_EQ(u.reveal, std::nullopt);
  EXPECT_EQ(u.ready_to_replace(staged, "Alpha", "example.org"), std::nullopt);

  // Even with a release kept for the quit and a staged state, nothing starts and nothing
  // is said.
  u.state = Ready{release("2.5.0"), staged};
  // Set by hand, since the normal path just refused to keep anything for the quit. The call below
  // must clear it and leave the state as it was.
  u.replace_on_quit = staged;
  ::testing::internal::CaptureStderr();
  u.start_helper_on_quit();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(u.replace_on_quit, std::nullopt);
  EXPECT_EQ(u.state, (State{Ready{release("2.5.0"), staged}}));
  EXPECT_FALSE(fs::exists(folder / "Updates" / "pending.json"));

  EXPECT_EQ(u.start_helper(1, true).error().message, "This copy of Alpha can't install the new version itself.");
  // This copy still cannot install by itself, yet the message is about the missing release, so the
  // state is looked at before the means of installing.
  u.state = Available{release("2.5.0")};
  EXPECT_EQ(u.start_helper(1, true).error().message, "No update is ready to install.");
}

// The version becomes a folder name under the updates folder. ".." would lead to its parent, "."
// to the folder itself, and "2.5.0/x" to a folder inside another release's.
TEST_F(StateMachine, AVersionThatWouldNameAnotherFolderIsNotDownloaded) {
  for (const char* version : {"../2.5.0", "..", ".", "", "2.5.0/x"}) {
    Updater u = make();
    u.state = Available{release(version)};
    u.download(release(version));
    EXPECT_FALSE(u.job) << version;
    EXPECT_EQ(name_of(u.state), "Available") << version;
  }
  EXPECT_EQ(source->downloads.load(), 0);
}

TEST_F(StateMachine, TheUpdatersChannelPicksTheFeedsEntries) {
  Updater u = make();
  u.channel = "internal";
  offered = {release("2.5.0")};
  // The channel is part of the signed entry, so it has to be changed before the check builds the
  // feed.
  offered[0].channel = "internal";
  checked(u);
  EXPECT_EQ(u.state, State{Available{offered[0]}});
  u.channel = "stable";  // a stable-only feed now offers nothing of the internal entry
  checked(u);
  EXPECT_EQ(u.state, State{UpToDate{}});
}

// The work of one check on its own: the feed's releases newest first and its packs, or the
// feed's failure when nothing was found.
TEST_F(StateMachine, LookReadsTheFeedWithTheGivenKeysChannelAndPlatform) {
  offered = {release("2.4.0"), release("2.6.0"), release("2.5.0")};
  const std::vector<Key> keys{Key{"k1", signer.public_key}};
  // Called directly on the test's thread, with no job and no polling; the result holds either the
  // releases or the error text.
  const CheckResult found = Updater::look(remembering, *source, keys, "stable", "linux-x64", folder, false);
  ASSERT_TRUE(found);
  std::vector<std::string> versions;
  for (const auto& m : found->releases) versions.push_back(m.version);
  EXPECT_EQ(versions, (std::vector<std::string>{"2.6.0", "2.5.0", "2.4.0"}));
  EXPECT_FALSE(found->legacy_feed);

  // A fresh key under the same id, so the entries fail on their signature and not for want of a
  // key with that name.
  const std::vector<Key> other{Key{"k1", Signer().public_key}};
  const CheckResult unsigned_only = Updater::look(remembering, *source, other, "stable", "linux-x64", folder, false);
  ASSERT_TRUE(unsigned_only);  // entries that fail verification are dropped silently
  EXPECT_TRUE(unsigned_only->releases.empty());

  source->feed_answer = [] { return core::Result<core::json::Value>(core::fail_with("it answered 503")); };
  // The error is the source's bare text; the sentence around it that a person sees is added later,
  // when the result becomes a state.
  EXPECT_EQ(Updater::look(remembering, *source, keys, "stable", "linux-x64", folder, false).error(), "it answered 503");
  EXPECT_EQ(source->legacy_reads.load(), 0);  // no legacy feed is configured
}

}  // namespace
}  // namespace zorl::update::updater

namespace zorl::update::updater {
namespace {

// A configuration with the older feed beside the current one: its release joins the
// current feed's, and without keys of its own a feed that cannot be read says where it
// was looked for.
TEST_F(StateMachine, LookMergesTheLegacyFeedsRelease) {
  // The records below hold spans over this list, not copies, so it has to live to the end of the
  // test.
  const std::vector<Key> keys{Key{"k1", signer.public_key}};
  // Here one payload describes the whole application, with its files listed by platform and no
  // channel named. The doubled braces are how the formatter writes a single one.
  const std::string payload = fmt::format(
      R"({{"kid":"k1","v":1,"kind":"feed","iat":1700000000,"app":{{"version":"2.7.0","url":"https://example.org/alpha","notes":"From the old feed","files":{{"linux-x64":{{"url":"https://dl.example.org/2.7.0/alpha.tar.gz","sha256":"{}","size":{}}}}}}}}})",
      sha256_of(release_bytes), release_bytes.size());
  const std::string legacy_text = signer.entry(payload);
  const LegacyConfig legacy{
      .url = "https://legacy.example.org/feed", .env_var = "ZORLTEST_NO_SUCH_VARIABLE", .legacy_keys = keys};
  const auto record_with = [&](std::span<const Key> feed_keys) {
    return Config{.product = alpha,
                  .helper = std::nullopt,
                  .installer = std::nullopt,
                  .defaults = {},
                  .keys = feed_keys,
                  .downloads = "https://dl.example.org/",
                  .site_address = "https://example.org/alpha",
                  .legacy = legacy};
  };
  // With a legacy feed and no keys in the record, the current feed is not asked at all, even
  // though keys are passed to the call itself.
  const Config legacy_only = record_with({});
  const Config both = record_with(keys);

  struct Case {
    const char* what;
    const Config* record;
    bool legacy_answers;
    bool feed_fails;
    std::vector<std::string> versions;
    std::optional<std::string> error;
    int feeds;
  };
  // One feed that answers is enough for a result. When both fail, the current feed's error is the
  // one reported; with the legacy feed alone, the text names example.org, the host of the site
  // address.
  const std::vector<Case> cases{
      {"legacy only", &legacy_only, true, false, {"2.7.0"}, std::nullopt, 0},
      {"legacy only, unreachable", &legacy_only, false, false, {}, "couldn't reach example.org", 0},
      {"both", &both, true, false, {"2.7.0", "2.5.0", "2.4.0"}, std::nullopt, 1},
      {"both, the feed failing", &both, true, true, {"2.7.0"}, std::nullopt, 1},
      {"both failing", &both, false, true, {}, "it answered 503", 1},
      {"both, no legacy feed", &both, false, false, {"2.5.0", "2.4.0"}, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A legacy feed that was read leaves an updates.json here, so the folder is emptied to keep
    // one case's copy out of the next.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // One source serves all the cases, so the count has to start again from zero for each.
    source->feeds = 0;
    source->legacy_answer = c.legacy_answers ? std::optional<std::string>(legacy_text) : std::nullopt;
    source->feed_answer = [&]() -> core::Result<core::json::Value> {
      if (c.feed_fails) return core::fail_with("it answered 503");
      return feed_with(offered);
    };
    const CheckResult found = Updater::look(*c.record, *source, keys, "stable", "linux-x64", folder, false);
    EXPECT_EQ(source->feeds.load(), c.feeds);
    if (c.error) {
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error(), *c.error);
      continue;
    }
    ASSERT_TRUE(found) << found.error();
    std::vector<std::string> versions;
    for (const auto& m : found->releases) versions.push_back(m.version);
    EXPECT_EQ(versions, c.versions);
    EXPECT_EQ(found->legacy_feed.has_value(), c.legacy_answers);
    if (c.legacy_answers) {
      // The legacy release is 2.7.0, newer than the others, so it comes first in the sorted list.
      const manifest::Manifest& old = found->releases.front();
      EXPECT_EQ(old.url, "https://dl.example.org/2.7.0/alpha.tar.gz");
      EXPECT_EQ(old.channel, "stable");
      EXPECT_EQ(old.platform, "linux-x64");
      EXPECT_EQ(old.notes, "From the old feed");
      EXPECT_TRUE(fs::exists(folder / "updates.json")) << "the legacy feed is cached in the data folder";
    }
  }
}

}  // namespace
}  // namespace zorl::update::updater

namespace zorl::update::updater {
namespace {

// The hand-over's own refusals, before anything is started: a helper program that is not
// beside this executable, and a pending record that cannot be written.
TEST_F(StateMachine, TheHandOverStopsAtItsFirstProblem) {
  const Config with_helper{.product = alpha,
                           .helper = "alpha-update",
                           .installer = "package",
                           .defaults = {},
                           .keys = {},
                           .downloads = "https://dl.example.org/"};
  const Config recording{.product = alpha,
                         .helper = std::nullopt,
                         .installer = std::nullopt,
                         .defaults = {},
                         .keys = {},
                         .downloads = "https://dl.example.org/",
                         .record_pending = true};
  // No file is written at this path: both refusals below come before the staged file would be
  // needed.
  const State staged = Ready{release("2.5.0"), folder / "Updates" / "2.5.0" / "alpha.tar.gz"};

  Updater helped = make(with_helper);
  helped.state = staged;
  EXPECT_EQ(helped.start_helper(1, true).error().message,
            "This copy of Alpha is missing its alpha-update helper; use the download page.");

  // The updates folder is a file here, so "pending.json" cannot be written; nothing else
  // is tried.
  std::ofstream(folder / "Updates") << "not a folder";
  Updater swapped = make(recording);
  // Gives this updater a bundle, which make() leaves out, so the hand-over gets as far as the
  // pending record.
  swapped.bundle_dir = folder / "Applications" / "Alpha.app";
  swapped.state = staged;
  const core::Status started = swapped.start_helper(1, true);
  ASSERT_FALSE(started);
  EXPECT_FALSE(started.error().message.empty());
  // The exact text is left open. It must say something, but not that a start failed, since that
  // would mean the hand-over went on past the record it could not write.
  EXPECT_EQ(started.error().message.find("Couldn't start"), std::string::npos) << started.error().message;
}

}  // namespace
}  // namespace zorl::update::updater
