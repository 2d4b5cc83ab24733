// Edits that change which objects exist or where they sit in the sewing order:
// duplicating a selection, gathering objects into one run, detaching a linked offset.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"

namespace tavelo::ops {

struct Duplicated {
  std::vector<ObjectId> ids;  // the copies, in sewing order
  std::size_t unlinked = 0;   // copies whose source was not copied with them

  friend bool operator==(const Duplicated&, const Duplicated&) = default;
};

// Copies the selected objects moved by (dx, dy) mm and inserts them after the last
// selected one. Copies get new ids and numbered names; the copies of one group form a
// new group; offset links follow the source's copy or are removed; arrays and stage
// groups whose members were all copied are copied too.
Duplicated duplicate(design::Design& design, std::span<const ObjectId> ids, double dx, double dy);

// The numbered name for a copy of `name` among the names in use: "Fill" with "Fill"
// and "Fill 2" in use gives "Fill 3", and "Fill 3 copy" works from "Fill" too.
std::string copy_name(std::string_view name, std::span<const std::string> in_use);

// Makes the objects consecutive at the position of the first of them, in their order.
void gather(design::Design& design, std::span<const ObjectId> ids);

// Turns a linked offset into an ordinary object. An area sewn as an outline (Run, Bean,
// Zigzag, Satin) becomes one closed path per ring, named "<name>", "<name> 2", ...
Result<std::vector<ObjectId>> detach(design::Design& design, ObjectId id);

}  // namespace tavelo::ops
