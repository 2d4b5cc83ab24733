// The preview run: the picture of a stitch list, what a run makes of real artwork and how
// it stops, and the scheduler that starts one run per pause in the person's changes.
#include "app/state/auto/auto_preview.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/state/auto/auto_state.hpp"
#include "design/design.hpp"
#include "image/image.hpp"
#include "stitch/stitch.hpp"
#include "lettering/lettering.hpp"

namespace tavelo::app {
namespace {

using pattern::Cmd;
using pattern::Stitch;

// ---- the picture ----

struct Px {
  std::uint8_t r, g, b, a;
  friend bool operator==(const Px&, const Px&) = default;
};
// A std::uint8_t streams as a character, so each channel is widened to int; a failed comparison
// then prints numbers such as (124,62,31,255).
std::ostream& operator<<(std::ostream& os, const Px& p) {
  return os << '(' << int{p.r} << ',' << int{p.g} << ',' << int{p.b} << ',' << int{p.a} << ')';
}
// Pixels lie row by row, four bytes each. In a picture 200 wide, (100, 56) starts at byte (56 x
// 200 + 100) x 4 = 45200. The multiplication is done in std::size_t. Nothing checks the bounds, so
// a test asserts the picture's size before it relies on a far pixel.
Px at(const image::RgbaImage& img, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * img.width + x) * 4;
  return Px{img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}
// Looks at the alpha bytes alone, from byte 3 in steps of four; colour under a zero alpha does not
// count. A picture with no bytes passes too, so the size has to be checked separately.
bool transparent(const image::RgbaImage& img) {
  for (std::size_t i = 3; i < img.rgba.size(); i += 4)
    if (img.rgba[i] != 0) return false;
  return true;
}

constexpr Rgb red{200, 100, 50};
constexpr Rgb blue{40, 60, 220};
// Shade: each channel x 0.62, cut; highlight: c + (255 - c) x 0.35, cut.
constexpr Px red_shade{124, 62, 31, 255};
// The cut shows in the last channel: 50 + 205 x 0.35 = 121.75 is stored as 121, where rounding
// would give 122.
constexpr Px red_light{219, 154, 121, 255};
constexpr Px blue_shade{24, 37, 136, 255};  // light: (115, 128, 232)
constexpr Px black_shade{0, 0, 0, 255};
// Black has no darker shade, but its highlight still rises: 255 x 0.35 = 89.25, cut to 89.
constexpr Px black_light{89, 89, 89, 255};

// At 0.02 mm a pixel a stitch unit (0.1 mm) is 5 pixels and the thread 19 pixels wide, so
// a pixel 6.5 pixels below a horizontal stitch sees only the shade, and one 2.5 pixels
// above it only the highlight (lifted by 2.28 pixels, 8.55 wide).
constexpr double mm_per_px = 0.02;
// Closes every list with an End at (0, 0). The End must draw nothing: a line back to the corner
// would break the cases that expect a transparent picture. The colours become the blocks in order,
// and a ColorChange in the list moves on to the next one.
pattern::Pattern plan_of(std::vector<Stitch> stitches, std::vector<Rgb> colours) {
  pattern::Pattern p;
  p.stitches = std::move(stitches);
  p.stitches.push_back(Stitch{0, 0, Cmd::End});
  for (Rgb c : colours) p.colours.push_back(pattern::Colour{c, "thread"});
  return p;
}

TEST(StitchPicture, StitchesJumpsStopsAndColourBlocks) {
  // A stitch at (4, 10) units = pixel (20, 50); the last at (36, 10) = pixel (180, 50).
  struct Case {
    const char* what;
    // The command between the two stitches, and the point the last line may start from.
    Stitch middle;
    std::vector<Rgb> colours;
    Px shade_below_middle;  // pixel (100, 56)
    Px light_above_middle;  // pixel (100, 47)
    bool line_from_jump;    // drawn from (4, 30) units = pixel (20, 150) instead
  };
  const Px none{0, 0, 0, 0};
  // In the first three cases the middle command repeats the first point, so the one visible line
  // runs from pixel (20, 50) to (180, 50). The jump and the trim move to (20, 150) instead, and
  // the line starts there without a thread leading to it.
  const Case cases[] = {
      {"a stop keeps the line", Stitch{4, 10, Cmd::Stop}, {red}, red_shade, red_light, false},
      {"a colour change keeps the line in the next colour",
       Stitch{4, 10, Cmd::ColorChange},
       {red, blue},
       blue_shade,
       Px{115, 128, 232, 255},
       false},
      {"past the last block the thread is black", Stitch{4, 10, Cmd::ColorChange}, {red}, black_shade, black_light, false},
      {"a jump breaks the line", Stitch{4, 30, Cmd::Jump}, {red}, none, none, true},
      {"a trim breaks the line", Stitch{4, 30, Cmd::Trim}, {red}, none, none, true},
  };
  // The last probe, at (20, 30), would catch a line drawn from (0, 0) to the first stitch at (20,
  // 50): it lies about 7.4 pixels from that line, inside the 9.5 of half a thread.
  for (const auto& c : cases) {
    const auto plan = plan_of({Stitch{4, 10, Cmd::Stitch}, c.middle, Stitch{36, 10, Cmd::Stitch}}, c.colours);
    const auto img = auto_::stitch_picture(plan, 200, 200, geom::Pt{0, 0}, mm_per_px);
    ASSERT_EQ(img.width, 200u);
    ASSERT_EQ(img.height, 200u);
    // After a jump or a trim the line crosses column 100 at row 100, over 40 pixels below both
    // probes, so they stay transparent. Were the line not broken there, it would still not pass
    // them; the probe at (100, 100) tells where the line starts.
    EXPECT_EQ(at(img, 100, 56), c.shade_below_middle) << c.what;
    EXPECT_EQ(at(img, 100, 47), c.light_above_middle) << c.what;
    // The diagonal from the jump's point passes through (100, 100).
    EXPECT_EQ(at(img, 100, 100).a != 0, c.line_from_jump) << c.what;
    // The first stitch alone draws nothing: there is nothing before it to draw from.
    EXPECT_EQ(at(img, 20, 30), none) << c.what;
  }
}

TEST(StitchPicture, OriginAndScalePlaceTheStitches) {
  // The same two stitches with the picture's corner at (1, 2) mm: 50 pixels left, 100 up.
  const auto plan = plan_of({Stitch{14, 30, Cmd::Stitch}, Stitch{46, 30, Cmd::Stitch}}, {red});
  // The first stitch is at (1.4, 3.0) mm. Less the corner (1, 2) that is (0.4, 1.0) mm, or pixel
  // (20, 50) at 0.02 mm each; the second comes to (180, 50). The probes of the test above
  // therefore hold here unchanged.
  const auto img = auto_::stitch_picture(plan, 200, 200, geom::Pt{1.0, 2.0}, mm_per_px);
  EXPECT_EQ(at(img, 100, 56), red_shade);
  EXPECT_EQ(at(img, 100, 47), red_light);
  // A coarse grid still draws a thread at least a pixel wide.
  const auto coarse = auto_::stitch_picture(plan, 20, 20, geom::Pt{0, 0}, 1.0);
  // The thread is 19 x 0.02 = 0.38 mm wide, so at 1 mm a pixel it would cover less than half a
  // pixel and could fall between pixel centres. The minimum width keeps it visible.
  EXPECT_FALSE(transparent(coarse));
}

// With nothing to draw, the picture must still have the size asked for, since callers take its
// width and height as they are. A pixel size of 0 gives no scale to place stitches by and counts
// as nothing to draw.
TEST(StitchPicture, NothingToDrawIsTransparent) {
  struct Case {
    const char* what;
    pattern::Pattern plan;
    double mm_per_px;
  };
  const Case cases[] = {
      {"an empty list", pattern::Pattern{}, mm_per_px},
      {"only the end", plan_of({}, {red}), mm_per_px},
      {"one stitch", plan_of({Stitch{4, 10, Cmd::Stitch}}, {red}), mm_per_px},
      {"stitches after the end",
       [] {
         // plan_of has already added the End, so these two stitches come after it. They would make
         // a visible line if the drawing ran on to the end of the vector.
         auto p = plan_of({}, {red});
         p.stitches.push_back(Stitch{4, 10, Cmd::Stitch});
         p.stitches.push_back(Stitch{36, 10, Cmd::Stitch});
         return p;
       }(),
       mm_per_px},
      {"no pixel size", plan_of({Stitch{4, 10, Cmd::Stitch}, Stitch{36, 10, Cmd::Stitch}}, {red}), 0.0},
  };
  for (const auto& c : cases) {
    const auto img = auto_::stitch_picture(c.plan, 30, 20, geom::Pt{0, 0}, c.mm_per_px);
    EXPECT_EQ(img.width, 30u) << c.what;
    EXPECT_EQ(img.height, 20u) << c.what;
    // Has to stop the test on failure: transparent() would pass an empty buffer.
    ASSERT_EQ(img.rgba.size(), 30u * 20u * 4u) << c.what;
    EXPECT_TRUE(transparent(img)) << c.what;
  }
}

// The cap shortens the picture without changing its scale, so a pixel of the picture and a pixel
// of the grid with the same coordinates still mean the same place.
TEST(StitchPicture, WideGridIsCutAtTheCapNotScaled) {
  // A line from pixel 3900 to 4400 on row 5 at one pixel a 0.1 mm unit.
  const auto plan = plan_of({Stitch{3900, 5, Cmd::Stitch}, Stitch{4400, 5, Cmd::Stitch}}, {red});
  const auto img = auto_::stitch_picture(plan, 4500, 12, geom::Pt{0, 0}, 0.1);
  ASSERT_EQ(img.width, auto_::max_picture_side);
  ASSERT_EQ(img.rgba.size(), std::size_t{4000} * 12 * 4);
  EXPECT_NE(at(img, 3950, 5).a, 0) << "same scale: the stitch lands where the grid has it";
  EXPECT_NE(at(img, 3999, 5).a, 0);
  // This tells a cut from a squeeze. Scaled by 4000 / 4500, the line would run from about pixel
  // 3467 to 3911 and cover 3850, while 3950 would be empty.
  EXPECT_EQ(at(img, 3850, 5).a, 0);
}

// ---- what a run makes ----

design::Design with_manual_stitches(std::vector<geom::Pt> pts) {
  // Only the objects are cleared. The thread list of the default design stays, and thread index 0
  // below refers to it.
  design::Design d = design::Design::make_default();
  d.objects.clear();
  design::Stitches hand;
  for (const auto& p : pts) hand.pts.push_back(design::ManualStitch{p, design::ManualCmd::Stitch});
  d.add(std::move(hand), design::params::Style::Run, ThreadIndex{0});
  lettering::FontCache fonts;
  // finish_preview is handed a design whose stitches have already been worked out, so the helper
  // does that step here. The font cache is required by the call, though hand stitches contain no
  // lettering.
  stitch::ensure_cache(d, fonts);
  return d;
}

TEST(FinishPreview, CountsDenseCellsAboveElevenStitchesPerSquareMillimetre) {
  struct Case {
    const char* what;
    std::vector<geom::Pt> pts;
    bool dense;
  };
  std::vector<geom::Pt> heap, spread;
  // 200 stitches back and forth over 0.9 mm: whatever the cell grid, some 2 mm cell holds
  // at least 100 of them, 25 a mm².
  for (int i = 0; i < 200; ++i) heap.push_back(i % 2 == 0 ? geom::Pt{10.0, 10.0} : geom::Pt{10.6, 10.6});
  // The same count a millimetre apart: about two a cell.
  for (int i = 0; i < 200; ++i) spread.push_back(geom::Pt{-60.0 + i * 0.6, i % 2 == 0 ? 0.0 : 0.6});
  const Case cases[] = {{"stitches heaped in one spot", heap, true}, {"stitches spread out", spread, false}};
  for (const auto& c : cases) {
    autodigitize::Analysis a;
    // The grid covers only -50 to -40 mm each way, and neither the heap near (10, 10) nor the
    // spread row near y = 0 touches it. The counts below must therefore come from the design's
    // stitches and not from the picture.
    a.labels = raster::LabelGrid(10, 10, 0);
    a.mm_per_px = 1.0;
    a.origin = geom::Pt{-50, -50};
    const auto preview = auto_::finish_preview(a, with_manual_stitches(c.pts), {}, 3);
    // A 2 mm cell covers 4 mm², so eleven a square millimetre is 44 stitches. The heap reaches 100
    // in some cell, while the spread stays far below. Only zero or not is compared, because the
    // heap may fall across several cells, depending on where the cell borders lie.
    EXPECT_EQ(preview.dense_cells > 0, c.dense) << c.what << ": " << preview.dense_cells;
    // A lower bound: the finished list may hold more stitches than the points given.
    EXPECT_GE(preview.stitches, 200u) << c.what;
    EXPECT_EQ(preview.colours, 1u) << c.what;
    EXPECT_EQ(preview.generation, 3u);
  }
}

TEST(FinishPreview, EmptyDesignOnAWideGridKeepsFullLabelsAndATransparentPicture) {
  autodigitize::Analysis a;
  a.labels = raster::LabelGrid(4500, 2, 0);
  a.mm_per_px = 0.1;
  autodigitize::Region first, second, third;
  // Pixels are numbered row by row over the full 4500 columns, so 4501 is column 1 of row 1. With
  // rows counted at the picture's capped width of 4000, the same number would mean another place.
  first.pixels = {0, 1, 2, 4501};
  second.pixels = {2, 4499, 8999};  // claims pixel 2 after the first region
  // A region without pixels still takes up index 2, but no label may point to it.
  third.pixels = {};
  a.regions = {first, second, third};
  design::Design blank = auto_::blank_design(design::Design::make_default());

  const auto preview = auto_::finish_preview(a, blank, {}, 9);
  EXPECT_EQ(preview.image.width, 4000u);
  EXPECT_EQ(preview.image.height, 2u);
  EXPECT_TRUE(transparent(preview.image));
  ASSERT_EQ(preview.labels.size(), 9000u) << "the labels cover the whole grid, past the picture's cap";
  struct Case {
    std::size_t pixel;
    // The index of the region in the analysis, or -1 where no region claims the pixel.
    std::int32_t label;
  };
  // Pixel 2 belongs to both regions and takes the later one's label, 1. Pixels 4499 and 8999 end
  // the two rows, beyond column 4000, and are labelled all the same. Pixels 3 and 8998 sit beside
  // claimed ones and stay at -1.
  for (const Case c :
       {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, -1}, Case{4499, 1}, Case{4501, 0}, Case{8999, 1}, Case{8998, -1}}) {
    EXPECT_EQ(preview.labels[c.pixel], c.label) << "pixel " << c.pixel;
  }
  EXPECT_EQ(preview.stitches, 0u);
  EXPECT_EQ(preview.trims, 0u);
  EXPECT_EQ(preview.dense_cells, 0u);
  EXPECT_EQ(preview.generation, 9u);

