#include "stitch/area/area.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "polyops/polyops.hpp"
#include "stitch/applique/applique.hpp"
#include "stitch/branch/branch.hpp"
#include "stitch/fill/fill.hpp"
#include "stitch/textures/textures.hpp"
#include "stitch/underlay/underlay.hpp"

namespace tavelo::stitch {

namespace {

using design::params::Params;
using design::params::Style;
using fill::Rows;
using geom::Pt;

// Gaps up to this long are sewn straight: too short to be worth a route.
constexpr double route_gap = 1.0;
// What a gap costs when no hidden route bridges it: the same weight the section order
// gives a jump.
constexpr double missing_route_cost = 40.0;
// The raster samples the cover router may spend on one candidate order; the section
// router keeps its own bound. Past it the remaining gaps go unrouted, so that a blended
// fill of thousands of sections cannot keep generation busy.
constexpr std::uint64_t cover_sample_limit = 64'000'000;

// The smaller and larger end of a gradient; `from` alone when `to` is NaN.
double low_end(const design::params::Gradient& g) { return std::isnan(g.to) ? g.from : std::fmin(g.from, g.to); }
double high_end(const design::params::Gradient& g) { return std::isnan(g.to) ? g.from : std::fmax(g.from, g.to); }

Rows rows_for(const Params& p) {
  if (p.gradient && p.blend) {
    return {Rows::Blend{low_end(*p.gradient), p.gradient->from, p.gradient->to, false}};
  }
  if (p.gradient) return {Rows::Gradient{p.gradient->from, p.gradient->to}};
  const double s = std::fmax(p.spacing, 0.15);
  // A NaN shift is "not 0": the comparison decides, as for any other value.
  if (p.row_shift != 0.0) return {Rows::Shifted{s, p.row_shift}};
  return {Rows::Even{s}};
}

// Whether the rows lie close enough to hide travel under them. The unhalved settings
// decide, for satin fills too.
bool dense(const Params& p) {
  if (p.blend) return true;
  if (p.gradient) return high_end(*p.gradient) <= 0.8;
  return std::fmax(p.spacing, 0.15) <= 0.8;
}

std::vector<std::vector<fill::Item>> candidates(const geom::Rings& rings, Style style, const Params& p,
                                                const std::optional<std::vector<design::paths::Node>>& guide) {
  const Rows rows = rows_for(p);
  std::vector<textures::Run> runs;
  switch (style) {
    case Style::SatinFill:
      return fill::fill(rings, p, p.angle, rows.halved(), p.pull_comp, true, true);
    case Style::Contour:
      runs = textures::contour(rings, p);
      break;
    case Style::Motif:
      runs = textures::motif(rings, p);
      break;
    case Style::Stipple:
      runs = textures::stipple(rings, p);
      break;
    case Style::Guided: {
      std::optional<std::vector<Pt>> line;
      if (guide) line = design::paths::flatten(*guide, false);
      runs = textures::guided(rings, line, p);
      break;
    }
    default:
      return fill::fill(rings, p, p.angle, rows, p.pull_comp, false, true);
  }
  std::vector<fill::Item> items;
  items.reserve(runs.size());
  for (textures::Run& r : runs) items.push_back({std::move(r), std::nullopt, true});
  return {std::move(items)};
}

std::vector<Block> blocks_of(std::vector<fill::Item> items) {
  std::vector<Block> out;
  out.reserve(items.size());
  for (fill::Item& item : items) {
    if (item.stitches.empty()) continue;
    Block b;
    b.points = std::move(item.stitches);
    b.region = std::move(item.outline);
    b.reversible = item.reversible;
    b.kind = StitchKind::Top;
    out.push_back(std::move(b));
  }
  return out;
}

// Bridges the gaps of one candidate order with hidden routes; returns what the gaps
// cost: a route its length, a gap no route bridges 40.
double route_gaps(std::vector<Block>& blocks, const geom::Rings& rings, bool blend, branch::SectionShapes& shapes,
                  std::optional<branch::HoledRoutes>& holed) {
  std::optional<branch::SectionRoutes> sections;
  const branch::Cover cover{rings, {}};
  // A fill with more holes than the section travel has turning points travels round
  // each hole on its own turning points; its sewing orders share them.
  if (!blend && branch::HoledRoutes::wanted(rings)) {
    std::vector<std::optional<geom::Ring>> regions;
    regions.reserve(blocks.size());
    for (const Block& b : blocks) regions.push_back(b.region);
    if (holed) {
      holed->reorder(regions);
    } else {
      holed.emplace(rings, regions);
    }
  }
  if (holed && holed->usable()) {
    // The blocks' order and ends are fixed, so no travel depends on another's answer.
    std::vector<branch::HoledRoutes::Gap> gaps;
    for (std::size_t i = 1; i < blocks.size(); ++i) {
      const Pt a = blocks[i - 1].points.back();
      const Pt b = blocks[i].points.front();
      if (Pt::dist(a, b) > route_gap) gaps.push_back({i, a, b});
    }
    std::vector<std::optional<branch::Route>> routes = holed->routes(gaps);
    double cost = 0.0;
    for (std::size_t g = 0; g < gaps.size(); ++g) {
      cost += routes[g] ? geom::polyline_len(*routes[g]) : missing_route_cost;
      blocks[gaps[g].k].route = std::move(routes[g]);
    }
    return cost;
  }
  if (!blend) {
    geom::Rings outlines;
    outlines.reserve(blocks.size());
    for (const Block& b : blocks) outlines.push_back(*b.region);
    sections = shapes.routes(std::move(outlines));
  }
  double cost = 0.0;
  std::uint64_t samples = 0;
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    const Pt a = blocks[i - 1].points.back();
    const Pt b = blocks[i].points.front();
    if (!(Pt::dist(a, b) > route_gap)) continue;
    std::optional<branch::Route> route;
    if (sections) {
      route = sections->route(i, a, b);
    } else if (samples <= cover_sample_limit) {
      route = branch::route_cached(a, b, cover, samples);
    }
    cost += route ? geom::polyline_len(*route) : missing_route_cost;
    blocks[i].route = std::move(route);
  }
  return cost;
}

// The squared distance from p to the nearest point of the list.
double nearest_d2(std::span<const Pt> points, Pt p) {
  double best = std::numeric_limits<double>::infinity();
  for (const Pt q : points) best = std::fmin(best, geom::dot(q - p, q - p));
  return best;
}

// The squared distance from p to the box, 0 inside it.
double box_d2(const geom::BBox& b, Pt p) {
  const double dx = std::fmax(std::fmax(b.min.x - p.x, p.x - b.max.x), 0.0);
  const double dy = std::fmax(std::fmax(b.min.y - p.y, p.y - b.max.y), 0.0);
  return dx * dx + dy * dy;
}

// Puts the runs round the rings (the closed blocks of the underlay's edge layers) of a
// fill with many holes in the order of a walk from each to the nearest one left, the
// first kept first. In the order of the rings, which is the artwork's, every run goes
// on to a hole anywhere on the plate: on a plate of 400 holes that is some 70 m of
// travel under the top stitching, and a search across the plate for each. A closed
// run is entered at its point nearest the needle and ends there, so the walk goes
// from that point. Runs of another layer between them keep their places.
void order_edge_runs(std::vector<Block>& blocks) {
  for (std::size_t first = 0; first < blocks.size();) {
    std::size_t end = first;
    while (end < blocks.size() && blocks[end].closed && blocks[end].kind == StitchKind::Underlay) ++end;
    if (end - first > 2) {
      std::vector<Block> left;
      std::vector<geom::BBox> boxes;
      for (std::size_t i = first + 1; i < end; ++i) {
        geom::BBox b;
        for (const Pt q : blocks[i].points) b.include(q);
        boxes.push_back(b);
        left.push_back(std::move(blocks[i]));
      }
      Pt at = blocks[first].points.front();
      for (std::size_t i = first + 1; i < end; ++i) {
        // Boxes nearer than the best run so far are the only ones that can hold a nearer
        // point; among equal distances the earlier run goes first.
        std::size_t chosen = 0;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t j = 0; j < left.size(); ++j) {
          if (!(box_d2(boxes[j], at) < best)) continue;
          const double d2 = nearest_d2(left[j].points, at);
          if (d2 < best) {
            best = d2;
            chosen = j;
          }
        }
        blocks[i] = std::move(left[chosen]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(chosen));
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(chosen));
        const auto& pts = blocks[i].points;
        at = *std::min_element(pts.begin(), pts.end(), [&](Pt a, Pt b) { return geom::dot(a - at, a - at) < geom::dot(b - at, b - at); });
      }
    }
    first = std::max(end, first + 1);
  }
}

}  // namespace

