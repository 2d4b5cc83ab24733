// Lettering frozen into one object per letter, all in one new group.
#pragma once

#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"
#include "lettering/lettering.hpp"

namespace tavelo::ops {

// Replaces the lettering by its letters as laid out now, in its place in the sewing
// order, in one new group (the group number is taken from the counter before the
// letters' ids). A letter is its stitches for a stitched font, else an area of its
// outline; a line style keeps only the first ring as a closed path. A lettering whose
// layout gives no letters (its font is missing, or it has no text) is refused and stays.
Result<std::vector<ObjectId>> text_to_objects(design::Design& design, ObjectId id, lettering::FontCache& fonts);

}  // namespace tavelo::ops
