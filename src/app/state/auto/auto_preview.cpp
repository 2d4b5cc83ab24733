// The preview run: the digitize on a worker, the quick picture of its stitches, and the
// scheduler that decides on the window's thread when a run starts and which answer shows.
#include "app/state/auto/auto_preview.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/state/auto/auto_state.hpp"
#include "autodigitize/analyze/analyze.hpp"
#include "autodigitize/digitize/digitize.hpp"
#include "preview/preview.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/plan/survey/survey.hpp"

namespace tavelo::app {
namespace auto_ {

namespace {
// Named apart: the module is built in unity batches with its neighbours.
namespace preview_detail {

constexpr double dense_cell_mm = 2.0;
constexpr float thread_width_mm = 0.38f;
constexpr float shade = 0.62f;
constexpr float highlight_width = 0.45f;
constexpr float highlight_shift = 0.12f;
constexpr float highlight_lift = 0.35f;

// A texture key no preview has, so the preview column frees the old picture and uploads
// the new one instead of reusing it.
constexpr std::uint64_t stale_texture = std::numeric_limits<std::uint64_t>::max();

// Clamped before the cast, because converting a float outside the byte's range is undefined.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(std::trunc(v), 0.0f, 255.0f)); }

Rgb darker(Rgb c) { return Rgb{channel(c.r * shade), channel(c.g * shade), channel(c.b * shade)}; }
Rgb lighter(Rgb c) {
  // Moves a channel 35% of the way to white, so 100 becomes 154 and 255 stays 255, with no
  // overflow.
  const auto lift = [](std::uint8_t v) { return channel(v + (255.0f - v) * highlight_lift); };
  return Rgb{lift(c.r), lift(c.g), lift(c.b)};
}

std::uint32_t picture_side(std::size_t grid) {
  // An empty grid still gets a side of 1, so the picture is never without pixels.
  if (grid == 0) return 1;
  return static_cast<std::uint32_t>(std::min<std::size_t>(grid, max_picture_side));
}

void sleep_for(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

// What a worker owns for its run: copies, so the document may change meanwhile.
struct RunInputs {
  RunStart run;
  image::RgbaImage image;
  design::Design blank;
  std::optional<production::Palette> palette;
  std::optional<std::chrono::milliseconds> slow;
  // Called on the worker's thread when a run fails, so it must be usable away from the window's
  // thread.
  LogLine log;
};

// Catches everything, since an exception escaping a thread's function ends the program. A failed
// or cancelled run still leaves an answer, an empty one, and schedule tells the two apart by the
// cancel flag.
void run_worker(RunInputs& in) {
  std::optional<Preview> made;
  try {
    made = make_preview(in.image, in.run.opts, in.palette ? &*in.palette : nullptr, std::move(in.blank),
                        in.run.generation, *in.run.cancel, in.slow);
  } catch (const std::exception& e) {
    if (in.log) in.log(std::string("preview run failed: ") + e.what());
  } catch (...) {
    if (in.log) in.log("preview run failed on an unknown exception");
  }
  // The copies go before the answer is seen, so a run taken up holds no memory.
  in.image = {};
  in.run.opts = {};
  in.palette.reset();
  const std::lock_guard held(in.run.slot->lock);
  // The outer optional says the run is over, the inner one whether it made a preview. This engages
  // the outer even when made is empty.
  in.run.slot->answer.emplace(std::move(made));
}

}  // namespace preview_detail
}  // namespace

// The returned function holds cancel by reference, so the flag must outlive it. It answers false
// once cancelled, which asks the work to stop.
autodigitize::Progress run_progress(const std::atomic<bool>& cancel, std::optional<std::chrono::milliseconds> slow,
                                    Nap nap) {
  return [&cancel, slow, nap = std::move(nap), highest = -1.0f](float fraction) mutable {
    // Naps only when the fraction passes the highest seen, so repeated reports cost nothing extra:
    // 0, 0.2, 0.2, 0.5 nap three times. Starting at -1 lets a first report of 0 count.
    if (slow && fraction > highest) {
      highest = fraction;
      if (nap) nap(*slow);
    }
    // Relaxed order is enough because the flag announces no other data; the answer itself travels
    // under the slot's lock.
    return !cancel.load(std::memory_order_relaxed);
  };
}

std::optional<Preview> make_preview(const image::RgbaImage& image, const autodigitize::AutoOpts& opts,
                                    const production::Palette* palette, design::Design design, std::uint64_t generation,
                                    const std::atomic<bool>& cancel, std::optional<std::chrono::milliseconds> slow) {
  return make_preview(image, opts, palette, std::move(design), generation, cancel, slow, Nap(preview_detail::sleep_for));
}

std::optional<Preview> make_preview(const image::RgbaImage& image, const autodigitize::AutoOpts& opts,
                                    const production::Palette* palette, design::Design design, std::uint64_t generation,
                                    const std::atomic<bool>& cancel, std::optional<std::chrono::milliseconds> slow,
                                    const Nap& nap) {
  // One progress function serves both stages, so a cancel can end the run in either, and an empty
  // result from either ends it with no preview.
  autodigitize::Progress progress = run_progress(cancel, slow, nap);
  std::optional<autodigitize::Analysis> analysis = autodigitize::analyze(image, opts, palette, progress);
  if (!analysis) return std::nullopt;
  std::optional<autodigitize::AutoResult> result = autodigitize::build(*analysis, opts, design, progress);
  if (!result) return std::nullopt;
  return finish_preview(std::move(*analysis), std::move(design), std::move(*result), generation);
}

Preview finish_preview(autodigitize::Analysis analysis, design::Design design, autodigitize::AutoResult result,
                       std::uint64_t generation) {
  using namespace preview_detail;
  pattern::Pattern plan;
  stitch::plan::assemble(plan, design, design.sewing);

  Preview out;
  const auto map = stitch::plan::DensityMap::make(plan, dense_cell_mm);
  for (std::uint32_t row = 0; row < map.rows; ++row) {
    for (std::uint32_t col = 0; col < map.cols; ++col) {
      if (map.density(col, row) > dense_per_mm2) ++out.dense_cells;
    }
  }

  const std::size_t grid_w = analysis.labels.width;
  const std::size_t grid_h = analysis.labels.height;
  // The picture keeps the analysis's scale even when its sides were capped, so for a larger grid
  // it shows the top-left part instead of a shrunken whole.
  out.image = stitch_picture(plan, picture_side(grid_w), picture_side(grid_h), analysis.origin, analysis.mm_per_px);

  // Sized to exactly the grid, which is what grid_size later checks. -1 marks a pixel of no part,
  // and where two regions list the same pixel the later one wins.
  out.labels.assign(grid_w * grid_h, -1);
  for (std::size_t r = 0; r < analysis.regions.size(); ++r) {
    for (const std::uint32_t px : analysis.regions[r].pixels) {
      // The analysis keeps its pixels inside the grid; a stray one is not worth a crash.
      if (px < out.labels.size()) out.labels[px] = static_cast<std::int32_t>(r);
    }
  }

  out.stitches = plan.count(pattern::Cmd::Stitch);
  out.trims = plan.count(pattern::Cmd::Trim);
  out.colours = plan.colours.size();
  out.generation = generation;
  // The moves come last because the plan, picture and labels above are all made from analysis and
  // design.
  out.analysis = std::move(analysis);
  out.design = std::move(design);
  out.result = std::move(result);
  return out;
}

image::RgbaImage stitch_picture(const pattern::Pattern& plan, std::uint32_t width, std::uint32_t height,
                                geom::Pt origin, double mm_per_px) {
  using namespace preview_detail;
  width = std::min(width, max_picture_side);
  height = std::min(height, max_picture_side);
  preview::Image picture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0)};
  // An unusable scale leaves the picture fully transparent instead of dividing by it.
  if (std::isfinite(mm_per_px) && mm_per_px > 0.0) {
    const double s = 1.0 / mm_per_px;
    // At 0.1 mm per pixel the thread is 3.8 pixels wide; at 0.5 it would be 0.76 and is raised to
    // 1 so that it stays visible.
    const float w = std::max(static_cast<float>(s) * thread_width_mm, 1.0f);
    const float shift = -highlight_shift * w;
    const auto at = [&](const pattern::Stitch& st) {
      // Stitch coordinates are divided by 10 to match the origin's millimetres: x = 250 with
      // origin 5 at 0.1 mm per pixel lands on (25 - 5) * 10 = 200.
      return std::pair{static_cast<float>((st.x / 10.0 - origin.x) * s),
                       static_cast<float>((st.y / 10.0 - origin.y) * s)};
    };
    std::optional<std::pair<float, float>> previous;
    std::size_t block = 0;
    for (const pattern::Stitch& st : plan.stitches) {
      bool end = false;
      switch (st.cmd) {
        case pattern::Cmd::Stitch: {
          const auto here = at(st);
          // The first stitch has nowhere to come from, so it only sets the starting point.
          if (previous) {
            const Rgb colour = block < plan.colours.size() ? plan.colours[block].rgb : Rgb{0, 0, 0};
            const auto [x0, y0] = *previous;
            const auto [x1, y1] = here;
            preview::line(picture, x0, y0, x1, y1, w, darker(colour));
            // Drawn after the dark line so that it lies on top, shifted up and left by a share of
            // the width.
            preview::line(picture, x0 + shift, y0 + shift, x1 + shift, y1 + shift, highlight_width * w, lighter(colour));
          }
          previous = here;
          break;
        }
        case pattern::Cmd::Jump:
        // Moves the needle without drawing, so the next stitch starts from here.
        case pattern::Cmd::Trim: previous = at(st); break;
        case pattern::Cmd::Stop: break;
        // Only the colour advances; the position is kept, so a stitch directly after it is drawn
        // from the old position in the new colour.
        case pattern::Cmd::ColorChange: ++block; break;
        // A break here would leave only the switch, so a flag carries the end out to the loop.
        case pattern::Cmd::End: end = true; break;
      }
      if (end) break;
    }
  }
  return image::RgbaImage{picture.width, picture.height, std::move(picture.rgba)};
}

// Takes up a finished run first, then notes changed options, then starts a run if one is due. The
// order lets an answer be judged against the generation it was made for before a change raises the
// number.
bool schedule(AutoState& state, const std::optional<autodigitize::AutoOpts>& opts, double now, const Spawn& spawn) {
  using namespace preview_detail;
  // Take-up: never wait for the worker; a slot it holds this moment is tried next frame.
  if (state.job) {
    PreviewJob& job = *state.job;
    std::optional<std::optional<Preview>> answer;
    {
      const std::unique_lock held(job.slot->lock, std::try_to_lock);
      if (held.owns_lock()) {
        answer = std::move(job.slot->answer);
        // Moving from an optional leaves it engaged, so it is reset here to keep the same answer
        // from being taken twice.
        job.slot->answer.reset();
      }
    }
    if (answer) {
      if (*answer) {
        // An answer from an older generation is thrown away, but its job is still cleared below.
        if (job.generation == state.generation) {
          state.preview = std::move(**answer);
          if (state.preview_texture) state.preview_texture->generation = stale_texture;
        }
        state.job.reset();
      } else if (job.cancel->load(std::memory_order_relaxed)) {
        state.job.reset();
      }
      // A run nobody cancelled that answers nothing stopped on an error: it stays recorded,
      // spent, so its generation is waited on instead of being run again and again; the
      // next change of options replaces it.
    }
  }

  // Placed after the take-up, so a finished preview is still accepted while there are no options
  // to run.
  if (!opts) return false;

  if (!state.last || state.last->first != *opts || state.last->second != state.subject_on) {
    state.last.emplace(*opts, state.subject_on);
    state.changed_at = now;
    // Raising the number makes the shown preview and any running job stale at once, without
    // stopping the job yet.
    ++state.generation;
  }

  const bool current = state.preview && state.preview->generation == state.generation;
  // Each change restarts the pause: with changes at 10.0 and 10.2, it is counted from 10.2.
  const bool quiet = now - state.changed_at >= quiet_seconds;
  if (!current && quiet && (!state.job || state.job->generation != state.generation)) {
    // A stale run is stopped only now that its successor starts.
    if (state.job) state.job->cancel->store(true, std::memory_order_relaxed);
    PreviewJob job;
    job.generation = state.generation;
    // The worker gets the same cancel flag and slot that the job record keeps. With no spawn
    // function this counts as a failed start, and the generation stays the same for the retry.
    const bool started = spawn && spawn(RunStart{*opts, job.generation, job.cancel, job.slot});
    state.job.reset();
    if (started) {
      state.job = std::move(job);
    } else {
      // No thread this time: try again after another pause, not on every frame.
      state.changed_at = now;
    }
  }

  return state.job.has_value() || !current || state.words_job.running() || state.subject_job.running();
}

design::Design blank_design(const design::Design& design) {
  design::Design blank = design.clone();
  // Only the objects and threads go; the clone keeps the rest, such as the sewing settings
  // finish_preview assembles the plan with.
  blank.objects.clear();
  blank.threads.clear();
  return blank;
}

bool start_run(JobWorkers& workers, RunStart run, image::RgbaImage image, design::Design blank,
               std::optional<production::Palette> palette, std::optional<std::chrono::milliseconds> slow, LogLine log) {
  using namespace preview_detail;
  // run_worker dereferences both, so a run without them is refused before any thread is involved.
  if (!run.cancel || !run.slot) return false;
  // Taken before run is moved into the inputs below. The log is likewise copied rather than moved,
  // because the catch still needs it.
  auto cancel = run.cancel;
  auto in = std::make_shared<RunInputs>(
      RunInputs{std::move(run), std::move(image), std::move(blank), std::move(palette), slow, log});
  try {
    // The lambda shares ownership of the inputs, which keeps them alive for the worker after this
    // function returns.
    workers.start(std::move(cancel), [in] { run_worker(*in); });
  } catch (const std::system_error& e) {
    if (log) log(std::string("no worker thread for a preview run: ") + e.what());
    // Tells schedule that nothing started, so it waits another pause before trying again.
    return false;
  }
  return true;
}

}  // namespace auto_
}  // namespace tavelo::app
