/*
 * Finishes each part sewn as a fill and later merges gradient fills that can be sewn as one.
 * finish_fill gives the fill a ramp's two threads or an angle from sewing trials, then appends the
 * fill, its islands and its satin arms to `made`, in that order. With LaterAngles the trials keep
 * running and remember their objects by place in `made`, so they must all be settled before
 * entries there are moved or removed. join_blends does remove entries and compares fills by their
 * angles, so it belongs after the last settle.
 */
#include "autodigitize/build/region_fills.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <variant>

#include "autodigitize/build/angle_trials.hpp"
#include "color/color.hpp"
#include "autodigitize/build/columns.hpp"
#include "autodigitize/mask/mask.hpp"
#include "base/spread.hpp"
#include "strokes/strokes.hpp"
#include "design/params/params.hpp"
#include "zorl/core/cores.hpp"

namespace tavelo::autodigitize {

namespace {

using design::params::Style;
using design::params::UnderlayKind;
using design::params::UnderlayLayer;

constexpr double island_underlay_area = 25.0;  // mm²; smaller islands sew without underlay

}  // namespace

// The angle sets the rows square to `dir`, so the fade passes from row to row: a direction of (1,
// 0) gives atan2(-1, 0), or -90 degrees, and (0, 1) gives 0. One lightness test picks the threads
// and the direction together, which keeps them matched.
RampFill ramp_fill(design::Design& design, const Ramp& ramp) {
  const double la = color::cielab(ramp.thread_a.rgb).l;
  const double lb = color::cielab(ramp.thread_b.rgb).l;
  const bool b_lighter = lb > la;
  RampFill out;
  out.dir = b_lighter ? geom::Pt{-ramp.dir[0], -ramp.dir[1]} : geom::Pt{ramp.dir[0], ramp.dir[1]};
  out.thread = thread_index(design, b_lighter ? ramp.thread_b : ramp.thread_a);
  out.blend = thread_index(design, b_lighter ? ramp.thread_a : ramp.thread_b);
  out.angle = std::atan2(-out.dir.x, out.dir.y) * 180.0 / std::numbers::pi;
  return out;
}

// The half step lands between the build loop's own reports: for part 0 of 10 the loop reports 0.4,
// the trials 0.4275, and part 1 then 0.455. `count` must not be 0.
float trial_progress(std::size_t position, std::size_t count) {
  return 0.4f + 0.55f * (static_cast<float>(position) + 0.5f) / static_cast<float>(count);
}

// Works from the front of the queue, so fills get their angles in the order they were started.
// With two fills running, `keep` 1 waits for one of them and `keep` 0 for both.
bool LaterAngles::settle(std::vector<Made>& made, Progress& progress, float progress_value, std::size_t keep) {
  while (running.size() > keep) {
    Running oldest = std::move(running.front());
    running.pop_front();
    const auto angle = oldest.run->wait(progress_value, progress);
    if (!angle) return false;
    for (const std::size_t k : oldest.takers)
      if (k < made.size()) made[k].object.params.angle = *angle;
  }
  return true;
}

// A part without a fill still gets its arms; own_first and own_last are then equal and nothing is
// tied to them.
bool finish_fill(design::Design& design, std::optional<design::EmbObject> fill, const FillOutline& outline,
                 const Part& part, Progress& progress, std::vector<Made>& made, LaterAngles* pending) {
  const Region& region = part.analysis.regions[part.region];
  const std::size_t own_first = made.size();
  bool angle_later = false;  // this fill's trials run on in `pending`
  if (fill) {
    if (region.ramp) {
      const RampFill ramp = ramp_fill(design, *region.ramp);
      fill->color = ramp.thread;
      fill->params.blend = ramp.blend;
      fill->params.gradient = design::params::Gradient{fill->params.spacing, 4.0 * fill->params.spacing};
      fill->params.angle = ramp.angle;
    } else {
      const float value = trial_progress(part.position, part.order.entries.size());
      if (pending) {
        // Makes room before starting: at most one other fill may still run here, so the new one
        // brings the total to no more than most_running.
        if (!pending->settle(made, progress, value, LaterAngles::most_running - 1)) return false;
        auto run = TrialRun::start(design, *fill, fill->params.angle, value, progress);
        if (!run) return false;
        // The fill itself is appended further down with nothing added in between, so made.size()
        // is already its place.
        pending->running.push_back({std::move(run), {made.size()}});
        angle_later = true;
      } else {
        const auto angle = sews_best(design, *fill, fill->params.angle, value, progress);
        if (!angle) return false;
        fill->params.angle = *angle;
      }
    }
    if (part.opts.preset == Preset::Photo) {
      fill->params.underlay = {UnderlayLayer{UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5}};
      const auto& threads = part.analysis.threads;
      fill->name = "Photo stitch: " + (region.colour < threads.size() ? threads[region.colour].name
                                                                      : design.thread(ThreadIndex{threads.size()}).name);
    }
    // Read before the fill is moved away. When trials are still running this is only the starting
    // angle, which settle replaces in the fill and its islands alike.
    const double spacing = fill->params.spacing;
    const double angle = fill->params.angle;
    made.push_back(Made{std::move(*fill), {}, part.region, Layer::Fill});

    // Islands of this colour seen through another part sew as fills of their own, in the
    // part's own thread even when the part itself became a gradient.
    if (const auto hosted = part.order.hosts.find(part.region); hosted != part.order.hosts.end()) {
      const auto margin = static_cast<std::size_t>(std::min<std::uint64_t>(part.values.crop_margin, SIZE_MAX));
      for (const std::size_t island : hosted->second) {
        const Region& seen = part.analysis.regions[island];
        const raster::Crop crop = raster::crop(part.analysis.labels, seen.pixels, margin);
        const raster::PixelFrame frame{part.analysis.origin + geom::Pt{static_cast<double>(crop.x0),
                                                                       static_cast<double>(crop.y0)} *
                                                                  part.analysis.mm_per_px,
                                       part.analysis.mm_per_px};
        const raster::Mask later = later_mask(part.order.positions, crop.mask.width, crop.mask.height,
                                                     crop.x0, crop.y0, part.position);
        // The island reaches under the parts sewn after it by the underlap, so no gap opens along
        // their shared edge.
        const raster::Mask grown = mask::grow_into(crop.mask, later, static_cast<float>(part.values.underlap_px));
        std::vector<std::vector<design::Node>> rings;
        for (const raster::Mask& piece : mask::pieces(grown))
          for (auto& ring : strokes::outline(piece, frame, part.values.trace, 0.05)) rings.push_back(std::move(ring));
        // Skipped before new_object, so an island that traces to nothing is neither listed as a
        // taker nor added to `made`.
        if (rings.empty()) continue;
        design::EmbObject obj = new_object(design, design::Area{std::move(rings)}, Style::Tatami, part.thread);
        obj.params.spacing = spacing;
        obj.params.pull_comp = part.values.pull;
        obj.params.angle = angle;
        if (seen.area < island_underlay_area) obj.params.underlay.clear();
        // running.back() is still this fill's entry, as nothing was started or settled since. The
        // place must be noted before the push below, while made.size() is the island's own index.
        if (angle_later) pending->running.back().takers.push_back(made.size());
        made.push_back(Made{std::move(obj), {}, part.region, Layer::Fill});
      }
    }
  }

  // Satin arms over the body; the fill and its islands cover the arms' ends, so they list
  // the arms and are sewn after them.
  if (region.arms && outline.arms) {
    // Entries from own_first up to here are the fill and its islands; whatever follows is an arm.
    const std::size_t own_last = made.size();
    // Each arm's columns come from its own mask, so they are worked out on every core,
    // the largest arms first, and their objects made in the arms' order.
    const std::vector<raster::Mask> pieces = mask::pieces(*outline.arms);
    std::vector<std::size_t> largest(pieces.size());
    std::vector<std::size_t> cells(pieces.size(), 0);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      largest[k] = k;
      for (const auto on : pieces[k].data) cells[k] += on != 0 ? 1 : 0;
    }
    // Starting with the big arms keeps one long job from being left to the end. Arms of 50, 200
    // and 120 cells are worked in the order 1, 2, 0.
    std::stable_sort(largest.begin(), largest.end(), [&](std::size_t a, std::size_t b) { return cells[a] > cells[b]; });
    std::vector<std::optional<SatinParts>> worked(pieces.size());
    run_spread(
        pieces.size(), zorl::core::usable_cores(),
        [&](std::size_t k, bool) {
          const std::size_t i = largest[k];
          // `largest` holds each index once, so every job writes a slot of its own and the workers
          // need no lock.
          worked[i] = satin_parts(pieces[i], &outline.body, part.frame, part.values.trace, part.values.px_per_mm,
                                  part.values.pull, part.values.density, part.values.underlap);
        },
        [](std::size_t) { return true; });
    // Object making changes the design and `made`, so it stays on this thread, after the spread
    // work, and follows the order of the pieces however the jobs finished.
    for (std::optional<SatinParts>& arm : worked) make_satins(std::move(*arm), part.thread, design, part.region, made);
    for (std::size_t k = own_first; k < own_last; ++k) {
      for (std::size_t a = own_last; a < made.size(); ++a) made[k].with.push_back(made[a].object.id);
    }
  }
  return true;
}

