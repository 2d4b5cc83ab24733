#include "autodigitize/patch/patch.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize::patch {

using raster::kNoLabel;
using raster::LabelGrid;
using raster::Mask;

namespace {

// What sets a badge apart from outlined clip-art (steps 15 to 18).
constexpr double min_border_share = 0.03;  // band width over the silhouette's shorter side
constexpr double min_solidity = 0.9;       // silhouette cells over its convex hull's area
constexpr double min_design_share = 0.02;  // interior cells of other colours than the fill

Mask invert(const Mask& m) {
  Mask out(m.width, m.height);
  for (std::size_t i = 0; i < m.size(); ++i) out.data[i] = m.data[i] ? 0 : 1;
  return out;
}

}  // namespace

namespace {

// The cells of `allowed` 4-connected to a seed, filled a row span at a time: the stack holds
// one entry per span still to grow, not four per cell, so the work and memory stay in step
// with the cells (a cell-by-cell stack of a large grid runs to hundreds of megabytes).
template <class Allowed>
void flood_spans(std::size_t w, std::size_t h, std::vector<std::size_t>& stack, Mask& out, Allowed&& allowed) {
  auto open = [&](std::size_t i) { return !out.data[i] && allowed(i); };
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    if (!open(i)) continue;
    const std::size_t y = i / w;
    const std::size_t row = y * w;
    std::size_t x0 = i - row;
    std::size_t x1 = x0;
    while (x0 > 0 && open(row + x0 - 1)) --x0;
    while (x1 + 1 < w && open(row + x1 + 1)) ++x1;
    for (std::size_t x = x0; x <= x1; ++x) out.data[row + x] = 1;
    for (const std::size_t next : {y + 1, y - 1}) {
      if (next >= h) continue;  // also y - 1 below row 0, which wraps
      bool in_run = false;
      for (std::size_t x = x0; x <= x1; ++x) {
        const bool ok = open(next * w + x);
        if (ok && !in_run) stack.push_back(next * w + x);
        in_run = ok;
      }
    }
  }
}

// Area of the convex hull of the true cells, each cell a unit square: the hull of the
// corners of every row's first and last cell (monotone chain).
double hull_area(const Mask& m) {
  using P = std::pair<double, double>;
  std::vector<P> pts;
  for (std::size_t y = 0; y < m.height; ++y) {
    const auto* row = &m.data[y * m.width];
    std::size_t x0 = 0;
    while (x0 < m.width && !row[x0]) ++x0;
    if (x0 == m.width) continue;
    std::size_t x1 = m.width - 1;
    while (!row[x1]) --x1;
    const double fy = static_cast<double>(y);
    pts.insert(pts.end(), {P{static_cast<double>(x0), fy}, P{static_cast<double>(x0), fy + 1},
                           P{static_cast<double>(x1 + 1), fy}, P{static_cast<double>(x1 + 1), fy + 1}});
  }
  if (pts.size() < 3) return 0.0;
  std::sort(pts.begin(), pts.end());
  auto cross = [](const P& o, const P& a, const P& b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  std::vector<P> hull(2 * pts.size());
  std::size_t k = 0;
  for (const P& p : pts) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  double twice = 0.0;
  for (std::size_t i = 0; i + 1 < k; ++i)
    twice += hull[i].first * hull[i + 1].second - hull[i + 1].first * hull[i].second;
  return std::fabs(twice) / 2.0;
}

// The cells where `allowed` holds that reach the grid's border through such cells.
template <class Allowed>
Mask flood_from_edge_where(std::size_t w, std::size_t h, Allowed&& allowed) {
  Mask out(w, h);
  if (w == 0 || h == 0) return out;
  std::vector<std::size_t> stack;
  stack.reserve(2 * (w + h));
  for (std::size_t x = 0; x < w; ++x) {
    stack.push_back(x);
    stack.push_back((h - 1) * w + x);
  }
  for (std::size_t y = 0; y < h; ++y) {
    stack.push_back(y * w);
    stack.push_back(y * w + w - 1);
  }
  flood_spans(w, h, stack, out, allowed);
  return out;
}

// The side of the largest square of true cells, by the running minimum over one row.
std::size_t largest_square(const Mask& m) {
  std::vector<std::uint32_t> prev(m.width + 1, 0), row(m.width + 1, 0);
  std::uint32_t best = 0;
  for (std::size_t y = 0; y < m.height; ++y) {
    for (std::size_t x = 0; x < m.width; ++x) {
      row[x + 1] = m.data[y * m.width + x] ? 1 + std::min({prev[x], prev[x + 1], row[x]}) : 0;
      best = std::max(best, row[x + 1]);
    }
    std::swap(prev, row);
  }
  return best;
}

}  // namespace

