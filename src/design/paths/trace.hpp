// Curve fitting for traced outlines, strokes and edited paths: dense polylines become a
// few cubic Bezier segments (Schneider-style least squares with recursive splitting),
// with corners found and optionally sharpened, returned as design nodes.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "design/paths/node_path.hpp"
#include "geom/geom.hpp"

namespace tavelo::design::paths {

using geom::Pt;

struct FitError {
  std::size_t index = 0;  // the interior point farthest from the cubic
  double dist = 0.0;
  friend bool operator==(const FitError&, const FitError&) = default;
};

// Cumulative chord length of each point divided by the total: 0 .. 1 (all 0 when the total is 0).
std::vector<double> chord_lengths(std::span<const Pt> pts);
// The least-squares cubic from the first to the last point with the handles along the
// given tangents. Handle lengths below 1e-6 or above 3 times the chord both become a third of it.
Cubic generate(std::span<const Pt> pts, std::span<const double> u, Pt start_tangent, Pt end_tangent);
// The first interior point of largest distance; (n / 2, 0) for fewer than 3 points or a perfect fit.
FitError max_error(std::span<const Pt> pts, const Cubic& c, std::span<const double> u);
// One Newton step per point, clamped to [0, 1].
std::vector<double> reparameterize(std::span<const Pt> pts, const Cubic& c, std::span<const double> u);
// Appends cubics that together run from the first to the last point within tol,
// splitting at the worst point until depth 25. The start tangent points into the run,
// the end tangent back into it. Fewer than 2 points append nothing for none, a point cubic for one.
void fit_cubic(std::span<const Pt> pts, Pt start_tangent, Pt end_tangent, double tol, std::vector<Cubic>& out,
               int depth = 0);
// The best single cubic over 8 reparameterisation rounds; no tolerance involved. An
// empty list gives four zero points.
Cubic fit_one_cubic(std::span<const Pt> pts, Pt start_tangent, Pt end_tangent);
// A unit end tangent pointing into the run (three-point estimate), or (0, 0).
Pt tangent_at(std::span<const Pt> pts, bool at_start);
// Corner and Smooth nodes of a chain of cubics; straight cubics get no handles.
std::vector<Node> beziers_to_nodes(std::span<const Cubic> cubics, bool closed);

// Fits a polyline with corners. Corners turn by more than corner_angle (degrees) within
// an arm of max(4 tol, min_arm, 0.001); with `snap` they move to the intersection of the
// straight runs either side. A non-empty polyline gives a non-empty list; a closed result
// does not repeat its first node.
std::vector<Node> fit_polyline_snapping(std::span<const Pt> pts, double tolerance, double corner_angle,
                                        double min_arm, bool closed, bool snap);
std::vector<Node> fit_polyline(std::span<const Pt> pts, double tolerance, double corner_angle, bool closed);
std::vector<Node> fit_polyline_exact(std::span<const Pt> pts, double tolerance, double corner_angle, bool closed);

}  // namespace tavelo::design::paths
