/*
 * Turns a selection into one contiguous run of same-thread objects that share a group number, each
 * but the last marked to lead into the next, and clears such marks again on request.
 */
#include "ops/branching.hpp"

#include <iterator>
#include <utility>
#include <vector>

#include "ops/units.hpp"

namespace tavelo::ops {

using design::Design;
using design::EmbObject;

Result<std::size_t> branch(Design& design, std::span<const ObjectId> ids) {
  const std::vector<std::size_t> p = ordered(design, ids);
  if (p.size() < 2) return fail_with("Select two or more objects to branch.");
  const ThreadIndex thread = design.objects[p.front()].color;
  for (const std::size_t i : p) {
    if (design.objects[i].color != thread) {
      return fail_with("Branching joins objects sewn in the same thread; these use different threads.");
    }
  }

  std::vector<EmbObject> run(p.size());
  // Erasing from the highest position down keeps the lower positions in p valid: for 1, 3, 4 the
  // order is 4, 3, 1, and slot 1 is still the right place to insert the run.
  for (std::size_t k = p.size(); k-- > 0;) {
    const auto at = design.objects.begin() + static_cast<std::ptrdiff_t>(p[k]);
    run[k] = std::move(*at);
    design.objects.erase(at);
  }
  // Group numbers are drawn from the object id counter, so the counter has to move past g.
  const std::uint64_t g = design.next_id.value;
  design.next_id = ObjectId{g + 1};
  for (std::size_t k = 0; k < run.size(); ++k) {
    run[k].group = g;
    run[k].seq.branch = k + 1 < run.size();
  }
  design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(p.front()),
                        std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
  return run.size();
}

void unbranch(Design& design, std::span<const ObjectId> ids) {
  for (const ObjectId id : ids) {
    if (EmbObject* o = design.get(id)) o->seq.branch = false;
  }
}

}  // namespace tavelo::ops
