// The edits the geometry fields make that are not moves: a linked offset set free of its
// source.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "app/state/app.hpp"
#include "ops/duplicate.hpp"

namespace tavelo::app {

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