  // A grid of nothing still gives a one-pixel picture to upload.
  const auto none = auto_::finish_preview(autodigitize::Analysis{}, blank, {}, 1);
  // The picture is raised to one pixel, but the labels stay empty. Here alone the two sizes
  // disagree, so code that looks up a label under a picture pixel must check the size of the
  // labels first.
  EXPECT_EQ(none.image.width, 1u);
  EXPECT_EQ(none.image.height, 1u);
  EXPECT_TRUE(transparent(none.image));
  EXPECT_TRUE(none.labels.empty());
}

TEST(BlankDesign, KeepsEverythingButObjectsAndThreads) {
  design::Design d = with_manual_stitches({{0, 0}, {5, 5}});
  d.name = "Badge";
  // Name and next id are set by hand so that they differ from a fresh design's. A blank design
  // built from make_default instead of from the document would fail here.
  d.next_id = ObjectId{40};
  const design::Design blank = auto_::blank_design(d);
  EXPECT_TRUE(blank.objects.empty());
  EXPECT_TRUE(blank.threads.empty());
  EXPECT_EQ(blank.name, "Badge");
  EXPECT_EQ(blank.next_id, ObjectId{40});
  EXPECT_EQ(blank.hoop, d.hoop);
  EXPECT_EQ(blank.sewing, d.sewing);
  EXPECT_FALSE(d.objects.empty()) << "the document's design is left alone";
}

// A helper that returns a value cannot use the ASSERT macros, which return without one. A file
// that cannot be read is reported here, and the test goes on with an empty image.
image::RgbaImage fixture(const std::string& name) {
  auto img = image::read_file(std::filesystem::path(TAVELO_TEST_DATA_DIR) / "autodigitize" / (name + ".png"));
  EXPECT_TRUE(img) << name;
  return img ? *std::move(img) : image::RgbaImage{};
}

// A small working grid, so a whole run takes a moment.
autodigitize::AutoOpts small_opts() {
  autodigitize::AutoOpts opts;
  // 40 mm at no more than 4 pixels a millimetre makes a grid about 160 pixels across.
  opts.width_mm = 40.0;
  opts.max_px_per_mm = 4.0;
  return opts;
}

TEST(MakePreview, DigitizesRealArtworkIntoABlankDesign) {
  const auto art = fixture("heart");
  design::Design doc = design::Design::make_default();
  doc.next_id = ObjectId{77};
  const std::atomic<bool> cancel{false};
  // The trailing nullopt is the slow-down: this run reports its progress without napping.
  const auto preview = auto_::make_preview(art, small_opts(), nullptr, auto_::blank_design(doc), 5, cancel,
                                           std::nullopt);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->generation, 5u);
  const auto& grid = preview->analysis.labels;
  ASSERT_GT(grid.width, 0u);
  // This grid is below the cap, so picture, labels and grid have the same size. A grid wider than
  // max_picture_side would break this equality for the picture only.
  EXPECT_EQ(preview->image.width, grid.width);
  EXPECT_EQ(preview->image.height, grid.height);
  EXPECT_EQ(preview->labels.size(), grid.width * grid.height);
  EXPECT_FALSE(transparent(preview->image));
  EXPECT_FALSE(preview->design.objects.empty());
  EXPECT_FALSE(preview->design.threads.empty());
  EXPECT_EQ(preview->design.hoop, doc.hoop);
  EXPECT_GT(preview->stitches, 0u);
  EXPECT_GE(preview->colours, 1u);
  EXPECT_EQ(preview->result.objects, preview->design.objects.size());
  // Every labelled pixel is one of its region's own pixels.
  ASSERT_FALSE(preview->analysis.regions.empty());
  for (std::size_t r = 0; r < preview->analysis.regions.size(); ++r) {
    // Regions are labelled in order and a later one overwrites, so a pixel of region r carries r
    // or a higher index. A lower one, or -1, would mean that a region's own pixel was left out or
    // overwritten backwards.
    for (const auto px : preview->analysis.regions[r].pixels) EXPECT_GE(preview->labels[px], static_cast<int>(r));
  }
}

