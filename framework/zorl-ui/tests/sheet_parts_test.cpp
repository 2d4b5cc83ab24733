/*
 * Tests the pieces the update sheet is built from: its sentences for each updater state, the
 * snapshot a frame works on, the download figures, the drawn status block and the buttons. Text
 * and number functions are called directly with tables of cases. Drawing functions run inside a
 * headless frame driver, and the tests then read back shapes, responses and the accessibility
 * tree. Much of this depends on a process-wide update configuration, so one fixture installs it
 * before its tests, while the death tests start child processes to see another configuration or
 * none.
 */
#include "zorl/ui/sheet_parts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/sheets.hpp"
#include "zorl/update/update.hpp"
#include "zorl/update/updater.hpp"

namespace zorl::ui::sheet_parts {
namespace {

namespace u = update::updater;
using sheets::UpdateFacts;
using sheets::Words;
using test_support::all_of;
using test_support::in_frame;
using test_support::TokensInForce;
using theme::Tokens;

constexpr product::Product vellumor{
    .support = "help@vellumor.example",
    .name = "Vellumor",
    .slug = "vellumor",
    .app_id = "org.example.vellumor",
    .env_prefix = "VELLUMOR_",
    .extensions = {},
    .version = "3.1.0",
    .maker = "Example",
    .data = {},
    .accent = std::nullopt,
};

// As on Linux: no update helper, so releases are fetched from the download page.
const update::Config by_hand{.product = vellumor, .helper = std::nullopt, .installer = std::nullopt, .defaults = {}};
// Differs from by_hand in having a helper and an installer. It must not be installed in the main
// test process, where the other tests rely on by_hand; one death test installs it in a child.
const update::Config installs_itself{.product = vellumor, .helper = "vellumor-update", .installer = "msi", .defaults = {}};

const Words words{"Vellumor", "vellumor.example", "sketches"};

// Builds the release offered in these tests, one minor version above the product's own 3.1.0. The
// default size is 48 * 2^20 = 50,331,648 bytes, which is why the download cases expect "48.0 MB".
update::manifest::Manifest release(std::string notes = {}, std::uint64_t size = 48u << 20) {
  update::manifest::Manifest m;
  m.version = "3.2.0";
  m.notes = std::move(notes);
  m.size = size;
  return m;
}

// The configuration is installed once per process; the tests that read it share this one.
class UpdateSheet : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so install is called repeatedly in one process, each
  // time with the same object.
  void SetUp() override { update::install(by_hand); }
};

// Collects the text of each Text shape in the order the shapes were painted, which lets a test
// compare order as well as wording.
std::vector<std::string> texts_of(const gui::FrameResult& f) {
  std::vector<std::string> out;
  for (const auto& t : all_of<gui::shape::Text>(f)) out.push_back(t.galley->text);
  return out;
}

// Finds the first shape whose whole text equals the argument; a partial match does not count. A
// galley keeps its text unbroken even when it is laid out over several rows, so a wrapped message
// is still found by its full sentence.
std::optional<gui::shape::Text> text_shape(const gui::FrameResult& f, std::string_view text) {
  for (const auto& t : all_of<gui::shape::Text>(f)) {
    if (t.galley->text == text) return t;
  }
  return std::nullopt;
}

// ---- the sentences of the seven states ----

TEST_F(UpdateSheet, EveryStateHasItsTitleSubtitleAndLine) {
  struct Case {
    u::State state;
    std::string_view title;
    std::string_view subtitle;
    std::string_view line;
  };
  const std::vector<Case> cases{
      {u::Idle{}, "Checking for updates\u2026", "You have Vellumor 3.1.0.", "Not checked yet."},
      {u::Checking{}, "Checking for updates\u2026", "You have Vellumor 3.1.0.", "Checking for updates\u2026"},
      {u::UpToDate{}, "Vellumor is up to date", "You have version 3.1.0, the newest.",
       "Up to date: 3.1.0 is the newest."},
      {u::Available{release()}, "Vellumor 3.2.0 is available", "You have 3.1.0.", "Vellumor 3.2.0 is available."},
      {u::Downloading{release()}, "Downloading Vellumor 3.2.0",
       "Once it's ready, Vellumor quits, asking about unsaved changes first, and opens the new version.",
       "Downloading Vellumor 3.2.0\u2026"},
      {u::Ready{release(), "/tmp/Updates/3.2.0/release.zip"}, "Vellumor 3.2.0 is ready to install",
       "Vellumor quits, asking about unsaved changes first, then opens the new version.",
       "Vellumor 3.2.0 is ready to install."},
      {u::Failed{"The download was cut off."}, "Couldn't update Vellumor", "", "Couldn't update Vellumor."},
  };
  // Ties the table to the variant: a state added to u::State without a row here stops the test
  // before the loop.
  ASSERT_EQ(cases.size(), std::variant_size_v<u::State>);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new updater for each case, with only its state set. It is given no version, so the 3.1.0
    // in its line has to come from the installed product, whereas update_titles takes the version
    // as an argument.
    u::Updater updater;
    updater.state = c.state;
    const Titles titles = update_titles(c.state, words, "3.1.0");
    EXPECT_EQ(titles.title, c.title);
    EXPECT_EQ(titles.subtitle, c.subtitle);
    EXPECT_EQ(UpdateFacts::of(updater).line(words), c.line);
  }
  // The sheet's subtitle shows whatever version text the application passes.
  EXPECT_EQ(update_titles(u::UpToDate{}, words, "3.1.0 (beta)").subtitle, "You have version 3.1.0 (beta), the newest.");
}

