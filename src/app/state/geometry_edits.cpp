// The edits the geometry fields make that are not moves: a linked offset set free of its
// source, and an array copy skipped or sewn again.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "app/state/app.hpp"
#include "ops/duplicate.hpp"

namespace tavelo::app {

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

void App::detach_offset() {
  std::vector<ObjectId> linked;
  for (const ObjectId id : front.selection) {
    const design::EmbObject* o = front.design.get(id);
    if (o != nullptr && o->link) linked.push_back(id);
  }
  if (linked.empty()) return;
  // All or nothing: a failure part way must not leave some offsets detached.
  design::Design edited = front.design;
  std::vector<ObjectId> selection;
  for (const ObjectId id : front.selection) {
    if (std::ranges::find(linked, id) == linked.end()) {
      selection.push_back(id);
      continue;
    }
    const Result<std::vector<ObjectId>> made = ops::detach(edited, id);
    if (!made) {
      toast_err(made.error().message);
      return;
    }
    selection.insert(selection.end(), made->begin(), made->end());
  }
  front.design = std::move(edited);
  // A detached area sewn as an outline comes back as one path per ring: all of them stay
  // selected, in place of the offset.
  front.selection = std::move(selection);
  front.offset_note.reset();
  mark_changed();
  toast("Detached: it no longer follows its source");
}

}  // namespace tavelo::app
