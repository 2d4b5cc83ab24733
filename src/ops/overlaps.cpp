#include "ops/overlaps.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "ops/convert.hpp"
#include "ops/ops.hpp"
#include "ops/units.hpp"
#include "ops/curves.hpp"
#include "polyops/polyops.hpp"

namespace tavelo::ops {

std::size_t remove_overlaps_as(design::Design& design, std::span<const ObjectId> ids, double overlap,
                               const NodeBuilder& builder) {
  const std::vector<std::size_t> picked = ordered(design, ids);
  // Every cover is made of the geometry as it stood at the start, not after the cuts.
  std::vector<std::optional<geom::Rings>> start;
  start.reserve(picked.size());
  for (const std::size_t i : picked) start.push_back(area_rings(design.objects[i]));

  // fmax ignores a NaN overlap, which then cuts exactly.
  const double shrink = -std::fmax(overlap, 0.0);
  std::size_t count = 0;
  for (std::size_t k = 0; k < picked.size(); ++k) {
    if (!start[k]) continue;
    // The later objects united one by one: rings are read even-odd, and where two later
    // fills overlap is covered all the same.
    geom::Rings cover;
    for (std::size_t later = k + 1; later < picked.size(); ++later) {
      if (start[later]) cover = polyops::boolean(cover, *start[later], polyops::BoolOp::Union);
    }
    if (cover.empty()) continue;
    const geom::Rings cut = polyops::offset_joined(cover, shrink, polyops::Join::round());
    const geom::Rings rest = polyops::boolean(*start[k], cut, polyops::BoolOp::Difference);
    if (std::fabs(polyops::area(rest) - polyops::area(*start[k])) <= 0.05) continue;
    if (rest.empty()) continue;
    set_area(design.objects[picked[k]], builder(rest));
    ++count;
  }
  return count;
}

std::size_t remove_overlaps(design::Design& design, std::span<const ObjectId> ids, double overlap) {
  return remove_overlaps_as(design, ids, overlap, [](const geom::Rings& r) { return refit(r); });
}

std::size_t remove_overlaps_classic(design::Design& design, std::span<const ObjectId> ids, double overlap) {
  return remove_overlaps_as(design, ids, overlap, [](const geom::Rings& r) { return to_nodes(r); });
}

}  // namespace tavelo::ops
