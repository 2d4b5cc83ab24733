#include "autodigitize/build/order.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "autodigitize/mask/mask.hpp"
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

std::int32_t owner_at(const PositionGrid& owners, double x, double y) {
  if (!(x >= 0.0) || !(y >= 0.0)) return -1;
  const auto px = static_cast<std::size_t>(x), py = static_cast<std::size_t>(y);
  if (px >= owners.width || py >= owners.height) return -1;
  return owners.at(px, py);
}

// What share of a circle round a corner point each of two parts holds, in degrees.
std::pair<double, double> sectors(const PositionGrid& owners, double jx, double jy, double radius, std::int32_t a,
                                  std::int32_t b) {
  constexpr int samples = 72;
  int na = 0, nb = 0;
  for (int k = 0; k < samples; ++k) {
    const double t = (static_cast<double>(k) + 0.5) * 2.0 * std::numbers::pi / samples;
    const std::int32_t o = owner_at(owners, jx + radius * std::cos(t), jy + radius * std::sin(t));
    if (o == a) ++na;
    if (o == b) ++nb;
  }
  return {na * 360.0 / samples, nb * 360.0 / samples};
}

// The parts in their sorted order, moved so that a part under another comes before it. At
// every step the first part in the old order whose parts under it are all placed goes next;
// when every part left waits on another, the first of them goes.
std::vector<Entry> under_first(const std::vector<Entry>& sorted, const std::vector<Cover>& covers,
                               std::size_t region_count) {
  const std::size_t n = sorted.size();
  std::vector<std::size_t> at(region_count, n);
  for (std::size_t k = 0; k < n; ++k) at[sorted[k].region] = k;
  std::vector<std::vector<std::size_t>> after(n);
  std::vector<std::size_t> waiting(n, 0);
  bool any = false;
  for (const Cover& c : covers) {
    if (c.under >= region_count || c.over >= region_count) continue;
    const std::size_t u = at[c.under], o = at[c.over];
    if (u == n || o == n || u < o) continue;  // already sewn first
    after[u].push_back(o);
    ++waiting[o];
    any = true;
  }
  if (!any) return sorted;
  std::vector<Entry> out;
  out.reserve(n);
  std::vector<bool> placed(n, false);
  for (std::size_t step = 0; step < n; ++step) {
    std::size_t next = n;
    for (std::size_t k = 0; k < n && next == n; ++k)
      if (!placed[k] && waiting[k] == 0) next = k;
    for (std::size_t k = 0; k < n && next == n; ++k)
      if (!placed[k]) next = k;
    placed[next] = true;
    out.push_back(sorted[next]);
    for (const std::size_t o : after[next])
      if (waiting[o] > 0) --waiting[o];
  }
  return out;
}

// Whether part u is sewn before part o: a part's place is that of its first pixel, so a
// see-through part is sewn with its host; an unplaced part is sewn before nothing.
bool sewn_before(const RegionOrder& order, const Analysis& analysis, std::size_t u, std::size_t o) {
  const auto place = [&](std::size_t r) {
    if (r >= analysis.regions.size()) return -1;
    const auto& px = analysis.regions[r].pixels;
    return px.empty() || px[0] >= order.positions.size() ? -1 : order.positions[px[0]];
  };
  const std::int32_t pu = place(u), po = place(o);
  return pu >= 0 && po >= 0 && pu < po;
}

}  // namespace

