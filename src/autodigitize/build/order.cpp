#include "autodigitize/build/order.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize {

PositionGrid owner_grid(const Analysis& analysis) {
  const std::size_t w = analysis.labels.width, h = analysis.labels.height;
  PositionGrid owners(w, h, -1);
  for (std::size_t r = 0; r < analysis.regions.size(); ++r)
    for (std::uint32_t p : analysis.regions[r].pixels)
      if (p < owners.size()) owners.set(p, static_cast<std::int32_t>(r));
  return owners;
}

std::vector<std::vector<std::uint32_t>> neighbour_sets(const PositionGrid& owners, std::size_t region_count) {
  std::vector<std::vector<std::uint32_t>> sets(region_count);
  const std::size_t w = owners.width, h = owners.height;
  auto insert = [](std::vector<std::uint32_t>& s, std::uint32_t v) {
    const auto it = std::lower_bound(s.begin(), s.end(), v);
    if (it == s.end() || *it != v) s.insert(it, v);
  };
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const std::int32_t o = owners.at(x, y);
      if (o < 0 || static_cast<std::size_t>(o) >= region_count) continue;
      const std::int64_t xs[4] = {-1, 1, 0, 0}, ys[4] = {0, 0, -1, 1};
      for (int k = 0; k < 4; ++k) {
        const std::int64_t nx = static_cast<std::int64_t>(x) + xs[k], ny = static_cast<std::int64_t>(y) + ys[k];
        std::uint32_t v = kOutside;
        if (nx >= 0 && ny >= 0 && static_cast<std::size_t>(nx) < w && static_cast<std::size_t>(ny) < h) {
          const std::int32_t n = owners.at(static_cast<std::size_t>(nx), static_cast<std::size_t>(ny));
          if (n >= 0) v = static_cast<std::uint32_t>(n);
        }
        if (v != static_cast<std::uint32_t>(o)) insert(sets[static_cast<std::size_t>(o)], v);
      }
    }
  return sets;
}

namespace {

Layer layer_of(const Region& r) {
  switch (r.kind) {
    case RegionKind::Fill: return Layer::Fill;
    case RegionKind::Satin: return r.arms ? Layer::Fill : Layer::Satin;
    default: return Layer::Run;
  }
}

}  // namespace

RegionOrder region_order(const Analysis& analysis) {
  const auto& regions = analysis.regions;
  RegionOrder out;
  const PositionGrid owners = owner_grid(analysis);
  const auto sets = neighbour_sets(owners, regions.size());
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const Region& ri = regions[i];
    if (ri.kind == RegionKind::Skip || sets[i].size() != 1) continue;
    const std::uint32_t n = sets[i][0];
    if (n == kOutside || n >= regions.size() || regions[n].colour == ri.colour) continue;
    std::optional<std::size_t> host;
    for (std::uint32_t j : sets[n]) {  // ascending, so the first of equal areas stays
      if (j == kOutside || j == i || j >= regions.size()) continue;
      const Region& rj = regions[j];
      if (rj.colour != ri.colour || rj.kind == RegionKind::Skip || !zorl::core::total_less(ri.area, rj.area)) continue;
      if (!host || zorl::core::total_less(regions[*host].area, rj.area)) host = j;
    }
    if (host && (regions[*host].kind == RegionKind::Fill || regions[*host].arms)) out.see_through[i] = *host;
  }
  for (const auto& [part, host] : out.see_through) out.hosts[host].push_back(part);
  for (auto& [host, list] : out.hosts) std::sort(list.begin(), list.end());
  for (std::size_t r = 0; r < regions.size(); ++r) {
    if (regions[r].kind == RegionKind::Skip || out.see_through.contains(r)) continue;
    out.entries.push_back(Entry{layer_of(regions[r]), r});
  }
  std::stable_sort(out.entries.begin(), out.entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    const double aa = regions[a.region].area, ab = regions[b.region].area;
    if (zorl::core::total_less(ab, aa)) return true;
    if (zorl::core::total_less(aa, ab)) return false;
    return a.region < b.region;
  });
  out.positions = PositionGrid(analysis.labels.width, analysis.labels.height, -1);
  auto paint = [&](std::size_t r, std::int32_t k) {
    for (std::uint32_t p : regions[r].pixels)
      if (p < out.positions.size()) out.positions.set(p, k);
  };
  for (std::size_t k = 0; k < out.entries.size(); ++k) {
    const auto pos = static_cast<std::int32_t>(std::min<std::size_t>(k, std::numeric_limits<std::int32_t>::max()));
    paint(out.entries[k].region, pos);
    if (const auto it = out.hosts.find(out.entries[k].region); it != out.hosts.end())
      for (std::size_t part : it->second) paint(part, pos);
  }
  return out;
}

raster::Mask later_mask(const PositionGrid& positions, std::size_t width, std::size_t height, std::size_t x0,
                        std::size_t y0, std::size_t i) {
  raster::Mask out(width, height);
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x) {
      const std::int32_t v = positions.get(static_cast<std::int64_t>(x0 + x), static_cast<std::int64_t>(y0 + y));
      // Outside the grid reads as 0, which is never later than a position.
      if (v >= 0 && static_cast<std::size_t>(v) > i && x0 + x < positions.width && y0 + y < positions.height)
        out.set(x, y, true);
    }
  return out;
}

void sort_made(std::vector<Made>& made, const std::vector<Entry>& entries) {
  std::map<std::size_t, std::size_t> position;
  for (std::size_t k = 0; k < entries.size(); ++k) position.emplace(entries[k].region, k);
  const std::size_t last = std::numeric_limits<std::size_t>::max();
  auto key = [&](const Made& m) {
    if (!m.region) return last;
    const auto it = position.find(*m.region);
    return it == position.end() ? last : it->second;
  };
  std::stable_sort(made.begin(), made.end(), [&](const Made& a, const Made& b) {
    const std::size_t ka = key(a), kb = key(b);
    if (ka != kb) return ka < kb;
    return a.layer < b.layer;
  });
}

}  // namespace tavelo::autodigitize
