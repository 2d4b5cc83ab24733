#include "app/state/auto/clickstitch.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/auto/art_map.hpp"
#include "app/state/auto/auto_state.hpp"
#include "autodigitize/digitize/digitize.hpp"
#include "design/paths/node_path.hpp"
#include "raster/raster.hpp"
#include "strokes/strokes.hpp"

namespace tavelo::app {
namespace clickstitch {

std::int64_t micrometres(double mm) {
  const double v = mm * 1000.0;
  if (std::isnan(v)) return 0;
  // Saturated by hand: llround leaves a value beyond the range unspecified. std::round
  // rounds halves away from zero, and a double this large is already whole.
  constexpr double top = 9223372036854775808.0;  // 2^63, just past the largest value
  if (v >= top) return std::numeric_limits<std::int64_t>::max();
  if (v <= -top) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::round(v));
}

ArtKey art_key(const Artwork& artwork, const design::Backdrop& backdrop) {
  return ArtKey{auto_::art_key(artwork), micrometres(backdrop.center.x), micrometres(backdrop.center.y),
                micrometres(backdrop.width_mm)};
}

Built build_one(const ArtMap& map, std::size_t region, autodigitize::RegionKind kind, const design::Design& design) {
  autodigitize::Analysis analysis = map.analysis;
  for (std::size_t i = 0; i < analysis.regions.size(); ++i) {
    autodigitize::Region& r = analysis.regions[i];
    if (i == region) {
      r.kind = kind;
      r.arms = false;
    } else {
      r.kind = autodigitize::RegionKind::Skip;
    }
  }
  // One part, and nothing besides it: a patch's border and base and lifted words belong
  // to digitizing the whole artwork, not to a click on one of its parts.
  analysis.patch.reset();
  analysis.words.clear();
  Built out{{}, design.clone()};
  const std::size_t n = out.design.objects.size();
  autodigitize::Progress go_on = [](float) { return true; };
  (void)autodigitize::build(analysis, map.opts, out.design, go_on);
  auto& objects = out.design.objects;
  if (objects.size() > n) {
    out.objects.assign(std::make_move_iterator(objects.begin() + static_cast<std::ptrdiff_t>(n)),
                       std::make_move_iterator(objects.end()));
    objects.resize(n);
  }
  return out;
}

ThreadIndex thread_slot(design::Design& design, const design::Thread& thread) {
  for (std::size_t i = 0; i < design.threads.size(); ++i) {
    const design::Thread& t = design.threads[i];
    if (t.rgb == thread.rgb && t.code == thread.code && t.name == thread.name) return ThreadIndex{i};
  }
  design.threads.push_back(thread);
  return ThreadIndex{design.threads.size() - 1};
}

namespace {
namespace click_detail {

using autodigitize::RegionKind;

constexpr double widest_satin_mm = 7.0;
constexpr double narrowest_fill_mm = 1.0;
constexpr double repaint_seconds = job_repaint_seconds;

std::optional<RegionKind> kind_for(Tool tool) {
  switch (tool) {
    case Tool::Run: return RegionKind::Run;
    case Tool::Satin: return RegionKind::Satin;
    case Tool::Fill: return RegionKind::Fill;
    default: return std::nullopt;
  }
}

std::string_view kind_word(Tool tool) {
  switch (tool) {
    case Tool::Fill: return "fill";
    case Tool::Satin: return "satin";
    default: return "run";
  }
}

// The design with every field but its objects, which a part's build neither reads nor
// keeps: copying them would cost the window's thread time for nothing.
design::Design without_objects(design::Design& design) {
  std::vector<design::EmbObject> held = std::exchange(design.objects, {});
  struct PutBack {
    design::Design& design;
    std::vector<design::EmbObject>& held;
    ~PutBack() { design.objects = std::move(held); }
  } put_back{design, held};
  return design.clone();
}

// A run round the part's outline: one closed Run per traced ring, in the part's thread.
Built traced_runs(const ArtMap& map, std::size_t region, design::Design design) {
  const autodigitize::Analysis& a = map.analysis;
  const autodigitize::Region& part = a.regions[region];
  const raster::Crop crop = raster::crop(a.labels, part.pixels, 2);
  const raster::PixelFrame frame{
      a.origin + geom::Pt{static_cast<double>(crop.x0), static_cast<double>(crop.y0)} * a.mm_per_px, a.mm_per_px};
  const strokes::TraceOpts trace{0.6, 60.0, 4.0, 10, 45.0, 2.4, 1.0};
  const auto rings = strokes::outline(crop.mask, frame, trace, 0.0);
  Built out{{}, std::move(design)};
  const design::Thread thread = part.colour < a.threads.size() ? a.threads[part.colour]
                                                               : out.design.thread(ThreadIndex{part.colour});
  const ThreadIndex slot = thread_slot(out.design, thread);
  for (const auto& ring : rings) {
    (void)out.design.add_with(design::Path{ring, true}, Style::Run, Params::for_style(Style::Run), slot);
    out.objects.push_back(std::move(out.design.objects.back()));
    out.design.objects.pop_back();
  }
  return out;
}

// Drops every ring whose first point lies inside another ring of the area.
void drop_holes(design::Area& area) {
  std::vector<geom::Ring> flat;
  flat.reserve(area.rings.size());
  for (const auto& ring : area.rings) flat.push_back(design::paths::flatten(ring, true));
  std::vector<std::vector<design::Node>> kept;
  for (std::size_t i = 0; i < area.rings.size(); ++i) {
    bool inside = false;
    for (std::size_t j = 0; j < flat.size() && !inside && !flat[i].empty(); ++j) {
      if (j == i || flat[j].size() <= 2) continue;
      inside = geom::point_in_rings(flat[i].front(), std::span<const geom::Ring>(&flat[j], 1));
    }
    if (!inside) kept.push_back(std::move(area.rings[i]));
  }
  area.rings = std::move(kept);
}

bool is_area_shape(const design::Shape& shape) { return std::holds_alternative<design::Area>(shape); }

}  // namespace click_detail
}  // namespace
}  // namespace clickstitch