std::vector<Cover> covered_parts(const Analysis& analysis, const PositionGrid& owners) {
  const auto& regions = analysis.regions;
  const std::size_t w = owners.width, h = owners.height;
  const double ppm = analysis.mm_per_px > 0.0 && std::isfinite(analysis.mm_per_px) ? 1.0 / analysis.mm_per_px : 1.0;
  const auto valid = [&](std::int32_t o) { return o >= 0 && static_cast<std::size_t>(o) < regions.size(); };
  // A fading part meets its neighbours where the fade crossed a step, not where one lies
  // over the other: its colours are left out. A run is a line sewn over what it crosses,
  // and a part not sewn lies nowhere.
  std::set<ColourIndex> fading;
  for (const auto& group : analysis.gradients) fading.insert(group.begin(), group.end());
  const auto judged = [&](std::int32_t a, std::int32_t b) {
    for (const std::int32_t r : {a, b}) {
      const Region& p = regions[static_cast<std::size_t>(r)];
      if ((p.kind != RegionKind::Fill && p.kind != RegionKind::Satin) || p.ramp || fading.contains(p.colour))
        return false;
    }
    return true;
  };
  const auto line_work = [&](std::size_t r) {
    const Region& p = regions[r];
    return p.area > line_work_length * p.width * p.width;
  };
  const auto key = [](std::int32_t a, std::int32_t b) {
    const auto lo = static_cast<std::uint64_t>(std::min(a, b)), hi = static_cast<std::uint64_t>(std::max(a, b));
    return lo << 32 | hi;
  };
  // Per pair of touching parts (smaller index first): the length of their common edge in
  // pixel sides, and the corners where the two meet a third colour.
  struct Pair {
    std::uint64_t edge = 0;
    double radius = 2.0;
    std::vector<std::pair<double, double>> corners;
  };
  std::unordered_map<std::uint64_t, Pair> pairs;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const std::int32_t o = owners.at(x, y);
      if (!valid(o)) continue;
      for (const std::int32_t n : {x + 1 < w ? owners.at(x + 1, y) : -1, y + 1 < h ? owners.at(x, y + 1) : -1})
        if (valid(n) && n != o && judged(o, n)) ++pairs[key(o, n)].edge;
    }
  if (pairs.empty()) return {};
  // The circle judged round a corner: a radius of a millimetre at most and of half either
  // part's width, and never under two pixels.
  for (auto& [k, pair] : pairs) {
    const double wa = regions[static_cast<std::size_t>(k >> 32)].width;
    const double wb = regions[static_cast<std::size_t>(k & 0xffffffffu)].width;
    pair.radius = std::fmax(std::fmin(ppm, std::fmin(wa, wb) * ppm / 2.0), 2.0);
  }
  // The colour a pixel shows: its part's, or for a pixel no part lists (paper left open,
  // the fabric) its label's.
  const bool labelled = analysis.labels.width == w && analysis.labels.height == h;
  const auto colour_at = [&](std::size_t x, std::size_t y) -> std::uint32_t {
    const std::int32_t o = owners.at(x, y);
    if (valid(o)) return regions[static_cast<std::size_t>(o)].colour;
    return labelled ? std::uint32_t{analysis.labels.at(x, y)} : std::uint32_t{raster::kNoLabel};
  };
  // One corner per cell of the radius's size: the blocks of a stepped edge round one place
  // count once. A corner counts only where a third colour meets the two: where a line
  // ends on another part of its own colour, or paper sewn meets the same paper left open,
  // nothing is drawn over anything, and on line art such places are many.
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  for (std::size_t y = 0; y + 1 < h; ++y)
    for (std::size_t x = 0; x + 1 < w; ++x) {
      const std::int32_t v[4] = {owners.at(x, y), owners.at(x + 1, y), owners.at(x, y + 1), owners.at(x + 1, y + 1)};
      std::int32_t distinct[4];
      std::size_t nd = 0;
      for (const std::int32_t a : v)
        if (std::find(distinct, distinct + nd, a) == distinct + nd) distinct[nd++] = a;
      if (nd < 3) continue;
      const std::uint32_t shown[4] = {colour_at(x, y), colour_at(x + 1, y), colour_at(x, y + 1),
                                      colour_at(x + 1, y + 1)};
      const double jx = static_cast<double>(x) + 1.0, jy = static_cast<double>(y) + 1.0;
      for (std::size_t i = 0; i < nd; ++i)
        for (std::size_t j = i + 1; j < nd; ++j) {
          if (!valid(distinct[i]) || !valid(distinct[j])) continue;
          const std::uint64_t k = key(distinct[i], distinct[j]);
          const auto it = pairs.find(k);
          if (it == pairs.end()) continue;
          const std::uint32_t ci = regions[static_cast<std::size_t>(distinct[i])].colour;
          const std::uint32_t cj = regions[static_cast<std::size_t>(distinct[j])].colour;
          if (std::none_of(shown, shown + 4, [&](std::uint32_t c) { return c != ci && c != cj; })) continue;
          const auto cell = static_cast<std::uint64_t>(jx / it->second.radius) * 1000003u +
                            static_cast<std::uint64_t>(jy / it->second.radius);
          if (seen.emplace(k, cell).second) it->second.corners.emplace_back(jx, jy);
        }
    }
  std::vector<Cover> out;
  for (const auto& [k, pair] : pairs) {
    // A touch shorter than a millimetre, or met at one corner only, says nothing.
    if (static_cast<double>(pair.edge) < ppm || pair.corners.size() < 2) continue;
    const auto a = static_cast<std::int32_t>(k >> 32), b = static_cast<std::int32_t>(k & 0xffffffffu);
    // Corners that disagree, one saying a part runs on over the other and another the
    // reverse, say nothing together either.
    double sum = 0.0;
    bool a_on_top = false, b_on_top = false;
    for (const auto& [jx, jy] : pair.corners) {
      const auto [sa, sb] = sectors(owners, jx, jy, pair.radius, a, b);
      sum += sb - sa;
      a_on_top = a_on_top || sa - sb >= cover_turn_deg;
      b_on_top = b_on_top || sb - sa >= cover_turn_deg;
    }
    if (a_on_top && b_on_top) continue;
    const double mean = sum / static_cast<double>(pair.corners.size());
    const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
    if (mean >= cover_turn_deg && !line_work(ua)) out.push_back(Cover{ua, ub});
    else if (mean <= -cover_turn_deg && !line_work(ub)) out.push_back(Cover{ub, ua});
  }
  std::sort(out.begin(), out.end(), [](const Cover& p, const Cover& q) {
    const auto lo = [](const Cover& c) { return std::pair{std::min(c.under, c.over), std::max(c.under, c.over)}; };
    return lo(p) < lo(q);
  });
  return out;
}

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
  const std::vector<Cover> covers = covered_parts(analysis, owners);
  out.entries = under_first(out.entries, covers, regions.size());
  for (const Cover& c : covers) out.covers[c.under].push_back(c.over);
  for (auto& [under, list] : out.covers) std::sort(list.begin(), list.end());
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

