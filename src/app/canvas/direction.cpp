// The stitch direction tool and its handle.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void direction_tool_input(const LayerFrame& /*f*/, double /*tolerance*/) {}

void direction_handle(const LayerFrame& /*f*/) {}

}  // namespace tavelo::app::canvas
