// The linked offset's knob on the canvas: where it stands (on the offset's outline,
// nearest the source's topmost point), what dragging it and its arrow keys do to the
// link's distance, and its label. Rules over the state; the canvas paints.
#pragma once

#include <optional>
#include <string>

#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/canvas_view.hpp"
#include "base/ids.hpp"
#include "geom/geom.hpp"
#include "production/units.hpp"

namespace tavelo::app {
class App;
namespace canvas {

inline constexpr std::string_view offset_knob_id = "offset knob";
inline constexpr std::string_view offset_knob_name = "Offset distance";
inline constexpr std::string_view offset_knob_hint =
    "Drag to change how far the offset is from its shape. Esc puts it back.";
inline constexpr float offset_knob_size = 20.0f;

struct OffsetKnobPlace {
  ObjectId id;         // the selected linked offset
  ObjectId source;     // the object it follows
  geom::Pt reference;  // the source's topmost outline point, mm
  geom::Pt knob;       // the offset's outline point nearest to it, mm
  double distance = 0.0;
};
// The knob when the Select tool has exactly one object selected, a linked offset whose
// source exists and both have outlines; else none.
std::optional<OffsetKnobPlace> offset_knob_place(const App& app);

// The distance after one arrow key: ±0.1 mm, ±1.0 with Shift; a result within 0.05 of
// zero becomes 0.1 with the step's sign, so the offset never collapses onto its source.
double offset_after_key(double distance, bool increase, bool shift);

// "+2.5 mm", "−0.1 mm" (a true minus sign), in the person's units.
std::string offset_label(double distance, production::Units units);

// One frame of the knob: cursor and hint while it is under the pointer or dragged, the
// drag's start, the distance following the pointer, its end, and the arrow keys while
// it holds the keyboard. Answers the cursor it asks for.
std::optional<Cursor> offset_knob_input(App& app, const OffsetKnobPlace& place, const KnobInput& knob,
                                        const View& view);

}  // namespace canvas
}  // namespace tavelo::app
