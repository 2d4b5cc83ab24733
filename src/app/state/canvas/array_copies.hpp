// Array copies as the canvas meets them: the list of (object, offset) entries one per
// sewn copy that the overlay highlights, and which copy of which array lies under a point.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
namespace canvas {

// One entry per sewn copy of each id's array (the first array listing it), in the ids'
// order and the copies' ascending order, with the copy's offset in mm; an id in no
// array gives one entry at (0, 0).
std::vector<std::pair<ObjectId, geom::Pt>> with_copies(std::span<const design::ArrayRec> arrays,
                                                       std::span<const ObjectId> ids);

// The copy of an array under `p` (array id, copy index, member id): every copy past the
// first, skipped ones too, is hit-tested at `p` moved back by the copy's offset, and
// answers when the topmost object hit there is one of the array's members. The arrays
// are tried in the design's order, their copies ascending; copy 0 is the objects
// themselves, which the plain hit test finds.
std::optional<std::tuple<ObjectId, std::size_t, ObjectId>> copy_at(const design::Design& design, geom::Pt p,
                                                                   double tolerance);

// The copies the array sheet would make: each copy's offset (mm, copy 0 first), how far
// the original itself moves (mm), and the box of the sewn objects it repeats; an empty
// box: nothing to show, no offsets and no shift.
struct ArrayPreview {
  std::vector<geom::Pt> offsets;
  geom::Pt shift;
  geom::BBox bounds;
};

}  // namespace canvas
class App;

// Array copies: one (object, offset mm) entry per sewn copy of each id's array, (0, 0)
// for an id in no array; and the array copy under a point as (array id, copy index,
// member id), each sewn copy past the first hit-tested at the point moved back by its
// offset.
std::vector<std::pair<ObjectId, geom::Pt>> with_copies(std::span<const design::ArrayRec> arrays,
                                                       std::span<const ObjectId> ids);
std::optional<std::tuple<ObjectId, std::size_t, ObjectId>> copy_at(const App& app, geom::Pt p, double tolerance);

}  // namespace tavelo::app
