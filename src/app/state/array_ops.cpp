// The operations on arrays of copies: which objects they work on and how those are
// measured, making or changing an array, detaching its copies and skipping one.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "app/state/app.hpp"
#include "app/state/edit_ops.hpp"
#include "ops/arrange.hpp"
#include "ops/duplicate.hpp"
#include "stitch/plan/copies.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::app {

std::vector<ObjectId> App::array_operands() const {
  if (const design::ArrayRec* array = app::selected_array(front.design, front.selection)) return array->members;
  return array_members();
}

std::vector<ObjectId> App::array_members() const {
  std::vector<ObjectId> out;
  for (const design::EmbObject& o : front.design.objects) {
    if (std::ranges::find(front.selection, o.id) != front.selection.end()) out.push_back(o.id);
  }
  return out;
}

ArraySource App::array_source(std::span<const design::EmbObject> objects, std::span<const ObjectId> ids) {
  ArraySource out;
  std::vector<geom::Pt> points;
  for (const design::EmbObject& o : objects) {
    if (o.role || std::ranges::find(ids, o.id) == ids.end()) continue;
    const geom::BBox box = design::object_bbox(o);
    if (box.is_empty()) continue;
    out.bounds.merge(box);
    if (o.cached_blocks) {
      for (const Block& b : *o.cached_blocks) points.insert(points.end(), b.points.begin(), b.points.end());
    } else {
      points.insert(points.end(), {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}});
    }
  }
  out.hull = stitch::plan::copies::hull(points);
  return out;
}

void App::apply_array() {
  if (!fonts) fonts = std::make_unique<lettering::FontCache>();
  stitch::ensure_cache(front.design, *fonts);
  const std::vector<ObjectId> ids = array_operands();
  if (ids.empty()) return;
  const ArraySource source = array_source(front.design.objects, ids);
  if (source.bounds.is_empty()) {
    toast_err("Nothing here is sewn to make copies of");
    return;
  }
  const ops::arrange::Offsets made = ops::arrange::layout_offsets(forms.array.layout, source.bounds);
  if (made.offsets.size() < 2) {
    toast_err("An array needs two copies or more");
    return;
  }
  front.history.commit(front.design);
  for (const ObjectId id : ids) {
    if (design::EmbObject* o = front.design.get(id)) o->translate(made.shift.x, made.shift.y);
  }
  const auto edited = forms.array.edit ? std::ranges::find(front.design.arrays, *forms.array.edit, &design::ArrayRec::id)
                                       : front.design.arrays.end();
  if (edited != front.design.arrays.end()) {
    std::erase_if(edited->skipped, [&](std::uint64_t i) { return i >= made.offsets.size(); });
    edited->layout = forms.array.layout;
    edited->offsets = made.offsets;
    edited->order = forms.array.order;
    say(fmt::format("Array changed: {} copies", edited->sewn().size()));
  } else {
    ops::gather(front.design, ids);
    const ObjectId id = front.design.next_id;
    front.design.next_id = ObjectId{id.value + 1};
    front.design.arrays.push_back(design::ArrayRec{id, ids, forms.array.layout, made.offsets, {}, forms.array.order});
    toast(fmt::format("Made an array of {}: edit the original and every copy follows", made.offsets.size()));
  }
  front.selection = ids;
  front.picked_copy.reset();
  mark_changed();
  front.history.commit(front.design);
}

void App::detach_array() {}

void App::toggle_skip() {
  if (!front.picked_copy) return;
  const auto [id, index] = *front.picked_copy;
  const auto array = std::ranges::find(front.design.arrays, id, &design::ArrayRec::id);
  // The original is always sewn, and a pick past the copies names nothing.
  if (array == front.design.arrays.end() || index == 0 || index >= array->offsets.size()) return;
  std::vector<std::uint64_t>& skipped = array->skipped;
  const auto at = std::ranges::lower_bound(skipped, index);
  const bool was_skipped = at != skipped.end() && *at == index;
  if (was_skipped) {
    skipped.erase(at);
  } else {
    skipped.insert(at, index);
  }
  mark_changed();
  say(fmt::format("Copy {} {}", index + 1, was_skipped ? "sewn again" : "skipped: it isn't sewn"));
}
}  // namespace tavelo::app
