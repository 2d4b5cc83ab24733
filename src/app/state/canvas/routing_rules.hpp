// What the canvas's pointer routing decides before any tool sees the frame: the
// object (and array copy) under the pointer that the overlay highlights. The pick modes
// themselves are `set_picked_point` and `take_settings_at` below.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <tuple>

#include "app/state/core/app.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
namespace canvas {

// The array copy under a point within a tolerance (mm): (array, copy index, object id).
using CopyLookup =
    std::function<std::optional<std::tuple<ObjectId, std::size_t, ObjectId>>(geom::Pt, double)>;

// Sets `hover_object` and `hover_copy` for the pointer at `at` (mm; none off the canvas):
// the object hit under Select, Points and Stitches when no drag runs, else an array copy's
// object under Select only; none in every other case.
void update_hover(App& app, std::optional<geom::Pt> at, double tolerance, const CopyLookup& copy_at);

}  // namespace canvas
// The pick mode served before any tool: the picked object's entry or exit point set to
// the snapped click.
void set_picked_point(App& app, geom::Pt at, float zoom);
// The pick mode served before any tool that gives the settings of the object under the
// click to the rest of the selection; a click on nothing only ends the mode.
void take_settings_at(App& app, geom::Pt at, double tolerance);
// The settings of `source` given to the rest of the selection.
void take_settings_of(App& app, ObjectId source);

}  // namespace tavelo::app