std::vector<Block> area_blocks(const geom::Rings& rings_in, design::params::Style style,
                               const design::params::Params& params,
                               const std::optional<std::vector<design::paths::Node>>& guide) {
  const geom::Rings rings =
      params.overlap > 0.0 ? polyops::offset_joined(rings_in, params.overlap, polyops::Join::round()) : rings_in;
  if (rings.empty()) return {};
  if (style == Style::Applique) return applique::blocks(rings, params);

  std::vector<Block> out = underlay::area(rings, params);
  if (branch::HoledRoutes::many_holes(rings)) order_edge_runs(out);

  const bool hide = dense(params);
  std::optional<std::vector<Block>> chosen;
  double chosen_cost = 0.0;
  branch::SectionShapes shapes;
  std::optional<branch::HoledRoutes> holed;
  for (std::vector<fill::Item>& order : candidates(rings, style, params, guide)) {
    std::vector<Block> blocks = blocks_of(std::move(order));
    double cost = 0.0;
    const bool routed = hide && blocks.size() >= 2 && !blocks.front().reversible &&
                        std::all_of(blocks.begin(), blocks.end(), [](const Block& b) { return b.region.has_value(); });
    if (routed) cost = route_gaps(blocks, rings, params.blend.has_value(), shapes, holed);
    // Among equal costs the earlier order stays.
    if (!chosen || chosen_cost - 1e-9 > cost) {
      chosen = std::move(blocks);
      chosen_cost = cost;
    }
  }
  if (chosen) {
    // The plan travels between these blocks on the raster their routes were found on.
    if (holed && holed->usable()) {
      std::vector<std::optional<geom::Ring>> regions;
      regions.reserve(chosen->size());
      for (const Block& b : *chosen) regions.push_back(b.region);
      holed->share(regions);
    }
    for (Block& b : *chosen) out.push_back(std::move(b));
  }

  if (params.gradient && params.blend && (style == Style::Tatami || style == Style::SatinFill)) {
    const Rows second{Rows::Blend{low_end(*params.gradient), params.gradient->from, params.gradient->to, true}};
    auto paths = style == Style::SatinFill ? fill::satin(rings, params, params.angle, second, params.pull_comp)
                                           : fill::tatami(rings, params, params.angle, second, params.pull_comp);
    bool first = true;
    for (std::vector<Pt>& path : paths) {
      if (path.empty()) continue;
      Block b;
      b.points = std::move(path);
      b.kind = StitchKind::Top;
      b.thread = *params.blend;
      b.trim_before = first;
      b.reversible = true;
      first = false;
      out.push_back(std::move(b));
    }
  }

  chain(out);
  return out;
}

}  // namespace tavelo::stitch
