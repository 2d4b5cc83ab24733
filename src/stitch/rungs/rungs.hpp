// Rung directions along a satin column and the evening out of rungs whose directions
// wobble over a short stretch.
#pragma once

#include <span>
#include <vector>

#include "geom/geom.hpp"
#include "block/block.hpp"

namespace tavelo::stitch::rungs {

using geom::Pt;

// Per rung: its direction in degrees, unwrapped along the column (rungs are
// undirected), and its distance along the polyline of rung midpoints.
struct Angles {
  std::vector<double> angles;
  std::vector<double> positions;

  friend bool operator==(const Angles&, const Angles&) = default;
};

Angles angles(std::span<const Pt> left, std::span<const Pt> right);
// Up to six smoothing passes, stopping at the first that changes nothing.
Rails smooth(std::span<const Pt> left, std::span<const Pt> right);
// One smoothing pass, reading only its input rails.
Rails smooth_once(std::span<const Pt> left, std::span<const Pt> right);

}  // namespace tavelo::stitch::rungs
