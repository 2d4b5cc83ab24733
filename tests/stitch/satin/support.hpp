// Column fixtures shared by the satin tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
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

// Every rule that moves a column's needle points, drawn at random: pull, the longest
// stitch, short stitches by either rule, the last stitch left out, spacing by width and
// push. No underlay.
inline void every_rule(Params& p, std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  p.pull_comp = 0.4 * unit(rng);
  p.pull_pct = 20.0 * unit(rng);
  p.max_len = 1.0 + 8.0 * unit(rng);
  p.short_stitch = unit(rng) < 0.7;
  p.rev = unit(rng) < 0.5 ? 0 : 1;
  p.omit_last = unit(rng) < 0.2;
  p.underlay.clear();
  if (unit(rng) < 0.4) p.auto_spacing = tavelo::design::params::AutoSpacing{};
  if (unit(rng) < 0.3) {
    p.push_start = 3.0 * unit(rng);
    p.push_end = 3.0 * unit(rng);
  }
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