// ---- the snapshot ----

TEST_F(UpdateSheet, FactsAreACopyThatOutlivesTheUpdatersChanges) {
  // The first half pins what an untouched updater reports: idle, automatic checks on, nothing
  // received and all the optional facts unset. The second half then changes each source field, so
  // a fact that was not carried over would still show its idle value.
  u::Updater updater;
  const UpdateFacts idle = UpdateFacts::of(updater);
  EXPECT_EQ(idle.version, "3.1.0");
  EXPECT_TRUE(std::holds_alternative<u::Idle>(idle.status));
  EXPECT_FALSE(idle.problem || idle.skipped || idle.place_by_hand || idle.installs_itself || idle.busy);
  EXPECT_TRUE(idle.auto_check);
  EXPECT_EQ(idle.received, 0u);

  updater.state = u::Downloading{release("Faster fills.")};
  updater.problem = "3.1.9 did not start, so 3.1.0 was kept.";
  updater.skip = "3.1.9";
  // A path to reveal is what turns place_by_hand on. It is independent of installs_itself, which
  // stays false here because the installed configuration names no helper.
  updater.reveal = "/tmp/Updates/3.2.0/unpacked";
  updater.settings.auto_check = false;
  updater.job = u::DownloadJob{};
  // The byte count is kept behind a pointer, apart from the state, and is written with store. The
  // snapshot has to read it out as a plain number; if it shared the pointer, the later store(1)
  // would change facts too.
  updater.progress->store(13107200);
  const UpdateFacts facts = UpdateFacts::of(updater);
  EXPECT_EQ(facts.problem, "3.1.9 did not start, so 3.1.0 was kept.");
  EXPECT_EQ(facts.skipped, "3.1.9");
  EXPECT_EQ(facts.received, 13107200u);
  EXPECT_TRUE(facts.place_by_hand);
  EXPECT_FALSE(facts.installs_itself);
  EXPECT_FALSE(facts.auto_check);
  EXPECT_TRUE(facts.busy);
  // Either kind of job counts as busy, a check as well as a download.
  updater.job = u::CheckJob{};
  EXPECT_TRUE(UpdateFacts::of(updater).busy);

  // The service moves on; the frame's snapshot keeps what it saw.
  const UpdateFacts kept = facts;
  // Edits the manifest inside the updater's state before the state is replaced. This catches a
  // snapshot that shares the manifest with the updater, which replacing the whole state alone
  // would not reveal.
  std::get<u::Downloading>(updater.state).manifest.notes = "Changed.";
  updater.state = u::Failed{"cancelled"};
  updater.progress->store(1);
  updater.problem.reset();
  EXPECT_EQ(facts, kept);
  EXPECT_EQ(std::get<u::Downloading>(facts.status).manifest.notes, "Faster fills.");
}

// ---- the numbers of a download ----

