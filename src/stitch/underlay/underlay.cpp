/*
 * Builds underlay stitching for two kinds of shape: columns given as left and right edges with a
 * centre line, and areas given as rings. Both entry points walk the object's underlay layers in
 * order, turn each layer into point lists by its kind, and wrap those through one shared helper
 * into blocks marked as underlay. Only after the last layer are the collected blocks passed to
 * chain, together in one list.
 */
#include "stitch/underlay/underlay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "polyops/polyops.hpp"
#include "stitch/fill/fill.hpp"
#include "stitch/run/run.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::stitch::underlay {

namespace {

using design::params::UnderlayKind;
using design::params::UnderlayLayer;

// Lists of fewer than two points are dropped here, so callers can pass on empty or degenerate
// results unchecked.
void push_run(std::vector<Block>& out, std::vector<Pt> points, bool closed) {
  if (points.size() < 2) return;
  Block b;
  b.points = std::move(points);
  b.kind = StitchKind::Underlay;
  b.reversible = true;
  b.closed = closed;
  out.push_back(std::move(b));
}

// The parameters an area layer's fill runs with: fixed base values, so that the
// object's own fill settings (pull compensation, row shift, gradients) never leak
// into its underlay, with the layer's stitch length and the object's longest stitch
// and rules revision.
Params layer_params(const UnderlayLayer& layer, const Params& object) {
  using namespace design::params;
  // A field not assigned below keeps its value from defaults(), not the object's.
  Params p = Params::defaults();
  p.width = 3.5;
  p.width_end.reset();
  p.spacing = 0.4;
  p.min_len = 0.3;
  p.angle = 45.0;
  p.pull_comp = 0.0;
  p.pull_pct = 0.0;
  p.row_shift = 0.0;
  p.overlap = 0.0;
  p.gradient.reset();
  p.blend.reset();
  p.motif = MotifKind::Wave;
  p.motif_scale = 4.0;
  p.seed = 1;
  p.short_stitch = true;
  p.corner = Corner::Blunt;
  p.repeats = 1;
  p.bean = 3;
  p.push_start = 0.0;
  p.push_end = 0.0;
  p.foam = false;
  p.width_straight = false;
  p.omit_last = false;
  p.small_text = SmallText::Off;
  p.follow.reset();
  p.merrow.reset();
  p.underlay.clear();
  p.width_stops.clear();
  p.angle_lines.clear();
  p.auto_spacing.reset();
  p.applique = Applique{false, true, Tack::Zigzag, 0.6, 1.2, 0.0, true, 3.0, false, 60.0};
  p.stitch_len = layer.stitch_len;
  p.max_len = object.max_len;
  p.rev = object.rev;
  return p;
}

}  // namespace

// Each end moves inwards by at most half the length less 0.05 mm, so the ends never cross: a 4 mm
// pair with inset 5 moves 1.95 at each end and keeps 0.1 mm. Pairs of 0.1 mm or shorter stay put.
std::pair<Pt, Pt> inset_pair(Pt a, Pt b, double inset) {
  const double len = Pt::dist(a, b);
  // A NaN inset moves nothing, like any inset that is not positive.
  const double g = std::isnan(inset) ? 0.0 : std::fmax(std::fmin(inset, len * 0.5 - 0.05), 0.0);
  const Pt u = (b - a).norm();
  return {a + u * g, b - u * g};
}

std::vector<Block> column(std::span<const Pt> left, std::span<const Pt> right, std::span<const Pt> centre,
                          const Params& params) {
  std::vector<Block> out;
  const std::size_t n = std::min(left.size(), right.size());
  for (const UnderlayLayer& layer : params.underlay) {
    std::vector<Pt> l(n), r(n);
    for (std::size_t i = 0; i < n; ++i) std::tie(l[i], r[i]) = inset_pair(left[i], right[i], layer.inset);
    switch (layer.kind) {
      case UnderlayKind::Center:
        push_run(out, run::run_stitch(centre, layer.stitch_len), false);
        break;
      case UnderlayKind::Edge: {
        // Out along the left edge and back along the right, which makes one run with both ends at
        // the column's start.
        std::vector<Pt> path = l;
        path.insert(path.end(), r.rbegin(), r.rend());
        push_run(out, run::run_stitch(path, layer.stitch_len), false);
        break;
      }
      case UnderlayKind::Zigzag: {
        // With rungs about 0.5 mm apart, every round(2·spacing)-th rung lies about one
        // spacing further on.
        const auto h = std::max(zorl::core::saturate_round<std::size_t>(2.0 * layer.spacing), std::size_t{1});
        std::vector<Pt> pts;
        for (std::size_t i = 0, k = 0; i < n; ++k) {
          pts.push_back(k % 2 == 0 ? l[i] : r[i]);
          // Testing the remainder before adding keeps i from wrapping when h is saturated. With n
          // = 10 and spacing 2, h is 4 and the points are l[0], r[4], l[8].
          if (n - i <= h) break;
          i += h;
        }
        push_run(out, std::move(pts), false);
        break;
      }
      // Fill layers add nothing to a column.
      case UnderlayKind::Fill:
        break;
    }
  }
  chain(out);
  return out;
}

std::vector<Block> area(const geom::Rings& rings, const Params& params) {
  std::vector<Block> out;
  for (const UnderlayLayer& layer : params.underlay) {
    // An inset can shrink the shape to nothing, in which case the layer is skipped.
    geom::Rings shape = layer.inset > 0.0 ? polyops::offset_joined(rings, -layer.inset, polyops::Join::round()) : rings;
    if (shape.empty()) continue;
    const Params fp = layer_params(layer, params);
    // Layer angles are relative to the object's: 90 on an object at 30 gives 120. This sum is
    // passed separately from fp.angle.
    const double angle = layer.angle + params.angle;
    std::vector<std::vector<Pt>> runs;
    switch (layer.kind) {
      case UnderlayKind::Center:
        runs = fill::centre_walks(shape, angle, std::fmin(layer.spacing, 1.0), layer.stitch_len);
        break;
      case UnderlayKind::Edge:
        for (const geom::Ring& ring : shape) {
          if (ring.empty()) continue;
          std::vector<Pt> closed = ring;
          // Repeating the first point makes the run sew the ring's closing side too.
          closed.push_back(ring.front());
          runs.push_back(run::run_stitch(closed, layer.stitch_len));
        }
        break;
      case UnderlayKind::Zigzag:
        runs = fill::satin(shape, fp, angle, fill::Rows{fill::Rows::Even{layer.spacing}}, 0.0);
        break;
      case UnderlayKind::Fill:
        runs = fill::tatami(shape, fp, angle, fill::Rows{fill::Rows::Even{layer.spacing}}, 0.0);
        break;
    }
    for (std::vector<Pt>& r : runs) push_run(out, std::move(r), layer.kind == UnderlayKind::Edge);
  }
  chain(out);
  return out;
}

}  // namespace tavelo::stitch::underlay
