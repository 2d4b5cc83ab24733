// Area objects: the underlay, the fill or texture of the stitch style with the sewing
// order whose gaps travel best hidden inside the area, and the second layer of a
// blended gradient.
#pragma once

#include <optional>
#include <vector>

#include "design/params/params.hpp"
#include "design/paths/node_path.hpp"
#include "geom/geom.hpp"
#include "block/block.hpp"

namespace tavelo::stitch {

// The blocks of an area in sewing order: underlay, the chosen fill order, the second
// gradient layer. `guide` is the object's guide curve, read by the Guided style only.
std::vector<Block> area_blocks(const geom::Rings& rings, design::params::Style style,
                               const design::params::Params& params,
                               const std::optional<std::vector<design::paths::Node>>& guide);

}  // namespace tavelo::stitch
