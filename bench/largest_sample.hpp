// The built-in sample design with the most stitches, the window benchmarks' usual load.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "design/design.hpp"
#include "lettering/lettering.hpp"
#include "samples/fixtures.hpp"
#include "stitch/stitch.hpp"

namespace bench_designs {

inline tavelo::design::Design largest_sample() {
  tavelo::lettering::FontCache fonts;
  std::optional<tavelo::design::Design> best;
  std::size_t most = 0;
  for (const auto& s : tavelo::samples::catalogue()) {
    auto d = tavelo::samples::build(s.id, fonts);
    if (!d) continue;
    const std::size_t n = tavelo::stitch::plan_design(*d, fonts).stitches.size();
    if (n > most) {
      most = n;
      best = std::move(*d);
    }
  }
  return std::move(*best);
}

}  // namespace bench_designs
