// Satin column geometry: cutting a drawn outline into a two-edge column, and turning a
// two-edge column into a centre line with a width profile and back. Pure functions that
// answer "nothing" when a conversion is not possible; the object operations word it.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "design/params/params.hpp"
#include "design/paths/node_path.hpp"
#include "geom/geom.hpp"

namespace tavelo::ops::satins {

using geom::Pt;
using design::paths::Node;
using design::params::Params;
using design::params::WidthStop;

// A rung: its first point on the left rail, its second on the right.
using Rung = std::pair<Pt, Pt>;

// Where a line meets a ring: the fraction [0, 1) of the perimeter walked from the ring's
// first point in ring order, and the point itself.
struct Crossing {
  double share = 0.0;
  Pt point;
  friend bool operator==(const Crossing&, const Crossing&) = default;
};

// A two-edge column: fitted rails and the rungs between them.
struct TwoEdges {
  std::vector<Node> left;
  std::vector<Node> right;
  std::vector<Rung> rungs;
};

// A centre-line satin: the fitted centre line, its width profile, and whether the
// column's rungs stood too slanted for a centre line to keep.
struct CentreLine {
  std::vector<Node> nodes;
  std::vector<WidthStop> stops;
  bool turns_lost = false;
};

// Where a point falls along a polyline: the arc length from its start to the nearest
// point, and the distance to that point.
struct LineSpot {
  double arc = 0.0;
  double dist = 0.0;
};

// The nearest spot of the polyline to p, each segment's parameter clamped; the first of
// equally near segments wins. Distance +inf for fewer than two points.
LineSpot nearest_spot(std::span<const Pt> poly, Pt p);

// x taken modulo 1 into [0, 1), for negative values too.
double wrap_share(double x);

// Every point where the infinite line through a and b meets the ring (closing segment
// included), in ring order. A segment owns its start point but not its end point.
std::vector<Crossing> crossings(std::span<const Pt> ring, Pt a, Pt b);

// The ring from share `from` forward to share `to` (wrapping past the first point),
// sampled at most 0.1 mm apart, both ends included.
std::vector<Pt> ring_part(std::span<const Pt> ring, double from, double to);

// The closed outline cut into two rails by the first and last drawn rungs; the middle
// rungs are re-cut against the outline and kept, the end rungs become the rail ends.
std::optional<TwoEdges> from_outline(std::span<const Node> outline, std::span<const Rung> rungs);

// The centre line between the rails and a width profile within 0.1 mm of the column's
// width; nothing for a column under 0.5 mm long.
std::optional<CentreLine> to_centre_line(std::span<const Node> left, std::span<const Node> right,
                                         std::span<const Rung> rungs);

// The two rails of a centre-line satin with a rung about every 5 mm, at every width
// stop and at sharp turns; nothing for a line under 0.5 mm.
std::optional<TwoEdges> to_two_edges(std::span<const Pt> centre, const Params& params);

}  // namespace tavelo::ops::satins
