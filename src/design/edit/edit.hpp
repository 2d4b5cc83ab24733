// Measures and edits of Bezier node paths: turn angles, arc length, bulge and
// curvature; point deletion, simplification and harmonizing; bending, bulge setting and
// rounded corners. Pure functions over a node list and its closed flag.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "design/paths/node_path.hpp"

namespace tavelo::design::edit {

using geom::Pt;
using design::paths::Cubic;
using design::paths::Node;

// ---- measures ----

// Degrees between the incoming and outgoing direction at a node: 0 straight on, 180 a
// reversal. 0 for paths of 2 nodes or fewer, open ends and undefined directions.
double turn_at(std::span<const Node> nodes, std::size_t index, bool closed);
// Indexes, ascending, whose turn exceeds 2 degrees.
std::vector<std::size_t> sharp_corners(std::span<const Node> nodes, bool closed);

// Unit directions of travel at the start and the end of a cubic, each taken from the
// first control point more than 1e-9 away; (0, 0) when there is none.
struct Ends {
  Pt start;
  Pt end;
  friend bool operator==(const Ends&, const Ends&) = default;
};
Ends ends_of(const Cubic& c);

// The arc length of one cubic with a 65-entry table for mapping lengths back to t.
struct ArcLength {
  double length = 0.0;
  std::array<double, 65> table{};  // cumulative length at t = i/64
  // The parameter at arc length s; outside 0..length it extrapolates linearly.
  double t_at(double s) const;
};
ArcLength measure(const Cubic& c);

// Signed distance of the segment's midpoint (t = 0.5) from its chord: positive to the
// right of the direction of travel on screen; 0 when the ends coincide.
double bulge(std::span<const Node> nodes, std::size_t segment, bool closed);

struct Tooth {
  Pt p;
  Pt normal;  // unit, away from the centre of curvature; right-hand normal where k = 0
  double k = 0.0;  // signed curvature, 1/mm, positive turning right on screen
  friend bool operator==(const Tooth&, const Tooth&) = default;
};

struct Tightest {
  Pt p;
  double radius = 0.0;
  friend bool operator==(const Tightest&, const Tightest&) = default;
};

struct CurvatureReport {
  std::optional<Tightest> tightest;  // absent when no sample curves
  std::vector<Tooth> teeth;          // samples + 1 per curved segment, in path order
  std::vector<Pt> inflections;
};
// Straight segments give no samples and break the inflection chain. A sample count of 0 counts as 1.
CurvatureReport curvature_report(std::span<const Node> nodes, bool closed, std::size_t samples);
// The first sharp corner with radius 0, else the tightest sample at 24 samples per segment.
std::optional<Tightest> tightest_bend(std::span<const Node> nodes, bool closed);

// ---- deletion, simplification, harmonizing ----

// Removes node `index`; with `refit` the two segments that met there are refitted as one
// cubic, except at open ends, for n < 3, and for Corner nodes turning by more than 45 degrees.
// An index outside the list changes nothing.
void delete_point(std::vector<Node>& nodes, std::size_t index, bool closed, bool refit);
// A path with fewer nodes within tolerance, keeping the corners (Corner nodes and turns
// above 30 degrees). A closed path with corners starts at its first corner.
std::vector<Node> simplify(std::span<const Node> nodes, bool closed, double tolerance);
// Evens out the handles at the picked nodes (every node when `picks` is empty) and
// returns how far the curve moved (shape_change), in mm. Picks outside the list are skipped.
double harmonize(std::vector<Node>& nodes, std::span<const std::size_t> picks, bool closed);

// ---- bending, bulge, rounding ----

// Reshapes segment `segment` so that its point at t moves by `offset`; false (and the
// list unchanged) for t outside [0.05, 0.95], a non-finite offset or a segment index
// that does not exist. `free` skips the solution that keeps the handle directions.
bool bend(std::vector<Node>& nodes, std::size_t segment, bool closed, double t, Pt offset, bool free);
// Gives the segment the bulge `target` by a bend at t = 0.5; false when its ends
// coincide or the target is not finite.
bool set_bulge(std::vector<Node>& nodes, std::size_t segment, bool closed, double target, bool free);
// Replaces every sharp corner by a circular fillet of the radius (reduced to what 45 % of
// the shorter adjoining segment allows); open ends are never rounded.
std::vector<Node> round_corners(std::span<const Node> nodes, bool closed, double radius);

}  // namespace tavelo::design::edit
