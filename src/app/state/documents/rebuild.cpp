// Bringing the front document up to date: its stitch list, checks and arrivals, and the
// density map while it is shown. The frame runs it twice a frame and every export first,
// so it lives with the state and runs on the recording host in tests. A large design is
// planned on a worker while the frame shows the stitches it had; whatever needs the plan
// at once (an export, an agent, a command) plans it where it is.
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "app/state/core/app.hpp"
#include "app/state/documents/background.hpp"
#include "diagnostics/diagnostics.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/plan/survey/survey.hpp"
#include "stitch/stitch.hpp"
#include "lettering/lettering.hpp"

namespace tavelo::app {

// ---- shared with the workers ----

std::unique_ptr<lettering::FontCache> FontPool::take() {
  const std::lock_guard hold(lock_);
  if (free_.empty()) return std::make_unique<lettering::FontCache>();
  std::unique_ptr<lettering::FontCache> out = std::move(free_.back());
  free_.pop_back();
  return out;
}

void FontPool::give(std::unique_ptr<lettering::FontCache> fonts) {
  if (!fonts) return;
  const std::lock_guard hold(lock_);
  free_.push_back(std::move(fonts));
}

PlanMemory::PlanMemory() = default;
PlanMemory::~PlanMemory() = default;

namespace {

// Whether the plan `memory` kept can be resumed for `design`, and from which object: the
// assembly reads the objects, the threads, the hoop, the repeats, the stage groups and
// the sewing settings, so with any but the objects changed it starts afresh.
std::optional<std::size_t> resumes_from(const design::Design& design, const PlanMemory* memory) {
  if (!memory || !memory->assembly) return std::nullopt;
  const design::Design& kept = memory->design;
  if (!(kept.threads == design.threads && kept.hoop == design.hoop && kept.arrays == design.arrays &&
        kept.stage_groups == design.stage_groups && kept.sewing == design.sewing))
    return std::nullopt;
  const auto& before = kept.objects;
  const auto& now = design.objects;
  // An object equal in every field, its cache the same list, sews as it did.
  std::size_t unchanged = 0;
  while (unchanged < before.size() && unchanged < now.size() && before[unchanged] == now[unchanged]) ++unchanged;
  return unchanged;
}

// Readies `memory` to plan `design` and says from which object its assembly sews again.
std::size_t ready_memory(const design::Design& design, std::shared_ptr<PlanMemory>& memory) {
  if (const auto unchanged = resumes_from(design, memory.get())) {
    memory->design.objects = design.objects;
    return *unchanged;
  }
  // The checks' memory speaks of single objects, whatever else changed: it stays.
  diagnostics::CheckMemory checks;
  if (memory) checks = std::move(memory->checks);
  memory = std::make_shared<PlanMemory>();
  memory->checks = std::move(checks);
  memory->design = design.clone();
  memory->assembly = std::make_unique<stitch::plan::Assembly>(memory->design, memory->design.sewing);
  return 0;
}

}  // namespace

pattern::Pattern assemble_again(const design::Design& design, std::shared_ptr<PlanMemory>& memory) {
  const std::size_t unchanged = ready_memory(design, memory);
  pattern::Pattern out;
  memory->assembly->run(out, unchanged, unchanged);
  return out;
}

std::optional<pattern::Pattern> assemble_again(const design::Design& design, std::shared_ptr<PlanMemory>& memory,
                                               const std::function<bool(float)>& progress) {
  const std::size_t unchanged = ready_memory(design, memory);
  pattern::Pattern out;
  if (!memory->assembly->run(out, unchanged, unchanged, progress)) return std::nullopt;
  return out;
}

std::optional<MadePlan> make_plan(design::Design design, lettering::FontCache& fonts, unsigned threads,
                                  const std::atomic<bool>& cancel, std::atomic<std::uint32_t>& progress,
                                  std::uint32_t from, std::shared_ptr<PlanMemory>& memory) {
  const auto at = [&](double part) {
    const auto value = from + static_cast<std::uint32_t>(std::clamp(part, 0.0, 1.0) * static_cast<double>(1000 - from));
    // Only ever forward: a step that reports less than one before it changes nothing.
    std::uint32_t seen = progress.load(std::memory_order_relaxed);
    while (seen < value && !progress.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
  };
  // Each step moves the progress across its share and stops when cancelled.
  const auto share = [&](double low, double high) -> std::function<bool(float)> {
    return [&at, &cancel, low, high](float done) {
      at(low + (high - low) * static_cast<double>(done));
      return !cancel.load(std::memory_order_relaxed);
    };
  };
  if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
  // Generation takes most of a first plan, the assembly most of a plan after an edit:
  // generation's share is that of the objects it has to make.
  const std::size_t objects = design.objects.size();
  const auto to_make = static_cast<std::size_t>(std::count_if(
      design.objects.begin(), design.objects.end(), [](const design::EmbObject& o) { return !o.cached_blocks; }));
  const double made_at = objects == 0 ? 0.0 : 0.85 * static_cast<double>(to_make) / static_cast<double>(objects);
  if (!stitch::ensure_cache(design, fonts, threads, share(0.0, made_at))) return std::nullopt;
  std::optional<pattern::Pattern> plan = assemble_again(design, memory, share(made_at, 0.97));
  if (!plan) return std::nullopt;
  if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
  MadePlan out;
  out.plan = std::move(*plan);
  out.warnings = diagnostics::check(design, out.plan, fonts, memory->checks);
  out.arrivals = stitch::plan::arrivals(out.plan, design.objects.size());
  out.tally = tally(out.plan, design.hoop, design.bbox().center());
  out.boxes = stitch_boxes(design);
  out.design = std::move(design);
  out.memory = std::move(memory);
  at(1.0);
  return out;
}

PlanTally tally(const pattern::Pattern& plan, const design::Hoop& hoop, geom::Pt centre) {
  using pattern::Cmd;
  PlanTally t;
  for (std::size_t i = 0; i < plan.stitches.size(); ++i) {
    switch (plan.stitches[i].cmd) {
      case Cmd::Stitch: ++t.stitches; break;
      case Cmd::Trim: ++t.trims; break;
      case Cmd::Stop:
      case Cmd::ColorChange: t.breaks.push_back(i); break;
      default: break;
    }
  }
  t.pauses = plan.pauses();
  t.colours = plan.colours.size();
  const pattern::Bounds b = plan.bounds();
  t.width = static_cast<double>(b.max_x - b.min_x) / 10.0;
  t.height = static_cast<double>(b.max_y - b.min_y) / 10.0;
  t.larger_than_hoop = diagnostics::hoop_fit(plan, hoop, centre) == diagnostics::HoopFit::TooBig;
  t.hoop = hoop;
  return t;
}

const PlanTally* landed_tally(const Doc& d) {
  const LandedTally& landed = d.slots.get<LandedTally>();
  if (landed.generation != d.plan_generation || !landed.tally || landed.tally->hoop != d.design.hoop) return nullptr;
  return &*landed.tally;
}

std::map<std::uint64_t, SettledBox> stitch_boxes(const design::Design& design) {
  std::map<std::uint64_t, SettledBox> out;
  for (const design::EmbObject& o : design.objects) {
    if (o.cached_blocks) out.emplace(o.id.value, SettledBox(o.cached_blocks));
  }
  return out;
}

design::Design Handover::whole(const PlanMemory* memory) && {
  for (std::size_t i = 0; i < kept_at.size(); ++i) {
    if (kept_at[i] != none) design.objects[i] = memory->design.objects[kept_at[i]];
  }
  return std::move(design);
}

namespace {

// Whether `kept` holds `now` as it is. Comparing every point of every object costs as
// much as copying it, so an object whose stitch cache is the very list the kept one has
// is taken to keep its points (shape, guide and hand-placed stitches): whatever changes
// those drops the caches, and with that cache a plan never reads them anyway. Every
// other field is compared.
bool holds(const design::EmbObject& kept, const design::EmbObject& now) {
  if (!now.cached_blocks || kept.cached_blocks != now.cached_blocks) return kept == now;
  return kept.id == now.id && kept.cached_outlines == now.cached_outlines &&
         kept.cached_too_large == now.cached_too_large && kept.link_key == now.link_key &&
         kept.shape.index() == now.shape.index() && kept.guide.has_value() == now.guide.has_value() &&
         kept.manual.has_value() == now.manual.has_value() && kept.name == now.name && kept.style == now.style &&
         kept.params == now.params && kept.color == now.color && kept.visible == now.visible &&
         kept.seq == now.seq && kept.group == now.group && kept.spec == now.spec && kept.link == now.link &&
         kept.role == now.role && kept.stop_note == now.stop_note;
}

}  // namespace

Handover hand_over(design::Design& live, const PlanMemory* memory) {
  Handover out;
  if (memory == nullptr) {
    out.design = live.clone();
    return out;
  }
  {
    // Every field but the objects, which are lent out meanwhile and always put back.
    struct Lent {
      design::Design& to;
      std::vector<design::EmbObject> objects;
      ~Lent() { to.objects = std::move(objects); }
    } lent{live, std::move(live.objects)};
    out.design = live.clone();
  }
  const std::vector<design::EmbObject>& now = live.objects;
  const std::vector<design::EmbObject>& kept = memory->design.objects;
  out.design.objects.resize(now.size());
  out.kept_at.assign(now.size(), Handover::none);
  // Most objects keep their places; after an insertion or removal the rest are found
  // by id.
  std::unordered_map<std::uint64_t, std::size_t> by_id;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const design::EmbObject& o = now[i];
    std::size_t at = Handover::none;
    if (i < kept.size() && kept[i].id == o.id) {
      at = i;
    } else {
      if (by_id.empty()) {
        by_id.reserve(kept.size());
        for (std::size_t k = 0; k < kept.size(); ++k) by_id.emplace(kept[k].id.value, k);
      }
      if (const auto found = by_id.find(o.id.value); found != by_id.end()) at = found->second;
    }
    if (at != Handover::none && holds(kept[at], o)) {
      out.kept_at[i] = at;
    } else {
      out.design.objects[i] = o;
    }
  }
  return out;
}

namespace {

void take_records(Doc& d, pattern::Pattern plan, std::vector<diagnostics::Warning> warnings,
                  std::vector<std::optional<stitch::plan::Arrival>> arrivals) {
  d.plan = std::move(plan);
  d.warnings = std::move(warnings);
  d.arrivals = std::move(arrivals);
  d.density.reset();
  ++d.plan_generation;
  const std::size_t count = d.plan.stitches.size();
  d.sewout.position = d.sewout.held ? std::min(d.sewout.position, count) : count;
}

}  // namespace

void take_plan(Doc& d, pattern::Pattern plan, std::vector<diagnostics::Warning> warnings,
               std::vector<std::optional<stitch::plan::Arrival>> arrivals) {
  take_records(d, std::move(plan), std::move(warnings), std::move(arrivals));
  d.settled_boxes = stitch_boxes(d.design);
}

void take_plan(Doc& d, MadePlan& made) {
  take_records(d, std::move(made.plan), std::move(made.warnings), std::move(made.arrivals));
  // The worker's boxes and tally are those of the objects the document now holds: it
  // takes a plan only for the objects it planned, their caches with it.
  d.settled_boxes = std::move(made.boxes);
  d.slots.get<LandedTally>() = LandedTally{d.plan_generation, std::move(made.tally)};
}

unsigned worker_threads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 2 ? cores - 2 : 1;
}

