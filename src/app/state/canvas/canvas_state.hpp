// What the canvas keeps between its frames for the window: what the pointer is over, the
// knobs it drew, the navigation's and the frame's own measures, a fit still to land, and
// the tools' switches that hold for every document. Kept in the window's slots, so a
// change here recompiles the canvas and the screens that read it, not the whole state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/core/host.hpp"
#include "base/ids.hpp"
#include "geom/geom.hpp"
#include "ops/snapping.hpp"

namespace tavelo::app {

class App;
namespace canvas {
class CombCache;
}

struct CanvasState {
  // ---- what the pointer is over ----
  std::optional<ObjectId> hover_object;   // under the pointer (Select, Points, Stitches)
  std::optional<std::size_t> hover_copy;  // the array copy under it (Select), by copy index
  // What the Points tool's pointer is over this frame, for the overlay: a curve segment
  // (node list, segment in it) and a letter (character index).
  std::optional<std::pair<std::size_t, std::size_t>> hover_segment;
  std::optional<std::size_t> hover_letter;
  // The object whose row the pointer is over in the object list; the overlay lights it
  // up when nothing on the canvas is hovered.
  std::optional<ObjectId> list_hover;
  // The gaps from the selection to the object under the pointer while Alt is held,
  // rewritten by the marks every frame so stale ones never reach the layout readout.
  std::vector<ops::arrange::Gap> hover_gaps;
  // Screen staging's stand-in for the pointer, for the hover gaps, mm.
  std::optional<geom::Pt> staged_hover;

  // ---- what the canvas drew and kept ----
  // The canvas widget's id, for the focus: the keyboard is on the canvas when it has it.
  std::optional<WidgetId> canvas_id;
  // The knobs and grips over the canvas this frame: holding the keyboard they keep only
  // the arrows, so the key commands (undo, delete ...) still run; they are no text field.
  std::vector<WidgetId> canvas_knobs;
  // The curvature comb's reports, kept per selected object until its curves change.
  std::shared_ptr<canvas::CombCache> comb_cache;

  // ---- the canvas frame ----
  // What navigation did in this frame's canvas.
  struct NavFlags {
    bool pointer_taken = false;  // navigation owns the pointer: tools leave it alone
    bool panning = false;
    bool camera_moved = false;
    friend bool operator==(const NavFlags&, const NavFlags&) = default;
  };
  // The window's content size and the canvas centre, as the previous frame's set-up saw them.
  struct CanvasFrame {
    float width = 0.0f;
    float height = 0.0f;
    float centre_x = 0.0f;
    float centre_y = 0.0f;
    friend bool operator==(const CanvasFrame&, const CanvasFrame&) = default;
  };
  // A box (mm) to frame on this and the next `frames_left` - 1 frames, so that a fit asked
  // for while panels still settle lands on the final canvas size.
  struct FitRequest {
    geom::Pt min;
    geom::Pt max;
    std::uint8_t frames_left = 0;
  };
  bool focus_canvas = false;  // one-shot: hand the keyboard to the canvas
  std::optional<CanvasFrame> canvas_frame;
  std::optional<FitRequest> fit_request;
  NavFlags nav_flags;

  // ---- the canvas readouts ----
  // A short note after a guide edit and the clock when the layout readout first showed
  // it (none until then); the readout shows it for 4 s from that showing.
  std::optional<std::pair<std::string, std::optional<double>>> flash_note;

  // ---- the tools' switches ----
  // The width tool's brush mode and brush size (mm).
  bool width_brush = false;
  double brush_size = 3.0;
  // The Select tool: the geometry fields' "Keep proportions" switch. A corner handle
  // scales evenly while it is on; Shift turns it the other way for the drag.
  bool keep_proportions = true;
  // The canvas records each frame whether the key that suspends snapping is held.
  bool free_move = false;
  // The kind of point a click places while drawing: 0 corner, 1 curve (Alt gives the other).
  std::uint8_t new_point_kind = 0;
};

CanvasState& canvas_state(App& app);
const CanvasState& canvas_state(const App& app);

}  // namespace tavelo::app
