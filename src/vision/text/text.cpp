/*
 * Derives a text line's slope, middle and height from its four corners, which must be in the
 * declared order.
 */
#include "vision/text/text.hpp"

#include <cmath>
#include <numbers>

namespace tavelo::vision {

// With y downwards, a baseline that falls to the right is positive: 10 across and 10 down gives
// 45.
double FoundText::angle() const {
  const geom::Pt br = corners[2];
  const geom::Pt bl = corners[3];
  return std::atan2(br.y - bl.y, br.x - bl.x) * 180.0 / std::numbers::pi;
}

geom::Pt FoundText::centre() const { return (corners[0] + corners[1] + corners[2] + corners[3]) / 4.0; }

double FoundText::height() const {
  return (geom::Pt::dist(corners[0], corners[3]) + geom::Pt::dist(corners[1], corners[2])) / 2.0;
}

}  // namespace tavelo::vision
