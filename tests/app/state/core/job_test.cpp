#include "app/state/core/job.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "app/state/core/app.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"
#include "app/state/auto/auto_preview.hpp"
#include "app/state/auto/auto_state.hpp"
#include "app/state/documents/background.hpp"
#include "stitch/stitch.hpp"
#include "app/state/commands/frame_jobs.hpp"

namespace job_test {

using namespace state_test;
using tavelo::ObjectId;
using tavelo::Rgb;
using tavelo::ThreadIndex;
using tavelo::autodigitize::AutoOpts;
using tavelo::design::Design;
using tavelo::design::Thread;
using tavelo::image::RgbaImage;
using namespace std::chrono_literals;

// Stands in for the engine's digitizer: records what each run was given, reports
// progress until the test opens the gate or the job is cancelled, then adds one run line
// in a blue thread of its own, named after the fill angle it was given (so two jobs that
// run side by side are told apart whichever reaches it first).
struct FakeDigitizer {
  struct Seen {
    RgbaImage artwork;
    AutoOpts opts;
    std::optional<std::string> chart;
    tavelo::design::Design design;
  };

  std::mutex lock;
  std::condition_variable opened;
  bool open = false;
  int calls = 0;
  int cancelled = 0;
  std::vector<Seen> seen;
  std::optional<std::string> throws;
  std::optional<std::vector<std::string>> nothing;  // make no object, with these notes

  void release() {
    const std::lock_guard held(lock);
    open = true;
    opened.notify_all();
  }
};

Digitizer digitizer_of(std::shared_ptr<FakeDigitizer> fake) {
  return [fake](const RgbaImage& artwork, const AutoOpts& opts, const tavelo::production::Palette* chart,
                const tavelo::design::Design& design,
                tavelo::autodigitize::Progress& progress) -> std::optional<JobResult> {
    {
      const std::lock_guard held(fake->lock);
      ++fake->calls;
      fake->seen.push_back({artwork, opts, chart ? std::optional(chart->name) : std::nullopt, design});
    }
    for (;;) {
      if (!progress(0.5f)) {
        const std::lock_guard held(fake->lock);
        ++fake->cancelled;
        return std::nullopt;
      }
      std::unique_lock held(fake->lock);
      if (fake->open) break;
      fake->opened.wait_for(held, 2ms);
    }
    if (fake->throws) throw std::runtime_error(*fake->throws);
    if (fake->nothing) return JobResult{design, 0, 0, 0.0, *fake->nothing};
    tavelo::design::Design made = design;
    made.threads = {Thread::make("Fake blue", Rgb{10, 20, 200})};
    const ObjectId id = made.add(tavelo::design::Path{{tavelo::design::Node::corner({0.0, 0.0}),
                                                       tavelo::design::Node::corner({5.0, 5.0})},
                                                      false},
                                 tavelo::design::Style::Run, ThreadIndex{0});
    made.get(id)->name = "angle " + std::to_string(static_cast<int>(opts.angle_deg));
    return JobResult{std::move(made), 1, 1};
  };
}

RgbaImage small_art() { return RgbaImage{4, 2, std::vector<std::uint8_t>(32, 128)}; }

tavelo::design::Backdrop placed_backdrop() { return {"art.png", {5.0, -3.0}, 60.0, 0.55f, true}; }

bool has_job(const App& app) {
  if (app.front.job) return true;
  for (const Doc& d : app.others) {
    if (d.job) return true;
  }
  return false;
}

std::vector<std::string> names_of(const tavelo::design::Design& design) {
  std::vector<std::string> out;
  for (const auto& o : design.objects) out.push_back(o.name);
  return out;
}

class Jobs : public StateTest, public ::testing::Test {
 protected:
  Jobs() {
    app.digitizer = digitizer_of(fake);
    app.front.design = design_with("rose", 2);
    app.front.design.backdrop = placed_backdrop();
    app.front.artwork = small_art();
    app.front.history = tavelo::history::History(app.front.design);
  }

  // Polls as the frames would until no document has a job; false after 20 s.
  bool settle() {
    for (int i = 0; i < 20'000; ++i) {
      poll_jobs(app, host);
      // A worker hands over its result a moment before it marks itself finished, so
      // the reap can come early: keep polling until the thread is joined too.
      if (!has_job(app)) {
        app.job_workers.reap();
        if (app.job_workers.count() == 0) return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }


  std::shared_ptr<FakeDigitizer> fake = std::make_shared<FakeDigitizer>();
};

TEST_F(Jobs, WithoutArtworkOrBackdropNothingStarts) {
  struct Case {
    const char* name;
    bool artwork;
    bool backdrop;
  };
  for (const Case c : {Case{"no artwork", false, true}, Case{"no backdrop", true, false}, Case{"neither", false, false}}) {
    SCOPED_TRACE(c.name);
    app.toasts.clear();
    app.front.artwork = c.artwork ? std::optional(small_art()) : std::nullopt;
    app.front.design.backdrop = c.backdrop ? std::optional(placed_backdrop()) : std::nullopt;
    app.sheet = SheetKind::AutoDigitize;
    EXPECT_EQ(auto_opts(app), std::nullopt);
    start_auto_digitize(app);
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Load artwork first", true}}));
    EXPECT_FALSE(app.front.job);
    EXPECT_EQ(app.job_workers.count(), 0u);
    EXPECT_EQ(app.sheet, SheetKind::AutoDigitize);
  }
}

TEST_F(Jobs, OptionsThatWouldRunForHoursAreRefusedBeforeAThreadStarts) {
  app.auto_settings.max_px_per_mm = -1.0;
  app.sheet = SheetKind::AutoDigitize;
  start_auto_digitize(app);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't digitize the artwork: ")) << app.toasts[0].text;
  EXPECT_FALSE(app.front.job);
  EXPECT_EQ(app.sheet, SheetKind::AutoDigitize);
}

TEST_F(Jobs, TheWorkerRunsOnCopiesAndTheResultIsOneUndoStep) {
  app.auto_settings.spacing_mm = 0.55;
  app.replace_design = false;
  app.sheet = SheetKind::AutoDigitize;
  const auto before = app.front.design;
  start_auto_digitize(app);

  EXPECT_EQ(app.sheet, SheetKind::None);
  ASSERT_TRUE(app.front.job);
  EXPECT_EQ(app.front.job->label, "Digitizing artwork");
  EXPECT_FALSE(app.front.job->replace);

  // While it runs the poll takes nothing and asks for frames so the overlay moves.
  poll_jobs(app, host);
  EXPECT_TRUE(app.front.job);
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_EQ(host.repaints_after, std::vector<double>{tavelo::app::job_repaint_seconds});

  // The window goes on editing: the worker's copy does not see it.
  app.front.design.add(tavelo::design::Path{{tavelo::design::Node::corner({1.0, 1.0}),
                                             tavelo::design::Node::corner({2.0, 2.0})},
                                            false},
                       tavelo::design::Style::Run, ThreadIndex{0});
  app.mark_changed();
  const auto edited = app.front.design;

  fake->release();
  ASSERT_TRUE(settle());
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Digitized 1 object in 1 colour", false}}));

  ASSERT_EQ(fake->seen.size(), 1u);
  const FakeDigitizer::Seen& seen = fake->seen[0];
  EXPECT_EQ(seen.artwork, small_art());
  EXPECT_TRUE(seen.design.objects.empty());
  EXPECT_TRUE(seen.design.threads.empty());
  EXPECT_EQ(seen.design.hoop, before.hoop);
  EXPECT_EQ(seen.design.backdrop, before.backdrop);
  EXPECT_EQ(seen.design.next_id, before.next_id);
  EXPECT_EQ(seen.opts.width_mm, 60.0);
  EXPECT_EQ(seen.opts.centre, (tavelo::geom::Pt{5.0, -3.0}));
  EXPECT_EQ(seen.opts.spacing_mm, 0.55);
  ASSERT_TRUE(app.library.preferred_chart());
  EXPECT_EQ(seen.chart, app.library.preferred_chart()->name);

  // Added after the edit. The worker numbered its object from the counter as it was at
  // the start, which the edit has used since: it takes the next free id instead.
  const auto names = names_of(app.front.design);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names.back(), "angle 45");
  EXPECT_EQ(app.front.design.objects[2].id, before.next_id);
  EXPECT_EQ(app.front.design.objects[3].id, ObjectId{before.next_id.value + 1});
  EXPECT_EQ(app.front.design.next_id, ObjectId{before.next_id.value + 2});
  EXPECT_EQ(app.front.design.backdrop->opacity, 0.3f);
  EXPECT_TRUE(app.front.edited);

  app.undo();
  EXPECT_EQ(app.front.design.objects.size(), edited.objects.size());
  EXPECT_EQ(names_of(app.front.design), names_of(edited));
  EXPECT_EQ(app.job_workers.count(), 0u);
}

// A run that made nothing says why in the digitizer's words and leaves the design as it
// was, even where it would have replaced the design: no objects lost, no undo step.
TEST_F(Jobs, ARunThatMakesNothingSaysWhyAndChangesNothing) {
  const std::string why =
      "Nothing was digitized, so nothing changed: The White round the artwork is taken as the "
      "fabric, so it isn't sewn. Nothing to sew: every colour is dropped or too small.";
  struct Case {
    std::vector<std::string> notes;
    bool replace;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{"The White round the artwork is taken as the fabric, so it isn't sewn.",
        "Nothing to sew: every colour is dropped or too small."},
       true,
       why},
      {{}, false, "Nothing was digitized, so nothing changed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app.toasts.clear();
    fake->nothing = c.notes;
    app.replace_design = c.replace;
    app.front.edited = false;
    const auto before = app.front.design;
    const std::size_t depth = app.front.history.undo_depth();
    start_auto_digitize(app);
    fake->release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{c.text, true}}));
    EXPECT_EQ(app.front.design, before);
    EXPECT_EQ(app.front.history.undo_depth(), depth);
    EXPECT_FALSE(app.front.edited);
  }
}

