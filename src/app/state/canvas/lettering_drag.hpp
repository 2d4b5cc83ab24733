// What the Points tool's drags do to a lettering record: a letter dragged along its
// baseline kerns (or, with Alt, moves alone) and across it shifts; the tilt handle turns
// the whole text about its origin; the curve handle bends the first line onto the arc
// whose sag is the handle's distance from its resting place. Pure functions of records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "design/lettering.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
namespace canvas {

// Every value within 1e-9 of the new record's (dx, dy, rotate, kern 0; scale, width 1)
// and no pull of its own.
bool neutral(const design::GlyphAdjust& adjust);
// The letter's own adjustment record, appended untouched when it has none yet.
design::GlyphAdjust& glyph_adjust(design::Lettering& lettering, std::uint64_t index);

// Moves letter `index` by `along` its baseline (kern, or dx with `alone`) and `across`
// it (dy); a record left neutral goes. Answers the letter's kern afterwards.
double drag_letter(design::Lettering& lettering, std::uint64_t index, double along, double across, bool alone);

// Degrees reduced into (−180, 180].
double wrap_degrees(double degrees);
// The signed angle, in degrees, swept from a to b about `pivot`; 0 when either arm is
// 1e-6 mm or shorter.
double swept_degrees(geom::Pt pivot, geom::Pt a, geom::Pt b);

// The bisection's reach and rounds.
inline constexpr int arc_rounds = 80;
inline constexpr double arc_far = 1'000'000.0;
// The radius of the circle whose arc over a chord `width` mm long sags by `sag` mm:
// 80 halvings between width / 2π and 1,000,000.
double arc_radius(double width, double sag);

// The baseline the curve handle gives: straight for a first line under 1 mm or within
// 0.3 mm of the resting place (`offset` is the pointer's distance off the line minus
// the rest, signed along the normal), else the arc of that sag, at least `height` in
// radius, inside when pulled below the rest.
design::Baseline curved_baseline(double width, double offset, double height);

}  // namespace canvas
}  // namespace tavelo::app
