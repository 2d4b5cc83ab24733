// Column fixtures shared by the satin tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "block/block.hpp"

namespace satin_test {

using tavelo::design::params::Params;
using tavelo::geom::Pt;
using tavelo::Block;

// Two parallel straight edges along x, `len` long, `width` apart (the right edge at y = width).
inline std::vector<Pt> edge(double len, double y) { return {{0.0, y}, {len, y}}; }

// A column params record with nothing that moves needle points: no pull, no short stitches.
inline Params bare() {
  Params p;
  p.pull_comp = 0.0;
  p.pull_pct = 0.0;
  p.short_stitch = false;
  p.max_len = 100.0;
  p.underlay.clear();
  return p;
}

inline bool finite(const std::vector<Block>& blocks) {
  for (const Block& b : blocks) {
    for (const Pt& p : b.points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
  }
  return true;
}

}  // namespace satin_test
