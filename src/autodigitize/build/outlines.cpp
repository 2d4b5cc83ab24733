/*
 * Turns a pixel mask into closed outline rings in design millimetres. fill_outline can first split
 * narrow pieces from the body, then passes the body and the pixels it may spread into to
 * grow_and_close, and traces the result piece by piece. hold_back_corners runs last, on the whole
 * set of rings, because its inside test needs the outlines and holes of all pieces together. The
 * body handed back is the one before growth, so the rings can reach beyond it.
 */
#include "autodigitize/build/outlines.hpp"

#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "autodigitize/mask/mask.hpp"
#include "strokes/strokes.hpp"

namespace tavelo::autodigitize {

using geom::Pt;
using raster::Mask;

// The closing uses two distance fields: pixels within the radius of the grown mask form `near`,
// and those deeper than the radius inside `near` are the closed shape. With a radius of 3, a gap 4
// pixels wide between long edges fills, as every pixel in it is within 3 of an edge.
raster::Mask grow_and_close(const Mask& body, const Mask& allow, const BuildValues& values) {
  Mask grown = mask::grow_into(body, allow, static_cast<float>(values.underlap_px));
  const raster::DistGrid d = raster::distance_to(grown);
  Mask near(grown.width, grown.height);
  for (std::size_t i = 0; i < near.size(); ++i) near.set(i, d[i] <= values.underlap_radius);
  const raster::DistGrid e = raster::edt(near, true);
  for (std::size_t i = 0; i < grown.size(); ++i)
    if (e[i] > values.underlap_radius && i < allow.size() && allow[i]) grown.set(i, true);
  return grown;
}

namespace {

// The point reached walking `len` mm along the closed polyline from index t, backwards or
// forwards; P itself when the walk comes round to t first.
Pt walk(const std::vector<Pt>& line, std::size_t t, double len, bool forward) {
  // The result is a vertex of the line, not a point cut at exactly `len`, so it can lie farther
  // away.
  const std::size_t n = line.size();
  double sum = 0.0;
  std::size_t k = t;
  while (true) {
    const std::size_t next = forward ? (k + 1) % n : (k + n - 1) % n;
    if (next == t) return line[t];
    sum += Pt::dist(line[k], line[next]);
    k = next;
    if (sum >= len) return line[k];
  }
}

// The zero vector makes the dot product in hold_back_corners 0, so a corner on a ring too short to
// walk is left alone.
Pt unit_or_zero(Pt v) {
  const double l = std::hypot(v.x, v.y);
  return l < 1e-12 ? Pt{0.0, 0.0} : v / l;
}

// Even-odd count over all rings at once, so a point in a hole is outside. The strict comparison on
// both ends also skips horizontal edges, which would divide by zero.
bool inside(const std::vector<std::vector<Pt>>& lines, Pt q) {
  bool odd = false;
  for (const auto& line : lines) {
    if (line.size() < 3) continue;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const Pt p = line[i], r = line[(i + line.size() - 1) % line.size()];
      if ((p.y > q.y) != (r.y > q.y) && p.x + (q.y - p.y) * (r.x - p.x) / (r.y - p.y) > q.x) odd = !odd;
    }
  }
  return odd;
}

}  // namespace

void hold_back_corners(std::vector<Ring>& rings, const Placement& place, double hold_back) {
  std::vector<std::vector<Pt>> lines;
  lines.reserve(rings.size());
  for (const Ring& r : rings) lines.push_back(design::paths::flatten(r, true));
  std::vector<std::tuple<std::size_t, std::size_t, Pt>> moves;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const std::vector<Pt>& line = lines[k];
    for (std::size_t j = 0; j < rings[k].size(); ++j) {
      const design::paths::Node& node = rings[k][j];
      if (node.kind != design::paths::NodeKind::Corner) continue;
      const Pt P = node.p;
      std::optional<std::size_t> t;
      // Flattening can add points between nodes, so the node's index is no index into the line and
      // its place is found by position.
      for (std::size_t q = 0; q < line.size(); ++q)
        if (std::hypot(line[q].x - P.x, line[q].y - P.y) <= 1e-9) {
          t = q;
          break;
        }
      if (!t) continue;
      const Pt A = walk(line, *t, 0.5, false), B = walk(line, *t, 0.5, true);
      const Pt u = unit_or_zero(A - P), v = unit_or_zero(B - P);
      // The dot product is the cosine of the corner: 30 degrees gives about 0.87 and passes, 90
      // degrees gives 0 and is skipped.
      if (!(u.x * v.x + u.y * v.y >= 0.5000000000000001)) continue;
      Pt w = u + v;
      const double wl = std::hypot(w.x, w.y);
      if (wl < 1e-6) continue;
      w = w / wl;
      // At a notch the bisector points out of the shape, so this probe drops it and only outward
      // tips go on.
      if (!inside(lines, P + w * 0.1)) continue;
      const Pt R = P - w * 0.3;
      const double px = (R.x - place.origin.x) / place.mm_per_px, py = (R.y - place.origin.y) / place.mm_per_px;
      // Negative values must go before the truncation, which would turn -0.4 into pixel 0.
      if (std::isnan(px) || std::isnan(py) || px < 0.0 || py < 0.0 || place.positions == nullptr) continue;
      const double gx = std::trunc(px), gy = std::trunc(py);
      if (gx >= static_cast<double>(place.positions->width) || gy >= static_cast<double>(place.positions->height))
        continue;
      const std::int32_t at = place.positions->at(static_cast<std::size_t>(gx), static_cast<std::size_t>(gy));
      // For a part at position 5, a pixel holding 3 moves the corner; 5, 7 or -1 leaves it.
      if (at >= 0 && static_cast<std::size_t>(at) < place.position) moves.emplace_back(k, j, P + w * hold_back);
    }
  }
  for (const auto& [k, j, p] : moves) rings[k][j].p = p;
}

FillOutline fill_outline(const Mask& mask, const raster::PixelFrame& frame, const Mask& later, bool with_arms,
                         const Placement& place, const BuildValues& values) {
  FillOutline out;
  Mask allow;
  if (with_arms) {
    Mask opened = raster::opening(mask, values.opening_radius);
    const Mask arm_px = raster::and_not(mask, opened);
    raster::LabelGrid labels(arm_px.width, arm_px.height, raster::kNoLabel);
    for (std::size_t i = 0; i < arm_px.size(); ++i)
      if (arm_px[i]) labels.set(i, std::uint16_t{0});
    const raster::Components comps = raster::components(labels, false);
    Mask arms(mask.width, mask.height);
    for (const auto& comp : comps.regions) {
      const bool real = mask::arm_is_real(comp, mask.width, values.opening_radius, values.px_per_mm, opened);
      // A piece that isn't a real arm goes back into the body, so no pixel of the mask is lost.
      for (std::uint32_t p : comp) (real ? arms : opened).set(p, true);
    }
    out.body = std::move(opened);
    // The body may also grow into its own arms, so the two overlap where they join.
    allow = raster::or_(later, arms);
    out.arms = std::move(arms);
  } else {
    out.body = mask;
    allow = later;
  }
  const Mask grown = grow_and_close(out.body, allow, values);
  for (const Mask& piece : mask::pieces(grown))
    for (auto& ring : strokes::outline(piece, frame, values.trace, 0.05)) out.rings.push_back(std::move(ring));
  hold_back_corners(out.rings, place, values.hold_back);
  return out;
}

}  // namespace tavelo::autodigitize
