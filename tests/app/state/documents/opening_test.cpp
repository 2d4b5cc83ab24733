// Large design files open in a tab that shows its progress while a worker reads them and
// makes their stitches and first plan; the window's thread never does that work.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/session.hpp"
#include "app/state/documents/background.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/panels/app_bar_model.hpp"
#include "app/state/state_support.hpp"
#include "app/state/documents/files.hpp"
#include "app/state/documents/session_steps.hpp"
#include "project/project.hpp"
#include "stitch/stitch.hpp"

namespace {

using namespace state_test;
using namespace std::chrono_literals;
using tavelo::design::Design;
namespace fs = std::filesystem;

class Opening : public ::testing::Test, public StateTest {
 protected:
  Opening() { fs::create_directories(scratch / "designs"); }

  fs::path write(const std::string& file, int objects) {
    const fs::path path = scratch / "designs" / file;
    EXPECT_TRUE(tavelo::project::save(design_with(fs::path(file).stem().string(), objects), path, "test"));
    return path;
  }
  // A file past the size that opens on a worker.
  fs::path large(const std::string& file = "big.tavel") {
    const fs::path path = write(file, 400);
    EXPECT_GE(fs::file_size(path), App::background_open_bytes) << "the fixture must open on a worker";
    return path;
  }

  bool any_opening() const {
    for (std::size_t p = 0; p < app.tab_count(); ++p) {
      if (app.doc_at(p)->opening) return true;
    }
    return false;
  }
  // Frames until no tab is opening and every worker is joined; false after ten seconds.
  bool frames_until_open() {
    for (int i = 0; i < 2000; ++i) {
      app.rebuild_in_frame();
      app.job_workers.reap();
      if (!any_opening() && app.job_workers.count() == 0) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& t : app.toasts) out.push_back((t.error ? "error: " : "") + t.text);
    return out;
  }
};

// The tab is there at once under the file's name, empty, with its progress on the tab
// strip and the busy card; the design lands with its stitches and plan made, and no
// frame after plans it again.
TEST_F(Opening, ALargeFileOpensInItsTabWhileAWorkerReadsAndPlansIt) {
  const fs::path big = large();
  open_project(app, big, host);

  ASSERT_TRUE(app.front.opening) << "the file is not read on the window's thread";
  EXPECT_EQ(app.tab_count(), 1u) << "the untouched start-up tab is used";
  EXPECT_EQ(app.front.path, big);
  EXPECT_EQ(app.front.tab_name(), "big");
  EXPECT_TRUE(app.front.design.objects.empty());
  EXPECT_FALSE(host.repaints_after.empty()) << "the frame looks in again";
  const auto shown = tavelo::app::app_bar::tabs_of(app);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_TRUE(shown[0].progress);
  EXPECT_GE(*shown[0].progress, 0.0f);
  EXPECT_LE(*shown[0].progress, 1.0f);
  EXPECT_EQ(tab_with_file(app, big), std::optional<std::size_t>{0}) << "a second open finds the tab";

  // Saving now would write the empty tab over the file.
  save_project(app, false);
  EXPECT_EQ(texts().back(), "error: big.tavel is still opening: save it once it is open");
  ASSERT_TRUE(frames_until_open());
  EXPECT_EQ(tavelo::project::load(big)->design.objects.size(), 400u) << "the file is untouched";

  EXPECT_EQ(app.front.design.objects.size(), 400u);
  EXPECT_EQ(app.front.design.name, "big");
  EXPECT_FALSE(app.front.edited);
  EXPECT_FALSE(app.front.replan);
  EXPECT_TRUE(app.front.fit_view);
  EXPECT_EQ(app.front.arrivals.size(), 400u);
  EXPECT_TRUE(std::all_of(app.front.design.objects.begin(), app.front.design.objects.end(),
                          [](const tavelo::design::EmbObject& o) { return o.cached_blocks != nullptr; }));
  Design fresh = tavelo::project::load(big)->design;
  EXPECT_EQ(app.front.plan.stitches, tavelo::stitch::plan_design(fresh).stitches) << "the plan the window would make";
  EXPECT_EQ(texts().back(), "Opened big.tavel");
  EXPECT_EQ(app.library.recent, (std::vector<std::string>{big.string()}));
  EXPECT_FALSE(tavelo::app::app_bar::tabs_of(app)[0].progress);

  const std::uint64_t planned = app.front.plan_generation;
  app.rebuild_in_frame();
  EXPECT_EQ(app.front.plan_generation, planned) << "the plan it came with is current";
  EXPECT_EQ(app.front.history.undo_depth(), 0u) << "opening is no undo step";
}

// The tab's progress only ever rises while the worker reads, makes each object's
// stitches and plans, and stands at the whole once the design is in.
TEST_F(Opening, TheTabsProgressRisesToTheWhole) {
  open_project(app, large(), host);
  ASSERT_TRUE(app.front.opening);
  const std::shared_ptr<tavelo::app::OpenRun> run = app.front.opening;
  std::vector<std::uint32_t> seen;
  for (int i = 0; i < 2000 && app.front.opening; ++i) {
    seen.push_back(run->progress.load());
    app.rebuild_in_frame();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_FALSE(app.front.opening) << "opened within ten seconds";
  seen.push_back(run->progress.load());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 1000u);
  EXPECT_EQ(app.front.design.objects.size(), 400u);
}

// Cancelling from the busy card or closing the tab drops the half-opened tab, stops the
// worker, and leaves the other tabs as they were, edits and all.
TEST_F(Opening, CancellingOrClosingTheTabDropsOnlyTheHalfOpenedTab) {
  struct Case {
    const char* name;
    bool close_tab;
  };
  for (const Case c : {Case{"Cancel on the busy card", false}, Case{"the tab's close button", true}}) {
    SCOPED_TRACE(c.name);
    new_design(app, host);
    add(state_test::square(0, 0, 10));
    app.front.edited = true;
    const std::uint64_t kept = app.front.id;
    const std::size_t tabs = app.tab_count();
    open_project(app, large("big-" + std::to_string(c.close_tab) + ".tavel"), host);
    ASSERT_TRUE(app.front.opening);
    ASSERT_EQ(app.tab_count(), tabs + 1);
    const auto cancel = app.front.opening->cancel;
    app.toasts.clear();
    if (c.close_tab) {
      close_tab(app, app.front_index, host);
    } else {
      cancel_opening(app, host);
    }
    EXPECT_TRUE(cancel->load()) << "the worker is told to stop";
    EXPECT_EQ(app.tab_count(), tabs);
    EXPECT_EQ(app.front.id, kept);
    EXPECT_TRUE(app.front.edited);
    EXPECT_EQ(app.front.design.objects.size(), 1u);
    EXPECT_EQ(app.sheet, SheetKind::None) << "nothing to ask about";
    ASSERT_TRUE(frames_until_open());
    EXPECT_EQ(app.tab_count(), tabs) << "nothing lands later";
    EXPECT_EQ(app.front.id, kept);
    if (!c.close_tab) {
      EXPECT_EQ(texts(), (std::vector<std::string>{"Stopped opening big-0.tavel"}));
    }
  }
}

// A file that turns out unreadable closes its tab with the reader's reason, in the words
// of an open or of a reopen from the last session.
TEST_F(Opening, AnUnreadableLargeFileClosesItsTabAndSaysWhy) {
  const fs::path bad = scratch / "designs" / "bad.tavel";
  {
    std::ofstream out(bad, std::ios::binary);
    out << std::string(App::background_open_bytes + 10, '{');
  }
  open_project(app, bad, host);
  ASSERT_TRUE(app.front.opening);
  ASSERT_TRUE(frames_until_open());
  EXPECT_EQ(app.tab_count(), 1u);
  EXPECT_FALSE(app.front.path) << "the blank tab is back";
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(texts()[0].starts_with("error: Couldn't open the design: ")) << texts()[0];
  EXPECT_TRUE(app.library.recent.empty());

  app.toasts.clear();
  ASSERT_TRUE(open_in_background(app, bad, host, true));
  // Drawn in while it waited: the drawing keeps its tab, no longer taken for the file.
  add(state_test::square(0, 0, 10));
  app.front.edited = true;
  ASSERT_TRUE(frames_until_open());
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(texts()[0].starts_with("error: Couldn't reopen bad.tavel: ")) << texts()[0];
  EXPECT_EQ(app.front.design.objects.size(), 1u);
  EXPECT_FALSE(app.front.path);
}

// A tab that is not in front when its design comes takes it there, the front tab staying
// as it is; a tab drawn in while it waited keeps the drawing, and the design opens beside.
TEST_F(Opening, TheDesignLandsInItsOwnTabWhereverTheFrontIs) {
  const fs::path big = large();
  open_project(app, big, host);
  const std::uint64_t opening = app.front.id;
  new_design(app, host);
  const std::uint64_t front = app.front.id;
  ASSERT_TRUE(frames_until_open());
  EXPECT_EQ(app.front.id, front);
  EXPECT_TRUE(app.front.design.objects.empty());
  const Doc* landed = app.doc_at(*app.position_of(opening));
  EXPECT_EQ(landed->design.objects.size(), 400u);
  EXPECT_FALSE(landed->plan.stitches.empty());
  EXPECT_EQ(landed->path, big);

  const fs::path other = large("other.tavel");
  open_project(app, other, host);
  const std::uint64_t drawn = app.front.id;
  add(state_test::square(0, 0, 10));
  app.front.edited = true;
  ASSERT_TRUE(frames_until_open());
  const Doc* kept = app.doc_at(*app.position_of(drawn));
  EXPECT_EQ(kept->design.objects.size(), 1u) << "the drawing stays";
  EXPECT_FALSE(kept->path) << "and is no longer taken for the file";
  EXPECT_NE(app.front.id, drawn);
  EXPECT_EQ(app.front.path, other);
  EXPECT_EQ(app.front.design.objects.size(), 400u);
  EXPECT_EQ(app.tab_count(), 3u) << "the untitled tab was taken for the file, then kept its drawing";
}

// The last session's large file reopens on a worker too, in its place in the tab order
// and in front when it was; a reopen leaves the recent-files list alone.
TEST_F(Opening, TheLastSessionsLargeFileReopensOnAWorker) {
  const fs::path small = write("small.tavel", 2);
  const fs::path big = large();
  fs::create_directories(scratch / "data");
  std::ofstream(scratch / "data" / "session.json") << *tavelo::app::tabs::session_text({{small, big}, 1});
  restore_session(app, host);
  ASSERT_EQ(app.tab_count(), 2u);
  EXPECT_EQ(app.front_index, 1u);
  EXPECT_TRUE(app.front.opening);
  EXPECT_FALSE(app.doc_at(0)->opening) << "a small file is read at once";
  EXPECT_EQ(app.doc_at(0)->design.objects.size(), 2u);
  ASSERT_TRUE(frames_until_open());
  EXPECT_EQ(app.front.path, big);
  EXPECT_EQ(app.front.design.objects.size(), 400u);
  EXPECT_TRUE(app.library.recent.empty());
}

// A recovered large design is in the tab at once and its first plan is made on a worker,
// its progress on the tab; the tab has no Cancel, since closing it would lose the work.
// Restoring over a tab still opening its file keeps the restored work.
TEST_F(Opening, ARestoredLargeDesignShowsItsFirstPlanComingOnItsTab) {
  const fs::path big = large();
  open_project(app, big, host);
  ASSERT_TRUE(app.front.opening);
  RecoveredWork work;
  work.design = design_with("big", 350);
  work.source = big;
  sheet_forms(app).recovered.push_back(std::move(work));
  restore_recovered(app, host);
  EXPECT_FALSE(app.front.opening) << "the file being opened gives way to the restored work";
  app.rebuild_in_frame();
  ASSERT_TRUE(app.front.background_plan);
  const auto shown = tavelo::app::app_bar::tabs_of(app);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].progress) << "the tab says its stitches are coming";
  ASSERT_TRUE(frames_until_open());
  for (int i = 0; i < 2000 && app.front.background_plan; ++i) {
    app.rebuild_in_frame();
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(app.front.design.objects.size(), 350u) << "the restored work, not the file";
  EXPECT_TRUE(app.front.edited);
  EXPECT_FALSE(app.front.plan.stitches.empty());
  EXPECT_FALSE(tavelo::app::app_bar::tabs_of(app)[0].progress);

  // A re-plan keeps the stitches it has on show, without a ring on the tab.
  app.front.design.objects.pop_back();
  app.front.replan = true;
  app.rebuild_in_frame();
  ASSERT_TRUE(app.front.background_plan);
  EXPECT_FALSE(tavelo::app::app_bar::tabs_of(app)[0].progress);
}

}  // namespace
