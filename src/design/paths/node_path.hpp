// Bezier node paths: the node record, the cubic segments a path is made of (with the
// automatic handles filled in), flattening into polylines, handle upkeep, and the
// queries and point insertion the path editor runs on whole segments.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom/geom.hpp"

namespace tavelo::design::paths {

using geom::Pt;

// The rule for handles a node does not store. Stored handles are honoured by every kind
// (Tangent keeps only their length); automatic ones are derived afresh on every call.
enum class NodeKind : std::uint8_t {
  Corner,     // sharp: no automatic handles
  Smooth,     // the classic rule, applied inside `segment`
  Curve,      // centripetal Catmull-Rom handles
  Symmetric,  // Catmull-Rom direction, both handles of the mean length
  Tangent,    // joins a straight line and a curve: no handle on the line side
};

struct Node {
  Pt p;
  NodeKind kind = NodeKind::Corner;
  std::optional<Pt> h_in;   // offset from p: the control point is p + h_in
  std::optional<Pt> h_out;

  static Node corner(Pt p) { return Node{p, NodeKind::Corner, std::nullopt, std::nullopt}; }
  friend bool operator==(const Node&, const Node&) = default;
};

using Nodes = std::vector<Node>;

// The four control points P0..P3 of one cubic.
using Cubic = std::array<Pt, 4>;

// The Bernstein form (1-t)^3 P0 + 3(1-t)^2 t P1 + 3(1-t) t^2 P2 + t^3 P3; B(1) is exactly P3.
Pt bezier_point(const Cubic& c, double t);
// de Casteljau split at t: the two halves, each a cubic.
std::array<Cubic, 2> split_cubic(const Cubic& c, double t);

std::vector<Node> corners(std::span<const Pt> pts);
std::vector<Pt> positions(std::span<const Node> nodes);

// Segment i runs from node i to node (i + 1) mod n; an open path has n - 1 segments, a
// closed one n. The index must lie inside the list: an index outside it is reduced
// modulo n, and an empty list gives four zero points.
Cubic segment(std::span<const Node> nodes, std::size_t i, bool closed);
// `Smooth` while some Smooth node of the path still follows the classic rule (has no
// stored handle), otherwise `Curve`: the kind to give new smooth nodes of this path.
NodeKind smooth_kind(std::span<const Node> nodes);
Pt point_at(std::span<const Node> nodes, std::size_t i, double t, bool closed);

// The path as a polyline within 0.01 mm (Wang's bound, 1..128 pieces per segment). A
// closed result does not repeat its first point; every node position is in the result.
std::vector<Pt> flatten(std::span<const Node> nodes, bool closed);
// As flatten with the caller's tolerance (at least 0.0001 mm; NaN counts as that) and
// 1..512 pieces per segment.
std::vector<Pt> flatten_tol(std::span<const Node> nodes, bool closed, double tol);

// Stores the handles node i currently gets automatically, so that an edit elsewhere
// cannot reshape it. Corner nodes, lists of fewer than 2 nodes and an index outside the
// list are left alone; handles of 1e-12 or less stay absent.
void freeze_handles(std::vector<Node>& nodes, std::size_t i, bool closed);
// Points the other stored handle straight away from the one that moved (h_out when
// `out_moved`), keeping its length; Symmetric nodes mirror the moved length.
void align_handles(Node& node, bool out_moved);
// The same shape traced backwards: order reversed and h_in/h_out swapped.
void reverse(std::vector<Node>& nodes);

struct CubicHit {
  double t = 0.0;
  double dist = 0.0;
  friend bool operator==(const CubicHit&, const CubicHit&) = default;
};

struct SegmentHit {
  std::size_t segment = 0;
  double t = 0.0;
  double dist = 0.0;
  friend bool operator==(const SegmentHit&, const SegmentHit&) = default;
};

// The nearest point of one cubic: 65 coarse samples, then a ternary refinement. t lies in
// [0, 1] and is exactly 0 or 1 when q is an end point.
CubicHit nearest_on_cubic(const Cubic& c, Pt q);
// The nearest segment of a path (the earliest on ties); none for fewer than 2 nodes.
std::optional<SegmentHit> nearest_segment(std::span<const Node> nodes, bool closed, Pt q);
// Symmetric vertex-to-polyline Hausdorff distance of the two flattened paths: 0 when
// both are empty, +inf when exactly one is.
double shape_change(std::span<const Node> a, std::span<const Node> b, bool closed);

// A flattened node list held segment by segment, its polyline pieces filed in a grid, for
// shape_change against lists that differ from it in one node: each answer costs the few
// segments that node shapes (a segment reads its own two nodes and their neighbours), not
// the whole list, with the same number as shape_change.
class FlatShape {
 public:
  FlatShape(std::span<const Node> nodes, bool closed);
  // shape_change(held, other, closed) for `other` equal to the held list but at node e.
  double change_at(std::span<const Node> other, std::size_t e) const;
  // Holds `other` (the same condition) from now on.
  void take(std::span<const Node> other, std::size_t e);

  struct Piece {
    std::uint32_t seg = 0;
    std::uint32_t gen = 0;
    std::uint32_t j = 0;
  };

 private:
  bool closed_;
  bool whole_ = false;  // too small or not finite: every answer is shape_change itself
  std::vector<Node> nodes_;
  std::vector<std::vector<Pt>> segs_;  // flatten's points of each segment
  std::vector<std::uint32_t> gen_;     // pieces filed under an older number are gone
  Pt origin_;
  double cell_ = 1.0;
  std::size_t cols_ = 0;
  std::size_t rows_ = 0;
  std::vector<std::vector<Piece>> cells_;

  void file_all();
  bool file(std::uint32_t seg);
  Pt piece_start(std::uint32_t seg, std::uint32_t j) const;
  double nearest(Pt p, std::span<const std::size_t> skip) const;
  // The farthest point of `from`'s polyline from this one's.
  double farthest(const FlatShape& from) const;
  friend double shape_change(std::span<const Node> a, std::span<const Node> b, bool closed);
  std::vector<std::size_t> window(std::size_t e) const;
};
// Inserts a node on segment i at t and returns its index, i + 1. Tries a node without
// handles first and keeps it when the shape moves by at most tol; otherwise splits the
// cubic exactly. An empty list or an index outside it leaves the list unchanged.
std::size_t insert_point(std::vector<Node>& nodes, std::size_t i, double t, bool closed, double tol);

}  // namespace tavelo::design::paths
