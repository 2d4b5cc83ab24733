// Bringing the front document up to date: its stitch list, checks and arrivals, and the
// density map while it is shown. The frame runs it twice a frame and every export first,
// so it lives with the state and runs on the recording host in tests. A large design is
// planned on a worker while the frame shows the stitches it had; whatever needs the plan
// at once (an export, an agent, a command) plans it where it is.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <variant>

#include "app/state/core/app.hpp"
#include "diagnostics/diagnostics.hpp"
#include "stitch/plan/survey/survey.hpp"
#include "stitch/stitch.hpp"
#include "lettering/lettering.hpp"

namespace tavelo::app {

// What a worker plans and hands back: the design as it was when the plan began, its
// caches filled by the planning, and the plan with its checks and arrivals.
struct BackgroundPlan {
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::mutex lock;
  bool done = false;
  Design design;
  pattern::Pattern plan;
  std::vector<diagnostics::Warning> warnings;
  std::vector<std::optional<stitch::plan::Arrival>> arrivals;
};

namespace {
namespace rebuild_detail {

// Designs of this many objects plan on a worker; smaller ones plan within the frame.
constexpr std::size_t background_objects = 300;

// Lettering lays out with the window's own fonts, which stay on its thread.
bool plans_in_background(const Design& design) {
  return design.objects.size() >= background_objects &&
         std::none_of(design.objects.begin(), design.objects.end(),
                      [](const design::EmbObject& o) { return std::holds_alternative<design::Text>(o.shape); });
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

void drop_background(Doc& d) {
  if (!d.background_plan) return;
  d.background_plan->cancel->store(true);
  d.background_plan.reset();
}

// Takes a finished plan when nothing was edited since it began (an edit asks for a new
// one) and the objects are still those it planned, their caches with it.
void adopt(Doc& d, BackgroundPlan& run) {
  const auto& live = d.design.objects;
  const auto& planned = run.design.objects;
  const bool same = !d.replan && live.size() == planned.size() &&
                    std::equal(live.begin(), live.end(), planned.begin(),
                               [](const design::EmbObject& a, const design::EmbObject& b) { return a.id == b.id; });
  if (!same) {
    d.replan = true;
    return;
  }
  for (std::size_t i = 0; i < live.size(); ++i) {
    d.design.objects[i].cached_blocks = planned[i].cached_blocks;
    d.design.objects[i].cached_outlines = planned[i].cached_outlines;
    d.design.objects[i].cached_too_large = planned[i].cached_too_large;
  }
  take_plan(d, std::move(run.plan), std::move(run.warnings), std::move(run.arrivals));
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
    pattern::Pattern plan = fonts ? stitch::plan_design(d.design, *fonts) : stitch::plan_design(d.design);
    std::vector<diagnostics::Warning> warnings;
    if (fonts) {
      warnings = diagnostics::check(d.design, plan, *fonts);
    } else {
      lettering::FontCache own;
      warnings = diagnostics::check(d.design, plan, own);
    }
    auto arrivals = stitch::plan::arrivals(plan, d.design.objects.size());
    d.replan = false;
    take_plan(d, std::move(plan), std::move(warnings), std::move(arrivals));
  }
  if (show_density && !d.density) d.density = stitch::plan::DensityMap::make(d.plan, 2.0);
}

void App::rebuild_in_frame() {
  using namespace rebuild_detail;
  Doc& d = front;
  if (d.background_plan) {
    BackgroundPlan& run = *d.background_plan;
    std::unique_lock hold(run.lock, std::try_to_lock);
    if (hold.owns_lock() && run.done) {
      adopt(d, run);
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
  run->design = d.design.clone();
  try {
    job_workers.start(run->cancel, [run] {
      if (run->cancel->load()) return;
      pattern::Pattern plan = stitch::plan_design(run->design);
      if (run->cancel->load()) return;
      lettering::FontCache own;
      auto warnings = diagnostics::check(run->design, plan, own);
      auto arrivals = stitch::plan::arrivals(plan, run->design.objects.size());
      const std::lock_guard hold(run->lock);
      run->plan = std::move(plan);
      run->warnings = std::move(warnings);
      run->arrivals = std::move(arrivals);
      run->done = true;
    });
  } catch (const std::system_error&) {
    rebuild();  // no thread to spare: planned here
    return;
  }
  d.background_plan = std::move(run);
  d.replan = false;
  if (host != nullptr) host->request_repaint_after(job_repaint_seconds);
  if (show_density && !d.density) d.density = stitch::plan::DensityMap::make(d.plan, 2.0);
}

}  // namespace tavelo::app
