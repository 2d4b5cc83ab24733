// A satin dot: a round satin column standing in for a part too small or too round for a
// centre line, such as a full stop.
#pragma once

#include "base/ids.hpp"
#include "design/design.hpp"

namespace tavelo::autodigitize {

// A "Dot" column of radius r (mm) around (cx, cy): two rails of five smooth nodes from the
// top to the bottom of the circle, no rungs, no underlay, spacing 0.35 mm and pull
// compensation 0.1 mm whatever the fabric. Nothing is added to the design.
design::EmbObject satin_dot(double cx, double cy, double r, ThreadIndex thread, design::Design& design);

}  // namespace tavelo::autodigitize
