// Bringing the front document up to date: its stitch list, checks and arrivals, and the
// density map while it is shown. The frame runs it twice a frame and every export first,
// so it lives with the state and runs on the recording host in tests.
#include <algorithm>

#include "app/state/app.hpp"
#include "diagnostics/diagnostics.hpp"
#include "stitch/plan/survey/survey.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::app {

void App::rebuild() {
  Doc& d = front;
  if (d.replan) {
    // Planning generates what has no cache and assembles the design: no engine work at
    // all for a design whose plan is current.
    d.plan = fonts ? stitch::plan_design(d.design, *fonts) : stitch::plan_design(d.design);
    if (fonts) {
      d.warnings = diagnostics::check(d.design, d.plan, *fonts);
    } else {
      lettering::FontCache own;
      d.warnings = diagnostics::check(d.design, d.plan, own);
    }
    d.arrivals = stitch::plan::arrivals(d.plan, d.design.objects.size());
    d.settled_boxes.clear();
    for (const design::EmbObject& o : d.design.objects) {
      if (o.cached_blocks) d.settled_boxes.emplace(o.id.value, geom::BBox::of(*o.cached_blocks));
    }
    d.density.reset();
    d.replan = false;
    ++d.plan_generation;
    const std::size_t count = d.plan.stitches.size();
    d.sewout.position = d.sewout.held ? std::min(d.sewout.position, count) : count;
  }
  if (show_density && !d.density) d.density = stitch::plan::DensityMap::make(d.plan, 2.0);
}

}  // namespace tavelo::app
