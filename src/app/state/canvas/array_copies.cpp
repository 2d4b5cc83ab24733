/*
 * Expands object ids into one entry per sewn array copy and finds the copy under a point. Both
 * directions rest on `offset_mm`: the listing hands out a copy's offset, while the hit test
 * subtracts it from the point. The functions in `canvas` work on plain design data, and the outer
 * pair forwards to them.
 */
#include "app/state/canvas/array_copies.hpp"

#include <algorithm>

#include "app/state/core/app.hpp"
#include "app/state/canvas/hit_snap.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {

namespace array_copies_detail {

// Offsets are stored in tenths of a millimetre: (125, -40) gives (12.5, -4.0). Copy 0 and an index
// past the end give no offset.
geom::Pt offset_mm(const design::ArrayRec& array, std::size_t copy) {
  if (copy == 0 || copy >= array.offsets.size()) return {};
  const auto [x, y] = array.offsets[copy];
  return {static_cast<double>(x) / 10.0, static_cast<double>(y) / 10.0};
}

}  // namespace array_copies_detail

using array_copies_detail::offset_mm;

std::vector<std::pair<ObjectId, geom::Pt>> with_copies(std::span<const design::ArrayRec> arrays,
                                                       std::span<const ObjectId> ids) {
  std::vector<std::pair<ObjectId, geom::Pt>> out;
  out.reserve(ids.size());
  for (const ObjectId id : ids) {
    const auto array = std::find_if(arrays.begin(), arrays.end(), [&](const design::ArrayRec& a) {
      return std::find(a.members.begin(), a.members.end(), id) != a.members.end();
    });
    if (array == arrays.end()) {
      out.emplace_back(id, geom::Pt{});
      continue;
    }
    // An array whose offsets list is empty still has its copy 0: the objects themselves.
    const std::vector<std::size_t> sewn = array->sewn();
    if (sewn.empty()) out.emplace_back(id, geom::Pt{});
    for (const std::size_t i : sewn) out.emplace_back(id, offset_mm(*array, i));
  }
  return out;
}

std::optional<std::tuple<ObjectId, std::size_t, ObjectId>> copy_at(const design::Design& design, geom::Pt p,
                                                                   double tolerance) {
  for (const design::ArrayRec& array : design.arrays) {
    // Skipped copies answer too, so the person can pick one and sew it again; copy 0 is
    // the objects themselves, which the plain hit test finds.
    for (std::size_t i = 1; i < array.offsets.size(); ++i) {
      // Copies have no objects of their own, so the point is moved instead: for a copy 20 mm to
      // the right, a click at (23, 4) tests the originals at (3, 4).
      const std::optional<std::size_t> hit = hit_test(design.objects, p - offset_mm(array, i), tolerance);
      if (!hit) continue;
      const ObjectId id = design.objects[*hit].id;
      // The hit test covers the whole design, so it may find an object outside this array; the
      // search then goes on with the next copy.
      if (std::find(array.members.begin(), array.members.end(), id) != array.members.end()) {
        return std::tuple{array.id, i, id};
      }
    }
  }
  return std::nullopt;
}

}  // namespace canvas

std::vector<std::pair<ObjectId, geom::Pt>> with_copies(std::span<const design::ArrayRec> arrays,
                                                            std::span<const ObjectId> ids) {
  return canvas::with_copies(arrays, ids);
}

std::optional<std::tuple<ObjectId, std::size_t, ObjectId>> copy_at(const App& app, geom::Pt p, double tolerance) {
  return canvas::copy_at(app.front.design, p, tolerance);
}

}  // namespace tavelo::app
