// The Points tool.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void points_input(const LayerFrame& /*f*/, double /*tolerance*/) {}

}  // namespace tavelo::app::canvas
