/*
 * Small helpers that take the next object id from the design's counter, erase objects by position
 * and pick out four stitch styles.
 */
#include "ops/ring_nodes.hpp"

#include <algorithm>
#include <functional>


namespace tavelo::ops::detail {

ObjectId take_id(design::Design& design) {
  const ObjectId id = design.next_id;
  design.next_id = ObjectId{design.next_id.value + 1};
  return id;
}

void remove_at(design::Design& design, std::vector<std::size_t> positions) {
  // Erasing from the highest position down keeps the remaining ones valid, and a repeated position
  // would remove the object that moved up.
  std::ranges::sort(positions, std::greater<>{});
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (const std::size_t i : positions) {
    design.objects.erase(design.objects.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

bool line_style(design::params::Style style) {
  using design::params::Style;
  return style == Style::Run || style == Style::Bean || style == Style::Zigzag || style == Style::Satin;
}

}  // namespace tavelo::ops::detail
