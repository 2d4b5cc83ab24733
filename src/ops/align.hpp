// Lining selection units up and spacing them out. Whole units move, by offsets rounded
// to the machine's 0.1 mm step, so a group moves as one and an array takes its copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "ops/units.hpp"

namespace tavelo::ops {

// Which edge or centre lines up: the first three move along x, the rest along y.
enum class AlignTo : std::uint8_t { Left, CentresAcross, Right, Top, CentresDown, Bottom };

// How `distribute` spaces units: centres evenly, gaps evenly, or a given gap.
enum class Spacing : std::uint8_t { Centres, Gaps, ByGap };

// Lines the selection's units up with the hoop, the key object's unit (which stays) or
// the box round them all. Returns how many units had a non-zero rounded offset, counting
// units a held reference kept in place.
std::size_t align(design::Design& design, std::span<const ObjectId> ids, AlignTo to, AlignTarget target,
                  std::optional<ObjectId> key);

// Spaces the selection's units along x (`across`) or y. Needs two units for ByGap
// (`gap` mm between edges, from the key's unit or the first) and three otherwise;
// returns the number of units, or 0 with nothing changed.
std::size_t distribute(design::Design& design, std::span<const ObjectId> ids, bool across, Spacing spacing,
                       double gap, std::optional<ObjectId> key);

}  // namespace tavelo::ops
