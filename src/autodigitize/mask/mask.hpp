// Mask operations shared by the part decisions of the analysis and the building of
// objects: splitting a mask into its pieces, growing a mask into allowed cells by a path
// length, and judging whether a protrusion of a wide part is an arm worth a satin column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "raster/raster.hpp"

namespace tavelo::autodigitize::mask {

using raster::Mask;

// One full-size mask per 4-connected piece of the true cells, in the order of the
// component numbering (row-major first cell).
std::vector<Mask> pieces(const Mask& mask);

// The seed plus every allowed cell reachable from it along 8-neighbour steps (1 across,
// 1.414 diagonally) within `radius` + 0.01. A first-in first-out relaxation, not a
// priority search: the visiting order is part of the result where paths tie.
Mask grow_into(const Mask& seed, const Mask& allowed, float radius);

// Whether the protrusion `arm_pixels` (indices into a grid `width` cells wide, the size of
// `body`) is an arm: big enough for the opening radius that split it off, touching the
// body in exactly one place, at least 2 mm long and three times longer than thick, and
// keeping 60 % of its thickness from a quarter to three quarters of its reach.
bool arm_is_real(std::span<const std::uint32_t> arm_pixels, std::size_t width, float radius, double px_per_mm,
                 const Mask& body);

}  // namespace tavelo::autodigitize::mask