TEST(MakePreview, StopsOnTheCancelFlagAtTheNextReport) {
  const auto art = fixture("heart");
  {
    // The flag is up before the run begins, so a report answers with a stop and the result is
    // empty, not a half-made preview.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(
        auto_::make_preview(art, small_opts(), nullptr, design::Design::make_default(), 1, cancel, std::nullopt));
  }
  // Raised from inside the run, at its third rising report: no further report naps.
  std::atomic<bool> cancel{false};
  int naps = 0;
  // The flag goes up during the third nap. A fourth nap would mean that the run went on to another
  // report and slept again with the flag already raised. A count of three also shows that the run
  // reports at least three rises.
  const Nap nap = [&](std::chrono::milliseconds d) {
    EXPECT_EQ(d, std::chrono::milliseconds(400));
    if (++naps == 3) cancel.store(true);
  };
  EXPECT_FALSE(auto_::make_preview(art, small_opts(), nullptr, design::Design::make_default(), 1, cancel,
                                   std::chrono::milliseconds(400), nap));
  EXPECT_EQ(naps, 3);
}

TEST(RunProgress, NapsOnRisingReportsAndAnswersTheFlag) {
  struct Case {
    const char* what;
    std::vector<float> reports;
    bool slow;
    int naps;
  };
  // In the second case 0.1 naps, the repeated 0.1 and the fall to 0.05 do not, 0.2 naps and its
  // repeat does not: two naps. A first report of 0 counts as a rise, so the starting mark must lie
  // below 0.
  const Case cases[] = {
      {"every rise naps", {0.0f, 0.1f, 0.5f, 1.0f}, true, 4},
      {"repeats and falls do not", {0.1f, 0.1f, 0.05f, 0.2f, 0.2f}, true, 2},
      {"the first report naps, even at 0", {0.0f}, true, 1},
      {"no slow-down, no nap", {0.1f, 0.5f}, false, 0},
  };
  for (const auto& c : cases) {
    std::atomic<bool> cancel{false};
    int naps = 0;
    // The returned function reads the flag anew at each report, as the store further down shows,
    // so the flag has to outlive it.
    auto progress = auto_::run_progress(cancel, c.slow ? std::optional(std::chrono::milliseconds(400)) : std::nullopt,
                                        [&](std::chrono::milliseconds) { ++naps; });
    for (float f : c.reports) EXPECT_TRUE(progress(f)) << c.what;
    EXPECT_EQ(naps, c.naps) << c.what;
    cancel.store(true);
    EXPECT_FALSE(progress(2.0f)) << c.what;
  }
}