namespace {

// The span of the fill's ring points across its rows, whose direction is `angle` degrees.
std::optional<std::pair<double, double>> span_across(const design::Area& area, double angle) {
  // Projects the points on the unit normal of the rows: at 0 degrees the normal is (0, 1) and the
  // span is the range of y. None comes back when no point is finite.
  const double a = angle * std::numbers::pi / 180.0;
  const double nx = -std::sin(a), ny = std::cos(a);
  std::optional<std::pair<double, double>> out;
  for (const auto& ring : area.rings)
    for (const design::Node& node : ring) {
      const double v = node.p.x * nx + node.p.y * ny;
      if (!std::isfinite(v)) continue;
      if (!out) out = std::pair{v, v};
      out->first = std::fmin(out->first, v);
      out->second = std::fmax(out->second, v);
    }
  return out;
}

// Also guards the std::get calls in join_blends, which would throw on a shape that is not an Area.
bool blended_area(const Made& m) {
  const design::EmbObject& o = m.object;
  return o.params.blend && o.params.gradient && std::holds_alternative<design::Area>(o.shape.as_variant()) &&
         (o.style == Style::Tatami || o.style == Style::SatinFill);
}

// The turn between two fill directions, in [0, 180] degrees. Half a turn keeps the rows
// but runs the fade the other way.
double turn_between(double a, double b) {
  // Directions of 350 and 5 degrees differ by 345, so the turn is 15. A non-finite angle counts as
  // 180, far over the join limit, and so never joins.
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::isfinite(d) ? std::fmin(d, 360.0 - d) : 180.0;
}

}  // namespace