namespace {
namespace click_steps {

using namespace clickstitch;
using namespace clickstitch::click_detail;

// A click up to its job: the part under the point, the width checks, and the job that
// makes the objects from copies of what it needs.
void start(App& app, const Click& click) {
  const SharedMap map = app.art();
  if (!map) return;
  const std::optional<std::size_t> region = map->region_at(click.at);
  if (!region) return;
  const std::optional<RegionKind> kind = kind_for(click.tool);
  if (!kind) return;

  // A width that is not a number passes both checks.
  const double w = map->analysis.regions[*region].width;
  const auto refuse = [&](std::string_view what, std::string_view button, Tool retry) {
    app.toasts.push_back(Toast{fmt::format("{} ({} at its widest)", what, production::fmt(app.library.units, w)),
                               std::pair{std::string(button), ToastAction{ToastAction::StitchRegion{retry, click.at}}},
                               -1.0, true});
  };
  if (click.tool == Tool::Satin && w > widest_satin_mm) {
    return refuse("Too wide for a satin", "Make it a fill?", Tool::Fill);
  }
  if (click.tool == Tool::Fill && w < narrowest_fill_mm) {
    return refuse("Too narrow for a fill", "Make it a satin?", Tool::Satin);
  }

  Doc& d = app.front;
  design::Design blank = without_objects(d.design);
  const bool traced = click.tool == Tool::Run && app.trace_outline;
  Making making{click, d.design.threads, d.design.next_id, {}};
  auto_::LogLine log = job_log(app);
  making.job = auto_::Pending<Made>::start(
      app.job_workers,
      [map, region = *region, kind = *kind, traced, blank = std::move(blank)]() mutable -> auto_::Answer<Made> {
        Built built = traced ? traced_runs(*map, region, std::move(blank)) : build_one(*map, region, kind, blank);
        return Made{std::move(built.objects), std::move(built.design.threads), built.design.next_id};
      },
      nullptr, std::move(log));
  d.art().making = std::move(making);
}

// What the landed job made becomes part of the design, on the window's thread, as one edit.
void land(App& app, const Click& click, Made made) {
  Doc& d = app.front;
  if (made.objects.empty()) {
    app.toast_err("That shape is too small to make into stitches");
    return;
  }

  // The values the click's tool gives new objects, whichever tool is active now.
  const Tool active = std::exchange(app.tool, click.tool);
  app.sync_new_params();
  const Params params = app.new_params;
  app.tool = active;
  app.sync_new_params();

  for (design::EmbObject& o : made.objects) {
    if (click.tool == Tool::Run && (o.style == Style::Run || o.style == Style::Bean)) {
      o.params = params;
    } else if (click.tool == Tool::Satin && o.style == Style::Satin) {
      Params kept = params;
      if (std::holds_alternative<design::Path>(o.shape)) {
        // A centre-line satin keeps the width the digitizer measured along it.
        kept.width = o.params.width;
        kept.width_end = o.params.width_end;
        kept.width_stops = o.params.width_stops;
        kept.width_straight = o.params.width_straight;
      }
      o.params = std::move(kept);
    } else if (click.tool == Tool::Fill && design::params::is_area(o.style)) {
      const auto allowed = design::allowed_styles(o.shape, o.link.has_value());
      if (std::find(allowed.begin(), allowed.end(), app.fill_style) != allowed.end()) {
        const double angle = o.params.angle;
        o.style = app.fill_style;
        o.params = params;
        o.params.angle = angle;  // the digitizer's direction for this part
      }
    }
    if (app.ignore_holes) {
      if (auto* area = std::get_if<design::Area>(&o.shape)) drop_holes(*area);
    }
    if (click.alt && app.last_thread && app.last_thread->value < made.threads.size()) o.color = *app.last_thread;
    o.invalidate();
  }

  d.design.threads = std::move(made.threads);
  d.design.next_id = ObjectId{std::max(d.design.next_id.value, made.next_id.value)};

  const std::string_view word = kind_word(click.tool);
  design::EmbObject* last = click.shift && !app.last_made.empty() ? d.design.get(app.last_made.front()) : nullptr;
  if (click.shift && made.objects.size() == 1 && is_area_shape(made.objects.front().shape) && last != nullptr &&
      design::params::is_area(last->style) && is_area_shape(last->shape)) {
    auto& into = std::get<design::Area>(last->shape).rings;
    auto& rings = std::get<design::Area>(made.objects.front().shape).rings;
    into.insert(into.end(), std::make_move_iterator(rings.begin()), std::make_move_iterator(rings.end()));
    last->invalidate();
    app.last_thread = last->color;
    d.selection = app.last_made;
    app.toast(fmt::format("Added to the last {}", word));
  } else {
    std::vector<ObjectId> ids;
    for (const auto& o : made.objects) ids.push_back(o.id);
    if (click.shift && !app.last_made.empty()) {
      const std::uint64_t group = d.design.next_id.value;
      d.design.next_id = ObjectId{group + 1};
      for (const ObjectId id : app.last_made) {
        if (design::EmbObject* o = d.design.get(id)) o->group = group;
      }
      for (auto& o : made.objects) o.group = group;
    }
    app.last_thread = made.objects.front().color;
    const std::size_t count = made.objects.size();
    for (auto& o : made.objects) d.design.objects.push_back(std::move(o));
    d.selection = ids;
    app.last_made = std::move(ids);
    if (count == 1) {
      app.toast(
          fmt::format("Made a {} from the artwork. Shift-click adds to it, Alt-click sews in the same thread", word));
    } else {
      app.toast(fmt::format("Made {} {}s from the artwork", count, word));
    }
  }
  d.hovered().reset();
  app.mark_changed();
}

// Lands the click whose objects are ready and starts the next one waiting; true while
// one is being made.
bool tick(App& app) {
  ArtCache& c = app.front.art();
  if (c.making && c.making->job.poll()) {
    Making m = std::move(*c.making);
    c.making.reset();
    const design::Design& now = app.front.design;
    if (auto* done = std::get_if<auto_::Pending<Made>::Done>(&m.job.state)) {
      if (now.threads != m.threads || now.next_id != m.next_id) {
        // The design changed while the part was built: taking the build's threads and
        // ids would undo that change, so the click is made again against it.
        c.waiting.push_front(m.click);
      } else {
        land(app, m.click, std::move(done->value));
      }
    } else if (const std::string* failed = m.job.failed()) {
      app.toast_err(*failed);
    }
  }
  while (!c.making && !c.waiting.empty()) {
    const Click next = c.waiting.front();
    c.waiting.pop_front();
    start(app, next);
  }
  return c.making.has_value();
}

}  // namespace click_steps
}  // namespace

