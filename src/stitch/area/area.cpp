#include "stitch/area/area.hpp"

namespace tavelo::stitch {

std::vector<Block> area_blocks(const geom::Rings&, design::params::Style, const design::params::Params&,
                               const std::optional<std::vector<design::geometry::Node>>&) {
  return {};
}

}  // namespace tavelo::stitch
