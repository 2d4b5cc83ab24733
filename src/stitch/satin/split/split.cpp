/*
 * Yields an empty list for every stitch, whatever its ends, maximum or row.
 */
#include "stitch/satin/split/split.hpp"

namespace tavelo::stitch::satin {

std::vector<geom::Pt> split_points(geom::Pt a, geom::Pt b, double max, std::uint64_t row) {
  (void)a;
  (void)b;
  (void)max;
  (void)row;
  return {};
}

}  // namespace tavelo::stitch::satin
