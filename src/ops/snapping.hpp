// The snapping scene of arranging: the lines a moving box can snap to along one axis
// (hoop, guides, other objects, equal spacing, the grid), keyboard stepping to the next
// line, and the free space round a box in four directions. Pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/ids.hpp"
#include "design/records.hpp"
#include "geom/geom.hpp"
#include "ops/units.hpp"

namespace tavelo::ops::arrange {

// A group of objects that move together, with their box (the selection units).
using ops::Unit;

// The part of a box placed on a line; the order is the tie order.
enum class Edge : std::uint8_t { Min, Centre, Max };

enum class LineKind : std::uint8_t { HoopCentre, HoopEdge, Guide, Grid, EqualGap, Object };

struct Line {
  LineKind kind = LineKind::Grid;
  double at = 0.0;            // mm along the axis
  std::optional<Edge> side;   // only that edge of the moving box may take it
  // Object lines: the unit's box, the part of it the line marks and its first id.
  geom::BBox box;
  Edge marks = Edge::Min;
  ObjectId unit{};
  friend bool operator==(const Line&, const Line&) = default;
};

struct Target {
  Line line;
  Edge edge = Edge::Min;
  friend bool operator==(const Target&, const Target&) = default;
};

struct Snapped {
  Line line;
  Edge edge = Edge::Min;
  double delta = 0.0;  // mm that move the edge onto the line
  friend bool operator==(const Snapped&, const Snapped&) = default;
};

// Free space on one side of a box.
struct Gap {
  std::uint8_t direction = 0;  // 0 left, 1 right, 2 up, 3 down
  std::optional<ObjectId> to;  // none: the gap runs to the hoop edge
  double size = 0.0;
  geom::Pt from;               // on the box's facing edge
  geom::Pt until;              // on the neighbour's facing edge or the hoop's
  bool equal = false;
  friend bool operator==(const Gap&, const Gap&) = default;
};

// What a moving box snaps against; borrowed views, built per use.
struct Scene {
  std::span<const Unit> units;
  design::Hoop hoop;
  std::span<const design::Guide> guides;
  double grid_step = 0.0;
  bool to_grid = false;
  bool to_objects = false;
  bool to_hoop = false;
  bool to_guides = false;

  // `down` true: vertical lines fixing x. Hoop centre and edges, guides, then every
  // unit's min, centre and max.
  std::vector<Line> lines(bool down) const;
  // The lines and the equal-spacing lines, each with the edge that may take it.
  std::vector<Target> targets(const geom::BBox& box, bool down) const;
  // The nearest target within `range` mm (the earlier on ties), else the grid.
  std::optional<Snapped> snap_axis(const geom::BBox& box, bool down, double range) const;
  // The nearest target more than 0.05 mm ahead, else the next grid line.
  std::optional<Snapped> next(const geom::BBox& box, bool down, bool forward) const;
};

// The nearest unit beside the box along the axis that overlaps it across (touching
// is not overlapping), on the high or the low side; the first on equal gaps.
std::optional<Unit> neighbour(const geom::BBox& box, std::span<const Unit> units, bool down, bool high);

// The gaps left, right, up and down to the nearest unit or to the hoop edge.
std::array<Gap, 4> gaps(const geom::BBox& box, std::span<const Unit> units, const design::Hoop& hoop);

}  // namespace tavelo::ops::arrange