// ---- the worker ----

bool answered(auto_::PreviewSlot& slot) {
  // The worker writes the answer from its own thread, so even a look at it takes the slot's lock.
  const std::lock_guard held(slot.lock);
  return slot.answer.has_value();
}
// Gives up after 60000 sleeps of a millisecond, without reporting anything. The caller must check
// the answer itself afterwards.
void wait_for_answer(auto_::PreviewSlot& slot) {
  for (int i = 0; i < 60000 && !answered(slot); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(StartRun, LeavesThePreviewInItsSlotAndIsJoinedAtExit) {
  JobWorkers workers;
  auto_::RunStart run{small_opts(), 4, std::make_shared<std::atomic<bool>>(false),
                      std::make_shared<auto_::PreviewSlot>()};
  const auto slot = run.slot;
  // A weak pointer watches the flag without keeping it alive; a shared one would make the final
  // check impossible.
  const std::weak_ptr<std::atomic<bool>> cancel = run.cancel;
  ASSERT_TRUE(auto_::start_run(workers, run, fixture("heart"), design::Design::make_default(), std::nullopt,
                               std::nullopt, nullptr));
  wait_for_answer(*slot);
  // Joins the worker. From here on no other thread touches the slot, which is why the lines below
  // read it without the lock.
  workers.stop_all();
  // The answer has two layers. The outer one says that the run has ended, the inner one whether it
  // made a preview.
  ASSERT_TRUE(slot->answer);
  ASSERT_TRUE(*slot->answer);
  EXPECT_EQ((*slot->answer)->generation, 4u);
  EXPECT_FALSE((*slot->answer)->design.objects.empty());
  // Drops the test's own hold on the flag. If the worker still kept a copy, the weak pointer would
  // not expire.
  run = {};
  EXPECT_TRUE(cancel.expired()) << "the worker let go of its shared values";
}

TEST(StartRun, ExitCancelsARunUnderWay) {
  auto_::RunStart run{small_opts(), 1, std::make_shared<std::atomic<bool>>(false),
                      std::make_shared<auto_::PreviewSlot>()};
  {
    // Leaving this scope destroys the workers, which raises the run's flag and joins its thread.
    // The run is declared outside, so its flag and slot can be examined afterwards.
    JobWorkers workers;
    // A long slow-down: only the exit's cancel can end the run in time.
    ASSERT_TRUE(auto_::start_run(workers, run, fixture("heart"), design::Design::make_default(), std::nullopt,
                                 std::chrono::milliseconds(50), nullptr));
  }
  EXPECT_TRUE(run.cancel->load());
  ASSERT_TRUE(run.slot->answer) << "the worker answered before it was joined";
  EXPECT_FALSE(*run.slot->answer) << "a cancelled run answers nothing";
}

// ---- the scheduler ----

// A fake spawner: records each start and leaves the run to the test.
struct Spawner {
  std::vector<auto_::RunStart> runs;
  bool refuse = false;
  // The stale job's flag as the new run started.
  std::vector<bool> old_cancelled_at_start;
  const auto_::AutoState* state = nullptr;
  // The function returned refers to this spawner, so the spawner must outlive it. False stands for
  // a thread that could not be started.
  auto_::Spawn spawn() {
    return [this](auto_::RunStart run) {
      if (refuse) return false;
      // Reads the job while the state still holds the old one. schedule must therefore raise the
      // old flag before it spawns and store the new job only after. With no job there is nothing
      // to record, so a first run adds no entry.
      if (state && state->job) old_cancelled_at_start.push_back(state->job->cancel->load());
      runs.push_back(std::move(run));
      return true;
    };
  }
};

// Plays the worker's part: fills the slot under its lock, stamping the preview with the run's
// generation, which the scheduler compares with its own.
void answer(const auto_::RunStart& run, bool with_preview = true) {
  const std::lock_guard held(run.slot->lock);
  if (with_preview) {
    auto_::Preview p;
    p.generation = run.generation;
    run.slot->answer.emplace(std::move(p));
  } else {
    // emplace builds an answer that holds no preview. Assigning nullopt would clear the outer
    // layer instead, and the scheduler would go on waiting.
    run.slot->answer.emplace(std::nullopt);
  }
}

autodigitize::AutoOpts opts_with(double spacing) {
  autodigitize::AutoOpts o;
  o.spacing_mm = spacing;
  return o;
}

struct Scheduler : ::testing::Test {
  auto_::AutoState state;
  Spawner spawner;
  Scheduler() { spawner.state = &state; }
  // Stands for one frame at time now, in seconds. The result tells whether another repaint is
  // wanted, and without one a waiting change might never be looked at again.
  bool tick(const std::optional<autodigitize::AutoOpts>& opts, double now) {
    return auto_::schedule(state, opts, now, spawner.spawn());
  }
};

TEST_F(Scheduler, TwoChangesATenthApartStartOneRunAPauseAfterTheSecond) {
  EXPECT_TRUE(tick(opts_with(0.4), 1.0));
  EXPECT_EQ(state.generation, 1u);
  EXPECT_TRUE(tick(opts_with(0.5), 1.1));
  EXPECT_EQ(state.generation, 2u);
  // The pause is 0.3 s and counts from the last change, at 1.1. Counted from the first one, at
  // 1.0, a run would already have started by 1.35; at 1.39 only 0.29 s have passed.
  for (double t : {1.2, 1.3, 1.35, 1.39}) {
    EXPECT_TRUE(tick(opts_with(0.5), t)) << "waiting asks for repaints at " << t;
  }
  EXPECT_TRUE(spawner.runs.empty());
  EXPECT_TRUE(tick(opts_with(0.5), 1.41));
  ASSERT_EQ(spawner.runs.size(), 1u);
  EXPECT_EQ(spawner.runs[0].generation, 2u);
  EXPECT_EQ(spawner.runs[0].opts, opts_with(0.5));
  ASSERT_TRUE(state.job);
  EXPECT_EQ(state.job->generation, 2u);
  EXPECT_EQ(state.job->slot, spawner.runs[0].slot);
  for (double t : {1.5, 2.0, 5.0}) EXPECT_TRUE(tick(opts_with(0.5), t)) << "its run is awaited, not restarted";
  EXPECT_EQ(spawner.runs.size(), 1u);

  answer(spawner.runs[0]);
  // One tick takes up the answer, clears the job and finds the preview current, all before it
  // decides about repaints.
  EXPECT_FALSE(tick(opts_with(0.5), 5.1)) << "current: no run, no repaint";
  ASSERT_TRUE(state.preview);
  EXPECT_EQ(state.preview->generation, 2u);
  EXPECT_FALSE(state.job);
  EXPECT_TRUE(state.current());
  EXPECT_FALSE(tick(opts_with(0.5), 9.0));
  EXPECT_EQ(spawner.runs.size(), 1u);
}

TEST_F(Scheduler, StaleAnswerIsDroppedAndANewRunFollowsTheChange) {
  tick(opts_with(0.4), 0.0);
  tick(opts_with(0.4), 0.5);
  ASSERT_EQ(spawner.runs.size(), 1u);
  tick(opts_with(0.6), 1.0);  // the run is now for an older generation
  answer(spawner.runs[0]);
  // The tick empties the slot and drops the preview of generation 1, but starts nothing yet: the
  // change at 1.0 is only 0.1 s old. The run follows between 1.29 and 1.31.
  EXPECT_TRUE(tick(opts_with(0.6), 1.1));
  EXPECT_FALSE(state.preview) << "a preview of an older generation is never shown";
  EXPECT_FALSE(state.job);
  EXPECT_EQ(spawner.runs.size(), 1u);
  EXPECT_TRUE(tick(opts_with(0.6), 1.29));
  EXPECT_EQ(spawner.runs.size(), 1u);
  tick(opts_with(0.6), 1.31);
  ASSERT_EQ(spawner.runs.size(), 2u);
  EXPECT_EQ(spawner.runs[1].generation, 2u);
}

TEST_F(Scheduler, StaleRunIsCancelledOnlyWhenItsSuccessorStarts) {
  tick(opts_with(0.4), 0.0);
  tick(opts_with(0.4), 0.4);
  ASSERT_EQ(spawner.runs.size(), 1u);
  // A copy, because the second push_back may move the vector's elements. The copy shares the flag
  // and the slot with the job in the state.
  const auto first = spawner.runs[0];
  tick(opts_with(0.7), 1.0);
  tick(opts_with(0.7), 1.2);
  EXPECT_FALSE(first.cancel->load()) << "the old run goes on while the new options settle";
  ASSERT_TRUE(state.job);
  EXPECT_EQ(state.job->generation, 1u);
  // 0.35 s after the change at 1.0 the pause is over, and this one tick cancels the old run and
  // starts the new one.
  tick(opts_with(0.7), 1.35);
  ASSERT_EQ(spawner.runs.size(), 2u);
  EXPECT_TRUE(first.cancel->load());
  ASSERT_EQ(spawner.old_cancelled_at_start.size(), 1u);
  EXPECT_TRUE(spawner.old_cancelled_at_start[0]) << "cancelled before the new run was spawned";
  EXPECT_EQ(state.job->generation, 2u);
  EXPECT_FALSE(spawner.runs[1].cancel->load());

  // The cancelled run's late answer lands in its own slot, which nobody reads any more.
  answer(first, false);
  tick(opts_with(0.7), 1.4);
  ASSERT_TRUE(state.job);
  EXPECT_EQ(state.job->slot, spawner.runs[1].slot);
}

TEST_F(Scheduler, ShownPreviewStaysWhileItsSuccessorRuns) {
  tick(opts_with(0.4), 0.0);
  tick(opts_with(0.4), 0.3);
  answer(spawner.runs.back());
  tick(opts_with(0.4), 0.4);
  ASSERT_TRUE(state.preview);
  // Stands in for the picture the preview column would have uploaded for generation 1.
  state.preview_texture = auto_::PreviewTexture{12, 1, auto_::View::Stitches, std::nullopt};

  EXPECT_TRUE(tick(opts_with(0.8), 1.0)) << "stale: waiting";
  ASSERT_TRUE(state.preview) << "the stale preview is still shown";
  EXPECT_EQ(state.preview_texture->generation, 1u) << "and so is its picture";
  tick(opts_with(0.8), 1.4);
  answer(spawner.runs.back());
  EXPECT_FALSE(tick(opts_with(0.8), 1.5));
  EXPECT_EQ(state.preview->generation, 2u);
  // The old texture is kept for the preview column to free, under a key no preview has.
  ASSERT_TRUE(state.preview_texture);
  EXPECT_EQ(state.preview_texture->texture, 12u);
  EXPECT_NE(state.preview_texture->generation, state.preview->generation);
}

TEST_F(Scheduler, NoOptionsNoStartAndNoRepaint) {
  // Without options no change is counted, so the generation stays at 0 and no pause begins.
  for (double t : {0.0, 0.5, 2.0}) EXPECT_FALSE(tick(std::nullopt, t));
  EXPECT_TRUE(spawner.runs.empty());
  EXPECT_EQ(state.generation, 0u);
  EXPECT_FALSE(state.last);

  // A run started before the artwork went is still taken up, and nothing follows it.
  tick(opts_with(0.4), 3.0);
  tick(opts_with(0.4), 3.5);
  ASSERT_EQ(spawner.runs.size(), 1u);
  answer(spawner.runs[0]);
  // The finished run is taken up before the options are looked at, so its preview arrives even
  // though there is nothing left to digitize.
  EXPECT_FALSE(tick(std::nullopt, 4.0));
  EXPECT_TRUE(state.preview);
  EXPECT_FALSE(state.job);
}

TEST_F(Scheduler, SubjectFlagCountsAsAChange) {
  tick(opts_with(0.4), 0.0);
  // The options passed in stay the same; the flag is the second half of the stored pair, and the
  // pair is what gets compared.
  state.subject_on = true;
  tick(opts_with(0.4), 0.1);
  EXPECT_EQ(state.generation, 2u);
  ASSERT_TRUE(state.last);
  EXPECT_TRUE(state.last->second);
  tick(opts_with(0.4), 0.2);
  EXPECT_EQ(state.generation, 2u);
}

TEST_F(Scheduler, RepaintsWhileAVisionJobRunsEvenWithACurrentPreview) {
  tick(opts_with(0.4), 0.0);
  tick(opts_with(0.4), 0.3);
  answer(spawner.runs.back());
  EXPECT_FALSE(tick(opts_with(0.4), 0.4));
  // This slot is never filled, so the job stays running for as long as the test needs it.
  state.subject_job.state = auto_::Pending<autodigitize::Subject>::Running{
      std::make_shared<auto_::Pending<autodigitize::Subject>::Slot>()};
  EXPECT_TRUE(tick(opts_with(0.4), 0.5));
  // Cleared first, so that the repaint below can come only from the words job.
  state.subject_job.reset();
  state.words_job.state = auto_::Pending<std::vector<vision::FoundText>>::Running{
      std::make_shared<auto_::Pending<std::vector<vision::FoundText>>::Slot>()};
  EXPECT_TRUE(tick(opts_with(0.4), 0.6));
}

TEST_F(Scheduler, RefusedThreadRecordsNothingAndWaitsAnotherPause) {
  tick(opts_with(0.4), 0.0);
  spawner.refuse = true;
  EXPECT_TRUE(tick(opts_with(0.4), 0.3));
  EXPECT_FALSE(state.job);
  int asked = 0;
  auto_::Spawn counting = [&](auto_::RunStart) {
    ++asked;
    return false;
  };
  // Ticks of 16 ms, all less than 0.3 s after the refusal at 0.3. The refusal starts the pause
  // again; if it did not, each of these frames would ask for a thread.
  for (double t = 0.31; t < 0.59; t += 0.016) auto_::schedule(state, opts_with(0.4), t, counting);
  EXPECT_EQ(asked, 0) << "no thread is asked for on every frame";
  // 0.61 lies past 0.3 + 0.3, so one more request is made. It is refused too, which moves the next
  // chance to about 0.91, and the tick at 0.95 gets its run.
  auto_::schedule(state, opts_with(0.4), 0.61, counting);
  EXPECT_EQ(asked, 1);
  spawner.refuse = false;
  tick(opts_with(0.4), 0.95);
  ASSERT_EQ(spawner.runs.size(), 1u);
  // A refusal is no change of options, so the generation is still 1.
  EXPECT_EQ(spawner.runs[0].generation, 1u);
}

TEST_F(Scheduler, RunThatStoppedOnAnErrorIsNotRunAgainUntilTheOptionsChange) {
  tick(opts_with(0.4), 0.0);
  tick(opts_with(0.4), 0.3);
  ASSERT_EQ(spawner.runs.size(), 1u);
  answer(spawner.runs[0], false);  // nothing, and nobody cancelled it
  // Nearly three seconds of ticks, many pauses long, without a second start. The scheduler has to
  // remember that this generation was answered, since neither a job nor a preview is left to show
  // it.
  for (double t = 0.4; t < 3.0; t += 0.1) tick(opts_with(0.4), t);
  EXPECT_EQ(spawner.runs.size(), 1u) << "the same generation is not run again and again";
  EXPECT_FALSE(state.preview);

  tick(opts_with(0.9), 3.0);
  tick(opts_with(0.9), 3.31);
  ASSERT_EQ(spawner.runs.size(), 2u);
  EXPECT_EQ(spawner.runs[1].generation, 2u);
}

}  // namespace
}  // namespace tavelo::app
