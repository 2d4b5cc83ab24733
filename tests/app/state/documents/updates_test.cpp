// The update sheet's footer for every state of the updater, and what each of its
// buttons does to the updater, the library and the sheet.
#include "app/state/documents/updates.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/state_support.hpp"
#include "product/tavelo.hpp"
#include "production/library.hpp"
#include "zorl/update/fetch.hpp"

namespace {

using namespace state_test;
namespace u = zorl::update::updater;
using tavelo::app::updates::Action;
using UpdateButton = tavelo::app::updates::Button;
using tavelo::app::updates::Where;

// Only the version and the notes are set, and the other fields keep their defaults. Two offers
// built from the same arguments therefore compare equal, which the state comparison after a
// refresh relies on.
zorl::update::manifest::Manifest offer(std::string version, std::string notes = "Faster fills.") {
  zorl::update::manifest::Manifest m;
  m.version = std::move(version);
  m.notes = std::move(notes);
  return m;
}

// A button as the table writes it: label, primary, enabled, at the left edge.
struct Shown {
  std::string label;
  bool primary;
  bool enabled;
  bool left;
  // Whole footers are compared as vectors of this type, so a missing, extra or reordered button
  // fails as surely as a wrong flag.
  friend bool operator==(const Shown&, const Shown&) = default;
};
// Lets gtest print a footer that differs. Enabled is the normal case and goes unmentioned, so the
// skip button reads "Skip this version left".
std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << s.label << (s.primary ? " primary" : "") << (s.enabled ? "" : " disabled") << (s.left ? " left" : "");
}

// Reduces each button to the four compared fields. The tooltip is left out and is checked on its
// own at the end of the footer test.
std::vector<Shown> shown(const std::vector<UpdateButton>& buttons) {
  std::vector<Shown> out;
  for (const UpdateButton& b : buttons) out.push_back({b.label, b.primary, b.enabled, b.left});
  return out;
}

