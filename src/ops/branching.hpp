// Branching: objects of one thread made to sew as one run, each going into the next
// without a trim. The stitch plan does the travelling; this only prepares the design.
#pragma once

#include <cstddef>
#include <span>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"

namespace tavelo::ops {

// Makes the objects consecutive from the first one's position, puts them in one new
// group and marks every one but the last to branch into the next. All must use the
// same thread. Returns how many were branched.
Result<std::size_t> branch(design::Design& design, std::span<const ObjectId> ids);
// Clears the branch mark of the listed objects; groups and order stay.
void unbranch(design::Design& design, std::span<const ObjectId> ids);

}  // namespace tavelo::ops