clickstitch::SharedMap App::art() const {
  const Doc& d = front;
  if (!d.design.backdrop || !d.design.backdrop->visible || !d.artwork || !d.art().current) return nullptr;
  if (d.art().current->key != clickstitch::art_key(*d.artwork, *d.design.backdrop)) return nullptr;
  return d.art().current;
}

void art_tick(App& app) {
  clickstitch::ArtCache& c = app.front.art();
  if (c.job.poll()) {
    if (const auto* made = c.job.done()) {
      c.current = *made;
      c.job.reset();  // the cache's `current` is the one holder
    }
  }
  bool repaint = false;
  const auto& backdrop = app.front.design.backdrop;
  if (!backdrop || !backdrop->visible || !app.front.artwork) {
    c.current.reset();
    c.key.reset();
  } else {
    const clickstitch::ArtKey key = clickstitch::art_key(*app.front.artwork, *backdrop);
    if (c.key != key) {
      c.key = key;
      if (c.current && c.current->key != key) c.current.reset();
      c.job.reset();
      if (std::optional<autodigitize::AutoOpts> opts = auto_opts(app)) {
        // One pass over the whole image as the backdrop lays it, where the clicks land: not
        // at the finished width, which is that of the sewn part alone.
        opts->width_mm = backdrop->width_mm;
        opts->words.clear();
        opts->part_kinds.clear();
        opts->subject_mask.reset();
        auto_::LogLine log = job_log(app);
        // Nothing waits for the map but the window's exit, which raises this.
        auto stop = std::make_shared<std::atomic<bool>>(false);
        c.job = auto_::Pending<clickstitch::SharedMap>::start(
            app.job_workers,
            [pixels = app.front.artwork->pixels(), opts = std::move(*opts), chart = app.library.preferred_chart(), key, stop]() {
              return clickstitch::make_art_map(pixels, opts, chart ? &*chart : nullptr, key,
                                               [stop](float) { return !stop->load(); });
            },
            stop, std::move(log));
      }
    }
    repaint = c.job.running();
  }
  repaint = click_steps::tick(app) || repaint;
  if (repaint && app.host != nullptr) app.host->request_repaint_after(clickstitch::click_detail::repaint_seconds);
}

