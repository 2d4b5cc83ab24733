// The curvature reports behind the curvature comb, kept per object until its node lists
// (or its guide) change, so a selection that only sits there costs no curve sampling.
#pragma once

#include <memory>
#include <span>
#include <unordered_map>

#include "base/ids.hpp"
#include "design/object.hpp"

namespace tavelo::design::edit {
struct CurvatureReport;
}

namespace tavelo::app {
namespace canvas {

class CombCache {
 public:
  // One report per node list of the object's shape, then its guide as an open list.
  std::span<const design::edit::CurvatureReport> reports(const design::EmbObject& object);
  // Forgets every object not in `ids` (the ones combed this frame).
  void keep_only(std::span<const ObjectId> ids);
  // How many times reports were made, for tests: a kept object adds nothing.
  std::size_t made() const { return made_; }

 private:
  struct Entry;  // the curves a report set was made from, and the reports
  std::unordered_map<ObjectId, std::shared_ptr<const Entry>> entries_;
  std::size_t made_ = 0;
};

}  // namespace canvas
}  // namespace tavelo::app
