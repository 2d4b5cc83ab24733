// The operations on arrays of copies: which objects they work on and how those are
// measured, making or changing an array, detaching its copies and skipping one.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "app/state/app.hpp"

namespace tavelo::app {

std::vector<ObjectId> App::array_operands() const { return {}; }

std::vector<ObjectId> App::array_members() const { return {}; }

ArraySource App::array_source(std::span<const design::EmbObject>, std::span<const ObjectId>) { return {}; }

void App::apply_array() {}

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
