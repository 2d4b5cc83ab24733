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
// anything is pending (seconds).
inline constexpr double quiet_seconds = 0.3;
inline constexpr double repaint_seconds = 0.06;

// What one run made.
struct Preview {
  autodigitize::Analysis analysis;
  design::Design design;              // the blank design with the run's objects and threads
  autodigitize::AutoResult result;
  image::RgbaImage image;             // the stitches, at most max_picture_side a side
  std::vector<std::int32_t> labels;   // region per grid pixel, -1 none; the whole grid
  std::uint64_t generation = 0;
  std::size_t stitches = 0;
  std::size_t trims = 0;
  std::size_t colours = 0;
  std::size_t dense_cells = 0;
};

// The slot a run leaves its answer in: nothing yet, or answered (a preview, or none when
// it was cancelled).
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
                                    const production::Palette* palette, design::Design design,
                                    std::uint64_t generation, const std::atomic<bool>& cancel,
                                    std::optional<std::chrono::milliseconds> slow);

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
// Answers whether a repaint is wanted in `repaint_seconds`.
bool schedule(AutoState& state, const std::optional<autodigitize::AutoOpts>& opts, double now, const Spawn& spawn);

}  // namespace auto_
}  // namespace tavelo::app
