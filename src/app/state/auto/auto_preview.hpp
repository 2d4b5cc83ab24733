// One preview run of the auto-digitize sheet: a whole digitize of the artwork on a worker
// (analysis, objects, plan) drawn into a quick picture of the stitches, and the scheduling
// that starts a run once the options have rested, cancels a stale one and keeps only the
// answer of the generation now in force.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/state/auto/auto_jobs.hpp"
#include "autodigitize/options/analysis.hpp"
#include "autodigitize/options/options.hpp"
#include "design/design.hpp"
#include "image/image.hpp"
#include "pattern/pattern.hpp"
#include "production/palettes.hpp"

namespace tavelo::app {
namespace auto_ {

struct AutoState;

// The picture is drawn at most this many pixels a side; the labels cover the whole grid.
inline constexpr std::uint32_t max_picture_side = 4000;
// A 2 mm cell with more stitches per mm² than this counts as too dense.
inline constexpr double dense_per_mm2 = 11.0;
// How long the options must rest before a run starts, and the repaint interval while
// anything is pending (seconds): ten times a second, as for every background job, so
// the run keeps its cores.
inline constexpr double quiet_seconds = 0.3;
inline constexpr double repaint_seconds = 0.1;

// What one run made.
struct Preview {
  autodigitize::Analysis analysis;
  design::Design design;  // the blank design with the run's objects and threads
  autodigitize::AutoResult result;
  image::RgbaImage image;            // the stitches, at most max_picture_side a side
  std::vector<std::int32_t> labels;  // region per grid pixel, -1 none; the whole grid
  std::uint64_t generation = 0;
  std::size_t stitches = 0;
  std::size_t trims = 0;
  std::size_t colours = 0;
  std::size_t dense_cells = 0;
};

// The slot a run leaves its answer in: nothing yet, or answered (a preview, or none when
// it was cancelled or stopped on an error).
struct PreviewSlot {
  std::mutex lock;
  std::optional<std::optional<Preview>> answer;
};

// The run in progress, shared with its worker.
struct PreviewJob {
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::uint64_t generation = 0;
  std::shared_ptr<PreviewSlot> slot = std::make_shared<PreviewSlot>();
};

// One run: none when `cancel` was raised before it finished. With `slow`, every progress
// report above the highest so far sleeps that long first.
std::optional<Preview> make_preview(const image::RgbaImage& image, const autodigitize::AutoOpts& opts,
                                    const production::Palette* palette, design::Design design, std::uint64_t generation,
                                    const std::atomic<bool>& cancel, std::optional<std::chrono::milliseconds> slow);

// The same run with the naps of the slow-down handed to `nap`, so a test can count them
// or raise `cancel` between reports.
std::optional<Preview> make_preview(const image::RgbaImage& image, const autodigitize::AutoOpts& opts,
                                    const production::Palette* palette, design::Design design, std::uint64_t generation,
                                    const std::atomic<bool>& cancel, std::optional<std::chrono::milliseconds> slow,
                                    const Nap& nap);

// The progress callback of a run: with `slow`, naps that long on every report above the
// highest so far; answers false once `cancel` is raised.
autodigitize::Progress run_progress(const std::atomic<bool>& cancel, std::optional<std::chrono::milliseconds> slow,
                                    Nap nap);

// What a run makes of its finished digitize: the plan, its counts and dense cells, the
// picture (at most max_picture_side a side, at least 1) and the labels of the whole grid.
Preview finish_preview(autodigitize::Analysis analysis, design::Design design, autodigitize::AutoResult result,
                       std::uint64_t generation);

// The planned stitches drawn on a transparent picture of width x height pixels whose
// pixel (0, 0) lies at `origin` (mm), `mm_per_px` millimetres a pixel: shaded thread with
// a highlight, a stop keeping the line, a jump or trim moving without drawing, colour
// past the last block black.
image::RgbaImage stitch_picture(const pattern::Pattern& plan, std::uint32_t width, std::uint32_t height,
                                geom::Pt origin, double mm_per_px);

// What the scheduler hands a spawner: the options and generation of the run and the two
// values it shares with the worker. The spawner copies the artwork, the blank design and
// the palette into the worker itself; false when no thread could be started.
struct RunStart {
  autodigitize::AutoOpts opts;
  std::uint64_t generation = 0;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::shared_ptr<PreviewSlot> slot;
};
using Spawn = std::function<bool(RunStart)>;

// The preview half of the sheet's step, a pure function of the state, this frame's
// options (none without artwork or placement), the subject flag and the clock: takes up a
// finished answer, counts a change of options, starts or cancels runs through `spawn`.
// Answers whether a repaint is wanted in `repaint_seconds`. A run that answers nothing
// though nobody cancelled it (it stopped on an error) stays recorded, so its generation is
// not run again until the options change; a refused spawn waits another pause. When a new
// preview arrives, the old picture's texture stays in `preview_texture` under a generation
// no preview has, for the preview column to free and replace.
bool schedule(AutoState& state, const std::optional<autodigitize::AutoOpts>& opts, double now, const Spawn& spawn);

// A copy of the document's design for a run to build into: hoop, backdrop, production,
// sewing settings, guides and next id kept, no objects and no threads.
design::Design blank_design(const design::Design& design);

// The sheet's spawner: runs `make_preview` on a worker of `workers` over its own copies of
// the artwork, the blank design and the palette, and leaves the answer in `run.slot`. The
// run's cancel flag is the one `workers` raises at exit. An exception inside the run is
// logged and answered as nothing; false, with a log line, when no thread could be started.
bool start_run(JobWorkers& workers, RunStart run, image::RgbaImage image, design::Design blank,
               std::optional<production::Palette> palette, std::optional<std::chrono::milliseconds> slow, LogLine log);

}  // namespace auto_
}  // namespace tavelo::app
