#include "stitch/split/split.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "zorl/core/numeric.hpp"

namespace tavelo::stitch::split {

namespace {

// A stitch from outside geometry may be absurdly long against its maximum; the pieces
// are capped so that one stitch can never make the split allocate without bound.
constexpr std::int64_t max_pieces = 1 << 20;

}  // namespace

std::vector<geom::Pt> split_points(geom::Pt a, geom::Pt b, double max, std::uint64_t row) {
  const double d = geom::Pt::dist(a, b);
  const std::int64_t n = std::clamp(zorl::core::saturate_cast<std::int64_t>(std::ceil(d / max)), std::int64_t{1},
                                    max_pieces);
  if (n < 2) return {};
  const double nd = static_cast<double>(n);
  const double w = row % 3 == 0 ? -1.0 : row % 3 == 1 ? 1.0 : 0.0;
  const double shift = std::fmin(0.3 / nd, std::fmax(max / d - 1.0 / nd, 0.0)) * w;
  std::vector<geom::Pt> out;
  out.reserve(static_cast<std::size_t>(n - 1));
  for (std::int64_t j = 1; j < n; ++j) {
    const double f = std::clamp(static_cast<double>(j) / nd + shift, 0.0, 1.0);
    out.push_back(a + (b - a) * f);
  }
  return out;
}

}  // namespace tavelo::stitch::split
