// The canvas's first layers: the background, the hoop as a plain sewing field or a drawn
// wooden (or cap) hoop, the weave and grids cut to the field, the hoop's name and the
// artwork backdrop. Fixed colours are premultiplied; the painter's draw-list side turns
// them straight once.
#pragma once

#include <optional>
#include <string>

#include "app/canvas/paint.hpp"
#include "app/state/core/canvas_view.hpp"
#include "design/records.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/textures.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::gui {
class Context;
}

namespace tavelo::app::canvas {

// The hoop's corners mapped to the screen, min and max per axis (so a flipped view
// still gives a proper rect).
gui::Rect hoop_rect(const View& view, double width_mm, double height_mm);
// The sewing field of a hoop of that shape over its screen rect.
Field hoop_field(design::HoopShape shape, const gui::Rect& rect);
// The field grown by `d` points on every side (shrunk for a negative `d`; no size or
// radius goes below 0).
Field grown(const Field& field, float d);
// The wooden ring's width at a zoom: 7 points a millimetre, held to 12..30.
float ring_width(float zoom);

// Where a vertical line at screen x (`vertical`) or a horizontal one at screen y crosses
// the field: the run along the other axis, none when the line misses it.
struct Span {
  float from = 0.0f;
  float to = 0.0f;
  friend bool operator==(const Span&, const Span&) = default;
};
std::optional<Span> cut(const Field& field, float at, bool vertical);

// The hoop grid's step: 10 mm, 5 mm above 9 points a millimetre (compared in 32 bits).
double hoop_grid_step(float zoom);
// The snap grid's step: the first of 0.1 .. 5 mm at least 10 points long, else 10 mm.
double snap_grid_step(float zoom);

// What the grid draws besides the hoop grid.
struct GridSwitches {
  bool grid = true;        // "Grid and weave"
  bool snap_grid = false;  // snapping is on and the tool (or a point pick) places points
};
// The weave, hoop grid and snap grid over the part of the hoop that shows, each line cut
// to the field shrunk by min(0.15 × inset, 6).
void paint_grid(const gui::Painter& painter, const View& view, const gui::Rect& canvas, const Field& field,
                const gui::Rect& hoop, float inset, double hoop_width, double hoop_height, GridSwitches switches);

// The backdrop's tint for an opacity: all four channels opacity × 255, fractions dropped;
// none at 0.01 or less (nothing is drawn).
std::optional<Color> backdrop_tint(double opacity);

// Everything the hoop layers read, gathered by the frame.
struct HoopScene {
  design::Hoop hoop;
  Color fabric{233, 230, 223, 255};
  bool wooden = true;
  GridSwitches grid;
  Color tension_block{0, 0, 0, 255};  // the `accent` of the built-in dark theme
};
// Background, hoop field (plain or wooden), grid and the hoop's name.
void paint_hoop(gui::Context& ctx, const gui::Painter& painter, const View& view, const HoopScene& scene,
                const zorl::theme::Tokens& tokens);

// The artwork picture over the hoop, `pixels` its width and height.
struct Artwork {
  gui::TextureHandle texture;
  float width_px = 0.0f;
  float height_px = 0.0f;
};
void paint_backdrop(const gui::Painter& painter, const View& view, const design::Backdrop& backdrop,
                    const Artwork& art);

}  // namespace tavelo::app::canvas
