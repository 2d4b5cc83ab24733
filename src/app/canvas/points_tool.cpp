// The Points tool on the canvas: its rules live with the state; the canvas shows the
// cursor they ask for.
#include "app/canvas/layers.hpp"
#include "app/state/canvas/points_tool.hpp"

namespace tavelo::app::canvas {

void points_input(const LayerFrame& f, double tolerance) {
  const Cursor cursor = points_tool_input(f.app, f.input, f.view, tolerance);
  if (cursor != Cursor::Default) f.surface.set_cursor(cursor);
}

}  // namespace tavelo::app::canvas