Mask flood_from_edge(const Mask& mask) {
  return flood_from_edge_where(mask.width, mask.height, [&](std::size_t i) { return mask.data[i] != 0; });
}

bool touches(const Mask& grid, std::size_t i) {
  const std::size_t w = grid.width;
  const std::size_t h = grid.height;
  const std::size_t x = i % w;
  const std::size_t y = i / w;
  if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) return true;
  return grid.data[i + 1] || grid.data[i - 1] || grid.data[i + w] || grid.data[i - w];
}

std::expected<PatchFound, std::string> patch_like(const LabelGrid& labels) {
  const std::size_t w = labels.width;
  const std::size_t h = labels.height;
  const std::size_t n = labels.size();
  auto no = [](const char* reason) { return std::unexpected(std::string(reason)); };

  // 1. Artwork.
  std::size_t artwork_cells = 0;
  std::size_t label_count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (labels.data[i] == kNoLabel) continue;
    ++artwork_cells;
    label_count = std::max<std::size_t>(label_count, std::size_t{labels.data[i]} + 1);
  }
  if (artwork_cells < 100) return no("there's too little artwork");

  // 2. Outside and the silhouette.
  const Mask outside = flood_from_edge_where(w, h, [&](std::size_t i) { return labels.data[i] == kNoLabel; });
  const Mask inside = invert(outside);

  // 3. Labels.
  if (label_count == 0) return no("there's no outer edge");

  // 4. Edge census.
  std::vector<std::size_t> edge_count(label_count, 0);
  std::size_t edges = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!inside.data[i] || !touches(outside, i)) continue;
    ++edges;
    if (labels.data[i] != kNoLabel) ++edge_count[labels.data[i]];
  }

  // 5. Border colour: the most edge cells, the higher label on a tie.
  std::size_t border = 0;
  for (std::size_t l = 0; l < label_count; ++l) {
    if (edge_count[l] >= edge_count[border]) border = l;
  }
  if (0.9 * static_cast<double>(edges) > static_cast<double>(edge_count[border])) {
    return no("no one colour runs all the way round its edge");
  }

  // 6. Band: the border-colour components that reach the edge, grown from its edge cells.
  Mask band(w, h);
  {
    std::vector<std::size_t> seeds;
    for (std::size_t i = 0; i < n; ++i)
      if (labels.data[i] == border && inside.data[i] && touches(outside, i)) seeds.push_back(i);
    flood_spans(w, h, seeds, band, [&](std::size_t i) { return labels.data[i] == border; });
  }

  // 7. Interior: what the band encloses.
  const Mask reach = flood_from_edge_where(w, h, [&](std::size_t i) { return !band.data[i]; });
  Mask interior(w, h);
  std::size_t interior_cells = 0;
  std::size_t covered = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (inside.data[i] && !band.data[i] && !reach.data[i]) {
      interior.data[i] = 1;
      ++interior_cells;
    }
    if (labels.data[i] != kNoLabel && (band.data[i] || interior.data[i])) ++covered;
  }

  // 8. Closure.
  if (0.9 * static_cast<double>(artwork_cells) > static_cast<double>(covered) || interior_cells == 0) {
    return no("its outer band doesn't close round the artwork");
  }

  // 9, 10. Width samples on the ridge of the band's distance transform.
  const raster::DistGrid dist = raster::edt(band, true);
  std::vector<double> samples;
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const float d = dist.at(x, y);
      if (!(d >= 1.0f)) continue;
      bool ridge = true;
      for (int dy = -1; dy <= 1 && ridge; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const auto nx = static_cast<std::int64_t>(x) + dx;
          const auto ny = static_cast<std::int64_t>(y) + dy;
          if (dist.get(nx, ny) > d) {
            ridge = false;
            break;
          }
        }
      }
      if (ridge) samples.push_back(2.0 * static_cast<double>(d) - 0.5);
    }
  }
  if (samples.size() < 8) return no("its outer band is too thin to sew as a border");

  // 11. Evenness.
  std::sort(samples.begin(), samples.end(), zorl::core::TotalLess{});
  const double median = samples[zorl::core::quantile_index(0.5, samples.size())];
  const double p90 = samples[zorl::core::quantile_index(0.9, samples.size())];
  const double p10 = samples[zorl::core::quantile_index(0.1, samples.size())];
  if (p90 - p10 > 0.4 * median) return no("its outer band isn't an even width all round");

  // 12. Size.
  const auto box = raster::bounds(inside);
  if (!box) return no("there's no artwork");
  const double shorter = static_cast<double>(std::min(box->x1 - box->x0, box->y1 - box->y0));
  if (median > 0.15 * shorter) return no("its outer band is too wide for a border");

  // 13. Fill colour: the most interior cells among the other labels, the higher on a tie.
  std::vector<std::size_t> fill_count(label_count, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (interior.data[i] && labels.data[i] != kNoLabel) ++fill_count[labels.data[i]];
  }
  std::optional<std::size_t> fill;
  for (std::size_t l = 0; l < label_count; ++l) {
    if (l == border) continue;
    if (!fill || fill_count[l] >= fill_count[*fill]) fill = l;
  }
  if (!fill) return no("nothing is inside its outer band");
  if (0.35 * static_cast<double>(interior_cells) > static_cast<double>(fill_count[*fill])) {
    return no("no one colour fills most of the inside");
  }

  // Clip-art drawn with an outline passes all of the above: its outline is an even band
  // closing round a fill. A patch is a badge: a border broad enough to sew as one, round a
  // plain outer shape, enclosing a body that carries the design.
  // 15. A border, not a drawn outline: at least 3 % of the silhouette's shorter side.
  if (median < min_border_share * shorter) return no("its outer band is too thin to sew as a border");

  // 16. A badge's shape: the silhouette fills most of its convex hull. An outline that
  // follows a figure's limbs, bones or flames leaves wide bays in the hull.
  if (static_cast<double>(raster::count(inside)) < min_solidity * hull_area(inside)) {
    return no("its outline follows the figure's own shape, not a badge's");
  }

  // 17. A body, not another ring: somewhere the fill holds a disc as wide as the band's
  // width from its middle out, that is a square of 1.4 band widths (a ring holds no more
  // than its own width). The interior mask is reused for the fill's cells.
  for (std::size_t i = 0; i < n; ++i) interior.data[i] = interior.data[i] && labels.data[i] == *fill;
  if (static_cast<double>(largest_square(interior)) < 1.4 * median) {
    return no("what its outer band encloses is more rings, not a body");
  }

  // 18. Something sewn on the body: a plain fill inside an outline is a figure.
  std::size_t design_cells = 0;
  for (std::size_t l = 0; l < label_count; ++l)
    if (l != *fill) design_cells += fill_count[l];
  if (static_cast<double>(design_cells) < min_design_share * static_cast<double>(interior_cells)) {
    return no("nothing but one colour is inside its outer band");
  }

  // 14. Verdict.
  PatchFound found;
  for (std::size_t i = 0; i < n; ++i) {
    if (band.data[i]) found.band.push_back(static_cast<std::uint32_t>(i));
  }
  found.inside = inside;
  found.border = static_cast<std::uint16_t>(border);
  found.fill = static_cast<std::uint16_t>(*fill);
  found.width_px = median;
  return found;
}

}  // namespace tavelo::autodigitize::patch
