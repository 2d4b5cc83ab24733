// The operations on arrays of copies: which objects they work on and how those are
// measured, making or changing an array, detaching its copies and skipping one.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/shapes/array_form.hpp"
#include "app/state/shapes/arrays.hpp"
#include "ops/arrange.hpp"
#include "ops/duplicate.hpp"
#include "ops/units.hpp"
#include "stitch/plan/copies.hpp"
#include "stitch/stitch.hpp"
#include "app/state/canvas/arrange.hpp"

namespace tavelo::app {
namespace array_ops_detail {

// Objects, arrays and stage groups share the design's one counter, so tests and files
// see ids in the order they were taken.
ObjectId take_id(design::Design& design) {
  const ObjectId id = design.next_id;
  design.next_id = ObjectId{id.value + 1};
  return id;
}

std::string copies_text(std::size_t n) { return fmt::format("{} cop{}", n, n == 1 ? "y" : "ies"); }

// Objects without a group do not count as sharing one. The positions must not be empty, as the
// first is read straight away; detach_array returns before this when there are none.
bool one_group(const design::Design& design, std::span<const std::size_t> positions) {
  const std::optional<std::uint64_t> first = design.objects[positions.front()].group;
  if (!first) return false;
  return std::ranges::all_of(positions, [&](std::size_t at) { return design.objects[at].group == first; });
}

}  // namespace array_ops_detail

using array_ops_detail::take_id;

ArrayChoices& array_choices(App& app) { return app.slots.get<ArrayChoices>(); }
const ArrayChoices& array_choices(const App& app) { return app.slots.get<ArrayChoices>(); }
// Null while no count is running; poll_array_counts fills and clears it.
std::shared_ptr<ArrayCountsRun>& array_counts_run(App& app) { return app.slots.get<std::shared_ptr<ArrayCountsRun>>(); }

std::vector<ObjectId> array_operands(const App& app) {
  if (const std::optional<std::size_t> at = selected_array(app)) return app.front.design.arrays[*at].members;
  return array_members(app);
}

// Walks the design, not the selection, so the ids come out in design order however they were
// picked, and ids no longer in the design drop out.
std::vector<ObjectId> array_members(const App& app) {
  const std::unordered_set<ObjectId> chosen(app.front.selection.begin(), app.front.selection.end());
  std::vector<ObjectId> out;
  for (const design::EmbObject& o : app.front.design.objects) {
    if (chosen.contains(o.id)) out.push_back(o.id);
  }
  return out;
}

ArraySource array_source(std::span<const design::EmbObject> objects, std::span<const ObjectId> ids) {
  const std::unordered_set<ObjectId> wanted(ids.begin(), ids.end());
  ArraySource out;
  std::vector<geom::Pt> points;
  for (const design::EmbObject& o : objects) {
    // Cut lines and references are never sewn, so they take no room in a copy.
    if (!wanted.contains(o.id) || o.role) continue;
    const geom::BBox box = design::object_bbox(o);
    if (!box.is_empty()) out.bounds.merge(box);
    // The bounds come from the object's box, but the hull comes from the stitches themselves where
    // they are cached. Without a cache the box's four corners stand in, which gives a coarser
    // outline.
    if (o.cached_blocks) {
      for (const Block& b : *o.cached_blocks) points.insert(points.end(), b.points.begin(), b.points.end());
    } else if (!box.is_empty()) {
      points.insert(points.end(), {box.min, geom::Pt{box.max.x, box.min.y}, box.max, geom::Pt{box.min.x, box.max.y}});
    }
  }
  out.hull = stitch::plan::copies::hull(points);
  return out;
}

void apply_array(App& app) {
  app.fill_stitch_caches();
  const std::vector<ObjectId> ids = array_operands(app);
  if (ids.empty()) return;
  const ArraySource source = array_source(app.front.design.objects, ids);
  // Empty when the operands are all cut lines or references, or when none of them has a box.
  if (source.bounds.is_empty()) {
    app.toast_err("Nothing here is sewn to make copies of");
    return;
  }
  const ArrayChoices& choices = array_choices(app);
  const ops::arrange::Offsets made = ops::arrange::layout_offsets(choices.layout, source.bounds);
  // Index 0 is the original itself, so a single offset would mean no copies at all.
  if (made.offsets.size() < 2) {
    app.toast_err("An array needs two copies or more");
    return;
  }

  // What came before is its own undo step, so undoing the array leaves it alone.
  app.front.history.commit(app.front.design);
  // The shift moves the originals themselves and is not added to the stored offsets, which are
  // counted from the moved position.
  if (made.shift.x != 0.0 || made.shift.y != 0.0) {
    for (const ObjectId id : ids)
      if (design::EmbObject* o = app.front.design.get(id)) o->translate(made.shift.x, made.shift.y);
  }

  // Null when nothing is being edited or when the id no longer finds a record; either way a new
  // array is made below.
  design::ArrayRec* edited = choices.edit ? app.front.design.array_mut(*choices.edit) : nullptr;
  if (edited != nullptr) {
    const std::size_t copies = made.offsets.size();
    // Cutting 12 copies to 9 turns skipped entries 4 and 10 into just 4. Those left keep their
    // order, which toggle_skip relies on for its search.
    std::erase_if(edited->skipped, [&](std::uint64_t i) { return i >= copies; });
    edited->layout = choices.layout;
    edited->offsets = made.offsets;
    edited->order = choices.order;
    say(app, fmt::format("Array changed: {}", array_ops_detail::copies_text(edited->sewn().size())));
  } else {
    ops::gather(app.front.design, ids);
    design::ArrayRec array;
    array.id = take_id(app.front.design);
    array.members = ids;
    array.layout = choices.layout;
    array.offsets = made.offsets;
    array.order = choices.order;
    app.front.design.arrays.push_back(std::move(array));
    app.toast(fmt::format("Made an array of {}: edit the original and every copy follows", made.offsets.size()));
  }

  app.front.selection = ids;
  app.front.picked_copy.reset();
  app.mark_changed();
  // Commits straight away, so that making or changing the array is one undo step, apart from what
  // was committed above.
  app.front.history.commit(app.front.design);
}

void detach_array(App& app) {
  const std::optional<std::size_t> at = selected_array(app);
  if (!at) return;
  app.fill_stitch_caches();
  design::Design& d = app.front.design;
  // A copy, not a reference: the record is erased from the design further down, and its order is
  // still read after that.
  const design::ArrayRec array = d.arrays[*at];

  std::vector<std::pair<std::size_t, design::CopyOffset>> listed = stitch::plan::copies::copy_order(array);
  // Copy 0 is the original, which stays in place and is not cloned.
  std::erase_if(listed, [](const auto& copy) { return copy.first == 0; });
  const std::vector<std::size_t> positions = ops::ordered(d, array.members);
  if (positions.empty()) return;
  std::vector<ObjectId> originals;
  originals.reserve(positions.size());
  for (const std::size_t p : positions) originals.push_back(d.objects[p].id);

  std::vector<design::EmbObject> clones;
  clones.reserve(listed.size() * positions.size());
  for (const auto& [index, offset] : listed) {
    // Group numbers come from the same counter as object ids, so with two members each copy takes
    // three: one for the group and two for the clones.
    const std::uint64_t group = take_id(d).value;
    std::unordered_map<ObjectId, ObjectId> clone_of;
    const std::size_t first = clones.size();
    for (const std::size_t p : positions) {
      design::EmbObject clone = d.objects[p].clone();
      clone.id = take_id(d);
      clone_of.emplace(d.objects[p].id, clone.id);
      // Names count from 1 with the original as the first, so the copy at index 1 of Leaf becomes
      // Leaf 2.
      clone.name = fmt::format("{} {}", d.objects[p].name, index + 1);
      clone.group = group;
      clone.translate(static_cast<double>(offset.first) / 10.0, static_cast<double>(offset.second) / 10.0);
      clones.push_back(std::move(clone));
    }
    // An offset of a member follows that member's clone; one of an object outside the
    // original would otherwise stack up on it once per copy, so it stops following.
    for (std::size_t k = first; k < clones.size(); ++k) {
      // This needs a second pass, since a clone may follow a member that is cloned after it, and
      // clone_of is complete only once the first loop ends.
      design::EmbObject& clone = clones[k];
      if (!clone.link) continue;
      if (const auto to = clone_of.find(clone.link->source); to != clone_of.end()) {
        clone.link->source = to->second;
      } else {
        clone.link.reset();
      }
      clone.link_key.reset();
    }
  }

  std::erase_if(d.arrays, [&](const design::ArrayRec& a) { return a.id == array.id; });

  const bool staged = array.order == design::ArrayOrder::Stages && array_form::pauses(d, originals);
  if (staged && !array_ops_detail::one_group(d, positions)) {
    const std::uint64_t group = take_id(d).value;
    // Originals that did not share a group get one here, as each set of clones did above. The
    // positions still hold because nothing has been inserted or gathered yet.
    for (const std::size_t p : positions) d.objects[p].group = group;
  }

  std::vector<ObjectId> detached = originals;
  // The ids are read before the insert below, which moves the clones out of this vector.
  for (const design::EmbObject& c : clones) detached.push_back(c.id);
  // The clones go in as one block right behind the last original position, copy after copy in the
  // order they were listed.
  d.objects.insert(d.objects.begin() + static_cast<std::ptrdiff_t>(positions.back() + 1),
                   std::make_move_iterator(clones.begin()), std::make_move_iterator(clones.end()));

  // The copies keep sewing stage by stage, as the array did.
  if (staged) {
    ops::gather(d, detached);
    d.stage_groups.push_back(design::StageGroup{take_id(d), detached});
  }

  app.front.selection = detached;
  app.front.picked_copy.reset();
  app.mark_changed();
  app.toast(fmt::format("Detached {}: each is its own group now", array_ops_detail::copies_text(listed.size())));
}

void toggle_skip(App& app) {
  if (!app.front.picked_copy) return;
  const auto [id, index] = *app.front.picked_copy;
  const auto array = std::ranges::find(app.front.design.arrays, id, &design::ArrayRec::id);
  // The original is always sewn, and a pick past the copies names nothing.
  if (array == app.front.design.arrays.end() || index == 0 || index >= array->offsets.size()) return;
  std::vector<std::uint64_t>& skipped = array->skipped;
  // The list is kept sorted and free of repeats: with 2 and 5 skipped, adding 4 lands before 5.
  // Inserting at any other place would break the next search.
  const auto at = std::ranges::lower_bound(skipped, index);
  const bool was_skipped = at != skipped.end() && *at == index;
  if (was_skipped) {
    skipped.erase(at);
  } else {
    skipped.insert(at, index);
  }
  app.mark_changed();
  say(app, fmt::format("Copy {} {}", index + 1, was_skipped ? "sewn again" : "skipped: it isn't sewn"));
}
}  // namespace tavelo::app
