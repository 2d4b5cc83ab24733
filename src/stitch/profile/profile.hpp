// The width arithmetic of satins: the width of a column along its length from the
// person's width stops, the satin spacing that suits a width, and the thinning of
// densely sampled rails to that spacing. Pure functions.
#pragma once

#include <functional>
#include <span>

#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "block/block.hpp"

namespace tavelo::stitch::profile {

using design::params::AutoSpacing;
using design::params::WidthStop;
using geom::Pt;

// The spacing for a column `width` mm wide from the table (a smooth step between its
// rows), plus the offset, never below 0.1 mm.
double spacing_for(const AutoSpacing& table, double width);
// The width at the fraction t of the column: straight or monotone-cubic interpolation
// between the stops; 0 without stops.
double width_at(std::span<const WidthStop> stops, bool straight, double t);
// The rungs of two rails thinned so that neighbouring rungs lie half the spacing that
// `spacing_of_width` gives for the rung's width apart; the first and last rungs stay.
Rails respace(std::span<const Pt> left, std::span<const Pt> right,
              const std::function<double(double)>& spacing_of_width);

}  // namespace tavelo::stitch::profile
