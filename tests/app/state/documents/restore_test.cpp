// The restore sheet's rules on a fake window: the intro and card lines for one and two
// designs, the preview scale, previews made by the background job and loaded as
// "recovery-{i}" without the window waiting, a copy the cap refuses, leaving the sheet,
// and the two answers.
#include "app/state/documents/restore.hpp"
#include "app/state/documents/sheet_focus.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/state/documents/sheet_forms.hpp"
#include "app/state/state_support.hpp"
#include "app/state/documents/session_steps.hpp"

namespace {

using namespace state_test;
namespace restore = tavelo::app::restore;
using tavelo::pattern::Cmd;
using tavelo::pattern::Pattern;
using tavelo::pattern::Stitch;

RecoveredWork found(std::string name, int objects, std::optional<std::filesystem::path> source = std::nullopt) {
  RecoveredWork w;
  w.design = design_with(std::move(name), objects);
  w.age = "21 hours ago";
  w.source = std::move(source);
  return w;
}

TEST(RestoreTexts, IntroCountsAndToasts) {
  const std::vector<RecoveredWork> one = {found("Badge", 1)};
  EXPECT_EQ(restore::intro(one),
            "Tavelo closed before \u201cBadge\u201d was saved. A copy from 21 hours ago is ready.");
  const std::vector<RecoveredWork> two = {found("Badge", 1), found("Patch", 2)};
  EXPECT_EQ(restore::intro(two),
            "Tavelo closed before 2 designs were saved. A copy of each is ready, and each comes back in a tab of its "
            "own.");
  // Work from a file goes by the file's name, as its tab did, whatever the design calls itself.
  const std::vector<RecoveredWork> saved = {found("Untitled", 2, std::filesystem::path("/work/Team shirts.tavel"))};
  EXPECT_EQ(restore::intro(saved),
            "Tavelo closed before \u201cTeam shirts\u201d was saved. A copy from 21 hours ago is ready.");
  EXPECT_EQ(restore::shown_name(saved[0]), "Team shirts");
  EXPECT_EQ(restore::shown_name(one[0]), "Badge");
  EXPECT_EQ(restore::counts(1, 0), "1 object, 0 stitches");
  EXPECT_EQ(restore::counts(0, 12), "0 objects, 12 stitches");
  EXPECT_EQ(restore::counts(3, 1234567), "3 objects, 1,234,567 stitches");
  EXPECT_EQ(restore::restored_toast(1), "Restored. Save to keep it.");
  EXPECT_EQ(restore::restored_toast(3), "Restored 3 designs. Save each to keep it.");
}

TEST(RestoreScale, PixelsPerMillimetreHeldTo1Through12) {
  struct Case {
    std::int32_t side;  // 0.1 mm
    float scale;
  };
  const Case cases[] = {{50, 12.0f}, {100, 12.0f}, {250, 12.0f}, {1000, 3.0f}, {3000, 1.0f}, {6000, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    Pattern p;
    p.stitches = {{0, 0, Cmd::Stitch}, {c.side, c.side / 2, Cmd::Jump}, {99999, 99999, Cmd::Trim}, {0, 0, Cmd::End}};
    EXPECT_FLOAT_EQ(restore::scale(p), c.scale);
  }
  // Only stitches and jumps count toward the bounds; none gives the 10 mm floor.
  EXPECT_FLOAT_EQ(restore::scale(Pattern{}), 12.0f);
}

TEST(RestorePreview, EmptyCorruptAndOrdinaryDesigns) {
  // Nothing sewn: no picture, 0 stitches.
  const restore::Preview empty = restore::make_preview(tavelo::design::Design::make_default());
  EXPECT_EQ(empty.stitches, 0u);
  EXPECT_FALSE(empty.image);

  // A corrupt copy with stitches 400 km apart: a picture would show one corner at the
  // cost of the cap's 256 MB, so there is none, and nothing fails.
  Pattern corrupt;
  corrupt.stitches = {{-2'000'000'000, 0, Cmd::Stitch}, {2'000'000'000, 10, Cmd::Stitch}, {0, 0, Cmd::End}};
  EXPECT_FLOAT_EQ(restore::scale(corrupt), 1.0f);
  EXPECT_FALSE(restore::picture(corrupt, {255, 255, 255}));
  // Just inside the cap at 1 px/mm there is one.
  Pattern wide;
  wide.stitches = {{0, 0, Cmd::Stitch}, {79'000, 0, Cmd::Stitch}};
  const auto at_cap = restore::picture(wide, {255, 255, 255});
  ASSERT_TRUE(at_cap);
  EXPECT_LE(at_cap->width, 8000u);  // the engine's cap on a side

  // Ten 10 mm lines, 3 mm apart: a picture of the whole at 12 px/mm with the margins.
  const restore::Preview lines = restore::make_preview(design_with("lines", 10));
  EXPECT_GT(lines.stitches, 10u);
  ASSERT_TRUE(lines.image);
  EXPECT_GE(lines.image->width, 10u * 12u);
  EXPECT_LE(lines.image->width, 17u * 12u);
}

class RestoreSheet : public StateTest, public ::testing::Test {
 protected:
  // Polls as the sheet does each frame until the job landed; false after 20 s.
  bool poll_until_landed() {
    for (int i = 0; i < 2000; ++i) {
      restore::poll(app, host);
      const restore::Previews& p = restore::previews_of(app);
      if (!p.job && p.stitches.size() == sheet_forms(app).recovered.size()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(RestoreSheet, PreviewsComeFromTheJobAndLeavingFreesThem) {
  sheet_forms(app).recovered = {found("Badge", 2), found("Nothing", 0)};
  restore::poll(app, host);
  // The first frame starts the job and never waits for it: the job is still running, or
  // it was quick enough to land within that same poll.
  {
    const restore::Previews& first = restore::previews_of(app);
    EXPECT_TRUE(first.job || first.stitches.size() == sheet_forms(app).recovered.size());
  }
  ASSERT_TRUE(poll_until_landed());
  const restore::Previews& p = restore::previews_of(app);
  EXPECT_GT(p.stitches[0], 0u);
  EXPECT_EQ(p.stitches[1], 0u);
  ASSERT_TRUE(p.textures[0]);
  EXPECT_FALSE(p.textures[1]);  // nothing to show: the fabric square alone
  EXPECT_EQ(host.textures.at(p.textures[0]->id), "recovery-0");
  EXPECT_EQ(recover_thumbs(app), std::vector<TextureId>{p.textures[0]->id});

  // Later frames keep what was made.
  restore::poll(app, host);
  EXPECT_EQ(host.textures.size(), 1u);

  // Leaving the sheet frees the texture; opening it again makes the previews afresh.
  app.open_sheet(SheetKind::Recover);
  sheets::track_dialog_focus(app, host);
  app.close_sheet();
  sheets::track_dialog_focus(app, host);
  EXPECT_TRUE(host.textures.empty());
  ASSERT_TRUE(poll_until_landed());
  ASSERT_TRUE(restore::previews_of(app).textures[0]);
  EXPECT_EQ(host.textures.size(), 1u);
}

TEST_F(RestoreSheet, AStateClosedWhileThePreviewsAreMadeWaitsForTheirWorker) {
  // The window closes with the restore sheet open and its job most likely still busy: the
  // state's workers are joined before the previews' record goes, and the job writes only
  // into what it holds itself, so nothing is left for it to write into (the sanitizer
  // build checks it).
  App closing = App::with_library(host, {});
  sheet_forms(closing).recovered = {found("Badge", 40), found("Patch", 40), found("Label", 40)};
  restore::poll(closing, host);
  EXPECT_EQ(restore::previews_of(closing).count, 3u);
}

TEST_F(RestoreSheet, TheAnswers) {
  struct Case {
    const char* name;
    bool restore;
    bool setup_done;
    SheetKind after;
  };
  const Case cases[] = {
      {"restore", true, false, SheetKind::None},
      {"discard on a first start", false, false, SheetKind::Setup},
      {"discard once set up", false, true, SheetKind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.toasts.clear();
    app.library.setup_done = c.setup_done;
    const std::size_t tabs = app.tab_count();
    sheet_forms(app).recovered = {found("Badge", 1), found("Patch", 1)};
    app.open_sheet(SheetKind::Recover);
    if (c.restore) {
      restore::restore_all(app, host);
      EXPECT_EQ(app.tab_count(), tabs + 1);  // the untouched first tab takes the first copy
      ASSERT_EQ(toasts().size(), 1u);
      EXPECT_EQ(toasts()[0], (std::pair<std::string, bool>{"Restored 2 designs. Save each to keep it.", false}));
    } else {
      restore::discard_all(app);
      EXPECT_TRUE(toasts().empty());
    }
    EXPECT_TRUE(sheet_forms(app).recovered.empty());
    EXPECT_EQ(app.sheet, c.after);
  }
}

}  // namespace
