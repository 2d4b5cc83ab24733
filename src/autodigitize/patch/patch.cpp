#include "autodigitize/patch/patch.hpp"

#include <algorithm>

#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize::patch {

using raster::kNoLabel;
using raster::LabelGrid;
using raster::Mask;

namespace {

Mask invert(const Mask& m) {
  Mask out(m.width, m.height);
  for (std::size_t i = 0; i < m.size(); ++i) out.data[i] = m.data[i] ? 0 : 1;
  return out;
}

}  // namespace

Mask flood_from_edge(const Mask& mask) {
  const std::size_t w = mask.width;
  const std::size_t h = mask.height;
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
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    if (out.data[i] || !mask.data[i]) continue;
    out.data[i] = 1;
    const std::size_t x = i % w;
    const std::size_t y = i / w;
    if (x > 0) stack.push_back(i - 1);
    if (x + 1 < w) stack.push_back(i + 1);
    if (y > 0) stack.push_back(i - w);
    if (y + 1 < h) stack.push_back(i + w);
  }
  return out;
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
  Mask artwork(w, h);
  std::size_t artwork_cells = 0;
  std::size_t label_count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (labels.data[i] == kNoLabel) continue;
    artwork.data[i] = 1;
    ++artwork_cells;
    label_count = std::max<std::size_t>(label_count, std::size_t{labels.data[i]} + 1);
  }
  if (artwork_cells < 100) return no("there's too little artwork");

  // 2. Outside and the silhouette.
  const Mask outside = flood_from_edge(invert(artwork));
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

  // 6. Band: the border-colour components that reach the edge.
  const raster::Components comps = raster::components(labels, false);
  std::vector<std::uint32_t> band_ids;
  for (std::size_t i = 0; i < n; ++i) {
    if (labels.data[i] != border || !inside.data[i] || !touches(outside, i)) continue;
    band_ids.push_back(comps.ids.data[i]);
  }
  std::sort(band_ids.begin(), band_ids.end());
  band_ids.erase(std::unique(band_ids.begin(), band_ids.end()), band_ids.end());
  Mask band(w, h);
  for (std::uint32_t id : band_ids) {
    for (std::uint32_t c : comps.regions[id]) band.data[c] = 1;
  }

  // 7. Interior: what the band encloses.
  const Mask reach = flood_from_edge(invert(band));
  Mask interior(w, h);
  std::size_t interior_cells = 0;
  std::size_t covered = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (inside.data[i] && !band.data[i] && !reach.data[i]) {
      interior.data[i] = 1;
      ++interior_cells;
    }
    if (artwork.data[i] && (band.data[i] || interior.data[i])) ++covered;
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
