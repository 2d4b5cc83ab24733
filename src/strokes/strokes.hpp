// The kernels that hand raster geometry to the design: strokes joined from a region's
// skeleton, their smoothed centre lines, satin column geometry across a stroke, and smooth
// closed outlines of a region. Strokes work in pixels; centre lines, columns and outlines
// come out in millimetres through a PixelFrame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "raster/raster.hpp"
#include "design/paths/node_path.hpp"
#include "geom/geom.hpp"

namespace tavelo::strokes {

using design::paths::Node;
using geom::Pt;
using raster::Field;
using raster::Mask;
using raster::PixelFrame;
using raster::Skeleton;

// How a stroke's end meets the rest of the drawing.
enum class End : std::uint8_t { Tip = 0, Tee = 1, Junction = 2, Corner = 3 };

struct Stroke {
  std::optional<Pt> start_cut;  // unit cut direction at a Corner start
  std::optional<Pt> end_cut;
  std::vector<Pt> pts;  // pixel centres (x + 0.5, y + 0.5); never empty
  End start = End::Tip;
  End end = End::Tip;
  bool closed = false;

  bool through() const {
    auto joins = [](End e) { return e == End::Tee || e == End::Junction; };
    return !joins(start) && !joins(end);
  }
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// Thin, tidy, graph and prune with spurs shorter than 1.6 x the inside distance at the
// junction + 2 px; all spurs of a junction at once when wide.
Skeleton skeleton(const Mask& mask, const Field& field, bool wide);
// Edges joined through junctions where a line visibly continues, then cut at corners.
std::vector<Stroke> strokes(const Skeleton& skel, const Field& field, bool wide);
// Cuts a stroke at its sharp corners (turns above 55 degrees); at least one piece.
std::vector<Stroke> split_corners(Stroke stroke, const Field& field);

// A radius-2 moving average (ends fixed when open), then even resampling at `spacing`.
std::vector<Pt> smooth_resample(const std::vector<Pt>& points, bool closed, double spacing);
// The stroke's smoothed centre line at 1.5 px, in millimetres.
std::vector<Pt> centreline(const Stroke& stroke, const PixelFrame& frame);

struct ColumnGeom {
  std::vector<Pt> left;
  std::vector<Pt> right;
  std::vector<std::pair<Pt, Pt>> rungs;  // [left, right]
  double width = 0.0;                    // median rung length, mm
  double max_width = 0.0;
};
// Satin rails and rungs across one stroke of the field's mask, in millimetres; none when no
// rung can be formed.
std::optional<ColumnGeom> column(const Stroke& stroke, const Field& field, const PixelFrame& frame, double spacing,
                                 double overlap, bool wide);

struct TraceOpts {
  double tolerance = 0.6;      // px
  double corner_angle = 60.0;  // degrees
  double length_threshold = 4.0;
  std::size_t max_iterations = 10;
  double splice_angle = 45.0;  // degrees
  double min_arm = 2.4;        // px
  double sigma = 1.0;          // px
};
// Closed node paths in millimetres, one per outer and hole boundary of the mask, in the
// boundary tracer's order; rings enclosing less than max(min_area, 1e-9) mm2 are dropped.
std::vector<std::vector<Node>> outline(const Mask& mask, const PixelFrame& frame, const TraceOpts& opts,
                                       double min_area);
// Gaussian smoothing of a closed ring with sigma in points (none below 0.25).
std::vector<Pt> smooth_ring(const std::vector<Pt>& ring, double sigma);

}  // namespace tavelo::strokes