// The sheet shows a preview made from the options in force: its design, made from the
// document's design as it was when the run started, two objects in a thread the document
// has and one it lacks.
struct ShownPreview {
  Design made;
  std::uint64_t before_next = 0;
};

ShownPreview show_current_preview(App& app) {
  ShownPreview out;
  auto_::AutoState& st = app.front.auto_state();
  Design made = app.front.design.clone();
  made.objects.clear();
  made.threads = {app.front.design.threads[1], Thread{"Odd green", Rgb{1, 200, 3}, "C9", "Brand", 0}};
  made.threads[0].code = "K1";
  made.hoop.name = "as the run started";
  made.hoop.width += 40.0;
  made.sewing.trim_len += 1.0;
  made.add(tavelo::design::Path{{tavelo::design::Node::corner({0.0, 0.0}), tavelo::design::Node::corner({5.0, 0.0})},
                                false},
           tavelo::design::Style::Run, ThreadIndex{0});
  made.add(tavelo::design::Path{{tavelo::design::Node::corner({0.0, 1.0}), tavelo::design::Node::corner({5.0, 1.0})},
                                false},
           tavelo::design::Style::Run, ThreadIndex{1});
  made.objects[0].name = "made 0";
  made.objects[1].name = "made 1";
  out.made = made;
  out.before_next = made.objects[0].id.value;
  auto_::Preview preview;
  preview.design = std::move(made);
  preview.result.objects = 2;
  preview.result.threads = 2;
  st.last = std::pair{*auto_opts(app), false};
  st.generation = 4;
  preview.generation = 4;
  st.preview = std::move(preview);
  return out;
}

TEST_F(Jobs, DigitizingWithACurrentPreviewTakesItsDesign) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "add");
    app.front.design = design_with("rose", 2);
    app.front.design.backdrop = placed_backdrop();
    app.front.history = tavelo::history::History(app.front.design);
    app.toasts.clear();
    app.replace_design = replace;
    app.sheet = SheetKind::AutoDigitize;
    const ShownPreview shown = show_current_preview(app);
    // The document moves on after the run started: an object takes the id the run's
    // first object was given, and the hoop changes.
    add(square(0, 0, 5));
    app.front.design.hoop.name = "chosen since";
    const Design before = app.front.design;

    start_auto_digitize(app);
    EXPECT_EQ(app.sheet, SheetKind::None);
    EXPECT_FALSE(app.front.auto_state().preview);
    ASSERT_TRUE(app.front.job);
    EXPECT_EQ(app.front.job->label, "Digitizing artwork");
    EXPECT_EQ(app.front.job->replace, replace);
    ASSERT_TRUE(settle());
    EXPECT_EQ(fake->calls, 0);
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Digitized 2 objects in 2 colours", false}}));

    const Design& now = app.front.design;
    const std::size_t kept = replace ? 0 : before.objects.size();
    ASSERT_EQ(now.objects.size(), kept + 2);
    EXPECT_EQ(now.objects[kept].name, "made 0");
    EXPECT_EQ(now.objects[kept + 1].name, "made 1");
    // Numbered on from the document's counter, past the object added meanwhile.
    EXPECT_EQ(now.objects[kept].id, before.next_id);
    EXPECT_EQ(now.objects[kept + 1].id, ObjectId{before.next_id.value + 1});
    EXPECT_EQ(now.next_id, ObjectId{before.next_id.value + 2});
    EXPECT_LT(shown.before_next, before.next_id.value);
    // Only objects and threads come from the preview: hoop, sewing settings and
    // placement are the document's.
    EXPECT_EQ(now.hoop, before.hoop);
    EXPECT_EQ(now.sewing, before.sewing);
    EXPECT_EQ(now.backdrop->center, before.backdrop->center);
    if (replace) {
      EXPECT_EQ(now.threads, shown.made.threads);
      EXPECT_EQ(now.objects[0].color, ThreadIndex{0});
      EXPECT_EQ(now.objects[1].color, ThreadIndex{1});
    } else {
      // The thread the document has is reused; the one it lacks is added after its own.
      EXPECT_EQ(now.threads.size(), before.threads.size() + 1);
      EXPECT_EQ(now.objects[kept].color, ThreadIndex{1});
      EXPECT_EQ(now.objects[kept + 1].color, ThreadIndex{before.threads.size()});
    }
  }
}