raster::Mask layered_mask(const Analysis& analysis, const RegionOrder& order, std::size_t region,
                          const raster::Crop& crop, float underlap_px, float pull_px) {
  if (order.covers.empty() || region >= analysis.regions.size()) return crop.mask;
  std::vector<std::size_t> over, under;
  for (const auto& [u, list] : order.covers)
    for (const std::size_t o : list) {
      if ((u != region && o != region) || !sewn_before(order, analysis, u, o)) continue;
      (u == region ? over : under).push_back(u == region ? o : u);
    }
  if (over.empty() && under.empty()) return crop.mask;
  const std::size_t w = crop.mask.width, h = crop.mask.height, lw = analysis.labels.width;
  const auto paint = [&](const std::vector<std::size_t>& parts) {
    raster::Mask m(w, h);
    bool any = false;
    for (const std::size_t r : parts)
      for (const std::uint32_t p : analysis.regions[r].pixels) {
        if (lw == 0) break;
        const std::size_t x = p % lw, y = p / lw;
        if (x < crop.x0 || y < crop.y0 || x - crop.x0 >= w || y - crop.y0 >= h) continue;
        m.set(x - crop.x0, y - crop.y0, true);
        any = true;
      }
    return std::pair{std::move(m), any};
  };
  raster::Mask out = crop.mask;
  if (const auto [m, any] = paint(under); any && pull_px > 0.0f) {
    // Never so far that the part loses a quarter of itself: a thin part on top keeps its
    // width.
    const raster::DistGrid d = raster::distance_to(m);
    raster::Mask held = out;
    for (std::size_t i = 0; i < held.size(); ++i)
      if (held[i] && d[i] <= pull_px) held.set(i, false);
    if (4 * raster::count(held) >= 3 * raster::count(out)) out = std::move(held);
  }
  if (const auto [m, any] = paint(over); any && underlap_px > 0.0f) out = mask::grow_into(out, m, underlap_px);
  return out;
}

void tie_covers(const RegionOrder& order, const Analysis& analysis, std::vector<Made>& made) {
  if (order.covers.empty()) return;
  std::map<std::size_t, std::vector<ObjectId>> of_region;
  for (const Made& m : made)
    if (m.region) of_region[*m.region].push_back(m.object.id);
  for (Made& m : made) {
    if (!m.region) continue;
    for (const auto& [under, list] : order.covers) {
      if (std::find(list.begin(), list.end(), *m.region) == list.end()) continue;
      if (!sewn_before(order, analysis, under, *m.region)) continue;
      const auto it = of_region.find(under);
      if (it == of_region.end()) continue;
      for (const ObjectId id : it->second)
        if (std::find(m.with.begin(), m.with.end(), id) == m.with.end()) m.with.push_back(id);
    }
  }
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