FontPool& App::font_pool() {
  if (!worker_fonts) worker_fonts = std::make_shared<FontPool>();
  return *worker_fonts;
}

namespace {
namespace rebuild_detail {

// Designs of this many objects plan on a worker; smaller ones plan within the frame.
constexpr std::size_t background_objects = 300;

bool plans_in_background(const Design& design) { return design.objects.size() >= background_objects; }

// What the cancelled plan `previous` kept for the next one, once it has stopped: it was
// told to stop, so this waits for an object a thread at most. A plan cancelled in turn
// still takes it, to hand it on the same way.
std::shared_ptr<PlanMemory> take_left(BackgroundPlan& previous) {
  std::unique_lock hold(previous.lock);
  previous.ended.wait(hold, [&] { return previous.done; });
  if (previous.made) return std::move(previous.made->memory);
  return std::move(previous.left);
}

void drop_background(Doc& d) {
  if (!d.background_plan) return;
  d.background_plan->cancel->store(true);
  d.background_plan.reset();
}

// Takes a finished plan when nothing was edited since it began (an edit asks for a new
// one) and the objects are still those it planned, their caches with it.
void adopt(Doc& d, MadePlan& made) {
  const auto& live = d.design.objects;
  const auto& planned = made.design.objects;
  const bool same = !d.replan && live.size() == planned.size() &&
                    std::equal(live.begin(), live.end(), planned.begin(),
                               [](const design::EmbObject& a, const design::EmbObject& b) { return a.id == b.id; });
  // What the plan kept describes the design it planned, whatever came since: the next
  // plan compares against it either way.
  d.plan_memory = std::move(made.memory);
  if (!same) {
    d.replan = true;
    return;
  }
  for (std::size_t i = 0; i < live.size(); ++i) {
    d.design.objects[i].cached_blocks = planned[i].cached_blocks;
    d.design.objects[i].cached_outlines = planned[i].cached_outlines;
    d.design.objects[i].cached_too_large = planned[i].cached_too_large;
  }
  take_plan(d, made);
}

}  // namespace rebuild_detail
}  // namespace

