// Fabric applique: the placement line, the stop to lay the fabric, the tack-down, and a
// satin cover over the raw edge or a stop to trim the fabric; and the cut line of a
// precut piece.
#pragma once

#include <span>
#include <vector>

#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "block/block.hpp"

namespace tavelo::stitch::applique {

using design::params::Params;
using geom::Pt;
using geom::Rings;

// The applique's blocks in sewing order; none when the rings enclose nothing.
std::vector<Block> blocks(const Rings& rings, const Params& params);
// The rings grown by the applique's cut offset (shrunk when it is negative), round joins.
Rings cut_outline(const Rings& rings, const Params& params);
// The ring with its first point appended.
std::vector<Pt> closed(std::span<const Pt> ring);

}  // namespace tavelo::stitch::applique
