#include "ops/units.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tavelo::ops {

using design::Design;
using design::EmbObject;

namespace {

std::unordered_set<ObjectId> id_set(std::span<const ObjectId> ids) { return {ids.begin(), ids.end()}; }

}  // namespace

std::string_view label(AlignTarget target) {
  switch (target) {
    case AlignTarget::Auto: return "each other";
    case AlignTarget::Selection: return "Each other";
    case AlignTarget::Key: return "The key object";
    case AlignTarget::Hoop: return "The hoop";
  }
  return {};
}

std::string_view help(AlignTarget target) {
  switch (target) {
    case AlignTarget::Auto: return {};
    case AlignTarget::Selection: return "Line the selected objects up with the box round them all";
    case AlignTarget::Key: return "Line the others up with the key object, the one clicked last, which stays put";
    case AlignTarget::Hoop: return "Centres to the hoop's centre lines, edges to its sewing field's edges";
  }
  return {};
}

AlignTarget resolve(AlignTarget target, std::size_t units, bool key_in_selection) {
  if (target == AlignTarget::Hoop) return AlignTarget::Hoop;
  if (target == AlignTarget::Key && units >= 2 && key_in_selection) return AlignTarget::Key;
  return units < 2 ? AlignTarget::Hoop : AlignTarget::Selection;
}

namespace {

// The lookups a unit needs, made once for a whole selection: finding objects, groups and
// arrays by walking the design for every selected id made a large selection quadratic.
struct UnitLookup {
  std::unordered_map<ObjectId, const EmbObject*> object;    // the first object of each id
  std::unordered_map<ObjectId, const design::ArrayRec*> array;  // the first array holding it
  std::unordered_map<std::uint64_t, std::vector<ObjectId>> group;  // members in design order

  explicit UnitLookup(const Design& design) {
    for (const EmbObject& o : design.objects) {
      object.try_emplace(o.id, &o);
      if (o.group) group[*o.group].push_back(o.id);
    }
    for (const design::ArrayRec& a : design.arrays) {
      for (const ObjectId member : a.members) array.try_emplace(member, &a);
    }
  }
  const EmbObject* get(ObjectId id) const {
    const auto it = object.find(id);
    return it == object.end() ? nullptr : it->second;
  }
  const design::ArrayRec* array_of(ObjectId id) const {
    const auto it = array.find(id);
    return it == array.end() ? nullptr : it->second;
  }
  // As `Design::unit_of`: the array's members, else the group's, else the object alone.
  std::vector<ObjectId> unit_of(ObjectId id) const {
    if (const design::ArrayRec* a = array_of(id)) return a->members;
    const EmbObject* o = get(id);
    if (o == nullptr || !o->group) return {id};
    return group.at(*o->group);
  }
};

// Finds objects and arrays by walking the design: cheaper than building the maps when
// only a few ids are asked about.
struct DesignLookup {
  const Design& design;
  const EmbObject* get(ObjectId id) const { return design.get(id); }
  const design::ArrayRec* array_of(ObjectId id) const { return design.array_of(id); }
  std::vector<ObjectId> unit_of(ObjectId id) const { return design.unit_of(id); }
};

// Up to this many ids are looked up by walking the design: the window asks about a
// selection of one or two objects many times a frame, and building the maps over a
// design of thousands of objects each time cost more than the frame's drawing.
constexpr std::size_t few_ids = 8;

geom::BBox measured(const EmbObject& o) { return design::object_bbox(o); }

template <class Lookup, class Box = geom::BBox (*)(const EmbObject&)>
geom::BBox bbox_of(const Lookup& lookup, std::span<const ObjectId> ids, const Box& box_of = measured) {
  geom::BBox members;
  for (const ObjectId id : ids) {
    const EmbObject* o = lookup.get(id);
    if (o == nullptr) continue;
    const geom::BBox b = box_of(*o);
    if (!b.is_empty()) members.merge(b);
  }
  if (members.is_empty()) return members;
  const design::ArrayRec* array = lookup.array_of(ids.front());
  if (array == nullptr) return members;
  geom::BBox copies;
  for (const std::size_t i : array->sewn()) {
    const geom::Pt shift{array->offsets[i].first / 10.0, array->offsets[i].second / 10.0};
    copies.merge(geom::BBox{members.min + shift, members.max + shift});
  }
  return copies;
}

}  // namespace

namespace {

template <class Lookup, class Box>
std::vector<Unit> units_with(const Design& design, const Lookup& lookup, std::span<const ObjectId> ids,
                             const Box& box_of) {
  const auto selected = id_set(ids);
  std::unordered_set<ObjectId> placed;
  std::vector<Unit> out;
  for (const EmbObject& o : design.objects) {
    if (!selected.contains(o.id) || !placed.insert(o.id).second) continue;
    Unit unit;
    for (const ObjectId member : lookup.unit_of(o.id)) {
      if (!selected.contains(member)) continue;
      unit.ids.push_back(member);
      placed.insert(member);
    }
    unit.bbox = bbox_of(lookup, unit.ids, box_of);
    if (!unit.bbox.is_empty()) out.push_back(std::move(unit));
  }
  return out;
}

template <class Box>
std::vector<Unit> units_by(const Design& design, std::span<const ObjectId> ids, const Box& box_of) {
  if (ids.size() <= few_ids) return units_with(design, DesignLookup{design}, ids, box_of);
  return units_with(design, UnitLookup(design), ids, box_of);
}

// The unselected objects a selection is compared against.
std::vector<ObjectId> others_of(const Design& design, std::span<const ObjectId> selected) {
  const auto chosen = id_set(selected);
  std::vector<ObjectId> others;
  for (const EmbObject& o : design.objects) {
    if (chosen.contains(o.id)) continue;
    // An object with a role is never visible; a shown cut line or reference still counts.
    const bool eligible = o.role ? !o.role->hidden : o.visible;
    if (eligible) others.push_back(o.id);
  }
  return others;
}

}  // namespace

std::vector<Unit> units(const Design& design, std::span<const ObjectId> ids) { return units_by(design, ids, measured); }

geom::BBox unit_bbox(const Design& design, std::span<const ObjectId> ids) { return bbox_of(DesignLookup{design}, ids); }

std::vector<Unit> other_units(const Design& design, std::span<const ObjectId> selected) {
  return units_by(design, others_of(design, selected), measured);
}

std::vector<Unit> other_units(const Design& design, std::span<const ObjectId> selected, const BoxOf& box_of) {
  return units_by(design, others_of(design, selected), box_of);
}

std::vector<std::size_t> ordered(const Design& design, std::span<const ObjectId> ids) {
  std::vector<std::size_t> out;
  for (const ObjectId id : ids) {
    if (const auto at = design.index_of(id)) out.push_back(*at);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool group(Design& design, std::span<const ObjectId> ids) {
  // The count is of the ids given, not of the objects found: one real id with a stale
  // one still forms a group of one.
  if (ids.size() < 2) return false;
  const std::uint64_t g = design.next_id.value;
  design.next_id = ObjectId{g + 1};
  const auto listed = id_set(ids);
  for (EmbObject& o : design.objects) {
    if (listed.contains(o.id)) o.group = g;
  }
  return true;
}

void ungroup(Design& design, std::span<const ObjectId> ids) {
  const auto listed = id_set(ids);
  for (EmbObject& o : design.objects) {
    if (listed.contains(o.id)) o.group.reset();
  }
}

}  // namespace tavelo::ops
