// Curvature combs.
#include <memory>
#include <string>
#include <vector>

#include "app/canvas/layers.hpp"
#include "app/canvas/paint.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/comb_rules.hpp"
#include "app/state/canvas/paint_pieces.hpp"
#include "production/units.hpp"
#include "zorl/gui/painter.hpp"

namespace tavelo::app::canvas {

void paint_combs(const LayerFrame& f) {
  App& app = f.app;
  if (!app.show_curvature) {
    // Hiding the combs lets go of the cached reports; an empty cache is made again when they are
    // next shown.
    canvas_state(app).comb_cache.reset();
    return;
  }
  if (!canvas_state(app).comb_cache) canvas_state(app).comb_cache = std::make_shared<CombCache>();
  const Color accent = f.tokens.accent;
  // The colours are scaled step by step, each step rounded, as the look defines them.
  const Color tooth = faded(faded(accent, 0.75), 0.7);
  const Color tips = faded(accent, 0.75);
  for (const ObjectId id : app.front.selection) {
    const design::EmbObject* o = app.front.design.get(id);
    if (o == nullptr) continue;
    // The reports are fetched through the cache by object, while the comb is laid out from them
    // for the current view on each call.
    const Comb comb = curvature_comb(canvas_state(app).comb_cache->reports(*o), f.view);
    for (std::size_t r = 0; r < comb.teeth.size(); ++r) {
      std::vector<Vec2> ends;
      ends.reserve(comb.teeth[r].size());
      for (const auto& [foot, tip] : comb.teeth[r]) {
        f.painter.add(gui::shape::Segment{{foot.x, foot.y}, {tip.x, tip.y}, {0.8f, tooth}});
        ends.push_back({tip.x, tip.y});
      }
      if (tips.a != 0) {
        for (auto& run : strokeable_runs(ends)) f.painter.line(std::move(run), {1.2f, tips});
      }
      // `inflections` may hold fewer entries than `teeth`, hence the bounds test.
      if (r < comb.inflections.size()) {
        for (const ScreenPt p : comb.inflections[r]) f.painter.circle_stroke({p.x, p.y}, 4.5f, {1.4f, accent});
      }
    }
    if (comb.tightest) {
      // The tightest point is in design coordinates and has to go through the view; teeth and
      // inflections are already screen points.
      const ScreenPt p = f.view.s(comb.tightest->first);
      f.painter.circle_stroke({p.x, p.y}, 6.0f, {1.6f, accent});
      widget_label(f.surface.context(), f.painter, p.x + 10.0f, p.y + 6.0f,
                   "R " + production::fmt(app.library.units, comb.tightest->second), f.tokens);
    }
  }
  // Done after the loop has used the cache, with the current selection as the list of what to
  // keep, so reports of deselected objects don't pile up.
  canvas_state(app).comb_cache->keep_only(app.front.selection);
}

}  // namespace tavelo::app::canvas
