// Satin columns and satin lines: their rails (across a centre line, or sampled from two
// edges tied at sync rungs), the rung step, pull compensation and push, and the
// finishing pass that lays the needle points, splits long stitches and caps foam.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "block/block.hpp"
#include "stitch/split/split.hpp"

namespace tavelo::stitch::satin {

using design::params::Params;
using design::params::Style;
using geom::Pt;

// ---- rails and sync rungs ----

// A column's stored rung: a point on or near the left edge, then one near the right.
using Rung = std::pair<Pt, Pt>;

// Rails across the centre line at the parameters' width profile, one rung every
// `step` mm, both ends moved `inset` inwards, widened by pull compensation when
// `apply_pull`. Two empty rails for a too short or degenerate line.
Rails centre_rails(std::span<const Pt> centre, const Params& params, double step, double inset, bool apply_pull);
// Rails sampled from the two edges about `step` apart, tied at the sync pairs; the first
// rung at both first points, the last at both last points. Empty when an edge has
// fewer than two points.
Rails match_rails_synced(std::span<const Pt> left, std::span<const Pt> right, std::span<const SyncPair> syncs,
                         double step);
// match_rails_synced without syncs.
Rails match_rails(std::span<const Pt> left, std::span<const Pt> right, double step);
// Sync pairs from a column's stored rungs; rungs that cannot be placed are skipped.
std::vector<SyncPair> pair_sync(std::span<const Pt> left, std::span<const Pt> right, std::span<const Rung> rungs);

// Where a point projects onto a polyline, searching forward from a segment.
struct Projection {
  double distance = 0.0;   // along the polyline from its first point
  std::size_t segment = 0;

  friend bool operator==(const Projection&, const Projection&) = default;
};

std::optional<Projection> project_forward(std::span<const Pt> polyline, Pt point, std::size_t first_segment,
                                          double window);
// Sync pairs from the rung lines of a lettering piece.
std::vector<SyncPair> rung_sync(std::span<const Pt> left, std::span<const Pt> right,
                                std::span<const std::vector<Pt>> rung_lines);
// The distance along the rail of its first crossing with the line.
std::optional<double> crossing(std::span<const Pt> rail, std::span<const Pt> line);

// ---- columns and lines ----

// The blocks of a column between two edges: underlay first, then the top stitching.
std::vector<Block> column_synced(std::span<const Pt> left, std::span<const Pt> right,
                                 std::span<const SyncPair> syncs, const Params& params, Style style);
// The blocks of a satin line along a centre line; none for a line shorter than 0.1 mm.
std::vector<Block> path(std::span<const Pt> centre, const Params& params);
// The ground a satin line along the centre line lies on at its width (the width
// profile, no pull compensation): the strips between its rungs united. Empty for a
// line that makes no rails.
geom::Rings line_band(std::span<const Pt> centre, const Params& params);
// Rails thinned to the width-dependent spacing, with pull compensation.
Rails spaced_by_width(Rails rails, const Params& params);
// Rails shortened by `start` mm at their start and `end` mm at their end.
Rails push(Rails rails, double start, double end);

// ---- finishing ----

// The object's complete block list: the underlay (taken over), then the top stitching
// along the rails, with foam caps and the foam pause when the parameters ask for foam.
// Always holds the top block, which is empty when there are no rungs.
std::vector<Block> finish(std::vector<Block> underlay, std::span<const Pt> left, std::span<const Pt> right,
                          const Params& params);

}  // namespace tavelo::stitch::satin
