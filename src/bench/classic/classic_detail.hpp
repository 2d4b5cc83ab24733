// The steps of the classic pipeline, one function each, for its own source and its
// tests; nothing else includes this header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "bench/classic/classic.hpp"

namespace tavelo::bench::classic::detail {

// R, G and B on the 0 … 255 scale, as 32-bit floats (no gamma).
using Colour = std::array<float, 3>;

// The 64-bit linear congruential generator of the colour reduction; its fixed seed
// keeps every run's centres the same. A draw is the state's top 31 bits.
struct Lcg {
  std::uint64_t state = 24301;
  std::uint64_t draw() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 33;
  }
};

// k-means++ seeding over `points` (not subsampled): at most k centres, fewer when
// every point already coincides with one.
std::vector<Colour> seed_centres(const std::vector<Colour>& points, std::size_t k);

// The colour reduction: a subsample of about 20000 samples, seeded, then 12 rounds of
// refinement. No samples give no centres.
std::vector<Colour> kmeans(const std::vector<Colour>& samples, std::size_t k);

// The index of the nearest centre; ties go to the lower index.
std::size_t nearest(const std::vector<Colour>& centres, const Colour& c);

// The label that holds most of the border (corners counted twice) becomes no label,
// unless the transparent border is at least as large.
void leave_background(std::vector<std::uint16_t>& labels, std::uint32_t w, std::uint32_t h);

// The smallest region that stays, ⌈speck_area / s²⌉ pixels, saturated.
std::uint64_t min_speck_px(double speck_area, double s);

// Up to two passes merging each region under `min_px` pixels into the label most of its
// outside neighbours carry (no label when it has none).
void merge_specks(std::vector<std::uint16_t>& labels, std::uint32_t w, std::uint32_t h, std::uint64_t min_px);

// A lattice corner: (x, y) is the top-left corner of pixel (x, y).
using Corner = std::pair<std::int32_t, std::int32_t>;

// The boundary rings of component `id` as corner points only, the region on the right
// of every edge (outer rings clockwise on screen, holes the other way).
std::vector<std::vector<Corner>> trace(const Components& comps, std::size_t id, std::uint32_t w, std::uint32_t h);

}  // namespace tavelo::bench::classic::detail