TEST_F(Jobs, AStalePreviewIsDigitizedAfresh) {
  show_current_preview(app);
  app.front.auto_state().generation += 1;  // a setting changed since the run
  start_auto_digitize(app);
  EXPECT_TRUE(app.front.auto_state().preview);
  fake->release();
  ASSERT_TRUE(settle());
  EXPECT_EQ(fake->calls, 1);
  EXPECT_EQ(names_of(app.front.design), std::vector<std::string>{"angle 45"});
}

TEST_F(Jobs, ACancelledJobChangesNothing) {
  app.front.selection = {app.front.design.objects[0].id};
  const auto before = app.front.design;
  const std::size_t depth = app.front.history.undo_depth();
  start_auto_digitize(app);
  ASSERT_TRUE(app.front.job);
  app.front.job->cancel->store(true);  // the overlay's Cancel
  ASSERT_TRUE(settle());
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Auto-digitize cancelled; nothing changed", false}}));
  EXPECT_EQ(app.front.design, before);
  EXPECT_EQ(app.front.history.undo_depth(), depth);
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{before.objects[0].id});
  EXPECT_EQ(fake->cancelled, 1);
}

TEST_F(Jobs, AWorkerThatThrowsIsReportedInsteadOfRunningForEver) {
  fake->throws = "the fill trials ran out of room";
  fake->release();
  const auto before = app.front.design;
  start_auto_digitize(app);
  ASSERT_TRUE(settle());
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"Couldn't digitize the artwork: the fill trials ran out of room", true}}));
  EXPECT_EQ(app.front.design, before);
  EXPECT_FALSE(app.front.edited);
}

TEST_F(Jobs, AJobInABackgroundTabLandsThereAndSaysWhere) {
  app.front.path = scratch / "rose.tavel";
  const std::uint64_t rose = app.front.id;
  start_auto_digitize(app);
  new_design(app, host);
  app.front.design = design_with("tulip", 1);
  const auto tulip = app.front.design;

  fake->release();
  ASSERT_TRUE(settle());
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Digitized 1 object in 1 colour in rose", false}}));
  EXPECT_EQ(app.front.design, tulip);
  ASSERT_EQ(app.others.size(), 1u);
  EXPECT_EQ(app.others[0].id, rose);
  EXPECT_EQ(names_of(app.others[0].design), std::vector<std::string>{"angle 45"});  // replaced
  EXPECT_TRUE(app.others[0].edited);
}

TEST_F(Jobs, AFinishedJobInEveryTabIsTakenFrontFirst) {
  fake->release();
  app.front.path = scratch / "rose.tavel";
  start_auto_digitize(app);
  ASSERT_TRUE(settle());
  app.toasts.clear();

  // Two finished jobs: the one in front, then the other tab's, in one poll.
  start_auto_digitize(app);
  new_design(app, host);
  app.front.design.backdrop = placed_backdrop();
  app.front.artwork = small_art();
  start_auto_digitize(app);
  // Wait until both workers have stored their outcome, without taking it.
  for (int i = 0; i < 20'000 && app.job_workers.count() > 0; ++i) {
    app.job_workers.reap();
    std::this_thread::sleep_for(1ms);
  }
  poll_jobs(app, host);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Digitized 1 object in 1 colour", false},
                                                                 {"Digitized 1 object in 1 colour in rose", false}}));
  EXPECT_FALSE(has_job(app));
}

TEST_F(Jobs, ASecondStartCancelsTheFirstAndOnlyItsResultLands) {
  app.auto_settings.angle_deg = 10.0;
  start_auto_digitize(app);
  ASSERT_TRUE(app.front.job);
  const auto first_cancel = app.front.job->cancel;
  app.auto_settings.angle_deg = 20.0;
  start_auto_digitize(app);
  EXPECT_TRUE(first_cancel->load());
  EXPECT_FALSE(app.front.job->cancel->load());
  EXPECT_EQ(app.job_workers.count(), 2u);

  fake->release();
  ASSERT_TRUE(settle());
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Digitized 1 object in 1 colour", false}}));
  EXPECT_EQ(names_of(app.front.design), std::vector<std::string>{"angle 20"});
  // The first worker stops at its next report and is joined by a later poll.
  for (int i = 0; i < 20'000 && app.job_workers.count() > 0; ++i) {
    poll_jobs(app, host);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(app.job_workers.count(), 0u);
  EXPECT_EQ(fake->calls, 2);
}

TEST_F(Jobs, ClosingTheTabCancelsTheJobAndStoppingJoinsEveryWorker) {
  start_auto_digitize(app);
  new_design(app, host);
  app.front.design.backdrop = placed_backdrop();
  app.front.artwork = small_art();
  start_auto_digitize(app);
  const auto closed = app.others[0].job->cancel;
  app.remove_tab(0, host);
  EXPECT_TRUE(closed->load());

  // The gate never opens: only cancelling ends the workers, and stopping waits for both.
  app.stop_jobs();
  EXPECT_EQ(app.job_workers.count(), 0u);
  EXPECT_EQ(fake->cancelled, 2);
}

TEST_F(Jobs, AStateThatGoesWaitsForItsWorkers) {
  auto other = std::make_shared<FakeDigitizer>();
  {
    FakeHost window;
    App gone = App::with_library(window, tavelo::production::Library{});
    gone.digitizer = digitizer_of(other);
    gone.front.design.backdrop = placed_backdrop();
    gone.front.artwork = small_art();
    start_auto_digitize(gone);
    // A state moved over a running one must not lose its workers either.
    App moved = std::move(gone);
    EXPECT_EQ(moved.job_workers.count(), 1u);
  }
  const std::lock_guard held(other->lock);
  EXPECT_EQ(other->calls, 1);
  EXPECT_EQ(other->cancelled, 1);
}

TEST_F(Jobs, ThePollNeverWaitsForAWorkerHoldingTheSlot) {
  fake->release();
  start_auto_digitize(app);
  const auto slot = app.front.job->slot;
  for (int i = 0; i < 20'000 && app.job_workers.count() > 0; ++i) {
    app.job_workers.reap();
    std::this_thread::sleep_for(1ms);
  }

  // Another thread holds the lock, as a worker storing its result would.
  std::mutex gate;
  std::condition_variable turn;
  bool holding = false;
  bool done = false;
  std::thread holder([&] {
    const std::lock_guard held(slot->lock);
    std::unique_lock g(gate);
    holding = true;
    turn.notify_all();
    turn.wait(g, [&] { return done; });
  });
  {
    std::unique_lock g(gate);
    turn.wait(g, [&] { return holding; });
  }
  poll_jobs(app, host);
  EXPECT_TRUE(app.front.job);
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_EQ(host.repaints_after, std::vector<double>{tavelo::app::job_repaint_seconds});
  {
    const std::lock_guard g(gate);
    done = true;
    turn.notify_all();
  }
  holder.join();
  poll_jobs(app, host);
  EXPECT_FALSE(app.front.job);
  EXPECT_EQ(app.toasts.size(), 1u);
}

TEST_F(Jobs, SlowJobsNapAfterEachRisingReport) {
  {
    test_support::ScopedEnv slow{"TAVELO_SLOW_JOBS", ""};
    EXPECT_EQ(slow_jobs_delay(), std::chrono::milliseconds{400});
    fake->release();
    const auto start = std::chrono::steady_clock::now();
    start_auto_digitize(app);
    ASSERT_TRUE(settle());
    // The fake reports once before it finishes: that first report naps.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
  }
  EXPECT_EQ(slow_jobs_delay(), std::nullopt);
}

TEST_F(Jobs, TheEngineDigitizesADrawnSquareIntoTheDocument) {
  app.digitizer = engine_digitize;
  // A dark square on white, 120 pixels laid 30 mm wide.
  RgbaImage art{120, 120, std::vector<std::uint8_t>(120 * 120 * 4, 255)};
  for (std::size_t y = 30; y < 90; ++y) {
    for (std::size_t x = 30; x < 90; ++x) {
      std::uint8_t* px = &art.rgba[(y * 120 + x) * 4];
      px[0] = 30;
      px[1] = 40;
      px[2] = 160;
    }
  }
  app.front.artwork = art;
  app.front.design.backdrop->width_mm = 30.0;
  start_auto_digitize(app);
  ASSERT_TRUE(settle());
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].text.starts_with("Digitized ")) << app.toasts[0].text;
  EXPECT_FALSE(app.toasts[0].error);
  ASSERT_FALSE(app.front.design.objects.empty());
  std::vector<ObjectId> ids;
  for (const auto& o : app.front.design.objects) {
    ids.push_back(o.id);
    EXPECT_LT(o.color.value, app.front.design.threads.size()) << o.name;
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_GT(app.front.design.next_id, ids.back());
}

