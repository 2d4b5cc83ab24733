/*
 * Absorbs small connected patches into the label they touch most. merge_specks turns the areas
 * into pixel counts and repeats pass until nothing changes or three rounds are done, then compares
 * the component counts before and after.
 */
#include "autodigitize/analyze/specks.hpp"

#include <cmath>
#include <cstddef>
#include <map>

#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize {

using raster::kNoLabel;

// Rounded up, and pass spares patches of exactly this size: 0.5 mm² at 10 px per mm gives 50, so
// 49 pixels are a speck and 50 are not.
std::uint64_t speck_px(double speck_area, double px_per_mm) {
  return zorl::core::saturate_cast<std::uint64_t>(std::ceil(speck_area * px_per_mm * px_per_mm));
}

std::uint64_t tiny_px(double px_per_mm) {
  return zorl::core::saturate_cast<std::uint64_t>(std::ceil(0.2 * px_per_mm * px_per_mm));
}

namespace {

// One pass over the components; true when a label changed. `count` gets the number of
// components this pass started from.
bool pass(raster::LabelGrid& labels, std::uint64_t speck, std::uint64_t tiny, std::size_t& count) {
  // The components stay fixed for the whole pass while the labels change under them, so a later
  // patch sees the new labels of patches merged before it.
  const raster::Components comps = raster::components(labels, true);
  count = comps.regions.size();
  const std::size_t w = labels.width, h = labels.height;
  bool changed = false;
  std::map<std::uint16_t, std::uint64_t> around;
  for (std::size_t k = 0; k < comps.regions.size(); ++k) {
    const auto& px = comps.regions[k];
    if (px.size() >= speck) continue;
    const std::uint16_t label = labels[px.front()];
    auto on_border = [&](std::uint32_t p) {
      const std::size_t x = p % w, y = p / w;
      return x == 0 || y == 0 || x + 1 == w || y + 1 == h;
    };
    if (label == kNoLabel) {
      bool edge = false;
      for (std::uint32_t p : px) edge = edge || on_border(p);
      // An unlabelled patch that reaches the grid's border is open background rather than an
      // enclosed hole, so it is not filled.
      if (edge) continue;
    }
    around.clear();
    const auto id = static_cast<std::uint32_t>(k);
    for (std::uint32_t p : px) {
      const std::size_t x = p % w, y = p / w;
      auto look = [&](std::size_t q) {
        // Counts shared pixel sides, not neighbouring pixels: a neighbour touched from two sides
        // counts twice.
        if (comps.ids[q] != id) ++around[labels[q]];
      };
      if (x > 0) look(p - 1);
      if (x + 1 < w) look(p + 1);
      if (y > 0) look(p - w);
      if (y + 1 < h) look(p + w);
    }
    // Happens when one component covers the whole grid.
    if (around.empty()) continue;
    if (label != kNoLabel) {
      bool coloured = false;
      for (const auto& [l, n] : around) coloured = coloured || l != kNoLabel;
      // An island with only transparency around it survives from the tiny size up. A smaller one
      // goes on, finds kNoLabel as its sole choice and is erased.
      if (!coloured && px.size() >= tiny) continue;
    }
    // Greatest (count, has a colour); a full tie goes to the larger key, met later.
    std::uint16_t pick = 0;
    std::uint64_t best_n = 0;
    bool best_coloured = false, any = false;
    for (const auto& [l, n] : around) {
      const bool coloured = l != kNoLabel;
      if (!any || n > best_n || (n == best_n && coloured >= best_coloured)) {
        pick = l;
        best_n = n;
        best_coloured = coloured;
        any = true;
      }
    }
    // The pick can equal the patch's own label when a neighbour took that label earlier in this
    // pass.
    if (pick != label) {
      for (std::uint32_t p : px) labels.set(p, pick);
      changed = true;
    }
  }
  return changed;
}

}  // namespace

std::uint64_t merge_specks(raster::LabelGrid& labels, double speck_area, double px_per_mm) {
  const std::uint64_t speck = speck_px(speck_area, px_per_mm), tiny = tiny_px(px_per_mm);
  std::size_t before = 0, now = 0;
  bool changed = false;
  for (int round = 0; round < 3; ++round) {
    changed = pass(labels, speck, tiny, now);
    if (round == 0) before = now;
    if (!changed) break;
  }
  // A pass that changed nothing started from the final grid.
  const std::size_t after = changed ? raster::components(labels, true).regions.size() : now;
  // Counts are unsigned, so a rise is answered with 0 instead of wrapping.
  return after < before ? before - after : 0;
}

}  // namespace tavelo::autodigitize
