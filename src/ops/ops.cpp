/*
 * Rounds the corners of one path, then walks the design's objects once, handing the result to the
 * target and, if the path is closed and grouped, to the matching outlines in that group.
 */
#include "ops/ops.hpp"

#include <utility>
#include <variant>

#include "design/edit/edit.hpp"
#include "design/paths/node_path.hpp"

namespace tavelo::ops {

using design::Area;
using design::EmbObject;
using design::Node;
using design::Path;

std::vector<ObjectId> round_corners(design::Design& design, ObjectId id, double radius) {
  EmbObject* target = design.get(id);
  if (target == nullptr) return {};
  const auto* path = std::get_if<Path>(&target->shape);
  if (path == nullptr) return {};
  // A copy, since the loop overwrites the target's own nodes while the objects after it still have
  // to be compared with the old ones.
  const std::vector<Node> before = path->nodes;
  const bool closed = path->closed;
  std::vector<Node> rounded = design::edit::round_corners(before, closed, radius);
  // Equal nodes end the call before any object is touched, so a radius without effect keeps
  // parametric shapes and caches.
  if (rounded == before) return {};

  const std::optional<std::uint64_t> group = target->group;
  std::vector<ObjectId> changed;
  for (EmbObject& o : design.objects) {
    bool receives = false;
    if (&o == target) {
      std::get<Path>(o.shape).nodes = rounded;
      receives = true;
    } else if (closed && group && o.group == group) {
      if (auto* p = std::get_if<Path>(&o.shape); p != nullptr && p->closed && p->nodes == before) {
        p->nodes = rounded;
        receives = true;
      } else if (auto* a = std::get_if<Area>(&o.shape); a != nullptr && a->rings.size() == 1 && a->rings[0] == before) {
        a->rings[0] = rounded;
        receives = true;
      }
    }
    if (receives) {
      o.spec.reset();
      o.invalidate();
      changed.push_back(o.id);
    }
  }
  return changed;
}

}  // namespace tavelo::ops
