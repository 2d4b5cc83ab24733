// The numbers the measuring marks show and the gaps they measure: the Measure tool's
// end with the angle lock, the texts of the measure line, the angle drag and the gap
// labels, the gaps to the object under the pointer, and which gap list is shown now.
// Pure functions over points, the design and the clock.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"
#include "ops/snapping.hpp"
#include "production/units.hpp"

namespace tavelo::app {
namespace canvas {

// The measured end: as snapped, or with `lock` at the same distance from the start in
// the nearest multiple of 15 degrees.
geom::Pt measure_end(geom::Pt start, geom::Pt end, bool lock);

// "{length} at {angle}°\n{across} across, {down} down": the angle counted upwards from
// the right, as a person reads a drawing, the offsets never negative.
std::string measure_text(production::Units units, geom::Pt a, geom::Pt b);

// "{angle}°" of a stitch-direction drag, measured in the design's own axes (y down); none
// for a drag of 0.01 mm or less.
std::optional<std::string> direction_text(geom::Pt start, geom::Pt now);

// A whole number of degrees, rounded half away from zero, never "-0".
std::string degrees_text(double degrees);

// A gap's label: "= 2.0 mm" for an equal gap, else the distance alone.
std::string gap_text(production::Units units, const ops::arrange::Gap& gap);

// The gaps from the selection's units to the unit of `hit` (an object that is not
// selected), or to the hoop's edges when there is none; none for an empty selection box.
std::vector<ops::arrange::Gap> gaps_toward(const design::Design& design, std::span<const ObjectId> selection,
                                           std::optional<ObjectId> hit);

// The gaps a move reports (while it runs, or until `until` on the clock) when it has
// any, else the hover gaps.
std::span<const ops::arrange::Gap> shown_gaps(std::span<const ops::arrange::Gap> move_gaps, double until, double now,
                                              bool moving, std::span<const ops::arrange::Gap> hover_gaps);

}  // namespace canvas
}  // namespace tavelo::app
