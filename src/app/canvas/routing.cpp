// The pointer's routing on the canvas.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void route_pointer(const LayerFrame& /*f*/) {}

}  // namespace tavelo::app::canvas