// Each surviving fill is compared with those after it. Its span and tolerance are taken once,
// before rings are added, so a chain of small shifts cannot drift away from the first fill.
void join_blends(std::vector<Made>& made) {
  std::vector<bool> gone(made.size(), false);
  std::map<std::uint64_t, ObjectId> into;  // id of a joined fill -> id of the fill it joined
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (gone[i] || !blended_area(made[i])) continue;
    design::EmbObject& first = made[i].object;
    const auto& first_area = std::get<design::Area>(first.shape.as_variant());
    const auto span = span_across(first_area, first.params.angle);
    if (!span) continue;
    // A fade 40 mm long allows 2 mm at either end; one of 10 mm would allow 0.5 and gets the 1 mm
    // minimum.
    const double tol = std::fmax(blend_join_span_mm, blend_join_span_share * (span->second - span->first));
    // Everything but the direction and the outline must agree.
    design::params::Params same = first.params;
    for (std::size_t j = i + 1; j < made.size(); ++j) {
      if (gone[j] || !blended_area(made[j])) continue;
      const design::EmbObject& other = made[j].object;
      // Copying the candidate's angle takes the angle out of the comparison below; it has its own
      // tolerance.
      same.angle = other.params.angle;
      if (other.color != first.color || other.style != first.style || other.params != same) continue;
      if (turn_between(other.params.angle, first.params.angle) > blend_join_angle_deg) continue;
      const auto& area = std::get<design::Area>(other.shape.as_variant());
      // Measured across the first fill's rows, not the candidate's own, so both spans lie on the
      // same axis.
      const auto s = span_across(area, first.params.angle);
      if (!s || std::fabs(s->first - span->first) > tol || std::fabs(s->second - span->second) > tol) continue;
      auto& rings = std::get<design::Area>(first.shape.as_variant()).rings;
      rings.insert(rings.end(), area.rings.begin(), area.rings.end());
      for (const ObjectId id : made[j].with)
        if (std::find(made[i].with.begin(), made[i].with.end(), id) == made[i].with.end()) made[i].with.push_back(id);
      // The first fill can no longer be joined to another, since only later entries are ever
      // marked gone. One lookup therefore always leads to a surviving id.
      into[other.id.value] = first.id;
      gone[j] = true;
    }
  }
  if (into.empty()) return;
  std::vector<Made> kept;
  kept.reserve(made.size());
  for (std::size_t i = 0; i < made.size(); ++i)
    if (!gone[i]) kept.push_back(std::move(made[i]));
  for (Made& m : kept) {
    std::vector<ObjectId> with;
    for (ObjectId id : m.with) {
      if (const auto it = into.find(id.value); it != into.end()) id = it->second;
      // Renaming can produce the object's own id or a repeat: if 7 was joined into 4, a list of 4
      // and 7 becomes just 4.
      if (id != m.object.id && std::find(with.begin(), with.end(), id) == with.end()) with.push_back(id);
    }
    m.with = std::move(with);
  }
  made = std::move(kept);
}

}  // namespace tavelo::autodigitize
