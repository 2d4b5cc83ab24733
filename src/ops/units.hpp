// Selection units: the objects that move as one (array members with their copies, group
// members), their boxes, the units a selection is compared against, positions in sewing
// order, grouping, and what an alignment lines up with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"

namespace tavelo::ops {

// One selection unit: the selected members of an array, a group or a lone object.
struct Unit {
  std::vector<ObjectId> ids;  // in the order `Design::unit_of` lists them
  geom::BBox bbox;            // of those members; an array's covers every sewn copy

  friend bool operator==(const Unit&, const Unit&) = default;
};

// What an alignment lines up with. `Auto` is the starting choice and resolves like
// `Selection`.
enum class AlignTarget : std::uint8_t { Auto, Selection, Key, Hoop };

// The choice's label and help as the application shows them ("each other", "The hoop").
std::string_view label(AlignTarget target);
std::string_view help(AlignTarget target);

// The target an align command will use for `units` selection units: Hoop stays; Key
// needs two units and the key among them; otherwise the hoop for fewer than two units,
// else Selection. Never Auto.
AlignTarget resolve(AlignTarget target, std::size_t units, bool key_in_selection);

// The units of the selected ids in the order of their first member in the design; a
// unit holds only selected ids, and units whose box is empty are left out.
std::vector<Unit> units(const design::Design& design, std::span<const ObjectId> ids);
// The union of the objects' boxes; when the first id is an array member, that union
// once per sewn copy (copy 0 always, an array without offsets gives the empty box).
geom::BBox unit_bbox(const design::Design& design, std::span<const ObjectId> ids);
// The units of every unselected object that can be snapped to: visible objects, and
// cut lines and references that are not hidden.
std::vector<Unit> other_units(const design::Design& design, std::span<const ObjectId> selected);
// An object's box: `design::object_bbox`, or the same box kept from an earlier look.
using BoxOf = std::function<geom::BBox(const design::EmbObject&)>;
// The same, each object's box from `box_of`: a caller that keeps the boxes of a large
// design spares measuring every stitch of it again.
std::vector<Unit> other_units(const design::Design& design, std::span<const ObjectId> selected, const BoxOf& box_of);
// The positions of the objects with these ids, ascending and each once.
std::vector<std::size_t> ordered(const design::Design& design, std::span<const ObjectId> ids);

// Puts the listed objects into a new group numbered from `next_id`. Fewer than two ids
// given: false, and the counter stays.
bool group(design::Design& design, std::span<const ObjectId> ids);
void ungroup(design::Design& design, std::span<const ObjectId> ids);

}  // namespace tavelo::ops
