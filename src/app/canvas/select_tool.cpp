// The Select tool.
#include "app/canvas/layers.hpp"

namespace tavelo::app::canvas {

void select_input(const LayerFrame& /*f*/, double /*tolerance*/, bool /*shift*/) {}

}  // namespace tavelo::app::canvas
