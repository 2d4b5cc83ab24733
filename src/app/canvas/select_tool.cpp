// The Select tool: the rules are the state's; the canvas hands them the frame and shows
// the pointer they ask for.
#include "app/canvas/layers.hpp"
#include "app/state/canvas/select_tool.hpp"

namespace tavelo::app::canvas {

void select_input(const LayerFrame& f, double tolerance, bool shift) {
  const Cursor cursor = select_tool_input(f.app, f.input, f.view, tolerance, shift);
  if (f.hover || f.app.front.drag) f.surface.set_cursor(cursor);
}

}  // namespace tavelo::app::canvas
