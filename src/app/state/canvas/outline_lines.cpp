/*
 * Draws cross lines by dragging and measures outlines for the offset knob. outline_lines_input
 * keeps the line being drawn in the front document's drag and moves it to outline_lines on
 * release. The other functions only read: two pick outline points, and offset_distance_at turns a
 * pointer position into a signed distance.
 */
#include "app/state/canvas/outline_lines.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "app/state/core/app.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/documents/drawing.hpp"

namespace tavelo::app {
namespace canvas {

using geom::Pt;

Cursor outline_lines_input(App& app, const CanvasInput& in, const View& view) {
  Doc& d = app.front;
  const ButtonFacts& b = in.primary();
  if (b.drag_started) {
    // Starts at the press, not where the pointer has got to, so the line's first stretch is not
    // lost.
    const Pt p = view.w(in.press_origin.value_or(in.pointer.value_or(ScreenPt{})));
    d.drag = Drag{Drag::CrossLine{p, p}};
  }
  auto* line = d.drag ? std::get_if<Drag::CrossLine>(&d.drag->what) : nullptr;
  if (line && b.dragged && in.pointer) line->end = view.w(*in.pointer);
  if (line && (b.drag_stopped || !b.down)) {
    // The length is in mm and zoom in points per mm, so at zoom 4 a line needs at least 1.5 mm.
    if (Pt::dist(line->start, line->end) * view.zoom >= cross_line_points) {
      d.outline_lines.emplace_back(line->start, line->end);
    }
    d.drag.reset();
  }
  if (b.double_clicked) finish_draft_omitting(app, false, false);
  return in.hovered ? Cursor::Crosshair : Cursor::Default;
}

std::optional<geom::Pt> topmost_point(std::span<const design::Polyline> paths) {
  std::optional<Pt> best;
  for (const auto& [line, closed] : paths) {
    for (const Pt& p : line) {
      if (!best || p.y < best->y) best = p;
    }
  }
  return best;
}

// Compares stored points only, not places along the segments between them, so on a long straight
// edge the answer is one of its ends.
std::optional<geom::Pt> nearest_point(std::span<const design::Polyline> paths, geom::Pt to) {
  std::optional<Pt> best;
  double best_d = 0.0;
  for (const auto& [line, closed] : paths) {
    for (const Pt& p : line) {
      const double d = Pt::dist(p, to);
      if (!best || d < best_d) {
        best = p;
        best_d = d;
      }
    }
  }
  return best;
}

std::optional<double> offset_distance_at(const design::EmbObject& source, geom::Pt p) {
  const std::vector<design::Polyline> paths = source.paths();
  double best = std::numeric_limits<double>::infinity();
  double sign = 1.0;
  bool any = false;
  for (const auto& [line, closed] : paths) {
    const std::size_t n = line.size();
    // A closed line has one more segment, from its last point back to the first; an open line with
    // a single point has none.
    const std::size_t segments = closed ? n : (n > 0 ? n - 1 : 0);
    for (std::size_t i = 0; i < segments; ++i) {
      const Pt a = line[i];
      const Pt dir = line[(i + 1) % n] - a;
      const double len2 = geom::dot(dir, dir);
      // Repeated points make a segment with no direction, which is measured from its start to
      // avoid dividing by zero.
      const double t = len2 < 1e-12 ? 0.0 : std::clamp(geom::dot(p - a, dir) / len2, 0.0, 1.0);
      const double dist = Pt::dist(p, a + dir * t);
      if (!any || dist < best) {
        any = true;
        best = dist;
        // For a segment running along +x, a point at larger y gives +1.
        sign = dir.x * (p.y - a.y) - dir.y * (p.x - a.x) >= 0.0 ? 1.0 : -1.0;
      }
    }
  }
  if (!any || !std::isfinite(best)) return std::nullopt;
  const auto* path = std::get_if<design::Path>(&source.shape);
  double value = best;
  // Only an open path uses the side of its nearest segment; other shapes count as negative inside
  // their rings.
  if (path != nullptr && !path->closed) {
    value = best * sign;
  } else {
    geom::Rings rings;
    for (const auto& [line, closed] : paths) {
      if (line.size() >= 3) rings.push_back(line);
    }
    if (geom::point_in_rings(p, rings)) value = -best;
  }
  const double rounded = std::round(value * 10.0) / 10.0;
  // A value of -0.04 rounds to negative zero, whose sign copysign still reads, giving -0.1.
  if (std::fabs(rounded) < 0.1) return std::copysign(0.1, rounded);
  return rounded;
}

}  // namespace canvas
}  // namespace tavelo::app
