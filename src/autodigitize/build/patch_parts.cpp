/*
 * Builds the two objects of a patch, a base and a border, from the traced edge of the artwork's
 * inside. patch_parts smooths the edge, asks patch_lines how far inside it each line runs, lets
 * the production library append the objects to the design, then takes them off again and returns
 * them with the index the base had. It also changes the design's fabric colour to the twill.
 * place_patch_base is the separate step that puts a base into the object list with its stitches
 * already generated.
 */
#include "autodigitize/build/patch_parts.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "design/paths/node_path.hpp"
#include "formats/charts.hpp"
#include "lettering/lettering.hpp"
#include "polyops/polyops.hpp"
#include "production/patches.hpp"
#include "stitch/stitch.hpp"
#include "zorl/product/crash.hpp"

namespace tavelo::autodigitize {

namespace {

using design::params::Params;
using design::params::Style;

// The sign of the sum depends on the ring's direction, so the absolute value lets rings of either
// direction be compared by size.
double shoelace(const geom::Ring& ring) {
  if (ring.size() < 3) return 0.0;
  double twice = 0.0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    twice += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
  }
  return std::abs(twice) / 2.0;
}

// The satin settings of the border before the library's patch routine applies them.
Params border_params(double border_width, std::optional<design::params::MerrowLook> look) {
  Params p = Params::for_style(Style::Satin);
  p.width = border_width;
  p.apply_style_defaults(Style::Satin);
  if (look) {
    // A merrow border keeps a width from 3 to 6 mm; 2.5, which patch_border_width can return,
    // becomes 4.0 here. Callers must therefore use the width from patch_lines, not the one they
    // passed in.
    if (p.width < 3.0 || p.width > 6.0) p.width = 4.0;
    p.spacing = 0.35;
    p.merrow = design::params::Merrow{};
    p.merrow->look = *look;
    p.merrow->lean = 30.0;
    p.merrow->overhang = 0.3;
    p.merrow->padding = 2;
  }
  return p;
}

// A base line: the edge shrunk by `inset`, its largest ring, simplified, as corners.
std::vector<design::Node> inset_line(const geom::Ring& edge, double inset) {
  // Shrinking can split a narrow-waisted shape into several rings; only the largest carries the
  // line.
  const auto ring = largest_ring(polyops::offset_joined(geom::Rings{edge}, -inset, polyops::Join::round()));
  std::vector<design::Node> nodes;
  for (const auto& p : geom::simplify_ring(ring, 0.02)) nodes.push_back(design::Node::corner(p));
  return nodes;
}

// Takes objects from the end, so the calls must run in the reverse of the order in which they were
// appended. The check comes first because back() on an empty list is undefined.
design::EmbObject take_last(design::Design& design, const char* what) {
  if (design.objects.empty()) zorl::product::fail(what);
  design::EmbObject o = std::move(design.objects.back());
  design.objects.pop_back();
  return o;
}

}  // namespace

// fmax and fmin ignore a NaN operand, so a NaN band gives 2.5. Otherwise 1.8 becomes 2.5 and 7
// becomes 6.
double patch_border_width(double band_mm) { return std::fmin(std::fmax(band_mm, 2.5), 6.0); }

PatchLines patch_lines(double border_width, std::optional<design::params::MerrowLook> look) {
  const Params p = border_params(border_width, look);
  // Dividing by 200 gives each side half of the percentage: 10 percent of a 4 mm border is 0.2 mm
  // a side, before pull_comp is added.
  const double pull = p.width * p.pull_pct / 200.0 + p.pull_comp;
  PatchLines out;
  out.width = p.width;
  if (look) {
    out.placement = out.tack_down = 0.3 + pull;
  } else {
    out.placement = 1.24;
    // Half the width plus the pull lets a satin centred on this line, and widened by the pull, end
    // at the edge.
    out.tack_down = pull + p.width / 2.0;
  }
  // The floor matters for merrow, where both insets are equal and the difference is 0. For a 4 mm
  // satin with 0.2 mm pull it is 2.2 - 1.24 = 0.96.
  out.tack_width = std::fmax(out.tack_down - out.placement, 0.7);
  return out;
}

