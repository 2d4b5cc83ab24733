/*
 * Checks what Updater::tidy makes of the leftovers of earlier installs, on real files in a
 * temporary folder. A test lays out logs, markers, version folders or links under `updates`,
 * starts an updater whose record says which version is running, calls tidy, then compares the
 * updater's fields and what is left on disk. A second updater over the same folder plays the next
 * launch, so what carries over between them is on disk alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "records.hpp"
#include "states.hpp"
#include "zorl/update/updater.hpp"

namespace zorl::update::updater {
namespace tidy_test {
namespace {

namespace fs = std::filesystem;

// The log under test is mostly for 1.4.0: newer than the first product, so a failure is told, and
// equal to the second, so the update took.
constexpr product::Product at_130 = test_records::product_named("Alpha", "1.3.0");
constexpr product::Product at_140 = test_records::product_named("Alpha", "1.4.0");

// The site address supplies the "example.org" that the rolled-back message ends with, and
// skip_failed decides whether a failure already told still fills `skip` on later starts.
constexpr Config record_for(const product::Product& product, bool skip_failed) {
  return Config{.product = product,
                .helper = std::nullopt,
                .installer = std::nullopt,
                .defaults = {},
                .keys = {},
                .downloads = "https://dl.example.org/",
                .site_address = "https://example.org/alpha",
                .skip_failed = skip_failed};
}

const Config running_130 = record_for(at_130, true);
const Config running_140 = record_for(at_140, true);
const Config running_130_forgetting = record_for(at_130, false);

const std::string rolled_back_140 =
    "Alpha 1.4.0 was installed but didn't start, so this version was put back. Nothing was lost. Try again later, "
    "or download it from example.org.";
// Expected for a log ending in "failed", whether or not an unpacked bundle exists; only `reveal`
// differs between those two cases.
const std::string not_put_in_place_140 =
    "Alpha 1.4.0 is downloaded, but macOS didn't let Alpha put it in place of this version. Click Show in Finder, "
    "then drag the new Alpha into your Applications folder, replacing this one.";

// `updates` is nested inside `data` so that a test can also put things beside the swept folder and
// still have them removed at the end.
class Sweep : public ::testing::Test {
 protected:
  void SetUp() override {
    // Repeating the same record is harmless, while a different one would end the process. The
    // records these tests vary are therefore set on the updater instead.
    install(test_records::alpha);
    // The process id keeps test processes running side by side apart, and the counter separates
    // tests within one process: the second test of process 4711 gets zorl-tidy-4711-2.
    data = fs::temp_directory_path() / fmt::format("zorl-tidy-{}-{}", ::getpid(), ++made);
    // Process ids are reused, so a run that died before TearDown may have left a folder of this
    // name.
    fs::remove_all(data);
    updates = data / "Updates";
    fs::create_directories(updates);
  }
  void TearDown() override { fs::remove_all(data); }

  // The updater holds a pointer to `record`, so the record must outlive it; the file-level
  // constants do. A temporary passed here would leave the pointer dangling.
  Updater start(const Config& record) const {
    Updater u = Updater::with(std::make_shared<fetch::Nowhere>(), {}, "stable", "linux-x64", updates, std::nullopt);
    u.record = &record;
    return u;
  }
  // Missing parent folders are created, so a test can name a file inside a version folder
  // directly. Binary mode keeps "\n" and "\r\n" exactly as given, which the last-line cases rely
  // on, and the temporary stream closes at the end of the statement, before tidy reads the file.
  static void write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // pending.json of an install handed over for `version`.
  void pending(std::string_view version) const {
    // Doubled braces are fmt's escape for a literal brace, so "1.4.0" gives
    // {"version":"1.4.0","from":"1.3.0","failed":null,"notes":""}.
    write(updates / "pending.json",
          fmt::format(R"({{"version":"{}","from":"1.3.0","failed":null,"notes":""}})", version));
  }

  // Static because googletest builds a new fixture object for every test; a plain member would
  // start at 0 each time.
  inline static int made = 0;
  fs::path data;
  fs::path updates;
};

TEST_F(Sweep, AnUpdateThatTookIsFiledAwayAndItsLeftoversGo) {
  write(updates / "1.4.0.install.log", "10:00:01 helper 12 waiting for 11 to quit\ninstalled\n");
  write(updates / "1.4.0.started", "");
  write(updates / "1.4.0" / "alpha.tar.gz", "bytes");
  Updater u = start(running_140);
  u.tidy();
  EXPECT_EQ(u.state, State{Idle{}});
  EXPECT_FALSE(u.show_sheet || u.problem || u.skip || u.reveal);
  EXPECT_FALSE(fs::exists(updates / "1.4.0.install.log"));
  EXPECT_TRUE(fs::exists(updates / "1.4.0.install.told"));
  EXPECT_FALSE(fs::exists(updates / "1.4.0.started"));
  EXPECT_FALSE(fs::exists(updates / "1.4.0"));

  // The told file of 1.4.0 is no longer newer than the running 1.4.0, so the second sweep removes
  // it.
  Updater later = start(running_140);
  later.tidy();
  EXPECT_FALSE(fs::exists(updates / "1.4.0.install.told"));
  EXPECT_EQ(later.state, State{Idle{}});
}

// The running version is still 1.3.0, so the log's 1.4.0 is newer and its failure is shown.
// Renaming the log to .told is what stops a second telling, while the file that remains keeps
// 1.4.0 skipped.
TEST_F(Sweep, ARolledBackUpdateIsToldOnceAndStaysLeftOut) {
  write(updates / "1.4.0.install.log", "10:00:01 it didn't start within 90 s\nrolled back\n");
  write(updates / "1.4.0.started", "");
  write(updates / "1.4.0" / "alpha.tar.gz", "bytes");
  pending("1.4.0");
  Updater u = start(running_130);
  u.tidy();
  EXPECT_EQ(u.state, State{Failed{rolled_back_140}});
  EXPECT_EQ(u.problem, rolled_back_140);
  EXPECT_TRUE(u.show_sheet);
  EXPECT_EQ(u.skip, "1.4.0");
  EXPECT_TRUE(fs::exists(updates / "1.4.0.install.told"));
  EXPECT_FALSE(fs::exists(updates / "1.4.0.install.log"));
  EXPECT_FALSE(fs::exists(updates / "1.4.0.started"));
  EXPECT_FALSE(fs::exists(updates / "pending.json"));
  EXPECT_TRUE(fs::exists(updates / "1.4.0" / "alpha.tar.gz"));  // a newer version's folder stays

  Updater next = start(running_130);
  next.tidy();
  EXPECT_EQ(next.skip, "1.4.0");
  EXPECT_EQ(next.state, State{Idle{}});
  EXPECT_FALSE(next.show_sheet || next.problem);
  EXPECT_TRUE(fs::exists(updates / "1.4.0.install.told"));

  // The told file is still there, but with skip_failed off it no longer fills `skip`.
  Updater forgetting = start(running_130_forgetting);
  forgetting.tidy();
  EXPECT_EQ(forgetting.skip, std::nullopt);
}

TEST_F(Sweep, AFailedSwapPointsAtTheUnpackedBundle) {
  write(updates / "1.4.0.install.log", "mv: cannot move\nfailed\n");
  fs::create_directories(updates / "1.4.0" / "unpacked" / "Alpha.app" / "Contents");
  pending("1.3.5");  // another version's record stays
  Updater u = start(running_130);
  // A leftover value shows that tidy overwrites `reveal` rather than filling it only when empty.
  u.reveal = data / "stale";
  u.tidy();
  EXPECT_EQ(u.state, State{Failed{not_put_in_place_140}});
  EXPECT_EQ(u.reveal, updates / "1.4.0" / "unpacked" / "Alpha.app");
  EXPECT_EQ(u.skip, "1.4.0");
  EXPECT_TRUE(fs::exists(updates / "1.4.0.install.told"));
  EXPECT_TRUE(fs::exists(updates / "pending.json"));
}

// Here the version comes from the folder's name, not the log's. The log is removed while the
// download beside it stays, and pending.json goes because it names the same version.
TEST_F(Sweep, AFailedInstallLogInsideAVersionsFolder) {
  write(updates / "1.4.0" / "install.log", "failed\n");
  write(updates / "1.4.0" / "alpha.tar.gz", "bytes");
  pending("1.4.0");
  Updater u = start(running_130);
  // With no unpacked bundle to show, the old value has to be cleared, not kept.
  u.reveal = data / "stale";
  u.tidy();
  EXPECT_EQ(u.state, State{Failed{not_put_in_place_140}});
  EXPECT_TRUE(u.show_sheet);
  EXPECT_EQ(u.reveal, std::nullopt);  // nothing was unpacked
  EXPECT_FALSE(fs::exists(updates / "1.4.0" / "install.log"));
  EXPECT_TRUE(fs::exists(updates / "1.4.0" / "alpha.tar.gz"));
  EXPECT_FALSE(fs::exists(updates / "pending.json"));

  Updater next = start(running_130);
  next.tidy();
  EXPECT_EQ(next.state, State{Idle{}});  // told once: the log is gone
}

// The outcome is the log's last line exactly; anything else leaves the log for later.
TEST_F(Sweep, OnlyAnExactOutcomeOnTheLastLineCounts) {
  struct Case {
    std::string_view log;
    bool dealt_with;
    std::string_view state;
  };
  // One final "\n" or "\r\n" ends the last line and is dropped. So "failed\n\n" ends in an empty
  // line and "installed\r" keeps its "\r", and neither matches; case and trailing spaces count
  // too.
  const std::vector<Case> cases{
      {"installed", true, "Idle"},
      {"installed\n", true, "Idle"},
      {"started\r\ninstalled\r\n", true, "Idle"},
      {"rolled back\n", true, "Failed"},
      {"note\nfailed", true, "Failed"},
      {"failed\n\n", false, "Idle"},
      {"failed\nwaiting", false, "Idle"},
      {"Failed\n", false, "Idle"},
      {"failed \n", false, "Idle"},
      {"installed\r", false, "Idle"},
      {"Rolled back\n", false, "Idle"},
      {"", false, "Idle"},
      {"\n", false, "Idle"},
  };
  for (const Case& c : cases) {
    // PrintToString escapes control characters, so cases differing only in line endings can be
    // told apart in a failure.
    SCOPED_TRACE(testing::PrintToString(std::string(c.log)));
    // Clears the previous case's log, marker and told file; write then creates the folder again.
    fs::remove_all(updates);
    write(updates / "1.4.0.install.log", c.log);
    write(updates / "1.4.0.started", "");
    Updater u = start(running_130);
    u.tidy();
    EXPECT_EQ(fs::exists(updates / "1.4.0.install.told"), c.dealt_with);
    EXPECT_EQ(fs::exists(updates / "1.4.0.install.log"), !c.dealt_with);
    // The marker goes only along with a log whose outcome was read; an undecided log keeps both
    // for a later sweep.
    EXPECT_EQ(fs::exists(updates / "1.4.0.started"), !c.dealt_with);
    EXPECT_EQ(std::string_view(std::holds_alternative<Failed>(u.state) ? "Failed" : "Idle"), c.state);
  }
}

// An outcome of a version that is not newer than the running one is only filed away.
TEST_F(Sweep, OutcomesOfOlderVersionsAreFiledWithoutAWord) {
  write(updates / "1.2.0.install.log", "rolled back\n");
  write(updates / "1.3.0.install.log", "failed\n");
  write(updates / "1.2.5.install.told", "rolled back\n");
  write(updates / "x.install.told", "failed\n");
  // Both removals and renames happen in this one sweep: 1.2.5's old told file goes, yet 1.2.0's,
  // filed just now, stays although it is older still. 1.3.0 equals the running version, which is
  // enough to keep its failure quiet.
  Updater u = start(running_130);
  u.tidy();
  EXPECT_EQ(u.state, State{Idle{}});
  EXPECT_FALSE(u.skip || u.show_sheet);
  EXPECT_TRUE(fs::exists(updates / "1.2.0.install.told"));
  EXPECT_TRUE(fs::exists(updates / "1.3.0.install.told"));
  EXPECT_FALSE(fs::exists(updates / "1.2.5.install.told"));
  EXPECT_FALSE(fs::exists(updates / "x.install.told"));  // no version is never newer
}

TEST_F(Sweep, OldAndUnnamedFoldersGoWhileNewerOnesAndPacksStay) {
  for (const char* name : {"1.2.0", "1.3.0", "junk", "1.4.0", "packs", "2.0.0"}) {
    write(updates / name / "file", "x");
  }
  write(updates / "notes.txt", "x");
  write(updates / "1.0.0.started", "");
  Updater u = start(running_130);
  u.tidy();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(updates)) left.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before comparing.
  std::ranges::sort(left);
  EXPECT_EQ(left, (std::vector<std::string>{"1.0.0.started", "1.4.0", "2.0.0", "notes.txt", "packs"}));
  EXPECT_TRUE(fs::exists(updates / "packs" / "file"));
}

// A folder entry that is a link to a folder elsewhere: the link goes, what it points to
// stays whole.
TEST_F(Sweep, ALinkToAnOutsideFolderGoesAndItsTargetStays) {
  const fs::path outside = data / "outside";
  write(outside / "keep.txt", "mine");
  write(outside / "inner" / "deep.txt", "mine too");
  // One link has an old version's name and the other no version at all, covering both reasons a
  // folder is removed.
  fs::create_directory_symlink(outside, updates / "1.0.0");
  fs::create_directory_symlink(outside, updates / "elsewhere");
  Updater u = start(running_130);
  u.tidy();
  // symlink_status looks at the link itself. A plain exists follows it, and would also say false
  // for a surviving link whose target had been deleted.
  EXPECT_FALSE(fs::exists(fs::symlink_status(updates / "1.0.0")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(updates / "elsewhere")));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(fs::exists(outside / "inner" / "deep.txt"));
}

// Tidying must neither fail on a missing folder nor create it.
TEST_F(Sweep, AMissingFolderIsNoProblem) {
  fs::remove_all(updates);
  Updater u = start(running_130);
  u.tidy();
  EXPECT_EQ(u.state, State{Idle{}});
  EXPECT_FALSE(fs::exists(updates));
}

}  // namespace
}  // namespace tidy_test
}  // namespace zorl::update::updater
