// The canvas tools' rules that read the whole state: the hit test and snapping, the
// Measure tool's point, the pins, the width tool's target and a linked offset's distance.
#pragma once

#include <optional>
#include <span>
#include <utility>

#include "app/state/core/app.hpp"
#include "app/state/core/canvas_view.hpp"
#include "base/ids.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {

// The topmost shown object of `objects` within `tolerance` mm of (x, y).
std::optional<ObjectId> hit_test(App& app, std::span<const design::EmbObject> objects, double x, double y,
                                 double tolerance);
// The point (x, y) after snapping at `zoom` points per mm, and whether it landed on a
// point; `excluded` is the node being dragged, `axes` lets guides and the grid apply.
std::pair<geom::Pt, bool> snap_to(const App& app, double x, double y, float zoom,
                                  std::optional<std::pair<ObjectId, std::size_t>> excluded, bool axes);
// The Measure tool's point.
geom::Pt measure_snap(const App& app, double x, double y, float zoom);
// Which pin of the one selected object is under the screen point.
canvas::MarkerHit marker_at(const App& app, float x, float y, const canvas::View& view);
// The width tool: one selected centre-line satin to edit the profile of.
bool width_target(const App& app);
// Puts every original back into the design transformed by the drag's whole transform.
void restore_objects(App& app, std::span<const design::EmbObject> originals, double tx, double ty,
                     const design::Matrix& m);
// Sets a linked offset's distance when it differs, marking the document changed.
void set_offset_distance(App& app, ObjectId id, double distance);
// The signed distance, rounded to 0.1 mm and never 0, an offset of `source` would need
// to pass through `point`.
std::optional<double> offset_distance_at(const design::EmbObject& source, geom::Pt point);

}  // namespace tavelo::app