void App::rebuild() {
  using namespace rebuild_detail;
  Doc& d = front;
  if (d.background_plan) {
    // Wanted now: planned here rather than waited for.
    drop_background(d);
    d.replan = true;
  }
  if (d.replan) {
    // Planning generates what has no cache and assembles the design: no engine work at
    // all for a design whose plan is current.
    if (!fonts) fonts = std::make_unique<lettering::FontCache>();
    pattern::Pattern plan = stitch::plan_design(d.design, *fonts);
    std::vector<diagnostics::Warning> warnings = diagnostics::check(d.design, plan, *fonts);
    auto arrivals = stitch::plan::arrivals(plan, d.design.objects.size());
    d.replan = false;
    // A design small enough to plan here has no use for what a worker's plan kept.
    if (!plans_in_background(d.design)) d.plan_memory.reset();
    take_plan(d, std::move(plan), std::move(warnings), std::move(arrivals));
  }
  if (show_density && !d.density) d.density = stitch::plan::DensityMap::make(d.plan, 2.0);
}

void App::rebuild_in_frame() {
  using namespace rebuild_detail;
  if (host != nullptr) poll_openings(*host);
  Doc& d = front;
  std::shared_ptr<BackgroundPlan> previous;
  if (d.background_plan) {
    BackgroundPlan& run = *d.background_plan;
    std::unique_lock hold(run.lock, std::try_to_lock);
    if (hold.owns_lock() && run.done) {
      if (run.made) {
        adopt(d, *run.made);
      } else {
        d.replan = true;  // the worker could not plan it: planned here below
      }
      hold.unlock();
      d.background_plan.reset();
    } else if (!d.replan) {
      hold = {};
      if (host != nullptr) host->request_repaint_after(job_repaint_seconds);
      if (show_density && !d.density) d.density = stitch::plan::DensityMap::make(d.plan, 2.0);
      return;
    } else {
      hold = {};
      // Edited meanwhile: its plan would come too late. It stops within an object, and
      // the next plan takes what it kept from it.
      previous = d.background_plan;
      drop_background(d);
    }
  }
  if (!d.replan || !plans_in_background(d.design)) {
    rebuild();
    return;
  }
  auto run = std::make_shared<BackgroundPlan>();
  try {
    std::shared_ptr<FontPool> pool = (font_pool(), worker_fonts);
    // With a plan still under way the memory is that plan's, so the design is copied whole.
    Handover handover = hand_over(d.design, previous ? nullptr : d.plan_memory.get());
    job_workers.start(run->cancel, [run, pool, previous, handover = std::move(handover),
                                    memory = d.plan_memory]() mutable {
      std::optional<MadePlan> made;
      if (previous) {
        // The hand-over holds every object itself then: the memory it takes is not the one
        // it was compared with.
        memory = take_left(*previous);
        previous.reset();  // its stitches and design are no use now
      }
      try {
        Design design = std::move(handover).whole(memory.get());
        std::unique_ptr<lettering::FontCache> own = pool->take();
        made = make_plan(std::move(design), *own, worker_threads(), *run->cancel, run->progress, 0, memory);
        pool->give(std::move(own));
        // The window takes each planned object's id and caches: the rest of the design
        // is freed here rather than on the window's thread in the frame the plan lands.
        if (made) {
          std::vector<design::EmbObject> kept(made->design.objects.size());
          for (std::size_t i = 0; i < kept.size(); ++i) {
            design::EmbObject& from = made->design.objects[i];
            kept[i].id = from.id;
            kept[i].cached_blocks = std::move(from.cached_blocks);
            kept[i].cached_outlines = std::move(from.cached_outlines);
            kept[i].cached_too_large = from.cached_too_large;
          }
          made->design.objects = std::move(kept);
        }
      } catch (const std::exception&) {
        // Out of memory, most likely: the window plans it itself and says what it finds.
        made.reset();
        memory.reset();
      }
      const std::lock_guard hold(run->lock);
      run->made = std::move(made);
      if (!run->made) run->left = std::move(memory);
      run->done = true;
      run->ended.notify_all();
    });
  } catch (const std::system_error&) {
    rebuild();  // no thread to spare: planned here
    return;
  }
  d.background_plan = std::move(run);
  d.plan_memory.reset();  // the worker's until its plan comes back
  d.replan = false;
  if (host != nullptr) host->request_repaint_after(job_repaint_seconds);
  if (show_density && !d.density) d.density = stitch::plan::DensityMap::make(d.plan, 2.0);
}

}  // namespace tavelo::app
