/*
 * Looks up threads, makes objects and mends their shapes for the builders. thread_index and
 * new_object work on the design's own lists, while make_sewable changes just the object it is
 * handed. An object from new_object is owned by the caller and has to be put into the design
 * later.
 */
#include "autodigitize/build/made.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "design/paths/node_path.hpp"
#include "polyops/polyops.hpp"
#include "zorl/product/crash.hpp"

namespace tavelo::autodigitize {

ThreadIndex thread_index(design::Design& design, const design::Thread& thread) {
  for (std::size_t i = 0; i < design.threads.size(); ++i) {
    const design::Thread& t = design.threads[i];
    if (t.rgb == thread.rgb && t.code == thread.code && t.name == thread.name) return ThreadIndex{i};
  }
  design.threads.push_back(thread);
  return ThreadIndex{design.threads.size() - 1};
}

design::EmbObject new_object(design::Design& design, design::Shape shape, design::params::Style style,
                             ThreadIndex thread) {
  const ObjectId id = design.add_with(std::move(shape), style, design::params::Params::for_style(style), thread);
  const auto it = std::find_if(design.objects.begin(), design.objects.end(),
                               [&](const design::EmbObject& o) { return o.id == id; });
  if (it == design.objects.end()) zorl::product::fail("a new object is missing from its design");
  // Moved out before the erase, which destroys the list's element and invalidates `it`.
  design::EmbObject out = std::move(*it);
  design.objects.erase(it);
  return out;
}

bool make_sewable(design::EmbObject& object, double min_area) {
  // A reference into the object, so the area measured at the end is that of the mended rings.
  design::Shape::variant& shape = object.shape.as_variant();
  if (auto* area = std::get_if<design::Area>(&shape)) {
    for (auto& ring : area->rings) {
      if (ring.empty() || ring.size() >= 3) continue;
      // Two nodes enclose something only where their segments curve.
      if (!(polyops::area(geom::Rings{design::paths::flatten(ring, true)}) > 1e-9)) continue;
      // Splitting a segment exactly keeps the curve; each split adds one node.
      while (ring.size() < 3) {
        const std::size_t before = ring.size();
        design::paths::insert_point(ring, 0, 0.5, true, 0.0);
        // Stops when no node could be added; the loop would otherwise never end. The ring is then
        // removed below with the empty ones.
        if (ring.size() == before) break;
      }
    }
    std::erase_if(area->rings, [](const auto& ring) { return ring.size() < 3; });
    if (area->rings.empty()) return false;
    // Measured as the checks measure it: what encloses less is a speck, not a fill.
    return !(polyops::area(object.rings()) < min_area);
  }
  if (const auto* path = std::get_if<design::Path>(&shape)) return path->nodes.size() >= 2;
  return true;
}

}  // namespace tavelo::autodigitize