bool click_stitch_live(const App& app) {
  const bool by_centre_line = app.tool != Tool::Satin || (!app.satin_two_edges && !app.satin_outline);
  return app.click_stitch && (app.tool == Tool::Run || app.tool == Tool::Satin || app.tool == Tool::Fill) && by_centre_line &&
         app.front.draft.empty() && !app.front.guide_for && app.art() != nullptr;
}

void stitch_region_at(App& app, geom::Pt at, Tool tool_used, bool add_to_last, bool alt) {
  clickstitch::ArtCache& c = app.front.art();
  const clickstitch::Click click{at, tool_used, add_to_last, alt};
  // One part is built at a time, in the order of the clicks: each builds on the last.
  if (c.making || !c.waiting.empty()) {
    c.waiting.push_back(click);
    return;
  }
  click_steps::start(app, click);
}

void add_other_edge(App& app, geom::Pt at, bool curve) {
  const auto& points = app.front.draft.points;
  if (app.tool != Tool::Satin || !app.satin_two_edges || !app.find_other_edge || points.size() % 2 == 0) return;
  const clickstitch::SharedMap map = app.art();
  if (!map) return;
  // Only a point placed on a colour edge has a matching one across the band.
  if (!map->nearest_edge(at, 1.5 * map->analysis.mm_per_px)) return;
  std::optional<geom::Pt> direction;
  if (points.size() >= 3) {
    const geom::Pt q = points[points.size() - 3];
    direction = geom::Pt{-(at.y - q.y), at.x - q.x};
  }
  if (const auto other = map->other_edge(at, direction)) app.push_draft(other->x, other->y, curve, std::nullopt);
}

}  // namespace tavelo::app

namespace tavelo::app {

// The document's art map and click-to-stitch jobs, kept in the document's slots.
clickstitch::ArtCache& Doc::art() { return slots.get<clickstitch::ArtCache>(); }
const clickstitch::ArtCache& Doc::art() const { return slots.get<clickstitch::ArtCache>(); }

// What a click would stitch under the pointer, kept in the document's slots.
std::optional<clickstitch::Hovered>& Doc::hovered() { return slots.get<std::optional<clickstitch::Hovered>>(); }
const std::optional<clickstitch::Hovered>& Doc::hovered() const { return slots.get<std::optional<clickstitch::Hovered>>(); }

}  // namespace tavelo::app
