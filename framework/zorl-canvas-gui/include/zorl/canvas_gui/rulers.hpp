// The rulers of a canvas on the toolkit: bands along the top and left edges with ticks
// and labels counted from an origin, the pointer's hairlines, the selection's extent and
// the unit's name in the corner.
#pragma once

#include <optional>

#include "zorl/canvas/camera.hpp"
#include "zorl/canvas/rulers.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/theme/color.hpp"

namespace zorl::gui {
class Context;
class Painter;
class Region;
}  // namespace zorl::gui
namespace zorl::theme {
struct Tokens;
}

namespace zorl::canvas_gui {

struct RulerOptions {
  std::optional<canvas::Box> extent;      // a world box marked on both rulers
  std::optional<theme::Color> tick_colour;  // of the minor ticks; none: "control_border"
  canvas::rulers::RulerUnit unit = canvas::rulers::RulerUnit::millimetres();
  canvas::Point origin;                  // where the ticks count from (world)
  float thickness = 18;                  // of each band; below 1 counts as 1
  bool reverse_x = false;
  bool reverse_y = false;
};

// Major ticks are this long, minor ones `minor_tick`; the extent strip is this deep.
inline constexpr float major_tick = 8;
inline constexpr float minor_tick = 4;
inline constexpr float extent_depth = 4;

// A premultiplied colour with every channel scaled and rounded (a share of opacity).
theme::Color faded(theme::Color c, double share);

// Paints both rulers over `rect`, the canvas rectangle the camera maps into, with the
// pointer at `hover` (none when unknown) and the colours of `tokens`.
void paint_rulers(gui::Context& ctx, const gui::Painter& painter, const canvas::Camera2d& camera, const gui::Rect& rect,
                  const RulerOptions& options, std::optional<gui::Vec2> hover, const theme::Tokens& tokens);

// The same in a drawing area, with the pointer and the theme in force.
void rulers(gui::Region& area, const canvas::Camera2d& camera, const gui::Rect& rect, const RulerOptions& options);

}  // namespace zorl::canvas_gui
