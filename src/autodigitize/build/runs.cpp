/*
 * Turns line work into running stitches and can outline the finished fills. run_part chooses
 * between outline, centre lines and a single dot by the region's width and by what its skeleton
 * yields. outline_fills reads the Area shapes already in `made`, so it has to run after the fills
 * are there.
 */
#include "autodigitize/build/runs.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "autodigitize/build/dots.hpp"
#include "zorl/core/numeric.hpp"
#include "design/paths/trace.hpp"

namespace tavelo::autodigitize {

using design::params::Style;

namespace {

design::EmbObject run_path(design::Design& design, std::vector<design::Node> nodes, bool closed, Style style,
                           ThreadIndex thread) {
  design::EmbObject o = new_object(design, design::Path{std::move(nodes), closed}, style, thread);
  o.params.stitch_len = 2.0;
  return o;
}

}  // namespace

void run_part(const raster::Mask& mask, const raster::PixelFrame& frame, const strokes::TraceOpts& trace,
              double width, geom::Pt centre, std::size_t region, ThreadIndex thread, design::Design& design,
              std::vector<Made>& made) {
  // Exactly 7.0 mm still follows the centre lines. A mask that gives no ring adds nothing here, as
  // the dot below is not reached.
  if (width > 7.0) {
    for (auto& ring : strokes::outline(mask, frame, trace, 0.5))
      made.push_back(Made{run_path(design, std::move(ring), true, Style::Run, thread), {}, region, Layer::Run});
    return;
  }
  const raster::Field field(mask);
  const raster::Skeleton skel = strokes::skeleton(mask, field, false);
  bool any = false;
  for (const strokes::Stroke& st : strokes::strokes(skel, field, false)) {
    const std::vector<geom::Pt> line = strokes::centreline(st, frame);
    if (line.size() < 2) continue;
    double length = 0.0;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) length += geom::Pt::dist(line[k], line[k + 1]);
    // Drops spurs under 0.6 mm; if every stroke goes this way, the dot stands in for the part.
    if (length < 0.6) continue;
    auto nodes = design::paths::fit_polyline_snapping(line, 0.05, 60.0, 0.2, st.closed, true);
    // The width is the whole region's, so all strokes of a part share one style.
    const Style style = width >= 0.6 ? Style::Bean : Style::Run;
    made.push_back(Made{run_path(design, std::move(nodes), st.closed, style, thread), {}, region, Layer::Run});
    any = true;
  }
  if (!any) {
    // The dot is at least 0.5 mm across: a width of 0.3 gives radius 0.25, and 0.8 gives 0.4.
    const double r = std::fmax(width, 0.5) / 2.0;
    made.push_back(Made{satin_dot(centre.x, centre.y, r, thread, design), {}, region, Layer::Run});
  }
}

std::optional<ColourIndex> darkest_colour(const Analysis& analysis, const std::vector<ColourIndex>& sewn) {
  std::optional<ColourIndex> best;
  for (ColourIndex c : sewn) {
    if (c >= analysis.swatches.size()) continue;
    // The strict comparison keeps the first of equally dark colours.
    if (!best || zorl::core::total_less(analysis.swatches[c].lab.l, analysis.swatches[*best].lab.l)) best = c;
  }
  return best;
}

void outline_fills(ThreadIndex thread, design::Design& design, std::vector<Made>& made) {
  const std::size_t n = made.size();
  for (std::size_t k = 0; k < n; ++k) {
    // Goes by layer, so a round part sewn as a fill but filed under Layer::Satin gets no outline.
    if (made[k].layer != Layer::Fill) continue;
    const auto* area = std::get_if<design::Area>(&made[k].object.shape.as_variant());
    if (area == nullptr) continue;
    const std::vector<std::vector<design::Node>> rings = area->rings;  // made may grow below
    for (const auto& ring : rings)
      made.push_back(Made{run_path(design, ring, true, Style::Run, thread), {}, std::nullopt, Layer::Run});
  }
}

}  // namespace tavelo::autodigitize
