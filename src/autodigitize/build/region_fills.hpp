// The finish of a part sewn as a fill: its angle from sewing trials or, across a colour
// gradient, a blended fill of two threads; the photo fills' own underlay and name; the
// islands of its colour that show through another part; its satin arms tied to the fill.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "autodigitize/options/analysis.hpp"
#include "autodigitize/build/angle_trials.hpp"
#include "autodigitize/build/made.hpp"
#include "autodigitize/options/options.hpp"
#include "autodigitize/build/order.hpp"
#include "autodigitize/build/outlines.hpp"
#include "raster/raster.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::autodigitize {

// A blended fill across a ramp: the lighter end's thread sewn with the darker one blended
// in, rows turned across the direction towards the lighter end.
struct RampFill {
  ThreadIndex thread;  // the lighter end (A on equal lightness)
  ThreadIndex blend;   // the darker end
  geom::Pt dir;        // the ramp's direction, turned round when B is the lighter end
  double angle = 0.0;  // degrees
};
RampFill ramp_fill(design::Design& design, const Ramp& ramp);

// The trials' progress value for the part at `position` of `count` parts.
float trial_progress(std::size_t position, std::size_t count);

// What the per-part loop knows about the part being made.
struct Part {
  const Analysis& analysis;
  const AutoOpts& opts;
  const BuildValues& values;
  const RegionOrder& order;
  std::size_t position = 0;  // in the region order
  std::size_t region = 0;    // in the analysis's regions
  ThreadIndex thread;        // the part's colour's design thread
  raster::PixelFrame frame;  // the part's crop
};

// Fill-angle trials left running while the later parts are made, at most two fills' at a
// time so that the workers of many fills never pile up: per fill, the made objects that
// take the chosen angle (the fill and its islands) by their places in the made list.
struct LaterAngles {
  static constexpr std::size_t most_running = 2;

  struct Running {
    std::unique_ptr<TrialRun> run;
    std::vector<std::size_t> takers;
  };
  std::deque<Running> running;  // oldest first

  // Waits for the trials of the oldest fills until at most `keep` run, and gives each its
  // angle; false when the person cancelled. The waits report `progress_value`, the value
  // of the part being made, so that the progress never goes back.
  bool settle(std::vector<Made>& made, Progress& progress, float progress_value, std::size_t keep = 0);
};

// Finishes the part's fill (none when its outline gave no ring), makes its see-through
// islands and its satin arms, and appends them to `made`. False when the person cancelled
// during the trials; `made` may then hold part of this region and is to be dropped. With
// `pending` the fill's trials are left running there (once at most one other fill's run),
// and its objects take the angle when they are settled.
bool finish_fill(design::Design& design, std::optional<design::EmbObject> fill, const FillOutline& outline,
                 const Part& part, Progress& progress, std::vector<Made>& made, LaterAngles* pending = nullptr);

// How far apart in direction (degrees) and in where their fades begin and end (mm, or that
// share of the fade's length if more) blended fills may lie and still be sewn as one.
inline constexpr double blend_join_angle_deg = 10.0;
inline constexpr double blend_join_span_mm = 1.0;
inline constexpr double blend_join_span_share = 0.05;

// Blended fills of one pair of threads whose fades run the same way over the same rows
// become one fill with the rings of all: sewn apart, each sews both threads, so the design
// changes thread twice for every part where once would do. The fill takes the place, the
// direction and the covered objects of the first; what covered a joined fill covers it.
void join_blends(std::vector<Made>& made);

}  // namespace tavelo::autodigitize
