// Measures along a rail flattened to a polyline: how far along it a point lies, the point
// that far along it, and where a line first crosses it. The satin rungs' fields and the
// Angle tool's rung placing read their rails through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/ids.hpp"
#include "design/object.hpp"
#include "design/paths/node_path.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
namespace curves {

// The arc length from the polyline's first point to the point of it nearest `p`: each
// segment's projection clamped to its ends (a segment shorter than 1e-12 mm projects to
// its start), the earlier segment on a tie. 0 for fewer than 2 points.
double along(std::span<const geom::Pt> polyline, geom::Pt p);

// The point `distance` mm along the polyline from its first point, negative distances
// counting as 0: interpolated on its segment, the last point past the end, the last point
// (or the origin when empty) for fewer than 2 points.
geom::Pt point_along(std::span<const geom::Pt> polyline, double distance);

// Where the segment a→b first crosses the rail flattened as an open line, taking the
// rail's segments in order; touching at either end counts. Parallel segments (a
// determinant under 1e-12) never cross. None for a rail of fewer than 2 points.
std::optional<geom::Pt> rail_crossing(std::span<const design::paths::Node> rail, geom::Pt a, geom::Pt b);

}  // namespace curves
class App;

// The distance along its rail (0 left, 1 right), from the column's start, of the rail
// point nearest to a rung's end; none when the object is not a column or has no such rung.
std::optional<double> rung_end_along(std::span<const design::EmbObject> objects, ObjectId id, std::size_t rung,
                                     std::uint8_t end);
void set_rung_end_along(App& app, ObjectId id, std::size_t rung, std::uint8_t end, double distance);
void delete_rung(App& app);
void add_rung_at_point(App& app);

}  // namespace tavelo::app
