/*
 * Checks how `bench_as` drives a digitizer it is handed, and how the pipeline helpers turn a
 * `Case` into options and adjust a finished design. The bench tests wait for no real time: the
 * stub moves a `now` variable that the test's clock lambda reads back, so time passes only inside
 * the stub and each duration can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "bench/bench.hpp"
#include "color/color.hpp"

namespace tavelo::bench {
namespace {

using design::params::Style;

// A pipeline stand-in: reports the given fractions, each costing `step` seconds of the
// fake clock, and stops at the first refusal.
struct Stub {
  std::vector<float> reports{0.1f, 0.5f, 0.9f};
  double step = 0.1;
  // Must point at the test's clock before the digitizer runs, because every step is written
  // through it.
  double* clock = nullptr;
  int runs = 0;
  int cancelled = 0;

  // The returned function holds `this`, so the stub has to stay alive and in place while it is
  // used; in return its counters can be read afterwards.
  Digitizer digitizer() {
    return [this](const Case&, const RgbaImage&, Pipeline, PatchMode, Progress& progress) -> std::optional<design::Design> {
      ++runs;
      for (const float f : reports) {
        *clock += step;
        if (!progress(f)) {
          *clock += step / 10.0;  // stops promptly
          ++cancelled;
          return std::nullopt;
        }
      }
      *clock += step;
      design::Design d = design::Design::make_default();
      // Without this the default design's own threads would be counted along with the red one by
      // the size check below.
      d.threads.clear();
      d.threads.push_back(design::Thread::make("Red", {200, 0, 0}));
      return d;
    };
  }
};

TEST(BenchAs, RunsEveryProbeAndTheClassicSpread) {
  // The clock starts at 100 and runs on into the second pipeline, so a time that was not a
  // difference of two readings would fail.
  double now = 100.0;
  for (const Pipeline pipeline : {Pipeline::Classic, Pipeline::Current}) {
    Stub stub;
    stub.clock = &now;
    Case c;
    c.width_mm = 10.0;
    const auto result = bench_as(pipeline, c, RgbaImage{}, nullptr, PatchMode::Off, stub.digitizer(),
                                 [&] { return now; });
    ASSERT_TRUE(result);
    // The 20 extra Classic runs match the 20 entries in each list of `repeat_runs`.
    EXPECT_EQ(stub.runs, pipeline == Pipeline::Classic ? 24 : 4);
    EXPECT_EQ(stub.cancelled, 1);  // the cancel probe, at 0.5
    const Metrics& m = result->metrics;
    EXPECT_EQ(m.deterministic, true);
    ASSERT_TRUE(m.time_s);
    // Three reports and the closing step, 0.1 s each: 4 × 0.1 = 0.4.
    EXPECT_NEAR(*m.time_s, 0.4, 1e-9);
    // The longest wait: 0.1 s between reports, the cancel itself answered in 0.01 s.
    ASSERT_TRUE(m.cancel_s);
    EXPECT_NEAR(*m.cancel_s, 0.1, 1e-9);
    if (pipeline == Pipeline::Classic) {
      ASSERT_TRUE(m.repeat_runs);
      EXPECT_EQ(m.repeat_runs->travel_showing_mm.size(), 20u);
      EXPECT_EQ(m.repeat_runs->trims.size(), 20u);
    } else {
      EXPECT_FALSE(m.repeat_runs);
    }
    EXPECT_EQ(result->design.threads.size(), 1u);
    EXPECT_FALSE(m.fidelity_mean);  // no truth
  }
}

TEST(BenchAs, ASlowReporterWaitsLongForItsCancel) {
  double now = 0.0;
  Stub stub;
  stub.clock = &now;
  stub.reports = {0.0f, 1.0f};
  stub.step = 1.5;
  const auto result =
      bench_as(Pipeline::Current, Case{}, RgbaImage{}, nullptr, PatchMode::Off, stub.digitizer(), [&] { return now; });
  ASSERT_TRUE(result);
  // The 1.5 s between the two reports outweighs the 1.5 / 10 = 0.15 s taken to stop after the
  // refusal.
  EXPECT_NEAR(*result->metrics.cancel_s, 1.5, 1e-9);
}

TEST(BenchAs, ACancelledFirstRunGivesNothing) {
  // Gives up without one call to its progress function, so the empty optional alone has to make
  // the result empty.
  const Digitizer never = [](const Case&, const RgbaImage&, Pipeline, PatchMode, Progress&) {
    return std::optional<design::Design>{};
  };
  EXPECT_FALSE(bench_as(Pipeline::Current, Case{}, RgbaImage{}, nullptr, PatchMode::Off, never, [] { return 0.0; }));
}

TEST(Pipelines, ClassicColourCount) {
  Case c;
  c.width_mm = 50.0;
  EXPECT_EQ(classic_options(c).colours, 6u);
  c.drop = {{1, 1, 1}, {2, 2, 2}};
  EXPECT_EQ(classic_options(c).colours, 6u);  // an empty palette asks for 6 whatever drop holds
  // Five equal entries still ask for 6 while a single one asks for 3, so repeated colours are not
  // folded into one.
  c.palette.assign(5, Rgb{});
  c.background = 0;
  EXPECT_EQ(classic_options(c).colours, 6u);
  c.palette.assign(1, Rgb{});
  EXPECT_EQ(classic_options(c).colours, 3u);
  EXPECT_EQ(classic_options(c).width_mm, 50.0);
  EXPECT_EQ(classic_options(c).max_px, 420u);
}

TEST(Pipelines, CurrentOptionsForPhotosAndPatches) {
  Case c;
  c.width_mm = 70.0;
  c.drop = {{255, 255, 255}};
  const AutoOpts logo_auto = current_options(c, PatchMode::Auto);
  EXPECT_TRUE(logo_auto.drop_colours.empty());
  EXPECT_EQ(logo_auto.patch_mode, PatchMode::Auto);
  EXPECT_EQ(logo_auto.spacing_mm, 0.4);
  EXPECT_TRUE(logo_auto.leave_background);
  EXPECT_EQ(logo_auto.preset, Preset::Logo);
  // With patches off the dropped colours reach the options; in `Auto` the same logo case leaves
  // them out.
  EXPECT_EQ(current_options(c, PatchMode::Off).drop_colours, c.drop);
  c.kind = "photo";
  const AutoOpts photo = current_options(c, PatchMode::Auto);
  // A photo turns patches off even when `Auto` is asked for, and so keeps its dropped colours.
  EXPECT_EQ(photo.patch_mode, PatchMode::Off);
  EXPECT_EQ(photo.drop_colours, c.drop);
  EXPECT_EQ(photo.spacing_mm, 0.42);
  EXPECT_EQ(photo.leave_background, AutoOpts::for_preset(Preset::Photo).leave_background);
  EXPECT_FALSE(photo.satin_narrow_bands);
  EXPECT_EQ(photo.preset, Preset::Photo);
  EXPECT_EQ(photo.width_mm, 70.0);
}

TEST(Pipelines, DroppedColoursRemoveObjectsButKeepThreads) {
  design::Design d = design::Design::make_default();
  d.threads = {design::Thread::make("White", {250, 250, 250}), design::Thread::make("Off-white", {238, 236, 230}),
               design::Thread::make("Navy", {20, 30, 90})};
  // The objects use white, navy, off-white and navy, so the two to be removed are not neighbours
  // in the list.
  for (std::size_t t : {0u, 2u, 1u, 2u}) d.add(design::Area{}, Style::Tatami, ThreadIndex{t});
  const auto ids = [&] {
    std::vector<std::uint64_t> out;
    for (const auto& o : d.objects) out.push_back(o.id.value);
    return out;
  };
  const auto before = ids();
  // Neither light thread equals 245, 245, 245, yet both go: closeness counts, not equality. The
  // threads stay in the list, which keeps the indices of the remaining objects valid.
  drop_colours(d, {{245, 245, 245}});
  EXPECT_EQ(ids(), (std::vector<std::uint64_t>{before[1], before[3]}));
  EXPECT_EQ(d.threads.size(), 3u);
}

TEST(Pipelines, ChartThreadsKeepTheNeedle) {
  design::Design d = design::Design::make_default();
  d.threads = {design::Thread::make("Mine", {200, 10, 10})};
  d.threads[0].needle = 4;
  chart_threads(d);
  EXPECT_EQ(d.threads[0].needle, 4);
  EXPECT_NE(d.threads[0].name, "Mine");
  EXPECT_FALSE(d.threads[0].code.empty());
}

TEST(Pipelines, ClassicOnArtworkWithoutOpaquePixelsStillHasAThread) {
  Case c;
  c.width_mm = 10.0;
  // 8 × 8 pixels of 4 bytes make 256, all with alpha 0.
  const RgbaImage clear{8, 8, std::vector<std::uint8_t>(256, 0)};
  Progress go = [](float) { return true; };
  const auto d = digitize_as(c, clear, Pipeline::Classic, PatchMode::Off, go);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->objects.empty());
  ASSERT_EQ(d->threads.size(), 1u);
  EXPECT_EQ(d->threads[0].name, "Black");
  EXPECT_EQ(d->threads[0].rgb, (Rgb{20, 20, 20}));
}

}  // namespace
}  // namespace tavelo::bench