TEST(DownloadNumbers, SizesInMebibytesWithOneDecimal) {
  struct Case {
    std::uint64_t bytes;
    std::string_view text;
  };
  // One unit is 2^20 bytes, so 13,107,200 / 1,048,576 = 12.5. The largest 64-bit count is 2^64 -
  // 1; divided by 2^20 it rounds to 2^44 = 17,592,186,044,416, which shows that nothing overflows
  // on the way to text.
  for (const Case& c : {
           Case{0, "0.0 MB"},
           Case{1'048'576, "1.0 MB"},
           Case{1'572'864, "1.5 MB"},
           Case{13'107'200, "12.5 MB"},
           Case{50'331'648, "48.0 MB"},
           Case{1'310'720, "1.3 MB"},  // exactly 1.25: half away from zero, not to even
           Case{52'428, "0.0 MB"},     // just under 0.05
           Case{52'429, "0.1 MB"},
           Case{1'048'575, "1.0 MB"},
           Case{std::numeric_limits<std::uint64_t>::max(), "17592186044416.0 MB"},
       }) {
    EXPECT_EQ(megabytes(c.bytes), c.text) << c.bytes;
  }
}

TEST(DownloadNumbers, FractionIsHeldToOneAndZeroWithoutASize) {
  struct Case {
    std::uint64_t received;
    std::uint64_t size;
    float want;
  };
  // A size of 0 must give 0 and not a division by zero, whatever has been received. Receiving more
  // than the announced size, such as 4,096 of 1,024, would be 4 and is held to 1.
  for (const Case& c : {
           Case{0, 0, 0.0f},
           Case{5'000, 0, 0.0f},
           Case{0, 1'000, 0.0f},
           Case{512, 1'024, 0.5f},
           Case{1'024, 1'024, 1.0f},
           Case{4'096, 1'024, 1.0f},
           Case{std::numeric_limits<std::uint64_t>::max(), 1, 1.0f},
           // Both counts are taken to 32 bits before dividing: 2^24 + 1 reads as 2^24.
           Case{16'777'217, 33'554'432, 0.5f},
       }) {
    EXPECT_EQ(download_fraction(c.received, c.size), c.want) << c.received << " of " << c.size;
  }
}

// ---- the status block ----

TEST_F(UpdateSheet, StatusBlockOfEachState) {
  const Tokens t = Tokens::light();
  // Keeps the light tokens in force for the whole test, so that the colour compared below is the
  // one the block was drawn with.
  TokensInForce force(t);
  struct Case {
    u::State state;
    std::uint64_t received;
    std::vector<std::string> texts;  // in drawing order, leaving out the progress figure
    bool spins;
    std::optional<double> bar;  // the bar's whole percentage
  };
  // Notes are trimmed at both ends but keep their inner line breaks, and notes that are blank, a
  // no-break space included, lose their heading too. For a download, 13,107,200 of 50,331,648
  // bytes is 26.04 %, shown as 26. Past the announced size the bar stops at 100 while the text
  // still gives the true 96.0 MB; with a size of 0 the bar is present and stays at 0.
  const std::vector<Case> cases{
      {u::Idle{}, 0, {"Asking vellumor.example\u2026"}, true, std::nullopt},
      {u::Checking{}, 0, {"Asking vellumor.example\u2026"}, true, std::nullopt},
      {u::UpToDate{}, 0, {}, false, std::nullopt},
      {u::Available{release(" \n  Faster fills.\nSharper letters.\n\n\t")}, 0,
       {"What's new", "Faster fills.\nSharper letters."}, false, std::nullopt},
      {u::Available{release(" \n \t\n\u00a0")}, 0, {}, false, std::nullopt},
      {u::Ready{release("Faster fills."), "/tmp/r.zip"}, 0, {"What's new", "Faster fills."}, false, std::nullopt},
      {u::Ready{release(""), "/tmp/r.zip"}, 0, {}, false, std::nullopt},
      {u::Downloading{release()}, 13'107'200, {"12.5 MB of 48.0 MB"}, false, 26.0},
      {u::Downloading{release({}, 0)}, 3'145'728, {"3.0 MB of 0.0 MB"}, false, 0.0},
      {u::Downloading{release()}, 100'663'296, {"96.0 MB of 48.0 MB"}, false, 100.0},
      {u::Failed{"The download was cut off."}, 0, {"The download was cut off."}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string what = c.texts.empty() ? "(nothing)" : c.texts.back();
    SCOPED_TRACE(what);
    gui::FrameDriver driver;
    // The look's faces, so that the warning icon has its glyph.
    ASSERT_TRUE(driver.ctx().fonts().set_definitions(ui::look::fonts()));
    driver.frame([](Region&) {});
    const gui::FrameResult f = in_frame(driver, [&](Region& ui) { update_status(ui, c.state, words, c.received); });
    std::vector<std::string> drawn;
    // The percentage is left out of the text comparison because the bar's value is checked through
    // its accessibility node further down.
    for (const std::string& s : texts_of(f)) {
      if (!s.ends_with("%")) drawn.push_back(s);
    }
    if (std::holds_alternative<u::Failed>(c.state)) {
      // The warning glyph comes first, in the error colour.
      ASSERT_FALSE(drawn.empty());
      const auto glyph = all_of<gui::shape::Text>(f).front();
      EXPECT_EQ(glyph.color, t.error);
      EXPECT_EQ(glyph.galley->text, "\uE4E0");
      // Drops the glyph so that the remaining texts can be compared with the same table as the
      // other states.
      drawn.erase(drawn.begin());
    }
    EXPECT_EQ(drawn, c.texts);
    // A delay of 0 asks for the next frame at once, which only the turning spinner needs. A state
    // that asked for it without moving anything would keep the window redrawing for nothing.
    EXPECT_EQ(f.output.repaint_after == 0, c.spins);
    EXPECT_EQ(!all_of<gui::shape::Path>(f).empty(), c.spins);
    const gui::AccessNode* bar = nullptr;
    // The tree is searched by the ids of the frame's responses, and role and label together pick
    // out the download bar.
    for (const Response& r : f.responses) {
      const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
      if (node && node->role == gui::Role::ProgressIndicator && node->label == "Download") bar = node;
    }
    EXPECT_EQ(test_support::published_rect("progress:Download").has_value(), c.bar.has_value());
    if (c.bar) {
      ASSERT_NE(bar, nullptr);
      ASSERT_TRUE(bar->numeric_value);
      EXPECT_EQ(*bar->numeric_value, *c.bar);
    }
    // Stronger than an empty list of texts: this state paints no shape of any kind.
    if (std::holds_alternative<u::UpToDate>(c.state)) {
      EXPECT_TRUE(f.shapes.empty());
    }
  }
}

TEST_F(UpdateSheet, WhatsNewIsASemiboldHeadingOverTheNotes) {
  gui::FrameDriver driver;
  driver.frame([](Region&) {});
  const gui::FrameResult f = in_frame(driver, [&](Region& ui) {
    update_status(ui, u::Available{release("Faster fills.")}, words, 0);
  });
  const auto heading = text_shape(f, "What's new");
  const auto notes = text_shape(f, "Faster fills.");
  ASSERT_TRUE(heading && notes);
  EXPECT_EQ(heading->galley->font, (gui::FontId{12.5f, "ui-semibold"}));
  // Compares with the heading's bottom edge, not its top, so the two texts may not overlap.
  EXPECT_GT(notes->pos.y, heading->pos.y + heading->galley->size().y);
  // The heading is moved down before it is drawn.
  EXPECT_GE(heading->pos.y, 2.0f);
  const gui::AccessNode* node = nullptr;
  for (const Response& r : f.responses) {
    const gui::AccessNode* n = driver.ctx().last_access_tree().find(r.id);
    if (n && n->label == "What's new") node = n;
  }
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::Heading);
}

// The block is given a width of 220, too narrow for the sentence on one row. More than one row
// shows that it wrapped, and the right edge shows that the wrapping took account of where the text
// starts, after the warning glyph.
TEST_F(UpdateSheet, LongFailureMessagesWrapInsideTheBlock) {
  gui::FrameDriver driver;
  driver.frame([](Region&) {});
  const std::string message =
      "The release could not be checked: its signature does not match any of the keys this version trusts.";
  const gui::FrameResult f =
      in_frame(driver, [&](Region& ui) { update_status(ui, u::Failed{message}, words, 0); }, 220);
  const auto text = text_shape(f, message);
  ASSERT_TRUE(text);
  EXPECT_GT(text->galley->rows.size(), 1u);
  EXPECT_LE(text->pos.x + text->galley->size().x, 220.0f);
}

TEST_F(UpdateSheet, SpinnerTurnsWithTheClock) {
  gui::FrameDriver driver;
  driver.frame([](Region&) {});
  // Draws one frame and returns the points of its arc. With no path drawn it returns an empty
  // list, so the caller's assertions fail cleanly instead of front() being called on an empty
  // vector.
  const auto arc = [&] {
    const gui::FrameResult f = in_frame(driver, [&](Region& ui) { checking(ui, words); });
    const auto paths = all_of<gui::shape::Path>(f);
    EXPECT_EQ(paths.size(), 1u);
    return paths.empty() ? std::vector<gui::Vec2>{} : paths.front().points;
  };
  const std::vector<gui::Vec2> first = arc();
  // Moves the driver's clock on without drawing; the arc's position has to follow from the time
  // and not from the number of frames.
  driver.wait(0.3);
  const std::vector<gui::Vec2> later = arc();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(later.empty());
  EXPECT_NE(first.front(), later.front());
  // The arc stays in the spinner's square, left of the label.
  const auto label = in_frame(driver, [&](Region& ui) { checking(ui, words); });
  const auto asking = text_shape(label, "Asking vellumor.example\u2026");
  ASSERT_TRUE(asking);
  for (const gui::Vec2 p : later) {
    EXPECT_LT(p.x, asking->pos.x);
    EXPECT_GE(p.x, 0.0f);
  }
}

// ---- the buttons ----

TEST_F(UpdateSheet, CancelAnswersTrueInTheFrameOfItsClickOnly) {
  gui::FrameDriver driver;
  driver.frame([](Region&) {});
  bool clicked = false;
  gui::Rect button;
  WidgetId id;
  // Draws one frame and stores the button's answer, overwriting the one before, so clicked always
  // speaks of the latest frame. The rectangle and id of the clickable response are kept for aiming
  // the pointer and for giving focus.
  const auto draw = [&] {
    return in_frame(driver, [&](Region& ui) {
      clicked = cancel_download(ui);
      for (const Response& r : ui.ctx().responses()) {
        if (r.sense.click) {
          button = r.rect;
          id = r.id;
        }
      }
    });
  };
  draw();
  EXPECT_FALSE(clicked);
  // At the right edge of the area.
  EXPECT_NEAR(button.max.x, 300.0f, 0.5f);
  EXPECT_GT(button.min.x, 150.0f);
  driver.move_to(gui::centre_of(button));
  draw();
  EXPECT_FALSE(clicked);
  // The press alone does not count; the answer turns true in the frame that sees the release over
  // the button, and is false again in the next.
  driver.press();
  draw();
  EXPECT_FALSE(clicked);
  driver.release();
  draw();
  EXPECT_TRUE(clicked);
  draw();
  EXPECT_FALSE(clicked);

  // From the keyboard: the focused button and Space.
  driver.ctx().request_focus(id);
  draw();
  // With the keyboard the answer comes on the key's way down, unlike the pointer, and letting the
  // key go does not answer a second time.
  driver.key(gui::Key::Space, true);
  draw();
  EXPECT_TRUE(clicked);
  driver.key(gui::Key::Space, false);
  draw();
  EXPECT_FALSE(clicked);
}

TEST_F(UpdateSheet, WithoutAnUpdateHelperTheReleaseIsDownloadedFromThePage) {
  EXPECT_EQ(available_action(), "Download");
  EXPECT_EQ(available_page("https://vellumor.example/download"), "https://vellumor.example/download");
  EXPECT_EQ(available_page(""), "");
}

// The configuration cell is filled once per process, so these run in processes of their own.
class UpdateSheetDeathTest : public ::testing::Test {
 protected:
  // In this style googletest runs the test binary again for each death statement, so the child
  // begins with an empty configuration cell. The fixture is separate from UpdateSheet because that
  // one's SetUp would fill the cell in the child as well.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Expectations that fail in the child would not reach the parent, so the three checks are folded
// into the exit code: 0 when all hold, 1 otherwise. std::_Exit ends the child at once, without
// running static destructors or exit handlers.
TEST_F(UpdateSheetDeathTest, WithAnUpdateHelperTheReleaseInstallsItself) {
  EXPECT_EXIT(
      {
        update::install(installs_itself);
        u::Updater updater;
        const bool ok = available_action() == "Install and relaunch" &&
                        !available_page("https://vellumor.example/download") &&
                        UpdateFacts::of(updater).installs_itself;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Constructing an Updater works without a configuration; it is reading the facts, the action or
// the page that stops the program. Each EXPECT_DEATH has its own child and matches the message
// against what that child wrote to stderr.
TEST_F(UpdateSheetDeathTest, WithoutAConfigurationTheProgramStops) {
  const char* message = "zorl-update: no update config is installed";
  u::Updater updater;
  EXPECT_DEATH(UpdateFacts::of(updater), message);
  EXPECT_DEATH(available_action(), message);
  EXPECT_DEATH(available_page("https://vellumor.example/download"), message);
}

}  // namespace
}  // namespace zorl::ui::sheet_parts