// ---- the artwork under the stitches ----

// A dark subject on white paper: the box [x0, x1) x [y0, y1) of a w x h picture, filled,
// or as a frame `frame` pixels wide.
struct PaperArt {
  const char* name;
  std::uint32_t w, h;
  std::uint32_t x0, y0, x1, y1;
  std::uint32_t frame = 0;
};

RgbaImage paper_with(const PaperArt& a) {
  RgbaImage out{a.w, a.h, std::vector<std::uint8_t>(std::size_t{a.w} * a.h * 4, 255)};
  for (std::uint32_t y = a.y0; y < a.y1; ++y) {
    for (std::uint32_t x = a.x0; x < a.x1; ++x) {
      const bool inside = a.frame > 0 && x >= a.x0 + a.frame && x + a.frame < a.x1 && y >= a.y0 + a.frame &&
                          y + a.frame < a.y1;
      if (inside) continue;
      std::uint8_t* px = &out.rgba[(std::size_t{y} * a.w + x) * 4];
      px[0] = 25;
      px[1] = 30;
      px[2] = 120;
    }
  }
  return out;
}

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The box of every needle point the design's objects sew.
Box stitched_box(Design design) {
  tavelo::lettering::FontCache fonts;
  tavelo::stitch::ensure_cache(design, fonts);
  tavelo::geom::BBox box;
  for (const auto& o : design.objects) {
    if (!o.cached_blocks) continue;
    for (const auto& b : *o.cached_blocks)
      for (const tavelo::geom::Pt& p : b.points) box.include(p);
  }
  return {box.min.x, box.min.y, box.max.x, box.max.y};
}

// Where the subject's pixels lie on the fabric with the backdrop as the canvas draws it:
// the whole picture `width_mm` wide about its centre, its height following.
Box subject_on_fabric(const PaperArt& a, const tavelo::design::Backdrop& b) {
  const double s = b.width_mm / a.w;
  const auto at = [&](std::uint32_t px, std::uint32_t across, double centre) {
    return centre + (static_cast<double>(px) - static_cast<double>(across) / 2.0) * s;
  };
  return {at(a.x0, a.w, b.center.x), at(a.y0, a.h, b.center.y), at(a.x1, a.w, b.center.x), at(a.y1, a.h, b.center.y)};
}

void expect_near(const Box& got, const Box& want, double within, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(got.x0, want.x0, within);
  EXPECT_NEAR(got.y0, want.y0, within);
  EXPECT_NEAR(got.x1, want.x1, within);
  EXPECT_NEAR(got.y1, want.y1, within);
}

const PaperArt papers[] = {
    {"centred, wide margins all round", 480, 320, 160, 100, 320, 220},
    {"margin on the right alone", 400, 240, 4, 4, 200, 236},
    {"off centre, up and to the right", 480, 480, 300, 40, 440, 180},
    {"tall", 240, 560, 60, 120, 180, 460},
    {"wide", 640, 200, 80, 40, 560, 160},
    {"a frame, centred", 480, 360, 120, 80, 360, 280, 12},
};

// Paper round the subject is not sewn, so the digitizer lays the whole picture wider
// than the finished width; the backdrop must lie where it laid it, its subject on the
// stitches, and a second run at the same finished width must sew the same.
TEST_F(Jobs, AfterDigitizingTheArtworksSubjectLiesOnItsStitches) {
  app.digitizer = engine_digitize;
  constexpr double finished = 40.0;
  // Pull compensation and a working pixel or two: far below what paper round the
  // subject would move it by.
  constexpr double near = 0.5;
  for (const PaperArt& paper : papers) {
    SCOPED_TRACE(paper.name);
    app.front.artwork = paper_with(paper);
    app.front.design = design_with("art", 0);
    app.front.design.backdrop = tavelo::design::Backdrop{"art.png", {5.0, -3.0}, finished, 0.55f, true};
    app.front.history = tavelo::history::History(app.front.design);
    const tavelo::design::Backdrop asked = *app.front.design.backdrop;
    app.toasts.clear();

    start_auto_digitize(app);
    ASSERT_TRUE(settle());
    ASSERT_FALSE(app.front.design.objects.empty()) << (app.toasts.empty() ? std::string() : app.toasts.front().text);
    const tavelo::design::Backdrop first = *app.front.design.backdrop;
    const Box sewn = stitched_box(app.front.design);
    EXPECT_NEAR(sewn.x1 - sewn.x0, finished, near) << "the finished width is the width sewn";
    expect_near(subject_on_fabric(paper, first), sewn, near, "the subject on the stitches");
    EXPECT_EQ(first.center, asked.center);
    EXPECT_GT(first.width_mm, finished * paper.w / (paper.x1 - paper.x0) - 1.0);
    EXPECT_NEAR(tavelo::design::finished_width(first), finished, 1e-9) << "the sheet's width stays as asked";
    EXPECT_EQ(app.front.design.backdrop->opacity, 0.3f);

    // Again at the same width: the same size, and the artwork does not move.
    start_auto_digitize(app);
    ASSERT_TRUE(settle());
    expect_near(stitched_box(app.front.design), sewn, 1e-6, "the second run");
    EXPECT_NEAR(app.front.design.backdrop->width_mm, first.width_mm, 1e-9);
    EXPECT_NEAR(tavelo::design::finished_width(*app.front.design.backdrop), finished, 1e-9);

    // Each run is one undo step, the artwork's placement with it.
    app.undo();
    EXPECT_EQ(app.front.design.backdrop->width_mm, first.width_mm);
    EXPECT_EQ(app.front.design.backdrop->sewn_share, first.sewn_share);
    app.undo();
    EXPECT_EQ(app.front.design.backdrop->width_mm, asked.width_mm);
    EXPECT_EQ(app.front.design.backdrop->sewn_share, 1.0);
    EXPECT_TRUE(app.front.design.objects.empty());
  }
}