TEST(UpdateSheet, FooterFollowsTheUpdatersState) {
  struct Case {
    const char* what;
    u::State state;
    Where where;
    std::vector<Shown> footer;
  };
  // The base the others are measured against: `checking` differs only in `check_running`,
  // `no_site` only in its empty host, and `installs` turns on the first two flags.
  const Where offline{false, false, false, "brevant.example"};
  Where checking = offline;
  checking.check_running = true;
  Where installs{true, true, false, "brevant.example"};
  Where no_site{false, false, false, ""};
  // The same state can give different footers depending on the place. A failure offers Try again
  // where this copy can be replaced and a download from the named host where it cannot; with no
  // host the label ends after "from " and the button is disabled. Ready offers the install even in
  // `offline`, because the refusal comes only when the button is pressed.
  const std::vector<Case> cases = {
      {"not checked yet", u::Idle{}, offline, {{"Done", true, true, false}, {"Check again", false, true, false}}},
      {"checking", u::Checking{}, checking, {{"Done", true, true, false}, {"Check again", false, false, false}}},
      {"up to date", u::UpToDate{}, offline, {{"Done", true, true, false}, {"Check again", false, true, false}}},
      {"available, this copy cannot install",
       u::Available{offer("2.0.0")},
       offline,
       {{"Skip this version", false, true, true}, {"Download", true, true, false}, {"Later", false, true, false}}},
      {"available, installs in place",
       u::Available{offer("2.0.0")},
       installs,
       {{"Skip this version", false, true, true},
        {"Install and relaunch", true, true, false},
        {"Later", false, true, false}}},
      {"downloading", u::Downloading{offer("2.0.0")}, offline, {{"Cancel", false, true, false}}},
      {"ready", u::Ready{offer("2.0.0"), "/tmp/staged"}, offline,
       {{"Install and relaunch", true, true, false}, {"Later", false, true, false}}},
      {"failed, not replaceable", u::Failed{"The feed did not answer."}, offline,
       {{"Download from brevant.example", false, true, true}, {"Later", false, true, false}}},
      {"failed, no site to name", u::Failed{"x"}, no_site,
       {{"Download from ", false, false, true}, {"Later", false, true, false}}},
      {"failed, replaceable", u::Failed{"The feed did not answer."}, installs,
       {{"Try again", true, true, false}, {"Later", false, true, false}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(tavelo::app::updates::footer(c.state, c.where)), c.footer) << c.what;
  }
  // Only the skip button explains itself.
  const auto available = tavelo::app::updates::footer(u::Available{offer("2.0.0")}, offline);
  // `front()` is the skip button because it leads the footer of an available update in both places
  // above.
  EXPECT_EQ(available.front().tooltip, "Not offered again; a newer version will be");
}

TEST(UpdateSheet, ACheckRunsWhileTheStateOrTheJobSaysSo) {
  u::Updater updater;
  EXPECT_FALSE(tavelo::app::updates::check_running(updater));
  updater.state = u::Checking{};
  EXPECT_TRUE(tavelo::app::updates::check_running(updater));
  updater.state = u::UpToDate{};
  // The state already says up to date, so this shows that a check job alone is enough to count as
  // running.
  updater.job = u::CheckJob{};
  EXPECT_TRUE(tavelo::app::updates::check_running(updater));
  // Only a check job counts. With a download in its place and the state still up to date, the
  // answer goes back to false.
  updater.job = u::DownloadJob{};
  EXPECT_FALSE(tavelo::app::updates::check_running(updater));
}

// Stands in for the web browser: it records each address it is asked to open and, when `fail` is
// set, answers with an error.
struct Opened {
  std::vector<std::string> urls;
  bool fail = false;
  tavelo::app::updates::Opener opener() {
    // The lambda holds a pointer to this object, so the `Opened` must outlive the opener and must
    // not be moved while it is in use.
    return [this](std::string_view url) -> tavelo::Status {
      // Recorded before the failure is returned, so a failing run still shows which address was
      // tried.
      urls.emplace_back(url);
      if (fail) return std::unexpected(zorl::core::Error("Couldn't open the download page."));
      return {};
    };
  }
};

TEST(UpdateSheet, SkippingAVersionStoresItAndWithdrawsOnlyThatOffer) {
  StateTest t;
  t.app.sheet = SheetKind::Updates;
  // Both the release list and the current offer are set, because the state after a skip depends on
  // what the list still holds. Here 2.0.0 is the only release, so skipping it leaves the updater
  // up to date.
  t.app.updater().releases = {offer("2.0.0")};
  t.app.updater().state = u::Available{offer("2.0.0")};
  Opened opened;
  tavelo::app::updates::act(t.app, t.host, Action::SkipVersion, opened.opener());
  EXPECT_EQ(t.app.library.skipped_version, "2.0.0");
  EXPECT_TRUE(std::holds_alternative<u::UpToDate>(t.app.updater().state));
  EXPECT_EQ(t.app.sheet, SheetKind::None);
  // Saved at once: the library on disk has it.
  const auto loaded = tavelo::production::Library::load(tavelo::product());
  EXPECT_EQ(loaded.library.skipped_version, "2.0.0");

  // A newer release is offered all the same.
  t.app.updater().releases = {offer("2.1.0"), offer("2.0.0")};
  // With 2.0.0 skipped and both releases listed, the refresh offers 2.1.0: a skip hides one
  // version and does not silence the updater.
  t.app.updater().refresh(t.app.library.skipped_version);
  EXPECT_EQ(t.app.updater().state, (u::State{u::Available{offer("2.1.0")}}));
}

TEST(UpdateSheet, DownloadOpensThePageAndSaysSoWhenItCannot) {
  for (const bool fail : {false, true}) {
    for (const Action action : {Action::Download, Action::DownloadFrom}) {
      // Each of the four combinations gets a fresh state, so neither toasts nor recorded addresses
      // carry over from the run before.
      StateTest t;
      t.app.sheet = SheetKind::Updates;
      Opened opened;
      opened.fail = fail;
      tavelo::app::updates::act(t.app, t.host, action, opened.opener());
      // Comparing the whole list also proves that the page was asked for exactly once, and that
      // both actions lead to the same address.
      EXPECT_EQ(opened.urls, std::vector<std::string>{"https://brevant.example/tavelo/download"});
      EXPECT_EQ(t.app.sheet, SheetKind::Updates);
      if (fail) {
        // The opener's error message becomes the toast word for word, marked as an error.
        EXPECT_EQ(t.toasts(), (std::vector<std::pair<std::string, bool>>{{"Couldn't open the download page.", true}}));
      } else {
        EXPECT_TRUE(t.toasts().empty());
      }
    }
  }
}

TEST(UpdateSheet, ChecksAndClosingButtons) {
  struct Case {
    Action action;
    std::size_t checks;
    bool stays_open;
  };
  for (const Case& c : {Case{Action::TryAgain, 1, true}, Case{Action::CheckAgain, 1, true}, Case{Action::Done, 0, false},
                        Case{Action::Later, 0, false}}) {
    StateTest t;
    t.app.sheet = SheetKind::Updates;
    // This is the updater's own skip, separate from the version stored in the library. It is set
    // in every case so that a requested check can be seen to clear it.
    t.app.updater().skip = "2.0.0";
    t.app.updater().state = u::Failed{"The feed did not answer."};
    // No opener is supplied, as none of these four actions opens a page.
    tavelo::app::updates::act(t.app, t.host, c.action, {});
    // A check is recognised by the time it leaves behind. A fresh updater has `last_check` at 0,
    // so any later value maps to 1 and is compared with the expected count.
    ASSERT_EQ(t.app.updater().last_check > 0 ? 1u : 0u, c.checks);
    if (c.checks > 0) {
      // A check the person asked for: the failure gives way and a version that did not
      // take is offered again.
      EXPECT_TRUE(std::holds_alternative<u::Checking>(t.app.updater().state));
      EXPECT_FALSE(t.app.updater().skip) << "a check the person asked for";
    }
    EXPECT_EQ(t.app.sheet == SheetKind::Updates, c.stays_open);
  }
}

TEST(UpdateSheet, CancellingADownloadStopsItAndKeepsTheSheetOpen) {
  StateTest t;
  t.app.sheet = SheetKind::Updates;
  t.app.updater().state = u::Downloading{offer("2.0.0")};
  // Cancelling has to drop this as well, or the wish to install would outlive the download it was
  // made for.
  t.app.updater().install_when_ready = true;
  tavelo::app::updates::act(t.app, t.host, Action::CancelDownload, {});
  // The cancel is a request through a shared flag. No download job runs here, so the flag itself
  // is what the test reads.
  EXPECT_TRUE(t.app.updater().cancel_flag->load());
  EXPECT_FALSE(t.app.updater().install_when_ready);
  EXPECT_EQ(t.app.sheet, SheetKind::Updates);
}

TEST(UpdateSheet, InstallHandsOverOnlyWhenThisCopyCanBeReplaced) {
  for (const bool replaceable : {true, false}) {
    StateTest t;
    t.app.sheet = SheetKind::Updates;
    // Only a copy inside an application bundle, in a folder it can change, is replaced.
    if (replaceable) t.app.updater().bundle_dir = std::filesystem::temp_directory_path() / "Tavelo.app";
    // Both runs start from the same staged update, so the bundle folder alone decides the outcome.
    t.app.updater().state = u::Ready{offer("2.0.0"), "/tmp/staged"};
    tavelo::app::updates::act(t.app, t.host, Action::Install, {});
    // A replaceable copy records what to swap in and asks the window to close once, leaving the
    // replacement for the quit. Otherwise nothing is recorded, the window stays and the state
    // turns to Failed.
    EXPECT_EQ(t.app.updater().replace_on_quit.has_value(), replaceable);
    EXPECT_EQ(t.host.closes_sent, replaceable ? 1 : 0);
    EXPECT_EQ(std::holds_alternative<u::Failed>(t.app.updater().state), !replaceable);
  }
}

TEST(UpdateSheet, TheAutomaticCheckSwitchIsSavedAtOnce) {
  StateTest t;
  tavelo::app::updates::set_auto_check(t.app, false);
  // The switch lives in three places that must agree: the library in memory, the library on disk
  // and the settings the running updater uses.
  EXPECT_FALSE(t.app.library.check_updates.value);
  EXPECT_FALSE(tavelo::production::Library::load(tavelo::product()).library.check_updates.value);
  EXPECT_FALSE(t.app.updater().settings.auto_check);
}

TEST(UpdateSheet, OnlyPlainHttpsAddressesReachTheOpener) {
  // Refused before anything starts: none of these may run a program.
  for (const char* url : {"", "-h", "file:///etc/passwd", "http://brevant.example/", "https://a b", "https://x\n-y"}) {
    // This calls the real opener and not the recording one, so only addresses that must be refused
    // belong in the list; an accepted one would start a program.
    const tavelo::Status opened = tavelo::app::updates::open_web_page(url);
    // Reading `error()` from a result that succeeded is undefined, so the test has to stop here if
    // an address was accepted.
    ASSERT_FALSE(opened) << url;
    EXPECT_EQ(opened.error().message, "Couldn't open the download page.");
  }
  // Without a site there is no page address, and the empty string is itself among the refused
  // addresses above.
  EXPECT_EQ(tavelo::app::updates::download_page(""), "");
}

}  // namespace

namespace {

// The info mark says what a check sends: the user agents name the application's version
// and the system, and nothing else about the person.
TEST(UpdateSheet, TheInfoTextSaysWhatTheUserAgentsCarry) {
  StateTest t;  // the state installs the application's update records
  // Read from the product record, so a new version number does not break the expectation.
  const std::string version(tavelo::product().version);
  // Only this agent carries the version; the stall agent names just the application and the
  // system. The 20 second timeout leaves no trace in the text, and "(Linux)" ties these
  // expectations to a Linux build.
  EXPECT_EQ(zorl::update::fetch::http_agent(std::chrono::seconds(20)).user_agent, "Tavelo/" + version + " (Linux)");
  EXPECT_EQ(zorl::update::fetch::stall_agent().user_agent, "Tavelo (Linux)");
  const std::string_view note = tavelo::app::updates::sends_note;
  EXPECT_NE(note.find("this application's version and the name of your system (Linux)"), std::string_view::npos);
  EXPECT_NE(note.find("nothing about you or your designs"), std::string_view::npos);
}

}  // namespace
