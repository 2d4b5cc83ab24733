/*
 * Checks staging runs, in which environment variables set up a scene, frames pass until it has
 * settled, one screenshot is taken and the process ends. The first tests call the parsers and the
 * sample-release helpers directly. The fixture then feeds frames with a clock of the test's
 * choosing to dev_snapshot and reads the outcome from the app's state and the recording host,
 * whose screenshot callback a test runs by hand. The scene tests call stage_scene, stage_dialog or
 * snapshot_layout without frames, often on one app for several cases, so what an earlier case
 * leaves behind is either reset or relied on. The last test creates an App with a session file
 * already on disk.
 */
#include "app/state/agents/staging.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/drawing.hpp"
#include "product/tavelo.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"
#include "app/state/auto/auto_state.hpp"
#include "project/project.hpp"
#include "samples/fixtures.hpp"
#include "support/scratch.hpp"
#include "lettering/lettering.hpp"
#include "ops/align.hpp"
#include "formats/formats.hpp"
#include "zorl/update/updater.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/session_steps.hpp"

namespace {

using namespace tavelo::app;
using staging::TabMark;
using staging::TabPiece;

// ---- the variables ----

TEST(StagingNumbers, UnsignedWithOneOptionalPlus) {
  // The largest value that still parses. The same digits ending in 6 are one more than 64 bits
  // hold, and must give no number rather than wrap round to 0.
  constexpr auto most = std::numeric_limits<std::uint64_t>::max();
  const struct {
    std::string_view text;
    std::optional<std::uint64_t> number;
  } cases[] = {
      {"0", 0},          {"1", 1},       {"+1", 1},      {"007", 7},    {"18446744073709551615", most},
      {"", {}},          {"+", {}},      {"-", {}},      {"-1", {}},    {"++1", {}},
      {"1.5", {}},       {" 1", {}},     {"1 ", {}},     {"0x1", {}},   {"18446744073709551616", {}},
      {"99999999999999999999", {}},
  };
  // The text is printed in quotes so that a failing " 1" or "1 " can be told from "1".
  for (const auto& c : cases) EXPECT_EQ(staging::parse_number(c.text), c.number) << '"' << c.text << '"';
}

TEST(StagingNumbers, InterfaceZoomIsAFinitePositiveDecimal) {
  const struct {
    std::string_view text;
    std::optional<float> zoom;
  } cases[] = {
      {"1.5", 1.5f}, {"2", 2.0f}, {"+1.25", 1.25f}, {"0.5", 0.5f},
      {"", {}},      {"abc", {}}, {"1.5x", {}},     {"0", {}},     {"-1", {}},
      {"nan", {}},   {"inf", {}}, {"+-1", {}},      {"1,5", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(staging::parse_zoom(c.text), c.zoom) << '"' << c.text << '"';
}

// Markers are stripped from the end of a piece until none is left, and the one furthest right
// decides: "bordered-patch*!" is a job, "bordered-patch!*" is edited. A star inside a piece, as in
// "a*b", belongs to the id. Empty pieces are kept, so "a,,b" gives three and the empty text gives
// one.
TEST(StagingTabs, SplitAtCommasWithOnlyTheLastMarkerCounting) {
  const struct {
    std::string_view value;
    std::vector<TabPiece> pieces;
  } cases[] = {
      {"bordered-patch*,routed-logo!", {{"bordered-patch", TabMark::Edited}, {"routed-logo", TabMark::Job}}},
      {"bordered-patch*!", {{"bordered-patch", TabMark::Job}}},
      {"bordered-patch!*", {{"bordered-patch", TabMark::Edited}}},
      {"routed-logo**", {{"routed-logo", TabMark::Edited}}},
      // Spaces stay part of the id, so neither piece names a sample.
      {"routed-logo, bordered-patch", {{"routed-logo", TabMark::None}, {" bordered-patch", TabMark::None}}},
      {"a*b", {{"a*b", TabMark::None}}},
      {"a,,b", {{"a", TabMark::None}, {"", TabMark::None}, {"b", TabMark::None}}},
      {"", {{"", TabMark::None}}},
      {"!", {{"", TabMark::Job}}},
  };
  for (const auto& c : cases) EXPECT_EQ(staging::parse_tabs(c.value), c.pieces) << c.value;
}

// What follows the first colon is kept whole, so "search:a:b" has the argument "a:b". An unset
// variable splits into two empty texts, and "preferences:" can't be told from "preferences" once
// it is split.
TEST(StagingDialog, SplitAtTheFirstColon) {
  const struct {
    std::optional<std::string> value;
    staging::DialogValue split;
  } cases[] = {
      {std::nullopt, {"", ""}},
      {"setup", {"setup", ""}},
      {"preferences:", {"preferences", ""}},
      {"search:digitize", {"search", "digitize"}},
      {"search:a:b", {"search", "a:b"}},
      {":3", {"", "3"}},
  };
  for (const auto& c : cases) EXPECT_EQ(staging::split_dialog(c.value), c.split) << c.value.value_or("(unset)");
}

TEST(StagingEnvironment, EmptyTextCountsAndBytesThatAreNotUnicodeDoNot) {
  // The reader is made once, before any of the variables below is set, and still sees each change:
  // it looks in the environment when it is called and keeps no copy. It takes names without the
  // TAVELO_ prefix.
  const staging::Env env = staging::process_env(tavelo::product());
  {
    // Set but empty is different from unset: the reader answers an empty text, and that alone
    // turns staging on.
    test_support::ScopedEnv set{"TAVELO_SNAPSHOT", ""};
    EXPECT_EQ(env("SNAPSHOT"), std::string());
    EXPECT_TRUE(staging::on(env));
  }
  {
    // The byte ff can't occur in UTF-8, so the variable reads as if it were unset and staging
    // stays off. The hex escape ends at the full stop because that is no hex digit; a letter from
    // a to f there would be taken into it.
    test_support::ScopedEnv set{"TAVELO_SNAPSHOT", std::string("shot\xff.png")};
    EXPECT_EQ(env("SNAPSHOT"), std::nullopt);
    EXPECT_FALSE(staging::on(env));
  }
  {
    // No value means the variable is removed, so the check doesn't depend on what the environment
    // running the tests has set.
    test_support::ScopedEnv set{"TAVELO_SNAPSHOT", std::nullopt};
    EXPECT_FALSE(staging::on(env));
  }
  test_support::ScopedEnv set{"TAVELO_MENU", "view"};
  EXPECT_EQ(env("MENU"), "view");
}

// Frame 6 clicks the menu button, frames 7 and 8 do nothing, and frames 9 to 12 rest on the entry
// without a click. The number in the step is the frame less 9: frame 10 gives 1.0 and frame 12
// gives 3.0. From frame 13 on there is no step.
TEST(StagingMenu, ClickAtSixThenFourFramesOnTheEntry) {
  using staging::MenuStep;
  const struct {
    std::uint64_t seen;
    std::optional<MenuStep> step;
  } cases[] = {
      {0, {}},
      {5, {}},
      {6, MenuStep{"app_bar:menu", 0.0f, true}},
      {7, {}},
      {8, {}},
      {9, MenuStep{"menu:menu:view", 0.0f, false}},
      {10, MenuStep{"menu:menu:view", 1.0f, false}},
      {12, MenuStep{"menu:menu:view", 3.0f, false}},
      {13, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(staging::menu_step(c.seen, "view"), c.step) << c.seen;
}

// ---- the sample release ----

TEST(StagingRelease, VersionStepsTheMinorNumberNeverBelowZero) {
  // Only the minor number moves; the patch number becomes 0 even for a step of 0, so "2.3.7" gives
  // "2.3.0". A missing minor number counts as 0, and a suffix such as "-beta" is dropped. A step
  // past zero stops there: 11 - 20 gives 0. The smallest 64-bit step is listed because its
  // negation doesn't fit the type, so code that negates the step would overflow.
  const struct {
    std::string_view version;
    std::int64_t step;
    std::string_view out;
  } cases[] = {
      {"0.11.0", 1, "0.12.0"},  {"0.11.0", -1, "0.10.0"}, {"0.11.0", -20, "0.0.0"}, {"0.11.0", -11, "0.0.0"},
      {"2.3.7", 0, "2.3.0"},    {"1.9", 1, "1.10.0"},     {"3", 1, "3.1.0"},        {"1.2.3-beta", 2, "1.4.0"},
      {"0.11.0", std::numeric_limits<std::int64_t>::min(), "0.0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(staging::snapshot_version(c.version, c.step), c.out) << c.version << c.step;

  // The application's own version, one minor version on.
  const std::string own(tavelo::product().version);
  // Works the expected text out from the product's version, so the test needs no edit when that
  // version changes. It needs at least one dot and digits after it. Without a second dot the
  // length passed to substr is huge, and substr cuts it at the end of the text.
  const std::size_t dot = own.find('.');
  const std::string minor = own.substr(dot + 1, own.find('.', dot + 1) - dot - 1);
  EXPECT_EQ(staging::snapshot_version(1), own.substr(0, dot) + "." + std::to_string(std::stoi(minor) + 1) + ".0");
}

TEST(StagingRelease, TheSampleReleaseAsTheUpdateScenesShowIt) {
  // The version and the date are passed in and come back unchanged; the version also appears twice
  // in the download address, as a folder and in the file name.
  const auto m = staging::snapshot_release("0.12.0", 1'700'000'000);
  EXPECT_EQ(m.version, "0.12.0");
  EXPECT_EQ(m.channel, "stable");
  EXPECT_EQ(m.platform, "linux-x64");
  EXPECT_EQ(m.url, "https://tavelo.brevant.example/download/0.12.0/Tavelo-0.12.0-linux-x64.zip");
  EXPECT_EQ(m.sha256, std::string(64, '0'));
  EXPECT_EQ(m.min_os, "11.0");
  EXPECT_EQ(m.notes,
            "Improvements to auto-digitizing and the sew-out, and fixes for problems found since the last version.");
  EXPECT_EQ(m.min_auto, std::nullopt);
  EXPECT_EQ(m.date, 1'700'000'000);
  // 14 × 1024 × 1024 bytes. The staged download's received count in DialogArguments is compared
  // with this size, so the two belong together.
  EXPECT_EQ(m.size, 14'680'064u);
}

TEST(StagingRelease, TheSampleRecoveryPath) {
  const std::filesystem::path path = staging::sample_recovery_path();
  // The whole path is counted, separators and extension included, so renaming any part of it
  // changes this number.
  EXPECT_EQ(path.string().size(), 117u);
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.extension(), ".tavel");
}

// ---- the App's frames ----

// A staging run on the recording window, with the variables a test sets.
class Staging : public state_test::StateTest, public ::testing::Test {
 protected:
  // SNAPSHOT is set from the start because nothing is staged without it; a test that replaces the
  // whole map has to put it back. The transparent comparison lets the string_view be looked up
  // without making a string.
  std::map<std::string, std::string, std::less<>> vars{{"SNAPSHOT", "shot.png"}};
  // The function reads the map through this fixture each time it is called, so a variable changed
  // between two frames is seen in the next one. It must not outlive the fixture.
  staging::Env env() {
    return [this](std::string_view name) -> std::optional<std::string> {
      const auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }
  // One frame at `clock` seconds.
  void frame(double clock) {
    // The clock is moved before dev_snapshot runs, so the staging code judges this frame by its
    // own time and not by the one before.
    host.next_frame(clock);
    dev_snapshot(app, host, env());
  }
  // Frames at `step` seconds apart from 0 until the capture is asked for or `limit`
  // frames have run; answers the frame that asked, none without one.
  std::optional<std::uint32_t> run_until_capture(double step, std::uint32_t limit) {
    // The first frame is at clock 0, so frame n is at (n - 1) × step: with 0.1 s, frame 16 is at
    // 1.5 s. The answer comes from the app's own count, not from i. The recorded screenshots are
    // never cleared here, so a second call in the same test would stop after one frame.
    for (std::uint32_t i = 0; i < limit; ++i) {
      frame(step * i);
      if (!host.screenshots.empty()) return app.staging_frames;
    }
    return std::nullopt;
  }
};

TEST_F(Staging, OneCaptureOnceTheFrameAndTheClockAreFarEnough) {
  // Ten frames a second: the clock is past 0.5 s well before frame 16.
  EXPECT_EQ(run_until_capture(0.1, 40), 16u);
  // Twenty more frames, long after both limits are met, must not ask again. They are still
  // counted, which gives the 16 + 20 = 36 below.
  for (int i = 0; i < 20; ++i) frame(5.0 + i);
  EXPECT_EQ(host.screenshots.size(), 1u);
  EXPECT_TRUE(app.snapshot_requested);
  EXPECT_EQ(app.staging_frames, 36u);
  // Every staged frame asks for the next one.
  EXPECT_GE(host.repaints, 36);
}

// At this rate frame 16 comes at 0.25 s, so the frame count alone would let the capture go too
// early. Frame 30 is at about 0.483 s and frame 31 at 30/60 = 0.5 s, so half a second itself is
// enough.
TEST_F(Staging, ASlowClockHoldsTheCaptureUntilHalfASecond) {
  // 60 frames a second: frame 31 is the first at 0.5 s.
  EXPECT_EQ(run_until_capture(1.0 / 60.0, 100), 31u);
}

// An ordinary run calls for no staging, and dev_snapshot must then leave no trace: no count, no
// capture and no request for another frame, which would keep an idle window drawing.
TEST_F(Staging, NothingCountsWithoutASnapshotPath) {
  vars.clear();
  EXPECT_EQ(run_until_capture(0.1, 40), std::nullopt);
  EXPECT_EQ(app.staging_frames, 0u);
  EXPECT_EQ(host.repaints, 0);
}

TEST_F(Staging, AnUnsettledPreviewIsWaitedForUpToThirtySeconds) {
  vars["DIALOG"] = "auto";
  // Two by two pixels of four bytes each, hence 16.
  app.front.artwork = tavelo::image::RgbaImage{2, 2, std::vector<std::uint8_t>(16, 255)};

  // No preview ever comes (nothing draws the sheet here); the clock passes 30 s at frame 301.
  EXPECT_EQ(run_until_capture(0.1, 400), 301u);
  EXPECT_EQ(app.sheet, SheetKind::AutoDigitize);
  // No step is waiting here, so it is the missing preview alone that held the capture back.
  EXPECT_EQ(app.front.auto_state().stage, "");
  // The waiting frames come back after 50 ms even without input.
  EXPECT_FALSE(host.repaints_after.empty());
  EXPECT_DOUBLE_EQ(host.repaints_after.back(), 0.05);
}

// Makes the front document's preview current, as the sheet's step does when a run's
// answer for the generation in force arrives.
void settle_preview(App& app) {
  // A preview counts as current only while the settings, the subject switch and the generation it
  // was made for are those in force. All three are copied from the present state, so a change to
  // the settings after this call makes the preview stale again; call it once the dialog's word has
  // been applied, unless that word leaves the settings alone.
  auto_::AutoState& st = app.front.auto_state();
  st.last = std::pair{app.auto_settings, st.subject_on};
  // The optional has to be filled before the next line writes through it.
  st.preview = auto_::Preview{};
  st.preview->generation = st.generation;
}

TEST_F(Staging, ACurrentPreviewLetsTheCaptureGo) {
  vars["DIALOG"] = "auto:photo";
  app.front.artwork = tavelo::image::RgbaImage{2, 2, std::vector<std::uint8_t>(16, 255)};
  std::optional<std::uint64_t> asked;
  for (std::uint32_t i = 0; i < 400 && !asked; ++i) {
    // The preview becomes current in frame 25.
    if (app.staging_frames == 24) settle_preview(app);
    // The count goes up inside this call: it is 24 when the preview is settled above and 25 when
    // dev_snapshot looks at it. By then frame and clock are past their minimums, so the capture is
    // asked for at once.
    frame(0.1 * i);
    if (!host.screenshots.empty()) asked = app.staging_frames;
  }
  EXPECT_EQ(asked, 25u);
  EXPECT_EQ(app.auto_settings.preset, tavelo::autodigitize::Preset::Photo);
}

TEST_F(Staging, AStagedSheetStepHoldsTheCaptureUntilTaken) {
  vars["DIALOG"] = "auto:pick";
  app.front.artwork = tavelo::image::RgbaImage{2, 2, std::vector<std::uint8_t>(16, 255)};
  // Settled before the first frame, so the preview holds nothing back and only the waiting step
  // can. It also shows that the word "pick" changes none of what makes a preview current.
  settle_preview(app);
  std::optional<std::uint64_t> asked;
  for (std::uint32_t i = 0; i < 400 && !asked; ++i) {
    // The sheet's step takes the word in frame 30.
    if (app.staging_frames == 29) {
      // The word must still be there after 29 frames: staging sets it and waits, and the sheet's
      // step is what clears it.
      EXPECT_EQ(app.front.auto_state().stage, "pick");
      app.front.auto_state().stage.clear();
    }
    frame(0.1 * i);
    if (!host.screenshots.empty()) asked = app.staging_frames;
  }
  EXPECT_EQ(asked, 30u);
}

TEST_F(Staging, AutoWordsStageTheSheetsStepAndView) {
  using tavelo::app::auto_::View;
  // A word may set a waiting step, a view or both: "subject-parts" sets both, "parts" only the
  // view. Words that are digitizing options, the empty word and an unknown one such as "sparkle"
  // leave step and view at their defaults, and the sheet opens all the same.
  const struct {
    std::string_view word;
    std::string stage;
    View view;
  } cases[] = {
      {"pick", "pick", View::Stitches},
      {"thread", "thread", View::Stitches},
      {"subject", "subject", View::Stitches},
      {"subject-parts", "subject-parts", View::Parts},
      {"parts", "", View::Parts},
      {"artwork", "", View::Artwork},
      {"photo", "", View::Stitches},
      {"patch-off", "", View::Stitches},
      {"", "", View::Stitches},
      {"sparkle", "", View::Stitches},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // The cases share one app, so a step, a view or an open sheet left by the case before would
    // hide a word that sets nothing.
    app.front.auto_state() = {};
    app.close_sheet();
    stage_dialog(app, host, staging::DialogValue{"auto", std::string(c.word)}, {});
    EXPECT_EQ(app.front.auto_state().stage, c.stage);
    EXPECT_EQ(app.front.auto_state().view, c.view);
    EXPECT_EQ(app.sheet, SheetKind::AutoDigitize);
  }
}

TEST_F(Staging, TheAppearanceSwitchAndThePickerAtTheirFrames) {
  // Being set is what counts for the switch; its empty text is enough. The host is dark, so
  // switching has to end at Light.
  vars["SWITCH"] = "";
  vars["PICKER"] = "thread";
  host.dark = true;
  // Frames 1 to 5. The appearance is only required not to be Light yet, whatever it started as.
  for (int i = 0; i < 5; ++i) frame(0.1 * i);
  EXPECT_FALSE(app.library.appearance == tavelo::production::Appearance::Light);
  frame(0.6);  // frame 6
  EXPECT_EQ(app.library.appearance, tavelo::production::Appearance::Light);
  // The picker waits two frames longer than the switch, so nothing is open at frame 6, nor is it
  // asked for until frame 8.
  EXPECT_TRUE(host.popups_opened.empty());
  frame(0.7);
  frame(0.8);  // frame 8
  ASSERT_EQ(host.popups_opened.size(), 1u);
  EXPECT_EQ(host.popups_opened[0], (std::pair<std::string, std::string>{"zorl_colour_well", "thread"}));
}

// The capture ends the process: written, status 0; a path nothing can be written to,
// status 1, since the run's one result is that file.
TEST_F(Staging, TheCaptureWritesThePictureAndEnds) {
  const std::filesystem::path png = scratch / "shot.png";
  vars["SNAPSHOT"] = png.string();
  ASSERT_TRUE(run_until_capture(0.1, 40));
  const TextureImage two{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
  // The recording host only stores the callback, so the test hands it a picture itself: one red
  // and one blue pixel. The callback ends the process, which happens in a child; the file it wrote
  // is on disk for the lines below.
  EXPECT_EXIT(host.screenshots[0](two), ::testing::ExitedWithCode(0), "");
  ASSERT_TRUE(std::filesystem::exists(png));
  std::ifstream in(png, std::ios::binary);
  // Starts as eight zero bytes, so a file too short to fill it can't match. The signature holds no
  // zero byte, so comparing it as a C string covers all eight.
  std::string magic(8, '\0');
  in.read(magic.data(), 8);
  EXPECT_EQ(magic, "\x89PNG\r\n\x1a\n");
}

// The empty text turns staging on, so the frames are counted and the capture asked for as usual.
// Only the write fails, and the child's error output must mention the screenshot.
TEST_F(Staging, AnEmptyPathStillCapturesAndEndsWithStatusOne) {
  vars["SNAPSHOT"] = "";
  ASSERT_TRUE(run_until_capture(0.1, 40));
  const TextureImage two{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
  EXPECT_EXIT(host.screenshots[0](two), ::testing::ExitedWithCode(1), "screenshot");
}

// ---- the scene ----

TEST_F(Staging, TabsOpenSamplesWithTheirMarks) {
  // With no usable FRONT the last tab opened stays in front. "+0" parses and picks tab 0; "-0" and
  // "0.5" don't parse and "7" is past the end, so those leave index 1. An id that names no sample
  // opens nothing and its mark is dropped: the one tab counted there is the app's own, neither
  // edited nor busy.
  const struct {
    std::string tabs;
    std::optional<std::string> front;
    std::size_t count;
    std::size_t front_index;
    std::vector<std::pair<bool, std::optional<std::uint32_t>>> marks;  // per tab: edited, job progress
  } cases[] = {
      {"bordered-patch*,routed-logo!", std::nullopt, 2, 1, {{true, {}}, {false, 620}}},
      {"bordered-patch*!", std::nullopt, 1, 0, {{false, 620}}},
      {" routed-logo", std::nullopt, 1, 0, {{false, {}}}},
      {"no-such-sample*", std::nullopt, 1, 0, {{false, {}}}},
      {"bordered-patch,routed-logo", "+0", 2, 0, {{false, {}}, {false, {}}}},
      {"bordered-patch,routed-logo", "-0", 2, 1, {{false, {}}, {false, {}}}},
      {"bordered-patch,routed-logo", "0.5", 2, 1, {{false, {}}, {false, {}}}},
      {"bordered-patch,routed-logo", "7", 2, 1, {{false, {}}, {false, {}}}},
  };
  for (const auto& c : cases) {
    // A new app for each case, since tabs opened by one would be counted in the next.
    state_test::StateTest fresh;
    std::map<std::string, std::string, std::less<>> v{{"SNAPSHOT", "x.png"}, {"TABS", c.tabs}};
    if (c.front) v["FRONT"] = *c.front;
    const staging::Env e = [&](std::string_view name) -> std::optional<std::string> {
      const auto it = v.find(name);
      return it == v.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    stage_scene(fresh.app, fresh.host, e);
    // Stops the test on a wrong count, because the loop below reads a document and an expected
    // mark for every index up to it.
    ASSERT_EQ(fresh.app.tab_count(), c.count) << c.tabs;
    EXPECT_EQ(fresh.app.front_index, c.front_index) << c.tabs;
    for (std::size_t i = 0; i < c.count; ++i) {
      Doc* d = fresh.app.doc_at(i);
      EXPECT_EQ(d->edited, c.marks[i].first) << c.tabs << " tab " << i;
      std::optional<std::uint32_t> progress;
      if (d->job) {
        progress = d->job->progress->load();
        EXPECT_EQ(d->job->label, "Digitizing artwork");
        EXPECT_FALSE(d->job->try_take());  // nothing ever finishes it
      }
      EXPECT_EQ(progress, c.marks[i].second) << c.tabs << " tab " << i;
    }
  }
}

TEST_F(Staging, FrontWithoutTabsIsIgnored) {
  vars["FRONT"] = "1";
  new_design(app, host);
  new_design(app, host);
  // Read after both designs are opened, since opening one may bring it to the front.
  const std::size_t before = app.front_index;
  stage_scene(app, host, env());
  EXPECT_EQ(app.front_index, before);
}

TEST_F(Staging, TheDialogVariableOpensItsSheet) {
  // The part before the colon alone picks the sheet; an argument the sheet doesn't know, as in
  // "setup:x", doesn't stop it from opening. "search" opens the command search and no sheet, and
  // an unknown or empty name opens none.
  const struct {
    std::string dialog;
    SheetKind sheet;
  } cases[] = {
      {"setup:x", SheetKind::Setup},     {"setup", SheetKind::Setup},       {"export:dsb", SheetKind::Export},
      {"limits", SheetKind::Limits},     {"threads", SheetKind::Threads},   {"library:2", SheetKind::Library},
      {"updates:ready", SheetKind::Updates}, {"recover:many", SheetKind::Recover},
      {"confirm", SheetKind::ConfirmDiscard}, {"simplify", SheetKind::Simplify}, {"tutorials:3", SheetKind::Tutorials},
      {"import-svg", SheetKind::ImportSvg}, {"personalize", SheetKind::Personalize},
      {"preferences", SheetKind::Preferences}, {"preferences:", SheetKind::Preferences},
      {"search:digitize", SheetKind::None}, {"nonsense", SheetKind::None}, {"", SheetKind::None},
  };
  for (const auto& c : cases) {
    // A sheet is already open before each case, so None in the table means staging closed it and
    // not that nothing happened. The command search is shut as well, because the "search" row
    // would leave it open for the rows after it.
    app.open_sheet(SheetKind::Threads);
    app.command_search_open = false;
    vars["DIALOG"] = c.dialog;
    stage_scene(app, host, env());
    EXPECT_EQ(app.sheet, c.sheet) << c.dialog;
  }
  // Without the variable the open sheet closes.
  vars.erase("DIALOG");
  app.open_sheet(SheetKind::Threads);
  stage_scene(app, host, env());
  EXPECT_EQ(app.sheet, SheetKind::None);
}

TEST_F(Staging, DialogArguments) {
  vars["DIALOG"] = "preferences:";
  stage_scene(app, host, env());
  // An empty argument falls back to the appearance page.
  EXPECT_EQ(app.prefs.page, "appearance");

  vars["DIALOG"] = "search:digitize";
  app.open_sheet(SheetKind::Threads);
  stage_scene(app, host, env());
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_TRUE(app.command_search_open);
  EXPECT_EQ(app.staged_palette_query, "digitize");

  vars["DIALOG"] = "updates:downloading";
  stage_scene(app, host, env());
  const auto* down = std::get_if<zorl::update::updater::Downloading>(&app.updater().state);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->manifest.version, staging::snapshot_version(1));
  // Two fifths of the sample release's 14,680,064 bytes is 5,872,025.6; the fraction is dropped.
  EXPECT_EQ(app.updater().received(), 5'872'025u);

  vars["DIALOG"] = "export:svg";
  stage_scene(app, host, env());
  EXPECT_EQ(app.export_format(), tavelo::formats::Format::Svg);

  vars["DIALOG"] = "recover:path";
  stage_scene(app, host, env());
  ASSERT_EQ(sheet_forms(app).recovered.size(), 1u);
  EXPECT_EQ(sheet_forms(app).recovered[0].source, staging::sample_recovery_path());
  EXPECT_EQ(sheet_forms(app).recovered[0].age, "21 hours ago");

  vars["DIALOG"] = "import-svg";
  stage_scene(app, host, env());
  EXPECT_EQ(document_forms(app).import_svg.file->extension(), ".svg");
  // The staged import borrows the long recovery path's file name and changes the extension to
  // .svg.
  EXPECT_EQ(document_forms(app).import_svg.file->stem(), staging::sample_recovery_path().stem());
}

TEST_F(Staging, ViewsZoomAndThePlayer) {
  vars["SIM"] = "";
  vars["UI_ZOOM"] = "1.5";
  vars["VIEW"] = "density";
  vars["TAB"] = "checks";
  vars["JOB"] = "";
  stage_scene(app, host, env());
  EXPECT_FLOAT_EQ(host.zoom_factor, 1.5f);
  EXPECT_TRUE(app.show_density);
  EXPECT_TRUE(app.show_checks);
  ASSERT_TRUE(app.front.job);
  EXPECT_EQ(app.front.job->progress->load(), 420u);
  // A design without stitches shows position 0.
  EXPECT_TRUE(app.front.sewout.held);
  EXPECT_EQ(app.front.sewout.position, 0u);

  // The map is replaced, so the other variables are gone. A zoom that doesn't parse leaves the
  // factor from the scene before, rather than setting it back to 1.
  vars = {{"SNAPSHOT", ""}, {"UI_ZOOM", "big"}};
  stage_scene(app, host, env());
  EXPECT_FLOAT_EQ(host.zoom_factor, 1.5f);
}

TEST_F(Staging, ToolsAndPointScenes) {
  const struct {
    std::string tool;
    Tool want;
  } cases[] = {
      {"points", Tool::Points}, {"stitches", Tool::Stitches}, {"satin", Tool::Satin}, {"angle", Tool::Angle},
      {"measure", Tool::Measure}, {"shape", Tool::Shape}, {"width", Tool::Width}, {"Points", Tool::Select},
      {"", Tool::Select},
  };
  for (const auto& c : cases) {
    // Starts from a tool no row expects, so Select in the table shows that staging set it. Names
    // are matched by case: "Points" is unknown and gives Select, as the empty name does.
    app.tool = Tool::Run;
    vars["TOOL"] = c.tool;
    stage_scene(app, host, env());
    EXPECT_EQ(app.tool, c.want) << c.tool;
  }
  vars["TOOL"] = "measure";
  stage_scene(app, host, env());
  ASSERT_TRUE(app.front.measure);
  EXPECT_EQ(app.front.measure->second, (tavelo::geom::Pt{28.0, -12.0}));
  // With nothing selected the width profiles refuse silently.
  EXPECT_FALSE(app.front.picked_stop);
  EXPECT_TRUE(toasts().empty());

  // Erased so that the tool checked from here on comes from the CURVES scene and not from a TOOL
  // left by the loop.
  vars.erase("TOOL");
  vars["CURVES"] = "multi";
  stage_scene(app, host, env());
  EXPECT_EQ(app.tool, Tool::Points);
  EXPECT_EQ(picked_points(app), (std::vector<std::size_t>{0, 2, 4}));

  // A linked offset of a selected square: the new object is the selection.
  const tavelo::ObjectId square_id = select_new(state_test::square(0, 0, 10));
  vars["CURVES"] = "linked";
  stage_scene(app, host, env());
  EXPECT_EQ(app.tool, Tool::Select);
  ASSERT_EQ(app.front.selection.size(), 1u);
  EXPECT_NE(app.front.selection[0], square_id);
  // The pointer leads into the design, so it is only used before the next object is added.
  const auto* made = app.front.design.get(app.front.selection[0]);
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->link);
  EXPECT_DOUBLE_EQ(made->link->distance, 2.5);

  // Bending a selected straight line's first segment gives it handles.
  using tavelo::design::Node;
  // An open path of two corner nodes without handles, so any handle found afterwards was made by
  // the bend. Either end of the segment may carry it.
  const tavelo::ObjectId line = add(tavelo::design::Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false},
                                    Style::Run);
  app.front.selection = {line};
  vars["CURVES"] = "bend";
  stage_scene(app, host, env());
  EXPECT_EQ(app.tool, Tool::Points);
  const auto bent = app.front.design.get(line)->shape.nodes();
  ASSERT_EQ(bent.size(), 2u);
  EXPECT_TRUE(bent[0].h_out || bent[1].h_in);
  EXPECT_EQ(app.front.picked_segment, (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST_F(Staging, SparkleAddsOneStarWithoutChangingTheTool) {
  vars["SPARKLE"] = "";
  app.tool = Tool::Select;
  stage_scene(app, host, env());
  ASSERT_EQ(app.front.design.objects.size(), 1u);
  const auto& star = app.front.design.objects[0];
  // The design was empty, so the one object is the star. The fields below also pin the view: a
  // fixed zoom with fitting turned off, where the DEMO scene asks for fitting.
  EXPECT_EQ(star.style, Style::SatinFill);
  EXPECT_DOUBLE_EQ(star.params.angle, 0.0);
  EXPECT_EQ(app.tool, Tool::Select);
  EXPECT_EQ(app.new_spec.points, 4);
  EXPECT_TRUE(app.new_spec.curved);
  EXPECT_DOUBLE_EQ(app.front.camera.zoom, 44.0);
  EXPECT_FALSE(app.front.fit_view);
  EXPECT_EQ(app.front.primary_point, 1u);
}

TEST_F(Staging, AutoArgumentsSetTheDigitizingOptions) {
  vars["DIALOG"] = "auto:photo";
  // Three values a user could have set before. The colour count is cleared by choosing a kind of
  // artwork, while the dropped colours and the resolution cap have to last through both kinds
  // staged below.
  app.auto_settings.colours = 5;
  app.auto_settings.drop_colours = {tavelo::Rgb{1, 2, 3}};
  app.auto_settings.max_px_per_mm = 9.0;
  stage_scene(app, host, env());
  EXPECT_EQ(app.auto_settings.colours, std::nullopt);
  EXPECT_DOUBLE_EQ(app.auto_settings.spacing_mm, 0.42);
  EXPECT_TRUE(app.auto_settings.leave_background);  // as the command line's photo
  EXPECT_FALSE(app.auto_settings.satin_narrow_bands);
  EXPECT_EQ(app.auto_settings.preset, tavelo::autodigitize::Preset::Photo);
  EXPECT_EQ(app.auto_settings.patch_mode, tavelo::autodigitize::PatchMode::Off);

  // Staged on top of the photo settings, so this also shows that one kind undoes the other: narrow
  // bands go from off to on and the patch mode from Off to Auto.
  vars["DIALOG"] = "auto:line-art";
  stage_scene(app, host, env());
  EXPECT_DOUBLE_EQ(app.auto_settings.spacing_mm, 0.4);
  EXPECT_TRUE(app.auto_settings.leave_background);
  EXPECT_TRUE(app.auto_settings.satin_narrow_bands);
  EXPECT_FALSE(app.auto_settings.blended_gradients);
  EXPECT_EQ(app.auto_settings.preset, tavelo::autodigitize::Preset::LineArt);
  EXPECT_EQ(app.auto_settings.patch_mode, tavelo::autodigitize::PatchMode::Auto);
  // The colour corrections and the resolution cap survive the kind.
  EXPECT_EQ(app.auto_settings.drop_colours, (std::vector<tavelo::Rgb>{tavelo::Rgb{1, 2, 3}}));
  EXPECT_EQ(app.auto_settings.max_px_per_mm, 9.0);
  EXPECT_TRUE(app.front.auto_state().stage.empty());
  EXPECT_EQ(app.sheet, SheetKind::AutoDigitize);
}

TEST_F(Staging, SharpMerrowSquaresTheBorderOutline) {
  // The sample's own border is rounded.
  tavelo::lettering::FontCache fonts;
  const auto sample = tavelo::samples::build("faux-merrow-patch", fonts);
  ASSERT_TRUE(sample);
  // Searched from the back, which finds the last object with a merrow border; the staged design is
  // searched the same way below, so both look at the same one.
  const auto rounded = std::find_if(sample->objects.rbegin(), sample->objects.rend(),
                                    [](const auto& o) { return o.params.merrow.has_value(); });
  ASSERT_NE(rounded, sample->objects.rend());
  const auto before = rounded->shape.nodes();
  // The test would prove nothing if the sample were square already, so its outline must have other
  // than four nodes, or a node that is no plain corner.
  EXPECT_TRUE(before.size() != 4 || std::any_of(before.begin(), before.end(), [](const auto& n) {
                return n.kind != tavelo::design::NodeKind::Corner || n.h_in || n.h_out;
              }));

  vars["SAMPLE"] = "faux-merrow-patch";
  vars["MERROW"] = "sharp";
  stage_scene(app, host, env());
  const auto& objects = app.front.design.objects;
  const auto merrow = std::find_if(objects.rbegin(), objects.rend(),
                                   [](const auto& o) { return o.params.merrow.has_value(); });
  ASSERT_NE(merrow, objects.rend());
  const auto nodes = merrow->shape.nodes();
  ASSERT_EQ(nodes.size(), 4u);
  for (const auto& n : nodes) {
    EXPECT_EQ(n.kind, tavelo::design::NodeKind::Corner);
    EXPECT_FALSE(n.h_in || n.h_out);
  }
  // Stitches made for the rounded outline no longer fit the squared one, so they must be dropped
  // and not kept with the new shape.
  EXPECT_FALSE(merrow->cached_blocks);
}

TEST_F(Staging, DemoDigitizesTheArtworkAtOnce) {
  const std::filesystem::path png = scratch / "art.png";
  {
    // The inner block closes the stream, so the bytes are on disk before the scene reads the file.
    std::ofstream out(png, std::ios::binary);
    out << state_test::tiny_png;
  }
  std::vector<double> widths;
  // Starts at a count the design can't have here, so the 0 checked later can only come from the
  // digitizer being called.
  std::size_t threads_seen = 99;
  // Stands in for the engine and records what it was given. It refers to this test's local
  // variables, and the copy given to the second app below does too, so both apps add to the same
  // list of widths.
  app.digitizer = [&](const tavelo::image::RgbaImage&, const tavelo::autodigitize::AutoOpts& opts,
                      const tavelo::production::Palette*, const Design& design,
                      tavelo::autodigitize::Progress& progress) -> std::optional<JobResult> {
    widths.push_back(opts.width_mm);
    threads_seen = design.threads.size();
    EXPECT_TRUE(progress(0.5f));  // never cancels
    // As the engine does: the given design with the new objects added.
    JobResult made{design, 3, 1};
    for (const auto& o : state_test::design_with("digitized", 3).objects) {
      made.design.add(o.shape, o.style, tavelo::ThreadIndex{0});
    }
    return made;
  };
  vars["DEMO"] = png.string();
  // Turned off first, so that finding it on afterwards shows the scene asked for the view to be
  // fitted.
  app.front.fit_view = false;
  stage_scene(app, host, env());
  ASSERT_EQ(widths.size(), 1u);
  ASSERT_TRUE(app.front.design.backdrop);
  EXPECT_DOUBLE_EQ(widths[0], app.front.design.backdrop->width_mm);
  EXPECT_EQ(threads_seen, 0u);
  EXPECT_EQ(app.front.design.objects.size(), 3u);
  EXPECT_TRUE(app.front.fit_view);

  // An image that does not load says so, and with no artwork there is nothing to digitize.
  state_test::StateTest fresh;
  fresh.app.digitizer = app.digitizer;
  std::map<std::string, std::string, std::less<>> v{{"SNAPSHOT", ""}, {"DEMO", (scratch / "none.png").string()}};
  stage_scene(fresh.app, fresh.host, [&](std::string_view name) -> std::optional<std::string> {
    const auto it = v.find(name);
    return it == v.end() ? std::nullopt : std::optional<std::string>(it->second);
  });
  // Still the one call from the first app: without artwork the digitizer isn't run, and the failed
  // image leaves a single toast.
  EXPECT_EQ(widths.size(), 1u);
  ASSERT_EQ(fresh.toasts().size(), 1u);
  EXPECT_TRUE(fresh.toasts()[0].first.starts_with("Couldn't open that image: "));
  EXPECT_TRUE(fresh.toasts()[0].second);
}

// Every layout scene on an empty design: the step is 20 mm, no copies are made and no
// toast is left; the front document is marked changed.
TEST_F(Staging, LayoutScenesOnAnEmptyDesign) {
  const struct {
    std::string_view scene;
    SheetKind sheet;
  } cases[] = {
      {"key", SheetKind::None},        {"snap", SheetKind::None},          {"hover", SheetKind::None},
      {"split", SheetKind::Export},    {"roles", SheetKind::None},         {"guides", SheetKind::None},
      {"import", SheetKind::ImportFiles}, {"move-by", SheetKind::MoveBy},  {"spacing", SheetKind::Spacing},
      {"next-copy", SheetKind::None},  {"guide-sheet", SheetKind::Guide},  {"array", SheetKind::None},
      {"copy", SheetKind::None},       {"other", SheetKind::None},
  };
  for (const auto& c : cases) {
    state_test::StateTest fresh;
    // Set to something other than Select, and the marks cleared, so that both checks below show
    // what the scene did and not how the app started.
    fresh.app.tool = Tool::Points;
    fresh.clear_marks();
    snapshot_layout(fresh.app, c.scene, fresh.host);
    EXPECT_EQ(fresh.app.tool, Tool::Select) << c.scene;
    EXPECT_TRUE(fresh.app.front.design.objects.empty()) << c.scene;
    EXPECT_TRUE(fresh.app.front.selection.empty()) << c.scene;
    EXPECT_TRUE(fresh.app.front.design.guides.empty()) << c.scene;
    EXPECT_EQ(fresh.app.sheet, c.sheet) << c.scene;
    EXPECT_EQ(fresh.marks(), true) << c.scene;
    EXPECT_FALSE(fresh.app.front.picked_copy) << c.scene;
    EXPECT_TRUE(fresh.toasts().empty()) << c.scene;
  }
  state_test::StateTest fresh;
  snapshot_layout(fresh.app, "next-copy", fresh.host);
  ASSERT_TRUE(fresh.app.front.last_duplicate);
  // The step is recorded even though there was nothing to copy: an empty list of objects with an
  // offset of 20 mm.
  EXPECT_TRUE(fresh.app.front.last_duplicate->first.empty());
  EXPECT_DOUBLE_EQ(fresh.app.front.last_duplicate->second.x, 20.0);
  snapshot_layout(fresh.app, "split", fresh.host);
  EXPECT_TRUE(fresh.app.split_at_stops);
}

// The step is the width of the whole design's box (stitches included) plus 8 mm.
TEST_F(Staging, CopiesGoOneStepRightOfTheWholeDesign) {
  using state_test::square;
  // The outlines run from 0 to 10 and from 20 to 30, so they span 30 mm. The stitches reach a
  // little beyond them, which is why the width below must be more than 30.
  const tavelo::ObjectId a = add(square(0, 0, 10));
  const tavelo::ObjectId b = add(square(20, 0, 10));
  snapshot_layout(app, "key", host);
  const auto& objects = app.front.design.objects;
  ASSERT_EQ(objects.size(), 4u);
  const tavelo::ObjectId first_copy = objects[2].id;
  EXPECT_EQ(app.front.selection, (std::vector<tavelo::ObjectId>{a, b, first_copy, objects[3].id}));
  EXPECT_EQ(app.front.key_object, first_copy);
  EXPECT_EQ(app.align_to, static_cast<std::uint8_t>(tavelo::ops::AlignTarget::Key));
  EXPECT_TRUE(app.toasts.empty());
  // The sources kept the stitches made for them; the copies' went with the move down.
  EXPECT_TRUE(objects[0].cached_blocks && objects[1].cached_blocks);
  const tavelo::geom::BBox sources = tavelo::ops::unit_bbox(app.front.design, std::vector{a, b});
  EXPECT_GT(sources.width(), 30.0);
  const tavelo::geom::BBox moved = tavelo::ops::unit_bbox(app.front.design, std::vector{first_copy});
  // The first copy is of the square at 0, so its left edge is the step itself: the sources' width
  // plus 8. The copy has no stitches any more, so its box is the bare outline, and its top edge is
  // at 0 + 9.
  EXPECT_NEAR(moved.min.x, sources.width() + 8.0, 1e-9);
  EXPECT_NEAR(moved.min.y, 9.0, 1e-9);
}

TEST_F(Staging, RolesAndGuidesFollowTheDesignsBox) {
  using state_test::square;
  // Placed off whole millimetres so that the rounding of the guides shows. For the outline alone,
  // the left edge 0.4 would round to 0 and the bottom edge 6.4 + 6 to 12.
  const tavelo::ObjectId square_id = add(square(0.4, -3.6, 10));
  snapshot_layout(app, "guides", host);
  const tavelo::geom::BBox box = tavelo::ops::unit_bbox(app.front.design, std::vector{square_id});
  ASSERT_EQ(app.front.design.guides.size(), 2u);
  EXPECT_EQ(app.front.design.guides[0], (tavelo::design::Guide{true, std::round(box.min.x)}));
  EXPECT_EQ(app.front.design.guides[1], (tavelo::design::Guide{false, std::round(box.max.y + 6.0)}));
  EXPECT_EQ(app.front.selection, std::vector{square_id});

  snapshot_layout(app, "roles", host);
  ASSERT_EQ(app.front.selection.size(), 1u);
  const auto* line = app.front.design.get(app.front.selection[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->name, "Blank's cut line");
  // Turned into an optional kind so that an object without a role fails the comparison instead of
  // being read through an empty role. The copy's role is checked the same way.
  EXPECT_EQ(line->role ? std::optional(line->role->kind) : std::nullopt, tavelo::design::RoleKind::CutLine);
  const tavelo::geom::BBox cut = tavelo::ops::unit_bbox(app.front.design, app.front.selection);
  EXPECT_NEAR(cut.min.x, box.min.x - 2.0, 1e-9);
  EXPECT_NEAR(cut.max.y, box.max.y + 2.0, 1e-9);
  // The copy one step right is a reference.
  ASSERT_EQ(app.front.design.objects.size(), 3u);
  // The copy is found by ruling out the square and the cut line, so the test doesn't depend on the
  // order in which the scene adds them.
  const auto copy_at = std::find_if(app.front.design.objects.begin(), app.front.design.objects.end(),
                                    [&](const auto& o) { return o.id != square_id && o.id != line->id; });
  ASSERT_NE(copy_at, app.front.design.objects.end());
  const auto& copy = *copy_at;
  EXPECT_EQ(copy.role ? std::optional(copy.role->kind) : std::nullopt, tavelo::design::RoleKind::Reference);
}

// ---- start-up ----

TEST(StagingStart, AStagingRunStartsCleanAndLeavesTheSessionAlone) {
  test_support::Scratch scratch;
  // Both variables must be set before the App is created, because that is when the session would
  // be restored and the start-up sheets chosen.
  test_support::ScopedEnv data{"TAVELO_DATA_DIR", (scratch / "data").string()};
  // The empty text counts as a path too.
  test_support::ScopedEnv snapshot{"TAVELO_SNAPSHOT", ""};
  std::filesystem::create_directories(scratch / "data");
  const auto rose = scratch / "rose.tavel";
  // A real, loadable design, so that the session isn't skipped merely because its file is missing.
  ASSERT_TRUE(tavelo::project::save(state_test::design_with("rose", 1), rose, "test"));
  // The path is put into the JSON as it stands, so it must hold no quote or backslash.
  const std::string session = "{\"files\": [\"" + rose.string() + "\"], \"front\": 0}";
  {
    std::ofstream out(scratch / "data" / "session.json");
    out << session;
  }
  // Declared before the App, so it is destroyed after it; the App is created with this host.
  FakeHost host;
  App app = App::create(host);
  EXPECT_EQ(app.tab_count(), 1u);
  EXPECT_FALSE(app.front.path);
  EXPECT_FALSE(app.session_restored);
  EXPECT_EQ(app.sheet, SheetKind::None);  // no Setup sheet, though setup was never done
  EXPECT_FALSE(app.updater_live);
  EXPECT_TRUE(sheet_forms(app).recovered.empty());
  EXPECT_TRUE(app.bridge);
  // Saving the session has to do nothing in a staging run. The file is compared byte for byte with
  // the text written above, so even the same content laid out differently would fail.
  write_session(app);
  std::ifstream in(scratch / "data" / "session.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), session);
}

}  // namespace