// Rings of fewer than three points are passed over, and with none left the result is an empty
// ring. Of equal areas the later one wins.
geom::Ring largest_ring(const geom::Rings& rings) {
  const geom::Ring* best = nullptr;
  double best_area = 0.0;
  for (const auto& r : rings) {
    const double a = shoelace(r);
    if (r.size() >= 3 && (best == nullptr || a >= best_area)) {
      best = &r;
      best_area = a;
    }
  }
  return best ? *best : geom::Ring{};
}

PatchMade patch_parts(design::Design& design, const Analysis& analysis, const PatchFound& patch,
                      const strokes::TraceOpts& trace, std::optional<design::params::MerrowLook> border_kind,
                      double width_mm, ThreadIndex thread) {
  // The edge: the largest traced ring of the inside.
  const raster::PixelFrame frame{analysis.origin, analysis.mm_per_px};
  geom::Rings traced;
  for (const auto& nodes : strokes::outline(patch.inside, frame, trace, 0.05)) {
    traced.push_back(design::paths::flatten(nodes, true));
  }
  // Keeping one ring drops holes and stray islands, so the patch has a single outer edge.
  const geom::Ring edge = largest_ring(traced);

  const double bw = patch_border_width(patch.width_px * analysis.mm_per_px);
  // Shrinking and growing back rounds off notches the border could not follow.
  geom::Ring smooth = largest_ring(polyops::offset_joined(
      polyops::offset_joined(geom::Rings{edge}, -(bw + 1.5), polyops::Join::round()), bw + 1.5, polyops::Join::round()));
  // With a 4 mm border the shrink is 5.5 mm, so a shape narrower than 11 mm vanishes altogether;
  // the unsmoothed edge is used then.
  if (smooth.size() < 3) smooth = edge;

  const PatchLines lines = patch_lines(bw, border_kind);
  production::PatchParts request;
  request.base = inset_line(smooth, lines.placement);
  request.border_path = inset_line(smooth, lines.tack_down);
  request.border = lines.width;
  request.tack_inset = lines.tack_width;
  request.base_thread = thread;
  request.border_thread = thread;
  request.precut = true;
  request.merrow = border_kind;
  request.rev = 1;
  production::make_patch_parts(design, request);

  PatchMade made;
  // The border is taken first because it was appended last. Once both are out, the size of the
  // list is the index the base had.
  made.border = take_last(design, "the border");
  made.base = take_last(design, "the base");
  made.base_at = design.objects.size();

  // A fill index beyond the swatches leaves the fabric colour as it was.
  const Rgb twill = patch.fill < analysis.swatches.size() ? analysis.swatches[patch.fill].rgb() : design.fabric;
  design.fabric = twill;
  made.note = patch_note(width_mm, twill);
  return made;
}

std::string patch_note(double width_mm, Rgb twill) {
  return fmt::format(
      "Sewn as a twill patch {:.1f} mm wide: the {} is the twill, so it isn't sewn, and the edge is a border sewn "
      "last over a precut blank (cutting line in the export). Switch Patch off to sew everything.",
      width_mm, formats::charts::nearest_name(twill).name);
}

void place_patch_base(design::Design& design, design::EmbObject base, std::size_t at) {
  at = std::min(at, design.objects.size());
  // The colour comes from the object now at this index, so it must be read before the insert moves
  // that object up by one. At the end of the list the base keeps its own colour.
  if (at < design.objects.size()) base.color = design.objects[at].color;
  base.params.rev = 1;
  lettering::FontCache fonts;
  stitch::Generated g = stitch::generate(base, fonts);
  // The stitches are generated from the final parameters and cached before the insert, which moves
  // the base away.
  base.cached_blocks = std::make_shared<const std::vector<Block>>(std::move(g.blocks));
  base.cached_outlines = std::make_shared<const geom::Rings>(std::move(g.outlines));
  base.cached_too_large = g.too_large;
  design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(at), std::move(base));
}

}  // namespace tavelo::autodigitize
