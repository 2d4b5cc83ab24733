// The recurring pieces the design canvas paints: the hoop's sewing field, node markers,
// the stitch-direction handle, pin markers, tags and object outlines, and the clicks of a
// line being drawn turned into nodes. Stateless: each takes the painter, coordinates and
// colours; screen coordinates are the toolkit's points, world ones millimetres, mapped
// through the frame's view.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/state/core/canvas_view.hpp"
#include "design/object.hpp"
#include "design/records.hpp"
#include "geom/geom.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/gui/id.hpp"
#include "zorl/gui/style.hpp"
#include "zorl/theme/color.hpp"

namespace zorl::gui {
class Context;
class Painter;
}  // namespace zorl::gui
namespace zorl::theme {
struct Tokens;
}

namespace tavelo::app::canvas {

namespace gui = zorl::gui;
using geom::Pt;
using gui::Vec2;
using Color = zorl::theme::Color;

// The dark outline of markers and knobs, opaque whatever the theme: it has to read on
// every thread colour a marker sits on.
inline constexpr Color outline_ink{0x15, 0x1A, 0x24, 0xFF};

// A premultiplied colour with every channel scaled and rounded (a share of opacity).
Color faded(Color c, double share);

// The hoop's sewing field as drawn: a rectangle with one corner radius, or an ellipse.
struct Field {
  struct Rounded {
    gui::Rect rect;
    float radius = 0;
  };
  struct Oval {
    Vec2 centre;
    Vec2 radii;
  };
  std::variant<Rounded, Oval> shape;

  void fill(const gui::Painter& painter, Color colour) const;
  void stroke(const gui::Painter& painter, gui::Stroke stroke) const;
};

// A node marker of size `s` centred on (x, y), one look per kind.
void paint_node(const gui::Painter& painter, float x, float y, float s, design::NodeKind kind, Color fill);

// The rectangle's left, centre or right (hx -1, 0, +1) and top, middle or bottom point.
Vec2 handle_pos(const gui::Rect& rect, int hx, int hy);

// The clicks of a line being drawn as nodes: Curve where the click's curve flag is set,
// else Corner; a click dragged while made becomes Smooth with the drag as its out-handle
// and its mirror as the in-handle. Missing flags and handles count as unset.
std::vector<design::Node> draft_nodes(std::span<const Pt> clicks, const std::vector<bool>& curve,
                                      std::span<const std::optional<Pt>> handles);
// The same nodes dealt alternately to two edges, as a two-edge satin is clicked.
std::pair<std::vector<design::Node>, std::vector<design::Node>> two_edges(std::span<const Pt> clicks,
                                                                          const std::vector<bool>& curve,
                                                                          std::span<const std::optional<Pt>> handles);
// Whether (x, y) is the list's first point (clicking it closes the shape).
bool on_first(std::span<const Pt> points, double x, double y);

// A free place for a label among rectangles already taken: the first of 12 vertical
// offsets (0, -1, +1, ... -6 steps of its height plus 2) that touches none; 12 steps down
// when all do.
gui::Rect place_label(const gui::Rect& label, std::span<const gui::Rect> taken);

// "brand code  name", trimmed; the name alone for a thread without a code.
std::string thread_label(const design::Thread& thread);

// A small tag with its top-left corner at (x, y): 11-point text on the panel colour.
void widget_label(gui::Context& ctx, const gui::Painter& painter, float x, float y, std::string_view text,
                  const zorl::theme::Tokens& tokens);
// A pin marker standing on (x, y) with its text in the head.
void marker(gui::Context& ctx, const gui::Painter& painter, float x, float y, std::string_view text,
            Color text_colour, Color colour);

// A screen polyline split where it doubles back on itself, with points closer than 0.2
// points dropped, so the stroker draws no spikes at exact reversals.
std::vector<std::vector<Vec2>> strokeable_runs(std::span<const Vec2> points);

// The object's outlines flattened to a quarter of a screen point and stroked; nothing for
// a stroke without width or colour.
void stroke_object(const gui::Painter& painter, const View& view, const design::EmbObject& object, gui::Stroke stroke);

// The object's shape as screen-ready polylines at a quarter of a screen point: a path
// as it is closed, an area's rings closed, a column's left rail then its right rail
// reversed as one closed ring, lettering and hand-placed stitches as their own paths.
std::vector<design::Polyline> display_paths(const design::EmbObject& object, float zoom);

// Each node list flattened as a closed path within `tolerance` millimetres.
std::vector<design::Polyline> display_paths(std::span<const std::vector<design::Node>> lists, double tolerance);

// What the stitch-direction handle is drawn from (screen points).
struct DirectionHandle {
  Vec2 pivot;
  Vec2 tip;
  Vec2 tail;
  double angle = 0;    // degrees, as shown
  bool mixed = false;  // the selected objects disagree on the angle
};
void paint_direction_handle(gui::Context& ctx, const gui::Painter& painter, const DirectionHandle& handle, bool active,
                            bool ring, bool ticks, const zorl::theme::Tokens& tokens);
// The angle as the handle's tag writes it: the shortest decimal that reads back the same.
std::string angle_text(double degrees);

// The identity of one knob of the direction handle: the tip's for side > 0, else the tail's.
gui::WidgetId direction_knob_id(float side);

}  // namespace tavelo::app::canvas
