/*
 * Exercises the support file, its save panel, the update check and the handing over of an update,
 * with the fake host recording what the app asks of it. Archives are read back by running python3
 * through the shell, so it must be on the path. A panel's outcome comes in two steps: the test
 * queues an answer in the host, then poll_panels lets the app act on it. The updater's state is
 * set directly, with no download.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/state/app.hpp"
#include "app/state/fake_host.hpp"
#include "app/state/state_support.hpp"
#include "app/state/support.hpp"
#include "product/tavelo.hpp"
#include "production/library.hpp"
#include "zorl/product/time.hpp"

namespace {

using namespace state_test;
namespace fs = std::filesystem;
namespace u = zorl::update::updater;

// What a command printed on its standard output, and its exit status.
std::pair<std::string, int> run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {out, -1};
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), got);
  // pclose gives the wait status in the form waitpid uses, not the bare exit code, so callers
  // compare it with 0 alone.
  return {out, ::pclose(pipe)};
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The archive's entry names as Python's zipfile lists them, one a line.
std::string listing(const fs::path& zip) {
  const auto [out, status] = run("python3 -m zipfile -l " + quoted(zip));
  EXPECT_EQ(status, 0) << out;
  return out;
}

// The about text inside the archive, read by Python.
std::string about_text(const fs::path& zip) {
  // Takes the first entry ending in /about.txt, whatever folder holds it. With none, n[0] raises,
  // python3 exits with an error and the status check fails.
  const auto [out, status] = run(
      "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
      "n = [x for x in z.namelist() if x.endswith('/about.txt')]; sys.stdout.write(z.read(n[0]).decode())\" " +
      quoted(zip));
  EXPECT_EQ(status, 0) << out;
  return out;
}

class Support : public ::testing::Test, public StateTest {
 protected:
  // The prefix folds the error flag into the text, so a match on a plain message also shows that
  // it was no error.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& t : app.toasts) out.push_back((t.error ? "error: " : "") + t.text);
    return out;
  }
};

TEST_F(Support, TheArchiveCountsTheOpenDesignsAndCarriesTheLibrary) {
  ASSERT_TRUE(app.store_library());
  const fs::path zip = scratch / "out" / "support.zip";
  fs::create_directories(zip.parent_path());
  app.write_support_file(zip);
  EXPECT_EQ(texts(),
            std::vector<std::string>{"Saved the support file, support.zip. Send it along with what happened."});
  const std::string names = listing(zip);
  EXPECT_NE(names.find("settings/library.json"), std::string::npos) << names;
  EXPECT_NE(names.find("about.txt"), std::string::npos) << names;
  const std::string about = about_text(zip);
  EXPECT_TRUE(about.ends_with("\nOpen designs: 1\n")) << about;

  // Without a library file the entry is left out and the archive still comes.
  fs::remove(scratch / "data" / "library.json");
  // The state starts with one open design; these two make the 3 that the second archive must
  // report.
  app.new_design(host);
  app.new_design(host);
  const fs::path second = scratch / "out" / "second.zip";
  app.write_support_file(second);
  EXPECT_EQ(listing(second).find("settings/library.json"), std::string::npos);
  EXPECT_TRUE(about_text(second).ends_with("\nOpen designs: 3\n"));
}

TEST_F(Support, AWriteThatFailsSaysSo) {
  { std::ofstream(scratch / "plain") << "a file, not a folder"; }
  // A path below a regular file can't be created even by root, which a folder without write
  // permission would not guarantee.
  app.write_support_file(scratch / "plain" / "support.zip");
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't save the support file: ")) << app.toasts[0].text;
}

std::uint64_t new_year() noexcept { return 1798761600; }  // 2027-01-01T00:00:00Z

TEST_F(Support, TheSavePanelIsNamedByTodayAndACancelSaysNothing) {
  // The clock is put back before the first assertion, because a failing ASSERT returns from the
  // test and would leave the fixed time to later ones.
  const auto previous = zorl::product::time::set_clock(&new_year);
  app.save_support_file();
  zorl::product::time::set_clock(previous);
  ASSERT_EQ(host.panels_opened.size(), 1u);
  const panel::Request& asked = host.panels_opened[0];
  EXPECT_EQ(asked.kind, panel::Kind::Save);
  EXPECT_EQ(asked.save_name, "tavelo-support-2027-01-01.zip");
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0], (panel::Filter{"Zip archive", {"zip"}}));

  host.panel_answers.push_back({panel::Status::Cancelled, {}});
  app.poll_panels(host);
  EXPECT_TRUE(app.toasts.empty());

  const fs::path chosen = scratch / "chosen.zip";
  host.panel_answers.push_back({panel::Status::Chosen, {chosen}});
  app.save_support_file();
  app.poll_panels(host);
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_EQ(texts(), std::vector<std::string>{"Saved the support file, chosen.zip. Send it along with what happened."});
}

TEST_F(Support, CheckingOnRequestOpensTheUpdatesSheet) {
  struct Case {
    std::string name;
    u::State state;
    // Whether a request in this state should start a check; an update on its way or ready is left
    // alone.
    bool checks;
  };
  const std::vector<Case> cases = {
      {"idle", u::Idle{}, true},
      {"up to date", u::UpToDate{}, true},
      {"failed", u::Failed{"no network"}, true},
      {"downloading", u::Downloading{}, false},
      {"ready", u::Ready{{}, "/tmp/new"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one updater, so what the last row left is cleared and a known message put in,
    // to tell a message that was wiped from one left as it was. Closing the sheet makes sure that
    // this row's call opened it.
    app.updater.checks.clear();
    app.updater.message = "the last check's words";
    app.updater.core().state = c.state;
    app.close_sheet();
    app.check_for_updates_now();
    EXPECT_EQ(app.sheet, SheetKind::Updates);
    EXPECT_EQ(app.updater.checks.size(), c.checks ? 1u : 0u);
    if (c.checks) {
      EXPECT_TRUE(app.updater.checks[0].second);
      EXPECT_GT(app.updater.checks[0].first, 0u);
      EXPECT_EQ(app.updater.message, std::nullopt);
    } else {
      EXPECT_EQ(app.updater.message, "the last check's words");
    }
  }
}

TEST_F(Support, InstallingHandsTheUpdateOverOnlyWhenTheHelperCanReplaceThisCopy) {
  // Nothing downloaded: nothing happens.
  app.install_update(host);
  EXPECT_EQ(app.updater.hand_over, std::nullopt);
  EXPECT_EQ(host.closes_sent, 0);

  u::Ready ready;
  ready.manifest.version = "2.1.0";
  ready.path = scratch / "Tavelo-2.1.0";
  app.updater.core().state = ready;

  // The offline updater has no helper: the window stays, with a message and the download kept.
  app.install_update(host);
  EXPECT_EQ(app.updater.hand_over, std::nullopt);
  EXPECT_EQ(host.closes_sent, 0);
  ASSERT_TRUE(app.updater.message.has_value());
  EXPECT_NE(app.updater.message->find("2.1.0"), std::string::npos);
  EXPECT_EQ(app.updater.core().reveal, ready.path);

  // The Ready state was kept by the refused try, so the same download is now handed over, and the
  // window is asked to close once.
  app.updater.replaces_itself = true;
  app.install_update(host);
  EXPECT_EQ(app.updater.hand_over, (Updater::Staged{"2.1.0", ready.path}));
  EXPECT_EQ(host.closes_sent, 1);
}

TEST(SupportSite, TheWebHostIsTheSupportAddressDomain) {
  EXPECT_EQ(tavelo::app::support::web_site(tavelo::product()), "brevant.example");
}

}  // namespace
