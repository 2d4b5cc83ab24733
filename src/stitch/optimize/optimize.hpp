// The sewing-order optimiser: proposes an object order with fewer thread changes and
// shorter moves, keeping locked objects in place, branch pairs together, groups in
// order and the layering of overlapping objects of different threads.
#pragma once

#include <cstddef>
#include <vector>

#include "base/result.hpp"
#include "design/design.hpp"
#include "design/params/params.hpp"
#include "stitch/plan/plan.hpp"

namespace tavelo::stitch::optimize {

struct Proposal {
  // Position p holds the current index of the object to sew p-th; always a permutation.
  std::vector<std::size_t> order;
  plan::Stats before;  // the plan of the current order
  plan::Stats after;   // the plan of `order`

  bool changes_anything() const;
};

// Reads the design (its objects' caches filled by the caller) and changes nothing.
// The proposal is never worse than the current order: when the greedy order would plan
// more colour changes, or as many with more jump length, the current order is proposed.
Proposal optimize(const design::Design& design, const design::params::Sewing& sewing);

// Rearranges the objects so that position p holds the one that was at order[p]. An
// order that is not a permutation of the objects' positions changes nothing.
Status apply(design::Design& design, const std::vector<std::size_t>& order);

}  // namespace tavelo::stitch::optimize