// The sheet's preview, once taken, lays the artwork where the preview's own run laid it.
TEST_F(Jobs, ATakenPreviewLaysTheArtworkUnderItsStitches) {
  const PaperArt& paper = papers[2];
  app.front.artwork = paper_with(paper);
  app.front.design = design_with("art", 0);
  app.front.design.backdrop = tavelo::design::Backdrop{"art.png", {-8.0, 6.0}, 30.0, 0.55f, true};
  app.front.history = tavelo::history::History(app.front.design);
  auto_::AutoState& st = app.front.auto_state();
  const AutoOpts opts = *auto_opts(app);
  const std::atomic<bool> cancel{false};
  std::optional<auto_::Preview> made = auto_::make_preview(app.front.artwork->pixels(), opts, nullptr,
                                                           auto_::blank_design(app.front.design), 7, cancel, std::nullopt);
  ASSERT_TRUE(made);
  st.last = std::pair{opts, false};
  st.generation = 7;
  st.preview = std::move(*made);
  ASSERT_TRUE(st.current());

  start_auto_digitize(app);
  ASSERT_TRUE(settle());
  EXPECT_EQ(fake->calls, 0);
  const tavelo::design::Backdrop& laid = *app.front.design.backdrop;
  expect_near(subject_on_fabric(paper, laid), stitched_box(app.front.design), 0.6, "the subject on the stitches");
  EXPECT_NEAR(tavelo::design::finished_width(laid), 30.0, 1e-9);
  EXPECT_EQ(laid.center, (tavelo::geom::Pt{-8.0, 6.0}));
}

