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

pattern::Pattern assemble_again(const design::Design& design, std::shared_ptr<PlanMemory>& memory) {
  // The assembly reads the objects, the threads, the hoop, the repeats, the stage groups
  // and the sewing settings: with any but the objects changed, it starts afresh.
  const auto same_frame = [&](const design::Design& kept) {
    return kept.threads == design.threads && kept.hoop == design.hoop && kept.arrays == design.arrays &&
           kept.stage_groups == design.stage_groups && kept.sewing == design.sewing;
  };
  std::size_t unchanged = 0;
  if (memory && memory->assembly && same_frame(memory->design)) {
    const auto& before = memory->design.objects;
    const auto& now = design.objects;
    // An object equal in every field, its cache the same list, sews as it did.
    while (unchanged < before.size() && unchanged < now.size() && before[unchanged] == now[unchanged]) ++unchanged;
    memory->design.objects = now;
  } else {
    memory = std::make_shared<PlanMemory>();
    memory->design = design.clone();
    memory->assembly = std::make_unique<stitch::plan::Assembly>(memory->design, memory->design.sewing);
  }
  pattern::Pattern out;
  memory->assembly->run(out, unchanged, unchanged);
  return out;
}

std::optional<MadePlan> make_plan(design::Design design, lettering::FontCache& fonts, unsigned threads,
                                  const std::atomic<bool>& cancel, std::atomic<std::uint32_t>& progress,
                                  std::uint32_t from, std::shared_ptr<PlanMemory> memory) {
  const auto at = [&](double part) {
    progress.store(from + static_cast<std::uint32_t>(part * static_cast<double>(1000 - from)), std::memory_order_relaxed);
  };
  if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
  // Generation takes most of a first plan; assembly most of a plan after an edit.
  stitch::ensure_cache(design, fonts, threads);
  at(0.6);
  if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
  MadePlan out;
  out.plan = assemble_again(design, memory);
  out.memory = std::move(memory);
  at(0.9);
  if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
  out.warnings = diagnostics::check(design, out.plan, fonts);
  out.arrivals = stitch::plan::arrivals(out.plan, design.objects.size());
  out.design = std::move(design);
  at(1.0);
  return out;
}

void take_plan(Doc& d, pattern::Pattern plan, std::vector<diagnostics::Warning> warnings,
               std::vector<std::optional<stitch::plan::Arrival>> arrivals) {
  d.plan = std::move(plan);
  d.warnings = std::move(warnings);
  d.arrivals = std::move(arrivals);
  d.settled_boxes.clear();
  for (const design::EmbObject& o : d.design.objects) {
    if (o.cached_blocks) d.settled_boxes.emplace(o.id.value, geom::BBox::of(*o.cached_blocks));
  }
  d.density.reset();
  ++d.plan_generation;
  const std::size_t count = d.plan.stitches.size();
  d.sewout.position = d.sewout.held ? std::min(d.sewout.position, count) : count;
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
  take_plan(d, std::move(made.plan), std::move(made.warnings), std::move(made.arrivals));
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
      drop_background(d);  // edited meanwhile: its plan would come too late
    }
  }
  if (!d.replan || !plans_in_background(d.design)) {
    rebuild();
    return;
  }
  auto run = std::make_shared<BackgroundPlan>();
  try {
    std::shared_ptr<FontPool> pool = (font_pool(), worker_fonts);
    job_workers.start(run->cancel, [run, pool, design = d.design.clone(), memory = d.plan_memory]() mutable {
      std::optional<MadePlan> made;
      try {
        std::unique_ptr<lettering::FontCache> own = pool->take();
        made = make_plan(std::move(design), *own, worker_threads(), *run->cancel, run->progress, 0, std::move(memory));
        pool->give(std::move(own));
      } catch (const std::exception&) {
        // Out of memory, most likely: the window plans it itself and says what it finds.
        made.reset();
      }
      const std::lock_guard hold(run->lock);
      run->made = std::move(made);
      run->done = true;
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
