// The canvas frame's later layers and the pointer tools, each handed the same record of
// the frame: the state, the toolkit surface, the painter narrowed to the canvas, the
// view, the theme's tokens in force and the canvas widget's input.
#pragma once

#include <optional>

#include "app/canvas/frame.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/canvas_view.hpp"
#include "app/state/canvas/array_copies.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/theme/tokens.hpp"

namespace tavelo::app::canvas {

struct LayerFrame {
  App& app;
  Surface& surface;
  const zorl::gui::Painter& painter;
  const View& view;
  const zorl::theme::Tokens& tokens;
  const CanvasInput& input;
  std::optional<ScreenPt> hover;  // the pointer while it is over the canvas
};

// Glyph boxes of the lettering being edited, rebuilt before any layer reads them.
void glyph_phase(App& app);

// The objects overlay: outlines, nodes, handles, pins and the hovered object.
void paint_objects_overlay(const LayerFrame& f);

// Curvature combs and the array sheet's copy preview, before the drafts.
void paint_combs(const LayerFrame& f);
void paint_array_preview(const LayerFrame& f);
// The drawing tools' drafts, the Shape drag, the hover marker and the marquee.
void paint_tool_previews(const LayerFrame& f);

// The pointer's routing to pick modes and the active tool.
void route_pointer(const LayerFrame& f);
// The tools' handlers the routing hands the frame to; `tolerance` is the pick reach in mm.
void select_input(const LayerFrame& f, double tolerance, bool shift);
void points_input(const LayerFrame& f, double tolerance);
void stitches_input(const LayerFrame& f, double tolerance, bool shift);
void direction_tool_input(const LayerFrame& f, double tolerance);
void measure_input(const LayerFrame& f);
// The stitch-direction handle and the offset knob, after the routing.
void direction_handle(const LayerFrame& f);
void offset_knob(const LayerFrame& f);

// Measuring and spacing marks.
void paint_marks(const LayerFrame& f);
// Rulers and guides.
void rulers_and_guides(const LayerFrame& f);
// The empty state, readouts, the tool help line, the pills, the selection bar and the
// drop hint.
void readouts_and_areas(const LayerFrame& f);

}  // namespace tavelo::app::canvas