TEST(JobProgress, StoresThousandthsNapsOnRisesAndStopsOnCancel) {
  struct Case {
    const char* name;
    bool slow;
    std::vector<float> reports;
    std::vector<std::uint32_t> stored;
    std::size_t naps;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {"the first report naps too", true, {0.0f}, {0}, 1},
      {"equal and falling reports do not nap", true, {0.25f, 0.25f, 0.1f, 0.5f}, {250, 250, 100, 500}, 2},
      {"clamped, cut toward zero", true, {-0.5f, 0.9999f, 1.5f, 2.0f}, {0, 999, 1000, 1000}, 3},
      {"not a number counts as nothing", true, {nan, 0.5f}, {0, 500}, 2},
      {"no delay, no naps", false, {0.1f, 0.2f, 0.3f}, {100, 200, 300}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto progress = std::make_shared<std::atomic<std::uint32_t>>(7);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::chrono::milliseconds> naps;
    auto report = job_progress(progress, cancel, c.slow ? std::optional(400ms) : std::nullopt,
                               [&](std::chrono::milliseconds d) { naps.push_back(d); });
    std::vector<std::uint32_t> stored;
    for (float f : c.reports) {
      EXPECT_TRUE(report(f));
      stored.push_back(progress->load());
    }
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(naps, std::vector<std::chrono::milliseconds>(c.naps, 400ms));
    cancel->store(true);
    EXPECT_FALSE(report(0.75f));
    EXPECT_EQ(progress->load(), 750u);
  }
}

// ---- the merge of a finished result ----

JobResult result_with(std::vector<Thread> threads, std::vector<std::pair<std::size_t, std::optional<std::size_t>>> colours,
                      ObjectId next_id) {
  JobResult r;
  r.design = tavelo::design::Design::make_default();
  r.design.objects.clear();
  r.design.threads = std::move(threads);
  r.design.next_id = next_id;
  for (const auto& [colour, blend] : colours) {
    const ObjectId id = r.design.add(tavelo::design::Path{{tavelo::design::Node::corner({0.0, 0.0}),
                                                           tavelo::design::Node::corner({1.0, 0.0})},
                                                          false},
                                     tavelo::design::Style::Run, ThreadIndex{colour});
    if (blend) r.design.get(id)->params.blend = ThreadIndex{*blend};
  }
  r.objects = colours.size();
  r.colours = r.design.threads.size();
  return r;
}

Doc doc_with(std::vector<Thread> threads, std::size_t objects) {
  tavelo::design::Design d = design_with("doc", static_cast<int>(objects));
  d.threads = std::move(threads);
  d.backdrop = placed_backdrop();
  Doc doc = Doc::blank(std::move(d), 1);
  doc.selection = {ObjectId{1}};
  doc.new_color = ThreadIndex{2};
  return doc;
}

std::vector<std::pair<std::size_t, std::optional<std::size_t>>> colours_of(const tavelo::design::Design& d) {
  std::vector<std::pair<std::size_t, std::optional<std::size_t>>> out;
  for (const auto& o : d.objects) {
    out.emplace_back(o.color.value, o.params.blend ? std::optional(o.params.blend->value) : std::nullopt);
  }
  return out;
}

TEST(JobMerge, ThreadsAreReplacedOrMappedAndEveryColourFollows) {
  const Thread red = Thread::make("Red", Rgb{200, 0, 0});
  const Thread near_red = Thread::make("Near red", Rgb{201, 0, 0});
  const Thread blue = Thread::make("Blue", Rgb{0, 0, 200});
  const Thread black = Thread{"Black", Rgb{20, 20, 20}, {}, {}, 0};
  struct Case {
    const char* name;
    bool replace;
    std::vector<Thread> doc_threads;
    std::vector<Thread> made_threads;
    std::vector<std::pair<std::size_t, std::optional<std::size_t>>> made_colours;
    std::vector<Thread> threads;
    std::vector<std::pair<std::size_t, std::optional<std::size_t>>> colours;  // after the doc's own two
  };
  const std::vector<Case> cases = {
      {"replace takes the result's threads", true, {red}, {blue, near_red}, {{1, 0}}, {blue, near_red}, {{1, 0}}},
      {"replace with no threads leaves Black alone", true, {red, blue}, {}, {{0, {}}}, {black}, {{0, {}}}},
      {"add reuses a thread under distance 2 and appends the rest",
       false,
       {red},
       {blue, near_red},
       {{1, 0}, {0, {}}},
       {red, blue},
       {{0, {}}, {0, {}}, {0, 1}, {1, {}}}},
      {"add maps an index past the result's threads to 0", false, {red}, {blue}, {{4, 3}}, {red, blue},
       {{0, {}}, {0, {}}, {0, 0}}},
      {"add into a design without threads", false, {}, {}, {{0, {}}}, {black}, {{0, {}}, {0, {}}, {0, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc doc = doc_with(c.doc_threads, 2);
    if (!c.replace) {
      for (auto& o : doc.design.objects) o.color = ThreadIndex{0};
    }
    const std::uint64_t next = doc.design.next_id.value;
    const std::string said = doc.take_job_result(result_with(c.made_threads, c.made_colours, ObjectId{50}),
                                                 c.replace, nullptr);
    const auto counted = [](std::size_t n, const char* one, const char* many) {
      return std::to_string(n) + (n == 1 ? one : many);
    };
    EXPECT_EQ(said, "Digitized " + counted(c.made_colours.size(), " object", " objects") + " in " +
                        counted(c.made_threads.size(), " colour", " colours"));
    EXPECT_EQ(doc.design.threads, c.threads);
    auto colours = colours_of(doc.design);
    EXPECT_EQ(colours, c.colours);
    // The made objects are numbered on from the document's counter, in their order.
    EXPECT_EQ(doc.design.next_id, ObjectId{next + c.made_colours.size()});
    const std::size_t made_from = doc.design.objects.size() - c.made_colours.size();
    for (std::size_t i = 0; i < c.made_colours.size(); ++i) {
      EXPECT_EQ(doc.design.objects[made_from + i].id, ObjectId{next + i});
    }
    EXPECT_TRUE(doc.selection.empty());
    EXPECT_EQ(doc.new_color, ThreadIndex{0});
    EXPECT_TRUE(doc.edited);
    EXPECT_TRUE(doc.replan);
  }
}

TEST(JobMerge, IdsOpacityChartAndUndo) {
  const Thread red = Thread::make("Red", Rgb{200, 0, 0});
  Doc doc = doc_with({red}, 2);
  doc.design.next_id = ObjectId{90};
  doc.design.backdrop->opacity = 0.2f;
  doc.history = tavelo::history::History(doc.design);
  const auto before = doc.design;
  const auto chart = tavelo::production::Library{}.preferred_chart();
  ASSERT_TRUE(chart);
  (void)doc.take_job_result(result_with({red}, {{0, {}}}, ObjectId{40}), true, &*chart);
  // Its own counter is ahead of the result's: the made object takes a fresh id from it.
  ASSERT_EQ(doc.design.objects.size(), 1u);
  EXPECT_EQ(doc.design.objects[0].id, ObjectId{90});
  EXPECT_EQ(doc.design.next_id, ObjectId{91});
  EXPECT_EQ(doc.design.backdrop->opacity, 0.2f);
  // Matched to the chart: the thread takes the chart's name and code.
  tavelo::design::Design matched;
  matched.threads = {red};
  tavelo::production::match_threads(matched, *chart);
  EXPECT_EQ(doc.design.threads, matched.threads);
  EXPECT_FALSE(doc.design.threads[0].code.empty());
  // One step back is the design as it was.
  EXPECT_FALSE(doc.history.changed);
  ASSERT_TRUE(doc.history.undo(doc.design));
  EXPECT_EQ(doc.design, before);
}

// The run's design still holds the backdrop it was asked with; the document's may have
// moved since. The artwork goes where the run laid it, with the share of its width the
// run sewed, or stays put when the run cannot say where that was.
TEST(JobMerge, TheArtworkIsLaidWhereTheRunLaidItInTheSameUndoStep) {
  using tavelo::design::Backdrop;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Backdrop moved{"art.png", {7.0, 1.0}, 64.0, 0.55f, true};
  struct Case {
    const char* name;
    std::optional<Backdrop> asked;
    double laid;
    Backdrop want;
  };
  const Case cases[] = {
      {"paper round the subject", Backdrop{"art.png", {5.0, -3.0}, 60.0, 0.55f, true}, 150.0,
       Backdrop{"art.png", {5.0, -3.0}, 150.0, 0.55f, true, 0.4}},
      {"a share measured before", Backdrop{"art.png", {5.0, -3.0}, 100.0, 0.55f, true, 0.6}, 120.0,
       Backdrop{"art.png", {5.0, -3.0}, 120.0, 0.55f, true, 0.5}},
      {"sewn edge to edge", Backdrop{"art.png", {5.0, -3.0}, 60.0, 0.55f, true}, 60.0 + 1e-12,
       Backdrop{"art.png", {5.0, -3.0}, 60.0, 0.55f, true}},
      // The paper round it is sewn this time: the share goes back to the whole width.
      {"edge to edge after a share", Backdrop{"art.png", {5.0, -3.0}, 100.0, 0.55f, true, 0.6}, 60.0 - 1e-12,
       Backdrop{"art.png", {5.0, -3.0}, 60.0, 0.55f, true}},
      {"not told", Backdrop{"art.png", {5.0, -3.0}, 60.0, 0.55f, true}, 0.0, moved},
      {"not a number", Backdrop{"art.png", {5.0, -3.0}, 60.0, 0.55f, true}, nan, moved},
      {"other artwork since", Backdrop{"old.png", {5.0, -3.0}, 60.0, 0.55f, true}, 150.0, moved},
      {"asked without artwork", std::nullopt, 150.0, moved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc doc = doc_with({Thread::make("Red", Rgb{200, 0, 0})}, 1);
    doc.design.backdrop = moved;
    doc.history = tavelo::history::History(doc.design);
    const auto before = doc.design;
    JobResult r = result_with({Thread::make("Red", Rgb{200, 0, 0})}, {{0, {}}}, ObjectId{40});
    r.design.backdrop = c.asked;
    r.artwork_width_mm = c.laid;
    (void)doc.take_job_result(std::move(r), true, nullptr);
    Backdrop want = c.want;
    want.opacity = 0.3f;  // lowered so the stitches show over it
    EXPECT_EQ(doc.design.backdrop, want);
    ASSERT_TRUE(doc.history.undo(doc.design));
    EXPECT_EQ(doc.design, before);
  }
}

TEST(JobMerge, DuringADragNothingIsCommitted) {
  Doc doc = doc_with({Thread::make("Red", Rgb{200, 0, 0})}, 1);
  doc.drag = Drag{Drag::Marquee{}};
  (void)doc.take_job_result(result_with({}, {{0, {}}}, ObjectId{9}), false, nullptr);
  EXPECT_EQ(doc.history.undo_depth(), 0u);
  EXPECT_TRUE(doc.history.changed);
  EXPECT_EQ(doc.design.objects.size(), 2u);
}

TEST(JobMerge, ReplacingDropsArraysOfObjectsThatAreGone) {
  Doc doc = doc_with({}, 2);
  tavelo::design::ArrayRec array;
  array.id = ObjectId{77};
  array.members = {doc.design.objects[0].id};
  array.offsets = {{0, 0}, {100, 0}};
  doc.design.arrays.push_back(array);
  (void)doc.take_job_result(result_with({}, {{0, {}}}, ObjectId{9}), true, nullptr);
  EXPECT_TRUE(doc.design.arrays.empty());
  EXPECT_EQ(doc.design.objects.size(), 1u);
}

TEST(JobMerge, GroupsAndLinksFollowTheNewIds) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "add");
    Doc doc = doc_with({Thread::make("Red", Rgb{200, 0, 0})}, 2);
    doc.design.next_id = ObjectId{5};
    JobResult made = result_with({Thread::make("Red", Rgb{200, 0, 0})}, {{0, {}}, {0, {}}, {0, {}}}, ObjectId{3});
    // Ids 3, 4, 5 as the run numbered them: two in group 6, the third an offset of the first.
    made.design.objects[0].group = 6;
    made.design.objects[1].group = 6;
    made.design.objects[2].link = tavelo::design::OffsetLink{ObjectId{3}};
    made.design.next_id = ObjectId{7};
    (void)doc.take_job_result(std::move(made), replace, nullptr);

    const auto& objects = doc.design.objects;
    const std::size_t first = objects.size() - 3;
    EXPECT_EQ(objects[first].id, ObjectId{5});
    EXPECT_EQ(objects[first + 1].id, ObjectId{6});
    EXPECT_EQ(objects[first + 2].id, ObjectId{7});
    // The group takes the next number after the objects, and both members keep it.
    EXPECT_EQ(objects[first].group, std::optional<std::uint64_t>{8});
    EXPECT_EQ(objects[first + 1].group, std::optional<std::uint64_t>{8});
    ASSERT_TRUE(objects[first + 2].link);
    EXPECT_EQ(objects[first + 2].link->source, ObjectId{5});
    EXPECT_EQ(doc.design.next_id, ObjectId{9});
  }
}

}  // namespace job_test

namespace plan_test {

using namespace state_test;
using namespace std::chrono_literals;

// A design too large to plan within a frame: 320 run lines.
class BackgroundPlans : public StateTest, public ::testing::Test {
 protected:
  BackgroundPlans() {
    app.front.design = design_with("Large", 320);
    app.front.replan = true;
  }
  // Frames until the worker's plan is in, for at most ten seconds.
  bool frames_until_planned(std::uint64_t generation) {
    for (int i = 0; i < 2000 && app.front.plan_generation == generation; ++i) {
      app.rebuild_in_frame();
      std::this_thread::sleep_for(5ms);
    }
    return app.front.plan_generation > generation;
  }
};

// The frame starts the plan and goes on with the stitches it has; the plan comes in a
// later frame with the caches the worker made, and asks for no more.
TEST_F(BackgroundPlans, TheFramePlansALargeDesignOnAWorkerKeepingTheOldStitches) {
  const std::uint64_t generation = app.front.plan_generation;
  app.rebuild_in_frame();
  EXPECT_EQ(app.front.plan_generation, generation) << "no plan within the frame";
  EXPECT_TRUE(app.front.plan.stitches.empty()) << "the old stitches stay";
  EXPECT_FALSE(host.repaints_after.empty()) << "the frame looks in again";
  ASSERT_TRUE(frames_until_planned(generation));
  EXPECT_FALSE(app.front.plan.stitches.empty());
  EXPECT_EQ(app.front.arrivals.size(), 320u);
  EXPECT_TRUE(std::all_of(app.front.design.objects.begin(), app.front.design.objects.end(),
                          [](const tavelo::design::EmbObject& o) { return o.cached_blocks != nullptr; }));
  const std::uint64_t planned = app.front.plan_generation;
  app.rebuild_in_frame();
  EXPECT_EQ(app.front.plan_generation, planned) << "a current plan is not made again";
}

// An edit while the worker plans makes its plan stale: it is dropped and the plan that
// comes holds the edit. Whatever needs the plan at once gets it where it is.
TEST_F(BackgroundPlans, AnEditWhilePlanningIsPlannedAndANeedNowPlansAtOnce) {
  const std::uint64_t generation = app.front.plan_generation;
  app.rebuild_in_frame();
  app.front.design.add(tavelo::design::Path{{tavelo::design::Node::corner({0.0, 2000.0}),
                                              tavelo::design::Node::corner({10.0, 2000.0})},
                                             false},
                       tavelo::design::Style::Run, tavelo::ThreadIndex{0});
  app.front.replan = true;
  ASSERT_TRUE(frames_until_planned(generation));
  EXPECT_EQ(app.front.arrivals.size(), 321u) << "planned with the edit";

  app.front.design.objects.pop_back();
  app.front.replan = true;
  app.rebuild_in_frame();
  app.rebuild();
  EXPECT_FALSE(app.front.background_plan) << "the worker's plan is given up";
  EXPECT_EQ(app.front.arrivals.size(), 320u) << "planned at once";
}

// Lettering plans on a worker too, with fonts of its own: the stitches are those the
// window's own fonts give, letters included.
TEST_F(BackgroundPlans, ADesignWithLetteringPlansOnAWorkerAsTheWindowWould) {
  app.front.design.add(tavelo::design::Text{tavelo::design::Lettering::make("Abc", {0.0, -40.0}, 10.0)},
                       tavelo::design::Style::SatinFill, tavelo::ThreadIndex{0});
  const std::uint64_t generation = app.front.plan_generation;
  app.rebuild_in_frame();
  EXPECT_EQ(app.front.plan_generation, generation) << "no plan within the frame";
  ASSERT_TRUE(frames_until_planned(generation));
  const std::vector<tavelo::pattern::Stitch> background = app.front.plan.stitches;
  const auto& text = app.front.design.objects.back();
  ASSERT_TRUE(text.cached_blocks);
  EXPECT_FALSE(text.cached_blocks->empty()) << "the letters are sewn";

  app.front.design.invalidate_all();
  app.front.replan = true;
  app.rebuild();
  EXPECT_EQ(background, app.front.plan.stitches);
}

// After an edit the worker sews again only from the first object the edit reached, with
// what the last plan kept; the stitches are always those of a plan made from nothing.
TEST_F(BackgroundPlans, PlansAfterEditsReuseTheLastPlanAndSewAsAFreshPlanWould) {
  using tavelo::design::Node;
  using tavelo::design::Path;
  using tavelo::design::Style;
  struct Edit {
    const char* name;
    std::function<void(tavelo::design::Design&)> apply;
  };
  const std::vector<Edit> edits = {
      {"a line near the end moved", [](auto& d) {
         auto& o = d.objects[310];
         o.shape = Path{{Node::corner({40.0, 930.0}), Node::corner({55.0, 935.0})}, false};
         o.invalidate();
       }},
      {"a line near the start moved", [](auto& d) {
         auto& o = d.objects[3];
         o.shape = Path{{Node::corner({-20.0, 9.0}), Node::corner({-5.0, 12.0})}, false};
         o.invalidate();
       }},
      {"a thread changed without new stitches", [](auto& d) {
         d.threads.push_back(tavelo::design::Thread::make("Red", tavelo::Rgb{200, 10, 10}));
         d.objects[150].color = tavelo::ThreadIndex{1};
       }},
      {"an object removed", [](auto& d) { d.objects.erase(d.objects.begin() + 200); }},
      {"an object added at the end", [](auto& d) {
         d.add(Path{{Node::corner({0.0, 1000.0}), Node::corner({10.0, 1000.0})}, false}, Style::Run, tavelo::ThreadIndex{0});
       }},
      {"the sewing settings changed", [](auto& d) { d.sewing.return_to_start = !d.sewing.return_to_start; }},
      {"an object put in the middle", [](auto& d) {
         d.add(Path{{Node::corner({5.0, -8.0}), Node::corner({25.0, -8.0})}, false}, Style::Run, tavelo::ThreadIndex{0});
         auto line = std::move(d.objects.back());
         d.objects.pop_back();
         d.objects.insert(d.objects.begin() + 120, std::move(line));
       }},
      {"two objects swapped", [](auto& d) { std::swap(d.objects[40], d.objects[260]); }},
      {"an object renamed, its stitches kept", [](auto& d) { d.objects[90].name = "Renamed"; }},
      {"the same object moved twice over", [](auto& d) {
         d.objects[250].translate(1.0, 0.0);
         d.objects[250].translate(-1.0, 0.0);
       }},
  };
  std::uint64_t generation = app.front.plan_generation;
  app.rebuild_in_frame();
  ASSERT_TRUE(frames_until_planned(generation));
  EXPECT_TRUE(app.front.plan_memory) << "the plan keeps what the next one can use";
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    e.apply(app.front.design);
    app.front.replan = true;
    generation = app.front.plan_generation;
    app.rebuild_in_frame();
    ASSERT_TRUE(frames_until_planned(generation));
    EXPECT_TRUE(app.front.plan_memory);
    tavelo::design::Design fresh = app.front.design.clone();
    fresh.invalidate_all();
    EXPECT_TRUE(app.front.plan == tavelo::stitch::plan_design(fresh)) << "stitches, colours, notes and what made each";
    EXPECT_EQ(app.front.arrivals.size(), app.front.design.objects.size());
    EXPECT_EQ(app.front.design.objects.size(), fresh.objects.size());
    for (std::size_t i = 0; i < fresh.objects.size(); ++i) {
      const auto& o = app.front.design.objects[i];
      ASSERT_TRUE(o.cached_blocks);
      const auto box = app.front.settled_boxes.find(o.id.value);
      ASSERT_NE(box, app.front.settled_boxes.end());
      EXPECT_EQ(box->second.box, tavelo::geom::BBox::of(*o.cached_blocks)) << "the box of object " << i;
    }
  }
}

// Edits that come faster than the plans: each plan under way is given up for the next,
// which takes over what it had sewn rather than sewing from nothing, and the plan that
// lands holds every edit and sews as a fresh plan would.
TEST_F(BackgroundPlans, APlanGivenUpForANewerEditHandsOnWhatItSewed) {
  using tavelo::design::Node;
  using tavelo::design::Path;
  std::uint64_t generation = app.front.plan_generation;
  app.rebuild_in_frame();
  ASSERT_TRUE(frames_until_planned(generation));
  const tavelo::app::PlanMemory* kept = app.front.plan_memory.get();
  ASSERT_TRUE(kept);
  generation = app.front.plan_generation;
  for (int edit = 0; edit < 4; ++edit) {
    auto& o = app.front.design.objects[200 + static_cast<std::size_t>(edit) * 20];
    o.shape = Path{{Node::corner({-30.0, 5.0 * edit}), Node::corner({-10.0, 5.0 * edit + 3})}, false};
    o.invalidate();
    app.front.replan = true;
    app.rebuild_in_frame();
  }
  ASSERT_TRUE(frames_until_planned(generation));
  app.job_workers.stop_all();
  EXPECT_EQ(app.front.plan_memory.get(), kept) << "the same assembly sewed on";
  tavelo::design::Design fresh = app.front.design.clone();
  fresh.invalidate_all();
  EXPECT_TRUE(app.front.plan == tavelo::stitch::plan_design(fresh));
}

// What an edit hands to the worker is the design as it is, whatever the edit did; the
// window's thread copies only the objects that differ from those the kept memory holds,
// found by place or, after an insertion or removal, by id.
TEST(Handover, TheWorkerGetsTheDesignAsItIsAndTheWindowCopiesOnlyWhatChanged) {
  using tavelo::design::Design;
  using tavelo::design::Node;
  using tavelo::design::Path;
  using tavelo::design::Style;
  struct Edit {
    const char* name;
    std::function<void(Design&)> apply;
    std::size_t copied;
  };
  const auto add_at = [](Design& d, std::size_t at) {
    d.add(Path{{Node::corner({5.0, -8.0}), Node::corner({25.0, -8.0})}, false}, Style::Run, tavelo::ThreadIndex{0});
    auto line = std::move(d.objects.back());
    d.objects.pop_back();
    d.objects.insert(d.objects.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  };
  const std::vector<Edit> edits = {
      {"nothing", [](Design&) {}, 0},
      {"a line moved", [](Design& d) { d.objects[7].translate(0.5, 0.0); }, 1},
      {"a line renamed, its stitches kept", [](Design& d) { d.objects[3].name = "Renamed"; }, 1},
      {"a line's stitches dropped", [](Design& d) { d.objects[12].invalidate(); }, 1},
      {"a line removed", [](Design& d) { d.objects.erase(d.objects.begin() + 5); }, 0},
      {"a line put in the middle", [&](Design& d) { add_at(d, 9); }, 1},
      {"two lines swapped", [](Design& d) { std::swap(d.objects[2], d.objects[15]); }, 0},
      {"a thread added, the objects untouched", [](Design& d) {
         d.threads.push_back(tavelo::design::Thread::make("Red", tavelo::Rgb{200, 10, 10}));
       }, 0},
      {"every line moved", [](Design& d) {
         for (auto& o : d.objects) o.translate(0.0, 1.0);
       }, 20},
  };
  tavelo::lettering::FontCache fonts;
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    Design live = design_with("Lines", 20);
    tavelo::stitch::ensure_cache(live, fonts);
    std::shared_ptr<tavelo::app::PlanMemory> memory;
    (void)tavelo::app::assemble_again(live, memory);
    e.apply(live);
    const Design before = live.clone();
    tavelo::app::Handover handed = tavelo::app::hand_over(live, memory.get());
    EXPECT_TRUE(live == before) << "the live design is left as it was";
    EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(handed.kept_at, tavelo::app::Handover::none)), e.copied);
    EXPECT_TRUE(std::move(handed).whole(memory.get()) == live);
  }
  // Without a memory the design is copied whole.
  Design live = design_with("Lines", 5);
  tavelo::app::Handover handed = tavelo::app::hand_over(live, nullptr);
  EXPECT_TRUE(handed.kept_at.empty());
  EXPECT_TRUE(std::move(handed).whole(nullptr) == live);
}

}  // namespace plan_test
