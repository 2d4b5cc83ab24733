// Column fixtures shared by the satin tests, and probes for the pieces of stitch
// generation built elsewhere that these tests lean on.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "stitch/block/block.hpp"
#include "stitch/satin/split/split.hpp"
#include "stitch/underlay/underlay.hpp"

namespace satin_test {

using tavelo::design::params::Params;
using tavelo::geom::Pt;
using tavelo::stitch::Block;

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

// Whether long stitches are split (satin::split_points).
inline bool split_built() { return !tavelo::stitch::satin::split_points({0, 0}, {10, 0}, 4.0, 0).empty(); }

// Whether blocks are turned to suit the needle (stitch::chain).
inline bool chain_built() {
  std::vector<Block> b(2);
  b[0].points = {{0, 0}, {1, 0}};
  b[1].points = {{9, 0}, {2, 0}};
  b[1].reversible = true;
  tavelo::stitch::chain(b);
  return b[1].points.front() == Pt{2, 0};
}

// Whether the column underlay makes its passes (which needs running stitches too).
inline bool column_underlay_built() {
  Params p;
  p.underlay = {{tavelo::design::params::UnderlayKind::Center, 0.0, 2.0, 0.0, 2.5}};
  const std::vector<Pt> l{{0, 0}, {10, 0}};
  const std::vector<Pt> r{{0, 3}, {10, 3}};
  const std::vector<Pt> c{{0, 1.5}, {10, 1.5}};
  return !tavelo::stitch::underlay::column(l, r, c, p).empty();
}

}  // namespace satin_test
