#include "stitch/limits/limits.hpp"

namespace tavelo::stitch::limits {

std::uint32_t satin_shape(std::span<const geom::Pt>) { return 0; }

std::vector<std::pair<std::uint32_t, SatinShape>> satin_shapes(const design::Design&, const plan::Pattern&) {
  return {};
}

std::vector<Breach> breaches(const design::Design&, const plan::Pattern&) { return {}; }

}  // namespace tavelo::stitch::limits
