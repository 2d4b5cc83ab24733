// Colour reduction: deterministic k-means in Oklab, pixel counts per centre, and the two
// merge passes judged by CIEDE2000 on the swatches' 8-bit colours. The order of every list
// is meaningful: callers index colours by position, and merges keep survivors in order.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "color/color.hpp"

namespace tavelo::color {

// k-means++ seeding from a fresh fixed-seed generator, then at most `iterations` Lloyd steps.
// At most k centres, fewer when the points hold fewer distinct colours.
std::vector<Oklab> kmeans(std::span<const Oklab> points, std::size_t k, std::size_t iterations);

// One swatch per centre, in centre order, counting the points nearest to it.
std::vector<Swatch> swatches(std::span<const Oklab> points, std::span<const Oklab> centres);

// Drops zero counts, then merges rare colours (count below total x min_share) into their
// nearest and pairs closer than `limit` until nothing changes; min_share 0 skips rarity.
std::vector<Swatch> merge_similar(std::vector<Swatch> list, double limit, double min_share);

// Merges the closest pairs until at most `target` (0 counts as 1) swatches are left.
std::vector<Swatch> merge_to(std::vector<Swatch> list, std::size_t target);

}  // namespace tavelo::color
