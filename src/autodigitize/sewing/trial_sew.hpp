// Trial sewing: a candidate order is sewn out behind the design's own objects, its worst
// visible travels fixed by a trim or by turning off branching, and the rest scored.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "autodigitize/options/options.hpp"
#include "design/design.hpp"

namespace tavelo::autodigitize::sewing {

struct Sewn {
  std::vector<design::EmbObject> order;  // as handed in
  std::vector<design::EmbObject> sewn;   // with the trial's fixes
  double cost = 0.0;
  std::size_t disorder = 0;
};

inline constexpr int max_fix_rounds = 16;

// Leaves the design holding its first `base` objects and the trial's objects; none
// when the progress callback refused.
std::optional<Sewn> sew_through(design::Design& design, std::size_t base, const std::vector<design::EmbObject>& objects,
                                Progress& progress);

}  // namespace tavelo::autodigitize::sewing
