// A square plate with round holes scattered at random, as real artwork has them: each
// hole's size drawn between two diameters, placed where it keeps a least gap to every
// other hole and to the plate's edge. The same seed gives the same plate on every
// machine (the draws use the generator's raw output only).
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geom/geom.hpp"
#include "support/shapes.hpp"

namespace test_support {

struct ScatteredHoles {
  std::uint32_t seed = 1;
  double side = 200.0;  // mm, the plate centred on the origin
  int holes = 50;
  double smallest = 8.0;  // mm, diameters
  double largest = 16.0;
  double gap = 3.0;   // mm between two holes' rims
  double edge = 3.0;  // mm between a hole's rim and the plate's edge
};

// The plate's outline first, then the holes; fewer holes when no room is left for them.
inline tavelo::geom::Rings scattered_holes(const ScatteredHoles& s) {
  std::mt19937 rng(s.seed);
  const auto unit = [&] { return static_cast<double>(rng()) / 4294967296.0; };
  struct Hole {
    tavelo::geom::Pt c;
    double r;
  };
  std::vector<Hole> placed;
  const double h = s.side / 2.0;
  for (int tries = 0; static_cast<int>(placed.size()) < s.holes && tries < 200 * s.holes; ++tries) {
    const double r = (s.smallest + (s.largest - s.smallest) * unit()) / 2.0;
    const double span = h - s.edge - r;
    if (span <= 0.0) continue;
    const tavelo::geom::Pt c{-span + 2.0 * span * unit(), -span + 2.0 * span * unit()};
    bool free = true;
    for (const Hole& o : placed) free = free && tavelo::geom::Pt::dist(c, o.c) >= o.r + r + s.gap;
    if (free) placed.push_back({c, r});
  }
  tavelo::geom::Rings out{rings::rect(-h, -h, h, h)};
  for (const Hole& o : placed) out.push_back(rings::circle(o.c, o.r, 48));
  return out;
}

}  // namespace test_support
