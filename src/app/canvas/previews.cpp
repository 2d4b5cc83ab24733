// The drawing tools' previews.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void paint_tool_previews(const LayerFrame& /*f*/) {}

}  // namespace tavelo::app::canvas
