// The update, tutorials and import sheets through the real sheet host on the headless
// host: what each shows for its state, which buttons are live, and what a click or
// Return does to the application.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/shell/updates_sheet.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/tutorials.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/update/updater.hpp"
#include "app/state/documents/document_forms.hpp"

namespace tavelo::app::shell {
namespace app_sheets_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace u = zorl::update::updater;

// Each test builds its own Shell, puts state into app(), draws frames and reads the result from
// the access tree of the last frame drawn. Nothing a test changes reaches the tree until another
// frame runs, so a check on labels belongs after frame(), open(), press() or click().
struct Shell {
  // Declared before window, which is built on this driver's context, so it is destroyed after it.
  gui::FrameDriver driver;
  std::unique_ptr<WindowApp> window;
  std::vector<std::string> opened;  // pages the update sheet opened

  Shell() {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    // node(), shows(), click() and labels() all read the access tree, so accessibility has to be
    // on before the first frame.
    driver.ctx().set_accessibility(true);
    window = std::make_unique<WindowApp>(driver.ctx(),
                                         [](Host& host) { return App::with_library(host, production::Library{}); });
    // With setup marked done and no sheet up, the sheet a test sees is the one it opened itself.
    app().library.setup_done = true;
    app().sheet = SheetKind::None;
    // Commands the application would run do nothing here.
    app().run_command = [](App&, std::string_view) {};
    // The page opener of the tests records instead of starting a browser.
    window->sheets()[SheetKind::Updates] = updates_sheet(window->host(), [this](std::string_view url) -> Status {
      // The opener holds this Shell by address, so a Shell has to stay where it was built.
      opened.emplace_back(url);
      return {};
    });
  }
  App& app() { return window->app(); }
  void frame() {
    driver.frame([&](gui::Region& root) { window->frame_ui(root); });
  }
  // Draws twice because a sheet can settle its size a frame after it appears; reads that follow
  // see the settled one.
  void open(SheetKind kind) {
    app().open_sheet(kind);
    frame();
    frame();
  }
  // Key down and key up get a frame each, so whatever the key does in those frames has happened
  // when this returns.
  void press(gui::Key key) {
    driver.key(key, true);
    frame();
    driver.key(key, false);
    frame();
  }
  // Finds the first node whose whole label matches, or nullptr. The pointer goes into the tree of
  // the last frame, so read what you need from it before drawing again, then look it up anew.
  const gui::AccessNode* node(std::string_view label) const {
    for (const gui::AccessNode& n : const_cast<Shell*>(this)->driver.ctx().last_access_tree().nodes) {
      if (n.label == label) return &n;
    }
    return nullptr;
  }
  bool shows(std::string_view label) const { return node(label) != nullptr; }
  // Shown other than as the tool rail's button of that name ("Width" is a tool too).
  bool shows_off_rail(std::string_view label) const {
    // The rail registers its buttons as "rail:" plus the name, and substr(5) drops that prefix:
    // "rail:Width" gives "Width". A matching node is passed over only when its bounds equal that
    // rectangle exactly; with no such button registered, every node of that label counts.
    std::optional<gui::Rect> rail;
    zorl::ui::registry::visit_rects([&](std::string_view name, const gui::Rect& rect) {
      if (name.starts_with("rail:") && name.substr(5) == label) rail = rect;
    });
    for (const gui::AccessNode& n : const_cast<Shell*>(this)->driver.ctx().last_access_tree().nodes) {
      if (n.label == label && !(rail && n.bounds && *n.bounds == *rail)) return true;
    }
    return false;
  }
  // Clicks the node of that label; false when there is none to click.
  bool click(std::string_view label) {
    // A sheet that grew last frame settles its size in this one.
    frame();
    // Looked up after the settling frame, since bounds from before it could be out of date.
    const gui::AccessNode* n = node(label);
    if (n == nullptr || !n->bounds) return false;
    // The centre is copied now because n points into a tree that the frames below replace.
    const gui::Vec2 at = gui::centre_of(*n->bounds);
    driver.move_to(at);
    frame();
    // Press and release are drawn in separate frames, and the click takes effect in the last one.
    // The true returned means only that the pointer clicked there: a disabled button gives true as
    // well.
    driver.press();
    frame();
    driver.release();
    frame();
    return true;
  }
  // Joins the non-empty labels as "Cancel | Import | " for failure messages.
  std::string labels() const {
    std::string all;
    for (const gui::AccessNode& n : const_cast<Shell*>(this)->driver.ctx().last_access_tree().nodes) {
      if (!n.label.empty()) all += n.label + " | ";
    }
    return all;
  }
};

// The version is fixed at 9.1.0, which the tests below expect in the title and as the skipped
// version; only the notes vary.
zorl::update::manifest::Manifest offer(std::string notes) {
  zorl::update::manifest::Manifest m;
  m.version = "9.1.0";
  m.notes = std::move(notes);
  return m;
}

// ---- software update ----

TEST(UpdatesSheet, ReturnDrivesTheStatesPrimaryAndNothingWhileDownloading) {
  // The defaulted members let a row stop early: a row ending at pages expects a copy that can't be
  // replaced, no check and no install attempt.
  struct Case {
    const char* what;
    u::State state;
    bool closes;        // Return closes the sheet
    std::size_t pages;  // Return opened the download page
    bool replaceable = false;
    std::size_t checks = 0;  // Return started a check
    bool install = false;    // Return tried to install
  };
  // Read a row in member order: "failed, replaceable" ends in false, 0, true, 1, so the sheet
  // stays open, no page opens, the copy is replaceable and one check starts. The same state
  // without a bundle directory expects Return to do nothing.
  const std::vector<Case> cases = {
      {"not checked yet", u::Idle{}, true, 0},
      {"checking", u::Checking{}, true, 0},
      {"up to date", u::UpToDate{}, true, 0},
      {"available", u::Available{offer("Faster.")}, false, 1},
      {"downloading", u::Downloading{offer("")}, false, 0},
      {"failed, replaceable", u::Failed{"No answer."}, false, 0, true, 1},
      {"failed, not replaceable", u::Failed{"No answer."}, false, 0},
      {"ready", u::Ready{offer(""), "/tmp/staged"}, false, 0, false, 0, true},
  };
  for (const Case& c : cases) {
    // A new Shell for each row, so pages opened, check times and updater state don't carry over.
    Shell s;
    // Set before opening, so that the first frame of the sheet already draws this state.
    s.app().updater().state = c.state;
    // Only a copy inside an application bundle can be replaced.
    if (c.replaceable) s.app().updater().bundle_dir = "/Applications/Tavelo.app";
    s.open(SheetKind::Updates);
    ASSERT_EQ(s.app().sheet, SheetKind::Updates) << c.what;
    s.press(gui::Key::Enter);
    EXPECT_EQ(s.app().sheet == SheetKind::None, c.closes) << c.what;
    EXPECT_EQ(s.opened.size(), c.pages) << c.what;
    // A check is recognised by last_check leaving zero, so this value is 0 or 1 and can't tell one
    // check from several.
    EXPECT_EQ(s.app().updater().last_check != 0 ? 1u : 0u, c.checks) << c.what;
    // This copy cannot be replaced: the install says so instead of closing the window.
    const auto* failed = std::get_if<u::Failed>(&s.app().updater().state);
    // The message is compared, not just the Failed state, because two rows start out Failed with
    // "No answer." and must not count as an install attempt.
    EXPECT_EQ(failed != nullptr && failed->message.starts_with("This copy of Tavelo can't install the new version"),
              c.install)
        << c.what;
  }
}

TEST(UpdatesSheet, ShowsTheStateAndOnlyLiveButtons) {
  Shell s;
  s.app().updater().state = u::Checking{};
  s.open(SheetKind::Updates);
  const std::string version(product().version);
  EXPECT_TRUE(s.shows("Checking for updates\u2026")) << s.labels();
  EXPECT_TRUE(s.shows("You have Tavelo " + version + ".")) << s.labels();
  EXPECT_TRUE(s.shows("When Tavelo opens and once a day; it installs one only when you say so.")) << s.labels();
  // The button is still shown while a check runs, only disabled, so the test needs the node and
  // not just its absence.
  const gui::AccessNode* again = s.node("Check again");
  ASSERT_NE(again, nullptr) << s.labels();
  EXPECT_TRUE(again->disabled) << "no second check while one runs";

  // Notes that are only blanks bring no heading.
  for (const auto& [notes, heading] : {std::pair{"  \n\t", false}, std::pair{"Faster fills.", true}}) {
    Shell n;
    n.app().updater().state = u::Available{offer(notes)};
    n.open(SheetKind::Updates);
    EXPECT_TRUE(n.shows("Tavelo 9.1.0 is available")) << n.labels();
    EXPECT_EQ(n.shows("What's new"), heading) << notes;
  }
}

TEST(UpdatesSheet, CancelStopsTheDownloadAndTheSheetStays) {
  Shell s;
  s.app().updater().state = u::Downloading{offer("")};
  s.open(SheetKind::Updates);
  ASSERT_TRUE(s.click("Cancel")) << s.labels();
  // The Downloading state was placed by hand, so what is checked is the request to stop, which is
  // the flag, and not a change of state.
  EXPECT_TRUE(s.app().updater().cancel_flag->load());
  EXPECT_EQ(s.app().sheet, SheetKind::Updates);
}

TEST(UpdatesSheet, SkipAndTheFailedStatesPage) {
  Shell s;
  s.app().updater().state = u::Available{offer("Faster.")};
  s.open(SheetKind::Updates);
  ASSERT_TRUE(s.click("Skip this version")) << s.labels();
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  // Skipping stores the offered version in the library, taken from the manifest in the Available
  // state.
  EXPECT_EQ(s.app().library.skipped_version, "9.1.0");

  Shell f;
  f.app().updater().state = u::Failed{"The feed did not answer."};
  f.open(SheetKind::Updates);
  EXPECT_TRUE(f.shows("Couldn't update Tavelo")) << f.labels();
  // Return does nothing in this state when the copy can't be replaced, as the table above expects;
  // the download page is reached by this button, and the sheet stays open.
  ASSERT_TRUE(f.click("Download from brevant.example")) << f.labels();
  EXPECT_EQ(f.opened, std::vector<std::string>{"https://brevant.example/tavelo/download"});
  EXPECT_EQ(f.app().sheet, SheetKind::Updates);
}

// ---- tutorials and samples ----

TEST(TutorialsSheet, FirstOpeningShowsTheLogoTutorialAndKeepsTheChoice) {
  Shell s;
  s.open(SheetKind::Tutorials);
  EXPECT_TRUE(s.shows(tutorials::table()[0].steps[0])) << s.labels();
  EXPECT_TRUE(s.shows(tutorials::open_label("routed-logo"))) << s.labels();
  // Step numbers are labels of their own, so "5." present and "6." absent means exactly five steps
  // are shown.
  EXPECT_TRUE(s.shows("5."));
  EXPECT_FALSE(s.shows("6."));

  ASSERT_TRUE(s.click("Patches and precut applique")) << s.labels();
  // The index counts from zero: 5 is the sixth tutorial, table()[5] below. It is held in the sheet
  // forms and not in the open sheet, which is why it survives Escape and the reopening.
  EXPECT_EQ(sheet_forms(s.app()).tutorial, 5u);
  EXPECT_TRUE(s.shows("6.")) << "the patch tutorial has six steps";
  s.press(gui::Key::Escape);
  ASSERT_EQ(s.app().sheet, SheetKind::None);
  s.open(SheetKind::Tutorials);
  EXPECT_TRUE(s.shows(tutorials::table()[5].steps[0])) << s.labels();
  EXPECT_TRUE(s.shows(tutorials::open_label("bordered-patch")));
}

TEST(TutorialsSheet, PickingASampleClosesTheSheetInThatFrame) {
  Shell s;
  s.open(SheetKind::Tutorials);
  const gui::AccessNode* button = s.node(tutorials::sample_title("fills-with-holes"));
  ASSERT_NE(button, nullptr) << s.labels();
  // Taken before the next frame, as button points into the current tree.
  const gui::Vec2 at = gui::centre_of(*button->bounds);
  s.driver.move_to(at);
  s.frame();
  s.driver.press();
  s.frame();
  s.driver.release();
  s.frame();  // the click lands here
  // No frame runs between the click and these two checks, so closing the sheet and loading the
  // sample must both be finished within the click's frame.
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  EXPECT_EQ(s.app().front.design.name, tutorials::sample_title("fills-with-holes"));
}

// ---- import SVG ----

TEST(ImportSvgSheet, NoPathNoRowsAndNoImport) {
  Shell s;
  s.open(SheetKind::ImportSvg);
  const gui::AccessNode* import = s.node("Import");
  ASSERT_NE(import, nullptr) << s.labels();
  EXPECT_TRUE(import->disabled);
  // A plain shows("Width") would also find the tool rail's button, so the row has to be looked for
  // off the rail.
  EXPECT_FALSE(s.shows_off_rail("Width"));
  s.press(gui::Key::Enter);
  EXPECT_EQ(s.app().sheet, SheetKind::ImportSvg) << "Return has no enabled primary to use";
}

TEST(ImportSvgSheet, APathShortenedTheWidthRowOnlyWhenScalingAndCancelKeepsTheChoice) {
  Shell s;
  const std::string folder =
      "/home/someone/embroidery/customers/2026/december/a-rather-long-folder-name/with-one-more-level-below";
  const std::string whole = folder + "/logo.svg";
  // Guards the test itself: the path must be well over the 70 characters allowed below, or there
  // would be nothing to shorten.
  ASSERT_GE(whole.size(), 100u);
  document_forms(s.app()).import_svg.file = std::filesystem::path(whole);
  s.open(SheetKind::ImportSvg);
  EXPECT_TRUE(s.shows("logo.svg")) << s.labels();
  EXPECT_FALSE(s.shows(whole)) << "shown shortened";
  bool short_shown = false;
  for (const gui::AccessNode& n : s.driver.ctx().last_access_tree().nodes) {
    // Counts characters, not bytes, by leaving out UTF-8 continuation bytes, whose top two bits
    // are 10. An ellipsis is E2 80 A6: only E2 passes, so it counts as one.
    const auto chars = std::count_if(n.label.begin(), n.label.end(), [](char ch) { return (ch & 0xC0) != 0x80; });
    // Both ends of the path must survive, so the shortening has to come out of the middle.
    if (chars <= 70 && n.label.ends_with("/logo.svg") && n.label.starts_with("/home/")) short_shown = true;
  }
  EXPECT_TRUE(short_shown) << s.labels();
  EXPECT_FALSE(s.shows_off_rail("Width"));
  EXPECT_FALSE(s.node("Import")->disabled);

  ASSERT_TRUE(s.click("Scale to a width")) << s.labels();
  EXPECT_FALSE(document_forms(s.app()).import_svg.keep_size);
  EXPECT_TRUE(s.shows_off_rail("Width")) << s.labels();
  ASSERT_TRUE(s.click("Cancel"));
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  // A new path is set while the sheet is closed, to show that the scaling choice and the width
  // belong to the form and outlast both Cancel and a change of file.
  document_forms(s.app()).import_svg.file = std::filesystem::path("/art/other.svg");
  s.open(SheetKind::ImportSvg);
  EXPECT_FALSE(document_forms(s.app()).import_svg.keep_size);
  EXPECT_EQ(document_forms(s.app()).import_svg.width, 80.0);
  EXPECT_TRUE(s.shows_off_rail("Width"));
}

TEST(ImportSvgSheet, TheWidthShowsInThePersonsUnits) {
  struct Case {
    production::Units units;
    // Text looked for inside a node's value. Inches are matched by the unit alone, so the test
    // doesn't depend on how 80 / 25.4, about 3.15, is rounded.
    const char* shows;
  };
  for (const Case& c : {Case{production::Units::Millimetres, "80.0 mm"}, Case{production::Units::Inches, " in"}}) {
    Shell s;
    s.app().library.units = c.units;
    document_forms(s.app()).import_svg.file = std::filesystem::path("/art/logo.svg");
    document_forms(s.app()).import_svg.keep_size = false;
    s.open(SheetKind::ImportSvg);
    bool found = false;
    std::string values;
    for (const gui::AccessNode& n : s.driver.ctx().last_access_tree().nodes) {
      // Collected only for the failure message; the match itself is made on the next line.
      if (!n.value.empty()) values += n.label + "=" + n.value + " | ";
      if (n.value.find(c.shows) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << c.shows << ": " << values;
    EXPECT_EQ(document_forms(s.app()).import_svg.width, 80.0) << "held in millimetres whatever is shown";
  }
}

// ---- import stitch files ----

TEST(ImportFilesSheet, RowsSwapOnTheNextFrameAndTheCheckBoxTakesTheKeyboard) {
  Shell s;
  // This call opens the sheet by itself, so open() isn't used; the two frames give the rows time
  // to settle.
  import_embroidery_files(s.app(), {"/in/a.dst", "/in/b.dst"});
  s.frame();
  s.frame();
  ASSERT_EQ(s.app().sheet, SheetKind::ImportFiles);
  const gui::AccessNode* later = s.node("Sew a.dst later");
  const gui::AccessNode* earlier = s.node("Sew a.dst earlier");
  ASSERT_NE(later, nullptr) << s.labels();
  ASSERT_NE(earlier, nullptr) << s.labels();
  // With two files, the first row can only move later and the last only earlier. All four buttons
  // are read before another frame replaces the tree.
  EXPECT_FALSE(later->disabled);
  EXPECT_TRUE(earlier->disabled);
  EXPECT_TRUE(s.node("Sew b.dst later")->disabled);
  EXPECT_FALSE(s.node("Sew b.dst earlier")->disabled);
  const gui::AccessNode* refs = s.node("As references: shown to line work up against, never sewn");
  ASSERT_NE(refs, nullptr);
  EXPECT_EQ(s.driver.ctx().focused_id(), refs->id);

  ASSERT_TRUE(s.click("Sew a.dst later"));
  // The list in the form is the order of the rows, and it has already changed in the click's own
  // frame.
  EXPECT_EQ(document_forms(s.app()).import_files.files,
            (std::vector<std::filesystem::path>{"/in/b.dst", "/in/a.dst"}));
  // The frame of the click drew the rows before the swap; the next one shows it.
  EXPECT_TRUE(s.node("Sew b.dst later")->disabled);
  s.frame();
  EXPECT_FALSE(s.node("Sew b.dst later")->disabled) << "b is first now";
  EXPECT_TRUE(s.node("Sew a.dst later")->disabled);
}

TEST(ImportFilesSheet, AnEmptiedListClosesTheSheetUndrawnAndCancelEmptiesIt) {
  Shell s;
  import_embroidery_files(s.app(), {"/in/a.dst", "/in/b.dst"});
  s.frame();
  // Emptied from outside while the sheet is up. The next frame must close the sheet before drawing
  // it, so its title is missing from that same frame's tree.
  document_forms(s.app()).import_files.files.clear();
  s.frame();
  EXPECT_EQ(s.app().sheet, SheetKind::None);
  EXPECT_FALSE(s.shows("Import stitch files"));

  Shell c;
  import_embroidery_files(c.app(), {"/in/a.dst", "/in/b.dst"});
  c.frame();
  c.frame();
  ASSERT_TRUE(c.click("Cancel")) << c.labels();
  EXPECT_EQ(c.app().sheet, SheetKind::None);
  // Unlike the SVG sheet, whose choices outlast Cancel, this one drops its files, so none are left
  // for a later opening.
  EXPECT_TRUE(document_forms(c.app()).import_files.files.empty());
}

}  // namespace
}  // namespace app_sheets_test
}  // namespace tavelo::app::shell
